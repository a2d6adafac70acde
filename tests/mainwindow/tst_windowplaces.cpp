// Windows that keep their place: each is opened, closed and opened again five times where
// frames are drawn (openbox on an X display of the test's own; Windows' own frames under wine)
// and must come back exactly where it was left.
#include "settings/IniFile.h"
#include "settings/SessionContext.h"
#include "settings/forms/WindowGeometry.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TFormGovQry.h"
#include "support/FakeInteraction.h"
#include "support/RequireService.h"
#include "support/TestFiles.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/forms/TFormPreViewXLSGovQry.h"
#include "ui/LanguageTable.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifndef Q_OS_WIN
#include "support/FramedDisplay.h"
#endif

namespace {

constexpr int kRestarts = 5;
constexpr int kFrameWaitMs = 10000;

// Until the frame is drawn around the window and known to Qt (the window manager has taken it),
// within kFrameWaitMs.
bool waitForFrame(QWidget &window)
{
    QDeadlineTimer deadline(kFrameWaitMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.isVisible() && window.frameGeometry().top() < window.geometry().top())
            return true;
    }
    return false;
}

QString described(const QWidget &window)
{
    const QRect f = window.frameGeometry();
    const QRect g = window.geometry();
    return QStringLiteral("frame %1,%2 %3x%4, client %5,%6 %7x%8")
        .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// A screenshot of the whole screen, frames included, when TAMBLIN_SHOTS names a folder.
void shoot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TAMBLIN_SHOTS");
    if (folder.isEmpty() || !QGuiApplication::primaryScreen())
        return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name));
}

} // namespace

class TestWindowPlaces : public QObject
{
    Q_OBJECT

public:
    explicit TestWindowPlaces(QString missing) : m_missing(std::move(missing)) {}

private:
    QString m_missing;  // why no framed display could be had; empty when it runs
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    IniFile settings() const { return IniFile(path(QStringLiteral("SETTINGS.INI"))); }

private slots:
    void init()
    {
        TAMBLIN_REQUIRE_SERVICE(m_missing.isEmpty(), m_missing);
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_dir->path().toUtf8());
        QVERIFY(writeTestFile(path(QStringLiteral("FIRM_SETTINGS.INI")), "[Перша]\nEDRPOU=11111111\n"));
        QVERIFY(writeTestFile(path(QStringLiteral("Installing.INI")), "[Form1]\nGovQryProgram=2.5\n"));
    }

    void mainWindowKeepsItsPlace()
    {
        QVERIFY(writeTestFile(path(QStringLiteral("SETTINGS.INI")),
                              "[FormGovQry]\nLeft=150\nTop=120\nWidth=820\nHeight=520\nNoDebug=0\nfirm_name=Перша\n"));
        for (int round = 1; round <= kRestarts + 1; ++round) {
            AppContext ctx;
            FakeInteraction ui;
            ctx.ui = &ui;
            TFormGovQry w(ctx, QStringList());
            w.show();
            QVERIFY2(waitForFrame(w), qPrintable(QStringLiteral("no frame around the main window within %1 s (round %2)")
                                                     .arg(kFrameWaitMs / 1000).arg(round)));
            QVERIFY2(w.pos() == QPoint(150, 120) && w.size() == QSize(820, 520),
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(described(w))));
            if (round == kRestarts + 1) {
                // Painted first: the frame can come before the window's content.
                QTest::qWait(300);
                shoot(QStringLiteral("main-window-after-five-restarts.png"));
                // The pasted block, as a user pastes it from Calc.
                auto *sg1 = w.findChild<QTableView *>(QStringLiteral("SG1"));
                sg1->setFocus();
                QGuiApplication::clipboard()->setText(QStringLiteral(
                    "00032129\t3555125757\t\t01.02.2016\t31.12.2016\n14360571\t\t17\t\t\n14360570\t123456789012\t\t5.1.2016\t\n"));
                QTest::keyClick(sg1, Qt::Key_V, Qt::ControlModifier);
                QCOMPARE(w.queryGrid().rowCount(), 3);
                // Unselected, the code with a wrong check digit shows its red mark.
                sg1->clearSelection();
                sg1->setCurrentIndex(w.queryGrid().index(2, 4));
                QTest::qWait(200);
                shoot(QStringLiteral("pasted-block.png"));
            }
            ui.answers.enqueue(DialogButton::Yes);
            QVERIFY(w.close());
            QCOMPARE(settings().readInteger(QStringLiteral("FormGovQry"), QStringLiteral("Left"), -1), 150);
            QCOMPARE(settings().readInteger(QStringLiteral("FormGovQry"), QStringLiteral("Top"), -1), 120);
        }
    }

    // The preview of an import is a dialog of its own with its own section.
    void previewWindowKeepsItsPlace()
    {
        QVERIFY(writeTestFile(path(QStringLiteral("SETTINGS.INI")),
                              "[FormPreViewXLSGovQry]\nLeft=210\nTop=170\nWidth=640\nHeight=420\n"));
        SheetCells sheet;
        sheet.resize(3, 3);
        sheet.setRow(1, {"a", "b", "c"});
        for (int round = 1; round <= kRestarts + 1; ++round) {
            SessionContext ctx;
            FakeInteraction ui;
            ctx.ProgramFolder = m_dir->path() + QLatin1Char('/');
            ctx.lang.load(QStringLiteral("uk"));
            ctx.ui = &ui;
            TFormPreViewXLSGovQry preview(ctx);
            QString seen;
            QPoint shownAt;
            bool framed = false;
            QTimer::singleShot(0, &preview, [&] {
                framed = waitForFrame(preview);
                seen = described(preview);
                shownAt = preview.pos();
                preview.reject();
            });
            QList<QueryRow> rows;
            preview.showPreview(sheet, rows);
            QVERIFY2(framed, qPrintable(QStringLiteral("no frame around the preview (round %1)").arg(round)));
            QVERIFY2(shownAt == QPoint(210, 170), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(seen)));
            const QString section = QStringLiteral("FormPreViewXLSGovQry");
            QVERIFY2(settings().readInteger(section, QStringLiteral("Left"), -1) == 210
                         && settings().readInteger(section, QStringLiteral("Top"), -1) == 170,
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(seen)));
        }
    }

    // The settings, server path and selection windows keep theirs through the shared helper.
    void helperKeepsAWindowsPlace()
    {
        QVERIFY(writeTestFile(path(QStringLiteral("SETTINGS.INI")), "[FormSetting]\nLeft=260\nTop=210\nWidth=500\nHeight=300\n"));
        SessionContext ctx;
        FakeInteraction ui;
        ctx.ProgramFolder = m_dir->path() + QLatin1Char('/');
        ctx.ui = &ui;
        for (int round = 1; round <= kRestarts + 1; ++round) {
            QWidget window;
            restoreWindowGeometry(window, ctx.ProgramFolder, QStringLiteral("FormSetting"));
            window.show();
            QVERIFY2(waitForFrame(window), qPrintable(QStringLiteral("no frame (round %1)").arg(round)));
            QVERIFY2(window.pos() == QPoint(260, 210), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(described(window))));
            QVERIFY(saveWindowGeometry(window, ctx, QStringLiteral("FormSetting")));
        }
        QVERIFY(ui.dialogs.isEmpty());
    }

    // A window saved on a monitor that is gone comes back on the primary screen.
    void windowFromAGoneScreenComesBack()
    {
        QVERIFY(writeTestFile(path(QStringLiteral("SETTINGS.INI")),
                              "[FormGovQry]\nLeft=5000\nTop=3000\nWidth=820\nHeight=520\nNoDebug=0\n"));
        AppContext ctx;
        FakeInteraction ui;
        ctx.ui = &ui;
        TFormGovQry w(ctx, QStringList());
        w.show();
        QVERIFY2(waitForFrame(w), "no frame around the main window");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(w.frameGeometry().topLeft()), qPrintable(described(w)));
        QCOMPARE(w.pos(), screen.topLeft());
        ui.answers.enqueue(DialogButton::Yes);
        QVERIFY(w.close());
    }
};

int main(int argc, char *argv[])
{
    QString missing;
#ifndef Q_OS_WIN
    // The display must exist before the application connects to it.
    FramedDisplay display;
    if (display.isRunning()) {
        qputenv("DISPLAY", display.name().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        missing = display.error();
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    QApplication app(argc, argv);
    TestWindowPlaces test(missing);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplaces.moc"
