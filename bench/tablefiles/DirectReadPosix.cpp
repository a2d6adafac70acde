#include "bench/tablefiles/DirectReadSystem.h"

#include "bench/tablefiles/SofficeConvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Kilobytes of the process's resident set: now (VmRSS) or at its peak (VmHWM).
qint64 residentKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').constFirst().toLongLong();
    return -1;
}

qint64 bytesOf(qint64 kb)
{
    return kb < 0 ? -1 : kb * 1024;
}

}

namespace DirectReadSystem {

QString where()
{
    return {};
}

SpreadsheetApp office()
{
    return SpreadsheetApp::LibreOffice;
}

QString officeName()
{
    return QStringLiteral("LibreOffice");
}

QString makeSheet(const QString &csv, const QString &format, const QString &profile)
{
    const QString made = convertWithSoffice(csv, format, profile, QFileInfo(csv).absolutePath());
    if (made.isEmpty() || QFileInfo::exists(made))
        return made;
    std::fprintf(stderr, "soffice --convert-to %s made no %s\n", qPrintable(format), qPrintable(made));
    return {};
}

double sofficeToCsvSeconds(const QString &file, const QString &profile, const QString &outDir)
{
    return sofficeConvertSeconds(file, QStringLiteral("csv"), profile, outDir);
}

QString sofficeOverhead()
{
    return {};
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 residentBytes()
{
    return bytesOf(residentKb("VmRSS:"));
}

qint64 peakResidentBytes()
{
    return bytesOf(residentKb("VmHWM:"));
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

}
