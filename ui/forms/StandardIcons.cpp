#include "ui/forms/StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace {

QIcon styleOwnIcon(QStyle *style, QStyle::StandardPixmap picture)
{
    // With only a folder that does not exist to search (an empty list means the desktop's
    // folders), the theme lookup fails at once and the style falls back to its own picture.
    // Theme icons made meanwhile are looked up again on their next use.
    const QStringList themePaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    const QStringList nowhere{QStringLiteral(":/tamblin/no-icon-theme")};
    QIcon::setThemeSearchPaths(nowhere);
    QIcon::setFallbackSearchPaths(nowhere);
    QIcon icon = style->standardIcon(picture);
    QIcon::setThemeSearchPaths(themePaths);
    QIcon::setFallbackSearchPaths(fallbackPaths);
    return icon;
}

} // namespace

QIcon cachedStandardIcon(QStyle::StandardPixmap picture)
{
    static QPointer<QStyle> cachedFor;
    static QHash<int, QIcon> icons;
    QStyle *style = QApplication::style();
    if (cachedFor != style) {
        // Another style draws other pictures.
        icons.clear();
        cachedFor = style;
    }
    auto it = icons.find(int(picture));
    if (it == icons.end())
        it = icons.insert(int(picture), styleOwnIcon(style, picture));
    return *it;
}
