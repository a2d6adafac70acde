#pragma once

// What the direct-read benchmark asks of the system it runs on: one file per system, chosen by
// CMake (DirectReadPosix.cpp on Linux; DirectReadWin.cpp for the Windows build, which runs under
// wine and reaches Debian's LibreOffice through the Linux shell).

#include "tablefiles/SpreadsheetImport.h"

#include <QString>

namespace DirectReadSystem {

// Where the figures were taken, for their names: empty on Linux, " under wine" or " on Windows".
QString where();

// The office whose import the direct reader is measured against, and its name in the figures:
// LibreOffice on Linux; Excel for the Windows build (under wine the stand-in).
SpreadsheetApp office();
QString officeName();

// big.<format> beside big.csv (";"-separated UTF-8), made by a separate soffice --convert-to with
// its own profile folder. Empty, with a word on stderr, when it failed or hung.
QString makeSheet(const QString &csv, const QString &format, const QString &profile);

// The peer: the seconds a separate soffice takes to convert file to CSV into outDir
// (soffice --convert-to csv, its profile already used once). -1, with a word on stderr, when it
// failed or hung.
double sofficeToCsvSeconds(const QString &file, const QString &profile, const QString &outDir);

// A line on what the system adds to the soffice figures (under wine: the Linux shell's start and
// end as seen from wine); empty where nothing.
QString sofficeOverhead();

// Processor seconds this process has used, all its threads.
double processorSeconds();

// This process's memory in bytes: resident now, and the most it had resident so far. -1 when
// the system does not say.
qint64 residentBytes();
qint64 peakResidentBytes();
// Sets the peak back to what is resident now. False where the system keeps a peak that cannot be
// set back (Windows): then a step's peak is exact only when it rises above the process's start.
bool resetPeak();

}
