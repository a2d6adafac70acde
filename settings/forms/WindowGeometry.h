#pragma once

#include <QSize>
#include <QString>

class QWidget;
struct SessionContext;

// The one way a window keeps its geometry in its own section of SETTINGS.INI.

// Saved geometry: position and size. Nothing saved: the top-left corner, and designedSize
// when it is valid.
void restoreWindowGeometry(QWidget &window, const QString &programFolder, const QString &section,
                           QSize designedSize = QSize());

// Writes the window's position and size; a failure reaches the user through the general
// error report. False when nothing was written.
bool saveWindowGeometry(const QWidget &window, const SessionContext &ctx, const QString &section);
