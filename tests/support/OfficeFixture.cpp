#include "OfficeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    // Fixtures are made as an accountant's office makes them: in the Ukrainian locale.
    const QString settings = QDir(profile.path()).filePath(QStringLiteral("user/registrymodifications.xcu"));
    if (!QFileInfo::exists(settings)) {
        QDir().mkpath(QFileInfo(settings).absolutePath());
        QFile f(settings);
        const QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
            "<value>uk-UA</value></prop></item>\n</oor:items>\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush()) {
            *error = QStringLiteral("cannot write the fixture office's settings ") + settings;
            return {};
        }
    }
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
