#include "FirebirdFiles.h"

#include "medoc/MedocInstall.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString intlFolder = QStringLiteral("intl");

// Copies through a side file so that a failed copy never leaves a truncated target behind.
bool copyReplacing(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return false;
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

QStringList firebirdEmbeddedFiles()
{
    const QString intl = intlFolder + QDir::separator();
    return {
        QStringLiteral("fbembed.dll"),
        QStringLiteral("icudt30.dll"),
        QStringLiteral("icuuc30.dll"),
        QStringLiteral("firebird.conf"),
        QStringLiteral("firebird.msg"),
        intl + QStringLiteral("fbintl.conf"),
        intl + QStringLiteral("fbintl.dll"),
    };
}

bool InstallFirebirdFiles(const QString &firmName, const QString &programFolder,
                          const QString &pathMedoc, const LanguageTable &lng, Interaction &ui)
{
    if (firmName.isEmpty())
        return false;
    const QStringList files = firebirdEmbeddedFiles();
    QStringList missing;
    for (const QString &file : files) {
        if (!QFileInfo::exists(programFolder + file))
            missing.append(file);
    }
    if (missing.isEmpty())
        return false;

    ui.showMyDialog(lng.lngWarning, lng.lngFirebirdWillInstall, DialogKind::Confirmation, buttonBit(DialogButton::OK));

    // Without a program path there is no installation folder: a relative source would read
    // from whatever the current folder happens to be.
    const QString sourceFolder = medocInstallFolder(pathMedoc);
    const QString source32 = sourceFolder + QStringLiteral("32") + QDir::separator();
    const QString intl = intlFolder + QDir::separator();
    for (const QString &file : missing) {
        if (file.startsWith(intl))
            QDir(programFolder).mkdir(intlFolder);
        if (sourceFolder.isEmpty())
            continue;
        // The 32-bit copy is the one that must remain when both exist; the main folder's copy
        // is the fallback.
        if (!copyReplacing(source32 + file, programFolder + file))
            copyReplacing(sourceFolder + file, programFolder + file);
    }
    return true;
}

bool AskForDatabaseSettings(const QString &firmName, const TConnect &c,
                            const std::function<void()> &showSettingsWindow)
{
    if (firmName.isEmpty() || !c.Medoc_baza.isEmpty())
        return false;
    if (showSettingsWindow)
        showSettingsWindow();
    return true;
}
