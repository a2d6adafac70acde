#include "TestComServer.h"

#include <atomic>
#include <cstdio>
#include <string>

#include <windows.h>
#include <oleauto.h>
#include <objbase.h>

namespace {

// {6B1E54A2-8C0F-4F7E-9A51-3D2C7B9E0A11}
const CLSID probeClsid = {0x6b1e54a2, 0x8c0f, 0x4f7e, {0x9a, 0x51, 0x3d, 0x2c, 0x7b, 0x9e, 0x0a, 0x11}};
const wchar_t probeClsidText[] = L"{6B1E54A2-8C0F-4F7E-9A51-3D2C7B9E0A11}";

enum Member : DISPID { Echo = 1, KindOf, Given, Fill, Fail, Child, Name, Shape, ByRefEcho };

struct NamedMember
{
    const wchar_t *name;
    DISPID id;
};
const NamedMember members[] = {{L"Echo", Echo}, {L"KindOf", KindOf}, {L"Given", Given}, {L"Fill", Fill},
                               {L"Fail", Fail}, {L"Child", Child},   {L"Name", Name},
                               {L"Shape", Shape}, {L"ByRefEcho", ByRefEcho}};

bool isOmitted(const VARIANT &v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

std::wstring describe(const VARIANT &value);

// One element of an array, read with the index as SafeArrayGetElement takes it.
std::wstring describeElement(SAFEARRAY *array, LONG *index)
{
    VARIANT element;
    VariantInit(&element);
    if (FAILED(SafeArrayGetElement(array, index, &element)))
        return L"<unreadable>";
    std::wstring text = describe(element);
    VariantClear(&element);
    return text;
}

// Every element of a value as the server received it, in words of its own, so that the test
// sees what arrived (dimensions, bounds, types) and not only what a conversion made of it.
std::wstring describe(const VARIANT &value)
{
    if (value.vt & VT_BYREF) {
        VARIANT plain;
        VariantInit(&plain);
        if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT *>(&value))))
            return L"<bad reference>";
        std::wstring text = L"ref " + describe(plain);
        VariantClear(&plain);
        return text;
    }
    wchar_t buffer[128];
    if (value.vt == (VT_ARRAY | VT_VARIANT)) {
        SAFEARRAY *array = value.parray;
        const UINT dims = SafeArrayGetDim(array);
        LONG low[2] = {0, 0};
        LONG high[2] = {-1, -1};
        for (UINT d = 0; d < dims && d < 2; ++d) {
            SafeArrayGetLBound(array, d + 1, &low[d]);
            SafeArrayGetUBound(array, d + 1, &high[d]);
        }
        std::wstring text;
        if (dims == 1) {
            text = L"[";
            for (LONG i = low[0]; i <= high[0]; ++i) {
                text += i > low[0] ? L"," : L"";
                text += describeElement(array, &i);
            }
            return text + L"]";
        }
        if (dims != 2)
            return L"<array of " + std::to_wstring(dims) + L" dimensions>";
        swprintf(buffer, 128, L"%ldx%ld from %ld,%ld:", high[0] - low[0] + 1, high[1] - low[1] + 1, low[0], low[1]);
        text = buffer;
        for (LONG r = low[0]; r <= high[0]; ++r) {
            text += L"(";
            for (LONG c = low[1]; c <= high[1]; ++c) {
                LONG index[2] = {r, c};
                text += c > low[1] ? L"," : L"";
                text += describeElement(array, index);
            }
            text += L")";
        }
        return text;
    }
    switch (value.vt) {
    case VT_EMPTY: return L"empty";
    case VT_NULL: return L"null";
    case VT_BSTR: return L"s:" + std::wstring(value.bstrVal ? value.bstrVal : L"");
    case VT_I4: return L"i:" + std::to_wstring(value.lVal);
    case VT_BOOL: return value.boolVal ? L"b:true" : L"b:false";
    case VT_R8:
        swprintf(buffer, 128, L"d:%g", value.dblVal);
        return buffer;
    case VT_DATE: {
        SYSTEMTIME st{};
        if (!VariantTimeToSystemTime(value.date, &st))
            return L"<bad date>";
        swprintf(buffer, 128, L"date:%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                 st.wMinute, st.wSecond);
        return buffer;
    }
    default:
        return L"vt:" + std::to_wstring(value.vt);
    }
}

class Probe : public IDispatch
{
public:
    explicit Probe(const wchar_t *name) : m_name(SysAllocString(name)) {}
    virtual ~Probe()
    {
        SysFreeString(m_name);
        VariantClear(&m_kept);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override
    {
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const NamedMember &m : members) {
                if (i == 0 && _wcsicmp(names[0], m.name) == 0)
                    ids[0] = m.id;
            }
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                                     EXCEPINFO *exception, UINT *badArgument) override
    {
        const UINT n = params->cArgs;
        // Arguments come last first.
        const auto arg = [&](UINT index) -> VARIANT & { return params->rgvarg[n - 1 - index]; };
        VARIANT scratch;
        VariantInit(&scratch);
        if (!result)
            result = &scratch;
        VariantInit(result);
        switch (id) {
        case Echo:
            if (n != 1)
                return DISP_E_BADPARAMCOUNT;
            return VariantCopyInd(result, &arg(0));
        case KindOf:
            if (n != 1)
                return DISP_E_BADPARAMCOUNT;
            result->vt = VT_I4;
            result->lVal = isOmitted(arg(0)) ? -1 : LONG(arg(0).vt);
            return S_OK;
        case Given: {
            if (n < 1 || n > 3)
                return DISP_E_BADPARAMCOUNT;
            LONG given = 0;
            for (UINT i = 0; i < n; ++i)
                given += isOmitted(arg(i)) ? 0 : 1;
            result->vt = VT_I4;
            result->lVal = given;
            return S_OK;
        }
        case Fill:
            if (n != 2)
                return DISP_E_BADPARAMCOUNT;
            if (arg(0).vt != (VT_BYREF | VT_BSTR) || arg(1).vt != VT_BSTR) {
                if (badArgument)
                    *badArgument = arg(0).vt != (VT_BYREF | VT_BSTR) ? n - 1 : n - 2;
                return DISP_E_TYPEMISMATCH;
            }
            return SysReAllocString(arg(0).pbstrVal, arg(1).bstrVal) ? S_OK : E_OUTOFMEMORY;
        case Fail:
            if (n != 1)
                return DISP_E_BADPARAMCOUNT;
            if (arg(0).vt != VT_BSTR)
                return DISP_E_TYPEMISMATCH;
            if (exception) {
                ZeroMemory(exception, sizeof(*exception));
                exception->scode = E_FAIL;
                exception->bstrSource = SysAllocString(L"Tamblin.WineProbe");
                exception->bstrDescription = SysAllocString(arg(0).bstrVal);
            }
            return DISP_E_EXCEPTION;
        case Child:
            if (n != 0)
                return DISP_E_BADPARAMCOUNT;
            result->vt = VT_DISPATCH;
            result->pdispVal = new Probe(L"child");
            return S_OK;
        case Name:
            if (flags & DISPATCH_PROPERTYPUT) {
                if (n != 1)
                    return DISP_E_BADPARAMCOUNT;
                VARIANT text;
                VariantInit(&text);
                const HRESULT hr = VariantChangeType(&text, &arg(0), 0, VT_BSTR);
                if (FAILED(hr))
                    return hr;
                SysFreeString(m_name);
                m_name = text.bstrVal;
                return S_OK;
            }
            if (n != 0)
                return DISP_E_BADPARAMCOUNT;
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(m_name);
            return S_OK;
        case Shape:
            if (n != 1)
                return DISP_E_BADPARAMCOUNT;
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(describe(arg(0)).c_str());
            return S_OK;
        case ByRefEcho: {
            // The array stays the server's; the answer refers to it.
            if (n != 1)
                return DISP_E_BADPARAMCOUNT;
            VariantClear(&m_kept);
            const HRESULT hr = VariantCopyInd(&m_kept, &arg(0));
            if (FAILED(hr))
                return hr;
            if (!(m_kept.vt & VT_ARRAY))
                return DISP_E_TYPEMISMATCH;
            result->vt = VARTYPE(VT_BYREF | m_kept.vt);
            result->pparray = &m_kept.parray;
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    std::atomic<ULONG> m_refs{1};
    BSTR m_name;
    VARIANT m_kept{};
};

class ProbeFactory : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The factory lives as long as the program; COM's counting does not end it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Probe *probe = new Probe(L"probe");
        const HRESULT hr = probe->QueryInterface(riid, out);
        probe->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

ProbeFactory factory;

QString regKey()
{
    return TestComServer::progId + QStringLiteral("\\CLSID");
}

}

const QString TestComServer::progId = QStringLiteral("Tamblin.WineProbe");

bool TestComServer::start(QString *error)
{
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
        *error = QStringLiteral("CoInitializeEx failed: 0x%1").arg(quint32(init), 8, 16, QLatin1Char('0'));
        return false;
    }
    const QString key = regKey();
    const LSTATUS status = RegSetKeyValueW(HKEY_CLASSES_ROOT, reinterpret_cast<const wchar_t *>(key.utf16()),
                                           nullptr, REG_SZ, probeClsidText, sizeof(probeClsidText));
    if (status != ERROR_SUCCESS) {
        *error = QStringLiteral("registering the ProgID failed: %1").arg(status);
        return false;
    }
    const HRESULT hr = CoRegisterClassObject(probeClsid, &factory, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE, &m_cookie);
    if (FAILED(hr)) {
        *error = QStringLiteral("CoRegisterClassObject failed: 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
        return false;
    }
    m_started = true;
    return true;
}

void TestComServer::stop()
{
    if (m_started)
        CoRevokeClassObject(m_cookie);
    m_started = false;
    RegDeleteTreeW(HKEY_CLASSES_ROOT, reinterpret_cast<const wchar_t *>(progId.utf16()));
}
