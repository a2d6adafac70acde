#include "ui/FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeFile(const QString &path, const QByteArray &content = QByteArray("data"))
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList everythingIn(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// "C:" and "D:" are relative names here; the tests run them inside a temporary folder.
class CurrentDirGuard
{
public:
    explicit CurrentDirGuard(const QString &path) : m_saved(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentDirGuard() { QDir::setCurrent(m_saved); }
private:
    QString m_saved;
};

}

class TestFileManager : public QObject
{
    Q_OBJECT

private slots:
    void emptiesFolder_data();
    void emptiesFolder();
    void createsMissingFolder();
    void missingParentCreatesNothing();
    void reservedNamesDoNothing_data();
    void reservedNamesDoNothing();
    void linksAreRemovedNotFollowed_data();
    void linksAreRemovedNotFollowed();
    void folderThatIsALinkIsLeftAlone();
    void pathOfAFileIsLeftAlone();
    void specialFilesAreRemoved();
    void undeletableEntriesStay();
};

void TestFileManager::emptiesFolder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("already empty") << QStringList{} << QStringList{};
    QTest::newRow("files") << QStringList{"a.txt", "b.csv", "FOREXEMPL.vbs"} << QStringList{};
    QTest::newRow("nested folders with files")
        << QStringList{"top.txt", "sub/one.txt", "sub/deeper/two.txt", "other/three.txt"} << QStringList{};
    QTest::newRow("empty nested folders") << QStringList{} << QStringList{"e1", "e2/e3/e4"};
    QTest::newRow("hidden entries") << QStringList{".hidden", ".dir/.inner", ".dir/visible"} << QStringList{".empty"};
    QTest::newRow("names with blanks and cyrillic")
        << QStringList{"звіт за квітень.xls", "папка з пробілом/файл.txt"} << QStringList{"порожня папка"};
    QTest::newRow("deep") << QStringList{"1/2/3/4/5/6/7/8/9/10/leaf.txt"} << QStringList{};
}

void TestFileManager::emptiesFolder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(QStringLiteral("GQtmp"));
    QVERIFY(QDir().mkdir(target));
    for (const QString &file : files)
        QVERIFY(writeFile(target + QLatin1Char('/') + file));
    for (const QString &folder : folders)
        QVERIFY(QDir(target).mkpath(folder));
    QCOMPARE(everythingIn(target).isEmpty(), files.isEmpty() && folders.isEmpty());

    PrepareEmptyFolder(target);

    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(everythingIn(target), QStringList());
    QCOMPARE(everythingIn(temp.path()), QStringList{QStringLiteral("GQtmp")});
}

void TestFileManager::createsMissingFolder()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(QStringLiteral("GQtmp"));
    QVERIFY(!QFileInfo::exists(target));
    PrepareEmptyFolder(target);
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(everythingIn(target), QStringList());
    // Calling again on the fresh folder changes nothing.
    PrepareEmptyFolder(target);
    QVERIFY(QFileInfo(target).isDir());
}

void TestFileManager::missingParentCreatesNothing()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(writeFile(temp.filePath(QStringLiteral("keep.txt"))));
    PrepareEmptyFolder(temp.filePath(QStringLiteral("missing/GQtmp")));
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("missing"))));
    QCOMPARE(everythingIn(temp.path()), QStringList{QStringLiteral("keep.txt")});
}

void TestFileManager::reservedNamesDoNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("C:") << QStringLiteral("C:");
    QTest::newRow("D:") << QStringLiteral("D:");
    QTest::newRow("empty") << QString();
}

void TestFileManager::reservedNamesDoNothing()
{
    QFETCH(QString, path);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(writeFile(temp.filePath(QStringLiteral("keep.txt"))));
    // Folders of those very names with content: they must stay as they are.
    QVERIFY(writeFile(temp.filePath(QStringLiteral("C:/inside.txt"))));
    QVERIFY(writeFile(temp.filePath(QStringLiteral("D:/inside.txt"))));
    const QStringList before = everythingIn(temp.path());
    {
        CurrentDirGuard cwd(temp.path());
        PrepareEmptyFolder(path);
    }
    QCOMPARE(everythingIn(temp.path()), before);
    QVERIFY(QFile::exists(temp.filePath(QStringLiteral("C:/inside.txt"))));
    QVERIFY(QFile::exists(temp.filePath(QStringLiteral("D:/inside.txt"))));
}

void TestFileManager::linksAreRemovedNotFollowed_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QString>("linkTarget");
    QTest::newRow("link to an outside folder") << QStringLiteral("outlink") << QStringLiteral("outside");
    QTest::newRow("link to an outside file") << QStringLiteral("filelink") << QStringLiteral("outside/keep.txt");
    QTest::newRow("link in a sub-folder") << QStringLiteral("sub/outlink") << QStringLiteral("outside");
    QTest::newRow("link to the parent") << QStringLiteral("up") << QStringLiteral(".");
    QTest::newRow("dangling link") << QStringLiteral("dangling") << QStringLiteral("nowhere");
}

void TestFileManager::linksAreRemovedNotFollowed()
{
    QFETCH(QString, linkName);
    QFETCH(QString, linkTarget);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(writeFile(temp.filePath(QStringLiteral("outside/keep.txt")), "outside file"));
    QVERIFY(writeFile(temp.filePath(QStringLiteral("outside/nested/keep2.txt")), "nested file"));
    const QString target = temp.filePath(QStringLiteral("GQtmp"));
    QVERIFY(writeFile(target + QStringLiteral("/own.txt")));
    const QString link = target + QLatin1Char('/') + linkName;
    QVERIFY(QDir().mkpath(QFileInfo(link).path()));
    QVERIFY(QFile::link(temp.filePath(linkTarget), link));

    PrepareEmptyFolder(target);

    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(everythingIn(target), QStringList());
    QCOMPARE(readFile(temp.filePath(QStringLiteral("outside/keep.txt"))), QByteArray("outside file"));
    QCOMPARE(readFile(temp.filePath(QStringLiteral("outside/nested/keep2.txt"))), QByteArray("nested file"));
}

void TestFileManager::folderThatIsALinkIsLeftAlone()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(writeFile(temp.filePath(QStringLiteral("outside/keep.txt")), "outside file"));
    const QString target = temp.filePath(QStringLiteral("GQtmp"));
    QVERIFY(QFile::link(temp.filePath(QStringLiteral("outside")), target));
    PrepareEmptyFolder(target);
    QVERIFY(QFileInfo(target).isSymLink());
    QCOMPARE(readFile(temp.filePath(QStringLiteral("outside/keep.txt"))), QByteArray("outside file"));
}

void TestFileManager::pathOfAFileIsLeftAlone()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(QStringLiteral("GQtmp"));
    QVERIFY(writeFile(target, "a file, not a folder"));
    PrepareEmptyFolder(target);
    QCOMPARE(readFile(target), QByteArray("a file, not a folder"));
}

void TestFileManager::specialFilesAreRemoved()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(QStringLiteral("GQtmp"));
    QVERIFY(QDir().mkdir(target));
    QProcess mkfifo;
    mkfifo.start(QStringLiteral("mkfifo"), {target + QStringLiteral("/pipe")});
    QVERIFY2(mkfifo.waitForFinished(30000), "mkfifo did not end within 30 s");
    QCOMPARE(mkfifo.exitCode(), 0);
    QCOMPARE(everythingIn(target), QStringList{QStringLiteral("pipe")});
    PrepareEmptyFolder(target);
    QCOMPARE(everythingIn(target), QStringList());
}

void TestFileManager::undeletableEntriesStay()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString target = temp.filePath(QStringLiteral("GQtmp"));
    const QString locked = target + QStringLiteral("/locked");
    QVERIFY(writeFile(locked + QStringLiteral("/inside.txt"), "kept"));
    QVERIFY(writeFile(target + QStringLiteral("/free.txt")));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));

    // A process that may ignore folder permissions (root) deletes the entries anyway.
    const bool privileged = writeFile(locked + QStringLiteral("/probe"));
    QFile::remove(locked + QStringLiteral("/probe"));

    PrepareEmptyFolder(target);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!QFile::exists(target + QStringLiteral("/free.txt")));
    if (privileged) {
        QCOMPARE(everythingIn(target), QStringList());
    } else {
        QCOMPARE(everythingIn(target), QStringList{QStringLiteral("locked")});
        QCOMPARE(readFile(locked + QStringLiteral("/inside.txt")), QByteArray("kept"));
    }
}

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
