#pragma once

#include <QString>

// The decoded passwords this process holds. They live in memory and go to M.E.Doc as its
// arguments, nowhere else: every error text is passed through scrub() on its way to the user
// (TamblinError does it when made), so a server or a driver that echoes a password shows "***".
namespace Secrets {

// Empty texts are ignored. Safe from any thread.
void remember(const QString &secret);
QString scrub(const QString &text);
// For tests.
void forgetAll();

}
