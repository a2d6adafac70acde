#pragma once

#include <QString>

// Makes path an existing, empty folder: creates it when missing (one level only) and deletes
// everything inside. Does nothing for the empty path and for exactly "C:" or "D:". Symbolic
// links are removed as links and never followed; a path that is itself a link is left alone.
// Entries that cannot be deleted stay; nothing is reported.
void PrepareEmptyFolder(const QString &path);
