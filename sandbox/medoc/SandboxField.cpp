#include "sandbox/medoc/SandboxField.h"

#include "platform/automation/Automation.h"
#include "sandbox/medoc/SandboxDataSet.h"

SandboxField::SandboxField(std::shared_ptr<SandboxDataSet> dataSet, const QString &name,
                           std::shared_ptr<SandboxDocumentState> document)
    : SandboxObject(QStringLiteral("Field"), std::move(document)), m_dataSet(std::move(dataSet)), m_name(name)
{
    auto setter = [this](const QVariant &value) { m_dataSet->setFieldValue(m_name, value); };
    addProperty(QStringLiteral("Value"), [this] { return m_dataSet->fieldValue(m_name); }, setter);
    addProperty(QStringLiteral("AsString"), [this] { return QVariant(Automation::toText(m_dataSet->fieldValue(m_name))); },
                setter);
    addProperty(QStringLiteral("FieldName"), [this] { return QVariant(m_name); });
    addProperty(QStringLiteral("IsNull"), [this] { return QVariant(Automation::toText(m_dataSet->fieldValue(m_name)).isEmpty()); });
}
