#include "support/TestFiles.h"
#include "settings/SettingsWindowOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsWindowOps : public QObject
{
    Q_OBJECT

private slots:
    void saveTouchesOnlyThreeKeys_data();
    void saveTouchesOnlyThreeKeys();
    void saveFailsWithoutWriting();
    void geometry_data();
    void geometry();
    void shortcutPaths();
};

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
[[nodiscard]] bool writeAll(const QString &path, const QByteArray &data)
{
    return writeTestFile(path, data);
}
}

void TestSettingsWindowOps::saveTouchesOnlyThreeKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("keys present")
        << QByteArray("; supplied\r\n[Альфа]\r\nEDRPOU=12345678\r\nMedoc_baza=old.fdb\r\nMedoc_server=\r\n"
                      "AutoCloseMedoc=1\r\nPass_Medoc=A1B2\r\n[Beta]\r\nMedoc_baza=beta.fdb\r\n")
        << QString::fromUtf8("Альфа")
        << QByteArray("; supplied\r\n[Альфа]\r\nEDRPOU=12345678\r\nMedoc_baza=C:\\New\\Zvit.fdb\r\n"
                      "Medoc_server=srv/3051\r\nAutoCloseMedoc=0\r\nPass_Medoc=A1B2\r\n[Beta]\r\nMedoc_baza=beta.fdb\r\n");
    QTest::newRow("section name in other case")
        << QByteArray("[firm]\r\nMEDOC_BAZA=x\r\nMedoc_server=y\r\nAutoCloseMedoc=1\r\n")
        << QStringLiteral("FIRM")
        << QByteArray("[firm]\r\nMEDOC_BAZA=C:\\New\\Zvit.fdb\r\nMedoc_server=srv/3051\r\nAutoCloseMedoc=0\r\n");
}

void TestSettingsWindowOps::saveTouchesOnlyThreeKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, firm);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QVERIFY(writeAll(folder + QStringLiteral("FIRM_SETTINGS.INI"), before));
    QVERIFY(SettingsWindowOps::saveDatabaseKeys(folder, firm, QStringLiteral("C:\\New\\Zvit.fdb"),
                                                QStringLiteral("srv/3051"), false));
    QCOMPARE(readAll(folder + QStringLiteral("FIRM_SETTINGS.INI")), after);
}

void TestSettingsWindowOps::saveFailsWithoutWriting()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // A folder where the file should be: it can neither be read nor replaced.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("FIRM_SETTINGS.INI")));
    QVERIFY(!SettingsWindowOps::saveDatabaseKeys(folder, QStringLiteral("F"), QStringLiteral("a"),
                                                 QStringLiteral("b"), true));
    QVERIFY(QFileInfo(folder + QStringLiteral("FIRM_SETTINGS.INI")).isDir());
}

void TestSettingsWindowOps::geometry_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("no file") << QByteArray() << false << QRect();
    QTest::newRow("Left -1") << QByteArray("[FormSetting]\nLeft=-1\nTop=5\n") << false << QRect();
    QTest::newRow("Left only") << QByteArray("[FormSetting]\nLeft=7\n") << true << QRect(7, 0, 10, 10);
    QTest::newRow("all four") << QByteArray("[FormSetting]\nLeft=7\nTop=8\nHeight=300\nWidth=500\n") << true
                              << QRect(7, 8, 500, 300);
    QTest::newRow("other section") << QByteArray("[FormGovQry]\nLeft=7\n") << false << QRect();
}

void TestSettingsWindowOps::geometry()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, saved);
    QFETCH(QRect, rect);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    if (!ini.isEmpty())
        QVERIFY(writeAll(folder + QStringLiteral("SETTINGS.INI"), ini));
    const auto read = SettingsWindowOps::readGeometry(folder, QStringLiteral("FormSetting"));
    QCOMPARE(read.has_value(), saved);
    if (saved)
        QCOMPARE(*read, rect);

    QVERIFY(SettingsWindowOps::writeGeometry(folder, QStringLiteral("FormSetting"), QRect(11, 12, 420, 253)));
    QCOMPARE(SettingsWindowOps::readGeometry(folder, QStringLiteral("FormSetting")), std::optional<QRect>(QRect(11, 12, 420, 253)));
}

void TestSettingsWindowOps::shortcutPaths()
{
    QCOMPARE(SettingsWindowOps::shortcutName(), QStringLiteral("Tamblin"));
    // Both in the executable's folder, with or without the separator at its end.
    QCOMPARE(SettingsWindowOps::shortcutIcon(QStringLiteral("/opt/tamblin/bin")), QStringLiteral("/opt/tamblin/bin/logo.ico"));
    QCOMPARE(SettingsWindowOps::shortcutIcon(QStringLiteral("/opt/tamblin/")), QStringLiteral("/opt/tamblin/logo.ico"));
#ifdef Q_OS_WIN
    QCOMPARE(SettingsWindowOps::shortcutTarget(QStringLiteral("C:/Program Files/Tamblin")),
             QStringLiteral("C:/Program Files/Tamblin/tamblin.exe"));
#else
    QCOMPARE(SettingsWindowOps::shortcutTarget(QStringLiteral("/opt/tamblin/bin")), QStringLiteral("/opt/tamblin/bin/tamblin"));
#endif
}

QTEST_GUILESS_MAIN(TestSettingsWindowOps)
#include "tst_settingswindowops.moc"
