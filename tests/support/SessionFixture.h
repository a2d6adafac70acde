#pragma once

#include "support/FakeInteraction.h"

#include <QTemporaryDir>
#include <QTest>

// What a window test starts from: a program folder of its own, a scripted Interaction and the
// shared state (SessionContext, or the main window's AppContext) in Ukrainian, pointing at both.
template <typename Context>
struct SessionFixture
{
    QTemporaryDir dir;
    FakeInteraction ui;
    Context ctx;

    SessionFixture()
    {
        ctx.lang.load(QStringLiteral("uk"));
        ctx.ui = &ui;
        ctx.ProgramFolder = dir.path() + QLatin1Char('/');
    }
    bool isValid() const { return dir.isValid(); }
};
