#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

// The local-process backend of Automation::create(): a server program of this user on this
// machine that publishes the ProgID over a local socket (the Linux stand-ins). Windows has none:
// there every server is reached through COM alone, which knows who may answer.
namespace AutomationLocal {

// The ProgID's root object, or nullptr when no server answers (see AutomationConnection).
AutomationPtr create(const QString &progId, int timeoutMs);

}
