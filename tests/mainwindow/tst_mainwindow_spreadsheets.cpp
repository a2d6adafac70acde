// The main window's spreadsheet load dispatch and the certificates tab's save button, with the
// real LibreOffice.
#include "platform/automation/Automation.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TFormGovQry.h"
#include "support/FakeInteraction.h"
#include "support/OfficeFixture.h"
#include "support/RequireChild.h"
#include "tablefiles/SpreadsheetImport.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestMainWindowSpreadsheets : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_program;
    FakeInteraction m_ui;
    AppContext m_ctx;
    std::unique_ptr<TFormGovQry> m_window;
    QString m_ods;

private slots:
    void initTestCase()
    {
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_program.path().toUtf8());
        QFile firms(m_program.filePath(QStringLiteral("FIRM_SETTINGS.INI")));
        QVERIFY(firms.open(QIODevice::WriteOnly));
        firms.write("[Ромашка]\nEDRPOU=12345678\nFiliya_Medoc=0\n");
        firms.close();
        Automation::setScratchFolder(m_dir.filePath(QStringLiteral("scratch")));
        Automation::setCallTimeout(60000);
        m_ctx.ui = &m_ui;
        m_window = std::make_unique<TFormGovQry>(m_ctx, QStringList());

        const QString csv = m_dir.filePath(QStringLiteral("list.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("Контрагенти;\n00123456;Київ\n87654321;Львів\n").toUtf8());
        f.close();
        QString error;
        m_ods = ConvertWithOffice(csv, QStringLiteral("ods"), m_dir.path(), QStringLiteral("CSV:59,34,76,1,1/2"), &error);
        QVERIFY2(!m_ods.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { m_window.reset(); }

    void loadDispatchesByExactExtension()
    {
        int previews = 0;
        m_window->setSpreadsheetPreview([&](const SheetCells &sheet, QList<QueryRow> &rows) {
            ++previews;
            rows = TakeDataArea(sheet, 2, sheet.rows, 1);
            return true;
        });
        m_window->loadFile(m_ods);
        QCOMPARE(previews, 1);
        QCOMPARE(m_window->queryGrid().rowCount(), 2);
        QCOMPARE(m_window->queryGrid().cell(0, 0), QStringLiteral("00123456"));
        QCOMPARE(m_window->queryGrid().cell(1, 1), QStringLiteral("Львів"));
        QCOMPARE(m_ctx.sheetCells.rows, 3);

        // A name in capitals loads nothing; a cancelled preview leaves the grid alone.
        const QString capitals = m_dir.filePath(QStringLiteral("LIST.ODS"));
        QVERIFY(QFile::copy(m_ods, capitals));
        m_window->loadFile(capitals);
        QCOMPARE(previews, 1);
        m_window->setSpreadsheetPreview([&](const SheetCells &, QList<QueryRow> &) { ++previews; return false; });
        m_window->loadFile(m_ods);
        QCOMPARE(previews, 2);
        QCOMPARE(m_window->queryGrid().rowCount(), 2);
        QVERIFY(m_ui.dialogs.isEmpty());
    }

    // The open dialog starts no office, and an .ods chosen in it is read without one.
    void noOfficeStartsForTheDialogNorForAnOds()
    {
        Automation::endApplications();
        const QString profile = m_dir.filePath(QStringLiteral("scratch/LibreOffice"));
        int previews = 0;
        m_window->setSpreadsheetPreview([&](const SheetCells &sheet, QList<QueryRow> &) {
            previews += sheet.rows == 3 ? 1 : 100;
            return false;
        });
        bool officeWhileChoosing = true;
        m_ui.onFileChoice = [&] {
            // Long enough for an office started as the dialog opened to show up.
            QTest::qWait(3000);
            officeWhileChoosing = !ProcessesNaming(profile).isEmpty();
        };
        const auto onFileChoiceDone = qScopeGuard([this] { m_ui.onFileChoice = nullptr; });
        auto *open = requireChild<QToolButton>(m_window.get(), "SpeedButton4");
        m_ui.fileChoices.enqueue(m_ods);
        open->click();
        QVERIFY(!officeWhileChoosing);
        QCOMPARE(previews, 1);
        QVERIFY(ProcessesNaming(profile).isEmpty());
        QVERIFY(m_ui.dialogs.isEmpty());
    }

    void saveButtonExportsTheCertificatesGrid()
    {
        auto *button = m_window->findChild<QToolButton *>(QStringLiteral("SpeedButton5"));
        QVERIFY(button);
        int dialogs = 0;
        m_window->setSaveDialog([&](const QList<ExportEntry> &entries, const QString &) -> std::optional<SaveChoice> {
            ++dialogs;
            for (int i = 0; i < entries.size(); ++i)
                if (entries.at(i).format == ExportFormat::Ods)
                    return SaveChoice{m_dir.filePath(QStringLiteral("certificates")), i + 1};
            return std::nullopt;
        });
        QVERIFY(!button->isEnabled());
        m_window->SpeedButton5Click();
        QCOMPARE(dialogs, 0);

        m_window->certificatesGrid().appendRows({{"00123456", "0012345678", "100", "01.02.2016", "31.12.2016"}});
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(dialogs, 1);
        const SheetCells back = ReadSheetCells(SpreadsheetApp::LibreOffice, m_dir.filePath(QStringLiteral("certificates.ods")),
                                               m_dir.filePath(QStringLiteral("scratch")), m_ctx.lang);
        QCOMPARE(back.text(3, 2), QStringLiteral("ЄДРПОУ"));
        QCOMPARE(back.text(4, 3), QStringLiteral("0012345678"));
    }
};

QTEST_MAIN(TestMainWindowSpreadsheets)
#include "tst_mainwindow_spreadsheets.moc"
