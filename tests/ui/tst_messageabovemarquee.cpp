// A message the user must answer stays above the busy indicator, read from the desktop's own
// stacking order (X11: the root window's children; Windows: the Z order of the window walk).
#include "medoc/FirebirdFiles.h"
#include "platform/desktop/Desktop.h"
#include "ui/LanguageTable.h"
#include "ui/forms/TFormMarquee.h"
#include "ui/forms/TFormMyDialog.h"
#include "ui/forms/WidgetInteraction.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Position of the window in the desktop's stacking order from the bottom, -1 when not listed.
qsizetype stackPosition(const QList<Desktop::TopWindow> &windows, WId id)
{
    for (qsizetype i = 0; i < windows.size(); ++i)
        if (windows.at(i).id == quint64(id))
            return i;
    return -1;
}

// Runs action once a modal window is on screen (its loop is then running), as a user would.
void whenModalShown(const std::function<void(QWidget *)> &action)
{
    auto check = std::make_shared<std::function<void()>>();
    *check = [action, check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            action(modal);
        else
            QTimer::singleShot(5, *check);
    };
    QTimer::singleShot(0, *check);
}

}

class TestMessageAboveMarquee : public QObject
{
    Q_OBJECT

private slots:
    void messageStaysAboveTheBusyIndicator_data();
    void messageStaysAboveTheBusyIndicator();
};

void TestMessageAboveMarquee::messageStaysAboveTheBusyIndicator_data()
{
    QTest::addColumn<QString>("whileShown");
    QTest::newRow("nothing else happens") << QString();
    QTest::newRow("the main window is activated") << QStringLiteral("main");
    QTest::newRow("the indicator is activated") << QStringLiteral("marquee");
    QTest::newRow("the indicator gets a new text") << QStringLiteral("text");
}

void TestMessageAboveMarquee::messageStaysAboveTheBusyIndicator()
{
    QFETCH(QString, whileShown);
    LanguageTable lang;
    lang.load(QStringLiteral("uk"));
    // The windows as the program makes them: the indicator belongs to the main window, the
    // message dialog to none.
    QWidget main;
    main.setWindowTitle(QStringLiteral("Tamblin stacking test"));
    main.setGeometry(60, 60, 900, 560);
    TFormMarquee marquee(&main, &lang);
    TFormMyDialog dialog(lang);
    WidgetInteraction ui(&dialog, &marquee, &main);
    main.show();
    QVERIFY2(QTest::qWaitForWindowExposed(&main, 10000), "the main window was not shown within 10 s");
    main.activateWindow();

    // An unattended run: the indicator is up when the Firebird files turn out to be missing.
    ui.showMarquee(lang.lngCreatingQuery);
    QVERIFY2(QTest::qWaitForWindowExposed(&marquee, 10000), "the busy indicator was not shown within 10 s");
    QTest::qWait(100);
    const QList<Desktop::TopWindow> before = Desktop::topLevelWindows();
    QVERIFY2(stackPosition(before, marquee.winId()) > stackPosition(before, main.winId()),
             "the busy indicator is not above the main window");

    QString seen;
    qsizetype dialogAt = -1, marqueeAt = -1;
    whenModalShown([&](QWidget *modal) {
        // Both windows listed by the desktop, or the wait's end (bounded: 10 s).
        const QDeadlineTimer deadline(10000);
        QList<Desktop::TopWindow> windows;
        do {
            QTest::qWait(50);
            windows = Desktop::topLevelWindows();
        } while ((stackPosition(windows, dialog.winId()) < 0 || stackPosition(windows, marquee.winId()) < 0)
                 && !deadline.hasExpired());
        if (whileShown == u"main")
            main.activateWindow();
        else if (whileShown == u"marquee")
            marquee.activateWindow();
        else if (whileShown == u"text")
            ui.showMarquee(lang.lngDbConnecting);
        // The indicator's own timer runs every 10 ms: long enough for it to have its way.
        QTest::qWait(300);
        windows = Desktop::topLevelWindows();
        dialogAt = stackPosition(windows, dialog.winId());
        marqueeAt = stackPosition(windows, marquee.winId());
        seen = modal->windowTitle();
        if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("SpeedButtonOK")))
            ok->click();
        else
            modal->close();
    });
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    QVERIFY(InstallFirebirdFiles(QStringLiteral("ТОВ \"Ромашка\""), programFolder.path() + QLatin1Char('/'),
                                 QString(), lang, ui));

    QCOMPARE(seen, lang.lngWarning);
    QVERIFY2(dialogAt >= 0, "the message was not listed among the desktop's windows");
    QVERIFY2(marqueeAt >= 0, "the busy indicator was not listed among the desktop's windows");
    QVERIFY2(dialogAt > marqueeAt,
             qPrintable(QStringLiteral("the message is at %1 from the bottom, under the busy indicator at %2")
                            .arg(dialogAt)
                            .arg(marqueeAt)));
    QVERIFY(marquee.isVisible());
    ui.hideMarquee();
}

QTEST_MAIN(TestMessageAboveMarquee)
#include "tst_messageabovemarquee.moc"
