#pragma once

#include <QList>
#include <QRect>

// Where a window saved at `frame` (its frame's top-left and its size) opens among the screens'
// available areas: where it was while its title bar can be reached there; pulled in just far
// enough when it hangs over an edge; on the primary screen's top-left corner when no screen
// shows it any more (a second monitor that is gone). The size is kept.
QRect keepOnScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primary);
