#pragma once

#include <QString>

// True when the file exists and this program could open it for reading and writing with no
// sharing at that moment (the handle is closed again at once): a file another program still
// holds open, a script writing its result for example, counts as busy.
// Windows (ExclusiveOpenWin.cpp): CreateFileW with share mode 0, which fails with a sharing
// violation whatever sharing the other holder allowed. POSIX (ExclusiveOpenPosix.cpp): files
// have no sharing modes; true when the file exists and opens for reading and writing.
bool canOpenExclusively(const QString &path);
