#include "support/TestFiles.h"
#include "support/Unprivileged.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

[[nodiscard]] bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return writeTestFile(path, bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void read_data();
    void read();
    void sections_data();
    void sections();
    void sectionExists();
    void missingFileReadsEmptyAndIsCreatedOnSave();
    void write_data();
    void write();
    void writeIgnored_data();
    void writeIgnored();
    void writeTypedValues();
    void severalWritesInOneObject();
    void unchangedWriteLeavesFileAlone();
    void saveTwiceWritesOnce();
    void saveIntoFolderTargetFails();
    void saveWithoutParentFolderFails();
    void saveInReadOnlyFolderKeepsFile();
    void saveOnReadOnlyFileSystemKeepsFile();
    void fullDiskDuringSaveKeepsOldFile();
    void killedDuringSaveKeepsOldFile();
    void saveLeavesNoStrayFilesAndKeepsPermissions();
    void symlinkedFileIsWrittenThrough();
    void pipeInPlaceOfFileNeverBlocks();
    void badInput_data();
    void badInput();
    void longValueReadsWhole();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("FIRM_SETTINGS.INI")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::cleanup()
{
    if (m_dir)
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    m_dir.reset();
}

void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("def");
    QTest::addColumn<QVariant>("expected");

    const QVariant d = QStringLiteral("<def>");
    auto str = [&](const char *name, const QByteArray &content, const QString &section,
                   const QString &key, const QVariant &expected) {
        QTest::newRow(name) << content << section << key << QStringLiteral("string") << d
                            << expected;
    };
    str("exact", "[Firm]\nEDRPOU=123\n", u"Firm"_qs, u"EDRPOU"_qs, u"123"_qs);
    str("latin section case", "[FIRM]\nEDRPOU=123\n", u"firm"_qs, u"EDRPOU"_qs, u"123"_qs);
    str("latin key case", "[Firm]\nEDRPOU=123\n", u"Firm"_qs, u"edrpou"_qs, u"123"_qs);
    str("cyrillic exact", "[Фірма]\nКлюч=значення\n", u"Фірма"_qs, u"Ключ"_qs,
        u"значення"_qs);
    str("cyrillic section case differs", "[ФІРМА]\nk=v\n", u"Фірма"_qs, u"k"_qs, d);
    str("cyrillic key case differs", "[s]\nКЛЮЧ=v\n", u"s"_qs, u"Ключ"_qs, d);
    str("mixed name, latin folded", "[ТОВ Alpha]\nk=v\n", u"ТОВ ALPHA"_qs, u"K"_qs, u"v"_qs);
    str("mixed name, cyrillic not folded", "[ТОВ Alpha]\nk=v\n", u"тов alpha"_qs, u"k"_qs, d);
    str("empty section name", "[]\nk=v\n", QString(), u"k"_qs, d);
    str("empty key name", "[s]\n=v\n", u"s"_qs, QString(), d);
    str("key before any section", "k=v\n[s]\n", u"s"_qs, u"k"_qs, d);
    str("absent key", "[s]\nk=v\n", u"s"_qs, u"other"_qs, d);
    str("absent section", "[s]\nk=v\n", u"t"_qs, u"k"_qs, d);
    str("empty value is not absent", "[s]\nk=\n", u"s"_qs, u"k"_qs, QString(u""_qs));
    str("blanks trimmed", "[ s ]\n  k\t=  v v  \n", u"s"_qs, u"k"_qs, u"v v"_qs);
    str("value holding '='", "[s]\nk=a=b\n", u"s"_qs, u"k"_qs, u"a=b"_qs);
    str("comment line", "[s]\n;k=v\n", u"s"_qs, u"k"_qs, d);
    str("crlf", "[s]\r\nk=v\r\n", u"s"_qs, u"k"_qs, u"v"_qs);
    str("no final line break", "[s]\nk=v", u"s"_qs, u"k"_qs, u"v"_qs);
    str("byte order mark", "\xEF\xBB\xBF[s]\nk=v\n", u"s"_qs, u"k"_qs, u"v"_qs);
    str("duplicate key, first wins", "[s]\nk=1\nk=2\n", u"s"_qs, u"k"_qs, u"1"_qs);
    str("duplicate key in other case", "[s]\nK=1\nk=2\n", u"s"_qs, u"k"_qs, u"1"_qs);
    str("duplicate section, first wins", "[s]\nk=1\n[S]\nk=2\n", u"s"_qs, u"k"_qs, u"1"_qs);
    str("key only in a later duplicate", "[s]\na=1\n[s]\nk=2\n", u"s"_qs, u"k"_qs, d);
    str("section ends at next header", "[a]\n[b]\nk=v\n", u"a"_qs, u"k"_qs, d);
    str("header with trailing note", "[s] ; note\nk=v\n", u"s"_qs, u"k"_qs, u"v"_qs);
    str("utf-8 kept as is", "[s]\nk=Київ «Ї»\n", u"s"_qs, u"k"_qs, u"Київ «Ї»"_qs);

    auto num = [&](const char *name, const QByteArray &value, int def, int expected) {
        QTest::newRow(name) << QByteArray("[s]\nk=" + value + "\n") << u"s"_qs << u"k"_qs
                            << u"int"_qs << QVariant(def) << QVariant(expected);
    };
    num("int 12", "12", 7, 12);
    num("int x", "x", 7, 7);
    num("int empty", "", 7, 7);
    num("int negative", "-5", 7, -5);
    num("int plus sign", "+3", 7, 3);
    num("int padded", "  42  ", 7, 42);
    num("int trailing letters", "12abc", 7, 7);
    num("int overflow", "99999999999", 7, 7);
    num("int hex", "0x10", 7, 7);
    QTest::newRow("int absent") << QByteArray("[s]\n") << u"s"_qs << u"k"_qs << u"int"_qs
                                << QVariant(-1) << QVariant(-1);

    auto flag = [&](const char *name, const QByteArray &value, bool def, bool expected) {
        QTest::newRow(name) << QByteArray("[s]\nk=" + value + "\n") << u"s"_qs << u"k"_qs
                            << u"bool"_qs << QVariant(def) << QVariant(expected);
    };
    flag("bool 1", "1", false, true);
    flag("bool 10", "10", false, true);
    flag("bool yes", "yes", true, false);
    flag("bool true", "true", true, false);
    flag("bool 0", "0", true, false);
    flag("bool empty, default true", "", true, true);
    flag("bool empty, default false", "", false, false);
    QTest::newRow("bool absent") << QByteArray("[s]\n") << u"s"_qs << u"k"_qs << u"bool"_qs
                                 << QVariant(true) << QVariant(true);
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(QVariant, def);
    QFETCH(QVariant, expected);

    QVERIFY(writeBytes(iniPath(), content));
    const IniFile ini(iniPath());
    if (type == u"string")
        QCOMPARE(ini.readString(section, key, def.toString()), expected.toString());
    else if (type == u"int")
        QCOMPARE(ini.readInteger(section, key, def.toInt()), expected.toInt());
    else
        QCOMPARE(ini.readBool(section, key, def.toBool()), expected.toBool());
}

void TestIniFile::sections_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("file order") << QByteArray("[Б]\nk=1\n[A]\n[В]\n")
                                << QStringList{u"Б"_qs, u"A"_qs, u"В"_qs};
    QTest::newRow("duplicates once, first spelling")
        << QByteArray("[Firm]\n[FIRM]\n[other]\n[firm]\n") << QStringList{u"Firm"_qs, u"other"_qs};
    QTest::newRow("cyrillic case distinct")
        << QByteArray("[Фірма]\n[ФІРМА]\n") << QStringList{u"Фірма"_qs, u"ФІРМА"_qs};
    QTest::newRow("empty name left out") << QByteArray("[]\n[x]\n") << QStringList{u"x"_qs};
    QTest::newRow("unclosed bracket is no section")
        << QByteArray("junk\n[a\n[b]\n") << QStringList{u"b"_qs};
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[a]\r\n[b]\r\n")
                                     << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("blanks around names") << QByteArray("  [ ТОВ \"Ромашка\" ]  \n")
                                         << QStringList{u"ТОВ \"Ромашка\""_qs};
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestIniFile::sections()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QVERIFY(writeBytes(iniPath(), content));
    QCOMPARE(IniFile(iniPath()).sections(), expected);
}

void TestIniFile::sectionExists()
{
    QVERIFY(writeBytes(iniPath(), "[Firm One]\n[Фірма]\n[]\n"));
    const IniFile ini(iniPath());
    QVERIFY(ini.sectionExists(u"Firm One"_qs));
    QVERIFY(ini.sectionExists(u"FIRM one"_qs));
    QVERIFY(ini.sectionExists(u"Фірма"_qs));
    QVERIFY(!ini.sectionExists(u"ФІРМА"_qs));
    QVERIFY(!ini.sectionExists(QString()));
    QVERIFY(!ini.sectionExists(u"Firm"_qs));
}

void TestIniFile::missingFileReadsEmptyAndIsCreatedOnSave()
{
    {
        IniFile ini(iniPath());
        QVERIFY(ini.sections().isEmpty());
        QVERIFY(!ini.sectionExists(u"s"_qs));
        QCOMPARE(ini.readString(u"s"_qs, u"k"_qs, u"d"_qs), u"d"_qs);
        QCOMPARE(ini.readInteger(u"s"_qs, u"k"_qs, -1), -1);
        QVERIFY(ini.readBool(u"s"_qs, u"k"_qs, true));
        QVERIFY(ini.save());
        QVERIFY2(!QFile::exists(iniPath()), "saving nothing must not create the file");
        ini.writeString(u"s"_qs, u"k"_qs, u"v"_qs);
        QVERIFY(ini.save());
    }
    QCOMPARE(readBytes(iniPath()), QByteArray("[s]\nk=v\n"));
    QCOMPARE(IniFile(iniPath()).readString(u"S"_qs, u"K"_qs, QString()), u"v"_qs);
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replace value, rest untouched")
        << QByteArray("; supplied by the administrator\n[a]\nx=1\nk=old\ny=2\n\n[b]\nk=other\n")
        << u"a"_qs << u"k"_qs << u"new"_qs
        << QByteArray("; supplied by the administrator\n[a]\nx=1\nk=new\ny=2\n\n[b]\nk=other\n");
    QTest::newRow("key spelling and spacing kept")
        << QByteArray("[A]\n  Key = old\n") << u"a"_qs << u"key"_qs << u"new"_qs
        << QByteArray("[A]\n  Key = new\n");
    QTest::newRow("new key at end of its section")
        << QByteArray("[a]\nx=1\n\n[b]\ny=2\n") << u"a"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\nx=1\nk=v\n\n[b]\ny=2\n");
    QTest::newRow("note before next section stays with it")
        << QByteArray("[a]\nx=1\n; about b\n[b]\n") << u"a"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\nx=1\nk=v\n; about b\n[b]\n");
    QTest::newRow("new key in section without keys")
        << QByteArray("[a]\n[b]\n") << u"a"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\nk=v\n[b]\n");
    QTest::newRow("new section at end of file")
        << QByteArray("[a]\nx=1\n") << u"b"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\nx=1\n[b]\nk=v\n");
    QTest::newRow("new section after a last line without break")
        << QByteArray("[a]\nx=1") << u"b"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\nx=1\n[b]\nk=v\n");
    QTest::newRow("new key after a last line without break")
        << QByteArray("[a]\nx=1") << u"a"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\nx=1\nk=v\n");
    QTest::newRow("replace value on a last line without break")
        << QByteArray("[a]\nk=1") << u"a"_qs << u"k"_qs << u"2"_qs << QByteArray("[a]\nk=2");
    QTest::newRow("crlf kept for new key")
        << QByteArray("[a]\r\nx=1\r\n") << u"a"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\r\nx=1\r\nk=v\r\n");
    QTest::newRow("crlf kept for new section")
        << QByteArray("[a]\r\nx=1\r\n") << u"b"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\r\nx=1\r\n[b]\r\nk=v\r\n");
    QTest::newRow("mixed line ends kept")
        << QByteArray("[a]\r\nx=1\nz=2\r\n") << u"a"_qs << u"x"_qs << u"9"_qs
        << QByteArray("[a]\r\nx=9\nz=2\r\n");
    QTest::newRow("garbage and binary lines kept")
        << QByteArray("[a]\n\x00\x01\xff garbage\nno equals here\n\xc3\x28=bad\nk=1\n", 42)
        << u"a"_qs << u"k"_qs << u"2"_qs
        << QByteArray("[a]\n\x00\x01\xff garbage\nno equals here\n\xc3\x28=bad\nk=2\n", 42);
    QTest::newRow("duplicate key: first one changes")
        << QByteArray("[a]\nk=1\nk=2\n") << u"a"_qs << u"k"_qs << u"9"_qs
        << QByteArray("[a]\nk=9\nk=2\n");
    QTest::newRow("duplicate section: first one changes")
        << QByteArray("[a]\nx=1\n[A]\nk=2\n") << u"a"_qs << u"k"_qs << u"v"_qs
        << QByteArray("[a]\nx=1\nk=v\n[A]\nk=2\n");
    QTest::newRow("latin case finds the existing key")
        << QByteArray("[FIRM]\nMEDOC_BAZA=old\n") << u"firm"_qs << u"Medoc_baza"_qs
        << u"new"_qs << QByteArray("[FIRM]\nMEDOC_BAZA=new\n");
    QTest::newRow("cyrillic case differs: another section")
        << QByteArray("[ФІРМА]\nk=1\n") << u"Фірма"_qs << u"k"_qs << u"2"_qs
        << QByteArray("[ФІРМА]\nk=1\n[Фірма]\nk=2\n");
    QTest::newRow("byte order mark kept")
        << QByteArray("\xEF\xBB\xBF[a]\nk=1\n") << u"a"_qs << u"k"_qs << u"2"_qs
        << QByteArray("\xEF\xBB\xBF[a]\nk=2\n");
    QTest::newRow("line breaks in a value cannot open sections")
        << QByteArray("[a]\nk=1\n") << u"a"_qs << u"k"_qs << u"x\n[b]\r\ny=z"_qs
        << QByteArray("[a]\nk=x [b]  y=z\n");
    QTest::newRow("utf-8 stored unconverted")
        << QByteArray("[Фірма]\n") << u"Фірма"_qs << u"Medoc_baza"_qs
        << u"D:\\Бази\\Zvit.fdb"_qs << QByteArray("[Фірма]\nMedoc_baza=D:\\Бази\\Zvit.fdb\n");
    QTest::newRow("empty value")
        << QByteArray("[a]\nk=1\n") << u"a"_qs << u"k"_qs << QString() << QByteArray("[a]\nk=\n");
    // Found by fuzzing: the name inside the brackets starts with a byte order mark, which the
    // decoder drops, so the section reads as "\vx"; a write to it used to vanish.
    QTest::newRow("existing section whose name reads with a blank in front")
        << QByteArray("[\xEF\xBB\xBF\vx]\nk=1\n") << u"\vx"_qs << u"k"_qs << u"2"_qs
        << QByteArray("[\xEF\xBB\xBF\vx]\nk=2\n");
    // Found by fuzzing: a name that starts with a byte order mark (two files run together)
    // reads without it, so the line is that key's and the write changes it, spacing kept.
    QTest::newRow("key name behind a byte order mark")
        << QByteArray("[a]\n \xEF\xBB\xBFk = 1\n") << u"a"_qs << u"k"_qs << u"2"_qs
        << QByteArray("[a]\n \xEF\xBB\xBFk = 2\n");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QVERIFY(writeBytes(iniPath(), before));
    {
        IniFile ini(iniPath());
        ini.writeString(section, key, value);
        QVERIFY(ini.save());
    }
    QCOMPARE(readBytes(iniPath()), after);
    // What was written reads back (line breaks flattened).
    QString expected = value;
    expected.replace(u'\n', u' ').replace(u'\r', u' ');
    QCOMPARE(IniFile(iniPath()).readString(section, key, u"<def>"_qs), expected.trimmed());
}

void TestIniFile::writeIgnored_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty section") << QString() << u"k"_qs;
    QTest::newRow("empty key") << u"a"_qs << QString();
    QTest::newRow("key with '='") << u"a"_qs << u"k=x"_qs;
    QTest::newRow("key with line break") << u"a"_qs << u"k\n[b]"_qs;
    QTest::newRow("section with line break") << u"a]\n[b"_qs << u"k"_qs;
    QTest::newRow("key padded with blanks") << u"a"_qs << u" k"_qs;
    QTest::newRow("section padded with blanks") << u"a "_qs << u"k"_qs;
    QTest::newRow("key that reads as a section") << u"a"_qs << u"[k]"_qs;
    QTest::newRow("key that reads as a comment") << u"a"_qs << u";k"_qs;
}

void TestIniFile::writeIgnored()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QByteArray before("[a]\nk=1\n");
    QVERIFY(writeBytes(iniPath(), before));
    {
        IniFile ini(iniPath());
        ini.writeString(section, key, u"v"_qs);
        ini.writeInteger(section, key, 5);
        ini.writeBool(section, key, true);
        QCOMPARE(ini.readString(section, key, u"<def>"_qs), u"<def>"_qs);
        QVERIFY(ini.save());
    }
    QCOMPARE(readBytes(iniPath()), before);
}

void TestIniFile::writeTypedValues()
{
    {
        IniFile ini(iniPath());
        ini.writeInteger(u"FormGovQry"_qs, u"Left"_qs, -12);
        ini.writeInteger(u"FormGovQry"_qs, u"sg1ColWidths0"_qs, 80);
        ini.writeBool(u"FormGovQry"_qs, u"RB1"_qs, true);
        ini.writeBool(u"FormGovQry"_qs, u"RB2"_qs, false);
        QVERIFY(ini.save());
    }
    QCOMPARE(readBytes(iniPath()),
             QByteArray("[FormGovQry]\nLeft=-12\nsg1ColWidths0=80\nRB1=1\nRB2=0\n"));
    const IniFile ini(iniPath());
    QCOMPARE(ini.readInteger(u"FormGovQry"_qs, u"Left"_qs, 0), -12);
    QCOMPARE(ini.readInteger(u"FormGovQry"_qs, u"sg1ColWidths0"_qs, 0), 80);
    QCOMPARE(ini.readBool(u"FormGovQry"_qs, u"RB1"_qs, false), true);
    QCOMPARE(ini.readBool(u"FormGovQry"_qs, u"RB2"_qs, true), false);
}

void TestIniFile::severalWritesInOneObject()
{
    QVERIFY(writeBytes(iniPath(), "[a]\nx=1\n"));
    IniFile ini(iniPath());
    ini.writeString(u"b"_qs, u"k"_qs, u"1"_qs);
    ini.writeString(u"B"_qs, u"K"_qs, u"2"_qs);
    ini.writeString(u"b"_qs, u"m"_qs, u"3"_qs);
    ini.writeString(u"a"_qs, u"y"_qs, u"4"_qs);
    QCOMPARE(ini.readString(u"b"_qs, u"k"_qs, QString()), u"2"_qs);
    QCOMPARE(ini.sections(), (QStringList{u"a"_qs, u"b"_qs}));
    QVERIFY(ini.save());
    QCOMPARE(readBytes(iniPath()), QByteArray("[a]\nx=1\ny=4\n[b]\nk=2\nm=3\n"));
}

void TestIniFile::unchangedWriteLeavesFileAlone()
{
    QVERIFY(writeBytes(iniPath(), "[a]\nk = same\n"));
    IniFile ini(iniPath());
    ini.writeString(u"A"_qs, u"K"_qs, u"same"_qs);
    // Someone else changes the file meanwhile; a save with nothing new must not undo that.
    QVERIFY(writeBytes(iniPath(), "[a]\nk=theirs\n"));
    QVERIFY(ini.save());
    QCOMPARE(readBytes(iniPath()), QByteArray("[a]\nk=theirs\n"));
}

void TestIniFile::saveTwiceWritesOnce()
{
    IniFile ini(iniPath());
    ini.writeString(u"a"_qs, u"k"_qs, u"v"_qs);
    QVERIFY(ini.save());
    QVERIFY(writeBytes(iniPath(), "[a]\nk=theirs\n"));
    QVERIFY(ini.save());
    QCOMPARE(readBytes(iniPath()), QByteArray("[a]\nk=theirs\n"));
}

void TestIniFile::saveIntoFolderTargetFails()
{
    // Something unreadable stands where the file should be: it must never be replaced.
    QVERIFY(QDir(m_dir->path()).mkdir(u"FIRM_SETTINGS.INI"_qs));
    QVERIFY(writeBytes(iniPath() + u"/keep"_qs, "keep me"));
    IniFile ini(iniPath());
    QVERIFY(ini.sections().isEmpty());
    ini.writeString(u"a"_qs, u"k"_qs, u"v"_qs);
    QVERIFY(!ini.save());
    QVERIFY(QFileInfo(iniPath()).isDir());
    QCOMPARE(readBytes(iniPath() + u"/keep"_qs), QByteArray("keep me"));
}

void TestIniFile::saveWithoutParentFolderFails()
{
    const QString path = m_dir->filePath(u"missing/SETTINGS.INI"_qs);
    IniFile ini(path);
    ini.writeString(u"a"_qs, u"k"_qs, u"v"_qs);
    QVERIFY(!ini.save());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(u"missing"_qs)));
}

void TestIniFile::saveInReadOnlyFolderKeepsFile()
{
    const QByteArray before("[a]\nk=1\n");
    QVERIFY(writeBytes(iniPath(), before));
    // Readable by everyone, writable by no one who respects permissions; the save runs as such
    // a user (root gives up its rights in the child).
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(m_dir->path(), readOnly));
    QVERIFY(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QString error;
    const bool refused = runUnprivileged(
        [this] {
            IniFile ini(iniPath());
            ini.writeString(u"a"_qs, u"k"_qs, u"2"_qs);
            if (ini.save()) {
                qWarning("the save into a read-only folder succeeded");
                return false;
            }
            return true;
        },
        &error);
    QVERIFY2(refused, qPrintable(error));
    QCOMPARE(readBytes(iniPath()), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"FIRM_SETTINGS.INI"_qs});
}

void TestIniFile::saveOnReadOnlyFileSystemKeepsFile()
{
    // /proc takes no new files, not even from root: the replacement cannot be made there.
    const QString path = u"/proc/version"_qs;
    if (!QFileInfo(path).isFile())
        QSKIP("no /proc on this system");
    const QByteArray before = readBytes(path);
    IniFile ini(path);
    ini.writeString(u"a"_qs, u"k"_qs, u"v"_qs);
    QVERIFY(!ini.save());
    QCOMPARE(readBytes(path), before);
}

void TestIniFile::fullDiskDuringSaveKeepsOldFile()
{
    const QString prlimit = QStandardPaths::findExecutable(u"prlimit"_qs);
    QVERIFY2(!prlimit.isEmpty(), "prlimit (util-linux) is needed");
    QByteArray before("; firms\n[a]\nk=1\n");
    before += QByteArray(2000, 'z') + "=filler\n";
    QVERIFY(writeBytes(iniPath(), before));

    // The file size limit stands in for a full disk: writes past it fail with EFBIG.
    QProcess p;
    p.start(prlimit, {u"--fsize=8192"_qs, u"--"_qs, u"/bin/sh"_qs, u"-c"_qs,
                      u"trap '' XFSZ; exec \"$0\" \"$@\""_qs, QStringLiteral(TAMBLIN_SAVE_HELPER),
                      iniPath(), u"a"_qs, u"k"_qs, u"100000"_qs});
    QVERIFY2(p.waitForFinished(60000), "the save helper under prlimit did not end within 60 s");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("failed\n"));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(readBytes(iniPath()), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"FIRM_SETTINGS.INI"_qs});

    // The same save without the limit goes through, so the limit was what stopped it.
    p.start(QStringLiteral(TAMBLIN_SAVE_HELPER), {iniPath(), u"a"_qs, u"k"_qs, u"100000"_qs});
    QVERIFY2(p.waitForFinished(60000), "the save helper did not end within 60 s");
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(IniFile(iniPath()).readString(u"a"_qs, u"k"_qs, QString()).size(), 100000);
}

void TestIniFile::killedDuringSaveKeepsOldFile()
{
    const QString prlimit = QStandardPaths::findExecutable(u"prlimit"_qs);
    QVERIFY2(!prlimit.isEmpty(), "prlimit (util-linux) is needed");
    const QByteArray before("[a]\nk=1\n[b]\nm=2\n");
    QVERIFY(writeBytes(iniPath(), before));

    // Crossing the limit without handling SIGXFSZ kills the writer in the middle of the write.
    QProcess p;
    p.start(prlimit, {u"--fsize=4096"_qs, u"--"_qs, QStringLiteral(TAMBLIN_SAVE_HELPER), iniPath(),
                      u"a"_qs, u"k"_qs, u"100000"_qs});
    QVERIFY2(p.waitForFinished(60000), "the save helper under prlimit did not end within 60 s");
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QCOMPARE(readBytes(iniPath()), before);
    QCOMPARE(IniFile(iniPath()).readString(u"b"_qs, u"m"_qs, QString()), u"2"_qs);
}

void TestIniFile::saveLeavesNoStrayFilesAndKeepsPermissions()
{
    QVERIFY(writeBytes(iniPath(), "[a]\nk=1\n"));
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(iniPath(), perms));
    IniFile ini(iniPath());
    ini.writeString(u"a"_qs, u"k"_qs, u"2"_qs);
    QVERIFY(ini.save());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"FIRM_SETTINGS.INI"_qs});
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                      | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(iniPath()) & mask, perms);
}

void TestIniFile::symlinkedFileIsWrittenThrough()
{
    // An administrator may link one shared firm file into several installs.
    const QString target = m_dir->filePath(u"shared.ini"_qs);
    QVERIFY(writeBytes(target, "[a]\nk=1\n"));
    QVERIFY(QFile::link(target, iniPath()));
    IniFile ini(iniPath());
    QCOMPARE(ini.readString(u"a"_qs, u"k"_qs, QString()), u"1"_qs);
    ini.writeString(u"a"_qs, u"k"_qs, u"2"_qs);
    QVERIFY(ini.save());
    QCOMPARE(QFileInfo(iniPath()).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(readBytes(target), QByteArray("[a]\nk=2\n"));
}

void TestIniFile::pipeInPlaceOfFileNeverBlocks()
{
    const QString mkfifo = QStandardPaths::findExecutable(u"mkfifo"_qs);
    QVERIFY2(!mkfifo.isEmpty(), "mkfifo (coreutils) is needed");
    QCOMPARE(QProcess::execute(mkfifo, {iniPath()}), 0);
    // Opening a pipe with no writer would wait forever; it must read as nothing instead.
    IniFile ini(iniPath());
    QVERIFY(ini.sections().isEmpty());
    ini.writeString(u"a"_qs, u"k"_qs, u"v"_qs);
    QVERIFY(!ini.save());
    QVERIFY(!QFileInfo(iniPath()).isFile());
}

void TestIniFile::badInput_data()
{
    QTest::addColumn<QByteArray>("content");

    QRandomGenerator gen(20160101);
    QByteArray random(256 * 1024, '\0');
    for (char &c : random)
        c = char(gen.bounded(256));
    QTest::newRow("random binary") << random;
    QTest::newRow("one 4 MiB line") << QByteArray(4 * 1024 * 1024, 'q');
    QTest::newRow("huge key and value")
        << QByteArray("[s]\n" + QByteArray(1024 * 1024, 'k') + "=" + QByteArray(1024 * 1024, 'v'));
    QTest::newRow("brackets only") << QByteArray(100000, '[');
    QTest::newRow("closing brackets only") << QByteArray(100000, ']');
    QTest::newRow("equals only") << QByteArray(100000, '=');
    QTest::newRow("line breaks only") << QByteArray(100000, '\n');
    QTest::newRow("carriage returns only") << QByteArray(100000, '\r');
    QTest::newRow("nul bytes") << QByteArray("[s]\0\nk\0=v\0\n\0\0\0", 14);
    QTest::newRow("invalid utf-8 names")
        << QByteArray("[\xff\xfe]\n\xc3=\xe2\x82\n[\xed\xa0\x80]\nk=v\n");
    QTest::newRow("lines without '='") << QByteArray("just words\nmore words\n[s]\nno value\n");
}

void TestIniFile::badInput()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeBytes(iniPath(), content));
    {
        IniFile ini(iniPath());
        const QStringList names = ini.sections();
        for (const QString &name : names)
            QVERIFY(ini.sectionExists(name));
        QCOMPARE(ini.readString(u"new"_qs, u"k"_qs, u"<def>"_qs), u"<def>"_qs);
        ini.writeString(u"new"_qs, u"k"_qs, u"v"_qs);
        QVERIFY(ini.save());
    }
    const QByteArray after = readBytes(iniPath());
    QVERIFY2(after.startsWith(content), "the original bytes must survive a write");
    QCOMPARE(IniFile(iniPath()).readString(u"NEW"_qs, u"K"_qs, QString()), u"v"_qs);
}

void TestIniFile::longValueReadsWhole()
{
    const QByteArray value(3 * 1024 * 1024, 'a');
    QVERIFY(writeBytes(iniPath(), "[s]\nk=" + value + "\nnext=1\n"));
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString(u"s"_qs, u"k"_qs, QString()).toLatin1(), value);
    QCOMPARE(ini.readInteger(u"s"_qs, u"next"_qs, 0), 1);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
