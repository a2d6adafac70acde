#include "SandboxRun.h"
#include "medoc/StartMedoc.h"
#include "settings/TConnect.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <memory>

// StartMedoc against real processes: the stand-in already answering, the stand-in coming up
// late, a program that never answers, and one that cannot be started. The program under test
// starts M.E.Doc through a script that notes its process id, so the test ends exactly the
// processes that were started for it.
class TestStartMedoc : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxRun> m_sandbox;
    FakeInteraction m_ui;
    TConnect m_connect;
    LanguageTable m_lng;

    QString pidFile() const { return m_sandbox->folder() + QStringLiteral("/started.pid"); }

    // ezvit.exe becomes a script that records its id and then runs `command` in its place.
    void wrapProgram(const QByteArray &command)
    {
        const QString folder = m_sandbox->folder();
        QVERIFY(QFile::rename(folder + QStringLiteral("/ezvit.exe"), folder + QStringLiteral("/ezvit-real.exe")));
        QFile script(folder + QStringLiteral("/ezvit.exe"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        QVERIFY(script.write("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/started.pid\"\nexec " + command + "\n") > 0);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // M.E.Doc as started with these options before the program's own arguments: on Linux a
    // script in ezvit.exe's place; on Windows a copy of the stand-in reading them from a file.
    void startWithOptions(const QStringList &options)
    {
#ifdef _WIN32
        QVERIFY(m_sandbox->writeStarter(options));
        m_connect.Path_Medoc = m_sandbox->starterPath();
#else
        wrapProgram("\"$(dirname \"$0\")/ezvit-real.exe\" " + options.join(QLatin1Char(' ')).toUtf8() + " \"$@\"");
#endif
    }
    // Whether the started program is up: its pid file, or on Windows the stand-in's start line.
    bool programStarted(int ms) const
    {
        QDeadlineTimer deadline(ms);
        const auto started = [this] {
#ifdef _WIN32
            return !starts().isEmpty();
#else
            return QFile::exists(pidFile());
#endif
        };
        while (!started() && !deadline.hasExpired())
            QThread::msleep(20);
        return started();
    }
    void stopStartedProgram()
    {
#ifdef _WIN32
        m_sandbox->stopStartedCopies();
#endif
        QFile f(pidFile());
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray pid = f.readAll().trimmed();
        if (!pid.isEmpty())
            QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-KILL"), QString::fromLatin1(pid)});
    }
    QList<QJsonObject> starts() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sandbox->journal())
            if (e.value(QStringLiteral("event")).toString() == QLatin1String("start"))
                out << e;
        return out;
    }

private slots:
    void init()
    {
        qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
        // M.E.Doc's usual installation: on Windows on drive C:, its database opened locally.
        m_sandbox = std::make_unique<SandboxRun>(SandboxRun::Kind::Local);
        QVERIFY2(m_sandbox->install(), qPrintable(m_sandbox->errorString()));
        m_ui = FakeInteraction();
        m_connect = TConnect();
        m_connect.EDRPOU = QStringLiteral("12345678");
        m_connect.Filiya_Medoc = QStringLiteral("0");
        m_connect.Path_Medoc = m_sandbox->folder() + QStringLiteral("/ezvit.exe");
        m_lng.load(QStringLiteral("uk"));
    }

    void cleanup()
    {
        stopStartedProgram();
        m_sandbox.reset();
    }

    void answeringServerIsNotStartedAgain()
    {
        QVERIFY(m_sandbox->start() && m_sandbox->waitForServer());
        QVERIFY(StartMedoc(m_connect, 500, m_lng, m_ui));
        QVERIFY(m_ui.sleeps.isEmpty());
        QCOMPARE(m_ui.marqueeShown, 0);
        QCOMPARE(starts().size(), 1);  // the test's own start only
        QVERIFY(m_sandbox->quit());
    }

    // The server answers some time after the program started: the poll asks at its own pace,
    // never with a long pause, and stops as soon as the server answers.
    void lateServerIsPolled_data()
    {
        QTest::addColumn<int>("pollMs");
        QTest::addColumn<QString>("language");
        QTest::newRow("default 500 ms") << 500 << "uk";
        QTest::newRow("200 ms, Russian") << 200 << "ru";
    }
    void lateServerIsPolled()
    {
        QFETCH(int, pollMs);
        QFETCH(QString, language);
        m_lng.load(language);
        const int delayMs = 1500;
        startWithOptions({QStringLiteral("--start-delay"), QString::number(delayMs)});
        m_ui.onSleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
        QVERIFY(StartMedoc(m_connect, pollMs, m_lng, m_ui));
        // Not one probe can succeed before the delay has passed.
        QVERIFY2(m_ui.sleeps.size() >= delayMs / pollMs - 1, qPrintable(QString::number(m_ui.sleeps.size())));
        for (int ms : std::as_const(m_ui.sleeps))
            QCOMPARE(ms, pollMs);
        QCOMPARE(m_ui.marquees, QList<QString>{m_lng.lngStartingMedoc});
        QCOMPARE(m_ui.marquees.at(0), QStringLiteral("Запуск M.E.Doc"));  // the same in both languages
        QVERIFY(!m_ui.marqueeVisible);
        QCOMPARE(starts().size(), 1);
        // The wrapper's own option first, then the login the program passed.
        QCOMPARE(starts().at(0).value(QStringLiteral("args")).toArray().toVariantList(),
                 QVariantList({"--start-delay", QString::number(delayMs), "-org", "12345678", "-dept", "0"}));
    }

    // No upper limit: the poll goes on until the user gives up on the busy indicator.
    void neverAnsweringServerUntilCancelled()
    {
#ifdef _WIN32
        // A stand-in whose server would answer only long after the test.
        startWithOptions({QStringLiteral("--start-delay"), QStringLiteral("120000")});
#else
        wrapProgram("sleep 120");
#endif
        m_ui.onSleep = [this](int) {
            if (m_ui.sleeps.size() == 6)
                m_ui.cancel = true;
        };
        QVERIFY(!StartMedoc(m_connect, 300, m_lng, m_ui));
        QCOMPARE(m_ui.sleeps, QList<int>(6, 300));
        QCOMPARE(m_ui.marqueeShown, 1);
        QVERIFY(!m_ui.marqueeVisible);
        QVERIFY2(programStarted(30000), "the program was not started within 30 s");
    }

    void missingProgramFails()
    {
        m_connect.Path_Medoc = m_sandbox->folder() + QStringLiteral("/nothere/ezvit.exe");
        QVERIFY(!StartMedoc(m_connect, 500, m_lng, m_ui));
        QVERIFY(m_ui.sleeps.isEmpty());
        QCOMPARE(m_ui.marqueeShown, 0);
        QVERIFY(m_sandbox->journal().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartMedoc)
#include "tst_StartMedoc.moc"
