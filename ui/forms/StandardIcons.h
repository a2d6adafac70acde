#pragma once

#include <QIcon>
#include <QStyle>

// The application style's standard picture, asked of the style once per run. Each request of a
// style asks the icon theme for several file names in every folder of the theme (a costly walk
// where a theme folder has no icon cache) and reads the style's own pictures again; the windows
// ask for the same pictures many times over.
QIcon cachedStandardIcon(QStyle::StandardPixmap picture);
