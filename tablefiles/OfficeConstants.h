#pragma once

// Values the office programs take as plain numbers and texts, named as their own documentation
// names them.

// Excel's object model.
namespace Excel {

// XlFileFormat, the second argument of SaveAs.
inline constexpr int xlCSV = 6;              // comma-separated text
inline constexpr int xlUnicodeText = 42;     // tab-separated UTF-16 text, every cell as displayed
inline constexpr int xlOpenXMLWorkbook = 51; // .xlsx
inline constexpr int xlExcel8 = 56;          // .xls, the 97-2003 workbook

// XlCellType: the last cell of the used range (SpecialCells).
inline constexpr int xlCellTypeLastCell = 11;

// XlLineStyle and XlBorderWeight of a range's Borders.
inline constexpr int xlContinuous = 1;
inline constexpr int xlThin = 2;
inline constexpr int xlMedium = -4138;

} // namespace Excel

// LibreOffice Calc through its API.
namespace Calc {

// Export filter names of storeToURL.
inline constexpr auto filterXls = "MS Excel 97";
inline constexpr auto filterXlsx = "Calc MS Excel 2007 XML";
inline constexpr auto filterOds = "calc8";
inline constexpr auto filterCsv = "Text - txt - csv (StarCalc)";

// Options of the CSV filter: field separator 44 (","), text delimiter 34 ("), character set
// 76 (UTF-8), first line 1, no column formats, system language, text cells not all quoted,
// special numbers detected, cell contents saved as shown.
inline constexpr auto csvUtf8AsShown = "44,34,76,1,,0,false,true,true";

// com.sun.star.awt.FontWeight.BOLD.
inline constexpr double fontWeightBold = 150.0;

// OuterLineWidth of a BorderLine, in 1/100 mm: a thin line.
inline constexpr int thinLineWidth = 2;

} // namespace Calc
