#pragma once

#include "shell/QueryGridModel.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/TableExport.h"

#include <QMainWindow>

#include <functional>
#include <memory>

struct AppContext;
class MedocDatabase;
class ScriptHost;
struct MedocLink;
class QWindow;

class TDateEdit;

namespace Ui {
class FormGovQry;
}

// The main window: the query table on the first tab, the certificates on the second. The
// layout is TFormGovQry.ui.
class TFormGovQry : public QMainWindow
{
    Q_OBJECT
public:
    // Creation reads the settings files and the language table (FormCreate).
    TFormGovQry(AppContext &context, const QStringList &parameters, QWidget *parent = nullptr);
    ~TFormGovQry() override;  // FormDestroy, unless closing or terminating wrote the state

    StringGridModel &queryGrid() { return *m_sg1Model; }
    StringGridModel &certificatesGrid() { return *m_sg2Model; }

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton5Click();
    // Writes the INN values of the certificates grid into 1C.
    void SBSinc1CClick();
    void RadioButton1Change();
    void cb1Change();
    void loadFile(const QString &fileName);  // the load button's dispatch by extension
    void Button1Click();
    void buildTV();
    void TreeView1Click();

    // Windows created after this one, shown on demand.
    void setShowSettingsWindow(std::function<void()> show) { m_showSettingsWindow = std::move(show); }
    void setShowServerPathWindow(std::function<void()> show) { m_showServerPathWindow = std::move(show); }
    void setShowSelectionWindow(std::function<void()> show) { m_showSelectionWindow = std::move(show); }
    void setSpreadsheetPreview(SpreadsheetPreview preview) { m_preview = std::move(preview); }
    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }

    // The database link over the application's records; valid while this window lives.
    MedocLink medocLink();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;  // FormCloseQuery
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void startFormShow();
    void FormDestroy();
    void AutomaticRun();
    void LoadFirmSettings(const QString &firmName);
    void installFirebirdFiles();
    void askForDatabaseSettings();
    void imageClick(int number);
    void buildUi();
    // Runs one user action of this window; a failure is shown as the general error report.
    bool reporting(const std::function<void()> &action);
    void setTexts();
    // Ctrl+V and Ctrl+C in SG1: the clipboard's block from the current cell, the selected cells.
    void pasteIntoSG1();
    void copyFromSG1();
    // Once data rows exist SG1 has a current row, so "delete row" always has one to take.
    void keepSG1CurrentRow();
    void terminate();
    void writeAppHandle();

    AppContext &m_ctx;
    QStringList m_parameters;
    bool m_shown = false;
    bool m_formShowStarted = false;
    bool m_terminated = false;
    bool m_stateWritten = false;
    std::function<void()> m_showSettingsWindow;
    std::function<void()> m_showServerPathWindow;
    std::function<void()> m_showSelectionWindow;
    SpreadsheetPreview m_preview;
    SaveDialog m_saveDialog;
    std::unique_ptr<MedocDatabase> m_database;
    std::unique_ptr<ScriptHost> m_scriptHost;  // created at the first 1C exchange
    bool m_transferring = false;
    std::unique_ptr<Ui::FormGovQry> ui;

    QueryGridModel *m_sg1Model = nullptr;
    StringGridModel *m_sg2Model = nullptr;
    TDateEdit *m_de1 = nullptr;
    QWindow *m_applicationTitle = nullptr;
};
