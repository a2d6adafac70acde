#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Spreadsheet fixtures made at test time by LibreOffice itself from text: `soffice --headless
// --convert-to`, with a profile folder of this test process (never shared with another test),
// in the Ukrainian locale of the accountants' offices. The Windows build under wine starts
// Debian's office through the Linux shell (sandbox/excel/LinuxOffice.h).
// Bounded: an office that does not finish in time is killed. Returns the converted file, or an
// empty text with *error naming what failed or hung.
QString ConvertWithOffice(const QString &sourceFile, const QString &targetFormat,
                          const QString &outFolder, const QString &inputFilter, QString *error,
                          int timeoutMs = 120000);

// One entry of a zip package written by WritePackage: stored, or deflated (deflate), and
// claiming claimedSize bytes unpacked where that is set (a package that lies about itself).
struct PackageEntry
{
    QString name;
    QByteArray data;
    bool deflate = false;
    qint64 claimedSize = -1;
};
bool WritePackage(const QString &fileName, const QList<PackageEntry> &entries, QString *error);

// A workbook as Excel writes one (Office Open XML), from its parts' texts (path inside the
// package, content), packed by the test itself without compression. False with *error when the
// file cannot be written.
bool WriteWorkbookPackage(const QString &fileName, const QList<QPair<QString, QByteArray>> &parts, QString *error);

// A flat ODF sheet (".fods", opened by LibreOffice as it is) of `rows` × `columns` cells that holds
// `first` in A1, `last` in the last cell and nothing between: repeated rows and cells keep the
// file a few hundred bytes however far the used area runs. rows >= 3, columns >= 2.
QByteArray SheetWithFarMark(int rows, int columns, const QString &first, const QString &last);

// Running processes whose command line names the folder: an office whose profile lies in it.
// Linux only (read from /proc); empty elsewhere.
QList<qint64> ProcessesNaming(const QString &folder);
