#include "medoc/MedocDatabase.h"
#include "medoc/MedocLink.h"
#include "settings/TConnect.h"
#include "support/RequireService.h"
#include "support/FakeInteraction.h"
#include "support/FirebirdFixture.h"
#include "ui/LanguageTable.h"

#include <QTest>

// Connection attempts with their pauses, on the fake clock, against real databases.
class TestConnectWithRetries : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        TConnect connect;
        LanguageTable lng;
        FakeInteraction ui;
        MedocDatabase database{FirebirdFixture::password()};
        bool unreachable = true;
        MedocLink link{connect, lng, ui, database, unreachable, QString(), QString(), {}, [] { return false; }};
        Rig() { lng.load(QStringLiteral("uk")); }
    };

    static QList<int> failurePauses()
    {
        QList<int> pauses;
        for (int i = 0; i < 10; ++i)
            pauses << 100 << 200;
        pauses << 100;
        return pauses;
    }

private slots:
    void initTestCase()
    {
        // Window titles come from the X display; without one no M.E.Doc window can be open,
        // whatever else runs on the machine's display.
        qunsetenv("DISPLAY");
    }

    void tryConnectOnce_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("failed");
        QTest::newRow("reachable") << true << false;
        QTest::newRow("missing") << false << true;
    }

    void tryConnectOnce()
    {
        QFETCH(bool, exists);
        QFETCH(bool, failed);
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        const QString path = exists ? fb.createDatabase() : fb.folder() + QStringLiteral("Zvit.fdb");
        QVERIFY2(!path.isEmpty(), qPrintable(fb.errorString()));
        TConnect c;
        c.Medoc_baza = path;
        FakeInteraction ui;
        MedocDatabase db(FirebirdFixture::password());
        QCOMPARE(TryConnectOnce(db, c, ui), failed);
        QCOMPARE(ui.sleeps, QList<int>{100});
        QVERIFY(!db.isConnected());
        QVERIFY(ui.dialogs.isEmpty());
    }

    void firstAttemptSucceeds_data()
    {
        QTest::addColumn<bool>("viaServer");
        QTest::addColumn<bool>("unreachableBefore");
        QTest::newRow("embedded, was unreachable") << false << true;
        QTest::newRow("embedded, was reachable") << false << false;
        QTest::newRow("server") << true << true;
    }

    void firstAttemptSucceeds()
    {
        QFETCH(bool, viaServer);
        QFETCH(bool, unreachableBefore);
        if (viaServer)
            TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        Rig rig;
        rig.connect.Medoc_baza = fb.createDatabase();
        QVERIFY2(!rig.connect.Medoc_baza.isEmpty(), qPrintable(fb.errorString()));
        if (viaServer) {
            rig.connect.Medoc_baza = fb.serverPath(rig.connect.Medoc_baza);
            rig.connect.Medoc_server = FirebirdFixture::serverAddress();
        }
        rig.unreachable = unreachableBefore;

        ConnectWithRetries(rig.link);

        QVERIFY(!rig.unreachable);
        QCOMPARE(rig.ui.sleeps, QList<int>{100});
        QCOMPARE(rig.ui.marqueeShown, 1);
        QCOMPARE(rig.ui.marqueeHidden, 1);
        QCOMPARE(rig.ui.marquees, QList<QString>{QStringLiteral("Підключення до бази")});
        QVERIFY(!rig.ui.marqueeVisible);
        QVERIFY(rig.ui.dialogs.isEmpty());
        QVERIFY(!rig.database.isConnected());
    }

    void neverReachable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("unreachableBefore");
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("missing file, already unreachable") << "missing" << true;
        QTest::newRow("nothing listens on the port") << "stopped" << false;
        QTest::newRow("held open by another process") << "held" << false;
        QTest::newRow("empty path") << "empty" << false;
    }

    void neverReachable()
    {
        QFETCH(QString, kind);
        QFETCH(bool, unreachableBefore);
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        Rig rig;
        rig.unreachable = unreachableBefore;
        if (kind == QLatin1String("missing")) {
            rig.connect.Medoc_baza = fb.folder() + QStringLiteral("db/Zvit.fdb");
        } else if (kind == QLatin1String("stopped")) {
            rig.connect.Medoc_baza = fb.createDatabase();
            rig.connect.Medoc_server = QStringLiteral("127.0.0.1/1");
        } else if (kind == QLatin1String("held")) {
            rig.connect.Medoc_baza = fb.createDatabase();
            QVERIFY2(fb.holdOpen(rig.connect.Medoc_baza), qPrintable(fb.errorString()));
        }

        ConnectWithRetries(rig.link);

        QVERIFY(rig.unreachable);
        QCOMPARE(rig.ui.sleeps, failurePauses());
        QCOMPARE(rig.ui.marqueeShown, 1);
        QCOMPARE(rig.ui.marqueeHidden, 1);
        QVERIFY(rig.ui.dialogs.isEmpty());
        QVERIFY(!rig.database.isConnected());
        QVERIFY(rig.ui.pumps >= 11);
    }

    void reachableAfterSomeAttempts_data()
    {
        QTest::addColumn<int>("failedAttempts");
        QTest::newRow("freed after the first attempt") << 1;
        QTest::newRow("freed after the third attempt") << 3;
        QTest::newRow("freed after the tenth attempt") << 10;
    }

    // M.E.Doc lets go of its database while the attempts run.
    void reachableAfterSomeAttempts()
    {
        QFETCH(int, failedAttempts);
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        Rig rig;
        rig.connect.Medoc_baza = fb.createDatabase();
        QVERIFY2(!rig.connect.Medoc_baza.isEmpty(), qPrintable(fb.errorString()));
        QVERIFY2(fb.holdOpen(rig.connect.Medoc_baza), qPrintable(fb.errorString()));
        int pauses = 0;
        rig.ui.onSleep = [&](int ms) {
            if (ms == 200 && ++pauses == failedAttempts)
                fb.releaseHold();
        };

        ConnectWithRetries(rig.link);

        QVERIFY(!rig.unreachable);
        QList<int> expected;
        for (int i = 0; i < failedAttempts; ++i)
            expected << 100 << 200;
        expected << 100;
        QCOMPARE(rig.ui.sleeps, expected);
        QCOMPARE(rig.ui.marqueeShown, 1);
        QCOMPARE(rig.ui.marqueeHidden, 1);
        QVERIFY(rig.ui.dialogs.isEmpty());
    }

    // The database comes into existence only during the waits: each attempt reads the firm's
    // current target.
    void databaseAppearsDuringTheWaits()
    {
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        Rig rig;
        rig.connect.Medoc_baza = fb.folder() + QStringLiteral("late.fdb");
        int pauses = 0;
        QString created;
        rig.ui.onSleep = [&](int ms) {
            if (ms == 200 && ++pauses == 5)
                created = fb.createDatabase(QStringLiteral("late.fdb"));
        };
        ConnectWithRetries(rig.link);
        QVERIFY2(!created.isEmpty(), qPrintable(fb.errorString()));
        QVERIFY(!rig.unreachable);
        QCOMPARE(rig.ui.sleeps.size(), 11);
    }
};

QTEST_GUILESS_MAIN(TestConnectWithRetries)
#include "tst_ConnectWithRetries.moc"
