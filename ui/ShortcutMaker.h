#pragma once

#include <QByteArray>
#include <QString>

// Creates program shortcuts (Desktop::writeShortcut): Windows shell links, on Linux desktops
// freedesktop.org launcher files.
class TShortcutMaker
{
public:
    // Writes the shortcut "<name>" into Desktop::specialFolder(folderKind), replacing one of the
    // same name at once. False when it could not be written (or the folder is unknown); the
    // caller tells the user, naming shortcutPath().
    [[nodiscard]] bool CreateShortcut(int folderKind, const QString &name, const QString &iconPath,
                                      const QString &workingFolder, const QString &targetPath);
    // The file CreateShortcut writes; the bare name when the folder is unknown.
    static QString shortcutPath(int folderKind, const QString &name);

    // The text of the launcher file, exposed for its quoting rules.
    static QByteArray desktopEntry(const QString &name, const QString &iconPath,
                                   const QString &workingFolder, const QString &targetPath);
    // One argument of an Exec line, quoted where launchers would otherwise split or expand it.
    static QString quoteExecArgument(const QString &argument);
};
