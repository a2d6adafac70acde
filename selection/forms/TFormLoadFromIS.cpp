#include "selection/forms/TFormLoadFromIS.h"

#include "platform/automation/ScriptHost.h"
#include "selection/SelectionOps.h"
#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SessionContext.h"
#include "settings/forms/WindowGeometry.h"
#include "ui/CodeCellData.h"
#include "ui/Interaction.h"

#include "ui_TFormLoadFromIS.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QPainter>
#include <QPainterPath>

#include <iterator>

namespace {

constexpr int kTickColumn = 1;
constexpr int kEdrpouColumn = 2;

// A source button's picture: the system's name on a coloured plate.
QIcon sourcePicture(const QString &name, const QColor &colour)
{
    QPixmap pixmap(92, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 89, 45), 8, 8);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(name.size() > 3 ? 17 : 26);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, name);
    return QIcon(pixmap);
}

// A direction picture: a sheet with an arrow leaving it (outgoing) or coming to it (incoming).
QIcon directionPicture(bool outgoing)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 5.5, 15, 21));
    const QColor arrow = outgoing ? QColor(0, 128, 60) : QColor(30, 90, 200);
    p.setPen(QPen(arrow, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal from = outgoing ? 13 : 29;
    const qreal to = outgoing ? 28 : 12;
    p.drawLine(QPointF(from, 16), QPointF(to, 16));
    const qreal back = outgoing ? -6 : 6;
    QPainterPath head;
    head.moveTo(to + back, 10);
    head.lineTo(to, 16);
    head.lineTo(to + back, 22);
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    return QIcon(pixmap);
}

}

TFormLoadFromIS::TFormLoadFromIS(SessionContext &context, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FormLoadFromIS>()), m_ctx(context)
{
    ui->setupUi(this);
    ui->SBMed->setIcon(sourcePicture(QStringLiteral("M.E.Doc"), QColor(0, 120, 190)));
    ui->SB1C->setIcon(sourcePicture(QStringLiteral("1C"), QColor(220, 150, 0)));
    m_imageList1[0] = directionPicture(true);
    m_imageList1[1] = directionPicture(false);
    ui->Splitter1->setSizes({239, 546});
    ui->Splitter1->setStretchFactor(1, 1);
    QHeaderView *header = ui->sg1->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // Long names are cut at the cell's end, not wrapped to a first word.
    ui->sg1->setWordWrap(false);
    // The widths of a first start (saved widths replace them): narrow number and tick columns,
    // room for the names.
    const int designWidths[] = {36, 28, 80, 230, 80, 80};
    for (int i = 0; i < ui->sg1->columnCount() && i < int(std::size(designWidths)); ++i)
        ui->sg1->setColumnWidth(i, designWidths[i]);

    // A failure of a handler is shown here and never leaves through Qt's event delivery.
    const auto reported = [this](void (TFormLoadFromIS::*handler)()) {
        return [this, handler] { runReportingErrors(m_ctx.ui, m_ctx.lang, [&] { (this->*handler)(); }); };
    };
    connect(ui->SBMed, &QToolButton::clicked, this, &TFormLoadFromIS::SBMedClick);
    connect(ui->SB1C, &QToolButton::clicked, this, &TFormLoadFromIS::SB1CClick);
    connect(ui->ButtonMode, &QToolButton::clicked, this, &TFormLoadFromIS::ButtonModeClick);
    connect(ui->CB1, &QComboBox::currentTextChanged, this, &TFormLoadFromIS::CB1Change);
    for (TDateEdit *edit : {ui->DateEdit1, ui->DateEdit2}) {
        connect(edit, &QLineEdit::textChanged, this, &TFormLoadFromIS::DateEditChange);
        connect(edit, &TDateEdit::EditingDone, this, &TFormLoadFromIS::DateEditChange);
    }
    connect(ui->Button1, &QPushButton::clicked, this, reported(&TFormLoadFromIS::Button1Click));
    connect(ui->Button3, &QPushButton::clicked, this, reported(&TFormLoadFromIS::Button3Click));
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == kTickColumn)
            TickAllClick();
    });
    FormCreate();
}

TFormLoadFromIS::~TFormLoadFromIS() = default;

void TFormLoadFromIS::FormCreate()
{
    ui->SBMed->setChecked(true);
    ui->SB1C->setChecked(false);
    const SelectionWindowState s =
        ReadSelectionWindowState(IniFile(settingsPath(m_ctx.ProgramFolder)), ui->sg1->columnCount());
    if (!s.geometrySaved) {
        move(0, 0);
    } else {
        placeWindow(*this, s.geometry);
        for (int i = 0; i < s.sg1ColWidths.size(); ++i)
            ui->sg1->setColumnWidth(i, s.sg1ColWidths.at(i));
        ui->CB1->setEditText(s.cb1Text);
        ui->CB1->setCurrentIndex(s.cb1ItemIndex < ui->CB1->count() ? s.cb1ItemIndex : -1);
        ui->SBMed->setChecked(s.sbMedDown);
        ui->SB1C->setChecked(s.sb1CDown);
        ui->ButtonMode->setChecked(s.buttonModeDown);
        ui->DateEdit1->setText(s.startDate);
        ui->DateEdit2->setText(s.finishDate);
    }
    // Refills the kinds for the restored direction: the window starts with its first kind.
    ButtonModeClick();
}

void TFormLoadFromIS::done(int result)
{
    if (!m_ctx.automaticRun) {
        SelectionWindowState s;
        s.geometrySaved = true;
        s.geometry = windowPlacement(*this);
        for (int i = 0; i < ui->sg1->columnCount(); ++i)
            s.sg1ColWidths.append(ui->sg1->columnWidth(i));
        s.cb1Text = ui->CB1->currentText();
        s.cb1ItemIndex = ui->CB1->currentIndex();
        s.sbMedDown = ui->SBMed->isChecked();
        s.sb1CDown = ui->SB1C->isChecked();
        s.buttonModeDown = ui->ButtonMode->isChecked();
        s.startDate = ui->DateEdit1->text();
        s.finishDate = ui->DateEdit2->text();
        SaveSelectionWindowState(m_ctx.ProgramFolder, s, m_ctx.lang, *m_ctx.ui);
    }
    QDialog::done(result);
}

void TFormLoadFromIS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormLoadFromIS::FormShow()
{
    const LanguageTable &l = m_ctx.lang;
    ui->SB1C->setEnabled(true);
    ui->SB1C->setToolTip(QString());
    if (!OneCConfigured(m_ctx.Connect)) {
        ui->SB1C->setEnabled(false);
        ui->SB1C->setChecked(false);
        ui->SB1C->setToolTip(l.lngOneCNotSetUp);
        ui->SBMed->setChecked(true);
    }
    LabelMake();
    ui->sg1->setRowCount(0);
    ui->Button1->setText(l.lngShow);
    for (TDateEdit *edit : {ui->DateEdit1, ui->DateEdit2})
        edit->setLanguage(l, m_ctx.languageCode);
    ui->Button3->setText(l.lngNext);
    ui->Button2->setText(l.lngCloseButton);
    ui->sg1->horizontalHeaderItem(kTickColumn)->setToolTip(l.lngTickAll);
}

void TFormLoadFromIS::SBMedClick()
{
    // Group of two that may be all up: pressing one releases the other.
    if (ui->SBMed->isChecked())
        ui->SB1C->setChecked(false);
    LabelMake();
}

void TFormLoadFromIS::SB1CClick()
{
    // Group of two that may be all up: pressing one releases the other.
    if (ui->SB1C->isChecked())
        ui->SBMed->setChecked(false);
    LabelMake();
}

void TFormLoadFromIS::ButtonModeClick()
{
    const bool outgoing = ui->ButtonMode->isChecked();
    ui->ButtonMode->setIcon(m_imageList1[outgoing ? 0 : 1]);
    ui->ButtonMode->setText(DirectionCaption(outgoing, m_ctx.lang));
    SetMode();
    LabelMake();
}

void TFormLoadFromIS::SetMode()
{
    const QSignalBlocker quiet(ui->CB1);
    ui->CB1->clear();
    ui->CB1->addItems(DocumentKinds(ui->ButtonMode->isChecked(), m_ctx.lang));
    ui->CB1->setCurrentIndex(0);
}

void TFormLoadFromIS::CB1Change()
{
    LabelMake();
}

void TFormLoadFromIS::DateEditChange()
{
    LabelMake();
}

void TFormLoadFromIS::LabelMake()
{
    setWindowTitle(m_ctx.lang.lngSelectionTitle);
    SelectionChoice choice;
    choice.medoc = ui->SBMed->isChecked();
    choice.outgoing = ui->ButtonMode->isChecked();
    choice.kind = ui->CB1->currentText();
    choice.dateFrom = ui->DateEdit1->text();
    choice.dateTo = ui->DateEdit2->text();
    ui->Label1->setText(SelectionLabel(choice, m_ctx.lang));
}

void TFormLoadFromIS::Button1Click()
{
    SelectionChoice choice;
    choice.medoc = ui->SBMed->isChecked();
    choice.onec = ui->SB1C->isChecked();
    choice.outgoing = ui->ButtonMode->isChecked();
    choice.kind = ui->CB1->currentText();
    choice.dateFrom = ui->DateEdit1->text();
    choice.dateTo = ui->DateEdit2->text();
    TSelectDokum rows;
    ListOutcome outcome = ListOutcome::NotAsked;
    try {
        if (choice.onec && !m_scriptHost)
            m_scriptHost = ScriptHost::create();
        outcome = ListDocuments(choice, m_ctx.Connect, m_ctx.settings.medocStartPollMs, m_ctx.lang, *m_ctx.ui, rows,
                                this, m_scriptHost.get(), m_ctx.TempFolder);
    } catch (...) {
        // The documents read before the error are listed; the error goes on to the report.
        loadsg1(rows);
        throw;
    }
    if (outcome == ListOutcome::Listed)
        loadsg1(rows);
}

void TFormLoadFromIS::loadsg1(const TSelectDokum &rows)
{
    QTableWidget *grid = ui->sg1;
    grid->setUpdatesEnabled(false);
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    const auto cell = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };
    for (int k = 0; k < rows.size(); ++k) {
        const TTSelectDokum &row = rows.at(k);
        grid->setItem(k, 0, cell(QString::number(k + 1)));
        // The tick is the only thing the user can change in the list.
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Checked);
        grid->setItem(k, kTickColumn, tick);
        // A code the query would refuse shows red with its hint, as in the query table.
        QTableWidgetItem *code = cell(row.Edrpou);
        const CodeProblem problem = CheckCode(CodeColumn::Edrpou, row.Edrpou);
        for (const int role : CodeCellRoles())
            if (const QVariant value = CodeCellData(CodeColumn::Edrpou, problem, role, m_ctx.lang); value.isValid())
                code->setData(role, value);
        grid->setItem(k, kEdrpouColumn, code);
        grid->setItem(k, 3, cell(row.Name));
        grid->setItem(k, 4, cell(row.DocDate));
        grid->setItem(k, 5, cell(row.DocNumber));
    }
    grid->setUpdatesEnabled(true);
}

void TFormLoadFromIS::TickAllClick()
{
    QTableWidget *grid = ui->sg1;
    bool allTicked = true;
    for (int r = 0; r < grid->rowCount() && allTicked; ++r)
        allTicked = grid->item(r, kTickColumn)->checkState() == Qt::Checked;
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->item(r, kTickColumn)->setCheckState(allTicked ? Qt::Unchecked : Qt::Checked);
}

void TFormLoadFromIS::Button3Click()
{
    QList<TickedCell> cells;
    for (int r = 0; r < ui->sg1->rowCount(); ++r) {
        const bool ticked = ui->sg1->item(r, kTickColumn)->checkState() == Qt::Checked;
        cells.append({ticked ? QStringLiteral("1") : QString(), ui->sg1->item(r, kEdrpouColumn)->text()});
    }
    QList<QueryRow> rows;
    HandOverTicked(cells, rows, m_ctx.lang, *m_ctx.ui, this);
    if (m_handOver)
        m_handOver(rows);
    accept();
}
