#pragma once

#include <QMetaType>
#include <QVariantList>

// A block of cells given as one two-dimensional array (rows by columns), for the servers that
// take a range that way (Excel's Range.Value). A plain list of lists stays an array of arrays,
// which is what the servers that take sequences of sequences expect (LibreOffice's bridge).
struct AutomationGrid
{
    QVariantList rows; // each a QVariantList; shorter rows are filled with empties
    bool operator==(const AutomationGrid &other) const { return rows == other.rows; }
};

Q_DECLARE_METATYPE(AutomationGrid)
