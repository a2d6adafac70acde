#include "ui/WindowSearch.h"

#include "platform/desktop/Desktop.h"

namespace {

// Titles were always read into a buffer of 127 characters; keep surrogate pairs whole.
QString visibleTitle(const QString &title)
{
    constexpr qsizetype kTitleLength = 127;
    if (title.size() <= kTitleLength)
        return title;
    qsizetype length = kTitleLength;
    if (title.at(length - 1).isHighSurrogate())
        --length;
    return title.left(length);
}

}

bool IF_Run_Prog(const QString &title)
{
    if (title.isEmpty())
        return false;
    bool found = false;
    // The whole walk is made even after a match, like the window walk it stands for.
    const QList<Desktop::TopWindow> windows = Desktop::topLevelWindows();
    for (const Desktop::TopWindow &window : windows) {
        if (visibleTitle(window.title).contains(title, Qt::CaseSensitive))
            found = true;
    }
    return found;
}
