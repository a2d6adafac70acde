#pragma once

#include "sandbox/medoc/SandboxObject.h"

#include <memory>
#include <vector>

class SandboxDatabase;
class SandboxDataSet;

// A document opened or created through automation: DataSets(1) its table rows, DataSets()
// its header, Save(1) writes it to the database, Close ends its use.
class SandboxDocument : public SandboxObject
{
public:
    SandboxDocument(SandboxDatabase *database, std::shared_ptr<SandboxDocumentState> state);

private:
    SandboxDatabase *m_database;
    std::vector<std::weak_ptr<SandboxDataSet>> m_cursors;
};
