#include "SandboxRun.h"
#include "medoc/PendingQueries.h"
#include "settings/IniFile.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TFormGovQry.h"
#include "support/RequireService.h"
#include "support/DisplayWindows.h"
#include "support/FakeInteraction.h"
#include "support/FileRewriteBlock.h"
#include "support/FirebirdFixture.h"
#include "support/ProgramLayout.h"
#include "support/TestFiles.h"
#include "ui/LanguageTable.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <memory>
#include <optional>

// A transfer that meets a fault between its start and its journal entry, and the program's
// next start. Each row is one fault and what it must leave behind:
//
//  fault                                  | message after the transfer        | document | journal | kept | next start
//  M.E.Doc dies at OpenOrCreateByExDocID, | lngQueryDocumentFailed + reason   | none     | +0      | no   | nothing, silent
//    DataSets, Edit, Fields, Item, Value, |                                   |          |         |      |
//    Append, Post                         |                                   |          |         |      |
//  M.E.Doc dies at Save                   | lngQuerySaveUncertain + reason    | none     | +0      | yes  | dropped, lngPendingQueryNotFound
//  M.E.Doc dies at Close (after Save)     | lngQueryCreated                   | saved    | +1      | no   | nothing, silent
//  M.E.Doc hangs at Post                  | lngQueryDocumentFailed + time-out | none     | +0      | no   | nothing, silent
//  M.E.Doc hangs at Save                  | lngQuerySaveUncertain + time-out  | none     | +0      | yes  | dropped, lngPendingQueryNotFound
//  M.E.Doc hangs at Close (user kills it) | lngQueryCreated                   | saved    | +1      | no   | nothing, silent
//  database server away before the entry  | lngJournalEntryFailed + reason    | saved    | +0      | yes  | entered once, lngPendingQueriesEntered
//  program killed after the document      | none (killed)                     | saved    | +0      | yes  | entered once, lngPendingQueriesEntered
//  program killed before the journal entry| none (killed)                     | saved    | +0      | yes  | entered once, lngPendingQueriesEntered
//
// In every row the journal (govqry) holds no two entries for one document and no entry
// without its document, and a start after the next one changes nothing.
//
// The main window runs in this process off screen (the command-line run in a child process for
// the killed program); the stand-in it starts shows its window on the test run's X display;
// the journal is checked through the run's Firebird server.
enum class Fault { StandIn, DatabaseAway, ProgramKilled };
Q_DECLARE_METATYPE(Fault)

class TestTransferFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<SandboxRun> m_sandbox;
    FakeInteraction m_ui;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TFormGovQry> m_window;
    LanguageTable m_lng;
    bool m_hungStandIn = false;
    int m_closeRequests = 0;

    static constexpr int callTimeoutMs = 5000;
    static inline const QString firm = QStringLiteral("Firm");

    QString folder() const { return m_program->path() + QLatin1Char('/'); }
    QString path(const QString &name) const { return m_program->filePath(name); }

    bool writeFirmSettings(const QString &server)
    {
        return writeTestFile(path(QStringLiteral("FIRM_SETTINGS.INI")), m_sandbox->firmSettings(server));
    }
    bool writeProgramSettings()
    {
        return writeTestFile(path(QStringLiteral("SETTINGS.INI")),
                             "[FormGovQry]\nLeft=0\nfirm_name=Firm\n[Form1]\nAutomationCallTimeoutMs="
                                 + QByteArray::number(callTimeoutMs) + "\n");
    }
    // A user who closes M.E.Doc when asked, and ends it the hard way when it hangs. The wait
    // asks again after each pause: one that never ends is failed, and M.E.Doc killed to end it.
    void answerCloseRequests()
    {
        if (m_ui.dialogs.last().text != m_lng.lngCloseMedoc)
            return;
        if (++m_closeRequests > 150) {
            QTest::qFail("the stand-in was still shown after 150 requests to close it", __FILE__, __LINE__);
            m_sandbox->killStartedCopies();
        } else if (m_hungStandIn) {
            m_sandbox->killStartedCopies();
        } else {
            SandboxRun::closeWindow();
        }
    }
    // A fresh start of the program: new records, new main window. shown: the start runs as far
    // as a shown window goes, which includes entering kept queries.
    void startProgram(bool shown)
    {
        m_window.reset();
        m_ctx = std::make_unique<AppContext>();
        m_ui = FakeInteraction();
        m_ui.onSleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(std::min(ms, 200))); };
        m_ui.onDialog = [this] { answerCloseRequests(); };
        m_closeRequests = 0;
        m_ctx->ui = &m_ui;
        QVERIFY(writeProgramSettings());
        m_window = std::make_unique<TFormGovQry>(*m_ctx, QStringList());
        if (shown) {
            m_window->show();
            // Kept queries are entered in the same pass that saves the window handle.
            QTRY_VERIFY2_WITH_TIMEOUT(IniFile(path(QStringLiteral("SETTINGS.INI")))
                                              .readInteger(QStringLiteral("FormGovQry"), QStringLiteral("AppHandle"), 0) != 0,
                                      "the start did not save its window handle within 60 s", 60000);
        }
    }

    // The journal as the run's Firebird server shows it, once the database is free (a stand-in
    // that just died may hold it for a moment).
    struct Journal
    {
        int rows = 0;
        int duplicates = 0;  // documents with more than one entry
        int orphans = 0;     // entries without their document
        int card = -1;       // code of the document of the exchange id; -1: none
        int entriesOfCard = 0;
    };
    std::optional<Journal> journal(const QString &exchangeId)
    {
        QString error;
        QDeadlineTimer deadline(20000);
        for (;;) {
            std::optional<Journal> j;
            {
                QSqlDatabase db = m_sandbox->openServerDatabase(QStringLiteral("check"));
                if (db.isOpen()) {
                    Journal r;
                    const auto one = [&](const QString &sql, const QVariantList &values = {}) -> std::optional<int> {
                        QSqlQuery q(db);
                        q.prepare(sql);
                        for (const QVariant &v : values)
                            q.addBindValue(v);
                        if (!q.exec()) {
                            error = q.lastError().text();
                            return std::nullopt;
                        }
                        return q.next() ? q.value(0).toInt() : -1;
                    };
                    const auto rows = one(QStringLiteral("select count(*) from govqry"));
                    const auto duplicates = one(QStringLiteral(
                        "select count(*) from (select CARDCODE from govqry group by CARDCODE having count(*) > 1)"));
                    const auto orphans = one(QStringLiteral(
                        "select count(*) from govqry g where not exists (select 1 from card c where c.code = g.CARDCODE)"));
                    const auto card = one(QStringLiteral("select code from card where EXDOCID = ?"), {exchangeId});
                    const auto entries = one(QStringLiteral("select count(*) from govqry g join card c on c.code = g.CARDCODE "
                                                            "where c.EXDOCID = ?"),
                                             {exchangeId});
                    if (rows && duplicates && orphans && card && entries)
                        j = Journal{*rows, *duplicates, *orphans, *card, *entries};
                } else {
                    error = db.lastError().text();
                }
            }
            SandboxRun::closeDatabase(QStringLiteral("check"));
            if (j)
                return j;
            if (deadline.hasExpired()) {
                qWarning("the journal could not be read through the server within 20 s: %s", qPrintable(error));
                return std::nullopt;
            }
            QThread::msleep(200);
        }
    }
    QList<QString> dialogTexts() const
    {
        QList<QString> texts;
        for (const FakeInteraction::Shown &d : m_ui.dialogs)
            texts << d.text;
        return texts;
    }

    // The command-line run in a child process (the program with a checkpoint that holds, owned by
    // this test), killed where its transfer holds: "document"
    // (just saved) or "journal" (M.E.Doc closed on the program's request, the database free).
    // Returns the exchange id of the kept query.
    QString runKilledProgram(const QString &point)
    {
        if (!writeTestFile(path(QStringLiteral("firm.txt")), "Firm\r\n")
            || !writeTestFile(path(QStringLiteral("rows.txt")), "12345678\r\n87654322\r\n")) {
            qWarning("cannot write the command line's files");
            return {};
        }
        const QString marker = path(QStringLiteral("held"));
        QProcess tamblin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMBLIN_HOLD_AT"), point + QLatin1Char(':') + marker);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        tamblin.setProcessEnvironment(env);
        tamblin.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString program = layOutProgram(m_program->path(), QStringLiteral(HELD_TAMBLIN));
        if (program.isEmpty())
            return {};
        tamblin.start(program,
                      {QStringLiteral("-k") + path(QStringLiteral("firm.txt")),
                       QStringLiteral("-f") + path(QStringLiteral("rows.txt"))});
        if (!tamblin.waitForStarted(10000)) {
            qWarning("tamblin did not start within 10 s: %s", qPrintable(tamblin.errorString()));
            return {};
        }
        // A user who closes M.E.Doc, then the program's request to do so, as they come.
        const bool held = waitFor(
            [&] {
                if (QFile::exists(marker))
                    return true;
                if (windowShown(m_lng.lngWarning)) {
                    if (SandboxRun::windowShown())
                        SandboxRun::closeWindow();
                    else
                        closeWindows(m_lng.lngWarning);
                }
                return false;
            },
            120000);
        tamblin.kill();
        if (!tamblin.waitForFinished(10000))
            qWarning("tamblin did not end within 10 s of SIGKILL");
        if (!held) {
            qWarning("tamblin did not reach the point \"%s\" of its transfer within 120 s", qPrintable(point));
            return {};
        }
        const QList<PendingQuery> kept = ReadPendingQueries(folder());
        return kept.size() == 1 ? kept.first().exchangeDocId : QString();
    }

private slots:
    void initTestCase()
    {
        m_lng.load(QStringLiteral("uk"));
    }

    void init()
    {
        TAMBLIN_REQUIRE_SERVICE(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the X display of the test run");
        TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        QVERIFY2(SandboxRun::windowGone(30000), "another stand-in's window stayed for 30 s");
        qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
        m_program = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_program->path().toUtf8());
        m_sandbox = std::make_unique<SandboxRun>();
        QVERIFY2(m_sandbox->install(), qPrintable(m_sandbox->errorString()));
        QVERIFY(m_sandbox->shareWithServer());
        m_hungStandIn = false;
    }

    void cleanup()
    {
        m_window.reset();
        m_ctx.reset();
        if (m_sandbox) {
            if (m_hungStandIn)
                m_sandbox->killStartedCopies();
            SandboxRun::closeWindow();
            if (!SandboxRun::windowGone(20000))
                qWarning("the stand-in's window did not close within 20 s of the close request");
            m_sandbox->stopStartedCopies();
        }
        m_sandbox.reset();
    }

    void faultBetweenStartAndJournal_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QStringList>("standInOptions");  // the killed program: where it holds
        QTest::addColumn<QString>("message");     // after the transfer; %1: the reason
        QTest::addColumn<QString>("reason");      // empty: any reason the failure gives
        QTest::addColumn<bool>("saved");          // M.E.Doc holds the document
        QTest::addColumn<int>("journalNow");      // its entries right after the transfer
        QTest::addColumn<bool>("kept");           // a pending entry is left
        QTest::addColumn<QString>("startMessage");  // at the next start; %1: count or id

        LanguageTable l;
        l.load(QStringLiteral("uk"));
        const QString server = QStringLiteral("Automation server \"medoc.ZApplication\": ");
        for (const char *member : {"OpenOrCreateByExDocID", "DataSets", "Edit", "Fields", "Item", "Value", "Append", "Post"}) {
            const QString m = QString::fromLatin1(member);
            QTest::addRow("M.E.Doc dies at %s", member)
                << Fault::StandIn << QStringList{QStringLiteral("--crash-on"), m} << l.lngQueryDocumentFailed
                << server + QStringLiteral("closed the connection during the call of %1.").arg(m) << false << 0 << false
                << QString();
        }
        QTest::newRow("M.E.Doc dies at Save")
            << Fault::StandIn << QStringList{QStringLiteral("--crash-on"), QStringLiteral("Save")}
            << l.lngQuerySaveUncertain << server + QStringLiteral("closed the connection during the call of Save.")
            << false << 0 << true << l.lngPendingQueryNotFound;
        QTest::newRow("M.E.Doc dies at Close")
            << Fault::StandIn << QStringList{QStringLiteral("--crash-on"), QStringLiteral("Close")} << l.lngQueryCreated
            << QString() << true << 1 << false << QString();
        QTest::newRow("M.E.Doc hangs at Post")
            << Fault::StandIn << QStringList{QStringLiteral("--hang-on"), QStringLiteral("Post")}
            << l.lngQueryDocumentFailed
            << server + QStringLiteral("did not answer the call of Post within %1 ms.").arg(callTimeoutMs) << false << 0
            << false << QString();
        QTest::newRow("M.E.Doc hangs at Save")
            << Fault::StandIn << QStringList{QStringLiteral("--hang-on"), QStringLiteral("Save")}
            << l.lngQuerySaveUncertain
            << server + QStringLiteral("did not answer the call of Save within %1 ms.").arg(callTimeoutMs) << false << 0
            << true << l.lngPendingQueryNotFound;
        QTest::newRow("M.E.Doc hangs at Close")
            << Fault::StandIn << QStringList{QStringLiteral("--hang-on"), QStringLiteral("Close")} << l.lngQueryCreated
            << QString() << true << 1 << false << QString();
#ifdef _WIN32
        // A COM server rejects calls while busy: they are made again within the call's limit.
        QTest::newRow("M.E.Doc busy for 2 s after its start")
            << Fault::StandIn << QStringList{QStringLiteral("--busy-for"), QStringLiteral("2000")} << l.lngQueryCreated
            << QString() << true << 1 << false << QString();
        QTest::newRow("M.E.Doc busy beyond the call's time limit")
            << Fault::StandIn << QStringList{QStringLiteral("--busy-for"), QStringLiteral("600000")}
            << l.lngQueryDocumentFailed
            << server + QStringLiteral("did not answer the call of selectfirm within %1 ms.").arg(callTimeoutMs) << false
            << 0 << false << QString();
#endif
        QTest::newRow("database server away before the journal entry")
            << Fault::DatabaseAway << QStringList() << l.lngJournalEntryFailed << QString() << true << 0 << true
            << l.lngPendingQueriesEntered;
        QTest::newRow("program killed after the document")
            << Fault::ProgramKilled << QStringList{QStringLiteral("document")} << QString() << QString() << true << 0
            << true << l.lngPendingQueriesEntered;
        QTest::newRow("program killed before the journal entry")
            << Fault::ProgramKilled << QStringList{QStringLiteral("journal")} << QString() << QString() << true << 0
            << true << l.lngPendingQueriesEntered;
    }

    void faultBetweenStartAndJournal()
    {
        QFETCH(Fault, fault);
        QFETCH(QStringList, standInOptions);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QFETCH(bool, saved);
        QFETCH(int, journalNow);
        QFETCH(bool, kept);
        QFETCH(QString, startMessage);

        m_hungStandIn = standInOptions.contains(QStringLiteral("--hang-on"));
        // The program the firm's settings start: the stand-in with the row's faults.
        QVERIFY(m_sandbox->writeStarter(fault == Fault::StandIn ? standInOptions : QStringList()));
        QVERIFY(writeFirmSettings(FirebirdFixture::serverAddress()));
        const std::optional<Journal> before = journal(QStringLiteral("none"));
        QVERIFY2(before, "the journal before the transfer could not be read");

        QString exchangeId;
        if (fault == Fault::ProgramKilled) {
            exchangeId = runKilledProgram(standInOptions.value(0));
            QVERIFY2(!exchangeId.isEmpty(), "the killed program kept no query");
        } else {
            startProgram(false);
            if (fault == Fault::DatabaseAway) {
                // The server stops once the database was found free: the firm's address now
                // leads to a closed port, in the file and in the running program alike.
                m_ctx->transferCheckpoint = [this](const QString &point) {
                    if (point != QLatin1String("journal"))
                        return;
                    QVERIFY(writeFirmSettings(QStringLiteral("127.0.0.1/1")));
                    m_ctx->Connect.Medoc_server = QStringLiteral("127.0.0.1/1");
                };
            }
            m_window->queryGrid().appendRows({{"12345678", "", "", "", ""}, {"87654322", "", "", "", ""}});
            m_window->SpeedButton1Click();
            exchangeId = m_ctx->ExchangeDocId;
            QVERIFY(!exchangeId.isEmpty());
            QVERIFY(!m_ui.marqueeVisible);
            QVERIFY(!m_ui.dialogs.isEmpty());
            const QString shown = m_ui.dialogs.last().text;
            if (!message.contains(QLatin1String("%1"))) {
                QCOMPARE(shown, message);
            } else if (!reason.isEmpty()) {
                QCOMPARE(shown, message.arg(reason));
            } else {
                const QString lead = message.left(message.indexOf(QLatin1String("%1")));
                QVERIFY2(shown.startsWith(lead) && shown.size() > lead.size(), qPrintable(shown));
            }
            for (const QString &text : dialogTexts())
                QVERIFY2(text != m_lng.lngQueryCreated || message == m_lng.lngQueryCreated,
                         "the query was reported created");
        }

        // M.E.Doc as a user leaves it after the fault: a hung one ended, others closed.
        if (m_hungStandIn)
            QVERIFY(m_sandbox->killStartedCopies());
        SandboxRun::closeWindow();
        QVERIFY2(SandboxRun::windowGone(20000), "the stand-in's window did not close within 20 s");
        m_sandbox->stopStartedCopies();

        const std::optional<Journal> after = journal(exchangeId);
        QVERIFY2(after, "the journal after the transfer could not be read");
        QCOMPARE(after->card > 0, saved);
        QCOMPARE(after->entriesOfCard, journalNow);
        QCOMPARE(after->rows, before->rows + journalNow);
        QCOMPARE(after->duplicates, 0);
        QCOMPARE(after->orphans, 0);
        const QList<PendingQuery> pending = ReadPendingQueries(folder());
        if (kept) {
            QCOMPARE(pending.size(), 1);
            QCOMPARE(pending.first().exchangeDocId, exchangeId);
            QCOMPARE(pending.first().firm, firm);
        } else {
            QVERIFY(pending.isEmpty());
        }

        // The next start, with the server back, finishes what was kept, once.
        m_hungStandIn = false;
        QVERIFY(writeFirmSettings(FirebirdFixture::serverAddress()));
        startProgram(true);
        QVERIFY(!QFile::exists(PendingQueriesPath(folder())));
        if (startMessage.isEmpty())
            QCOMPARE(dialogTexts(), QList<QString>());
        else if (startMessage == m_lng.lngPendingQueriesEntered)
            QCOMPARE(dialogTexts(), QList<QString>{startMessage.arg(1)});
        else
            QCOMPARE(dialogTexts(), QList<QString>{startMessage.arg(exchangeId)});
        const int entries = saved ? 1 : 0;
        const std::optional<Journal> next = journal(exchangeId);
        QVERIFY2(next, "the journal after the next start could not be read");
        QCOMPARE(next->entriesOfCard, entries);
        QCOMPARE(next->rows, before->rows + entries);
        QCOMPARE(next->duplicates, 0);
        QCOMPARE(next->orphans, 0);

        // And the start after that has nothing left to do.
        startProgram(true);
        QCOMPARE(dialogTexts(), QList<QString>());
        const std::optional<Journal> last = journal(exchangeId);
        QVERIFY2(last, "the journal after the last start could not be read");
        QCOMPARE(last->rows, next->rows);
        QCOMPARE(last->entriesOfCard, entries);
    }

    // M.E.Doc that cannot be started again once the query is entered: the query is reported
    // made, and then that M.E.Doc did not start.
    void medocNotStartedAgainIsReported()
    {
        QVERIFY(m_sandbox->writeStarter({}));
        QVERIFY(writeFirmSettings(FirebirdFixture::serverAddress()));
        const std::optional<Journal> before = journal(QStringLiteral("none"));
        QVERIFY2(before, "the journal before the transfer could not be read");
        startProgram(false);
        const QString starter = m_sandbox->starterPath();
        m_ctx->transferCheckpoint = [&starter](const QString &point) {
            if (point != QLatin1String("journal"))
                return;
#ifdef Q_OS_WIN
            // Windows starts any file it can read: the starter goes away instead, once the closed
            // M.E.Doc's process (the starter itself) has ended.
            QVERIFY2(waitFor([&starter] { return QFile::remove(starter); }, 20000),
                     "the closed stand-in's program could not be removed within 20 s");
#else
            QVERIFY(QFile::setPermissions(starter, QFile::ReadOwner | QFile::WriteOwner));
#endif
        };
        m_window->queryGrid().appendRows({{"12345678", "", "", "", ""}});
        m_window->SpeedButton1Click();
        const QList<QString> texts = dialogTexts();
        QVERIFY(texts.size() >= 2);
        QCOMPARE(texts.mid(texts.size() - 2), (QList<QString>{m_lng.lngQueryCreated, m_lng.lngMedocStartFailed}));
        QVERIFY(!SandboxRun::windowShown());

        const std::optional<Journal> after = journal(m_ctx->ExchangeDocId);
        QVERIFY2(after, "the journal after the transfer could not be read");
        QCOMPARE(after->entriesOfCard, 1);
        QCOMPARE(after->rows, before->rows + 1);
        QCOMPARE(after->duplicates, 0);
        QVERIFY(ReadPendingQueries(folder()).isEmpty());
    }

    // The journal entry is made, but the kept file cannot be rewritten without it (a full disk, or
    // on Windows the file held open by another program):
    // the query is reported made, then the file problem, and M.E.Doc is started again. The next
    // start finds the entry in the journal and drops it without a second one.
    void keptFileNotRewrittenAfterEntry()
    {
        QVERIFY(m_sandbox->writeStarter({}));
        QVERIFY(writeFirmSettings(FirebirdFixture::serverAddress()));
        const std::optional<Journal> before = journal(QStringLiteral("none"));
        QVERIFY2(before, "the journal before the transfer could not be read");
        startProgram(false);
        // Another firm's kept queries make the rewrite larger than the disk has room for.
        QList<PendingQuery> others;
        for (int i = 0; i < 4000; ++i)
            others.append({QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("102"),
                           QStringLiteral("Інша фірма")});
        std::optional<FileRewriteBlock> fullDisk;
        m_ctx->transferCheckpoint = [&](const QString &point) {
            if (point != QLatin1String("journal"))
                return;
            QList<PendingQuery> kept = ReadPendingQueries(folder());
            QCOMPARE(kept.size(), 1);
            WritePendingQueries(folder(), kept + others);
            fullDisk.emplace(PendingQueriesPath(folder()));
            QVERIFY(fullDisk->active());
        };
        m_window->queryGrid().appendRows({{"12345678", "", "", "", ""}});
        m_window->SpeedButton1Click();
        fullDisk.reset();

        const QList<QString> texts = dialogTexts();
        QVERIFY(texts.size() >= 2);
        QCOMPARE(texts.at(texts.size() - 2), m_lng.lngQueryCreated);
        const FakeInteraction::Shown &report = m_ui.dialogs.last();
        QCOMPARE(report.caption, m_lng.lngError);
        QCOMPARE(report.kind, DialogKind::Error);
        QVERIFY2(report.text.contains(PendingQueriesPath(folder())), qPrintable(report.text));
        QVERIFY(!m_ui.marqueeVisible);
        QVERIFY2(SandboxRun::windowShown(), "M.E.Doc was not started again");
        const QString exchangeId = m_ctx->ExchangeDocId;
        QCOMPARE(ReadPendingQueries(folder()).size(), others.size() + 1);

        SandboxRun::closeWindow();
        QVERIFY2(SandboxRun::windowGone(20000), "the stand-in's window did not close within 20 s");
        m_sandbox->stopStartedCopies();
        const std::optional<Journal> after = journal(exchangeId);
        QVERIFY2(after, "the journal after the transfer could not be read");
        QCOMPARE(after->entriesOfCard, 1);
        QCOMPARE(after->rows, before->rows + 1);

        startProgram(true);
        QCOMPARE(dialogTexts(), QList<QString>());
        QCOMPARE(ReadPendingQueries(folder()), others);
        const std::optional<Journal> next = journal(exchangeId);
        QVERIFY2(next, "the journal after the next start could not be read");
        QCOMPARE(next->entriesOfCard, 1);
        QCOMPARE(next->rows, before->rows + 1);
        QCOMPARE(next->duplicates, 0);
    }
};

// The test's own windows stay off screen; the stand-in's window goes to the display.
int main(int argc, char *argv[])
{
    return execOffscreen<QApplication, TestTransferFaults>(argc, argv);
}

#include "tst_transferfaults.moc"
