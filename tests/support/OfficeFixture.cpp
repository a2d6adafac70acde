#include "OfficeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

QString ConvertWithOffice(const QString &sourceFile, const QString &targetFormat,
                          const QString &outFolder, const QString &inputFilter, QString *error,
                          int timeoutMs)
{
    static QTemporaryDir profile;   // one per test process, removed when it ends
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *error = QStringLiteral("soffice is not installed (scripts/setup-debian.sh)");
        return {};
    }
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!inputFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inputFilter;
    args << QStringLiteral("--convert-to") << targetFormat << QStringLiteral("--outdir") << outFolder << sourceFile;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(soffice, args);
    const QString what = QStringLiteral("soffice --convert-to %1 %2").arg(targetFormat, QFileInfo(sourceFile).fileName());
    if (!office.waitForStarted(10000)) {
        *error = what + QStringLiteral(" did not start");
        return {};
    }
    if (!office.waitForFinished(timeoutMs)) {
        office.kill();
        office.waitForFinished(5000);
        *error = what + QStringLiteral(" hung for %1 s and was killed").arg(timeoutMs / 1000);
        return {};
    }
    const QString extension = targetFormat.section(QLatin1Char(':'), 0, 0);
    const QString target = QDir(outFolder).filePath(QFileInfo(sourceFile).completeBaseName() + QLatin1Char('.') + extension);
    if (office.exitCode() != 0 || !QFileInfo::exists(target)) {
        *error = what + QStringLiteral(" failed: ") + QString::fromLocal8Bit(office.readAll());
        return {};
    }
    return target;
}
