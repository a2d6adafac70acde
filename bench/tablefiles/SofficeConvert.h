#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstdio>

// The benchmarks' sheets: big.csv (";"-separated, UTF-8) turned into big.<format> by a separate
// soffice with its own profile. Empty when it hung (killed after 300 s).
inline QString convertWithSoffice(const QString &csv, const QString &format, const QString &profile,
                                  const QString &outDir)
{
    QProcess p;
    p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                        QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,76,1"),
                                        QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, csv});
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        std::fprintf(stderr, "soffice --convert-to %s hung for 300 s and was killed\n", qPrintable(format));
        return {};
    }
    return QDir(outDir).filePath(QStringLiteral("big.") + format);
}

// The peer of an import or export: the seconds a separate soffice takes to convert the same file
// with LibreOffice's own filters (--convert-to), its start with an already used profile included.
// -1 (with a word on stderr) when it failed or hung (killed after 300 s).
inline double sofficeConvertSeconds(const QString &input, const QString &format, const QString &profile,
                                    const QString &outDir, const QString &infilter = {})
{
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                     QStringLiteral("--headless")};
    if (!infilter.isEmpty())
        args << QStringLiteral("--infilter=") + infilter;
    args << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << outDir << input;
    QDir().mkpath(outDir);
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.start(QStringLiteral("soffice"), args);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        std::fprintf(stderr, "soffice --convert-to %s of %s hung for 300 s and was killed\n", qPrintable(format),
                     qPrintable(input));
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const QString output = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.')
                                                 + format.section(QLatin1Char(':'), 0, 0));
    if (p.exitCode() != 0 || !QFileInfo::exists(output)) {
        std::fprintf(stderr, "soffice --convert-to %s of %s failed: %s\n", qPrintable(format), qPrintable(input),
                     p.readAllStandardError().constData());
        return -1;
    }
    return seconds;
}
