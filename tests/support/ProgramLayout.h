#pragma once

#include <QString>

// The built program as a test starts it as a process: the build's app/tamblin, or the program
// given (a test's own build of it). On Linux the built file itself. On Windows a copy in the given
// folder, laid out as installed: the Firebird
// driver in sqldrivers\, the test run's client library (fbclient.dll, a placeholder of the winelib
// client) and stand-ins of the Firebird files the program otherwise copies from M.E.Doc's folder
// (all beside the program, where the client library search starts). Without withFirebirdFiles
// the folder is as a fresh installation leaves it, the program and its driver only: its first
// start copies the Firebird files from M.E.Doc's folder. Empty (the reason in the log) when the
// layout fails.
QString layOutProgram(const QString &folder, const QString &program = {}, bool withFirebirdFiles = true);

// A path of the build (TAMBLIN_BINARY_DIR, a Linux path) as this program opens it: under wine
// through drive Z:.
QString builtPath(const QString &relative);

// Makes the tests' fbembed.dll (the winelib engine, wine-fbclient/ of the build) the client
// library of this test process before the database driver binds one: loaded under its name, it
// is the fbembed.dll the driver's library search finds, and it opens local files by their
// Windows paths as well as servers. True on Linux, where the driver uses the system's client.
bool loadTestEmbeddedEngine();
