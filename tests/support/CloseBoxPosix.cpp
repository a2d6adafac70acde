#include "CloseBox.h"

#include "platform/desktop/Desktop.h"

bool pressCloseBox(quint64 windowId)
{
    // The desktop's close request on X11 is the close box's own message.
    return Desktop::requestClose(windowId);
}
