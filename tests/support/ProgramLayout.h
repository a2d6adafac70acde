#pragma once

#include <QString>

// The built program as a test starts it as a process. On Linux the build's own app/tamblin. On
// Windows a copy of app/tamblin.exe in the given folder, laid out as installed: the Firebird
// driver in sqldrivers\, the test run's client library (fbclient.dll, a placeholder of the winelib
// client) and stand-ins of the Firebird files the program otherwise copies from M.E.Doc's folder
// (all beside the program, where the client library search starts). Empty (the reason in the
// log) when the layout fails.
QString layOutProgram(const QString &folder);

// A path of the build (TAMBLIN_BINARY_DIR, a Linux path) as this program opens it: under wine
// through drive Z:.
QString builtPath(const QString &relative);
