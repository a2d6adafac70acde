#pragma once

#include <QByteArray>
#include <QString>

// The "system ANSI code page" at the boundaries where the program exchanges bytes with other
// programs (text files, scripts and their answers). On Windows it is the system's own code page
// (GetACP), named "windows-<number>"; elsewhere Windows-1251 stands in for it.
namespace CodePage {

// The system's ANSI code page, the default of the selection below.
QString systemCodePageName();
// Selects the code page by name. An empty or unknown name selects the system's.
void setCodePage(const QString &name);
// The code page in effect (after the fallback of setCodePage).
QString codePageName();

// Whole-buffer conversions. Bytes the code page does not define never fail: they decode to
// some character. Characters the code page lacks encode as "?".
QString toUnicode(const QByteArray &bytes);
QByteArray fromUnicode(const QString &text);

namespace detail {
// The built-in Windows-1251 table, used when the system's converters lack that code page.
QString decodeBuiltin1251(const QByteArray &bytes);
QByteArray encodeBuiltin1251(const QString &text);
}

}
