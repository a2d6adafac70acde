#include "platform/desktop/Desktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

namespace {

// The host part of an X display name "host:display.screen"; empty for a local display.
QString displayHost(const QString &display)
{
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    return colon <= 0 ? QString() : display.left(colon);
}

}

namespace Desktop {

namespace detail {

bool isRemoteEnvironment(const QProcessEnvironment &env)
{
    for (const char *name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION", "XRDP_SOCKET_PATH"}) {
        if (!env.value(QString::fromLatin1(name)).isEmpty())
            return true;
    }
    const QString host = displayHost(env.value(QStringLiteral("DISPLAY")));
    return !host.isEmpty() && host != QLatin1String("unix");
}

} // namespace detail

bool isRemoteSession()
{
    return detail::isRemoteEnvironment(QProcessEnvironment::systemEnvironment());
}

QString computerName()
{
    return QSysInfo::machineHostName().left(255);
}

bool openUrl(const QString &url)
{
    if (url.trimmed().isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

QString specialFolder(int csidl)
{
    switch (csidl) {
    case 0: {
        // xdg-user-dir lets the environment override the user-dirs file; so do we.
        const QString fromEnv = qEnvironmentVariable("XDG_DESKTOP_DIR");
        if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv))
            return QDir::cleanPath(fromEnv);
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    }
    case 2:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    default:
        return {};
    }
}

QString shortcutPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(detail::launcherFileName(name));
}

bool writeShortcut(const QString &folder, const QString &name, const Shortcut &shortcut)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    QSaveFile file(shortcutPath(folder, name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(detail::desktopEntry(name, shortcut.iconPath, shortcut.workingFolder, shortcut.target));
    if (!file.commit())
        return false;
    // Desktops start only launchers marked executable.
    return QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::ExeGroup
                                                      | QFile::ReadOther | QFile::ExeOther);
}

QString newGuid()
{
    const QUuid id = QUuid::createUuid();
    return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Desktop
