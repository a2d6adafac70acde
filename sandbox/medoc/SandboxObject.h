#pragma once

#include "platform/automation/AutomationDispatchObject.h"
#include "sandbox/medoc/SandboxDocumentState.h"

#include <memory>

// Base of the stand-in's automation objects: refuses work on a closed document and carries the
// test faults chosen on the command line (a member that crashes the program or never answers).
class SandboxObject : public AutomationDispatchObject
{
public:
    SandboxObject(const QString &typeName, std::shared_ptr<SandboxDocumentState> document = nullptr);

    static void setFaults(const QString &crashOn, const QString &hangOn);
    // Reads a branch number: empty text is branch 0.
    static int deptArg(const QString &member, const QVariantList &args, int index);

protected:
    void checkUsable(const QString &member) override;

    std::shared_ptr<SandboxDocumentState> m_document;
};
