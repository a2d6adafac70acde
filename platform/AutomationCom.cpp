// COM backend: objects created by ProgID and called late-bound through IDispatch.
#include "platform/AutomationCom.h"

#include "platform/Automation.h"
#include "platform/TamblinError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <limits>
#include <vector>

#include <windows.h>
#include <oleauto.h>
#include <objbase.h>

namespace {

// One apartment per thread that uses COM, entered on first use and left when the thread ends.
// The GUI thread usually has one already (Qt enters it with OleInitialize); that is fine.
struct Apartment
{
    HRESULT result;
    Apartment() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment()
    {
        if (SUCCEEDED(result))
            CoUninitialize();
    }
};

void enterApartment()
{
    thread_local Apartment apartment;
    Q_UNUSED(apartment);
}

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

QString fromBstr(BSTR text)
{
    return text ? QString::fromWCharArray(text, int(SysStringLen(text))) : QString();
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

class ComObject;

QVariant fromVariant(const VARIANT &value);

// Elements of a one- or two-dimensional SAFEARRAY of variants (Excel's ranges are two).
QVariant fromSafeArray(SAFEARRAY *array, VARTYPE elementType)
{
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
        const QVariant out = fromVariant(v);
        VariantClear(&v);
        return out;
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
            // SafeArrayGetElement takes the rightmost dimension first.
            LONG index[2] = {j, i};
            row.append(element(index));
        }
        rows.append(QVariant(row));
    }
    return QVariant(rows);
}

class ComObject : public AutomationObject
{
public:
    explicit ComObject(IDispatch *dispatch) : m_dispatch(dispatch) {}
    ~ComObject() override { m_dispatch->Release(); }
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

    IDispatch *dispatch() const { return m_dispatch; }

    QVariant call(const QString &member, const QVariantList &args) override
    {
        return invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, false);
    }

    QVariant get(const QString &property) override
    {
        return invoke(property, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, false);
    }

    void set(const QString &property, const QVariant &value) override
    {
        const WORD flags = Automation::toObject(value) ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        invoke(property, flags, {value}, true);
    }

    QString typeName() const override
    {
        if (!m_typeName.isEmpty())
            return m_typeName;
        ITypeInfo *info = nullptr;
        if (SUCCEEDED(m_dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) && info) {
            BSTR name = nullptr;
            if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)))
                m_typeName = fromBstr(name);
            SysFreeString(name);
            info->Release();
        }
        if (m_typeName.isEmpty())
            m_typeName = QStringLiteral("Object");
        return m_typeName;
    }

private:
    QVariant invoke(const QString &member, WORD flags, const QVariantList &args, bool put);

    IDispatch *m_dispatch;
    mutable QString m_typeName;
};

// The argument block of one call: variants in reverse order, as IDispatch::Invoke takes them,
// and the texts passed by reference, read back after the call.
class Arguments
{
public:
    explicit Arguments(const QString &where, const QVariantList &args)
        : m_values(args.size()), m_refs(args.size(), nullptr), m_args(args)
    {
        for (qsizetype i = 0; i < args.size(); ++i) {
            VARIANT &v = m_values[size_t(args.size() - 1 - i)];
            VariantInit(&v);
            fill(where, int(i), args.at(i), v, m_refs[size_t(i)]);
        }
    }
    ~Arguments()
    {
        for (VARIANT &v : m_values) {
            if (!(v.vt & VT_BYREF))
                VariantClear(&v);
        }
        for (BSTR ref : m_refs)
            SysFreeString(ref);
    }
    Arguments(const Arguments &) = delete;
    Arguments &operator=(const Arguments &) = delete;

    VARIANT *data() { return m_values.empty() ? nullptr : m_values.data(); }
    UINT count() const { return UINT(m_values.size()); }

    // What the server wrote into the by-reference texts goes back to the caller's references.
    void readBack()
    {
        for (qsizetype i = 0; i < m_args.size(); ++i) {
            if (Automation::isByRef(m_args.at(i)))
                m_args.at(i).value<AutomationRef>().setValue(fromBstr(m_refs[size_t(i)]));
        }
    }

private:
    static void fill(const QString &where, int index, const QVariant &arg, VARIANT &v, BSTR &ref)
    {
        if (Automation::isOmitted(arg)) {
            v.vt = VT_ERROR;
            v.scode = DISP_E_PARAMNOTFOUND;
            return;
        }
        if (Automation::isByRef(arg)) {
            ref = SysAllocString(wide(arg.value<AutomationRef>().value()));
            v.vt = VT_BYREF | VT_BSTR;
            v.pbstrVal = &ref;
            return;
        }
        if (const AutomationPtr object = Automation::toObject(arg)) {
            const auto *com = dynamic_cast<const ComObject *>(object.get());
            if (!com)
                throw TamblinError(QStringLiteral("%1: Type mismatch (argument %2 is not a COM object).")
                                       .arg(where).arg(index + 1));
            v.vt = VT_DISPATCH;
            v.pdispVal = com->dispatch();
            v.pdispVal->AddRef();
            return;
        }
        if (!arg.isValid())
            return; // VT_EMPTY
        switch (arg.metaType().id()) {
        case QMetaType::Bool:
            v.vt = VT_BOOL;
            v.boolVal = arg.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            v.vt = VT_I4;
            v.lVal = arg.toInt();
            return;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            // Servers of old take 32-bit integers; larger ones travel as doubles.
            bool ok = false;
            const qlonglong n = arg.toLongLong(&ok);
            if (ok && n >= std::numeric_limits<LONG>::min() && n <= std::numeric_limits<LONG>::max()) {
                v.vt = VT_I4;
                v.lVal = LONG(n);
            } else {
                v.vt = VT_R8;
                v.dblVal = arg.toDouble();
            }
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            v.vt = VT_R8;
            v.dblVal = arg.toDouble();
            return;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDateTime dt = arg.metaType().id() == QMetaType::QDate ? arg.toDate().startOfDay()
                                                                         : arg.toDateTime();
            double date = 0;
            if (!dt.isValid() || !toOleDate(dt, &date))
                throw TamblinError(QStringLiteral("%1: Type mismatch (argument %2 is no valid date).")
                                       .arg(where).arg(index + 1));
            v.vt = VT_DATE;
            v.date = date;
            return;
        }
        default:
            break;
        }
        if (!arg.canConvert<QString>())
            throw TamblinError(QStringLiteral("%1: Type mismatch (argument %2 of type %3).")
                                   .arg(where).arg(index + 1).arg(QString::fromLatin1(arg.metaType().name())));
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(wide(arg.toString()));
    }

    std::vector<VARIANT> m_values;
    std::vector<BSTR> m_refs;
    QVariantList m_args;
};

QVariant ComObject::invoke(const QString &member, WORD flags, const QVariantList &args, bool put)
{
    const QString where = QStringLiteral("%1.%2").arg(typeName(), member);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(wide(member));
    HRESULT hr = m_dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        throw TamblinError(QStringLiteral("%1: %2").arg(where, hresultText(hr)));

    Arguments arguments(where, args);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = arguments.data();
    params.cArgs = arguments.count();
    if (put) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT badArgument = UINT(-1);
    hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : &result,
                            &exception, &badArgument);
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        QString message = fromBstr(exception.bstrDescription).trimmed();
        const QString source = fromBstr(exception.bstrSource).trimmed();
        const HRESULT code = exception.scode ? exception.scode : HRESULT(exception.wCode);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        if (message.isEmpty())
            message = QStringLiteral("%1: %2").arg(source.isEmpty() ? where : source, hresultText(code));
        throw TamblinError(message);
    }
    if (FAILED(hr)) {
        QString message = QStringLiteral("%1: %2").arg(where, hresultText(hr));
        if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && badArgument < UINT(args.size()))
            message += QStringLiteral(" (argument %1)").arg(args.size() - badArgument);
        throw TamblinError(message);
    }
    arguments.readBack();
    QVariant out;
    try {
        out = fromVariant(result);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
    return out;
}

QVariant fromVariant(const VARIANT &value)
{
    if (value.vt & VT_BYREF) {
        VARIANT copy;
        VariantInit(&copy);
        const HRESULT hr = VariantCopyInd(&copy, const_cast<VARIANT *>(&value));
        if (FAILED(hr))
            throw TamblinError(hresultText(hr));
        const QVariant out = fromVariant(copy);
        VariantClear(&copy);
        return out;
    }
    if (value.vt & VT_ARRAY)
        return fromSafeArray(value.parray, VARTYPE(value.vt & VT_TYPEMASK));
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
        if (!value.pdispVal)
            return {};
        value.pdispVal->AddRef();
        return Automation::fromObject(std::make_shared<ComObject>(value.pdispVal));
    case VT_UNKNOWN: {
        if (!value.punkVal)
            return {};
        IDispatch *dispatch = nullptr;
        if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch))) || !dispatch)
            throw TamblinError(QStringLiteral("The server answered with an object that cannot be called by name."));
        return Automation::fromObject(std::make_shared<ComObject>(dispatch));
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

} // namespace

namespace AutomationCom {

AutomationPtr create(const QString &progId)
{
    if (progId.isEmpty())
        return nullptr;
    enterApartment();
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(wide(progId), &clsid)))
        return nullptr;
    IDispatch *dispatch = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch,
                                        reinterpret_cast<void **>(&dispatch));
    if (FAILED(hr) || !dispatch)
        return nullptr;
    return std::make_shared<ComObject>(dispatch);
}

bool available()
{
    return true;
}

}
