#pragma once

#include <QIcon>
#include <QStyle>

// The application style's own picture for a standard pixmap, made once per run.
//
// Asked plainly, the style first looks the picture up in the desktop's icon theme, by several
// names, in every folder the theme lists: a walk of thousands of file checks per picture where
// a theme folder has no icon cache (a user's ~/.local/share/icons/hicolor, which wine's menu
// integration leaves behind, or a stale system cache). The program's windows show a few dozen
// such pictures before the main window can be drawn, so the walk cost more than the rest of
// the start. The style's own pictures are the same on every desktop and cost no walk.
QIcon cachedStandardIcon(QStyle::StandardPixmap picture);
