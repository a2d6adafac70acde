#include "ui/ShortcutMaker.h"

#include "platform/Desktop.h"

QString TShortcutMaker::quoteExecArgument(const QString &argument)
{
    return Desktop::detail::quoteExecArgument(argument);
}

QByteArray TShortcutMaker::desktopEntry(const QString &name, const QString &iconPath,
                                        const QString &workingFolder, const QString &targetPath)
{
    return Desktop::detail::desktopEntry(name, iconPath, workingFolder, targetPath);
}

void TShortcutMaker::CreateShortcut(int folderKind, const QString &name, const QString &iconPath,
                                    const QString &workingFolder, const QString &targetPath)
{
    // Nothing is reported: a shortcut that cannot be written is simply not there.
    const QString folder = Desktop::specialFolder(folderKind);
    if (!folder.isEmpty())
        Desktop::writeShortcut(folder, name, {targetPath, workingFolder, iconPath});
}
