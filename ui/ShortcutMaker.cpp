#include "ui/ShortcutMaker.h"

#include "platform/desktop/Desktop.h"

QString TShortcutMaker::quoteExecArgument(const QString &argument)
{
    return Desktop::detail::quoteExecArgument(argument);
}

QByteArray TShortcutMaker::desktopEntry(const QString &name, const QString &iconPath,
                                        const QString &workingFolder, const QString &targetPath)
{
    return Desktop::detail::desktopEntry(name, iconPath, workingFolder, targetPath);
}

bool TShortcutMaker::CreateShortcut(int folderKind, const QString &name, const QString &iconPath,
                                    const QString &workingFolder, const QString &targetPath)
{
    const QString folder = Desktop::specialFolder(folderKind);
    return !folder.isEmpty() && Desktop::writeShortcut(folder, name, {targetPath, workingFolder, iconPath});
}

QString TShortcutMaker::shortcutPath(int folderKind, const QString &name)
{
    const QString folder = Desktop::specialFolder(folderKind);
    return folder.isEmpty() ? name : Desktop::shortcutPath(folder, name);
}
