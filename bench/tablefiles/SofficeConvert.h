#pragma once

#include <QDir>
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
