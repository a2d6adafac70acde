#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The table of settings: where each key is written, in which form, and what reads back.
class TestSettingsTable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("SETTINGS.INI")); }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() { QFile::remove(path()); }

    void fileNames()
    {
        QCOMPARE(settingsFilePath(QStringLiteral("/opt/t/"), SettingsFile::Settings), QStringLiteral("/opt/t/SETTINGS.INI"));
        QCOMPARE(settingsFilePath(QStringLiteral("/opt/t/"), SettingsFile::FirmSettings),
                 QStringLiteral("/opt/t/FIRM_SETTINGS.INI"));
        QCOMPARE(settingsFilePath(QStringLiteral("/opt/t/"), SettingsFile::Installing),
                 QStringLiteral("/opt/t/Installing.INI"));
    }

    void missingKeysReadTheirDefaults()
    {
        const IniFile ini(path());
        QCOMPARE(readSetting(ini, Keys::startDate), QStringLiteral("__.__.____"));
        QCOMPARE(readSetting(ini, Keys::sg2ColWidths.at(4)), 80);
        QCOMPARE(readSetting(ini, Keys::noDebug), true);
        QCOMPARE(readSetting(ini, Keys::autoCloseMedoc, QStringLiteral("Фірма")), true);
        QCOMPARE(readSetting(ini, Keys::language), QStringLiteral("uk"));
        QCOMPARE(readSetting(ini, Keys::portTimeoutMs), 300);
    }

    // Byte for byte what the files held before the table existed.
    void writtenFormIsUnchanged()
    {
        IniFile ini(path());
        writeSetting(ini, Keys::sg1ColWidths.at(3), 95);
        writeSetting(ini, Keys::rb2, true);
        writeSetting(ini, Keys::startDate, QStringLiteral("01.02.2016"));
        writeWindowGeometry(ini, QStringLiteral("FormSetting"), QRect(11, 12, 420, 253));
        writeDatabaseKeys(ini, QStringLiteral("ТОВ \"Ромашка\""), QStringLiteral("C:\\db\\Zvit.fdb"),
                          QStringLiteral("srv/3050"));
        QVERIFY(ini.save());
        QCOMPARE(bytes(), QByteArray("[FormGovQry]\nsg1ColWidths3=95\nRB2=1\nStartDate=01.02.2016\n"
                                     "[FormSetting]\nLeft=11\nTop=12\nHeight=253\nWidth=420\n"
                                     "[ТОВ \"Ромашка\"]\nMedoc_baza=C:\\db\\Zvit.fdb\nMedoc_server=srv/3050\n"));
    }

    void windowGeometry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("none") << QByteArray() << false << QRect();
        QTest::newRow("left -1") << QByteArray("[W]\nLeft=-1\nTop=5\n") << false << QRect();
        QTest::newRow("full") << QByteArray("[W]\nLeft=3\nTop=4\nHeight=300\nWidth=500\n") << true
                              << QRect(3, 4, 500, 300);
        QTest::newRow("size missing") << QByteArray("[w]\nLEFT=7\n") << true << QRect(7, 0, 10, 10);
    }

    void windowGeometry()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, saved);
        QFETCH(QRect, rect);
        QVERIFY(writeTestFile(path(), content));
        const std::optional<QRect> read = readWindowGeometry(IniFile(path()), QStringLiteral("W"));
        QCOMPARE(read.has_value(), saved);
        if (saved)
            QCOMPARE(*read, rect);
    }
};

QTEST_GUILESS_MAIN(TestSettingsTable)
#include "tst_SettingsTable.moc"
