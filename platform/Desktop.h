#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QProcessEnvironment;

// The desktop the program runs on: its top-level windows, the session, the computer, starting
// programs and the special folders that hold shortcuts.
//
// Linux backend: the X11 display named by $DISPLAY. When no display can be opened there are no
// windows, and nothing blocks.
namespace Desktop {

struct TopWindow
{
    quint64 id;
    QString title;
};

// Every top-level window of the display, visible or not, in stacking order from the bottom to
// the top. Under a reparenting window manager the application's own window inside each frame
// is reported, not the frame. The title is _NET_WM_NAME (UTF-8), else WM_NAME. Empty without a
// display. Windows that vanish during the walk are skipped or reported without a title.
QList<TopWindow> topLevelWindows();

// Asks the window to close by sending it the WM_DELETE_WINDOW message of the ICCCM; a window
// that does not take part in that protocol is left alone. False when it could not be asked.
bool requestClose(quint64 windowId);

// True in a remote session: an SSH login (SSH_CONNECTION, SSH_CLIENT or SSH_TTY set), an XRDP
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

// Folders by their Windows CSIDL numbers: 0 the desktop (the XDG desktop folder), 2 the
// applications menu (the XDG applications folder). Empty for any other number.
QString specialFolder(int csidl);

namespace detail {
// The rule of isRemoteSession() applied to a given environment.
bool isRemoteEnvironment(const QProcessEnvironment &env);
}

}
