// LoadCSV and LoadTXT (readCSVRows / readTXTRows) with every code page setting.
#include "FuzzTarget.h"

#include "platform/CodePage.h"
#include "tablefiles/CsvRead.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QFile>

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

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = fuzzScratchPath(QStringLiteral("rows.txt"));
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    CodePage::setCodePage(codePages.at((data[0] >> 1) % codePages.size()));
    QuietInteraction ui;
    static const LanguageTable lng = [] {
        LanguageTable t;
        t.load(QStringLiteral("uk"));
        return t;
    }();
    const qsizetype lines = splitLines(CodePage::toUnicode(bytes)).size();
    if (data[0] & 1) {
        const QList<QueryRow> rows = readTXTRows(path, lng, ui);
        FUZZ_CHECK(rows.size() <= lines);
    } else {
        const QList<QueryRow> rows = readCSVRows(path, lng, ui);
        FUZZ_CHECK(rows.size() <= lines);
    }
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
    for (int mode = 0; mode < 16; ++mode)
        seeds.append(char(mode) + files.at(mode % files.size()));
    return seeds;
}
