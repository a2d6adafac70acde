#include "tablefiles/ScratchFiles.h"

#include "platform/TamblinError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace ScratchFiles {

QString newName(const QString &folder, const QString &stem, const QString &extension)
{
    static int counter = 0;
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("%1-%2-%3%4")
                                     .arg(stem).arg(QCoreApplication::applicationPid()).arg(++counter).arg(extension));
}

QByteArray read(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw TamblinError(QStringLiteral("%1: %2").arg(name, f.errorString()));
    return f.readAll();
}

}
