#include "platform/automation/ComVariant.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <limits>

namespace ComVariant {

namespace {

// VT_DATE counts days from 30 December 1899, the fraction being the time of day.
QDateTime fromOleDate(double date)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        return {};
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                     QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

bool toOleDate(const QDateTime &dt, double *date)
{
    SYSTEMTIME st{};
    st.wYear = WORD(dt.date().year());
    st.wMonth = WORD(dt.date().month());
    st.wDay = WORD(dt.date().day());
    st.wHour = WORD(dt.time().hour());
    st.wMinute = WORD(dt.time().minute());
    st.wSecond = WORD(dt.time().second());
    return SystemTimeToVariantTime(&st, date) != 0;
}

// Elements of a one- or two-dimensional SAFEARRAY of variants (Excel's ranges are two).
QVariant fromSafeArray(SAFEARRAY *array, VARTYPE elementType, const FromDispatch &fromDispatch)
{
    if (!array)
        return QVariantList();
    const UINT dims = SafeArrayGetDim(array);
    if (dims == 0 || dims > 2)
        throw TamblinError(QStringLiteral("Arrays of %1 dimensions are not supported.").arg(dims));
    LONG low[2] = {0, 0};
    LONG high[2] = {-1, -1};
    for (UINT d = 0; d < dims; ++d) {
        SafeArrayGetLBound(array, d + 1, &low[d]);
        SafeArrayGetUBound(array, d + 1, &high[d]);
    }
    const auto element = [&](LONG *index) {
        VARIANT v;
        VariantInit(&v);
        HRESULT hr;
        if (elementType == VT_VARIANT) {
            hr = SafeArrayGetElement(array, index, &v);
        } else if (elementType == VT_BSTR) {
            BSTR text = nullptr;
            hr = SafeArrayGetElement(array, index, &text);
            v.vt = VT_BSTR;
            v.bstrVal = text;
        } else {
            throw TamblinError(QStringLiteral("Arrays of variant type %1 are not supported.").arg(elementType));
        }
        if (FAILED(hr))
            throw TamblinError(hresultText(hr));
        return takeVariant(v, fromDispatch);
    };
    QVariantList rows;
    for (LONG i = low[0]; i <= high[0]; ++i) {
        if (dims == 1) {
            LONG index[1] = {i};
            rows.append(element(index));
            continue;
        }
        QVariantList row;
        for (LONG j = low[1]; j <= high[1]; ++j) {
            // Indices go in the order of the dimensions: the row (dimension 1) first, as
            // SafeArrayGetLBound counts them and as a script's a(row, column) reads.
            LONG index[2] = {i, j};
            row.append(element(index));
        }
        rows.append(QVariant(row));
    }
    return QVariant(rows);
}

// Puts the values into a one-dimensional (columns 1) or two-dimensional array of variants made
// for them; the array is destroyed when a value has no COM form.
template <typename At>
void fillArray(const QString &where, SAFEARRAY *array, qsizetype rows, qsizetype columns, At at,
               const ToDispatch &toDispatch)
{
    const UINT dims = SafeArrayGetDim(array);
    LONG low[2] = {0, 0};
    for (UINT d = 0; d < dims; ++d)
        SafeArrayGetLBound(array, d + 1, &low[d]);
    for (LONG r = 0; r < LONG(rows); ++r) {
        for (LONG c = 0; c < LONG(columns); ++c) {
            VARIANT element;
            VariantInit(&element);
            try {
                toVariant(where, at(r, c), element, toDispatch);
            } catch (...) {
                SafeArrayDestroy(array);
                throw;
            }
            // The row (dimension 1) first, as a script's a(row, column).
            LONG index[2] = {low[0] + r, dims == 2 ? low[1] + c : 0};
            const HRESULT hr = SafeArrayPutElement(array, index, &element);
            VariantClear(&element);
            if (FAILED(hr)) {
                SafeArrayDestroy(array);
                throw TamblinError(QStringLiteral("%1: %2").arg(where, hresultText(hr)));
            }
        }
    }
}

} // namespace

bool isTwoDimensional(const VARIANT &value)
{
    const VARIANT *v = &value;
    while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    if (!(v->vt & VT_ARRAY))
        return false;
    SAFEARRAY *array = (v->vt & VT_BYREF) ? (v->pparray ? *v->pparray : nullptr) : v->parray;
    return array && SafeArrayGetDim(array) == 2;
}

QString fromBstr(BSTR text)
{
    return text ? QString::fromWCharArray(text, int(SysStringLen(text))) : QString();
}

BSTR toBstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
}

QString hresultText(HRESULT hr)
{
    // The dispatch errors in the words a COM client shows, the same on every system.
    switch (hr) {
    case DISP_E_UNKNOWNNAME: return QStringLiteral("Unknown name.");
    case DISP_E_MEMBERNOTFOUND: return QStringLiteral("Member not found.");
    case DISP_E_BADPARAMCOUNT: return QStringLiteral("Invalid number of parameters.");
    case DISP_E_TYPEMISMATCH: return QStringLiteral("Type mismatch.");
    case DISP_E_PARAMNOTFOUND: return QStringLiteral("Parameter not found.");
    case DISP_E_OVERFLOW: return QStringLiteral("Out of present range.");
    default: break;
    }
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(hr), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    if (buffer)
        LocalFree(buffer);
    const QString code = QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
    return text.isEmpty() ? QStringLiteral("Error %1.").arg(code) : QStringLiteral("%1 (%2)").arg(text, code);
}

void toVariant(const QString &where, const QVariant &value, VARIANT &v, const ToDispatch &toDispatch)
{
    if (Automation::isOmitted(value)) {
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return;
    }
    if (Automation::isByRef(value)) {
        v.vt = VT_BSTR;
        v.bstrVal = toBstr(value.value<AutomationRef>().value());
        return;
    }
    if (Automation::isGrid(value)) {
        const QVariantList rows = Automation::gridRows(value);
        qsizetype columns = 0;
        for (const QVariant &row : rows)
            columns = qMax(columns, row.toList().size());
        // Rows the left dimension and both counted from 1, as Excel's own arrays are.
        SAFEARRAYBOUND bounds[2] = {{ULONG(rows.size()), 1}, {ULONG(columns), 1}};
        SAFEARRAY *array = rows.isEmpty() || columns == 0 ? nullptr : SafeArrayCreate(VT_VARIANT, 2, bounds);
        if (!array)
            throw TamblinError(QStringLiteral("%1: no array of %2 by %3 values can be made.")
                                   .arg(where).arg(rows.size()).arg(columns));
        fillArray(where, array, rows.size(), columns, [&](LONG r, LONG c) {
            const QVariantList row = rows.at(r).toList();
            return c < row.size() ? row.at(c) : QVariant();
        }, toDispatch);
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = array;
        return;
    }
    if (const AutomationPtr object = Automation::toObject(value)) {
        IDispatch *dispatch = toDispatch ? toDispatch(object) : nullptr;
        if (!dispatch)
            throw TamblinError(QStringLiteral("%1: Type mismatch (an object that cannot be passed).").arg(where));
        v.vt = VT_DISPATCH;
        v.pdispVal = dispatch;
        return;
    }
    if (!value.isValid() || value.isNull())
        return; // VT_EMPTY
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        v.vt = VT_BOOL;
        v.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        v.vt = VT_I4;
        v.lVal = value.toInt();
        return;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Servers of old take 32-bit integers; larger ones travel as doubles.
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (ok && n >= std::numeric_limits<LONG>::min() && n <= std::numeric_limits<LONG>::max()) {
            v.vt = VT_I4;
            v.lVal = LONG(n);
        } else {
            v.vt = VT_R8;
            v.dblVal = value.toDouble();
        }
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        v.vt = VT_R8;
        v.dblVal = value.toDouble();
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = value.metaType().id() == QMetaType::QDate ? value.toDate().startOfDay()
                                                                       : value.toDateTime();
        double date = 0;
        if (!dt.isValid() || !toOleDate(dt, &date))
            throw TamblinError(QStringLiteral("%1: Type mismatch (no valid date).").arg(where));
        v.vt = VT_DATE;
        v.date = date;
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        SAFEARRAY *array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(list.size()));
        if (!array)
            throw TamblinError(QStringLiteral("%1: no memory for an array of %2 values.").arg(where).arg(list.size()));
        fillArray(where, array, list.size(), 1, [&](LONG i, LONG) { return list.at(i); }, toDispatch);
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = array;
        return;
    }
    default:
        break;
    }
    if (!value.canConvert<QString>())
        throw TamblinError(QStringLiteral("%1: Type mismatch (a value of type %2).")
                               .arg(where, QString::fromLatin1(value.metaType().name())));
    v.vt = VT_BSTR;
    v.bstrVal = toBstr(value.toString());
}

QVariant takeVariant(VARIANT &value, const FromDispatch &fromDispatch)
{
    struct Clear
    {
        VARIANT &v;
        ~Clear() { VariantClear(&v); }
    } clear{value};
    return fromVariant(value, fromDispatch);
}

QVariant fromVariant(const VARIANT &value, const FromDispatch &fromDispatch)
{
    if (value.vt & VT_BYREF) {
        VARIANT copy;
        VariantInit(&copy);
        const HRESULT hr = VariantCopyInd(&copy, const_cast<VARIANT *>(&value));
        if (FAILED(hr))
            throw TamblinError(hresultText(hr));
        return takeVariant(copy, fromDispatch);
    }
    if (value.vt & VT_ARRAY)
        return fromSafeArray(value.parray, VARTYPE(value.vt & VT_TYPEMASK), fromDispatch);
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_BSTR:
        return fromBstr(value.bstrVal);
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE;
    case VT_I1: return int(value.cVal);
    case VT_UI1: return int(value.bVal);
    case VT_I2: return int(value.iVal);
    case VT_UI2: return int(value.uiVal);
    case VT_I4: return int(value.lVal);
    case VT_INT: return int(value.intVal);
    case VT_UI4: return qlonglong(value.ulVal);
    case VT_UINT: return qlonglong(value.uintVal);
    case VT_I8: return qlonglong(value.llVal);
    case VT_UI8: return qulonglong(value.ullVal);
    case VT_R4: return double(value.fltVal);
    case VT_R8: return value.dblVal;
    case VT_DATE: return fromOleDate(value.date);
    case VT_ERROR:
        return value.scode == DISP_E_PARAMNOTFOUND ? Automation::omitted() : QVariant();
    case VT_DISPATCH:
        return value.pdispVal ? fromDispatch(value.pdispVal) : QVariant();
    case VT_UNKNOWN: {
        if (!value.punkVal)
            return {};
        IDispatch *dispatch = nullptr;
        if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch))) || !dispatch)
            throw TamblinError(QStringLiteral("The server answered with an object that cannot be called by name."));
        QVariant out = fromDispatch(dispatch);
        dispatch->Release();
        return out;
    }
    default:
        break;
    }
    // Currency, decimals and the rest: as a number when they are one, else as text.
    VARIANT converted;
    VariantInit(&converted);
    if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT *>(&value), 0, VT_R8)))
        return converted.dblVal;
    const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT *>(&value), 0, VT_BSTR);
    if (FAILED(hr))
        throw TamblinError(QStringLiteral("A value of variant type %1 cannot be read: %2")
                               .arg(value.vt).arg(hresultText(hr)));
    const QString text = fromBstr(converted.bstrVal);
    VariantClear(&converted);
    return text;
}

}
