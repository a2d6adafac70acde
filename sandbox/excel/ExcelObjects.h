#pragma once

#include "platform/automation/AutomationDispatchObject.h"
#include "sandbox/excel/Workbook.h"

#include <functional>
#include <memory>

// The part of Excel's object model that Tamblin uses, over workbooks held in memory and read
// from and written to real files by LibreOffice (LinuxOffice).
//
// Application: Workbooks, ActiveWorkbook, ActiveSheet, Worksheets, Visible, DisplayAlerts,
//   ScreenUpdating, Intersect(a, b), Quit, Name
// Workbooks: Add, Open(name), Count, Item(i)
// Workbook: Worksheets([i]), Sheets([i]), ActiveSheet, SaveAs(name, [format]), Close([save]),
//   Name, FullName
// Sheets: Count, Item(i | name)
// Worksheet: Cells([row, column]), Range(address | cell [, cell]), UsedRange, Activate, Name, Index
// Range: Value / Value2 (one value, or a two-dimensional array from 1), Text, Row, Column,
//   Count, Address, Offset(r, c), Cells(r, c), Rows([i]), Columns([i]), SpecialCells(11), Font
//   (Bold), Borders (LineStyle, Weight), AutoFit, Item(r, c)
namespace ExcelStandIn {

struct Session;

// A member that never answers, on every object (the tests of a silent Excel): the process ends
// twenty seconds into the call.
void setHangingMember(const QString &member);

// The root object; quit is called once the client asked Excel to quit.
AutomationPtr newApplication(std::function<void()> quit);

}
