#include "tablefiles/forms/TFormPreViewXLSGovQry.h"

#include "settings/IniFile.h"
#include "settings/SessionContext.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/forms/PreviewGridModel.h"
#include "ui_TFormPreViewXLSGovQry.h"

#include <QHeaderView>

namespace {
const QString &section = Keys::formPreViewXLSGovQry;

// The saved place and the saved boxes count only once the window has been closed before.
bool hasLeft(const IniFile &ini)
{
    return !ini.readString(section, Keys::left.key, QString()).isEmpty();
}
}

TFormPreViewXLSGovQry::TFormPreViewXLSGovQry(SessionContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_ui(new Ui::FormPreViewXLSGovQry), m_model(new PreviewGridModel(this))
{
    m_ui->setupUi(this);
    m_ui->sg1->setModel(m_model);
    for (QSpinBox *box : {m_ui->SE1, m_ui->SE2, m_ui->SE3}) {
        box->setMinimum(0);
        connect(box, &QSpinBox::valueChanged, this, &TFormPreViewXLSGovQry::areaChanged);
    }
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TFormPreViewXLSGovQry::LoadSG);
    connect(m_ui->Button4, &QPushButton::clicked, this, &TFormPreViewXLSGovQry::Button4Click);

    const IniFile ini(settingsFile());
    if (hasLeft(ini)) {
        // "Left" is set: an unreadable number places the window at 0, as before.
        setGeometry(ini.readInteger(section, Keys::left.key, 0), readSetting(ini, Keys::top, section),
                    readSetting(ini, Keys::width, section), readSetting(ini, Keys::height, section));
        m_columnWidths.clear();
        for (int c = 0; c <= 5; ++c)
            m_columnWidths.append(readSetting(ini, Keys::previewColWidths.at(c)));
    } else {
        move(0, 0);
    }
}

TFormPreViewXLSGovQry::~TFormPreViewXLSGovQry()
{
    delete m_ui;
}

QString TFormPreViewXLSGovQry::settingsFile() const
{
    return m_ctx.ProgramFolder + QStringLiteral("SETTINGS.INI");
}

void TFormPreViewXLSGovQry::applyTexts()
{
    const LanguageTable &l = m_ctx.lang;
    setWindowTitle(l.lngDataArea);
    m_ui->Label1->setText(l.lngFirstDataRow);
    m_ui->Label2->setText(l.lngLastDataRow);
    m_ui->Label3->setText(l.lngFirstDataColumn);
    m_ui->Label4->setText(l.lngGreenAreaLoaded);
    m_ui->Button3->setText(l.lngReload);
    m_ui->Button4->setText(l.lngNext);
    m_ui->Button1->setText(l.lngCloseButton);
}

bool TFormPreViewXLSGovQry::showPreview(const SheetCells &sheet, QList<QueryRow> &rows)
{
    applyTexts();
    m_sheet = &sheet;
    PreviewAccepted = false;
    m_rows.clear();
    int startRow = 1;
    int startCol = 1;
    const IniFile ini(settingsFile());
    if (hasLeft(ini)) {
        startRow = readSetting(ini, Keys::previewStartRow);
        startCol = readSetting(ini, Keys::previewStartCol);
    }
    const QSignalBlocker b1(m_ui->SE1), b3(m_ui->SE3);
    m_ui->SE1->setMaximum(qMax(startRow, sheet.rows));
    m_ui->SE3->setMaximum(qMax(startCol, qMax(sheet.columns + 1, 6) - 1));
    m_ui->SE1->setValue(startRow);
    m_ui->SE3->setValue(startCol);
    LoadSG();
    exec();
    m_sheet = nullptr;
    m_model->setSheet(nullptr);
    if (PreviewAccepted)
        rows = m_rows;
    return PreviewAccepted;
}

void TFormPreViewXLSGovQry::LoadSG()
{
    if (!m_sheet)
        return;
    const QSignalBlocker b1(m_ui->SE1), b2(m_ui->SE2), b3(m_ui->SE3);
    m_ui->SE1->setMaximum(m_sheet->rows);
    m_ui->SE2->setMaximum(m_sheet->rows);
    m_ui->SE2->setValue(m_sheet->rows);
    m_model->setSheet(m_sheet);
    m_ui->SE3->setMaximum(m_model->columnCount() - 1);
    for (int c = 0; c < m_columnWidths.size() && c < m_model->columnCount(); ++c)
        m_ui->sg1->setColumnWidth(c, m_columnWidths.at(c));
    areaChanged();
}

void TFormPreViewXLSGovQry::areaChanged()
{
    m_model->setArea(m_ui->SE1->value(), m_ui->SE2->value(), m_ui->SE3->value());
}

void TFormPreViewXLSGovQry::Button4Click()
{
    if (m_sheet)
        m_rows = TakeDataArea(*m_sheet, m_ui->SE1->value(), m_ui->SE2->value(), m_ui->SE3->value());
    PreviewAccepted = true;
    accept();
}

void TFormPreViewXLSGovQry::done(int result)
{
    IniFile ini(settingsFile());
    const bool full = isMinimized() || isMaximized();
    writeSetting(ini, Keys::previewFullScreen, full);
    if (!full)
        writeWindowGeometry(ini, section, QRect(x(), y(), width(), height()));
    m_columnWidths.clear();
    for (int c = 0; c <= 5; ++c) {
        const int w = m_ui->sg1->columnWidth(c);
        m_columnWidths.append(w);
        writeSetting(ini, Keys::previewColWidths.at(c), w);
    }
    writeSetting(ini, Keys::previewStartRow, m_ui->SE1->value());
    writeSetting(ini, Keys::previewStartCol, m_ui->SE3->value());
    // A settings file that cannot be written costs the window its place, not the import; the
    // user is told.
    saveOrReport(ini, *m_ctx.ui, m_ctx.lang);
    QDialog::done(result);
}
