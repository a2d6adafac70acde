#include "ui/FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void emptyFolder(const QString &path)
{
    const QDir dir(path);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        const QString entryPath = dir.filePath(name);
        const QFileInfo info(entryPath);
        // A link to a folder must go as a link: following it would empty someone else's folder.
        if (!info.isSymLink() && info.isDir()) {
            emptyFolder(entryPath);
            dir.rmdir(name);
        } else {
            QFile::remove(entryPath);
        }
    }
}

}

void PrepareEmptyFolder(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String("C:") || path == QLatin1String("D:"))
        return;
    const QFileInfo info(path);
    if (info.isSymLink())
        return;
    if (!info.isDir() && !QDir().mkdir(path))
        return;
    emptyFolder(path);
}
