#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString programFolderPath()
{
    QString folder = qEnvironmentVariable("TAMBLIN_PROGRAM_FOLDER");
    if (folder.isEmpty()) {
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                              : QDir::currentPath();
    }
    // Made absolute once, so a later change of the working folder cannot move the settings.
    folder = QDir::fromNativeSeparators(QDir(folder).absolutePath());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
