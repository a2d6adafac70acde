#include "ui/forms/StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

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
        it = icons.insert(int(picture), style->standardIcon(picture));
    return *it;
}
