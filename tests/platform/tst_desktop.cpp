#include "DesktopTestHelpers.h"

#include "platform/desktop/Desktop.h"
#include "support/EnvGuard.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString probeOutput(const QProcessEnvironment &env)
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(TAMBLIN_DESKTOP_PROBE), {});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return QStringLiteral("probe failed");
    return QString::fromUtf8(probe.readAllStandardOutput());
}


bool listed(quint64 id)
{
    for (const Desktop::TopWindow &window : Desktop::topLevelWindows()) {
        if (window.id == id)
            return true;
    }
    return false;
}

}

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void listsWindowTitles_data();
    void listsWindowTitles();
    void readsWmNameWhenNetWmNameIsMissing();
    void reportsTheApplicationWindowInsideAFrame();
    void noDisplayMeansNoWindows();
    void requestCloseEndsTheProgram();
    void requestCloseWithoutProtocol();
    void requestCloseOfMissingWindow();

    void remoteSessionRule_data();
    void remoteSessionRule();
    void computerName();
    void specialFolders();
    void desktopFolderFromUserDirs();
    void startDetached();
    void openUrlRejectsEmpty();
};

void TestDesktop::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
             "this test needs an X display: run it under xvfb-run");
}

void TestDesktop::listsWindowTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("sandbox") << QStringLiteral("M.E.DOC IS - sandbox");
    QTest::newRow("cyrillic") << QStringLiteral("Запит по контрагентам");
    QTest::newRow("long") << QString(300, QLatin1Char('x')) + QStringLiteral(" end");
}

void TestDesktop::listsWindowTitles()
{
    QFETCH(QString, title);
    HelperWindow helper(title);
    QVERIFY(helper.isReady());
    QVERIFY(helper.waitListedAs(title));
    // The window is listed once.
    int seen = 0;
    for (const Desktop::TopWindow &window : Desktop::topLevelWindows())
        seen += window.id == helper.id() ? 1 : 0;
    QCOMPARE(seen, 1);
}

void TestDesktop::readsWmNameWhenNetWmNameIsMissing()
{
    HelperWindow helper(QStringLiteral("modern title"));
    QVERIFY(helper.isReady());
    QVERIFY(helper.waitListedAs(QStringLiteral("modern title")));
    const QString id = QString::number(helper.id());
    QVERIFY(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-remove"),
                                              QStringLiteral("_NET_WM_NAME")}));
    QVERIFY(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-f"),
                                              QStringLiteral("WM_NAME"), QStringLiteral("8s"),
                                              QStringLiteral("-set"), QStringLiteral("WM_NAME"),
                                              QStringLiteral("M.E.DOC legacy")}));
    QVERIFY(helper.waitListedAs(QStringLiteral("M.E.DOC legacy")));
}

void TestDesktop::reportsTheApplicationWindowInsideAFrame()
{
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(TAMBLIN_WINDOW_HELPER), {QStringLiteral("frame"), QStringLiteral("--framed")});
    QVERIFY2(helper.waitForStarted(30000), qPrintable(helper.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(helper.canReadLine() || helper.state() != QProcess::Running, 30000);
    const QStringList ids = QString::fromLatin1(helper.readLine().trimmed()).split(QLatin1Char(' '));
    QCOMPARE(ids.size(), 2);
    const quint64 frame = ids.at(0).toULongLong();
    const quint64 client = ids.at(1).toULongLong();
    QVERIFY(frame != 0 && client != 0);

    // What a window manager does: the application window inside the frame carries WM_STATE.
    QVERIFY(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), ids.at(1), QStringLiteral("-f"),
                                              QStringLiteral("WM_STATE"), QStringLiteral("32c"),
                                              QStringLiteral("-set"), QStringLiteral("WM_STATE"), QStringLiteral("1")}));
    QVERIFY(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), ids.at(1), QStringLiteral("-f"),
                                              QStringLiteral("_NET_WM_NAME"), QStringLiteral("8u"),
                                              QStringLiteral("-set"), QStringLiteral("_NET_WM_NAME"),
                                              QStringLiteral("M.E.DOC IS - framed")}));
    const auto clientListed = [client] {
        for (const Desktop::TopWindow &window : Desktop::topLevelWindows()) {
            if (window.id == client)
                return window.title == QStringLiteral("M.E.DOC IS - framed");
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(clientListed(), 30000);
    QVERIFY(!listed(frame));
    helper.terminate();
    QVERIFY2(helper.waitForFinished(10000), "the framed window helper did not end within 10 s of SIGTERM");
}

void TestDesktop::noDisplayMeansNoWindows()
{
    HelperWindow helper(QStringLiteral("probe target"));
    QVERIFY(helper.isReady());
    QVERIFY(helper.waitListedAs(QStringLiteral("probe target")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList withDisplay = probeOutput(env).split(QLatin1Char('\n'));
    QVERIFY(withDisplay.contains(QStringLiteral("probe target")));

    env.remove(QStringLiteral("DISPLAY"));
    QCOMPARE(probeOutput(env), QStringLiteral("0\n"));

    // In this process too: the display is looked up on every call.
    EnvGuard guard("DISPLAY");
    qunsetenv("DISPLAY");
    QVERIFY(Desktop::topLevelWindows().isEmpty());
    QVERIFY(!Desktop::requestClose(helper.id()));
}

void TestDesktop::requestCloseEndsTheProgram()
{
    HelperWindow helper(QStringLiteral("M.E.DOC IS - sandbox"));
    QVERIFY(helper.isReady());
    QVERIFY(helper.waitListedAs(QStringLiteral("M.E.DOC IS - sandbox")));
    QVERIFY(Desktop::requestClose(helper.id()));
    QVERIFY2(helper.process().waitForFinished(30000), "the window helper did not end within 30 s of the close request");
    QCOMPARE(helper.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.process().exitCode(), 0);
}

void TestDesktop::requestCloseWithoutProtocol()
{
    HelperWindow helper(QStringLiteral("no protocols"));
    QVERIFY(helper.isReady());
    QVERIFY(helper.waitListedAs(QStringLiteral("no protocols")));
    QVERIFY(runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(helper.id()),
                                              QStringLiteral("-remove"), QStringLiteral("WM_PROTOCOLS")}));
    QVERIFY(!Desktop::requestClose(helper.id()));
    QCOMPARE(helper.process().state(), QProcess::Running);
    QVERIFY(helper.waitListedAs(QStringLiteral("no protocols")));
}

void TestDesktop::requestCloseOfMissingWindow()
{
    QVERIFY(!Desktop::requestClose(0));
    // An id no window has: the X error must be absorbed.
    QVERIFY(!Desktop::requestClose(0x7ffffff0ULL));

    quint64 goneId = 0;
    {
        HelperWindow helper(QStringLiteral("short lived"));
        QVERIFY(helper.isReady());
        QVERIFY(helper.waitListedAs(QStringLiteral("short lived")));
        goneId = helper.id();
    }
    // The server drops the window once it notices the client is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!listed(goneId), 30000);
    QVERIFY(!Desktop::requestClose(goneId));
}

void TestDesktop::remoteSessionRule_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("remote");
    QTest::newRow("local display") << QStringList{QStringLiteral("DISPLAY=:0")} << false;
    QTest::newRow("local display with screen") << QStringList{QStringLiteral("DISPLAY=:1.0")} << false;
    QTest::newRow("unix socket display") << QStringList{QStringLiteral("DISPLAY=unix:0")} << false;
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("empty ssh variable") << QStringList{QStringLiteral("SSH_CONNECTION="), QStringLiteral("DISPLAY=:0")} << false;
    QTest::newRow("ssh connection") << QStringList{QStringLiteral("SSH_CONNECTION=10.0.0.2 5000 10.0.0.1 22")} << true;
    QTest::newRow("ssh client") << QStringList{QStringLiteral("SSH_CLIENT=10.0.0.2 5000 22")} << true;
    QTest::newRow("ssh tty") << QStringList{QStringLiteral("SSH_TTY=/dev/pts/3")} << true;
    QTest::newRow("xrdp") << QStringList{QStringLiteral("XRDP_SESSION=1"), QStringLiteral("DISPLAY=:10")} << true;
    QTest::newRow("xrdp socket") << QStringList{QStringLiteral("XRDP_SOCKET_PATH=/run/xrdp/sockdir")} << true;
    QTest::newRow("forwarded display") << QStringList{QStringLiteral("DISPLAY=localhost:10.0")} << true;
    QTest::newRow("network display") << QStringList{QStringLiteral("DISPLAY=office-pc:0")} << true;
}

void TestDesktop::remoteSessionRule()
{
    QFETCH(QStringList, variables);
    QFETCH(bool, remote);
    QProcessEnvironment env;
    for (const QString &variable : variables) {
        const qsizetype eq = variable.indexOf(QLatin1Char('='));
        env.insert(variable.left(eq), variable.mid(eq + 1));
    }
    QCOMPARE(Desktop::detail::isRemoteEnvironment(env), remote);
}

void TestDesktop::computerName()
{
    const QString name = Desktop::computerName();
    QVERIFY(!name.isEmpty());
    QVERIFY(name.size() <= 255);
    QVERIFY(QSysInfo::machineHostName().startsWith(name));
}

void TestDesktop::specialFolders()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard desktopGuard("XDG_DESKTOP_DIR");
    EnvGuard dataGuard("XDG_DATA_HOME");
    qputenv("XDG_DESKTOP_DIR", QFile::encodeName(temp.filePath(QStringLiteral("Стільниця"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("data"))));
    QCOMPARE(Desktop::specialFolder(0), temp.filePath(QStringLiteral("Стільниця")));
    QCOMPARE(Desktop::specialFolder(2), temp.filePath(QStringLiteral("data/applications")));
    QVERIFY(Desktop::specialFolder(1).isEmpty());
    QVERIFY(Desktop::specialFolder(5).isEmpty());
    QVERIFY(Desktop::specialFolder(-1).isEmpty());
    // A relative value is not a folder anyone can rely on.
    qputenv("XDG_DESKTOP_DIR", "relative/desk");
    QVERIFY(Desktop::specialFolder(0) != QStringLiteral("relative/desk"));
}

void TestDesktop::desktopFolderFromUserDirs()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard desktopGuard("XDG_DESKTOP_DIR");
    EnvGuard homeGuard("HOME");
    EnvGuard configGuard("XDG_CONFIG_HOME");
    qunsetenv("XDG_DESKTOP_DIR");
    qputenv("HOME", QFile::encodeName(temp.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.filePath(QStringLiteral("config"))));
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("config")));
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("Робочий стіл")));
    QFile dirs(temp.filePath(QStringLiteral("config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write(QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/Робочий стіл\"\n").toUtf8());
    dirs.close();
    QCOMPARE(Desktop::specialFolder(0), temp.filePath(QStringLiteral("Робочий стіл")));
}

void TestDesktop::startDetached()
{
    QVERIFY(!Desktop::startDetached(QString(), {}));
    QVERIFY(!Desktop::startDetached(QStringLiteral("/nonexistent/program/ezvit.exe"), {}));

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(Desktop::startDetached(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("pwd > out.tmp && mv out.tmp started.txt")},
                                   temp.path()));
    const QString marker = temp.filePath(QStringLiteral("started.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
    QFile file(marker);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QDir(QString::fromLocal8Bit(file.readAll().trimmed())).canonicalPath(),
             QDir(temp.path()).canonicalPath());
}

void TestDesktop::openUrlRejectsEmpty()
{
    QVERIFY(!Desktop::openUrl(QString()));
    QVERIFY(!Desktop::openUrl(QStringLiteral("   ")));
}

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
