#include "medoc/MedocDatabase.h"
#include "medoc/MedocInstall.h"
#include "medoc/MedocLink.h"
#include "platform/desktop/Desktop.h"
#include "settings/TConnect.h"
#include "support/RequireService.h"
#include "support/FakeInteraction.h"
#include "support/FirebirdFixture.h"
#include "ui/LanguageTable.h"
#include "ui/WindowSearch.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

// An open M.E.Doc window, as a real X11 window of a child process. The test runs its own X
// server so that windows of other programs (or other tests) cannot take part.
class TestMedocWindows : public QObject
{
    Q_OBJECT

private:
    QProcess m_xserver;
    QList<QProcess *> m_windows;

    QProcess *openWindow(const QString &title)
    {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(MEDOC_WINDOW_HELPER), {title, QStringLiteral("-platform"), QStringLiteral("xcb")});
        m_windows.append(p);
        if (!p->waitForStarted(30000)) {
            qWarning("the window helper for \"%s\" did not start: %s", qPrintable(title),
                     qPrintable(p->errorString()));
            return nullptr;
        }
        QByteArray out;
        QDeadlineTimer deadline(30000);
        while (!out.contains("shown")) {
            if (!p->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                qWarning("the window helper did not report \"%s\" shown within 30 s", qPrintable(title));
                return nullptr;
            }
            out += p->readAllStandardOutput();
        }
        // The title is set before mapping; wait until the desktop lists it.
        for (int i = 0; i < 300 && !IF_Run_Prog(title); ++i)
            QTest::qWait(10);
        if (!IF_Run_Prog(title)) {
            qWarning("the window \"%s\" was not listed within 3 s of showing", qPrintable(title));
            return nullptr;
        }
        return p;
    }

    struct Rig
    {
        TConnect connect;
        LanguageTable lng;
        FakeInteraction ui;
        MedocDatabase database{FirebirdFixture::password()};
        bool unreachable = true;
        MedocLink link{connect, lng, ui, database, unreachable, QString(), QStringLiteral("Фірма"), {}, [] { return false; }};
        Rig() { lng.load(QStringLiteral("uk")); }
    };

    static FakeInteraction::Shown closeMessage(DialogKind kind)
    {
        return {QStringLiteral("Попередження"), QStringLiteral("Для продовження роботи закрийте M.E.Doc."), kind,
                buttonBit(DialogButton::OK)};
    }

private slots:
    void initTestCase()
    {
        // A display number nobody uses: the socket of each candidate is checked first.
        for (int n = 57; n < 99; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_xserver.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"),
                                                     QStringLiteral("tcp"), QStringLiteral("-screen"),
                                                     QStringLiteral("0"), QStringLiteral("800x600x24")});
            TAMBLIN_REQUIRE_SERVICE(m_xserver.waitForStarted(10000), "Xvfb is not installed");
            for (int i = 0; i < 500 && m_xserver.state() == QProcess::Running
                            && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
                 ++i)
                QTest::qWait(20);
            if (m_xserver.state() == QProcess::Running) {
                qputenv("DISPLAY", QStringLiteral(":%1").arg(n).toLatin1());
                return;
            }
        }
        QFAIL("no private X display could be started");
    }

    void cleanup()
    {
        // Windows the test left open end by SIGTERM; SIGKILL only when that is ignored.
        for (QProcess *p : std::as_const(m_windows)) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000)) {
                    qWarning("a window helper did not end within 10 s of SIGTERM; killing it");
                    p->kill();
                    p->waitForFinished(10000);
                }
            }
            delete p;
        }
        m_windows.clear();
    }

    void cleanupTestCase()
    {
        m_xserver.terminate();
        if (!m_xserver.waitForFinished(10000)) {
            qWarning("the private Xvfb did not end within 10 s of SIGTERM; killing it");
            m_xserver.kill();
            m_xserver.waitForFinished(10000);
        }
    }

    void retriesStopAtAnOpenWindow_data()
    {
        QTest::addColumn<bool>("unreachableBefore");
        QTest::newRow("was unreachable") << true;
        QTest::newRow("was reachable") << false;
    }

    void retriesStopAtAnOpenWindow()
    {
        QFETCH(bool, unreachableBefore);
        QVERIFY(openWindow(QStringLiteral("M.E.DOC IS - Головна")));
        FirebirdFixture fb;
        Rig rig;
        rig.connect.Medoc_baza = fb.createDatabase();
        QVERIFY2(!rig.connect.Medoc_baza.isEmpty(), qPrintable(fb.errorString()));
        rig.unreachable = unreachableBefore;
        ConnectWithRetries(rig.link);
        QCOMPARE(rig.unreachable, unreachableBefore);
        QVERIFY(rig.ui.sleeps.isEmpty());
        QCOMPARE(rig.ui.marqueeShown, 0);
        QCOMPARE(rig.ui.dialogs.size(), 1);
        QCOMPARE(rig.ui.dialogs.at(0), closeMessage(DialogKind::Information));
    }

    void mixedCaseTitleDoesNotStopRetries()
    {
        QVERIFY(openWindow(QStringLiteral("M.E.Doc IS")));
        FirebirdFixture fb;
        Rig rig;
        rig.connect.Medoc_baza = fb.createDatabase();
        QVERIFY2(!rig.connect.Medoc_baza.isEmpty(), qPrintable(fb.errorString()));
        ConnectWithRetries(rig.link);
        QVERIFY(!rig.unreachable);
        QVERIFY(rig.ui.dialogs.isEmpty());
    }

    void gateHoldsWhileMedocIsOpen_data()
    {
        QTest::addColumn<bool>("unreachableBefore");
        QTest::newRow("was unreachable") << true;
        QTest::newRow("was reachable") << false;
    }

    void gateHoldsWhileMedocIsOpen()
    {
        QFETCH(bool, unreachableBefore);
        QVERIFY(openWindow(QStringLiteral("M.E.DOC IS")));
        Rig rig;
        rig.unreachable = unreachableBefore;
        QCOMPARE(MedocBlocksDatabase(rig.link), DatabaseGate::Blocked);
        QCOMPARE(rig.unreachable, unreachableBefore);
        QVERIFY(rig.ui.sleeps.isEmpty());
        QCOMPARE(rig.ui.dialogs.size(), 1);
        QCOMPARE(rig.ui.dialogs.at(0), closeMessage(DialogKind::Information));
    }

    // The lowest of the matching windows is asked to close; others are left alone.
    void autoCloseAsksTheLastWindowOfTheWalk()
    {
        QProcess *lower = openWindow(QStringLiteral("M.E.DOC IS - перше вікно"));
        QProcess *upper = openWindow(QStringLiteral("M.E.DOC IS - друге вікно"));
        QProcess *other = openWindow(QStringLiteral("M.E.Doc IS - інша назва"));
        QVERIFY(lower && upper && other);
        FakeInteraction ui;
        bool closedDuringWait = false;
        ui.onSleep = [&](int) { closedDuringWait = lower->waitForFinished(30000); };
        AutoCloseMedoc(ui);
        QCOMPARE(ui.sleeps, QList<int>{10000});
        QVERIFY(closedDuringWait);
        QCOMPARE(lower->exitStatus(), QProcess::NormalExit);
        QCOMPARE(upper->state(), QProcess::Running);
        QCOMPARE(other->state(), QProcess::Running);
        QVERIFY(!IF_Run_Prog(QStringLiteral("перше вікно")));
        QVERIFY(IF_Run_Prog(QStringLiteral("друге вікно")));
    }

    void connectionTestWithMedocOpen_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("not ticked: asks to close") << "ezvit.exe" << false << false << "ask";
        QTest::newRow("ticked: closes, then connects") << "ezvit.exe" << false << true << "closed";
        QTest::newRow("remote session: connects") << "ezvit.exe" << true << false << "connected";
        QTest::newRow("networked installation: connects") << "ezvitnet.exe" << false << false << "connected";
    }

    void connectionTestWithMedocOpen()
    {
        QFETCH(QString, program);
        QFETCH(bool, remote);
        QFETCH(bool, ticked);
        QFETCH(QString, outcome);
        QProcess *medoc = openWindow(QStringLiteral("M.E.DOC IS - sandbox"));
        QVERIFY(medoc);
        FirebirdFixture fb;
        const QString baza = fb.createDatabase();
        QVERIFY2(!baza.isEmpty(), qPrintable(fb.errorString()));
        LanguageTable lng;
        lng.load(QStringLiteral("uk"));
        FakeInteraction ui;
        ui.onSleep = [&](int) { medoc->waitForFinished(30000); };
        MedocDatabase db(FirebirdFixture::password());
        const bool ok = TestMedocConnection(QStringLiteral("/opt/medoc/") + program, baza, QString(),
                                            ticked, db, lng, ui, remote);
        QVERIFY(!db.isConnected());
        QCOMPARE(ui.dialogs.size(), 1);
        if (outcome == QLatin1String("ask")) {
            QVERIFY(!ok);
            QCOMPARE(ui.dialogs.size(), 1);
            QCOMPARE(ui.dialogs.at(0), closeMessage(DialogKind::Confirmation));
            QCOMPARE(medoc->state(), QProcess::Running);
            QVERIFY(ui.sleeps.isEmpty());
        } else {
            QVERIFY(ok);
            QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("З`єднання встановлено."));
            if (outcome == QLatin1String("closed")) {
                QCOMPARE(ui.sleeps, QList<int>{10000});
                QCOMPARE(medoc->state(), QProcess::NotRunning);
            } else {
                QVERIFY(ui.sleeps.isEmpty());
                QCOMPARE(medoc->state(), QProcess::Running);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestMedocWindows)
#include "tst_MedocWindows.moc"
