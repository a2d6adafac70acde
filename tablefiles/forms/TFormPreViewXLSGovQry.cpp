#include "tablefiles/forms/TFormPreViewXLSGovQry.h"

#include "settings/SessionContext.h"
#include "tablefiles/PreviewWindowState.h"
#include "tablefiles/SpreadsheetImport.h"
#include "settings/forms/WindowGeometry.h"
#include "tablefiles/forms/FixedGridCells.h"
#include "tablefiles/forms/PreviewGridModel.h"
#include "ui_TFormPreViewXLSGovQry.h"

#include <QHeaderView>

TFormPreViewXLSGovQry::TFormPreViewXLSGovQry(SessionContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), ui(std::make_unique<Ui::FormPreViewXLSGovQry>()), m_model(new PreviewGridModel(this))
{
    ui->setupUi(this);
    ui->sg1->setModel(m_model);
    // Two fixed rows (the title row and the column numbers) and one fixed column (the row
    // numbers) stay in view; their edges widen the columns.
    new FixedGridCells(ui->sg1, 2, 1);
    for (QSpinBox *box : {ui->SE1, ui->SE2, ui->SE3}) {
        box->setMinimum(0);
        connect(box, &QSpinBox::valueChanged, this, &TFormPreViewXLSGovQry::areaChanged);
    }
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button3, &QPushButton::clicked, this, &TFormPreViewXLSGovQry::LoadSG);
    connect(ui->Button4, &QPushButton::clicked, this, &TFormPreViewXLSGovQry::Button4Click);

    m_state = LoadPreviewWindowState(m_ctx.ProgramFolder);
    if (m_state.saved)
        placeWindow(*this, m_state.geometry);
    else
        move(0, 0);
}

TFormPreViewXLSGovQry::~TFormPreViewXLSGovQry() = default;

void TFormPreViewXLSGovQry::applyTexts()
{
    const LanguageTable &l = m_ctx.lang;
    setWindowTitle(l.lngDataArea);
    ui->Label1->setText(l.lngFirstDataRow);
    ui->Label2->setText(l.lngLastDataRow);
    ui->Label3->setText(l.lngFirstDataColumn);
    ui->Label4->setText(l.lngGreenAreaLoaded);
    ui->Button3->setText(l.lngReload);
    ui->Button4->setText(l.lngNext);
    ui->Button1->setText(l.lngCloseButton);
}

bool TFormPreViewXLSGovQry::showPreview(const SheetCells &sheet, QList<QueryRow> &rows)
{
    applyTexts();
    m_sheet = &sheet;
    PreviewAccepted = false;
    m_rows.clear();
    const int startRow = m_state.startRow;
    const int startCol = m_state.startCol;
    const QSignalBlocker b1(ui->SE1), b3(ui->SE3);
    ui->SE1->setMaximum(qMax(startRow, sheet.rows));
    ui->SE3->setMaximum(qMax(startCol, qMax(sheet.columns + 1, 6) - 1));
    ui->SE1->setValue(startRow);
    ui->SE3->setValue(startCol);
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
    const QSignalBlocker b1(ui->SE1), b2(ui->SE2), b3(ui->SE3);
    ui->SE1->setMaximum(m_sheet->rows);
    ui->SE2->setMaximum(m_sheet->rows);
    ui->SE2->setValue(m_sheet->rows);
    m_model->setSheet(m_sheet);
    ui->SE3->setMaximum(m_model->columnCount() - 1);
    for (int c = 0; c < m_state.colWidths.size() && c < m_model->columnCount(); ++c)
        ui->sg1->setColumnWidth(c, m_state.colWidths.at(c));
    areaChanged();
}

void TFormPreViewXLSGovQry::areaChanged()
{
    m_model->setArea(ui->SE1->value(), ui->SE2->value(), ui->SE3->value());
}

void TFormPreViewXLSGovQry::Button4Click()
{
    if (m_sheet)
        m_rows = TakeDataArea(*m_sheet, ui->SE1->value(), ui->SE2->value(), ui->SE3->value());
    PreviewAccepted = true;
    accept();
}

void TFormPreViewXLSGovQry::done(int result)
{
    m_state.saved = true;
    m_state.fullScreen = isMinimized() || isMaximized();
    m_state.geometry = windowPlacement(*this);
    m_state.colWidths.clear();
    for (int c = 0; c <= 5; ++c)
        m_state.colWidths.append(ui->sg1->columnWidth(c));
    m_state.startRow = ui->SE1->value();
    m_state.startCol = ui->SE3->value();
    // A settings file that cannot be written costs the window its place, not the import; the
    // user is told.
    SavePreviewWindowState(m_ctx.ProgramFolder, m_state, m_ctx.lang, *m_ctx.ui);
    QDialog::done(result);
}
