#pragma once

#include "sandbox/medoc/SandboxObject.h"

class SandboxDatabase;

// The root object of "medoc.ZApplication": firm selection, documents by exchange id or code,
// the document list and the register provider. Each client gets its own, so the selected firm
// belongs to one automation object.
class ZApplication : public SandboxObject
{
public:
    explicit ZApplication(SandboxDatabase *database);

private:
    QString requireFirm(const QString &member) const;

    SandboxDatabase *m_database;
    QString m_firmEdrpou;
};
