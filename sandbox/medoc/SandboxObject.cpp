#include "sandbox/medoc/SandboxObject.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <QThread>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
QString crashMember;
QString hangMember;

[[noreturn]] void crash()
{
#ifdef _WIN32
    // Ended at once, as a crashed M.E.Doc is, without the runtime's abort report.
    TerminateProcess(GetCurrentProcess(), 3);
#endif
    std::abort();
}
}

SandboxObject::SandboxObject(const QString &typeName, std::shared_ptr<SandboxDocumentState> document)
    : AutomationDispatchObject(typeName), m_document(std::move(document))
{
}

void SandboxObject::setFaults(const QString &crashOn, const QString &hangOn)
{
    crashMember = crashOn.toLower();
    hangMember = hangOn.toLower();
}

int SandboxObject::deptArg(const QString &member, const QVariantList &args, int index)
{
    if (Automation::toText(args.at(index)).trimmed().isEmpty() && !Automation::isOmitted(args.at(index)))
        return 0;
    return intArg(member, args, index);
}

void SandboxObject::checkUsable(const QString &member)
{
    const QString name = member.toLower();
    if (!crashMember.isEmpty() && name == crashMember)
        crash();  // a server that dies in the middle of a call
    if (!hangMember.isEmpty() && name == hangMember) {
        for (;;)
            QThread::sleep(3600);  // a server that never answers
    }
    if (m_document && m_document->closed)
        throw TamblinError(QStringLiteral("%1.%2: the document is closed.").arg(typeName(), member));
}
