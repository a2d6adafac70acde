#include "shell/forms/TFormGovQry.h"

#include "medoc/AnswerReading.h"
#include "medoc/FirebirdFiles.h"
#include "medoc/MedocDatabase.h"
#include "medoc/MedocLink.h"
#include "medoc/QueryTransfer.h"
#include "medoc/StartMedoc.h"
#include "onec/OneCLink.h"
#include "platform/automation/Automation.h"
#include "platform/base/CodePage.h"
#include "platform/desktop/Desktop.h"
#include "platform/base/FirebirdClient.h"
#include "platform/automation/ScriptHost.h"
#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/ProgramFolder.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"
#include "settings/forms/WindowGeometry.h"
#include "shell/AppContext.h"
#include "shell/AnswerTree.h"
#include "shell/AutomaticRun.h"
#include "shell/GridClipboard.h"
#include "shell/GridLoading.h"
#include "shell/MainWindowState.h"
#include "shell/QueryGridModel.h"
#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "shell/forms/DateColumnDelegate.h"
#include "shell/forms/TDateEdit.h"
#include "tablefiles/CsvRead.h"
#include "settings/DialogFolders.h"
#include "ui/FileManager.h"
#include "ui/Interaction.h"
#include "ui/QtTranslations.h"
#include "ui/WindowSearch.h"
#include "ui/forms/StandardIcons.h"
#include "ui_TFormGovQry.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QComboBox>
#include <QSplitter>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

namespace {
const QString kApplicationTitle = QStringLiteral("Запит по контрагентам");
constexpr int kCodeRole = Qt::UserRole;
constexpr int kDefaultColumnWidth = 80;
constexpr int kFormShowLatestMs = 500;

QList<int> columnWidths(const QTableView *view)
{
    QList<int> widths;
    for (int i = 0; i < view->model()->columnCount(); ++i)
        widths.append(view->columnWidth(i));
    return widths;
}

void applyColumnWidths(QTableView *view, const QList<int> &widths)
{
    for (int i = 0; i < widths.size() && i < view->model()->columnCount(); ++i)
        view->setColumnWidth(i, widths.at(i));
}
} // namespace

TFormGovQry::TFormGovQry(AppContext &context, const QStringList &parameters, QWidget *parent)
    : QMainWindow(parent), m_ctx(context), m_parameters(parameters), ui(std::make_unique<Ui::FormGovQry>())
{
    m_ctx.automaticRun = !parameters.isEmpty();
    buildUi();
    FormCreate();
}

TFormGovQry::~TFormGovQry()
{
    FormDestroy();
}

bool TFormGovQry::reporting(const std::function<void()> &action)
{
    return runReportingErrors(m_ctx.ui, m_ctx.lang, action);
}

void TFormGovQry::buildUi()
{
    ui->setupUi(this);

    // The pictures come from the style: this build carries no images of its own.
    const QList<QStyle::StandardPixmap> pictures = {
        QStyle::SP_FileDialogContentsView, QStyle::SP_DirHomeIcon,  QStyle::SP_MessageBoxInformation,
        QStyle::SP_DriveNetIcon,           QStyle::SP_ComputerIcon, QStyle::SP_DirLinkIcon,
        QStyle::SP_MessageBoxQuestion};
    const QList<QToolButton *> images = {ui->Image1, ui->Image2, ui->Image3, ui->Image4,
                                         ui->Image5, ui->Image6, ui->Image7};
    for (int number = 1; number <= int(images.size()); ++number) {
        images[number - 1]->setIcon(cachedStandardIcon(pictures.at(number - 1)));
        connect(images[number - 1], &QToolButton::clicked, this,
                [this, number] { reporting([&] { imageClick(number); }); });
    }
    const QList<std::pair<QToolButton *, QStyle::StandardPixmap>> icons = {
        {ui->SpeedButton6, QStyle::SP_FileDialogDetailedView}, {ui->SpeedButton2, QStyle::SP_FileDialogNewFolder},
        {ui->SpeedButton3, QStyle::SP_DialogCancelButton},     {ui->SpeedButton7, QStyle::SP_TrashIcon},
        {ui->SpeedButton4, QStyle::SP_DialogOpenButton},       {ui->SpeedButton8, QStyle::SP_FileDialogListView},
        {ui->SpeedButton1, QStyle::SP_ArrowRight},             {ui->SBSinc1C, QStyle::SP_BrowserReload},
        {ui->SpeedButton5, QStyle::SP_DialogSaveButton}};
    for (const auto &[button, picture] : icons)
        button->setIcon(cachedStandardIcon(picture));

    // Every handler runs through reporting(): its failure is shown here and never leaves
    // through Qt's event delivery.
    const auto reported = [this](void (TFormGovQry::*handler)()) {
        return [this, handler] { reporting([&] { (this->*handler)(); }); };
    };
    connect(ui->SpeedButton6, &QToolButton::clicked, this, [this] {
        reporting([this] {
            if (m_showSettingsWindow)
                m_showSettingsWindow();
        });
    });
    connect(ui->cb1, &QComboBox::activated, this, reported(&TFormGovQry::cb1Change));
    connect(ui->SpeedButton2, &QToolButton::clicked, this, reported(&TFormGovQry::SpeedButton2Click));
    connect(ui->SpeedButton3, &QToolButton::clicked, this, reported(&TFormGovQry::SpeedButton3Click));
    connect(ui->SpeedButton7, &QToolButton::clicked, this, reported(&TFormGovQry::SpeedButton7Click));
    connect(ui->SpeedButton4, &QToolButton::clicked, this, reported(&TFormGovQry::SpeedButton4Click));
    connect(ui->SpeedButton1, &QToolButton::clicked, this, reported(&TFormGovQry::SpeedButton1Click));
    connect(ui->SpeedButton8, &QToolButton::clicked, this, reported(&TFormGovQry::SpeedButton8Click));
    connect(ui->SBSinc1C, &QToolButton::clicked, this, reported(&TFormGovQry::SBSinc1CClick));

    m_sg1Model = new QueryGridModel(QueryGridColumnTitles(), m_ctx.lang, this);
    m_sg1Model->setEditable(true);
    ui->SG1->setModel(m_sg1Model);
    ui->SG1->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    // The grid's date editor is no control of the layout: it lives on the grid.
    m_de1 = new TDateEdit(ui->SG1->viewport());
    m_de1->setObjectName(QStringLiteral("DE1"));
    m_de1->hide();
    ui->SG1->setItemDelegate(new DateColumnDelegate(m_de1, ui->SG1));
    ui->SG1->installEventFilter(this);
    connect(m_sg1Model, &QAbstractItemModel::rowsInserted, this, &TFormGovQry::keepSG1CurrentRow);
    connect(m_sg1Model, &QAbstractItemModel::modelReset, this, &TFormGovQry::keepSG1CurrentRow);

    connect(ui->SpeedButton5, &QToolButton::clicked, this, reported(&TFormGovQry::SpeedButton5Click));
    connect(ui->TreeView1, &QTreeWidget::itemDoubleClicked, this, reported(&TFormGovQry::TreeView1Click));
    connect(ui->Button1, &QPushButton::clicked, this, reported(&TFormGovQry::Button1Click));
    connect(ui->RadioButton1, &QRadioButton::toggled, this, reported(&TFormGovQry::RadioButton1Change));
    ui->Splitter2->setStretchFactor(0, 1);

    m_sg2Model = new StringGridModel(QueryGridColumnTitles(), this);
    ui->SG2->setModel(m_sg2Model);
    ui->SG2->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    // Saving makes sense only with data rows.
    const auto updateSave = [this] { ui->SpeedButton5->setEnabled(m_sg2Model->rowCount() > 0); };
    connect(m_sg2Model, &QAbstractItemModel::modelReset, this, updateSave);
    connect(m_sg2Model, &QAbstractItemModel::rowsInserted, this, updateSave);
    connect(m_sg2Model, &QAbstractItemModel::rowsRemoved, this, updateSave);
    ui->SpeedButton5->setEnabled(false);
    ui->Splitter1->setSizes({371, 600});
    ui->Splitter1->setStretchFactor(1, 1);
}

void TFormGovQry::FormCreate()
{
    m_ctx.NoDebug = true;
    m_ctx.ProgramFolder = programFolderPath();
    m_ctx.TempFolder = m_ctx.ProgramFolder + QStringLiteral("GQtmp");
    PrepareEmptyFolder(m_ctx.TempFolder);
    RemoveStaleSaveFiles(m_ctx.ProgramFolder);
    m_ctx.settings = readProgramSettings(m_ctx.ProgramFolder);
    Automation::setCallTimeout(m_ctx.settings.automationCallTimeoutMs);
    CodePage::setCodePage(m_ctx.settings.codePage);
    m_database = std::make_unique<MedocDatabase>(m_ctx.settings.dbPassword);

    ui->cb1->clear();
    ui->ComboBox2->clear();
    ui->ComboBox2->addItems(yearList(QDate::currentDate().year()));
    ui->ComboBox2->setCurrentIndex(0);
    m_ctx.languageCode = QStringLiteral("uk");

    ui->cb1->addItems(IniFile(firmSettingsPath(m_ctx.ProgramFolder)).sections());

    const IniFile settings(settingsPath(m_ctx.ProgramFolder));
    const MainWindowState state = readMainWindowState(settings, m_sg1Model->columnCount(),
                                                      m_sg2Model->columnCount());
    if (!state.geometrySaved) {
        move(0, 0);
    } else {
        placeWindow(*this, state.geometry);
    }
    m_ctx.NoDebug = state.noDebug;
    applyColumnWidths(ui->SG1, state.sg1ColWidths);
    applyColumnWidths(ui->SG2, state.sg2ColWidths);
    ui->cb1->setCurrentIndex(ui->cb1->findText(state.firmName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_ctx.AvtoNomno = state.avtoNomno;
    ui->DateEdit1->setText(state.startDate);
    ui->DateEdit2->setText(state.finishDate);
    ui->RadioButton1->setChecked(state.rb1);
    ui->RadioButton2->setChecked(state.rb2);
    m_ctx.languageCode = state.language;

    m_ctx.ProgramVersion = readSetting(IniFile(installingPath(m_ctx.ProgramFolder)), Keys::govQryProgram);
    m_ctx.lang.load(m_ctx.languageCode);
    // A missing file only leaves Qt's own texts in English: nothing to tell the user.
    loadQtTranslations(m_ctx.languageCode);
    m_database->setUnknownErrorText(m_ctx.lang.lngUnknownDbError);

    ui->ComboBox1->clear();
    ui->ComboBox1->addItems(m_ctx.lang.monthNames());
    ui->ComboBox1->setCurrentIndex(state.selectMons < ui->ComboBox1->count() ? state.selectMons : -1);

    setTexts();
    RadioButton1Change();
    LoadFirmSettings(ui->cb1->currentText());
}

void TFormGovQry::setTexts()
{
    const LanguageTable &l = m_ctx.lang;
    ui->PageControl1->setTabText(0, l.lngTabQuery);
    ui->PageControl1->setTabText(1, l.lngTabCertificates);
    ui->SpeedButton6->setToolTip(l.lngSettings);
    ui->SpeedButton2->setToolTip(l.lngAddRow);
    ui->SpeedButton3->setToolTip(l.lngDeleteRow);
    ui->SpeedButton4->setToolTip(l.lngLoadFromFile);
    ui->SpeedButton8->setToolTip(l.lngSelectFromSystems);
    ui->SpeedButton1->setToolTip(l.lngSendToMedoc);
    ui->SpeedButton5->setToolTip(l.lngSaveTable);
    ui->SpeedButton7->setToolTip(l.lngClearTable);
    ui->SBSinc1C->setToolTip(l.lngSendTo1C);
    ui->Button1->setText(l.lngShow);
    ui->RadioButton1->setText(l.lngMonthMode);
    ui->RadioButton2->setText(l.lngPeriodMode);
    // A column at the default width grows to its title (the Russian "№ свидетельства") and to
    // its longest value (a 12-digit INN, a date), unless the user saved a width of their own.
    const QStringList widest{QStringLiteral("0000000000"), QStringLiteral("000000000000"), QStringLiteral("0000000000"),
                             QStringLiteral("00.00.0000"), QStringLiteral("00.00.0000")};
    for (QTableView *view : {ui->SG1, ui->SG2}) {
        const int padding = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
        for (int c = 0; c < view->model()->columnCount() && c < widest.size(); ++c)
            if (view->columnWidth(c) == kDefaultColumnWidth)
                view->setColumnWidth(c, std::max({kDefaultColumnWidth, view->horizontalHeader()->sectionSizeHint(c),
                                                  view->fontMetrics().horizontalAdvance(widest.at(c)) + padding}));
    }
    for (TDateEdit *edit : {m_de1, ui->DateEdit1, ui->DateEdit2})
        edit->setLanguage(l, m_ctx.languageCode);
}

void TFormGovQry::LoadFirmSettings(const QString &firmName)
{
    m_ctx.firmName = firmName;
    m_ctx.Connect = ::LoadFirmSettings(m_ctx.ProgramFolder, firmName, m_ctx.settings.passPhrase,
                                       m_ctx.settings.passwordKeyBits);
    setWindowTitle(m_ctx.lang.lngTitle + QStringLiteral(" v") + m_ctx.ProgramVersion
                   + QStringLiteral(" - ") + m_ctx.Connect.EDRPOU);
}

void TFormGovQry::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Runs once the message loop is going, so that terminating the program works from here, and
    // once the window has been drawn: its checks and the settings written (synced to disk) need
    // not keep the window blank. A window the desktop never exposes (started minimized) gets
    // it after a moment all the same.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    QTimer::singleShot(kFormShowLatestMs, this, &TFormGovQry::startFormShow);
}

bool TFormGovQry::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is being edited its editor has the focus and takes these keys itself.
    if (watched == ui->SG1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            reporting([this] { pasteIntoSG1(); });
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            reporting([this] { copyFromSG1(); });
            return true;
        }
    }
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // The expose paints the window when this filter has let it through.
        QTimer::singleShot(0, this, &TFormGovQry::startFormShow);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormGovQry::startFormShow()
{
    if (m_formShowStarted)
        return;
    m_formShowStarted = true;
    reporting([this] { FormShow(); });
}

MedocLink TFormGovQry::medocLink()
{
    MedocLink link = medocLinkFor(m_ctx, *m_database, m_showServerPathWindow);
    link.checkpoint = m_ctx.transferCheckpoint;
    return link;
}

void TFormGovQry::installFirebirdFiles()
{
    // Beside the executable, where the client library search starts (the settings may live
    // elsewhere); no folder where the system's Firebird packages serve the connection.
    const QString folder = firebirdFilesFolder();
    if (!folder.isEmpty())
        InstallFirebirdFiles(m_ctx.firmName, folder, m_ctx.Connect.Path_Medoc, m_ctx.lang, *m_ctx.ui);
}

void TFormGovQry::askForDatabaseSettings()
{
    AskForDatabaseSettings(m_ctx.firmName, m_ctx.Connect, m_showSettingsWindow);
}

void TFormGovQry::FormShow()
{
    // A close request can reach the window as soon as it is mapped, before this first pass of
    // the message loop: the window is then gone, and so is the program.
    if (!isVisible()) {
        terminate();
        return;
    }
    installFirebirdFiles();
    m_ctx.DatabaseUnreachable = true;
    if (m_ctx.automaticRun) {
        AutomaticRun();
        if (m_terminated)
            return;
    } else if (m_ctx.NoDebug && IF_Run_Prog(kApplicationTitle)) {
        // Another copy runs: leave at once, without a message and without saving the handle.
        terminate();
        return;
    }
    // The title is set only after the check so that a copy never finds itself.
    if (!m_applicationTitle) {
        // The application's own hidden top-level window carries the title, as other programs
        // and later copies of this one look for it among the top-level windows.
        m_applicationTitle = new QWindow;
        m_applicationTitle->setTitle(kApplicationTitle);
        m_applicationTitle->create();
    }
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ui->SBSinc1C->setEnabled(false);
    writeAppHandle();
    if (m_ctx.automaticRun) {
        QCoreApplication::exit(0);
        return;
    }
    // A query kept by a cancelled transfer of this firm goes into the journal now.
    MedocLink link = medocLink();
    RegisterPendingQueriesAtStart(link);
}

void TFormGovQry::writeAppHandle()
{
    IniFile settings(settingsPath(m_ctx.ProgramFolder));
    writeSetting(settings, Keys::appHandle, static_cast<int>(winId()));
    saveOrReport(settings, *m_ctx.ui, m_ctx.lang);
}

void TFormGovQry::terminate()
{
    m_terminated = true;
    if (!m_ctx.automaticRun)
        FormDestroy();
    QCoreApplication::exit(0);
}

void TFormGovQry::AutomaticRun()
{
    const AutomaticRunParameters p = parseAutomaticRunParameters(m_parameters);
    if (!p.valid) {
        // A plain message box with the same text in both languages, as calling programs expect.
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                        QStringLiteral("Неправильные параметры"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("WrongParameters"));
        box.exec();
        terminate();
        return;
    }
    m_ctx.ui->showMarquee(m_ctx.lang.lngCreatingQuery);
    const QString firmName = readFirmFileName(p.firmFile);
    if (firmName.isEmpty()) {
        m_ctx.ui->hideMarquee();
        m_ctx.ui->showMyDialog(m_ctx.lang.lngWarning,
                               m_ctx.lang.lngFirmFileMissing.arg(QDir::toNativeSeparators(p.firmFile)),
                               DialogKind::Warning, buttonBit(DialogButton::OK));
        terminate();
        return;
    }
    ui->cb1->clear();
    ui->cb1->addItem(firmName);
    ui->cb1->setCurrentIndex(0);
    if (!QFileInfo::exists(p.rowsFile)) {
        m_ctx.ui->hideMarquee();
        close();
        return;
    }
    // A failure ends the run like its end does: reported, then the window closes.
    reporting([&] {
        LoadFirmSettings(firmName);
        installFirebirdFiles();
        askForDatabaseSettings();
        LoadTXT(p.rowsFile, m_ctx.LoadedRows, *m_sg1Model, m_ctx.lang, *m_ctx.ui);
        // Input files left behind would be taken for a new run's: the caller must learn of them.
        for (const QString &file : {p.rowsFile, p.firmFile})
            if (!QFile::remove(file) && QFileInfo::exists(file))
                showErrorReport(*m_ctx.ui, m_ctx.lang,
                                m_ctx.lang.lngCannotDeleteFile + QDir::toNativeSeparators(file));
        // No question here: the run sends what it got and leaves the codes in error to the log.
        if (!WriteInvalidCodeReport(*m_sg1Model, m_ctx.lang, stderr)) {
            // Without a standard error (a windowed start) the report has nowhere to go.
        }
        SpeedButton1Click();
    });
    m_ctx.ui->hideMarquee();
    close();
}

void TFormGovQry::closeEvent(QCloseEvent *event)
{
    if (m_ctx.automaticRun || m_terminated) {
        event->accept();
        return;
    }
    const DialogButton answer = m_ctx.ui->showMyDialog(m_ctx.lang.lngWarning, m_ctx.lang.lngAskExit,
                                                       DialogKind::Confirmation, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), this);
    if (answer == DialogButton::Yes) {
        event->accept();
        // Written now, while a failure can still be shown; destruction then has nothing to do.
        FormDestroy();
    } else {
        event->ignore();
    }
}

void TFormGovQry::FormDestroy()
{
    if (m_ctx.automaticRun || m_stateWritten)
        return;
    m_stateWritten = true;
    m_ctx.ProgramFolder = programFolderPath();
    IniFile settings(settingsPath(m_ctx.ProgramFolder));
    MainWindowState s;
    s.fullScreen = isMaximized() || isMinimized();
    s.geometry = windowPlacement(*this);
    s.noDebug = m_ctx.NoDebug;
    s.sg1ColWidths = columnWidths(ui->SG1);
    s.sg2ColWidths = columnWidths(ui->SG2);
    s.firmName = ui->cb1->currentText();
    s.selectMons = ui->ComboBox1->currentIndex();
    s.startDate = ui->DateEdit1->text();
    s.finishDate = ui->DateEdit2->text();
    s.rb1 = ui->RadioButton1->isChecked();
    s.rb2 = ui->RadioButton2->isChecked();
    writeMainWindowState(settings, s);
    if (settings.save())
        return;
    const QString text = cannotWriteFileText(m_ctx.lang, settings.path());
    if (m_ctx.ui)
        showErrorReport(*m_ctx.ui, m_ctx.lang, text);
    else
        QMessageBox::critical(nullptr, m_ctx.lang.lngError, text);  // the program is ending
}

void TFormGovQry::cb1Change()
{
    LoadFirmSettings(ui->cb1->currentText());
    installFirebirdFiles();
    askForDatabaseSettings();
}

void TFormGovQry::RadioButton1Change()
{
    const bool month = ui->RadioButton1->isChecked();
    ui->ComboBox1->setEnabled(month);
    ui->ComboBox2->setEnabled(month);
    ui->DateEdit1->setEnabled(!month);
    ui->DateEdit2->setEnabled(!month);
}

void TFormGovQry::SpeedButton2Click()
{
    m_sg1Model->setRowCountKeeping(m_sg1Model->rowCount() + 1);
}

void TFormGovQry::SpeedButton3Click()
{
    const QModelIndex current = ui->SG1->currentIndex();
    if (!current.isValid() || m_sg1Model->rowCount() == 0)
        return;
    DeleteGridRow(*m_sg1Model, current.row());
}

void TFormGovQry::keepSG1CurrentRow()
{
    if (!ui->SG1->currentIndex().isValid() && m_sg1Model->rowCount() > 0)
        ui->SG1->setCurrentIndex(m_sg1Model->index(0, 0));
}

void TFormGovQry::pasteIntoSG1()
{
    const QList<QStringList> block = ParseClipboardTable(QGuiApplication::clipboard()->text());
    const QModelIndex current = ui->SG1->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    const PastedArea area = PasteIntoQueryGrid(*m_sg1Model, row, column, block);
    if (area.rows == 0 || area.columns == 0)
        return;
    const QModelIndex topLeft = m_sg1Model->index(row, column);
    ui->SG1->setCurrentIndex(topLeft);
    ui->SG1->selectionModel()->select(
        QItemSelection(topLeft, m_sg1Model->index(row + area.rows - 1, column + area.columns - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void TFormGovQry::copyFromSG1()
{
    QModelIndexList cells = ui->SG1->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && ui->SG1->currentIndex().isValid())
        cells.append(ui->SG1->currentIndex());
    if (cells.isEmpty())
        return;
    int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
    for (const QModelIndex &cell : std::as_const(cells)) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    QGuiApplication::clipboard()->setText(CopyGridCells(*m_sg1Model, top, left, bottom, right));
}

void TFormGovQry::SpeedButton7Click()
{
    m_sg1Model->clear();
}

void TFormGovQry::SpeedButton8Click()
{
    if (m_showSelectionWindow)
        m_showSelectionWindow();
}

void TFormGovQry::SpeedButton4Click()
{
    // No office is started for the dialog: .xlsx and .ods are read without one, and only an
    // .xls (or a sheet only the office shows exactly) starts it, after the choice.
    const QString fileName = chooseFileOfKind(
        m_ctx.ProgramFolder, Keys::tableFileFolder, *m_ctx.ui, m_ctx.lang, QString(),
        QStringLiteral("*.xls; *.xlsx; *.ods; *.csv; *.txt (*.xls *.xlsx *.ods *.csv *.txt)"), this);
    if (!fileName.isEmpty())
        loadFile(fileName);
}

void TFormGovQry::loadFile(const QString &fileName)
{
    // The extension is compared exactly: ".CSV" loads nothing.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    if (extension == QLatin1String(".csv"))
        LoadCSV(fileName, m_ctx.LoadedRows, *m_sg1Model, m_ctx.lang, *m_ctx.ui);
    else if (extension == QLatin1String(".txt"))
        LoadTXT(fileName, m_ctx.LoadedRows, *m_sg1Model, m_ctx.lang, *m_ctx.ui);
    else if (extension == QLatin1String(".xls") || extension == QLatin1String(".xlsx"))
        LoadXLS(fileName, m_ctx.LoadedRows, m_ctx.sheetCells, *m_sg1Model, m_ctx.TempFolder, m_ctx.lang,
                *m_ctx.ui, m_preview);
    else if (extension == QLatin1String(".ods"))
        LoadODS(fileName, m_ctx.LoadedRows, m_ctx.sheetCells, *m_sg1Model, m_ctx.TempFolder, m_ctx.lang,
                *m_ctx.ui, m_preview);
}

void TFormGovQry::SpeedButton5Click()
{
    if (m_sg2Model->rowCount() == 0 || !m_saveDialog)
        return;
    QList<int> widths;
    for (int c = 0; c < m_sg2Model->columnCount(); ++c)
        widths.append(ui->SG2->isColumnHidden(c) ? 0 : ui->SG2->columnWidth(c));
    // Once a file is chosen the busy indicator shows: Esc on it gives up a call of the office
    // that writes the file (the call wait of the windows' thread).
    bool shown = false;
    const auto hide = qScopeGuard([&] {
        if (shown)
            m_ctx.ui->hideMarquee();
    });
    const SaveDialog dialog = [&](const QList<ExportEntry> &entries, const QString &startFolder) {
        std::optional<SaveChoice> choice = m_saveDialog(entries, startFolder);
        if (choice) {
            m_ctx.ui->showMarquee(m_ctx.lang.lngSaveTable);
            shown = true;
        }
        return choice;
    };
    SaveTable(*m_sg2Model, widths, m_ctx.exportTable, m_ctx.ProgramFolder, m_ctx.firmName, m_ctx.TempFolder,
              m_ctx.lang, dialog);
}

void TFormGovQry::SpeedButton1Click()
{
    // A press while a transfer runs (its waits pump events) does nothing.
    if (m_sg1Model->rowCount() == 0 || m_transferring)
        return;
    if (!m_ctx.automaticRun && !ConfirmInvalidCodes(*m_sg1Model, m_ctx.lang, *m_ctx.ui, this))
        return;
    m_transferring = true;
    const auto done = qScopeGuard([this] { m_transferring = false; });
    MedocLink link = medocLink();
    transferQueryTable(link, BuildQueryTable(*m_sg1Model, *m_ctx.ui), m_ctx.MedocOrgId, m_ctx.ExchangeDocId);
}

void TFormGovQry::imageClick(int number)
{
    if (m_ctx.AvtoNomno)
        return;
    const QStringList &urls = m_ctx.settings.imageUrls;
    if (number - 1 < urls.size() && !urls.at(number - 1).isEmpty())
        Desktop::openUrl(urls.at(number - 1));
}

void TFormGovQry::Button1Click()
{
    const auto blank = [](const TDateEdit *e) {
        return e->text().isEmpty() || e->text() == QLatin1String("__.__.____");
    };
    if (ui->RadioButton2->isChecked() && (blank(ui->DateEdit1) || blank(ui->DateEdit2)))
        return;
    if (!StartMedoc(m_ctx.Connect, m_ctx.settings.medocStartPollMs, m_ctx.lang, *m_ctx.ui)) {
        m_ctx.ui->showMyDialog(m_ctx.lang.lngWarning, m_ctx.lang.lngMedocStartFailed, DialogKind::Confirmation,
                               buttonBit(DialogButton::OK), this);
        return;
    }
    const AnswerPeriod period{ui->RadioButton1->isChecked(), ui->ComboBox1->currentIndex(),
                              ui->ComboBox2->currentText(), ui->DateEdit1->text(), ui->DateEdit2->text()};
    ReadAnswerList(m_ctx.Connect, period, m_ctx.AnswerList, m_ctx.lang, *m_ctx.ui);
    buildTV();
}

void TFormGovQry::buildTV()
{
    const std::function<void(QTreeWidgetItem *, const AnswerTreeNode &)> add =
        [&add](QTreeWidgetItem *parent, const AnswerTreeNode &node) {
            for (const AnswerTreeNode &child : node.children) {
                auto *item = new QTreeWidgetItem(parent, {child.text});
                item->setData(0, kCodeRole, child.code);
                item->setToolTip(0, child.text);
                add(item, child);
            }
        };
    ui->TreeView1->clear();
    const AnswerTreeNode tree = buildAnswerTree(m_ctx.AnswerList, AnswerTreeRootText());
    auto *root = new QTreeWidgetItem(ui->TreeView1, {tree.text});
    root->setData(0, kCodeRole, 0);
    add(root, tree);
    ui->TreeView1->expandAll();
}

void TFormGovQry::TreeView1Click()
{
    QTreeWidgetItem *item = ui->TreeView1->currentItem();
    if (!item || !item->parent())
        return;
    QTreeWidgetItem *parent = item->parent();
    // The rows come from M.E.Doc: start it as the list does when it was closed meanwhile.
    if (!StartMedoc(m_ctx.Connect, m_ctx.settings.medocStartPollMs, m_ctx.lang, *m_ctx.ui)) {
        m_ctx.ui->showMyDialog(m_ctx.lang.lngWarning, m_ctx.lang.lngMedocStartFailed, DialogKind::Confirmation,
                               buttonBit(DialogButton::OK), this);
        return;
    }
    m_ctx.ui->showMarquee(m_ctx.lang.lngBuildingTable);
    LoadCertificateRows(m_ctx.Connect, QString::number(item->data(0, kCodeRole).toInt()), *m_sg2Model,
                        QString::number(parent->data(0, kCodeRole).toInt()), m_ctx.lang, *m_ctx.ui);
    // An answer (its parent is a query) may be written into 1C when the firm uses 1C.
    const bool answer = parent->parent() != nullptr;
    const QString &typ = m_ctx.Connect.Typ_1C;
    ui->SBSinc1C->setEnabled(answer && !typ.isEmpty() && typ != QStringLiteral("не использовать"));
    m_ctx.ui->hideMarquee();
}

void TFormGovQry::SBSinc1CClick()
{
    if (!m_scriptHost)
        m_scriptHost = ScriptHost::create();
    // One transfer at a time: the script and result files have fixed names.
    ui->SBSinc1C->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { ui->SBSinc1C->setEnabled(true); });
    PostINN1C(CertificateInnRows(*m_sg2Model), {m_ctx.Connect, m_ctx.TempFolder, m_ctx.lang, *m_ctx.ui, *m_scriptHost});
}
