#pragma once

#include <QString>
#include <QtGlobal>

class QLocalSocket;

// Where the local automation sockets live and who may speak on them. Another account on the
// machine must neither receive our calls (by creating the socket name first) nor call our
// servers: the sockets sit in a folder only this user can enter, and both ends check the user
// id of the process at the other end.
namespace AutomationChannel {

// $XDG_RUNTIME_DIR when it is a folder of this user closed to others; otherwise
// <temp folder>/tamblin-<uid>, made with owner-only access when missing. Throws TamblinError
// when that folder belongs to another user, is open to others or is not a folder.
QString privateFolder();

// Throws TamblinError unless `path` is a real folder (not a link) of this user that no one
// else may read, write or enter.
void checkPrivateFolder(const QString &path);

// The full socket path for a ProgID: privateFolder() + "/" + AutomationProtocol::socketName().
QString socketPath(const QString &progId);

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor);

// Checks the socket for bytes without sleeping, for at most a fraction of a millisecond; true
// when bytes wait. Before a blocking wait on the peer's next message it saves the processor's
// wake-up, which costs more than a quick peer takes to answer.
bool pollBriefly(QLocalSocket &socket);

}
