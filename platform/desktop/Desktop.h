#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QProcessEnvironment;

// The desktop the program runs on: its top-level windows, the session, the computer, starting
// programs, the special folders that hold shortcuts and the shortcuts themselves.
//
// Windows backend (DesktopWin.cpp): the window list of the user's desktop, the shell and COM.
// Linux backend (DesktopPosix.cpp, DesktopX11.cpp): the X11 display named by $DISPLAY and the
// freedesktop.org folders. When no display can be opened there are no windows, and nothing
// blocks.
namespace Desktop {

struct TopWindow
{
    quint64 id;
    QString title;
};

// Every top-level window of the desktop, visible or not, in stacking order from the bottom to
// the top. Windows: EnumWindows, titles read with GetWindowTextW (at most 127 characters,
// whatever the ANSI code page). X11: Under a reparenting window manager the application's own window inside each frame
// is reported, not the frame. The title is _NET_WM_NAME (UTF-8), else WM_NAME. Empty without a
// display. Windows that vanish during the walk are skipped or reported without a title.
QList<TopWindow> topLevelWindows();

// Asks the window to close. Windows: posts WM_QUIT (both parameters 0) to it, which ends the
// message loop of the thread that owns it. X11: sends it the WM_DELETE_WINDOW message of the
// ICCCM; a window that does not take part in that protocol is left alone. False when it could
// not be asked.
bool requestClose(quint64 windowId);

// True in a remote session. Windows: GetSystemMetrics(SM_REMOTESESSION) is not zero. Linux: an
// SSH login (SSH_CONNECTION, SSH_CLIENT or SSH_TTY set), an XRDP
// session (XRDP_SESSION or XRDP_SOCKET_PATH set) or an X display reached over the network
// (a host name before the colon of DISPLAY other than "unix").
bool isRemoteSession();

// The computer's network name, at most 255 characters.
QString computerName();

// Starts a program that outlives this one; false when it could not be started.
bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDir = {});

// Opens a web address with the desktop's default handler; false for an empty address or when
// the handler could not be started.
bool openUrl(const QString &url);

// Folders by their Windows CSIDL numbers: 0 the desktop, 2 the Start menu programs (on Linux
// the XDG desktop and applications folders; any other number gives an empty text there).
// Empty when the folder cannot be found.
QString specialFolder(int csidl);

struct Shortcut
{
    QString target;
    QString workingFolder;
    QString iconPath; // icon index 0
};

// Writes the shortcut "<name>" into a folder, replacing one of the same name. Windows: the shell
// link "<name>.lnk" through IShellLink and IPersistFile. Linux: the launcher "<name>.desktop".
// False when it could not be written.
[[nodiscard]] bool writeShortcut(const QString &folder, const QString &name, const Shortcut &shortcut);
// The file writeShortcut writes for the shortcut "<name>" in folder.
QString shortcutPath(const QString &folder, const QString &name);

// A new GUID as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper case, no braces); empty when none
// could be made. Windows: CoCreateGuid. Linux: a random (version 4) UUID.
QString newGuid();

namespace detail {
// The launcher file of a Linux shortcut, its Exec quoting and its file name.
QByteArray desktopEntry(const QString &name, const QString &iconPath, const QString &workingFolder,
                        const QString &targetPath);
QString quoteExecArgument(const QString &argument);
QString launcherFileName(const QString &name);

// The rule of isRemoteSession() applied to a given environment.
bool isRemoteEnvironment(const QProcessEnvironment &env);
}

}
