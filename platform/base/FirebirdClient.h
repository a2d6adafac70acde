#pragma once

#include <QString>

// Where the Firebird client library and the embedded engine come from.

// The folder the embedded engine's files are copied into, with a trailing '/': on Windows the
// executable's own folder, where the library search starts. Empty where the system's Firebird
// packages provide client and engine and nothing is copied.
QString firebirdFilesFolder();

// Makes the client library ready before the database driver first calls it and returns the file
// loaded. On Windows that is the first of fbembed.dll, fbclient.dll, gds32.dll that the library
// search finds; none throws TamblinError naming them and the folder searched first. Where the
// driver links the system's client itself, nothing is loaded and the text is empty.
QString loadFirebirdClient();
