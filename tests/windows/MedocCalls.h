#pragma once

#include "SandboxRun.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <functional>
#include <memory>

// The COM call tests' common steps: the M.E.Doc stand-in started with options, its application
// object taken, and the message a call failed with.

inline AutomationPtr startMedocWith(std::unique_ptr<SandboxRun> &sandbox, const QStringList &options)
{
    sandbox = std::make_unique<SandboxRun>();
    if (!sandbox->install() || !sandbox->start(options) || !sandbox->waitForServer()) {
        qWarning("%s", qPrintable(sandbox->errorString()));
        return nullptr;
    }
    return Automation::create(QStringLiteral("medoc.ZApplication"));
}

// The failure's message, empty when the call went through.
inline QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const TamblinError &e) {
        return e.message();
    }
    return {};
}
