#pragma once

#include "sandbox/medoc/SandboxObject.h"

#include <functional>

class SandboxDatabase;

// The register provider: GetPrimaryReestr(type, direction, from, to) lists the firm's primary
// documents of that type and direction dated within the period.
class SandboxPrimaryDocs : public SandboxObject
{
public:
    // firm: the firm selected in the application object when the register is asked for.
    SandboxPrimaryDocs(SandboxDatabase *database, std::function<QString()> firm);
};
