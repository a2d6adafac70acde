#include "settings/WindowPlacement.h"

#include <algorithm>

namespace {
// What must stay inside a screen for the user to grab the title bar.
constexpr int kTitleHeight = 30;
constexpr int kGripWidth = 100;

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return both.isValid() ? qint64(both.width()) * both.height() : 0;
}
} // namespace

QRect keepOnScreens(const QRect &frame, const QList<QRect> &screens, const QRect &primary)
{
    const QRect *best = nullptr;
    for (const QRect &screen : screens)
        if (overlap(frame, screen) > 0 && (!best || overlap(frame, screen) > overlap(frame, *best)))
            best = &screen;
    QRect placed = frame;
    if (!best) {
        if (!primary.isValid())
            return frame;
        placed.moveTopLeft(primary.topLeft());
        return placed;
    }
    const QRect &screen = *best;
    const int grip = std::min(kGripWidth, placed.width());
    const int x = std::clamp(placed.x(), screen.left() - placed.width() + grip, screen.right() + 1 - grip);
    const int y = std::clamp(placed.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - kTitleHeight));
    placed.moveTopLeft(QPoint(x, y));
    return placed;
}
