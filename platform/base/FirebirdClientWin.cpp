#include "platform/base/FirebirdClient.h"

#include "platform/base/FirebirdClientWin.h"
#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

QString firebirdFilesFolder()
{
    return QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()) + QLatin1Char('/');
}

QString loadFirebirdClient()
{
    HMODULE module = loadFirebirdClientLibrary();
    if (!module) {
        QStringList names;
        for (const wchar_t *name : firebirdClientNames)
            names.append(QString::fromWCharArray(name));
        throw TamblinError(QStringLiteral("No Firebird client library of this program's %1-bit kind could be loaded "
                                          "(looked for %2, first in %3).")
                               .arg(QT_POINTER_SIZE * 8)
                               .arg(names.join(QStringLiteral(", ")),
                                    QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    }
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throw TamblinError(QStringLiteral("The path of the loaded Firebird client library could not be read (error %1).")
                               .arg(GetLastError()));
    return QString::fromWCharArray(path, int(length));
}
