#include "medoc/MedocDatabase.h"
#include "medoc/MedocLink.h"
#include "medoc/PendingQueries.h"
#include "medoc/QueryTransfer.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "support/RequireService.h"
#include "support/FakeInteraction.h"
#include "support/FirebirdFixture.h"
#include "ui/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The file of pending queries, and entering them into the journal of a real database reached
// through the Firebird server.
class TestPendingQueries : public QObject
{
    Q_OBJECT

private:
    static inline const QString firm = QStringLiteral("ТОВ \"Ромашка\"");
    // Cards of the seed: 10 is in the journal already (code 5), 11 is not.
    static inline const QString journaledId = QStringLiteral("A0000000-0000-0000-0000-000000000010");
    static inline const QString freshId = QStringLiteral("A0000000-0000-0000-0000-000000000011");

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeAll(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
    }

    struct Rig
    {
        FirebirdFixture fb;
        TConnect connect;
        LanguageTable lng;
        FakeInteraction ui;
        MedocDatabase database{FirebirdFixture::password()};
        bool unreachable = true;
        MedocLink link{connect, lng, ui, database, unreachable, QString(), firm, {}, [] { return false; }};
        QString databasePath;

        Rig()
        {
            lng.load(QStringLiteral("uk"));
            link.programFolder = fb.folder() + QStringLiteral("program/");
            QDir().mkpath(link.programFolder);
            databasePath = fb.createDatabase(QStringLiteral("Zvit.fdb"),
                                             {qEnvironmentVariable("TAMBLIN_SOURCE_DIR") + QStringLiteral("/tests/sandbox/seed.sql")});
            setDatabaseKeys(FirebirdFixture::serverAddress());
        }
        // The keys the link reads back from FIRM_SETTINGS.INI before it connects.
        bool setDatabaseKeys(const QString &server)
        {
            return writeAll(link.programFolder + QStringLiteral("FIRM_SETTINGS.INI"),
                            QStringLiteral("[%1]\nEDRPOU=12345678\nMedoc_baza=%2\nMedoc_server=%3\n")
                                .arg(firm, server.isEmpty() ? databasePath : fb.serverPath(databasePath), server)
                                .toUtf8());
        }
        // code -> (card code, idorg) of every journal entry, read through the server.
        QMap<int, QPair<int, int>> journal()
        {
            QMap<int, QPair<int, int>> rows;
            MedocDatabase check(FirebirdFixture::password());
            check.setTarget(fb.serverPath(databasePath), FirebirdFixture::serverAddress());
            check.connect();
            QSqlQuery q = check.query();
            if (q.exec(QStringLiteral("select code, CARDCODE, idorg from govqry")))
                while (q.next())
                    rows.insert(q.value(0).toInt(), {q.value(1).toInt(), q.value(2).toInt()});
            q.finish();
            check.disconnect();
            return rows;
        }
    };

private slots:
    void fileKeepsEntriesInOrder()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QVERIFY(ReadPendingQueries(folder).isEmpty());
        const PendingQuery a{freshId, QStringLiteral("101"), firm};
        const PendingQuery b{journaledId, QStringLiteral("102"), QStringLiteral("ПП \"Калина\"\\\t")};
        AddPendingQuery(folder, a);
        AddPendingQuery(folder, b);
        QCOMPARE(ReadPendingQueries(folder), QList<PendingQuery>({a, b}));
        RemovePendingQuery(folder, {a.exchangeDocId, a.medocOrgId, b.firm});
        QCOMPARE(ReadPendingQueries(folder), QList<PendingQuery>({a, b}));
        RemovePendingQuery(folder, a);
        QCOMPARE(ReadPendingQueries(folder), QList<PendingQuery>({b}));
        RemovePendingQuery(folder, b);
        QVERIFY(!QFile::exists(PendingQueriesPath(folder)));
        // Nothing but the file itself is left in the folder (no temporary files).
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void damagedFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("exchange=1\n");
        QTest::newRow("an object") << QByteArray(R"({"exchangeDocId":"X","medocOrgId":"1","firm":"F"})");
        QTest::newRow("no firm") << QByteArray(R"([{"exchangeDocId":"X","medocOrgId":"1"}])");
        QTest::newRow("empty exchange id") << QByteArray(R"([{"exchangeDocId":"","medocOrgId":"1","firm":"F"}])");
        QTest::newRow("number for a text") << QByteArray(R"([{"exchangeDocId":"X","medocOrgId":101,"firm":"F"}])");
    }
    void damagedFileIsReported()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QVERIFY(writeAll(PendingQueriesPath(folder), content));
        try {
            ReadPendingQueries(folder);
            QFAIL("a damaged file was read");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().contains(PendingQueriesPath(folder)), qPrintable(e.message()));
        }
        // A new entry does not replace what cannot be read.
        QVERIFY_THROWS_EXCEPTION(TamblinError, AddPendingQuery(folder, {freshId, QStringLiteral("1"), firm}));
        QCOMPARE(readAll(PendingQueriesPath(folder)), content);
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/gone/");
        try {
            AddPendingQuery(folder, {freshId, QStringLiteral("101"), firm});
            QFAIL("the write did not fail");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().contains(PendingQueriesPath(folder)), qPrintable(e.message()));
        }
    }

    // Each pending entry of the firm goes into the journal at most once; the card lookup by the
    // exchange id decides.
    void pendingEntriesAreEnteredOnce()
    {
        TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        Rig rig;
        QVERIFY2(!rig.databasePath.isEmpty(), qPrintable(rig.fb.errorString()));
        const PendingQuery fresh{freshId, QStringLiteral("101"), firm};
        const PendingQuery journaled{journaledId, QStringLiteral("101"), firm};
        const PendingQuery gone{QStringLiteral("B0000000-0000-0000-0000-00000000000B"), QStringLiteral("101"), firm};
        const PendingQuery otherFirm{freshId, QStringLiteral("102"), QStringLiteral("Інша фірма")};
        WritePendingQueries(rig.link.programFolder, {journaled, fresh, otherFirm, gone});
        const auto before = rig.journal();
        QCOMPARE(before.size(), 1);

        QVERIFY(RegisterPendingQueries(rig.link));
        auto after = rig.journal();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.value(6), qMakePair(11, 101));  // the next code, card 11, the entry's idorg
        QCOMPARE(after.value(5), before.value(5));
        // Only the other firm's entry is left.
        QCOMPARE(ReadPendingQueries(rig.link.programFolder), QList<PendingQuery>({otherFirm}));
        // The entry whose document is gone is dropped with a message naming it.
        QCOMPARE(rig.ui.dialogs.size(), 1);
        QCOMPARE(rig.ui.dialogs.at(0).text,
                 QStringLiteral("Документ запиту %1 не знайдено в базі M.E.Doc, тож до журналу запитів його не внесено.")
                     .arg(gone.exchangeDocId));

        // The same entry again (as if its removal had been lost): the journal stays as it is.
        AddPendingQuery(rig.link.programFolder, fresh);
        QVERIFY(RegisterPendingQueries(rig.link));
        QCOMPARE(rig.journal(), after);
        QCOMPARE(ReadPendingQueries(rig.link.programFolder), QList<PendingQuery>({otherFirm}));
    }

    // The database stays away: the message offers Retry and Cancel. Cancel keeps every entry;
    // Retry asks again, and once the database answers the entry goes in.
    void unreachableDatabaseOffersRetryAndCancel()
    {
        TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        Rig rig;
        QVERIFY2(!rig.databasePath.isEmpty(), qPrintable(rig.fb.errorString()));
        const PendingQuery fresh{freshId, QStringLiteral("101"), firm};
        WritePendingQueries(rig.link.programFolder, {fresh});
        const QByteArray file = readAll(PendingQueriesPath(rig.link.programFolder));
        QVERIFY(rig.setDatabaseKeys(QStringLiteral("127.0.0.1/1")));

        QVERIFY(!RegisterPendingQueries(rig.link));
        QCOMPARE(readAll(PendingQueriesPath(rig.link.programFolder)), file);
        const FakeInteraction::Shown gate = rig.ui.dialogs.last();
        QCOMPARE(gate.text, QStringLiteral("Не вдалося підключитися до бази даних."));
        QCOMPARE(gate.caption, QStringLiteral("Попередження"));
        QCOMPARE(gate.kind, DialogKind::Error);
        QCOMPARE(gate.buttons, buttonBit(DialogButton::Retry) | buttonBit(DialogButton::Cancel));
        QCOMPARE(rig.journal().size(), 1);

        // Retry: the administrator mends the keys while the message is up.
        rig.ui = FakeInteraction();
        rig.ui.onDialog = [&rig] {
            if (rig.ui.dialogs.last().buttons & buttonBit(DialogButton::Retry)) {
                rig.setDatabaseKeys(FirebirdFixture::serverAddress());
                rig.ui.answers.enqueue(DialogButton::Retry);
            }
        };
        QVERIFY(RegisterPendingQueries(rig.link));
        QVERIFY(rig.ui.sleeps.contains(1000));
        QCOMPARE(rig.journal().value(6), qMakePair(11, 101));
        QVERIFY(!QFile::exists(PendingQueriesPath(rig.link.programFolder)));
    }
};

QTEST_GUILESS_MAIN(TestPendingQueries)
#include "tst_PendingQueries.moc"
