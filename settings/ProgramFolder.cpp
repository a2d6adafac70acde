#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolderPath()
{
    QString folder = qEnvironmentVariable("TAMBLIN_PROGRAM_FOLDER");
    if (folder.isEmpty()) {
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                              : QDir::currentPath();
    }
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
