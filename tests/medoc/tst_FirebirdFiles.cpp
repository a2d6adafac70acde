#include "medoc/FirebirdFiles.h"
#include "settings/TConnect.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Placing the embedded server files next to the program, on real folders.
class TestFirebirdFiles : public QObject
{
    Q_OBJECT

private:
    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void fileList()
    {
        const QString sep = QDir::separator();
        QCOMPARE(firebirdEmbeddedFiles(),
                 (QStringList{"fbembed.dll", "icudt30.dll", "icuuc30.dll", "firebird.conf",
                              "firebird.msg", "intl" + sep + "fbintl.conf", "intl" + sep + "fbintl.dll"}));
    }

    // Each row: which copies exist in the M.E.Doc folder ("main"), in its "32" subfolder, and
    // already in the program folder; the content expected afterwards ("-" means absent).
    void install_data()
    {
        QTest::addColumn<QString>("inMain");
        QTest::addColumn<QString>("in32");
        QTest::addColumn<QString>("inProgram");
        QTest::addColumn<QString>("expected");
        QTest::newRow("main folder only") << "main" << "" << "" << "main";
        QTest::newRow("32 subfolder only") << "" << "32" << "" << "32";
        QTest::newRow("both: the 32 copy wins") << "main" << "32" << "" << "32";
        QTest::newRow("nowhere: skipped") << "" << "" << "" << "-";
        QTest::newRow("already there: kept, the missing one copied") << "main" << "32" << "own" << "32";
    }

    void install()
    {
        QFETCH(QString, inMain);
        QFETCH(QString, in32);
        QFETCH(QString, inProgram);
        QFETCH(QString, expected);
        QTemporaryDir medoc, program;
        QVERIFY(medoc.isValid() && program.isValid());
        const QString medocFolder = medoc.path() + "/M.E.Doc IS/";
        const QString programFolder = program.path() + "/Програма/";
        QVERIFY(QDir().mkpath(programFolder));
        const QStringList files = firebirdEmbeddedFiles();
        for (const QString &file : files) {
            if (!inMain.isEmpty())
                QVERIFY(writeFile(medocFolder + file, (inMain + ":" + file).toUtf8()));
            if (!in32.isEmpty())
                QVERIFY(writeFile(medocFolder + "32/" + file, (in32 + ":" + file).toUtf8()));
        }
        // One file stays missing so that installing runs at all.
        if (!inProgram.isEmpty()) {
            for (const QString &file : files.mid(0, files.size() - 1))
                QVERIFY(writeFile(programFolder + file, (inProgram + ":" + file).toUtf8()));
        }

        LanguageTable lng;
        lng.load("uk");
        FakeInteraction ui;
        QVERIFY(InstallFirebirdFiles("Фірма", programFolder, medocFolder + "ezvit.exe", lng, ui));

        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).caption, QString("Попередження"));
        QCOMPARE(ui.dialogs.at(0).text, QString("Будуть встановлені бібліотеки Firebird"));
        QCOMPARE(ui.dialogs.at(0).kind, DialogKind::Confirmation);
        QCOMPARE(ui.dialogs.at(0).buttons, buttonBit(DialogButton::OK));
        QVERIFY(QFileInfo(programFolder + "intl").isDir());
        for (const QString &file : files) {
            const bool wasThere = !inProgram.isEmpty() && file != files.last();
            const QString want = wasThere ? inProgram : expected;
            if (want == "-")
                QVERIFY2(!QFile::exists(programFolder + file), qPrintable(file));
            else
                QCOMPARE(readFile(programFolder + file), (want + ":" + file).toUtf8());
            QVERIFY(!QFile::exists(programFolder + file + ".part"));
        }
    }

    void allPresentDoesNothing()
    {
        QTemporaryDir medoc, program;
        const QString programFolder = program.path() + "/";
        for (const QString &file : firebirdEmbeddedFiles()) {
            QVERIFY(writeFile(programFolder + file, "own"));
            QVERIFY(writeFile(medoc.path() + "/32/" + file, "new"));
        }
        LanguageTable lng;
        lng.load("uk");
        FakeInteraction ui;
        QVERIFY(!InstallFirebirdFiles("Фірма", programFolder, medoc.path() + "/ezvit.exe", lng, ui));
        QVERIFY(ui.dialogs.isEmpty());
        for (const QString &file : firebirdEmbeddedFiles())
            QCOMPARE(readFile(programFolder + file), QByteArray("own"));
    }

    void emptyFirmDoesNothing()
    {
        QTemporaryDir medoc, program;
        QVERIFY(writeFile(medoc.path() + "/fbembed.dll", "x"));
        LanguageTable lng;
        FakeInteraction ui;
        QVERIFY(!InstallFirebirdFiles(QString(), program.path() + "/", medoc.path() + "/ezvit.exe", lng, ui));
        QVERIFY(ui.dialogs.isEmpty());
        QVERIFY(QDir(program.path()).isEmpty());
    }

    // Without a program path nothing is copied from the current folder.
    void noProgramPathCopiesNothing()
    {
        QTemporaryDir cwd, program;
        QVERIFY(writeFile(cwd.path() + "/fbembed.dll", "stray"));
        const QString before = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        LanguageTable lng;
        FakeInteraction ui;
        const bool ran = InstallFirebirdFiles("Фірма", program.path() + "/", QString(), lng, ui);
        QDir::setCurrent(before);
        QVERIFY(ran);
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(!QFile::exists(program.path() + "/fbembed.dll"));
        QVERIFY(QFileInfo(program.path() + "/intl").isDir());
    }

    // A program folder that cannot be written: nothing is reported beyond the notice.
    void unwritableProgramFolderIsSilent()
    {
        QTemporaryDir medoc;
        QVERIFY(writeFile(medoc.path() + "/fbembed.dll", "x"));
        LanguageTable lng;
        FakeInteraction ui;
        const QString programFolder = medoc.path() + "/no/such/folder/";
        QVERIFY(InstallFirebirdFiles("Фірма", programFolder, medoc.path() + "/ezvit.exe", lng, ui));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(!QFile::exists(programFolder + "fbembed.dll"));
    }

    void askForDatabaseSettings_data()
    {
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("baza");
        QTest::addColumn<bool>("shown");
        QTest::newRow("firm without database") << "Фірма" << "" << true;
        QTest::newRow("firm with database") << "Фірма" << "C:\\Medoc\\db\\Zvit.fdb" << false;
        QTest::newRow("no firm") << "" << "" << false;
    }

    void askForDatabaseSettings()
    {
        QFETCH(QString, firm);
        QFETCH(QString, baza);
        QFETCH(bool, shown);
        TConnect c;
        c.Medoc_baza = baza;
        int calls = 0;
        QCOMPARE(AskForDatabaseSettings(firm, c, [&] { ++calls; }), shown);
        QCOMPARE(calls, shown ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestFirebirdFiles)
#include "tst_FirebirdFiles.moc"
