#include "platform/Desktop.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSysInfo>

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

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingDir);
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

} // namespace Desktop
