// A hung or dying COM server met as the shipped program meets it: the call made from the
// single-threaded window thread of a real QApplication, the wait served through the program's
// own call wait (WidgetInteraction, the busy indicator taking Esc).
#include "MedocCalls.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "ui/LanguageTable.h"
#include "ui/forms/TFormMarquee.h"
#include "ui/forms/TFormMyDialog.h"
#include "ui/forms/WidgetInteraction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <objbase.h>

class TestComCallsWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxRun> m_sandbox;

    AutomationPtr startWith(const QStringList &options) { return startMedocWith(m_sandbox, options); }

private slots:
    void initTestCase()
    {
        // The window thread of the program is a single-threaded apartment (the platform's OLE
        // set-up); without one this test would show nothing new.
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        QCOMPARE(CoGetApartmentType(&type, &qualifier), S_OK);
        QVERIFY2(type == APTTYPE_MAINSTA || type == APTTYPE_STA, qPrintable(QString::number(int(type))));
    }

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

    void hungOrDyingServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hung, time limit") << "--hang-on" << "limit" << "within 2000 ms";
        QTest::newRow("hung, Esc on the busy indicator") << "--hang-on" << "esc" << "given up";
        QTest::newRow("hung, then killed") << "--hang-on" << "kill" << "medoc.ZApplication";
        QTest::newRow("dies during the call") << "--crash-on" << "" << "closed the connection during the call of SeekOrg";
    }

    void hungOrDyingServer()
    {
        QFETCH(QString, server);
        QFETCH(QString, ending);
        QFETCH(QString, expected);
        const AutomationPtr app = startWith({server, QStringLiteral("SeekOrg")});
        QVERIFY(app);

        LanguageTable lang;
        lang.load(QStringLiteral("uk"));
        QWidget main;
        main.setGeometry(40, 40, 700, 400);
        main.show();
        TFormMarquee marquee(&main, &lang);
        TFormMyDialog dialog(lang);
        WidgetInteraction ui(&dialog, &marquee, &main);
        // As the program sets it up (app/Program.cpp).
        int waits = 0;
        Automation::setCallWait([&] {
            ++waits;
            ui.processEvents();
            return ui.cancelRequested();
        });
        Automation::setCallTimeout(ending == u"limit" ? 2000 : 120000);
        ui.showMarquee(lang.lngStartingMedoc);
        if (ending == u"esc")
            QTimer::singleShot(800, &marquee, [&] { QTest::keyClick(&marquee, Qt::Key_Escape); });
        else if (ending == u"kill")
            QTimer::singleShot(800, &main, [&] { m_sandbox->kill(); });

        QElapsedTimer clock;
        clock.start();
        const QString failure = failureOf([&] { app->call(QStringLiteral("SeekOrg"), {QStringLiteral("12345678"), 0}); });
        const qint64 took = clock.elapsed();
        ui.hideMarquee();
        QVERIFY2(failure.contains(QStringLiteral("medoc.ZApplication")) && failure.contains(expected), qPrintable(failure));
        // Esc and the kill end the wait long before its limit.
        QVERIFY2(took < 60000, qPrintable(QString::number(took)));
        if (server == u"--hang-on")
            QVERIFY2(waits > 1, "the windows were not served during the call");
        // The object is unusable afterwards; the program goes on.
        const QString later = failureOf([&] { app->call(QStringLiteral("selectfirm"), {QStringLiteral("12345678"), 0}); });
        QVERIFY2(!later.isEmpty(), "a call after the failure succeeded");
    }
};

QTEST_MAIN(TestComCallsWindow)
#include "tst_comcallswindow.moc"
