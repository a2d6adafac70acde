#include "bench/tablefiles/DirectReadSystem.h"

#include "platform/base/UnderWine.h"
#include "support/LinuxShell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

#include <windows.h>
#include <psapi.h>

namespace {

// Both offices' conversions are bounded on the Linux side too, so that none is left running.
constexpr int officeSeconds = 300;

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// soffice --convert-to as the Linux benchmark runs it. The locale is pinned to the one the Linux
// benchmark runs in (wine's is Ukrainian), since it decides whether "01.02.2016" becomes a date
// or stays a text, and the two benchmarks are to read the same sheets.
// Empty, with a word on stderr, when a name has no Linux form.
QString sofficeCommand(const QString &profile, const QString &infilter, const QString &format, const QString &outDir,
                       const QString &input)
{
    const QString unixProfile = LinuxShell::unixPath(profile);
    const QString unixOut = LinuxShell::unixPath(outDir);
    const QString unixInput = LinuxShell::unixPath(input);
    if (unixProfile.isEmpty() || unixOut.isEmpty() || unixInput.isEmpty()) {
        std::fprintf(stderr, "no Linux name for %s, %s or %s: soffice runs only under wine\n", qPrintable(profile),
                     qPrintable(outDir), qPrintable(input));
        return {};
    }
    QString command = QStringLiteral("export LC_ALL=C.UTF-8 LANG=C.UTF-8; timeout -k 5 %1 soffice "
                                     "-env:UserInstallation=%2 --headless")
                          .arg(officeSeconds)
                          .arg(shellQuoted(QStringLiteral("file://") + unixProfile));
    if (!infilter.isEmpty())
        command += QStringLiteral(" --infilter=") + shellQuoted(infilter);
    return command + QStringLiteral(" --convert-to %1 --outdir %2 %3")
                         .arg(shellQuoted(format), shellQuoted(unixOut), shellQuoted(unixInput));
}

// Runs the command through the Linux shell; its seconds from the start to its end seen here, or
// -1 (with what it said on stderr) when it failed, hung, or made no `made`.
double runSoffice(const QString &command, const QString &made)
{
    QElapsedTimer clock;
    clock.start();
    LinuxShell shell;
    if (!shell.start(command) || !shell.waitForFinished((officeSeconds + 30) * 1000)) {
        std::fprintf(stderr, "%s\n", qPrintable(shell.errorString()));
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (shell.exitCode() != 0 || !QFileInfo::exists(made)) {
        std::fprintf(stderr, "%s ended with %d and made no %s: %s\n", qPrintable(command), shell.exitCode(),
                     qPrintable(made), shell.output().constData());
        return -1;
    }
    return seconds;
}

PROCESS_MEMORY_COUNTERS memoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        counters.cb = 0;
    return counters;
}

double secondsOf(const FILETIME &time)
{
    return ((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
}

}

namespace DirectReadSystem {

QString where()
{
    return runningUnderWine() ? QStringLiteral(" under wine") : QStringLiteral(" on Windows");
}

SpreadsheetApp office()
{
    return SpreadsheetApp::Excel;
}

QString officeName()
{
    return runningUnderWine() ? QStringLiteral("the Excel stand-in") : QStringLiteral("Excel");
}

QString makeSheet(const QString &csv, const QString &format, const QString &profile)
{
    const QString folder = QFileInfo(csv).absolutePath();
    const QString made = QDir(folder).filePath(QFileInfo(csv).completeBaseName() + QLatin1Char('.') + format);
    const QString command = sofficeCommand(profile, QStringLiteral("CSV:59,34,76,1"), format, folder, csv);
    return !command.isEmpty() && runSoffice(command, made) >= 0 ? made : QString();
}

double sofficeToCsvSeconds(const QString &file, const QString &profile, const QString &outDir)
{
    QDir().mkpath(outDir);
    const QString command = sofficeCommand(profile, {}, QStringLiteral("csv"), outDir, file);
    return command.isEmpty() ? -1 : runSoffice(command, QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv")));
}

QString sofficeOverhead()
{
    QElapsedTimer clock;
    clock.start();
    LinuxShell shell;
    if (!shell.start(QStringLiteral("true")) || !shell.waitForFinished(60000) || shell.exitCode() != 0)
        return QStringLiteral("the Linux shell did not run a command: %1").arg(shell.errorString());
    return QStringLiteral("each soffice figure holds the Linux shell's start and end as seen from wine: %1 s for a shell "
                          "that runs nothing").arg(clock.nsecsElapsed() / 1e9, 0, 'f', 3);
}

double processorSeconds()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    return secondsOf(kernel) + secondsOf(user);
}

qint64 residentBytes()
{
    const PROCESS_MEMORY_COUNTERS counters = memoryCounters();
    return counters.cb ? qint64(counters.WorkingSetSize) : -1;
}

qint64 peakResidentBytes()
{
    const PROCESS_MEMORY_COUNTERS counters = memoryCounters();
    return counters.cb ? qint64(counters.PeakWorkingSetSize) : -1;
}

bool resetPeak()
{
    return false;
}

}
