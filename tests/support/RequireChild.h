#pragma once

#include <QObject>

// A control of a window found by its designer name; a missing one ends the test run, since
// every later check would only repeat that it is missing.
template<typename T>
T *requireChild(const QObject *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("control %s missing", name);
    return w;
}
