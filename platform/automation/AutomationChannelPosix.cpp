#include "platform/automation/AutomationChannel.h"

#include "platform/base/TamblinError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AutomationChannel {

namespace {

// Empty when the folder is fit; otherwise why not.
QString folderProblem(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("it cannot be read");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("other users may use it");
    return {};
}

}

void checkPrivateFolder(const QString &path)
{
    const QString problem = folderProblem(path);
    if (!problem.isEmpty())
        throw TamblinError(QStringLiteral("The folder of the automation sockets %1 is refused: %2.")
                               .arg(QDir::toNativeSeparators(path), problem));
}

QString privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && folderProblem(runtime).isEmpty())
        return QDir::cleanPath(runtime);
    const QString own = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/tamblin-")
                        + QString::number(::geteuid());
    // mkdir refuses an existing name, link or not, so what we did not make is checked as found.
    if (::mkdir(QFile::encodeName(own).constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw TamblinError(QStringLiteral("The folder of the automation sockets %1 cannot be made.")
                               .arg(QDir::toNativeSeparators(own)));
    checkPrivateFolder(own);
    return own;
}

bool peerIsThisUser(qintptr descriptor)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

}
