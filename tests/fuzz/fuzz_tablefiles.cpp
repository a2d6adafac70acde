// LoadCSV and LoadTXT (readCSVRows / readTXTRows) with every code page setting. Property: the
// rows equal a second reading of the same bytes decoded whole, split at line ends and cut at
// ";" by QString's own functions. The first byte picks the reader, the code page and whether the
// input is repeated past the size the readers decode in one piece.
#include "FuzzTarget.h"

#include "platform/base/CodePage.h"
#include "tablefiles/CsvRead.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class QuietInteraction : public Interaction
{
public:
    DialogButton showMyDialog(const QString &, const QString &, DialogKind, DialogButtons, QObject *) override
    {
        return DialogButton::OK;
    }
    void showMarquee(const QString &) override {}
    void hideMarquee() override {}
    void processEvents() override {}
    void sleep(int) override {}
};

const QStringList codePages{QStringLiteral("windows-1251"), QStringLiteral("UTF-8"), QStringLiteral("windows-1252"),
                            QStringLiteral("IBM866"), QStringLiteral("KOI8-U"), QStringLiteral("ISO-8859-5"),
                            QString(), QStringLiteral("no such code page")};

// The file decoded whole; CR LF, LF and CR end a line, and a line end at the very end makes no
// empty last line.
QStringList linesOf(const QByteArray &bytes)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = CodePage::toUnicode(bytes).split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<QueryRow> csvRows(const QByteArray &bytes)
{
    QList<QueryRow> rows;
    for (const QString &line : linesOf(bytes)) {
        const QStringList f = line.split(u';');
        rows.append({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)});
    }
    return rows;
}

QList<QueryRow> txtRows(const QByteArray &bytes)
{
    QList<QueryRow> rows;
    for (QString line : linesOf(bytes)) {
        line.remove(u' ');
        if (!line.isEmpty())
            rows.append({line, {}, {}, {}, {}});
    }
    return rows;
}

// Past the 64 KiB the readers decode at a time, so the cut between pieces falls inside it.
constexpr qsizetype repeatedSize = 150 * 1024;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = fuzzScratchPath(QStringLiteral("rows.txt"));
    QByteArray bytes = fuzzBytes(data + 1, size - 1);
    if ((data[0] & 0x10) && !bytes.isEmpty())
        bytes = bytes.repeated(repeatedSize / bytes.size() + 1);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    CodePage::setCodePage(codePages.at((data[0] >> 1) & 7));
    QuietInteraction ui;
    static const LanguageTable lng = [] {
        LanguageTable t;
        t.load(QStringLiteral("uk"));
        return t;
    }();
    if (data[0] & 1)
        FUZZ_CHECK(readTXTRows(path, lng, ui) == txtRows(bytes));
    else
        FUZZ_CHECK(readCSVRows(path, lng, ui) == csvRows(bytes));
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    QList<QByteArray> seeds;
    const QList<QByteArray> files{
        "12345678;1234567890;;01.01.2016;31.12.2016\r\n87654321;;;;\r\n",
        "\xAA\xC4\xD0\xCF\xCE\xD3 1234-5678\r\n 8765 4321 \r\n5.1.2016\r\n\t\r\n   \r\n",
        "a;b;c;d;e;f;g\n\n;;\r",
        "\xef\xbb\xbf\xd0\x84\xd0\x94\xd0\xa0\xd0\x9f\xd0\x9e\xd0\xa3;1\n",
        "",
    };
    for (int mode = 0; mode < 32; ++mode)
        seeds.append(char(mode) + files.at(mode % files.size()));
    return seeds;
}
