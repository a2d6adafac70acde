#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
struct SessionContext;

// The one way a window keeps its geometry in its own section of SETTINGS.INI: "Left" and
// "Top" are the frame's top-left corner (where a window manager or Windows draws the title
// bar), "Width" and "Height" the client area's size. Saving and restoring the same thing keeps
// a window where it was left, start after start.

// Places a window that is not shown yet: frame at saved.topLeft(), client area of saved.size(),
// kept on a screen that exists.
void placeWindow(QWidget &window, const QRect &saved);

// What to save of a window: its frame's top-left and its client area's size.
QRect windowPlacement(const QWidget &window);

// Saved geometry: placed as above. Nothing saved: the top-left corner, and designedSize
// when it is valid.
void restoreWindowGeometry(QWidget &window, const QString &programFolder, const QString &section,
                           QSize designedSize = QSize());

// Writes the window's placement; a failure reaches the user through the general error
// report. False when nothing was written.
bool saveWindowGeometry(const QWidget &window, const SessionContext &ctx, const QString &section);
