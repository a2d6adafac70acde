#pragma once

#include <QMetaType>

// Marks an argument left out of a call (VT_ERROR / DISP_E_PARAMNOTFOUND in COM terms).
struct AutomationOmitted
{
    bool operator==(const AutomationOmitted &) const { return true; }
};

Q_DECLARE_METATYPE(AutomationOmitted)
