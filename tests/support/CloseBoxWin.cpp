#include "CloseBox.h"

#include <windows.h>

bool pressCloseBox(quint64 windowId)
{
    const HWND window = reinterpret_cast<HWND>(quintptr(windowId));
    if (!IsWindow(window) || !IsWindowVisible(window))
        return false;
    return PostMessageW(window, WM_CLOSE, 0, 0) != 0;
}
