#include "medoc/MedocDatabase.h"
#include "medoc/MedocInstall.h"
#include "medoc/MedocLink.h"
#include "platform/desktop/Desktop.h"
#include "platform/base/TamblinError.h"
#include "settings/IniFile.h"
#include "settings/TConnect.h"
#include "support/RequireService.h"
#include "support/FakeInteraction.h"
#include "support/FileRewriteBlock.h"
#include "support/FirebirdFixture.h"
#include "ui/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Installation kinds, detection of the database, the saved keys and the connection test,
// against real databases and a real FIRM_SETTINGS.INI.
class TestMedocInstall : public QObject
{
    Q_OBJECT

private:
    static inline const QString firm = QStringLiteral("ТОВ \"Ромашка\"");
    static inline const QString otherFirm = QStringLiteral("Інша фірма");

    struct Rig
    {
        FirebirdFixture fb;
        TConnect connect;
        LanguageTable lng;
        FakeInteraction ui;
        MedocDatabase database{FirebirdFixture::password()};
        bool unreachable = true;
        bool remote = false;
        MedocLink link{connect, lng, ui, database, unreachable, QString(), firm, {}, [this] { return remote; }};
        QString installFolder;

        Rig()
        {
            lng.load(QStringLiteral("uk"));
            link.programFolder = fb.folder() + QStringLiteral("program/");
            installFolder = fb.folder() + QStringLiteral("M.E.Doc IS/");
            QDir().mkpath(link.programFolder);
            QDir().mkpath(installFolder);
            QFile f(iniPath());
            if (f.open(QIODevice::WriteOnly)) {
                f.write(QStringLiteral("[%1]\r\nEDRPOU=12345678\r\nMedoc_baza=\r\n\r\n[%2]\r\nMedoc_baza=other.fdb\r\n")
                            .arg(firm, otherFirm).toUtf8());
            }
        }
        QString iniPath() const { return link.programFolder + QStringLiteral("FIRM_SETTINGS.INI"); }
        QByteArray iniBytes() const
        {
            QFile f(iniPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        QString savedKey(const QString &key) const
        {
            return IniFile(iniPath()).readString(firm, key, QStringLiteral("<absent>"));
        }
        // The installation's own database, <install>/db/Zvit.fdb.
        QString createLocalDatabase()
        {
            return fb.createDatabase(QStringLiteral("M.E.Doc IS/db/Zvit.fdb"));
        }
        bool writeStationConfig(const QByteArray &text)
        {
            QFile f(installFolder + QStringLiteral("station.exe.config"));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        }
    };

    static FakeInteraction::Shown failureMessage()
    {
        return {QStringLiteral("Попередження"), QStringLiteral("Не вдалося підключитися до бази даних."),
                DialogKind::Error, buttonBit(DialogButton::OK)};
    }

    static int attempts(const FakeInteraction &ui) { return int(ui.sleeps.count(100)); }

private slots:
    void initTestCase()
    {
        // No display: no M.E.Doc window can be open, whatever runs on the machine's display.
        qunsetenv("DISPLAY");
    }

    void installKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<int>("kind");
        const int none = int(MedocInstallKind::None), local = int(MedocInstallKind::Local),
                  station = int(MedocInstallKind::Workstation),
                  server = int(MedocInstallKind::ServerOrTerminal);
        QTest::newRow("ezvit.exe") << "/opt/medoc/ezvit.exe" << false << local;
        QTest::newRow("ezvit.exe, remote session") << "/opt/medoc/ezvit.exe" << true << server;
        QTest::newRow("ezvitnet.exe") << "/opt/medoc/ezvitnet.exe" << false << server;
        QTest::newRow("ezvitnet.exe, remote session") << "/opt/medoc/ezvitnet.exe" << true << server;
        QTest::newRow("station.exe") << "/opt/medoc/station.exe" << false << station;
        QTest::newRow("station.exe, remote session") << "/opt/medoc/station.exe" << true << station;
#ifdef Q_OS_WIN
        // Windows ignores letter case in file names, and so does the installation kind there.
        QTest::newRow("EZVIT.EXE") << "C:\\Medoc\\EZVIT.EXE" << false << local;
        QTest::newRow("Ezvit.exe, remote session") << "C:\\Medoc\\Ezvit.exe" << true << server;
        QTest::newRow("Station.EXE") << "C:/Medoc/Station.EXE" << false << station;
        QTest::newRow("EZVITNET.EXE") << "C:\\Medoc\\EZVITNET.EXE" << false << server;
        QTest::newRow("ezvit.exe, backslashes") << "C:\\Program Files\\Medoc\\ezvit.exe" << false << local;
#else
        QTest::newRow("EZVIT.EXE") << "/opt/medoc/EZVIT.EXE" << false << none;
        QTest::newRow("Ezvit.exe") << "/opt/medoc/Ezvit.exe" << false << none;
        QTest::newRow("Station.exe") << "/opt/medoc/Station.exe" << false << none;
#endif
        QTest::newRow("ezvit.exe with more letters") << "/opt/medoc/ezvit.exe.bak" << false << none;
        QTest::newRow("bare name") << "ezvit.exe" << false << local;
        QTest::newRow("folder named like the program") << "/opt/ezvit.exe/other.exe" << false << none;
        QTest::newRow("empty") << "" << false << none;
    }

    void installKind()
    {
        QFETCH(QString, path);
        QFETCH(bool, remote);
        QFETCH(int, kind);
        QCOMPARE(int(medocInstallKind(path, remote)), kind);
    }

    void localDatabase_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("database");
        const QString sep = QDir::separator();
        QTest::newRow("absolute") << "/opt/M.E.Doc IS/ezvit.exe" << "/opt/M.E.Doc IS/"
                                  << "/opt/M.E.Doc IS/db" + sep + "Zvit.fdb";
        QTest::newRow("bare name") << "ezvit.exe" << "" << "db" + sep + "Zvit.fdb";
        QTest::newRow("Cyrillic") << "/дані/медок/ezvitnet.exe" << "/дані/медок/"
                                  << "/дані/медок/db" + sep + "Zvit.fdb";
    }

    void localDatabase()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, database);
        QCOMPARE(medocInstallFolder(path), folder);
        QCOMPARE(medocLocalDatabase(path), database);
    }

    void stationConfig_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("host");
        const QString setting = "    <setting name=\"RemoteServer\" serializeAs=\"String\">";
        QTest::newRow("host and port") << QStringList{"<settings>", setting, "      <value>medoc-srv:8080</value>", "</setting>"} << "medoc-srv";
        QTest::newRow("address and port") << QStringList{setting, "<value>192.168.1.10:3050</value>"} << "192.168.1.10";
        QTest::newRow("no port") << QStringList{setting, "<value>medoc-srv</value>"} << "";
        QTest::newRow("setting missing") << QStringList{"<setting name=\"Other\" serializeAs=\"String\">", "<value>x:1</value>"} << "";
        QTest::newRow("setting on the last line") << QStringList{"a", setting} << "";
        QTest::newRow("first match counts") << QStringList{setting, "<value>first:1</value>", setting, "<value>second:2</value>"} << "first";
        QTest::newRow("line without a tag") << QStringList{setting, "plain:1"} << "plain";
        QTest::newRow("other letter case does not match") << QStringList{"<setting name=\"remoteserver\" serializeAs=\"String\">", "<value>x:1</value>"} << "";
        QTest::newRow("empty file") << QStringList{} << "";
    }

    void stationConfig()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, host);
        QCOMPARE(stationConfigHost(lines), host);
    }

    void stationConfigFromFile()
    {
        Rig rig;
        QVERIFY(rig.writeStationConfig("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<configuration>\r\n"
                                       "  <setting name=\"RemoteServer\" serializeAs=\"String\">\r\n"
                                       "    <value>srv-01:9090</value>\r\n  </setting>\r\n</configuration>\r\n"));
        QCOMPARE(readStationConfigHost(rig.installFolder), QStringLiteral("srv-01"));
        QVERIFY_THROWS_EXCEPTION(TamblinError, readStationConfigHost(rig.fb.folder() + "nowhere/"));
    }

    void computerName()
    {
        const QString name = GetComputerNameText();
        QVERIFY(!name.isEmpty());
        QVERIFY(name.size() <= 255);
        QCOMPARE(name, Desktop::computerName().left(255));
    }

    void keys()
    {
        Rig rig;
        rig.connect.Medoc_baza = "/srv/Zvit.fdb";
        rig.connect.Medoc_server = "srv/3050";
        QVERIFY(saveDatabaseKeys(rig.link));
        QCOMPARE(rig.savedKey("Medoc_baza"), QStringLiteral("/srv/Zvit.fdb"));
        QCOMPARE(rig.savedKey("Medoc_server"), QStringLiteral("srv/3050"));
        QCOMPARE(IniFile(rig.iniPath()).readString(otherFirm, "Medoc_baza", {}), QStringLiteral("other.fdb"));
        QCOMPARE(IniFile(rig.iniPath()).readString(firm, "EDRPOU", {}), QStringLiteral("12345678"));
        rig.connect.Medoc_baza.clear();
        rig.connect.Medoc_server.clear();
        reloadDatabaseKeys(rig.link);
        QCOMPARE(rig.connect.Medoc_baza, QStringLiteral("/srv/Zvit.fdb"));
        QCOMPARE(rig.connect.Medoc_server, QStringLiteral("srv/3050"));
        // A firm without a section reads empty keys.
        rig.link.firmName = "Немає такої";
        reloadDatabaseKeys(rig.link);
        QVERIFY(rig.connect.Medoc_baza.isEmpty());
        QVERIFY(rig.connect.Medoc_server.isEmpty());
    }

    void keysThatCannotBeWrittenAreReported()
    {
        Rig rig;
        // Filler makes the file larger than the limit of a full disk (on Windows the file is held
        // open by another program instead), so writing it back fails.
        {
            QFile f(rig.iniPath());
            QVERIFY(f.open(QIODevice::Append));
            f.write("; " + QByteArray(80000, 'z') + "\r\n");
        }
        const QByteArray before = rig.iniBytes();
        rig.connect.Medoc_baza = "/srv/Zvit.fdb";
        rig.connect.Medoc_server = "srv/3050";
        {
            FileRewriteBlock limit(rig.iniPath());
            QVERIFY(limit.active());
            QVERIFY(!saveDatabaseKeys(rig.link));
        }
        QCOMPARE(rig.iniBytes(), before);
        QCOMPARE(rig.ui.dialogs.size(), 1);
        QCOMPARE(rig.ui.dialogs.at(0).caption, QStringLiteral("Помилка"));
        QCOMPARE(rig.ui.dialogs.at(0).kind, DialogKind::Error);
        QCOMPARE(rig.ui.dialogs.at(0).text,
                 QStringLiteral("Не вдалося записати файл ") + QDir::toNativeSeparators(rig.iniPath()));
        // Nothing lost: the values stay in memory, and the same save goes through without the limit.
        QCOMPARE(rig.connect.Medoc_baza, QStringLiteral("/srv/Zvit.fdb"));
        QVERIFY(saveDatabaseKeys(rig.link));
        QCOMPARE(rig.savedKey("Medoc_server"), QStringLiteral("srv/3050"));
        QCOMPARE(rig.ui.dialogs.size(), 1);
    }

    void detectLocal_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("ezvit.exe") << "ezvit.exe";
#ifdef Q_OS_WIN
        QTest::newRow("EZVIT.EXE") << "EZVIT.EXE";
#endif
    }

    void detectLocal()
    {
        QFETCH(QString, program);
        Rig rig;
        const QString path = rig.createLocalDatabase();
        QVERIFY2(!path.isEmpty(), qPrintable(rig.fb.errorString()));
        rig.connect.Path_Medoc = rig.installFolder + program;
        rig.connect.Medoc_server = "stale/3050";
        DetectMedocDatabase(rig.link);
        QVERIFY(!rig.unreachable);
        QCOMPARE(rig.connect.Medoc_baza, medocLocalDatabase(rig.connect.Path_Medoc));
        QCOMPARE(QFileInfo(rig.connect.Medoc_baza).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        QVERIFY(rig.connect.Medoc_server.isEmpty());
        QCOMPARE(rig.savedKey("Medoc_baza"), rig.connect.Medoc_baza);
        QCOMPARE(rig.savedKey("Medoc_server"), QString());
        QVERIFY(rig.ui.dialogs.isEmpty());
        QCOMPARE(attempts(rig.ui), 1);
    }

    void detectFailsAndSavesNothing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("expectedAttempts");
        QTest::newRow("local, no database") << "ezvit.exe" << 11;
#ifdef Q_OS_WIN
        QTest::newRow("letter case differs, local, no database") << "EZVIT.EXE" << 11;
#else
        QTest::newRow("letter case differs") << "EZVIT.EXE" << 0;
#endif
        QTest::newRow("unknown program") << "medoc.exe" << 0;
        QTest::newRow("no program set") << "" << 0;
    }

    void detectFailsAndSavesNothing()
    {
        QFETCH(QString, program);
        QFETCH(int, expectedAttempts);
        Rig rig;
        rig.connect.Path_Medoc = program.isEmpty() ? QString() : rig.installFolder + program;
        const QByteArray before = rig.iniBytes();
        int windows = 0;
        rig.link.showServerPathWindow = [&] { ++windows; };
        DetectMedocDatabase(rig.link);
        QVERIFY(rig.unreachable);
        QCOMPARE(attempts(rig.ui), expectedAttempts);
        QCOMPARE(windows, 0);
        QCOMPARE(rig.ui.dialogs.size(), 1);
        QCOMPARE(rig.ui.dialogs.value(0), failureMessage());
        QCOMPARE(rig.iniBytes(), before);
    }

    void detectWorkstation()
    {
        TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        Rig rig;
        const QString path = rig.fb.serverPath(rig.fb.createDatabase("server side/Zvit.fdb"));
        QVERIFY2(!path.isEmpty(), qPrintable(rig.fb.errorString()));
        QVERIFY(rig.writeStationConfig("<setting name=\"RemoteServer\" serializeAs=\"String\">\n"
                                       "<value>127.0.0.1:8080</value>\n"));
        rig.connect.Path_Medoc = rig.installFolder + "station.exe";
        QString serverSeen;
        rig.link.showServerPathWindow = [&] {
            serverSeen = rig.connect.Medoc_server;
            rig.connect.Medoc_baza = path;
            // The user corrects the port where the test run's server listens elsewhere.
            rig.connect.Medoc_server = FirebirdFixture::serverAddress();
        };
        DetectMedocDatabase(rig.link);
        // The port of the config file is not used: detection proposes 3050.
        QCOMPARE(serverSeen, QStringLiteral("127.0.0.1/3050"));
        QVERIFY(!rig.unreachable);
        QVERIFY(rig.ui.dialogs.isEmpty());
        QCOMPARE(rig.savedKey("Medoc_baza"), path);
        QCOMPARE(rig.savedKey("Medoc_server"), FirebirdFixture::serverAddress());
    }

    void detectWorkstationWithoutHost()
    {
        Rig rig;
        QVERIFY(rig.writeStationConfig("<setting name=\"RemoteServer\" serializeAs=\"String\">\n<value>medoc-srv</value>\n"));
        rig.connect.Path_Medoc = rig.installFolder + "station.exe";
        rig.connect.Medoc_baza = rig.fb.folder() + "Zvit.fdb";
        const QByteArray before = rig.iniBytes();
        int windows = 0;
        QString serverSeen;
        // What the window is given is checked; the attempts then go to a port where nothing
        // listens, not to whatever server the machine runs on 3050.
        rig.link.showServerPathWindow = [&] {
            ++windows;
            serverSeen = rig.connect.Medoc_server;
            rig.connect.Medoc_server = QStringLiteral("127.0.0.1/1");
        };
        DetectMedocDatabase(rig.link);
        QCOMPARE(windows, 1);
        QCOMPARE(serverSeen, QStringLiteral("/3050"));
        QVERIFY(rig.unreachable);
        QCOMPARE(attempts(rig.ui), 11);
        QCOMPARE(rig.ui.dialogs.value(0), failureMessage());
        QCOMPARE(rig.iniBytes(), before);
    }

    void unreadableStationConfig()
    {
        Rig rig;
        rig.connect.Path_Medoc = rig.installFolder + "station.exe";
        const QByteArray before = rig.iniBytes();
        QVERIFY_THROWS_EXCEPTION(TamblinError, DetectMedocDatabase(rig.link));
        QCOMPARE(attempts(rig.ui), 0);
        QVERIFY(rig.ui.dialogs.isEmpty());
        QCOMPARE(rig.iniBytes(), before);
    }

    void detectServerOrTerminal_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("remote");
        QTest::newRow("ezvitnet.exe") << "ezvitnet.exe" << false;
        QTest::newRow("ezvit.exe in a remote session") << "ezvit.exe" << true;
    }

    // The computer's own name is tried first; the server path window then gives the target.
    void detectServerOrTerminal()
    {
        QFETCH(QString, program);
        QFETCH(bool, remote);
        TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        Rig rig;
        rig.remote = remote;
        const QString path = rig.fb.serverPath(rig.fb.createDatabase("elsewhere/Zvit.fdb"));
        QVERIFY2(!path.isEmpty(), qPrintable(rig.fb.errorString()));
        rig.connect.Path_Medoc = rig.installFolder + program;
        QString bazaSeen, serverSeen;
        rig.link.showServerPathWindow = [&] {
            bazaSeen = rig.connect.Medoc_baza;
            serverSeen = rig.connect.Medoc_server;
            rig.connect.Medoc_baza = path;
            rig.connect.Medoc_server = FirebirdFixture::serverAddress();
        };
        DetectMedocDatabase(rig.link);
        QCOMPARE(bazaSeen, medocLocalDatabase(rig.connect.Path_Medoc));
        QCOMPARE(serverSeen, GetComputerNameText() + "/3050");
        QCOMPARE(attempts(rig.ui), 12);
        QVERIFY(!rig.unreachable);
        QVERIFY(rig.ui.dialogs.isEmpty());
        QCOMPARE(rig.savedKey("Medoc_baza"), path);
        QCOMPARE(rig.savedKey("Medoc_server"), FirebirdFixture::serverAddress());
    }

    void detectServerOrTerminalFails()
    {
        Rig rig;
        rig.connect.Path_Medoc = rig.installFolder + "ezvitnet.exe";
        const QByteArray before = rig.iniBytes();
        int windows = 0;
        rig.link.showServerPathWindow = [&] {
            ++windows;
            rig.connect.Medoc_server = "127.0.0.1/1";
        };
        DetectMedocDatabase(rig.link);
        QCOMPARE(windows, 1);
        QCOMPARE(attempts(rig.ui), 22);
        QVERIFY(rig.unreachable);
        QCOMPARE(rig.ui.dialogs.size(), 1);
        QCOMPARE(rig.ui.dialogs.value(0), failureMessage());
        QCOMPARE(rig.iniBytes(), before);
    }

    void recoverFromSavedKeys()
    {
        Rig rig;
        const QString path = rig.fb.createDatabase("saved/Zvit.fdb");
        QVERIFY2(!path.isEmpty(), qPrintable(rig.fb.errorString()));
        rig.connect.Medoc_baza = path;
        QVERIFY(saveDatabaseKeys(rig.link));
        // In memory the values were lost or changed; the saved ones count.
        rig.connect.Medoc_baza = "/wrong.fdb";
        rig.connect.Medoc_server = "wrong/1";
        rig.connect.Path_Medoc = rig.installFolder + "EZVIT.EXE";
        RecoverDatabaseLink(rig.link);
        QVERIFY(!rig.unreachable);
        QCOMPARE(rig.connect.Medoc_baza, path);
        QVERIFY(rig.connect.Medoc_server.isEmpty());
        QCOMPARE(attempts(rig.ui), 1);
        QVERIFY(rig.ui.dialogs.isEmpty());
    }

    void recoverFallsBackToDetection_data()
    {
        QTest::addColumn<QString>("savedBaza");
        QTest::addColumn<int>("expectedAttempts");
        QTest::newRow("saved keys fail") << "/no/such/Zvit.fdb" << 12;
        QTest::newRow("no saved keys") << "" << 1;
    }

    void recoverFallsBackToDetection()
    {
        QFETCH(QString, savedBaza);
        QFETCH(int, expectedAttempts);
        Rig rig;
        const QString path = rig.createLocalDatabase();
        QVERIFY2(!path.isEmpty(), qPrintable(rig.fb.errorString()));
        rig.connect.Medoc_baza = savedBaza;
        QVERIFY(saveDatabaseKeys(rig.link));
        rig.connect.Path_Medoc = rig.installFolder + "ezvit.exe";
        RecoverDatabaseLink(rig.link);
        QVERIFY(!rig.unreachable);
        QCOMPARE(attempts(rig.ui), expectedAttempts);
        QCOMPARE(rig.savedKey("Medoc_baza"), medocLocalDatabase(rig.connect.Path_Medoc));
        QVERIFY(rig.ui.dialogs.isEmpty());
    }

    void blocksDatabase()
    {
        Rig rig;
        // Reachable already: no attempt at all.
        rig.unreachable = false;
        QCOMPARE(MedocBlocksDatabase(rig.link), DatabaseGate::Open);
        QCOMPARE(attempts(rig.ui), 0);

        // Unreachable but recoverable.
        const QString path = rig.createLocalDatabase();
        QVERIFY2(!path.isEmpty(), qPrintable(rig.fb.errorString()));
        rig.connect.Path_Medoc = rig.installFolder + "ezvit.exe";
        rig.unreachable = true;
        QCOMPARE(MedocBlocksDatabase(rig.link), DatabaseGate::Open);
        QVERIFY(!rig.unreachable);
        QVERIFY(rig.ui.dialogs.isEmpty());
    }

    void blocksDatabaseWhenUnreachable()
    {
        Rig rig;
        rig.connect.Path_Medoc = rig.installFolder + "ezvit.exe";
        rig.unreachable = true;
        const QByteArray before = rig.iniBytes();
        // Detection's message, then the gate's own, which lets the user retry or stop waiting.
        rig.ui.answers << DialogButton::OK << DialogButton::Retry;
        QCOMPARE(MedocBlocksDatabase(rig.link), DatabaseGate::Blocked);
        QVERIFY(rig.unreachable);
        QCOMPARE(rig.ui.dialogs.size(), 2);
        QCOMPARE(rig.ui.dialogs.value(0), failureMessage());
        QCOMPARE(rig.ui.dialogs.at(1).text, rig.ui.dialogs.at(0).text);
        QCOMPARE(rig.ui.dialogs.at(1).caption, QStringLiteral("Попередження"));
        QCOMPARE(rig.ui.dialogs.at(1).kind, DialogKind::Error);
        QCOMPARE(rig.ui.dialogs.at(1).buttons, buttonBit(DialogButton::Retry) | buttonBit(DialogButton::Cancel));
        rig.ui.answers << DialogButton::OK << DialogButton::Cancel;
        QCOMPARE(MedocBlocksDatabase(rig.link), DatabaseGate::Cancelled);
        // Closing the message by its close box also stops waiting.
        QCOMPARE(MedocBlocksDatabase(rig.link), DatabaseGate::Cancelled);
        QCOMPARE(rig.ui.dialogs.size(), 6);
        QCOMPARE(rig.iniBytes(), before);
    }

    void autoCloseWithoutWindowsStillWaits()
    {
        FakeInteraction ui;
        AutoCloseMedoc(ui);
        QCOMPARE(ui.sleeps, QList<int>{10000});
        QVERIFY(ui.dialogs.isEmpty());
    }

    void testConnection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::newRow("embedded") << "embedded" << true;
        QTest::newRow("server") << "server" << true;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("wrong password") << "password" << false;
        QTest::newRow("nothing listens") << "stopped" << false;
        QTest::newRow("held by M.E.Doc") << "held" << false;
    }

    void testConnection()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        if (kind == "server" || kind == "password")
            TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
        Rig rig;
        QString baza = rig.createLocalDatabase();
        QVERIFY2(!baza.isEmpty(), qPrintable(rig.fb.errorString()));
        QString server;
        QString password = FirebirdFixture::password();
        if (kind == "server") {
            server = FirebirdFixture::serverAddress();
            baza = rig.fb.serverPath(baza);
        } else if (kind == "missing") {
            baza += ".missing";
        } else if (kind == "password") {
            server = FirebirdFixture::serverAddress();
            baza = rig.fb.serverPath(baza);
            password = "wrong-password-7";
        } else if (kind == "stopped") {
            server = "127.0.0.1/1";
        } else if (kind == "held") {
            QVERIFY2(rig.fb.holdOpen(baza), qPrintable(rig.fb.errorString()));
        }
        MedocDatabase db(password);
        const QString path = rig.installFolder + "ezvit.exe";
        QCOMPARE(TestMedocConnection(path, baza, server, false, db, rig.lng, rig.ui, false), ok);
        QVERIFY(!db.isConnected());
        QCOMPARE(rig.ui.dialogs.size(), 1);
        const FakeInteraction::Shown shown = rig.ui.dialogs.at(0);
        QCOMPARE(shown.buttons, buttonBit(DialogButton::OK));
        if (ok) {
            QCOMPARE(shown.caption, QStringLiteral("Інформація"));
            QCOMPARE(shown.text, QStringLiteral("З`єднання встановлено."));
            QCOMPARE(shown.kind, DialogKind::Information);
        } else {
            QCOMPARE(shown.caption, QStringLiteral("Помилка"));
            QCOMPARE(shown.kind, DialogKind::Error);
            // The database's own text, as the connection reported it.
            MedocDatabase probe(password);
            probe.setTarget(baza, server);
            QString expected;
            try {
                probe.connect();
            } catch (const TamblinError &e) {
                expected = e.message();
            }
            QVERIFY(!expected.isEmpty());
            QCOMPARE(shown.text, expected);
            QVERIFY(!shown.text.contains(password));
        }
        // Nothing of the firm's settings changed.
        QVERIFY(rig.connect.Medoc_baza.isEmpty());
        QCOMPARE(rig.savedKey("Medoc_baza"), QString());
    }
};

QTEST_GUILESS_MAIN(TestMedocInstall)
#include "tst_MedocInstall.moc"
