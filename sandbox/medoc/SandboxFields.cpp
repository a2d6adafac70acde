#include "sandbox/medoc/SandboxFields.h"

#include "platform/automation/Automation.h"
#include "sandbox/medoc/SandboxDataSet.h"
#include "sandbox/medoc/SandboxField.h"

SandboxFields::SandboxFields(std::shared_ptr<SandboxDataSet> dataSet, std::shared_ptr<SandboxDocumentState> document)
    : SandboxObject(QStringLiteral("Fields"), std::move(document)), m_dataSet(std::move(dataSet))
{
    addMethod(QStringLiteral("Item"), 1, 1, [this](const QVariantList &args) {
        const QString name = m_dataSet->fieldName(textArg(QStringLiteral("Item"), args, 0), true);
        return Automation::fromObject(std::make_shared<SandboxField>(m_dataSet, name, m_document));
    });
    addMethod(QStringLiteral("FieldByName"), 1, 1, [this](const QVariantList &args) {
        const QString name = m_dataSet->fieldName(textArg(QStringLiteral("FieldByName"), args, 0), true);
        return Automation::fromObject(std::make_shared<SandboxField>(m_dataSet, name, m_document));
    });
}
