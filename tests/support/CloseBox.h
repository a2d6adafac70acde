#pragma once

#include <QtGlobal>

// Presses a top-level window's close box as a user does: WM_CLOSE on Windows (the program
// itself sends M.E.Doc WM_QUIT, which is not what a user's click gives), the window manager's
// WM_DELETE_WINDOW request on X11. Whether the window took it.
bool pressCloseBox(quint64 windowId);
