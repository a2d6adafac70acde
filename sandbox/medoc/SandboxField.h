#pragma once

#include "sandbox/medoc/SandboxObject.h"

#include <memory>

class SandboxDataSet;

// One field of a cursor's current row: Value (read and write), AsString, FieldName.
class SandboxField : public SandboxObject
{
public:
    SandboxField(std::shared_ptr<SandboxDataSet> dataSet, const QString &name,
                 std::shared_ptr<SandboxDocumentState> document);

private:
    std::shared_ptr<SandboxDataSet> m_dataSet;
    QString m_name;
};
