#include "support/EnvGuard.h"
#include "ui/ShortcutMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {


// Reads a desktop entry the way launchers do: general string escapes undone per value.
QHash<QString, QString> readEntry(const QByteArray &content, QString *group)
{
    QHash<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            *group = line;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString value;
        const QString raw = line.mid(eq + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw.at(i) != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw.at(i);
                continue;
            }
            const QChar next = raw.at(++i);
            if (next == QLatin1Char('s')) value += QLatin1Char(' ');
            else if (next == QLatin1Char('n')) value += QLatin1Char('\n');
            else if (next == QLatin1Char('t')) value += QLatin1Char('\t');
            else if (next == QLatin1Char('r')) value += QLatin1Char('\r');
            else if (next == QLatin1Char('\\')) value += QLatin1Char('\\');
            else value += QLatin1Char('\\') + QString(next);
        }
        keys.insert(line.left(eq), value);
    }
    return keys;
}

// Splits an Exec value into arguments by its quoting rules; "%%" is a literal percent sign.
QStringList execArguments(const QString &exec, bool *wellFormed)
{
    QStringList args;
    QString current;
    bool inQuotes = false;
    bool hasToken = false;
    *wellFormed = true;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec.at(i);
        if (inQuotes) {
            if (ch == QLatin1Char('\\') && i + 1 < exec.size()
                && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else if (ch == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char(' ')) {
            if (hasToken)
                args.append(current);
            current.clear();
            hasToken = false;
            continue;
        } else if (ch == QLatin1Char('"')) {
            inQuotes = true;
        } else if (QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(ch)) {
            *wellFormed = false;  // reserved characters must be quoted
            current += ch;
        } else {
            current += ch;
        }
        hasToken = true;
    }
    if (inQuotes)
        *wellFormed = false;
    if (hasToken)
        args.append(current);
    for (QString &arg : args) {
        if (arg.contains(QLatin1String("%%")))
            arg.replace(QLatin1String("%%"), QLatin1String("%"));
        else if (arg.contains(QLatin1Char('%')))
            *wellFormed = false;  // a lone percent sign would be a field code
    }
    return args;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

class TestShortcutMaker : public QObject
{
    Q_OBJECT

private slots:
    void desktopShortcut();
    void secondCallReplacesTheFirst();
    void applicationsMenuFolderIsCreated();
    void targetPathsSurviveQuoting_data();
    void targetPathsSurviveQuoting();
    void quoteExecArgument_data();
    void quoteExecArgument();
    void unknownFolderKindWritesNothing();
    void unusableFolderWritesNothing();
    void nameCannotLeaveTheFolder();
};

void TestShortcutMaker::desktopShortcut()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard guard("XDG_DESKTOP_DIR");
    const QString desktop = temp.filePath(QStringLiteral("Desktop"));
    qputenv("XDG_DESKTOP_DIR", QFile::encodeName(desktop));
    const QString program = temp.filePath(QStringLiteral("Tamblin prog")) + QLatin1Char('/');

    QVERIFY(TShortcutMaker().CreateShortcut(0, QStringLiteral("Tamblin"), program + QStringLiteral("logo.ico"),
                                            program, program + QStringLiteral("tamblin.exe")));
    QCOMPARE(TShortcutMaker::shortcutPath(0, QStringLiteral("Tamblin")), desktop + QStringLiteral("/Tamblin.desktop"));

    QCOMPARE(QDir(desktop).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tamblin.desktop")});
    const QString file = desktop + QStringLiteral("/Tamblin.desktop");
    QString group;
    const QHash<QString, QString> keys = readEntry(readFile(file), &group);
    QCOMPARE(group, QStringLiteral("[Desktop Entry]"));
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Tamblin"));
    QCOMPARE(keys.value(QStringLiteral("Icon")), program + QStringLiteral("logo.ico"));
    QCOMPARE(keys.value(QStringLiteral("Path")), program);
    // The blank in the folder name needs quotes.
    QCOMPARE(keys.value(QStringLiteral("Exec")), QLatin1Char('"') + program + QStringLiteral("tamblin.exe\""));
    bool wellFormed = false;
    QCOMPARE(execArguments(keys.value(QStringLiteral("Exec")), &wellFormed),
             QStringList{program + QStringLiteral("tamblin.exe")});
    QVERIFY(wellFormed);
    QVERIFY(QFileInfo(file).permissions().testFlag(QFile::ExeOwner));
}

void TestShortcutMaker::secondCallReplacesTheFirst()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard guard("XDG_DESKTOP_DIR");
    qputenv("XDG_DESKTOP_DIR", QFile::encodeName(temp.path()));

    QVERIFY(TShortcutMaker().CreateShortcut(0, QStringLiteral("Tamblin"), QStringLiteral("/old/logo.ico"),
                                            QStringLiteral("/old/"), QStringLiteral("/old/tamblin.exe")));
    QVERIFY(TShortcutMaker().CreateShortcut(0, QStringLiteral("Tamblin"), QStringLiteral("/new/logo.ico"),
                                            QStringLiteral("/new/"), QStringLiteral("/new/tamblin.exe")));

    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Tamblin.desktop")});
    QString group;
    const auto keys = readEntry(readFile(temp.filePath(QStringLiteral("Tamblin.desktop"))), &group);
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("/new/tamblin.exe"));
    QCOMPARE(keys.value(QStringLiteral("Path")), QStringLiteral("/new/"));
}

void TestShortcutMaker::applicationsMenuFolderIsCreated()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard guard("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("data"))));
    QVERIFY(TShortcutMaker().CreateShortcut(2, QStringLiteral("Tamblin"), QStringLiteral("/opt/t/logo.ico"),
                                            QStringLiteral("/opt/t/"), QStringLiteral("/opt/t/tamblin.exe")));
    const QString file = temp.filePath(QStringLiteral("data/applications/Tamblin.desktop"));
    QVERIFY(QFile::exists(file));
    QString group;
    QCOMPARE(readEntry(readFile(file), &group).value(QStringLiteral("Exec")), QStringLiteral("/opt/t/tamblin.exe"));
}

void TestShortcutMaker::targetPathsSurviveQuoting_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("plain") << QStringLiteral("/opt/tamblin/tamblin.exe");
    QTest::newRow("blank") << QStringLiteral("/home/бухгалтер/Мої програми/tamblin.exe");
    QTest::newRow("double quote") << QStringLiteral("/opt/\"q\"/tamblin.exe");
    QTest::newRow("dollar and backtick") << QStringLiteral("/opt/$HOME/`x`/tamblin.exe");
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/tamblin.exe");
    QTest::newRow("percent") << QStringLiteral("/opt/100%u/tamblin.exe");
    QTest::newRow("single quote and ampersand") << QStringLiteral("/opt/O'Neil & Co/tamblin.exe");
    QTest::newRow("tab") << QStringLiteral("/opt/a\tb/tamblin.exe");
}

void TestShortcutMaker::targetPathsSurviveQuoting()
{
    QFETCH(QString, target);
    QString group;
    const auto keys = readEntry(TShortcutMaker::desktopEntry(QStringLiteral("Tamblin"), QString(),
                                                             QString(), target), &group);
    bool wellFormed = false;
    QCOMPARE(execArguments(keys.value(QStringLiteral("Exec")), &wellFormed), QStringList{target});
    QVERIFY(wellFormed);
}

void TestShortcutMaker::quoteExecArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << QStringLiteral("/opt/t/tamblin.exe") << QStringLiteral("/opt/t/tamblin.exe");
    QTest::newRow("blank") << QStringLiteral("/a b/t") << QStringLiteral("\"/a b/t\"");
    QTest::newRow("dollar") << QStringLiteral("/a$b") << QStringLiteral("\"/a\\$b\"");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("\"a\\\\b\"");
    QTest::newRow("percent") << QStringLiteral("/50%") << QStringLiteral("/50%%");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
}

void TestShortcutMaker::quoteExecArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(TShortcutMaker::quoteExecArgument(argument), quoted);
}

void TestShortcutMaker::unknownFolderKindWritesNothing()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard desktop("XDG_DESKTOP_DIR");
    EnvGuard data("XDG_DATA_HOME");
    qputenv("XDG_DESKTOP_DIR", QFile::encodeName(temp.filePath(QStringLiteral("desk"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath(QStringLiteral("data"))));
    QVERIFY(!TShortcutMaker().CreateShortcut(7, QStringLiteral("Tamblin"), QString(), QString(), QStringLiteral("/t.exe")));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestShortcutMaker::unusableFolderWritesNothing()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard guard("XDG_DESKTOP_DIR");
    // The desktop "folder" is a file: nothing may be written, the failure said, nothing lost.
    const QString notAFolder = temp.filePath(QStringLiteral("Desktop"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    qputenv("XDG_DESKTOP_DIR", QFile::encodeName(notAFolder));
    QVERIFY(!TShortcutMaker().CreateShortcut(0, QStringLiteral("Tamblin"), QString(), QString(), QStringLiteral("/t.exe")));
    QCOMPARE(readFile(notAFolder), QByteArray("precious"));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Desktop")});
}

void TestShortcutMaker::nameCannotLeaveTheFolder()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard guard("XDG_DESKTOP_DIR");
    const QString desktop = temp.filePath(QStringLiteral("Desktop"));
    qputenv("XDG_DESKTOP_DIR", QFile::encodeName(desktop));
    QVERIFY(TShortcutMaker().CreateShortcut(0, QStringLiteral("../escape"), QString(), QString(), QStringLiteral("/t.exe")));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Desktop")});
    QCOMPARE(QDir(desktop).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".._escape.desktop")});
}

QTEST_GUILESS_MAIN(TestShortcutMaker)
#include "tst_shortcutmaker.moc"
