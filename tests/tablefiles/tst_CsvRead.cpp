#include "tablefiles/CsvRead.h"

#include "platform/base/CodePage.h"
#include "platform/base/TamblinError.h"
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Rows = QList<QueryRow>;
Q_DECLARE_METATYPE(Rows)

namespace {

QueryRow row(const QString &a, const QString &b = {}, const QString &c = {},
             const QString &d = {}, const QString &e = {})
{
    return {a, b, c, d, e};
}

QStringList gridRow(const StringGridModel &m, int r)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.cell(r, c);
    return out;
}

QString printable(const QueryRow &r)
{
    return QStringList{r.edrpou, r.inn, r.certNumber, r.dateFrom, r.dateTo}.join(QLatin1Char('|'));
}

QString withNul(const char *before, const char *after)
{
    return QString::fromLatin1(before) + QChar(0) + QString::fromLatin1(after);
}

} // namespace

class TestCsvRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void splitLines_data();
    void splitLines();
    void readCsv_data();
    void readCsv();
    void readTxt_data();
    void readTxt();
    void undefinedCodePageByteStaysInItsField();
    void oneMegabyteLine();
    void loadCsvReplacesRowsAndGrid();
    void loadTxtReplacesRowsAndGrid();
    void emptyFileLeavesEmptyGrid_data();
    void emptyFileLeavesEmptyGrid();
    void unreadableFileThrowsAndKeepsEverything_data();
    void unreadableFileThrowsAndKeepsEverything();
    void longFilePumpsWhileReading();
    void largeFileLinesSurviveCuttingIntoPieces_data();
    void largeFileLinesSurviveCuttingIntoPieces();

private:
    QString writeFile(const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_fileNo = 0;
    LanguageTable m_lng;
};

void TestCsvRead::initTestCase()
{
    m_lng.load(QStringLiteral("uk"));
    CodePage::setCodePage(QStringLiteral("windows-1251"));
}

void TestCsvRead::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestCsvRead::writeFile(const QByteArray &bytes)
{
    const QString name = m_dir->filePath(QStringLiteral("rows%1.csv").arg(++m_fileNo));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return name;
}

void TestCsvRead::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line no break") << "a" << QStringList{"a"};
    QTest::newRow("one line LF") << "a\n" << QStringList{"a"};
    QTest::newRow("CRLF") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("CR only") << "a\rb\rc" << QStringList{"a", "b", "c"};
    QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
    QTest::newRow("blank lines inside") << "a\n\n\nb" << QStringList{"a", "", "", "b"};
    QTest::newRow("two breaks at end") << "a\r\n\r\n" << QStringList{"a", ""};
    QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("spaces kept") << " a \n\t" << QStringList{" a ", "\t"};
}

void TestCsvRead::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(::splitLines(text), lines);
}

void TestCsvRead::readCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("full row") << QByteArray("12345678;1234567890;100;01.01.2016;31.01.2016\r\n")
                              << Rows{row("12345678", "1234567890", "100", "01.01.2016", "31.01.2016")};
    QTest::newRow("gap") << QByteArray("123;;456\r\n") << Rows{row("123", "", "456")};
    QTest::newRow("seven fields") << QByteArray("1;2;3;4;5;6;7\r\n") << Rows{row("1", "2", "3", "4", "5")};
    QTest::newRow("no separator") << QByteArray("12345678\r\n") << Rows{row("12345678")};
    QTest::newRow("header line kept")
        << QByteArray("EDRPOU;INN;Cert;From;To\r\n1;2;3;4;5\r\n")
        << Rows{row("EDRPOU", "INN", "Cert", "From", "To"), row("1", "2", "3", "4", "5")};
    QTest::newRow("trailing separator") << QByteArray("1;2;\r\n") << Rows{row("1", "2")};
    QTest::newRow("two trailing separators") << QByteArray("1;2;;\r\n") << Rows{row("1", "2", "")};
    QTest::newRow("five and trailing") << QByteArray("1;2;3;4;5;\r\n") << Rows{row("1", "2", "3", "4", "5")};
    QTest::newRow("separator only") << QByteArray(";\r\n") << Rows{row("")};
    QTest::newRow("no trimming, no quoting")
        << QByteArray(" 1 ;\"2;3\"; x\t\r\n") << Rows{row(" 1 ", "\"2", "3\"", " x\t")};
    QTest::newRow("last line without break") << QByteArray("1;2\r\n3;4") << Rows{row("1", "2"), row("3", "4")};
    QTest::newRow("CR only") << QByteArray("1;2\r3;4\r") << Rows{row("1", "2"), row("3", "4")};
    QTest::newRow("LF only") << QByteArray("1;2\n3;4\n") << Rows{row("1", "2"), row("3", "4")};
    QTest::newRow("CRLF") << QByteArray("1;2\r\n3;4\r\n") << Rows{row("1", "2"), row("3", "4")};
    // An empty line keeps its place as an empty row: row numbers stay line numbers.
    QTest::newRow("empty line inside") << QByteArray("1\r\n\r\n2\r\n") << Rows{row("1"), row(""), row("2")};
    QTest::newRow("empty line at end") << QByteArray("1\r\n\r\n") << Rows{row("1"), row("")};
    QTest::newRow("blank line kept as is") << QByteArray("  \r\n") << Rows{row("  ")};
    QTest::newRow("empty file") << QByteArray() << Rows{};
    QTest::newRow("NUL bytes") << QByteArray("12\0" "34;5\0\r\n6\r\n", 12)
                               << Rows{row(withNul("12", "34"), withNul("5", "")), row("6")};
    QTest::newRow("cyrillic")
        << QByteArray("\xd2\xce\xc2 \"\xc0\xeb\xfc\xf4\xe0\";123\r\n")
        << Rows{row(QStringLiteral("ТОВ \"Альфа\""), "123")};
}

void TestCsvRead::readCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, expected);
    FakeInteraction ui;
    const Rows rows = readCSVRows(writeFile(bytes), m_lng, ui);
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(printable(rows.at(i)), printable(expected.at(i)));
}

void TestCsvRead::readTxt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("codes") << QByteArray("12345678\r\n87654321\r\n") << Rows{row("12345678"), row("87654321")};
    QTest::newRow("spaces around and inside") << QByteArray("  1234 5678  \r\n") << Rows{row("12345678")};
    QTest::newRow("spaces only skipped") << QByteArray("1\r\n    \r\n2\r\n") << Rows{row("1"), row("2")};
    QTest::newRow("empty line skipped") << QByteArray("1\r\n\r\n\r\n2") << Rows{row("1"), row("2")};
    QTest::newRow("tab kept") << QByteArray("12\t34\r\n\t\r\n") << Rows{row("12\t34"), row("\t")};
    QTest::newRow("last line without break") << QByteArray("1\n2") << Rows{row("1"), row("2")};
    QTest::newRow("CR only") << QByteArray("1\r2\r") << Rows{row("1"), row("2")};
    QTest::newRow("separators not cut") << QByteArray("1;2;3\r\n") << Rows{row("1;2;3")};
    QTest::newRow("non-breaking space kept") << QByteArray("1\xa0" "2\r\n") << Rows{row(QStringLiteral("1\u00a02"))};
    QTest::newRow("NUL kept") << QByteArray("1\0" "2\r\n", 5) << Rows{row(withNul("1", "2"))};
    QTest::newRow("cyrillic") << QByteArray("\xca\xee\xe4 1\r\n") << Rows{row(QStringLiteral("Код1"))};
    QTest::newRow("empty file") << QByteArray() << Rows{};
    QTest::newRow("only breaks") << QByteArray("\r\n\r\n\n\r") << Rows{};
}

void TestCsvRead::readTxt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, expected);
    FakeInteraction ui;
    const Rows rows = readTXTRows(writeFile(bytes), m_lng, ui);
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(printable(rows.at(i)), printable(expected.at(i)));
}

void TestCsvRead::undefinedCodePageByteStaysInItsField()
{
    // 0x98 has no character in Windows-1251: whatever it decodes to, it stays inside its
    // field and nothing around it is lost.
    const QByteArray bytes("\xc0\xc1\x98;\xff\xb2\r\n2;\x98\r\n");
    FakeInteraction ui;
    const Rows rows = readCSVRows(writeFile(bytes), m_lng, ui);
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(0).edrpou.startsWith(QStringLiteral("АБ")));
    QCOMPARE(rows.at(0).edrpou.size(), 3);
    QCOMPARE(rows.at(0).inn, QStringLiteral("яІ"));
    QCOMPARE(rows.at(0).certNumber, QString());
    QCOMPARE(rows.at(1).edrpou, QStringLiteral("2"));
    QCOMPARE(rows.at(1).inn, rows.at(0).edrpou.mid(2));
}

void TestCsvRead::oneMegabyteLine()
{
    QByteArray big(1 << 20, '7');
    big[500000] = ';';
    const QByteArray bytes = big + "\r\n1;2\r\n";
    FakeInteraction ui;
    const Rows rows = readCSVRows(writeFile(bytes), m_lng, ui);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).edrpou.size(), 500000);
    QCOMPARE(rows.at(0).inn.size(), (1 << 20) - 500001);
    QCOMPARE(rows.at(0).certNumber, QString());
    QCOMPARE(printable(rows.at(1)), printable(row("1", "2")));

    const Rows txt = readTXTRows(writeFile(QByteArray(1 << 20, '5')), m_lng, ui);
    QCOMPARE(txt.size(), 1);
    QCOMPARE(txt.at(0).edrpou.size(), 1 << 20);
}

void TestCsvRead::loadCsvReplacesRowsAndGrid()
{
    StringGridModel grid({});
    grid.appendRows({{"old1"}, {"old2"}, {"old3"}});
    Rows loaded{row("previous")};
    FakeInteraction ui;
    LoadCSV(writeFile("1;2;3;4;5\r\n6;;7\r\n"), loaded, grid, m_lng, ui);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(printable(loaded.at(1)), printable(row("6", "", "7")));
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(gridRow(grid, 0), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(gridRow(grid, 1), (QStringList{"6", "", "7", "", ""}));
    QVERIFY(ui.pumps >= 1);
}

void TestCsvRead::loadTxtReplacesRowsAndGrid()
{
    StringGridModel grid({});
    grid.appendRows({{"old1"}});
    Rows loaded{row("previous"), row("previous2")};
    FakeInteraction ui;
    LoadTXT(writeFile(" 111 \r\n\r\n222;x\r\n"), loaded, grid, m_lng, ui);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(printable(loaded.at(0)), printable(row("111")));
    QCOMPARE(printable(loaded.at(1)), printable(row("222;x")));
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(gridRow(grid, 0), (QStringList{"111", "", "", "", ""}));
    QCOMPARE(gridRow(grid, 1), (QStringList{"222;x", "", "", "", ""}));
}

void TestCsvRead::emptyFileLeavesEmptyGrid_data()
{
    QTest::addColumn<bool>("csv");
    QTest::newRow("csv") << true;
    QTest::newRow("txt") << false;
}

void TestCsvRead::emptyFileLeavesEmptyGrid()
{
    QFETCH(bool, csv);
    StringGridModel grid({});
    grid.appendRows({{"old1"}, {"old2"}});
    Rows loaded{row("previous")};
    FakeInteraction ui;
    const QString name = writeFile({});
    if (csv)
        LoadCSV(name, loaded, grid, m_lng, ui);
    else
        LoadTXT(name, loaded, grid, m_lng, ui);
    QVERIFY(loaded.isEmpty());
    QCOMPARE(grid.rowCount(), 0);
}

void TestCsvRead::unreadableFileThrowsAndKeepsEverything_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("language");
    QTest::newRow("missing csv") << "missing" << true << "uk";
    QTest::newRow("missing txt, Russian") << "missing" << false << "ru";
    QTest::newRow("folder csv") << "folder" << true << "uk";
    QTest::newRow("folder txt, Russian") << "folder" << false << "ru";
    QTest::newRow("empty name csv") << "emptyname" << true << "uk";
    QTest::newRow("no permission csv") << "noperm" << true << "uk";
    QTest::newRow("no permission txt") << "noperm" << false << "uk";
    // Opens, then fails on the first read: the read error itself must stop the load.
    QTest::newRow("read error csv") << "readerror" << true << "uk";
    QTest::newRow("read error txt, Russian") << "readerror" << false << "ru";
}

void TestCsvRead::unreadableFileThrowsAndKeepsEverything()
{
    QFETCH(QString, kind);
    QFETCH(bool, csv);
    QFETCH(QString, language);
    LanguageTable lng;
    lng.load(language);
    QString name;
    if (kind == QLatin1String("missing")) {
        name = m_dir->filePath(QStringLiteral("nothing-here.csv"));
    } else if (kind == QLatin1String("folder")) {
        name = m_dir->path();
    } else if (kind == QLatin1String("noperm")) {
        // A write-only kernel setting: its permissions hold for every user, root included.
        name = QStringLiteral("/proc/sys/vm/compact_memory");
        QVERIFY2(QFileInfo(name).isFile(), "no write-only kernel setting here");
    } else if (kind == QLatin1String("readerror")) {
        name = QStringLiteral("/proc/self/mem");
        QVERIFY2(QFile::exists(name), "no file here that opens but cannot be read");
    }

    StringGridModel grid({});
    grid.appendRows({{"keep1", "a"}, {"keep2", "b"}});
    Rows loaded{row("previous", "x")};
    FakeInteraction ui;
    bool thrown = false;
    try {
        if (csv)
            LoadCSV(name, loaded, grid, lng, ui);
        else
            LoadTXT(name, loaded, grid, lng, ui);
    } catch (const TamblinError &e) {
        thrown = true;
        // The text of the language up to the system's own reason.
        const QString expected = kind == QLatin1String("folder") ? lng.lngFileIsFolder.arg(name)
                                 : kind == QLatin1String("readerror")
                                     ? lng.lngFileReadFailed.arg(name, QString())
                                     : lng.lngFileOpenFailed.arg(name, QString());
        QVERIFY2(e.message().startsWith(expected), qPrintable(e.message()));
        QVERIFY2(kind == QLatin1String("folder") || e.message().size() > expected.size(), qPrintable(e.message()));
    }
    QVERIFY(thrown);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(printable(loaded.at(0)), printable(row("previous", "x")));
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(gridRow(grid, 0), (QStringList{"keep1", "a", "", "", ""}));
    QCOMPARE(gridRow(grid, 1), (QStringList{"keep2", "b", "", "", ""}));
}

void TestCsvRead::longFilePumpsWhileReading()
{
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += QByteArray::number(10000000 + i) + ";" + QByteArray::number(i)
            + ";;01.01.2016;31.12.2016\r\n";
    StringGridModel grid({});
    Rows loaded;
    FakeInteraction ui;
    LoadCSV(writeFile(bytes), loaded, grid, m_lng, ui);
    QCOMPARE(loaded.size(), 100000);
    QCOMPARE(grid.rowCount(), 100000);
    QCOMPARE(gridRow(grid, 99999), (QStringList{"10099999", "99999", "", "01.01.2016", "31.12.2016"}));
    // At least the pump after the first line and the one after filling the grid.
    QVERIFY(ui.pumps >= 2);
}

void TestCsvRead::largeFileLinesSurviveCuttingIntoPieces_data()
{
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::newRow("CRLF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void TestCsvRead::largeFileLinesSurviveCuttingIntoPieces()
{
    // Lines of every length from 1 to 97 bytes, Cyrillic included, put line breaks at every
    // offset of a large file; no line may be split, merged or lost on the way.
    QFETCH(QByteArray, lineBreak);
    QByteArray bytes;
    Rows expected;
    const QByteArray letters("\xc0\xc1\xc2;0123456789;");
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
        const int length = 1 + i % 97;
        QByteArray line;
        for (int k = 0; k < length; ++k)
            line += letters.at((i + k) % letters.size());
        if (i % 1000 == 999)
            line.clear(); // an empty line now and then
        bytes += line + lineBreak;
        QStringList fields = CodePage::toUnicode(line).split(u';');
        if (fields.size() > 1 && fields.last().isEmpty())
            fields.removeLast();
        while (fields.size() < 5)
            fields.append(QString());
        expected.append(row(fields[0], fields[1], fields[2], fields[3], fields[4]));
    }
    FakeInteraction ui;
    const Rows rows = readCSVRows(writeFile(bytes), m_lng, ui);
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        if (printable(rows.at(i)) != printable(expected.at(i)))
            QFAIL(qPrintable(QStringLiteral("line %1: %2 instead of %3")
                                 .arg(i + 1).arg(printable(rows.at(i)), printable(expected.at(i)))));
    const Rows codes = readTXTRows(writeFile(bytes), m_lng, ui);
    QCOMPARE(codes.size(), expected.size() - expected.size() / 1000);
}

QTEST_GUILESS_MAIN(TestCsvRead)
#include "tst_CsvRead.moc"
