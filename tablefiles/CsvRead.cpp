#include "tablefiles/CsvRead.h"

#include "platform/base/CodePage.h"
#include "platform/base/TamblinError.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

// Decoding and cutting go piece by piece, with event-loop passes between the pieces, so even
// a large file never holds the window for long.
constexpr qsizetype ChunkBytes = 64 * 1024;

QByteArray readFileBytes(const QString &fileName, const LanguageTable &lng)
{
    if (QFileInfo(fileName).isDir())
        throw TamblinError(lng.lngFileIsFolder.arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TamblinError(lng.lngFileOpenFailed.arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TamblinError(lng.lngFileReadFailed.arg(fileName, file.errorString()));
    return bytes;
}

// Calls onLine for every line of text (see splitLines).
template<typename OnLine>
void forEachLine(QStringView text, OnLine onLine)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            onLine(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        onLine(text.sliced(start));
}

// Where the piece starting at `from` ends: just after the first line break at or past
// from + ChunkBytes (a CR LF pair stays whole), or at the end. The code pages in question
// never use the bytes of CR and LF inside a character, so cutting there is safe.
qsizetype chunkEnd(const QByteArray &bytes, qsizetype from)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = qMin(n, from + ChunkBytes); i < n; ++i) {
        const char c = bytes.at(i);
        if (c == '\n')
            return i + 1;
        if (c == '\r')
            return (i + 1 < n && bytes.at(i + 1) == '\n') ? i + 2 : i + 1;
    }
    return n;
}

// Reads the file and calls onLine for each of its lines, converted from the system code page.
template<typename OnLine>
void forEachFileLine(const QString &fileName, const LanguageTable &lng, Interaction &ui, OnLine onLine)
{
    const QByteArray bytes = readFileBytes(fileName, lng);
    QElapsedTimer sincePump; // not started: the first line is followed by a pump
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype to = chunkEnd(bytes, from);
        // A later piece is decoded from the line break before it, so bytes that look like a byte
        // order mark at its start stay text, as they do anywhere else in the file.
        const qsizetype lead = from > 0 ? 1 : 0;
        const QString text = CodePage::toUnicode(bytes.sliced(from - lead, to - from + lead)).mid(lead);
        pumpWhenDue(sincePump, ui);
        forEachLine(text, [&](QStringView line) {
            onLine(line);
            pumpWhenDue(sincePump, ui);
        });
        from = to;
    }
}

// Cuts a line at every ";": neighbouring separators give an empty piece between them, a
// separator at the end gives none after it; pieces past the fifth are dropped.
QueryRow cutCsvLine(QStringView line)
{
    QString pieces[5];
    int count = 0;
    qsizetype start = 0;
    while (count < 5) {
        const qsizetype sep = line.indexOf(u';', start);
        if (sep < 0) {
            // Text after the last separator; nothing when the line ended with one.
            if (start < line.size() || count == 0)
                pieces[count] = line.sliced(start).toString();
            break;
        }
        pieces[count++] = line.sliced(start, sep - start).toString();
        start = sep + 1;
    }
    return {pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]};
}

} // namespace

QList<QString> splitLines(const QString &text)
{
    QList<QString> lines;
    forEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QList<QueryRow> readCSVRows(const QString &fileName, const LanguageTable &lng, Interaction &ui)
{
    QList<QueryRow> rows;
    forEachFileLine(fileName, lng, ui, [&](QStringView line) { rows.append(cutCsvLine(line)); });
    return rows;
}

QList<QueryRow> readTXTRows(const QString &fileName, const LanguageTable &lng, Interaction &ui)
{
    QList<QueryRow> rows;
    forEachFileLine(fileName, lng, ui, [&](QStringView line) {
        // Only the plain space goes; a tab stays in the code.
        QString code = line.toString();
        code.remove(u' ');
        if (!code.isEmpty())
            rows.append({code, {}, {}, {}, {}});
    });
    return rows;
}
