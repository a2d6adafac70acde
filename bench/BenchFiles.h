#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>

// The sheet the spreadsheet benchmarks read: rows of eight ';'-separated columns (codes, a
// Cyrillic text, dates). False when it could not be written whole.
inline bool writeBenchSheetCsv(const QString &path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    for (int r = 0; r < rows; ++r)
        out << QStringLiteral("%1;%2;Київ %3;01.02.2016;31.12.2016;x%3;y%3;z%3\n")
                   .arg(10000000 + r).arg(1000000000LL + r).arg(r);
    out.flush();
    return out.status() == QTextStream::Ok && f.flush();
}
