#include "SandboxRun.h"
#include "medoc/PendingQueries.h"
#include "settings/IniFile.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TFormGovQry.h"
#include "support/RequireService.h"
#include "support/DisplayWindows.h"
#include "support/FakeInteraction.h"
#include "support/FirebirdFixture.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <memory>

// A transfer whose wait for the database is cancelled, and the program's later starts and
// transfers that enter the kept query into the journal. The main window runs in this process
// off screen; the stand-in it starts shows its window on the test run's X display, where the
// program looks for it; the journal is reached through the Firebird server.
class TestPendingTransfer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<SandboxRun> m_sandbox;
    FakeInteraction m_ui;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TFormGovQry> m_window;

    static inline const QString firm = QStringLiteral("Firm");

    QString pendingPath() const { return PendingQueriesPath(m_program->path() + QLatin1Char('/')); }

    // The firm's keys; the program is started through "start-medoc", a name that tells no
    // installation kind, so only the keys given here lead to the database.
    [[nodiscard]] bool writeFirmSettings(const QString &server)
    {
        return writeTestFile(m_program->filePath(QStringLiteral("FIRM_SETTINGS.INI")), m_sandbox->firmSettings(server));
    }
    // A fresh start of the program: new records, new main window.
    void startProgram(bool show)
    {
        m_window.reset();
        m_ctx = std::make_unique<AppContext>();
        m_ui = FakeInteraction();
        m_ui.onSleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
        // A user who closes M.E.Doc as soon as asked.
        m_ui.onDialog = [this] {
            if (m_ui.dialogs.last().text == QStringLiteral("Для продовження роботи закрийте M.E.Doc."))
                SandboxRun::closeWindow();
        };
        m_ctx->ui = &m_ui;
        // Written anew, so the window handle shows when this start has saved it.
        QVERIFY(writeTestFile(m_program->filePath(QStringLiteral("SETTINGS.INI")), "[FormGovQry]\nLeft=0\nfirm_name=Firm\n"));
        m_window = std::make_unique<TFormGovQry>(*m_ctx, QStringList());
        if (show) {
            m_window->show();
            // The start is over once the window handle is saved; registering comes after it in
            // the same pass, so the pass is complete when the handle shows.
            QTRY_VERIFY_WITH_TIMEOUT(IniFile(m_program->filePath(QStringLiteral("SETTINGS.INI")))
                                             .readInteger(QStringLiteral("FormGovQry"), QStringLiteral("AppHandle"), 0) != 0,
                                     60000);
        }
    }
    // code -> card code of each journal entry, through the server.
    QMap<int, int> journal()
    {
        QMap<int, int> rows;
        QSqlDatabase db = m_sandbox->openServerDatabase(QStringLiteral("check"));
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select code, CARDCODE from govqry")))
                while (q.next())
                    rows.insert(q.value(0).toInt(), q.value(1).toInt());
        } else {
            qWarning("journal: %s", qPrintable(db.lastError().text()));
        }
        db = QSqlDatabase();
        SandboxRun::closeDatabase(QStringLiteral("check"));
        return rows;
    }
    int cardOf(const QString &exchangeId)
    {
        int code = -1;
        QSqlDatabase db = m_sandbox->openServerDatabase(QStringLiteral("card"));
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select code from card where EXDOCID = ?"));
            q.addBindValue(exchangeId);
            if (q.exec() && q.next())
                code = q.value(0).toInt();
        }
        db = QSqlDatabase();
        SandboxRun::closeDatabase(QStringLiteral("card"));
        return code;
    }
    void fillGrid()
    {
        m_window->queryGrid().appendRows({{"12345678", "", "", "", ""}, {"87654322", "", "", "", ""}});
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const FakeInteraction::Shown &d : m_ui.dialogs)
            n += d.text == text;
        return n;
    }

private slots:
    void init()
    {
        TAMBLIN_REQUIRE_SERVICE(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the X display of the test run");
        TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        // The window titles are global to the display: no other stand-in may be up.
        QVERIFY2(SandboxRun::windowGone(30000), "another stand-in is running");
        qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
        m_program = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_program->path().toUtf8());
        m_sandbox = std::make_unique<SandboxRun>();
        QVERIFY2(m_sandbox->install(), qPrintable(m_sandbox->errorString()));
        QVERIFY(m_sandbox->shareWithServer());
        QVERIFY(m_sandbox->writeStarter());
    }

    void cleanup()
    {
        m_window.reset();
        m_ctx.reset();
        SandboxRun::closeWindow();
        if (!SandboxRun::windowGone(20000))
            qWarning("the stand-in's window did not close within 20 s of the close request");
        m_sandbox.reset();
    }

    // The database cannot be reached after M.E.Doc was closed; the user cancels the wait. The
    // query stays pending; the next start enters it once, and a start after that enters nothing.
    void cancelledWaitIsEnteredAtNextStartOnce()
    {
        QVERIFY(writeFirmSettings(QStringLiteral("127.0.0.1/1")));  // nothing listens there
        startProgram(false);
        fillGrid();
        m_window->SpeedButton1Click();
        const QString exchangeId = m_ctx->ExchangeDocId;
        QVERIFY(!exchangeId.isEmpty());
        QCOMPARE(count(QStringLiteral("Запит створений.")), 0);
        QCOMPARE(m_ui.dialogs.last().text,
                 QStringLiteral("Запит збережено в M.E.Doc, але до журналу запитів ще не внесено. Програма внесе "
                                "його під час наступної передачі або наступного запуску."));
        bool offered = false;
        for (const FakeInteraction::Shown &d : std::as_const(m_ui.dialogs))
            offered = offered || d.buttons == (buttonBit(DialogButton::Retry) | buttonBit(DialogButton::Cancel));
        QVERIFY(offered);
        QVERIFY(!m_ui.marqueeVisible);
        QCOMPARE(ReadPendingQueries(m_program->path() + QLatin1Char('/')),
                 QList<PendingQuery>({{exchangeId, QStringLiteral("101"), firm}}));
        // M.E.Doc was not started again: the kept query waits for a free database.
        QVERIFY(!SandboxRun::windowShown());
        const QMap<int, int> before = journal();
        QCOMPARE(before.size(), 1);
        const int card = cardOf(exchangeId);
        QVERIFY(card > 0);

        // The administrator mends the server's address; the program starts again.
        QVERIFY(writeFirmSettings(FirebirdFixture::serverAddress()));
        startProgram(true);
        QVERIFY(!QFile::exists(pendingPath()));
        QMap<int, int> after = journal();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.value(6), card);
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.first().text,
                 QStringLiteral("Запити, збережені раніше в M.E.Doc, внесено до журналу запитів: 1."));

        // Another start: nothing left to enter.
        startProgram(true);
        QCOMPARE(journal(), after);
        QVERIFY(m_ui.dialogs.isEmpty());

        // The entry back in the file, as if its removal had been lost: still entered once only.
        AddPendingQuery(m_program->path() + QLatin1Char('/'), {exchangeId, QStringLiteral("101"), firm});
        startProgram(true);
        QCOMPARE(journal(), after);
        QVERIFY(!QFile::exists(pendingPath()));
    }

    // A pending query goes into the journal before the transfer does anything else.
    void pendingQueryIsEnteredFirstAtNextTransfer()
    {
        QVERIFY(writeFirmSettings(FirebirdFixture::serverAddress()));
        const QString freshId = QStringLiteral("A0000000-0000-0000-0000-000000000011");  // seed card 11
        AddPendingQuery(m_program->path() + QLatin1Char('/'), {freshId, QStringLiteral("101"), firm});
        startProgram(false);
        fillGrid();
        m_window->SpeedButton1Click();
        QCOMPARE(m_ui.dialogs.last().text, QStringLiteral("Запит створений."));
        QVERIFY(!QFile::exists(pendingPath()));
        SandboxRun::closeWindow();
        QVERIFY2(SandboxRun::windowGone(20000), "the stand-in started again did not close");
        // A stand-in that just ended may hold the database a moment longer.
        QMap<int, int> rows;
        QTRY_VERIFY2_WITH_TIMEOUT((rows = journal()).size() == 3,
                                  "the journal did not show its three entries within 20 s", 20000);
        QCOMPARE(rows.value(6), 11);
        QCOMPARE(rows.value(7), cardOf(m_ctx->ExchangeDocId));
    }
};

// The test's own windows stay off screen; the stand-in's window goes to the display.
int main(int argc, char *argv[])
{
    return execOffscreen<QApplication, TestPendingTransfer>(argc, argv);
}

#include "tst_pendingtransfer.moc"
