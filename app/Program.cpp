#include "app/Program.h"
#include "app/TamblinApplication.h"
#include "dbserver/forms/TFormInputPathFBBase.h"
#include "dbserver/forms/TFormScanPort.h"
#include "platform/automation/Automation.h"
#include "selection/forms/TFormLoadFromIS.h"
#include "medoc/MedocSettingsFacts.h"
#include "settings/forms/TFormSetting.h"
#include "shell/AppContext.h"
#include "shell/QueryTableOps.h"
#include "shell/forms/TFormGovQry.h"
#include "tablefiles/forms/TFormPreViewXLSGovQry.h"
#include "tablefiles/forms/TFormSaveSG.h"
#include "ui/forms/TFormMarquee.h"
#include "ui/forms/TFormMyDialog.h"
#include "ui/forms/WidgetInteraction.h"

int runTamblin(int argc, char *argv[], const std::function<void(AppContext &)> &prepare)
{
    TamblinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamblin"));

    AppContext context;
    if (prepare)
        prepare(context);
    QStringList parameters = QApplication::arguments();
    parameters.removeFirst();

    // Windows in their fixed order, the main window first; the others stay hidden until used.
    TFormGovQry mainWindow(context, parameters);
    const MedocSettingsFacts medocFacts;
    TFormSetting settingsWindow(context, medocFacts, &mainWindow);
    TFormPreViewXLSGovQry previewWindow(context, &mainWindow);
    TFormMarquee marquee(&mainWindow, &context.lang);
    TFormMyDialog dialog(context.lang);
    TFormLoadFromIS selectionWindow(context, &mainWindow);
    TFormScanPort scanPortWindow(context, &mainWindow);
    TFormInputPathFBBase serverPathWindow(context, &scanPortWindow, &mainWindow);
    TFormSaveSG saveForm(&mainWindow);
    // LibreOffice, when the program starts it, keeps its private profile in the scratch folder.
    Automation::setScratchFolder(context.TempFolder);

    WidgetInteraction interaction(&dialog, &marquee, &mainWindow);
    context.ui = &interaction;
    app.setErrorReport(&interaction, &context.lang);
    // A call into another program's server keeps the windows alive and can be given up by Esc.
    Automation::setCallWait([&interaction] {
        interaction.processEvents();
        return interaction.cancelRequested();
    });
    mainWindow.setShowSettingsWindow([&settingsWindow] { settingsWindow.exec(); });
    mainWindow.setShowServerPathWindow([&serverPathWindow] { serverPathWindow.exec(); });
    mainWindow.setShowSelectionWindow([&selectionWindow] { selectionWindow.exec(); });
    selectionWindow.setHandOver([&](const QList<QueryRow> &rows) {
        context.LoadedRows = rows;
        loadkg1(mainWindow.queryGrid(), context.LoadedRows, interaction);
    });
    mainWindow.setSpreadsheetPreview([&previewWindow](const SheetCells &sheet, QList<QueryRow> &rows) {
        return previewWindow.showPreview(sheet, rows);
    });
    mainWindow.setSaveDialog(saveForm.saveDialog());

    mainWindow.show();
    const int exitCode = app.exec();
    // The windows that show messages go before the main window does.
    context.ui = nullptr;
    Automation::setCallWait({});
    app.setErrorReport(nullptr, nullptr);
    return exitCode;
}
