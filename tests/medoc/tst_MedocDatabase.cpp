#include "medoc/MedocDatabase.h"
#include "platform/base/TamblinError.h"
#include "support/RequireService.h"
#include "support/FirebirdFixture.h"

#include <QSqlQuery>
#include <QTest>

// The connection itself against real databases: the embedded engine, the server, and the
// ways a connection fails.
class TestMedocDatabase : public QObject
{
    Q_OBJECT

private:
    // Connects or returns the error text; empty text means connected.
    static QString connectError(MedocDatabase &db)
    {
        try {
            db.connect();
        } catch (const TamblinError &e) {
            return e.message().isEmpty() ? QStringLiteral("<empty error text>") : e.message();
        }
        return {};
    }

    static int cardCount(MedocDatabase &db)
    {
        QSqlQuery q = db.query();
        if (!q.exec(QStringLiteral("select count(*) from card")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

private slots:
    void connectionTarget_data()
    {
        QTest::addColumn<QString>("baza");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("target");
        QTest::newRow("local file") << "C:\\Medoc\\db\\Zvit.fdb" << "" << "C:\\Medoc\\db\\Zvit.fdb";
        QTest::newRow("server") << "C:\\Medoc\\db\\Zvit.fdb" << "FBServer/3050"
                                << "FBServer/3050:C:\\Medoc\\db\\Zvit.fdb";
        QTest::newRow("server without port") << "/srv/Zvit.fdb" << "db-host" << "db-host:/srv/Zvit.fdb";
        QTest::newRow("both empty") << "" << "" << "";
        QTest::newRow("server, no file") << "" << "127.0.0.1/3050" << "127.0.0.1/3050:";
    }

    void connectionTarget()
    {
        QFETCH(QString, baza);
        QFETCH(QString, server);
        QFETCH(QString, target);
        QCOMPARE(MedocDatabase::connectionTarget(baza, server), target);
        MedocDatabase db(QStringLiteral("pw"));
        db.setTarget(baza, server);
        QCOMPARE(db.target(), target);
    }

    void opensDatabase_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("viaServer");
        QTest::newRow("embedded") << "Zvit.fdb" << false;
        QTest::newRow("embedded, blanks and Cyrillic in path") << "Мій M.E.Doc/db/Zvit.fdb" << false;
        QTest::newRow("server") << "Zvit.fdb" << true;
        QTest::newRow("server, blanks and Cyrillic in path") << "Мій M.E.Doc/db/Zvit.fdb" << true;
    }

    void opensDatabase()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, viaServer);
        if (viaServer)
            TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        const QString path = fb.createDatabase(relativePath);
        QVERIFY2(!path.isEmpty(), qPrintable(fb.errorString()));
        QVERIFY(fb.runSql(path, QStringLiteral("insert into card (code, EXDOCID) values (7, 'abc');")));

        MedocDatabase db(FirebirdFixture::password());
        db.setTarget(path, viaServer ? FirebirdFixture::serverAddress() : QString());
        QVERIFY(!db.isConnected());
        const QString error = connectError(db);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(db.isConnected());
        QSqlQuery q = db.query();
        QVERIFY(q.prepare(QStringLiteral("select code from card where EXDOCID = ?")));
        q.addBindValue(QStringLiteral("abc"));
        QVERIFY(q.exec());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        db.disconnect();
        QVERIFY(!db.isConnected());
    }

    void committedWorkSurvivesAndUncommittedIsDropped()
    {
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        const QString path = fb.createDatabase();
        QVERIFY2(!path.isEmpty(), qPrintable(fb.errorString()));

        MedocDatabase db(FirebirdFixture::password());
        db.setTarget(path, QString());
        db.connect();
        {
            QSqlQuery q = db.query();
            QVERIFY(q.prepare(QStringLiteral("insert into card (code, EXDOCID) values (?, ?)")));
            q.addBindValue(1);
            q.addBindValue(QStringLiteral("committed"));
            QVERIFY(q.exec());
        }
        db.commit();
        {
            QSqlQuery q = db.query();
            QVERIFY(q.exec(QStringLiteral("insert into card (code, EXDOCID) values (2, 'not committed')")));
        }
        db.disconnect();

        db.connect();
        QCOMPARE(cardCount(db), 1);
        QSqlQuery q = db.query();
        QVERIFY(q.exec(QStringLiteral("select gen_id(gen_govqry_id, 1) from rdb$database")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        db.disconnect();
    }

    void reconnectsAfterDisconnect()
    {
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        const QString first = fb.createDatabase(QStringLiteral("a/Zvit.fdb"));
        const QString second = fb.createDatabase(QStringLiteral("b/Zvit.fdb"));
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(fb.errorString()));
        QVERIFY(fb.runSql(second, QStringLiteral("insert into card (code) values (1); insert into card (code) values (2);")));

        MedocDatabase db(FirebirdFixture::password());
        db.setTarget(first, QString());
        db.connect();
        QCOMPARE(cardCount(db), 0);
        // A new target replaces the old one on the next connection.
        db.setTarget(second, QString());
        db.connect();
        QCOMPARE(cardCount(db), 2);
        db.disconnect();
        db.disconnect();
        QVERIFY(!db.isConnected());
    }

    // baza: "{db}" is a fresh database, "{folder}" the fixture's folder; server: "{server}" is the
    // test server. content, when given, is written to baza first (a file that is no database).
    void failures_data()
    {
        QTest::addColumn<QString>("baza");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QByteArray>("content");
        const QString db = QStringLiteral("{db}");
        const QString server = QStringLiteral("{server}");
        const QString absent = QStringLiteral("{folder}absent.fdb");
        QTest::newRow("missing file, embedded") << absent << QString() << false << false << QByteArray();
        QTest::newRow("missing folder, embedded")
            << QStringLiteral("{folder}no such folder/db/Zvit.fdb") << QString() << false << false << QByteArray();
        QTest::newRow("missing file, server") << absent << server << false << false << QByteArray();
        QTest::newRow("wrong password, server") << db << server << true << false << QByteArray();
        QTest::newRow("nothing listens on the port")
            << db << QStringLiteral("127.0.0.1/1") << false << false << QByteArray();
        QTest::newRow("server text with a port that is no number")
            << db << QStringLiteral("127.0.0.1/port") << false << false << QByteArray();
        QTest::newRow("held open by another process, embedded") << db << QString() << false << true << QByteArray();
        QTest::newRow("held open by another process, server") << db << server << false << true << QByteArray();
        QTest::newRow("not a database")
            << QStringLiteral("{folder}text.fdb") << QString() << false << false << QByteArray("this is no database\n");
        QTest::newRow("empty path") << QString() << QString() << false << false << QByteArray();
    }

    void failures()
    {
        QFETCH(QString, baza);
        QFETCH(QString, server);
        QFETCH(bool, wrongPassword);
        QFETCH(bool, held);
        QFETCH(QByteArray, content);
        if (server == QLatin1String("{server}"))
            TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        const QString path = fb.createDatabase();
        QVERIFY2(!path.isEmpty(), qPrintable(fb.errorString()));

        baza.replace(QLatin1String("{db}"), path).replace(QLatin1String("{folder}"), fb.folder());
        server.replace(QLatin1String("{server}"), FirebirdFixture::serverAddress());
        const QString password = wrongPassword ? QStringLiteral("not-the-password") : FirebirdFixture::password();
        if (held)
            QVERIFY2(fb.holdOpen(path), qPrintable(fb.errorString()));
        if (!content.isEmpty()) {
            QFile f(baza);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        }

        MedocDatabase db(password);
        db.setTarget(baza, server);
        const QString error = connectError(db);
        QVERIFY2(!error.isEmpty(), "the connection should have failed");
        QVERIFY(!db.isConnected());
        QVERIFY2(!error.contains(password), qPrintable(error));
        QVERIFY_THROWS_EXCEPTION(TamblinError, db.query());

        // The database is untouched by the failed attempt: once free, it opens.
        fb.releaseHold();
        if (held) {
            const QString again = connectError(db);
            QVERIFY2(again.isEmpty(), qPrintable(again));
            QCOMPARE(cardCount(db), 0);
            db.disconnect();
        }
    }

    void passwordNeverInErrorText_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("embedded") << "";
        QTest::newRow("nothing listens") << "127.0.0.1/1";
    }

    void passwordNeverInErrorText()
    {
        QFETCH(QString, server);
        // The database text echoes the file name; here the file name carries the password.
        const QString password = QStringLiteral("Secret42pw");
        FirebirdFixture fb;
        QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
        MedocDatabase db(password);
        db.setTarget(fb.folder() + password + QStringLiteral("/Zvit.fdb"), server);
        const QString error = connectError(db);
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(password), qPrintable(error));
        QCOMPARE(db.scrubbed(QStringLiteral("x Secret42pw y Secret42pw")), QStringLiteral("x *** y ***"));
    }
};

QTEST_GUILESS_MAIN(TestMedocDatabase)
#include "tst_MedocDatabase.moc"
