#include "sandbox/medoc/SandboxObject.h"

#include "platform/Automation.h"
#include "platform/TamblinError.h"

#include <QThread>

#include <cstdlib>

namespace {
QString crashMember;
QString hangMember;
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
        std::abort();  // a server that dies in the middle of a call
    if (!hangMember.isEmpty() && name == hangMember) {
        for (;;)
            QThread::sleep(3600);  // a server that never answers
    }
    if (m_document && m_document->closed)
        throw TamblinError(QStringLiteral("%1.%2: the document is closed.").arg(typeName(), member));
}
