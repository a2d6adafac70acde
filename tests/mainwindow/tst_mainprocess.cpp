#include "support/RequireService.h"
#include "support/DisplayWindows.h"
#include "support/TestFiles.h"
#include "platform/desktop/Desktop.h"
#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program on the X display of the test run: the single-copy check and the
// command-line run's refusals, as a user or a calling program meets them.
class TestMainProcess : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QProcess *> m_processes;

    static QString program()
    {
        return qEnvironmentVariable("TAMBLIN_BINARY_DIR") + QStringLiteral("/app/tamblin");
    }
    QString path(const QString &name) const { return m_dir->filePath(name); }
    [[nodiscard]] bool write(const QString &name, const QByteArray &content)
    {
        return writeTestFile(path(name), content);
    }
    QProcess *start(const QStringList &arguments)
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMBLIN_PROGRAM_FOLDER"), m_dir->path());
        // No M.E.Doc of another test answers this program.
        env.insert(QStringLiteral("TAMBLIN_AUTOMATION_SCOPE"), QStringLiteral("mainprocess-") + QString::number(QCoreApplication::applicationPid()));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program(), arguments);
        m_processes.append(p);
        if (!p->waitForStarted(10000))
            qWarning("tamblin did not start: %s", qPrintable(p->errorString()));
        return p;
    }
    // A window whose title holds that text.
    static bool waitForWindow(const QString &title, int ms = 15000)
    {
        return waitFor(
            [&] {
                for (const Desktop::TopWindow &w : Desktop::topLevelWindows())
                    if (w.title.contains(title))
                        return true;
                return false;
            },
            ms);
    }
    static bool waitForExit(QProcess *p, int ms)
    {
        if (p->waitForFinished(ms))
            return true;
        QStringList titles;
        for (const Desktop::TopWindow &w : Desktop::topLevelWindows())
            if (!w.title.isEmpty())
                titles << QLatin1Char('"') + w.title + QLatin1Char('"');
        qWarning("tamblin did not end within %d s; windows on the display: %s", ms / 1000,
                 qPrintable(titles.join(QStringLiteral(", "))));
        return false;
    }

private slots:
    void init()
    {
        TAMBLIN_REQUIRE_SERVICE(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the X display of the test run");
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(write(QStringLiteral("FIRM_SETTINGS.INI"), "[Demo]\nEDRPOU=12345678\n"));
    }

    void cleanup()
    {
        // Copies left running (by a failed check, or on purpose) end by SIGTERM; SIGKILL only
        // when that is ignored.
        for (QProcess *p : std::as_const(m_processes)) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(10000)) {
                qWarning("tamblin did not end within 10 s of SIGTERM; killing it");
                p->kill();
                p->waitForFinished(10000);
            }
        }
        qDeleteAll(m_processes);
        m_processes.clear();
    }

    void secondCopyEndsAtOnce()
    {
        QProcess *first = start({});
        QVERIFY2(waitForWindow(QStringLiteral("Запит по контрагентам")), "the first copy did not show");
        QTRY_VERIFY_WITH_TIMEOUT(IniFile(path(QStringLiteral("SETTINGS.INI")))
                                     .readInteger(QStringLiteral("FormGovQry"), QStringLiteral("AppHandle"), 0) != 0,
                                 10000);
        QProcess *second = start({});
        QVERIFY(waitForExit(second, 15000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void noDebugOffAllowsSecondCopy()
    {
        QVERIFY(write(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=0\nNoDebug=0\n"));
        start({});
        QVERIFY2(waitForWindow(QStringLiteral("Запит по контрагентам")), "the first copy did not show");
        QProcess *second = start({});
        // The second copy shows its own window and keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                int n = 0;
                for (const Desktop::TopWindow &w : Desktop::topLevelWindows())
                    n += w.title == QStringLiteral("Запит по контрагентам");
                return n >= 2;
            }(),
            15000);
        QCOMPARE(second->state(), QProcess::Running);
    }

    void wrongParametersAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("one") << QStringList{"-kfirm.txt"};
        QTest::newRow("not -k") << QStringList{"-xfirm.txt", "-frows.txt"};
    }

    void wrongParametersAreRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess *p = start(arguments);
        // Every window of the program is titled "Tamblin" (the application name) for a moment
        // after it is made, the main window included; the refusal is the one that keeps it.
        QVERIFY2(waitForWindow(QStringLiteral("Tamblin v")), "the main window did not show");
        QVERIFY2(closeWhenShown(QStringLiteral("Tamblin"), 10000), "no window \"Tamblin\" took a close request");
        QVERIFY(waitForExit(p, 15000));
        // Nothing written: no handle, no state.
        QVERIFY(!QFile::exists(path(QStringLiteral("SETTINGS.INI"))));
    }

    void missingRowsFileEndsQuietly()
    {
        QVERIFY(write(QStringLiteral("firm.txt"), "Demo\n"));
        QProcess *p = start({QStringLiteral("-k") + path(QStringLiteral("firm.txt")),
                             QStringLiteral("-f") + path(QStringLiteral("rows.txt"))});
        QVERIFY(waitForExit(p, 20000));
        QVERIFY(QFile::exists(path(QStringLiteral("firm.txt"))));
    }

    void missingFirmFileIsReportedAndNothingDeleted()
    {
        QVERIFY(write(QStringLiteral("rows.txt"), "12345678\n"));
        QProcess *p = start({QStringLiteral("-k") + path(QStringLiteral("nofirm.txt")),
                             QStringLiteral("-f") + path(QStringLiteral("rows.txt"))});
        QVERIFY2(waitForWindow(QStringLiteral("Попередження")), "no window \"Попередження\"");
        QVERIFY2(closeWhenShown(QStringLiteral("Попередження"), 10000), "the window \"Попередження\" took no close request");
        QVERIFY(waitForExit(p, 15000));
        QVERIFY(QFile::exists(path(QStringLiteral("rows.txt"))));
    }

    // An input file the run cannot delete is reported, and the run goes on with the rows it
    // read. The firm file is one of the kernel's, which no user deletes, not even root: the
    // program's own name as the kernel keeps it, so its first line is "tamblin".
    void undeletableInputFileIsReported()
    {
        QVERIFY(write(QStringLiteral("FIRM_SETTINGS.INI"), "[tamblin]\nEDRPOU=12345678\nMedoc_baza=/nowhere/Zvit.fdb\n"));
        QVERIFY(write(QStringLiteral("rows.txt"), "12345678\n"));
        QProcess *p = start({QStringLiteral("-k/proc/self/comm"), QStringLiteral("-f") + path(QStringLiteral("rows.txt"))});
        QVERIFY2(waitForWindow(QStringLiteral("Помилка")), "the undeletable firm file was not reported");
        QVERIFY(!QFile::exists(path(QStringLiteral("rows.txt"))));
        QVERIFY2(closeWhenShown(QStringLiteral("Помилка"), 10000), "the window \"Помилка\" took no close request");
        // No M.E.Doc here: the transfer that follows says so, and the run ends.
        QVERIFY2(waitForWindow(QStringLiteral("Попередження")), "no window \"Попередження\"");
        QVERIFY2(closeWhenShown(QStringLiteral("Попередження"), 10000), "the window \"Попередження\" took no close request");
        QVERIFY(waitForExit(p, 20000));
    }
};

QTEST_GUILESS_MAIN(TestMainProcess)
#include "tst_mainprocess.moc"
