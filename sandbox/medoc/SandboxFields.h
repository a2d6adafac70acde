#pragma once

#include "sandbox/medoc/SandboxObject.h"

#include <memory>

class SandboxDataSet;

// The Fields collection of a cursor: Item(name) gives one field.
class SandboxFields : public SandboxObject
{
public:
    SandboxFields(std::shared_ptr<SandboxDataSet> dataSet, std::shared_ptr<SandboxDocumentState> document);

private:
    std::shared_ptr<SandboxDataSet> m_dataSet;
};
