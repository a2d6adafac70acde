#include "tablefiles/CsvRead.h"

#include "platform/CodePage.h"
#include "platform/TamblinError.h"
#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "ui/Interaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

// The whole file, converted from the system code page.
QString readFileText(const QString &fileName)
{
    if (QFileInfo(fileName).isDir())
        throw TamblinError(QStringLiteral("Не вдалося відкрити файл \"%1\": це папка")
                               .arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TamblinError(QStringLiteral("Не вдалося відкрити файл \"%1\": %2")
                               .arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TamblinError(QStringLiteral("Не вдалося прочитати файл \"%1\": %2")
                               .arg(fileName, file.errorString()));
    return CodePage::toUnicode(bytes);
}

// Cuts a line at every ";": neighbouring separators give an empty piece between them, a
// separator at the end gives none after it; pieces past the fifth are dropped.
QueryRow cutCsvLine(QStringView line)
{
    QString pieces[5];
    int count = 0;
    qsizetype start = 0;
    while (count < 5) {
        const qsizetype sep = line.indexOf(QLatin1Char(';'), start);
        if (sep < 0) {
            // Text after the last separator; nothing when the line ended with one.
            if (start < line.size() || count == 0)
                pieces[count] = line.mid(start).toString();
            break;
        }
        pieces[count++] = line.mid(start, sep - start).toString();
        start = sep + 1;
    }
    return {pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]};
}

} // namespace

QList<QString> SplitLines(const QString &text)
{
    QList<QString> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QList<QueryRow> ReadCSVRows(const QString &fileName, Interaction &ui)
{
    const QList<QString> lines = SplitLines(readFileText(fileName));
    QList<QueryRow> rows;
    rows.reserve(lines.size());
    QElapsedTimer sincePump; // not started: the first line is followed by a pump
    for (const QString &line : lines) {
        rows.append(cutCsvLine(line));
        PumpWhenDue(sincePump, ui);
    }
    return rows;
}

QList<QueryRow> ReadTXTRows(const QString &fileName, Interaction &ui)
{
    const QList<QString> lines = SplitLines(readFileText(fileName));
    QList<QueryRow> rows;
    QElapsedTimer sincePump; // not started: the first line is followed by a pump
    for (const QString &line : lines) {
        // Only the plain space goes; a tab stays part of the code.
        QString code = line;
        code.remove(QLatin1Char(' '));
        if (!code.isEmpty())
            rows.append({code, {}, {}, {}, {}});
        PumpWhenDue(sincePump, ui);
    }
    return rows;
}

void LoadCSV(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             Interaction &ui)
{
    QList<QueryRow> rows = ReadCSVRows(fileName, ui);
    loadedRows = std::move(rows);
    loadkg1(grid, loadedRows, ui);
}

void LoadTXT(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             Interaction &ui)
{
    QList<QueryRow> rows = ReadTXTRows(fileName, ui);
    loadedRows = std::move(rows);
    loadkg1(grid, loadedRows, ui);
}
