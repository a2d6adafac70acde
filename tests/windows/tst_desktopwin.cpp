// The Windows desktop backend against real Win32 windows, shell links and system answers.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopWin.h"
#include "ui/ShortcutMaker.h"
#include "ui/WindowSearch.h"

#include "Win32TestWindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <optional>

#include <atomic>
#include <thread>

#include <windows.h>

namespace {

QString unique(const QString &prefix)
{
    return QStringLiteral("%1 %2-%3").arg(prefix).arg(GetCurrentProcessId()).arg(GetTickCount());
}

std::optional<Desktop::TopWindow> findById(quint64 id)
{
    for (const Desktop::TopWindow &w : Desktop::topLevelWindows()) {
        if (w.id == id)
            return w;
    }
    return std::nullopt;
}

}

class TestDesktopWin : public QObject
{
    Q_OBJECT

private slots:
    void walkSeesVisibleAndHiddenWindowsWithTitles_data();
    void walkSeesVisibleAndHiddenWindowsWithTitles();
    void cyrillicTitleFoundWhateverTheCodePage();
    void titlesAreCutAt127Characters();
    void stackingOrderBottomToTop();
    void windowSearchMatchesCaseExactly();
    void requestClosePostsQuit();
    void requestCloseOfAGoneWindowFails();
    void computerNameAndSession();
    void specialFolders();
    void shellLinkRoundTrip_data();
    void shellLinkRoundTrip();
    void shortcutMakerReplacesItsShortcut();
    void openUrlRefusesWhatIsNoWebAddress_data();
    void openUrlRefusesWhatIsNoWebAddress();
    void guids();
};

void TestDesktopWin::walkSeesVisibleAndHiddenWindowsWithTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("visible");
    QTest::newRow("latin, visible") << unique(QStringLiteral("M.E.DOC IS - test")) << true;
    QTest::newRow("latin, hidden") << unique(QStringLiteral("M.E.DOC IS - hidden")) << false;
    // Titles are read as UTF-16: Cyrillic comes through whatever the ANSI code page
    // (tst_desktopwin_cp1252 runs these under 1252).
    QTest::newRow("cyrillic") << unique(QStringLiteral("Запит по контрагентам")) << true;
    QTest::newRow("cyrillic, hidden") << unique(QStringLiteral("1С:Предприятие - Бухгалтерія")) << false;
}

void TestDesktopWin::walkSeesVisibleAndHiddenWindowsWithTitles()
{
    QFETCH(QString, title);
    QFETCH(bool, visible);
    Win32Window window(title, visible);
    QVERIFY2(window.handle(), "the test window was not created");
    const auto found = findById(window.id());
    QVERIFY2(found, "the window walk did not see the test window");
    QCOMPARE(found->title, title);
}

void TestDesktopWin::cyrillicTitleFoundWhateverTheCodePage()
{
    // The run names the code page it set up, so a prefix that silently kept another one fails.
    bool named = false;
    const uint expected = qEnvironmentVariableIntValue("TAMBLIN_EXPECT_ACP", &named);
    if (named)
        QCOMPARE(GetACP(), expected);
    const QString marker = unique(QStringLiteral("Проба"));
    // The 1C guard's search, on a title that code page 1252 cannot even spell.
    Win32Window window(QStringLiteral("1С:Предприятие - %1").arg(marker));
    QVERIFY2(window.handle(), "the test window was not created");
    QVERIFY(IF_Run_Prog(QStringLiteral("1С:Предприятие - %1").arg(marker)));
    QVERIFY(!IF_Run_Prog(QStringLiteral("1C:Предприятие - %1").arg(marker)));  // Latin C
}

void TestDesktopWin::titlesAreCutAt127Characters()
{
    const QString title = unique(QStringLiteral("M.E.DOC")) + QString(200, QLatin1Char('x'));
    Win32Window window(title);
    const auto found = findById(window.id());
    QVERIFY2(found, "the window walk did not see the test window");
    QCOMPARE(found->title, title.left(127));
}

void TestDesktopWin::stackingOrderBottomToTop()
{
    Win32Window lower(unique(QStringLiteral("lower")));
    Win32Window upper(unique(QStringLiteral("upper")));
    // Put upper right above lower, whatever the window manager did.
    QVERIFY(SetWindowPos(lower.handle(), upper.handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    const QList<Desktop::TopWindow> windows = Desktop::topLevelWindows();
    qsizetype lowerAt = -1, upperAt = -1;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows.at(i).id == lower.id())
            lowerAt = i;
        if (windows.at(i).id == upper.id())
            upperAt = i;
    }
    QVERIFY(lowerAt >= 0 && upperAt >= 0);
    QVERIFY2(lowerAt < upperAt, "the list runs from the bottom of the stack to the top");
}

void TestDesktopWin::windowSearchMatchesCaseExactly()
{
    const QString marker = unique(QStringLiteral("Tamblin-Probe"));
    Win32Window window(QStringLiteral("M.E.DOC IS %1 main").arg(marker));
    QVERIFY(IF_Run_Prog(marker));
    QVERIFY(IF_Run_Prog(QStringLiteral("M.E.DOC IS %1").arg(marker)));
    QVERIFY(!IF_Run_Prog(QStringLiteral("M.E.Doc IS %1").arg(marker)));
    QVERIFY(!IF_Run_Prog(QString()));
}

void TestDesktopWin::requestClosePostsQuit()
{
    Win32Window window(unique(QStringLiteral("M.E.DOC IS - closing")));
    QVERIFY(!window.loopEnded());
    QVERIFY(Desktop::requestClose(window.id()));
    const QDeadlineTimer deadline(10000);
    while (!window.loopEnded() && !deadline.hasExpired())
        QThread::msleep(10);
    QVERIFY2(window.loopEnded(), "the test window's message loop did not end within 10 s of WM_QUIT");
}

void TestDesktopWin::requestCloseOfAGoneWindowFails()
{
    quint64 id = 0;
    {
        Win32Window window(unique(QStringLiteral("gone")));
        id = window.id();
    }
    QVERIFY(!Desktop::requestClose(id));
}

void TestDesktopWin::computerNameAndSession()
{
    const QString name = Desktop::computerName();
    QVERIFY(!name.isEmpty());
    QVERIFY(name.size() <= 255);
    // The environment of every Windows process names the computer too.
    const QString fromEnvironment = qEnvironmentVariable("COMPUTERNAME");
    if (!fromEnvironment.isEmpty())
        QCOMPARE(name.toUpper(), fromEnvironment.toUpper());
    // The test runs on the local console (wine has no remote sessions).
    QCOMPARE(Desktop::isRemoteSession(), GetSystemMetrics(SM_REMOTESESSION) != 0);
    QVERIFY(!Desktop::isRemoteSession());
}

void TestDesktopWin::specialFolders()
{
    const QString desktop = Desktop::specialFolder(0);
    const QString programs = Desktop::specialFolder(2);
    QVERIFY2(QFileInfo(desktop).isDir(), qPrintable(desktop));
    QVERIFY2(QFileInfo(programs).isDir(), qPrintable(programs));
    QVERIFY(desktop.endsWith(QLatin1String("/Desktop"), Qt::CaseInsensitive));
    QVERIFY(programs.endsWith(QLatin1String("/Programs"), Qt::CaseInsensitive));
    QVERIFY(Desktop::specialFolder(-5).isEmpty());
}

void TestDesktopWin::shellLinkRoundTrip_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("latin") << QStringLiteral("Tamblin");
    QTest::newRow("cyrillic") << QStringLiteral("Тамблін");
}

void TestDesktopWin::shellLinkRoundTrip()
{
    QFETCH(QString, folder);
    const QString programFolder = QDir::toNativeSeparators(QDir::temp().filePath(folder));
    const Desktop::Shortcut wanted{programFolder + QStringLiteral("\\tamblin.exe"), programFolder,
                                   programFolder + QStringLiteral("\\logo.ico")};
    const QString desktop = Desktop::specialFolder(0);
    const QString name = unique(QStringLiteral("Tamblin link"));
    const QString file = QDir(desktop).filePath(name + QStringLiteral(".lnk"));
    const auto removeAtEnd = qScopeGuard([&] { QFile::remove(file); });
    QVERIFY(Desktop::writeShortcut(desktop, name, wanted));
    // Qt takes a .lnk for a symbolic link and exists() follows it to the (missing) target.
    QVERIFY2(QFileInfo(file).isShortcut(), qPrintable(file));
    const auto read = Desktop::win::readShellLink(file);
    QVERIFY2(read, "the shell link could not be read back");
    QCOMPARE(read->target, wanted.target);
    QCOMPARE(read->workingFolder, wanted.workingFolder);
    QCOMPARE(read->iconPath, wanted.iconPath);
    // A name with separators stays inside the folder.
    const QString escaped = QDir(desktop).filePath(name + QStringLiteral(" .._out_side.lnk"));
    const auto removeEscaped = qScopeGuard([&] { QFile::remove(escaped); });
    QVERIFY(Desktop::writeShortcut(desktop, name + QStringLiteral(" ..\\out/side"), wanted));
    QVERIFY2(QFileInfo(escaped).isShortcut(), qPrintable(escaped));
    QVERIFY(!Desktop::win::readShellLink(QDir(desktop).filePath(QStringLiteral("missing %1.lnk").arg(name))));
}

void TestDesktopWin::shortcutMakerReplacesItsShortcut()
{
    const QString name = unique(QStringLiteral("Tamblin test"));
    const QString folder = Desktop::specialFolder(0);
    const QString file = QDir(folder).filePath(name + QStringLiteral(".lnk"));
    const QString programFolder = QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\\");
    QVERIFY(TShortcutMaker().CreateShortcut(0, name, programFolder + QStringLiteral("logo.ico"), programFolder,
                                            programFolder + QStringLiteral("tamblin.exe")));
    const bool replaced = TShortcutMaker().CreateShortcut(0, name, programFolder + QStringLiteral("logo.ico"),
                                                          programFolder, programFolder + QStringLiteral("tamblin2.exe"));
    const auto read = Desktop::win::readShellLink(file);
    QFile::remove(file);
    QVERIFY(replaced);
    QVERIFY2(read, qPrintable(QStringLiteral("no shortcut at %1").arg(file)));
    QCOMPARE(read->target, programFolder + QStringLiteral("tamblin2.exe"));
    QCOMPARE(QDir(folder).entryList({name + QStringLiteral("*")}).size(), 0);
}

void TestDesktopWin::openUrlRefusesWhatIsNoWebAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    QTest::newRow("program") << QStringLiteral("C:\\windows\\notepad.exe");
    QTest::newRow("file url") << QStringLiteral("file:///C:/windows/notepad.exe");
    QTest::newRow("blank") << QStringLiteral("   ");
}

void TestDesktopWin::openUrlRefusesWhatIsNoWebAddress()
{
    QFETCH(QString, url);
    QVERIFY(!Desktop::openUrl(url));
}

void TestDesktopWin::guids()
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString guid = Desktop::newGuid();
        QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
        seen.insert(guid);
    }
    QCOMPARE(seen.size(), 50);
}

QTEST_GUILESS_MAIN(TestDesktopWin)
#include "tst_desktopwin.moc"
