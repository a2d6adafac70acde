#include "settings/DialogFolders.h"
#include "settings/IniFile.h"
#include "support/EnvGuard.h"
#include "support/FakeInteraction.h"
#include "support/TestFiles.h"
#include "ui/LanguageTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Each test has a home of its own whose documents folder is "Docs" (named in user-dirs.dirs),
// and a program folder beside it.
class TestDialogFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startFolder_data();
    void startFolder();
    void chosenFolderIsKeptPerKind();
    void unwritableSettingsAreReported();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EnvGuard> m_home;
    std::unique_ptr<EnvGuard> m_config;
    QString m_program;
    QString m_documents;
};

void TestDialogFolders::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_home = std::make_unique<EnvGuard>("HOME");
    m_config = std::make_unique<EnvGuard>("XDG_CONFIG_HOME");
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    QVERIFY(writeTestFile(home + QStringLiteral("/.config/user-dirs.dirs"),
                          QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n")));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    m_documents = home + QStringLiteral("/Docs");
    m_program = m_dir->filePath(QStringLiteral("program")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_program));
}

void TestDialogFolders::cleanup()
{
    m_config.reset();
    m_home.reset();
    m_dir.reset();
}

void TestDialogFolders::startFolder_data()
{
    // Folders below the test's own folder; "Docs" is the documents folder.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("lastUsed");
    QTest::addColumn<QString>("expected");  // "~" is the home folder

    QTest::newRow("last used") << QStringList{"home/Docs", "data"} << "data" << "data";
    QTest::newRow("last used with a separator at the end") << QStringList{"data"} << "data/" << "data";
    QTest::newRow("last used, gone since") << QStringList{"home/Docs"} << "gone" << "home/Docs";
    QTest::newRow("nothing used yet") << QStringList{"home/Docs"} << "" << "home/Docs";
    QTest::newRow("blanks") << QStringList{"home/Docs"} << "   " << "home/Docs";
    QTest::newRow("no documents folder") << QStringList{} << "" << "~";
}

void TestDialogFolders::startFolder()
{
    QFETCH(QStringList, made);
    QFETCH(QString, lastUsed);
    QFETCH(QString, expected);

    for (const QString &folder : made)
        QVERIFY(QDir().mkpath(m_dir->filePath(folder)));
    const QString root = m_dir->path() + QLatin1Char('/');
    const QString given = lastUsed.trimmed().isEmpty() ? lastUsed : QDir::toNativeSeparators(root + lastUsed);
    const QString wanted = expected == QLatin1String("~") ? m_dir->filePath(QStringLiteral("home")) : root + expected;
    QCOMPARE(QDir(dialogStartFolder(given)).canonicalPath(), QDir(wanted).canonicalPath());
}

void TestDialogFolders::chosenFolderIsKeptPerKind()
{
    const QString tables = m_dir->filePath(QStringLiteral("tables"));
    const QString bases = m_dir->filePath(QStringLiteral("bases"));
    QVERIFY(QDir().mkpath(tables) && QDir().mkpath(bases) && QDir().mkpath(m_documents));
    QVERIFY(writeTestFile(m_program + QStringLiteral("SETTINGS.INI"), "[Form1]\r\nLanguage=ru\r\n"));

    FakeInteraction ui;
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));
    QCOMPARE(dialogStartFolder(m_program, Keys::tableFileFolder), m_documents);
    QVERIFY(rememberDialogFolder(m_program, Keys::tableFileFolder, tables + QStringLiteral("/list.csv"), ui, lng));
    QVERIFY(rememberDialogFolder(m_program, Keys::databaseFileFolder, bases + QStringLiteral("/zvit.fdb"), ui, lng));
    QCOMPARE(dialogStartFolder(m_program, Keys::tableFileFolder), tables);
    QCOMPARE(dialogStartFolder(m_program, Keys::databaseFileFolder), bases);
    QVERIFY(ui.dialogs.isEmpty());

    const IniFile ini(m_program + QStringLiteral("SETTINGS.INI"));
    QCOMPARE(ini.readString(QStringLiteral("FileDialogs"), QStringLiteral("TableFiles"), {}),
             QDir::toNativeSeparators(tables));
    // The rest of the file stays.
    QCOMPARE(ini.readString(QStringLiteral("Form1"), QStringLiteral("Language"), {}), QStringLiteral("ru"));
}

void TestDialogFolders::unwritableSettingsAreReported()
{
    // A folder where SETTINGS.INI should be: the file cannot be written.
    QVERIFY(QDir().mkpath(m_program + QStringLiteral("SETTINGS.INI")));
    FakeInteraction ui;
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));
    QVERIFY(!rememberDialogFolder(m_program, Keys::tableFileFolder, m_dir->filePath(QStringLiteral("a.csv")), ui, lng));
    QCOMPARE(ui.dialogs.size(), 1);
    QVERIFY2(ui.dialogs.front().text.contains(QStringLiteral("SETTINGS.INI")), qPrintable(ui.dialogs.front().text));
}

QTEST_GUILESS_MAIN(TestDialogFolders)
#include "tst_DialogFolders.moc"
