#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/PasswordCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Goal: choosing a firm (LoadFirmSettings) and writing a key back stay well under 50 ms even
// for a firm file of 1000 firms, so switching firms in the main window never feels slow.
class BenchSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadFirmSettingsLastOf1000();
    void writeOneKeyAndSave();
    void decryptSetting();
    void windowStateOnClose();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_lastFirm;
};

void BenchSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.path() + u'/';
    const QByteArray pass = EncryptSetting(u"пароль"_qs, u"copperlanternsdriftnow"_qs).toLatin1();
    QByteArray file;
    for (int i = 0; i < 1000; ++i) {
        m_lastFirm = u"ТОВ Фірма %1"_qs.arg(i);
        file += "[" + m_lastFirm.toUtf8() + "]\r\n";
        file += "EDRPOU=" + QByteArray::number(10000000 + i) + "\r\nFiliya_Medoc=0\r\n";
        file += "Path_Medoc=C:\\Medoc\\ezvit.exe\r\nLogin_Medoc=user\r\nPass_Medoc=" + pass + "\r\n";
        file += "Medoc_baza=C:\\Medoc\\db\\ZVIT.FDB\r\nMedoc_server=localhost/3050\r\n";
        file += "AutoCloseMedoc=1\r\nServer_1c=srv\r\nBaza_1c=acc\r\nPath_1c=\r\n";
        file += "Login_1c=Admin\r\nPass_1c=" + pass + "\r\nTyp_1C=не использовать\r\n";
    }
    QFile f(firmSettingsPath(m_folder));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
}

void BenchSettings::loadFirmSettingsLastOf1000()
{
    TConnect c;
    QBENCHMARK {
        c = LoadFirmSettings(m_folder, m_lastFirm, u"copperlanternsdriftnow"_qs);
    }
    QCOMPARE(c.Pass_1c, u"пароль"_qs);
}

void BenchSettings::writeOneKeyAndSave()
{
    int n = 0;
    QBENCHMARK {
        IniFile ini(firmSettingsPath(m_folder));
        ini.writeString(m_lastFirm, u"Medoc_baza"_qs, u"D:\\db%1.fdb"_qs.arg(++n));
        QVERIFY(ini.save());
    }
}

void BenchSettings::decryptSetting()
{
    const QString stored = EncryptSetting(u"secret1"_qs, u"copperlanternsdriftnow"_qs);
    QString plain;
    QBENCHMARK {
        plain = DecryptSetting(stored, u"copperlanternsdriftnow"_qs);
    }
    QCOMPARE(plain, u"secret1"_qs);
}

void BenchSettings::windowStateOnClose()
{
    const QString path = settingsPath(m_folder);
    int n = 0;
    QBENCHMARK {
        IniFile ini(path);
        ++n;
        for (const char *key : {"Left", "Top", "Height", "Width", "SelectMons"})
            ini.writeInteger(u"FormGovQry"_qs, QString::fromLatin1(key), n);
        for (int i = 0; i < 5; ++i) {
            ini.writeInteger(u"FormGovQry"_qs, u"sg1ColWidths%1"_qs.arg(i), 80 + n);
            ini.writeInteger(u"FormGovQry"_qs, u"sg2ColWidths%1"_qs.arg(i), 80 + n);
        }
        ini.writeBool(u"FormGovQry"_qs, u"FullScreen"_qs, false);
        ini.writeString(u"FormGovQry"_qs, u"firm_name"_qs, m_lastFirm);
        QVERIFY(ini.save());
    }
}

QTEST_GUILESS_MAIN(BenchSettings)
#include "bench_settings.moc"
