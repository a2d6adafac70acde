#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <QVariant>

#include <functional>

#include <windows.h>
#include <oleauto.h>

// Values between Qt and COM, for both ends of a late-bound call (the program's client and the
// stand-ins' servers): texts, numbers, booleans, dates, empties, omitted arguments, objects and
// lists (one-dimensional SAFEARRAYs of VARIANT, nested for lists of lists). A block of cells
// (Automation::grid) goes as a two-dimensional array; such arrays, as Excel's ranges give them,
// are read as lists of rows, by reference or not.
namespace ComVariant {

// An object value as an IDispatch (with a reference for the VARIANT), or nullptr when it cannot
// cross (then the value is a type mismatch).
using ToDispatch = std::function<IDispatch *(const AutomationPtr &object)>;
// An IDispatch received (borrowed; AddRef to keep it) as the value the caller holds.
using FromDispatch = std::function<QVariant(IDispatch *dispatch)>;

// Fills an initialised VARIANT; throws TamblinError naming `where` on a value that has no
// COM form. By-reference texts are the caller's business.
void toVariant(const QString &where, const QVariant &value, VARIANT &v, const ToDispatch &toDispatch);
QVariant fromVariant(const VARIANT &value, const FromDispatch &fromDispatch);
// fromVariant, then the VARIANT cleared, also when reading it fails.
QVariant takeVariant(VARIANT &value, const FromDispatch &fromDispatch);

// Whether the value (or what it refers to) is a two-dimensional array: a server that takes a
// block of cells tells it from an array of arrays, which reads as the same list of rows.
bool isTwoDimensional(const VARIANT &value);

QString fromBstr(BSTR text);
BSTR toBstr(const QString &text);
// An HRESULT in the words a COM client shows.
QString hresultText(HRESULT hr);

}
