#include "support/TestFiles.h"
#include "settings/FirmSettings.h"
#include "settings/PasswordCodec.h"
#include "settings/ProgramFolder.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString defaultPhrase = QStringLiteral("copperlanternsdriftnow");

[[nodiscard]] bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return writeTestFile(path, bytes);
}

} // namespace

class TestFirmSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paths();
    void loadsEveryField();
    void unknownFirm_data();
    void unknownFirm();
    void autoCloseMedoc_data();
    void autoCloseMedoc();
    void firmNameMatching_data();
    void firmNameMatching();
    void passwordsWithOtherPhrase();
    void passwordsWithKeyBits();
    void programSettingsDefaults();
    void programSettingsOverrides();
    void programSettingsEmptyValuesKeepDefaults();
    void programFolder_data();
    void programFolder();
    void programFolderWithoutVariable();
    void staleSaveFilesAreRemoved_data();
    void staleSaveFilesAreRemoved();

private:
    QString folder() const { return m_dir->path() + u'/'; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFirmSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFirmSettings::cleanup()
{
    m_dir.reset();
    qunsetenv("TAMBLIN_PROGRAM_FOLDER");
}

void TestFirmSettings::paths()
{
    QCOMPARE(firmSettingsPath(u"/opt/tamblin/"_qs), u"/opt/tamblin/FIRM_SETTINGS.INI"_qs);
    QCOMPARE(settingsPath(u"/opt/tamblin/"_qs), u"/opt/tamblin/SETTINGS.INI"_qs);
    QCOMPARE(installingPath(u"/opt/tamblin/"_qs), u"/opt/tamblin/Installing.INI"_qs);
}

void TestFirmSettings::loadsEveryField()
{
    const QString medocPass = EncryptSetting(u"медок-пароль"_qs, defaultPhrase);
    QByteArray file;
    file += "[Other firm]\r\nEDRPOU=99999999\r\n";
    file += "[ТОВ \"Ромашка\"]\r\n";
    file += "EDRPOU=12345678\r\n";
    file += "Filiya_Medoc=2\r\n";
    file += "Path_Medoc=C:\\Program Files\\Medoc\\ezvit.exe\r\n";
    file += "Login_Medoc=Бухгалтер\r\n";
    file += "Pass_Medoc=" + medocPass.toLatin1() + "\r\n";
    file += "Medoc_baza=D:\\Medoc\\db\\ZVIT.FDB\r\n";
    file += "Medoc_server=localhost/3050\r\n";
    file += "AutoCloseMedoc=0\r\n";
    file += "Server_1c=srv1c\r\n";
    file += "Baza_1c=acc\r\n";
    file += "Path_1c=D:\\1C\\Base\r\n";
    file += "Login_1c=Admin\r\n";
    file += "Pass_1c=866E271C524BAA39\r\n";  // written by the 40-bit Base provider
    file += "Typ_1C=не использовать\r\n";
    file += "[Third]\r\nEDRPOU=11111111\r\n";
    QVERIFY(writeBytes(firmSettingsPath(folder()), file));

    const TConnect c = LoadFirmSettings(folder(), u"ТОВ \"Ромашка\""_qs, defaultPhrase);
    QCOMPARE(c.FirmName, u"ТОВ \"Ромашка\""_qs);
    QCOMPARE(c.EDRPOU, u"12345678"_qs);
    QCOMPARE(c.Filiya_Medoc, u"2"_qs);
    QCOMPARE(c.Path_Medoc, u"C:\\Program Files\\Medoc\\ezvit.exe"_qs);
    QCOMPARE(c.Login_Medoc, u"Бухгалтер"_qs);
    QCOMPARE(c.Pass_Medoc, u"медок-пароль"_qs);
    QCOMPARE(c.Typ_1C, u"не использовать"_qs);
    QCOMPARE(c.Server_1c, u"srv1c"_qs);
    QCOMPARE(c.Baza_1c, u"acc"_qs);
    QCOMPARE(c.Path_1c, u"D:\\1C\\Base"_qs);
    QCOMPARE(c.Login_1c, u"Admin"_qs);
    QCOMPARE(c.Pass_1c, u"secret1"_qs);
    QCOMPARE(c.Medoc_baza, u"D:\\Medoc\\db\\ZVIT.FDB"_qs);
    QCOMPARE(c.Medoc_server, u"localhost/3050"_qs);
    QCOMPARE(c.AutoCloseMedoc, false);

    // Loading never writes the file.
    QFile f(firmSettingsPath(folder()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), file);
}

void TestFirmSettings::unknownFirm_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("firm");

    QTest::newRow("absent section") << true << u"No such firm"_qs;
    QTest::newRow("empty name") << true << QString();
    QTest::newRow("no file") << false << u"Firm"_qs;
}

void TestFirmSettings::unknownFirm()
{
    QFETCH(bool, fileExists);
    QFETCH(QString, firm);
    if (fileExists)
        QVERIFY(writeBytes(firmSettingsPath(folder()),
                   "[Firm]\nEDRPOU=1\nPass_Medoc=0D769EEF1E409296\nAutoCloseMedoc=0\n"
                   "[]\nEDRPOU=2\n"));
    const TConnect c = LoadFirmSettings(folder(), firm, defaultPhrase);
    QCOMPARE(c.FirmName, firm);
    for (const QString &field : {c.EDRPOU, c.Filiya_Medoc, c.Path_Medoc, c.Login_Medoc,
                                 c.Pass_Medoc, c.Typ_1C, c.Server_1c, c.Baza_1c, c.Path_1c,
                                 c.Login_1c, c.Pass_1c, c.Medoc_baza, c.Medoc_server})
        QVERIFY2(field.isEmpty(), qPrintable(field));
    QCOMPARE(c.AutoCloseMedoc, true);
}

void TestFirmSettings::autoCloseMedoc_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("expected");

    QTest::newRow("absent") << QByteArray() << true;
    QTest::newRow("empty value") << QByteArray("AutoCloseMedoc=\n") << true;
    QTest::newRow("1") << QByteArray("AutoCloseMedoc=1\n") << true;
    QTest::newRow("0") << QByteArray("AutoCloseMedoc=0\n") << false;
    QTest::newRow("yes") << QByteArray("AutoCloseMedoc=yes\n") << false;
    QTest::newRow("other case key") << QByteArray("AUTOCLOSEMEDOC=0\n") << false;
}

void TestFirmSettings::autoCloseMedoc()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, expected);
    QVERIFY(writeBytes(firmSettingsPath(folder()), "[Firm]\nEDRPOU=1\n" + line));
    QCOMPARE(LoadFirmSettings(folder(), u"Firm"_qs, defaultPhrase).AutoCloseMedoc, expected);
}

void TestFirmSettings::firmNameMatching_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("edrpou");

    QTest::newRow("exact latin") << u"Alpha LLC"_qs << u"111"_qs;
    QTest::newRow("latin other case") << u"ALPHA llc"_qs << u"111"_qs;
    QTest::newRow("exact cyrillic") << u"ТОВ Бета"_qs << u"222"_qs;
    QTest::newRow("cyrillic other case") << u"тов бета"_qs << QString();
    QTest::newRow("first of duplicates") << u"Gamma"_qs << u"333"_qs;
}

void TestFirmSettings::firmNameMatching()
{
    QFETCH(QString, firm);
    QFETCH(QString, edrpou);
    QVERIFY(writeBytes(firmSettingsPath(folder()), "[Alpha LLC]\nEDRPOU=111\n[ТОВ Бета]\nEDRPOU=222\n"
                                           "[Gamma]\nEDRPOU=333\n[GAMMA]\nEDRPOU=444\n"));
    QCOMPARE(LoadFirmSettings(folder(), firm, defaultPhrase).EDRPOU, edrpou);
}

void TestFirmSettings::passwordsWithOtherPhrase()
{
    const QString phrase = u"quietharborlampsglowed"_qs;
    QVERIFY(writeBytes(firmSettingsPath(folder()),
               "[Firm]\nPass_Medoc=" + EncryptSetting(u"m-pass"_qs, phrase).toLatin1()
                   + "\nPass_1c=" + EncryptSetting(u"1c-pass"_qs, phrase).toLatin1() + "\n"));
    const TConnect right = LoadFirmSettings(folder(), u"Firm"_qs, phrase);
    QCOMPARE(right.Pass_Medoc, u"m-pass"_qs);
    QCOMPARE(right.Pass_1c, u"1c-pass"_qs);
    const TConnect wrong = LoadFirmSettings(folder(), u"Firm"_qs, defaultPhrase);
    QVERIFY(wrong.Pass_Medoc != u"m-pass"_qs);
    QVERIFY(wrong.Pass_1c != u"1c-pass"_qs);
}

void TestFirmSettings::passwordsWithKeyBits()
{
    // One-character passwords written by the Base (40-bit) provider of an old Windows: under the
    // 128-bit key they read as other printable characters, so only the setting reads them right.
    QVERIFY(writeBytes(firmSettingsPath(folder()), "[Firm]\nPass_Medoc=9D65\nPass_1c=D62A\n"));
    const TConnect base = LoadFirmSettings(folder(), u"Firm"_qs, defaultPhrase, PasswordKeyBits::Bits40);
    QCOMPARE(base.Pass_Medoc, u"x"_qs);
    QCOMPARE(base.Pass_1c, u"7"_qs);
    const TConnect guessed = LoadFirmSettings(folder(), u"Firm"_qs, defaultPhrase);
    QVERIFY(guessed.Pass_Medoc != u"x"_qs);
}

void TestFirmSettings::programSettingsDefaults()
{
    const ProgramSettings s = readProgramSettings(folder());
    QCOMPARE(s.passPhrase, u"copperlanternsdriftnow"_qs);
    QCOMPARE(s.dbPassword, u"plumbrook"_qs);
    QCOMPARE(s.codePage, u"windows-1251"_qs);
    QCOMPARE(s.imageUrls, QStringList(7, QString()));
    QCOMPARE(s.passwordKeyBits, PasswordKeyBits::Auto);
    QCOMPARE(s.medocStartPollMs, 500);
    QCOMPARE(s.automationCallTimeoutMs, 30000);
}

void TestFirmSettings::programSettingsOverrides()
{
    QVERIFY(writeBytes(settingsPath(folder()),
               "[FormGovQry]\nPassPhrase=wrongsection\n"
               "[form1]\r\n"
               "PassPhrase=quietharborlampsglowed\r\n"
               "DbPassword=masterkey\r\n"
               "CodePage=IBM866\r\n"
               "Image1Url=https://example.org/1\r\n"
               "Image7Url=https://example.org/сім\r\n"
               "AvtoNomno=1\r\n"
               "PasswordKeyBits=40\r\n"
               "MedocStartPollMs=250\r\n"
               "AutomationCallTimeoutMs=1500\r\n"));
    const ProgramSettings s = readProgramSettings(folder());
    QCOMPARE(s.passPhrase, u"quietharborlampsglowed"_qs);
    QCOMPARE(s.dbPassword, u"masterkey"_qs);
    QCOMPARE(s.codePage, u"IBM866"_qs);
    QCOMPARE(s.imageUrls.size(), 7);
    QCOMPARE(s.imageUrls.at(0), u"https://example.org/1"_qs);
    QCOMPARE(s.imageUrls.at(6), u"https://example.org/сім"_qs);
    for (int i = 1; i < 6; ++i)
        QVERIFY(s.imageUrls.at(i).isEmpty());
    QCOMPARE(s.passwordKeyBits, PasswordKeyBits::Bits40);
    QCOMPARE(s.medocStartPollMs, 250);
    QCOMPARE(s.automationCallTimeoutMs, 1500);
}

void TestFirmSettings::programSettingsEmptyValuesKeepDefaults()
{
    QVERIFY(writeBytes(settingsPath(folder()),
               "[Form1]\nPassPhrase=\nDbPassword=\nCodePage=\nAvtoNomno=yes\nPasswordKeyBits=56\n"
               "MedocStartPollMs=0\nAutomationCallTimeoutMs=-5\n"));
    const ProgramSettings s = readProgramSettings(folder());
    QCOMPARE(s.passPhrase, u"copperlanternsdriftnow"_qs);
    QCOMPARE(s.dbPassword, u"plumbrook"_qs);
    QCOMPARE(s.codePage, u"windows-1251"_qs);
    QCOMPARE(s.passwordKeyBits, PasswordKeyBits::Auto);
    QCOMPARE(s.medocStartPollMs, 500);
    QCOMPARE(s.automationCallTimeoutMs, 30000);
}

void TestFirmSettings::programFolder_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected");

    QTest::newRow("without trailing slash") << u"/srv/tamblin"_qs << u"/srv/tamblin/"_qs;
    QTest::newRow("with trailing slash") << u"/srv/tamblin/"_qs << u"/srv/tamblin/"_qs;
    QTest::newRow("cyrillic") << u"/srv/Програма"_qs << u"/srv/Програма/"_qs;
    QTest::newRow("relative") << u"conf/tamblin"_qs << QDir::currentPath() + u"/conf/tamblin/"_qs;
    QTest::newRow("dot segments") << u"/srv/x/../tamblin/."_qs << u"/srv/tamblin/"_qs;
}

void TestFirmSettings::programFolder()
{
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    qputenv("TAMBLIN_PROGRAM_FOLDER", variable.toUtf8());
    QCOMPARE(programFolderPath(), expected);
}

void TestFirmSettings::programFolderWithoutVariable()
{
    qunsetenv("TAMBLIN_PROGRAM_FOLDER");
    QCOMPARE(programFolderPath(), QCoreApplication::applicationDirPath() + u'/');
    qputenv("TAMBLIN_PROGRAM_FOLDER", QByteArray());
    QCOMPARE(programFolderPath(), QCoreApplication::applicationDirPath() + u'/');
}


void TestFirmSettings::staleSaveFilesAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("removed");
    QTest::newRow("firm file, killed save") << "FIRM_SETTINGS.INI.aB3xY9" << 3600 << true;
    QTest::newRow("settings file, killed save") << "SETTINGS.INI.Qw12Er" << 120 << true;
    QTest::newRow("version file, killed save") << "Installing.INI.000000" << 120 << true;
    QTest::newRow("other case") << "firm_settings.ini.abcdef" << 120 << true;
    QTest::newRow("a save of another copy now") << "FIRM_SETTINGS.INI.aB3xY9" << 5 << false;
    QTest::newRow("the settings file itself") << "FIRM_SETTINGS.INI" << 3600 << false;
    QTest::newRow("seven letters") << "FIRM_SETTINGS.INI.abcdefg" << 3600 << false;
    QTest::newRow("not letters") << "FIRM_SETTINGS.INI.ab-def" << 3600 << false;
    QTest::newRow("a copy kept by hand") << "FIRM_SETTINGS.INI.bak" << 3600 << false;
    QTest::newRow("another file") << "OTHER.INI.abcdef" << 3600 << false;
}

void TestFirmSettings::staleSaveFilesAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(int, ageSeconds);
    QFETCH(bool, removed);
    const QString neighbour = m_dir->filePath(QStringLiteral("SETTINGS.INI"));
    QVERIFY(writeBytes(neighbour, "[FormGovQry]\nLeft=1\n"));
    const QString path = m_dir->filePath(name);
    QVERIFY(writeBytes(path, "[half"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    file.close();

    QCOMPARE(RemoveStaleSaveFiles(folder()), removed ? 1 : 0);
    QCOMPARE(QFile::exists(path), !removed);
    QVERIFY(QFile::exists(neighbour));
}
QTEST_GUILESS_MAIN(TestFirmSettings)
#include "tst_FirmSettings.moc"
