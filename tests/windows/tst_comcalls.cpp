#include "MedocCalls.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <QElapsedTimer>
#include <QTest>

// Calls into an out-of-process COM server (the M.E.Doc stand-in, ezvit.exe) as the program makes
// them: answers and by-reference texts come back, a server that never answers is given up at
// the time limit or by the user (the windows served meanwhile), and one that dies is reported as
// gone, never as a bare error code; either way the object is unusable afterwards and the
// program goes on.
class TestComCalls : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxRun> m_sandbox;

    AutomationPtr startWith(const QStringList &options) { return startMedocWith(m_sandbox, options); }

private slots:
    void cleanup()
    {
        Automation::setCallWait({});
        Automation::setCallTimeout(30000);
        if (m_sandbox) {
            m_sandbox->kill();
            m_sandbox->stopStartedCopies();
        }
        m_sandbox.reset();
    }

    void answers()
    {
        const AutomationPtr app = startWith({});
        QVERIFY(app);
        QCOMPARE(app->call(QStringLiteral("selectfirm"), {QStringLiteral("12345678"), 0}).toBool(), true);
        QCOMPARE(app->call(QStringLiteral("SeekOrg"), {QStringLiteral("12345678"), 0}).toInt(), 101);
        // The server's own error text, not an error code.
        const QString unknown = failureOf([&] { app->call(QStringLiteral("NoSuchMember")); });
        QVERIFY2(unknown.contains(QStringLiteral("NoSuchMember"), Qt::CaseInsensitive), qPrintable(unknown));
        // The object still answers after a failed call.
        QCOMPARE(app->call(QStringLiteral("SeekOrg"), {QStringLiteral("87654321"), 1}).toInt(), 102);
        const QList<QJsonObject> calls = m_sandbox->calls();
        QVERIFY(calls.size() >= 4);
        QCOMPARE(calls.first().value(QStringLiteral("member")).toString(), QStringLiteral("selectfirm"));
    }

    // A hung server: the time limit, or the user's Esc through the call wait, ends the wait.
    void hangingServer_data()
    {
        QTest::addColumn<bool>("userGivesUp");
        QTest::newRow("time limit") << false;
        QTest::newRow("given up by the user") << true;
    }

    void hangingServer()
    {
        QFETCH(bool, userGivesUp);
        const AutomationPtr app = startWith({QStringLiteral("--hang-on"), QStringLiteral("SeekOrg")});
        QVERIFY(app);
        int waits = 0;
        QElapsedTimer clock;
        clock.start();
        Automation::setCallTimeout(userGivesUp ? 120000 : 2000);
        Automation::setCallWait([&] {
            ++waits;
            return userGivesUp && clock.elapsed() > 500;
        });
        const QString failure = failureOf([&] { app->call(QStringLiteral("SeekOrg"), {QStringLiteral("12345678"), 0}); });
        QVERIFY2(failure.contains(QStringLiteral("medoc.ZApplication")) && failure.contains(QStringLiteral("SeekOrg")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(userGivesUp ? QStringLiteral("given up") : QStringLiteral("within 2000 ms")),
                 qPrintable(failure));
        QVERIFY2(waits > 1, "the windows were not served during the call");
        // The two ends no longer agree: later calls fail at once.
        const QString later = failureOf([&] { app->call(QStringLiteral("selectfirm"), {QStringLiteral("12345678"), 0}); });
        QVERIFY2(later.contains(QStringLiteral("closed")), qPrintable(later));
    }

    // A busy server rejects calls: each is made again until the server takes it, for as long as
    // the call's time limit allows; past it the call fails as one the server did not answer, and
    // the user may give it up meanwhile.
    void busyServer_data()
    {
        QTest::addColumn<int>("busyMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("userGivesUp");
        QTest::addColumn<QString>("failure");
        QTest::newRow("busy for 2 s") << 2000 << 30000 << false << QString();
        QTest::newRow("busy beyond the time limit")
            << 60000 << 2000 << false
            << QStringLiteral("Automation server \"medoc.ZApplication\": did not answer the call of selectfirm "
                              "within 2000 ms.");
        QTest::newRow("given up by the user while busy")
            << 60000 << 120000 << true
            << QStringLiteral("Automation server \"medoc.ZApplication\": the call of selectfirm was given up.");
    }

    void busyServer()
    {
        QFETCH(int, busyMs);
        QFETCH(int, limitMs);
        QFETCH(bool, userGivesUp);
        QFETCH(QString, failure);
        const AutomationPtr app = startWith({QStringLiteral("--busy-for"), QString::number(busyMs)});
        QVERIFY(app);
        QElapsedTimer clock;
        clock.start();
        int waits = 0;
        Automation::setCallTimeout(limitMs);
        Automation::setCallWait([&] {
            ++waits;
            return userGivesUp && clock.elapsed() > 1000;
        });
        bool answer = false;
        const QString failed = failureOf([&] {
            answer = app->call(QStringLiteral("selectfirm"), {QStringLiteral("12345678"), 0}).toBool();
        });
        QCOMPARE(failed, failure);
        QVERIFY2(waits > 1, "the windows were not served while the server was busy");
        int rejected = 0;
        for (const QJsonObject &entry : m_sandbox->journal())
            rejected += entry.value(QStringLiteral("event")).toString() == QLatin1String("rejected");
        QVERIFY2(rejected > 0, "the stand-in rejected no call");
        const QList<QJsonObject> calls = m_sandbox->calls();
        if (failure.isEmpty()) {
            QVERIFY(answer);
            // Taken once, after the rejections.
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls.first().value(QStringLiteral("member")).toString(), QStringLiteral("selectfirm"));
            QCOMPARE(app->call(QStringLiteral("SeekOrg"), {QStringLiteral("12345678"), 0}).toInt(), 101);
        } else {
            QVERIFY(calls.isEmpty());
        }
    }

    // A server that rejects creations while busy: the creation is made again until it gives its
    // object, within the time limit.
    void busyCreation()
    {
        const AutomationPtr app = startWith({QStringLiteral("--busy-for"), QStringLiteral("2000"),
                                             QStringLiteral("--busy-creation")});
        QVERIFY(app);
        QCOMPARE(app->call(QStringLiteral("selectfirm"), {QStringLiteral("12345678"), 0}).toBool(), true);
        int rejected = 0;
        for (const QJsonObject &entry : m_sandbox->journal()) {
            rejected += entry.value(QStringLiteral("event")).toString() == QLatin1String("rejected")
                && entry.value(QStringLiteral("member")).toString() == QLatin1String("CreateInstance");
        }
        QVERIFY2(rejected > 0, "the stand-in rejected no creation");
    }

    void serverDies()
    {
        const AutomationPtr app = startWith({QStringLiteral("--crash-on"), QStringLiteral("SeekOrg")});
        QVERIFY(app);
        const QString failure = failureOf([&] { app->call(QStringLiteral("SeekOrg"), {QStringLiteral("12345678"), 0}); });
        QVERIFY2(failure == QStringLiteral("Automation server \"medoc.ZApplication\": closed the connection during "
                                           "the call of SeekOrg."),
                 qPrintable(failure));
        QVERIFY(m_sandbox->process().waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestComCalls)
#include "tst_comcalls.moc"
