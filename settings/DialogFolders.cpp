#include "settings/DialogFolders.h"

#include "settings/IniFile.h"
#include "settings/SettingsSave.h"
#include "ui/Interaction.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString dialogStartFolder(const QString &lastUsed)
{
    if (!lastUsed.trimmed().isEmpty()) {
        const QFileInfo folder(QDir::fromNativeSeparators(lastUsed.trimmed()));
        if (folder.isDir())
            return QDir::cleanPath(folder.absoluteFilePath());
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString dialogStartFolder(const QString &programFolder, const SettingKey<QString> &kind)
{
    return dialogStartFolder(readSetting(IniFile(settingsFilePath(programFolder, kind.file)), kind));
}

bool rememberDialogFolder(const QString &programFolder, const SettingKey<QString> &kind, const QString &chosenFile,
                          Interaction &ui, const LanguageTable &lng)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(chosenFile).absolutePath());
    IniFile ini(settingsFilePath(programFolder, kind.file));
    if (readSetting(ini, kind) == folder)
        return true;
    writeSetting(ini, kind, folder);
    return saveOrReport(ini, ui, lng);
}

QString chooseFileOfKind(const QString &programFolder, const SettingKey<QString> &kind, Interaction &ui,
                         const LanguageTable &lng, const QString &caption, const QString &filter, QObject *owner)
{
    const QString chosen = ui.chooseFileToOpen(caption, filter, owner, dialogStartFolder(programFolder, kind));
    if (!chosen.isEmpty())
        rememberDialogFolder(programFolder, kind, chosen, ui, lng);
    return chosen;
}
