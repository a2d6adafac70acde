#pragma once

#include "platform/desktop/Desktop.h"

#include <optional>

// What only the Windows backend offers, for its tests and tools.
namespace Desktop::win {

// The target, working folder and icon of a shell link (.lnk) file; nothing when it cannot be read.
std::optional<Shortcut> readShellLink(const QString &file);

}
