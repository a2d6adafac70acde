#pragma once

#include <QString>

// Programs (copies of a stand-in) that another program started, by process id, the way each system
// lets a test see and end them.
namespace ChildProcesses {

// Still running (and holding its files).
bool alive(qint64 pid);
// A stand-in of that installation folder (or a program a test placed there).
bool isStandInOf(qint64 pid, const QString &folder);
// Asks it to end as closing its window does: SIGTERM on Linux, which the stand-in takes as its
// window's close; the close message to its windows on Windows.
bool askToEnd(qint64 pid);
// Ends it abruptly, as a crash or a user ending a hung program does.
bool kill(qint64 pid);
// What it is doing, for the warning when it does not end.
QString describe(qint64 pid);

}
