// The INI reader and writer. Property: writing one key changes only the line of that key (or
// adds it, with its section header when the section is new); every other line, terminators
// included, stays byte for byte, and the key reads back.
#include "FuzzTarget.h"

#include "settings/IniFile.h"

#include <QFile>

namespace {

const QStringList keys{QStringLiteral("Left"), QStringLiteral("k"), QStringLiteral("Medoc_baza"),
                       QStringLiteral("Новий ключ")};
const QString value = QStringLiteral("v=1;ї [x]");

struct Line
{
    QByteArray text;
    QByteArray eol;
    bool operator==(const Line &) const = default;
};

QList<Line> linesOf(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            lines.append({bytes.mid(start), QByteArray()});
            break;
        }
        Line line{bytes.mid(start, end - start), "\n"};
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.eol = "\r\n";
        }
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

QString folded(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// Lines the write may touch: any line of that key (in whatever section) and headers of that name.
// A byte order mark in front of a line's text (the file's start, or files run together) is no
// part of a name.
bool touchable(const Line &line, const QString &section, const QString &key)
{
    QByteArray text = line.text.trimmed();
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.mid(3).trimmed();
    if (text.startsWith('[') && folded(QString::fromUtf8(text)).contains(folded(section)))
        return true;
    const qsizetype eq = text.indexOf('=');
    return eq > 0 && folded(QString::fromUtf8(text.left(eq).trimmed())) == folded(key);
}


}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 choice = data[0];
    const QByteArray before = fuzzBytes(data + 1, size - 1);
    const QString path = fuzzScratchPath(QStringLiteral("FIRM_SETTINGS.INI"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(before) != before.size())
            std::abort();
    }
    IniFile ini(path);
    const QStringList sections = ini.sections();
    for (const QString &s : sections)
        for (const QString &k : keys)
            (void)ini.readString(s, k, QString());
    QString section = QStringLiteral("Фірма");
    if (!sections.isEmpty() && (choice & 0x80) == 0)
        section = sections.at((choice & 0x7f) % sections.size());
    const QString key = keys.at((choice >> 2) % keys.size());
    // Names the writer cannot store as they are (line breaks, brackets) are not this property's.
    if (section.isEmpty() || section.contains(u'\n') || section.contains(u'\r') || section.contains(u']'))
        return 0;
    ini.writeString(section, key, value);
    if (!ini.save())
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray after = f.readAll();

    const auto untouched = [&](QList<Line> lines, int &removed) {
        removed = int(lines.removeIf([&](const Line &l) { return touchable(l, section, key); }));
        return lines;
    };
    int removedOld = 0, removedNow = 0;
    const QList<Line> old = untouched(linesOf(before), removedOld);
    const QList<Line> now = untouched(linesOf(after), removedNow);
    FUZZ_CHECK(old.size() == now.size());
    for (qsizetype i = 0; i < old.size(); ++i) {
        // The file's last line, when it had no terminator, may gain one as lines go after it:
        // its bytes stay, followed by a line end (a CR it ended with then reads as part of it).
        if (i == old.size() - 1 && old.at(i).eol.isEmpty()) {
            const QByteArray bytes = now.at(i).text + now.at(i).eol;
            FUZZ_CHECK(bytes.startsWith(old.at(i).text));
            const QByteArray rest = bytes.mid(old.at(i).text.size());
            FUZZ_CHECK(rest.isEmpty() || rest == "\n" || rest == "\r\n");
            continue;
        }
        FUZZ_CHECK(old.at(i) == now.at(i));
    }
    FUZZ_CHECK(removedNow - removedOld <= 2 && removedNow >= removedOld);
    FUZZ_CHECK(IniFile(path).readString(section, key, QString()) == value);
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {
        QByteArray("\x00", 1) + "[FormGovQry]\nLeft=10\nTop=20\n",
        QByteArray("\x04") + "; comment\r\n[Form1]\r\nDbPassword=x\r\n\r\n[FormGovQry]\r\nLeft=-1\r\n",
        QByteArray("\x08") + "[ТОВ \"Ромашка\"]\nEDRPOU=12345678\nMedoc_baza=C:\\ZVIT.FDB\n[Інша]\nk=1",
        QByteArray("\x81") + "no section line\nk=orphan\n[a]\n k = spaced \n[A]\nk=dup\n",
        QByteArray("\x0c") + "\xef\xbb\xbf[a]\nk=1\n",
        QByteArray("\x02") + "[a]\rk=1\r[b]\r\n",
        QByteArray("\x80"),
        QByteArray("\x01") + "[a\nk=1\n[]\n=x\n[b]]\nk==\n",
    };
}
