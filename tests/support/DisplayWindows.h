#pragma once

#include "CloseBox.h"
#include "platform/desktop/Desktop.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTest>
#include <QThread>

#include <functional>

// Other programs' windows on the test run's display, as a user sees and closes them.

// Asks condition every 50 ms until it holds or ms have passed; its last answer. The caller's
// failure message names what was awaited.
inline bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// Whether a top-level window of exactly that title is on the display.
inline bool windowShown(const QString &title)
{
    for (const Desktop::TopWindow &w : Desktop::topLevelWindows())
        if (w.title == title)
            return true;
    return false;
}

// Presses the close box of every window of that title, as a user does; whether one took it
// (Qt's hidden group leader may carry the same title and takes none).
inline bool closeWindows(const QString &title)
{
    bool asked = false;
    for (const Desktop::TopWindow &w : Desktop::topLevelWindows())
        if (w.title == title)
            asked = pressCloseBox(w.id) || asked;
    return asked;
}

// Closes the window once it is shown and takes the request, within ms.
inline bool closeWhenShown(const QString &title, int ms)
{
    return waitFor([&] { return closeWindows(title); }, ms);
}

// Runs the test with its own windows off screen while the programs it starts show theirs on the
// display: App (QApplication) gets "-platform offscreen", the children no QT_QPA_PLATFORM.
template <typename App, typename TestObject>
int execOffscreen(int argc, char *argv[])
{
    qunsetenv("QT_QPA_PLATFORM");
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i)
        args << argv[i];
    args << "-platform" << "offscreen";
    QList<char *> argvQt;
    for (QByteArray &a : args)
        argvQt << a.data();
    int argcQt = int(argvQt.size());
    argvQt << nullptr;
    App app(argcQt, argvQt.data());
    TestObject test;
    return QTest::qExec(&test, argcQt, argvQt.data());
}
