#include "sandbox/automation/ComServer.h"

#include "platform/automation/Automation.h"
#include "platform/automation/ComVariant.h"
#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>
#include <QSet>

#include <atomic>
#include <vector>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

using ComVariant::fromBstr;
using ComVariant::toBstr;

struct ComServer::State
{
    QString progId;
    AutomationServer::Factory factory;
    AutomationServer::Observer observer;
    std::function<void()> onIdle;
    quint64 nextHandle = 1;
    // Every object clients hold, cut off from its members when the server stops.
    QSet<IUnknown *> live;
    int busyMs = 0;
    bool busyCreation = false;
    ULONGLONG busyUntil = 0;

    bool busy() const { return busyUntil && GetTickCount64() < busyUntil; }
    // A call the message filter let through while busy.
    HRESULT reject(const QString &objectType, quint64 handle, const QString &member) const
    {
        AutomationServer::Record record;
        record.kind = QStringLiteral("rejected");
        record.objectType = objectType;
        record.handle = handle;
        record.member = member;
        notify(record);
        return RPC_E_CALL_REJECTED;
    }

    void notify(const AutomationServer::Record &record) const
    {
        if (observer)
            observer(record);
    }
};

namespace {

GUID guidOf(const QString &text)
{
    GUID guid{};
    if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(text.utf16()), &guid)))
        throw TamblinError(QStringLiteral("%1 is no class id.").arg(text));
    return guid;
}

// IUnknown::QueryInterface of an object that offers one interface besides IUnknown.
template <typename Interface>
HRESULT queryOne(Interface *self, REFIID offered, REFIID riid, void **out)
{
    if (!out)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == offered) {
        *out = self;
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// One object of the model as a COM object. Member names get their ids as they are asked for;
// whether the member exists is found out by the call, as the socket transport does.
class Dispatch final : public IDispatch
{
public:
    Dispatch(ComServer::State *server, AutomationPtr object)
        : m_server(server), m_object(std::move(object)), m_handle(server->nextHandle++)
    {
        m_server->live.insert(this);
    }

    quint64 handle() const { return m_handle; }
    const AutomationPtr &object() const { return m_object; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        return queryOne<IDispatch>(this, IID_IDispatch, riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const long left = --m_refs;
        if (left == 0) {
            if (m_server && m_object) {
                AutomationServer::Record record;
                record.kind = QStringLiteral("release");
                record.objectType = m_object->typeName();
                record.handle = m_handle;
                m_server->notify(record);
            }
            ComServer::State *server = m_server;
            if (server)
                server->live.remove(this);
            delete this;
            if (server && server->live.isEmpty() && server->onIdle)
                server->onIdle();
        }
        return ULONG(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override
    {
        if (m_server && m_server->busy())
            return m_server->reject(m_object ? m_object->typeName() : QString(), m_handle,
                                    count ? QString::fromWCharArray(names[0]) : QString());
        for (UINT i = 0; i < count; ++i) {
            // The name as the client wrote it goes to the member (and the journal); letter case
            // does not make another member.
            const QString name = QString::fromWCharArray(names[i]);
            qsizetype index = -1;
            for (qsizetype known = 0; known < m_names.size() && index < 0; ++known) {
                if (m_names.at(known).compare(name, Qt::CaseInsensitive) == 0)
                    index = known;
            }
            if (index < 0) {
                m_names.append(name);
                index = m_names.size() - 1;
            }
            ids[i] = DISPID(index + 1);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                                     EXCEPINFO *exception, UINT *) override;

    // The server stopped: calls fail from now on; the clients' references stay valid.
    void cutOff()
    {
        m_object.reset();
        m_server = nullptr;
    }

private:
    ~Dispatch() = default;

    ComServer::State *m_server;
    AutomationPtr m_object;
    quint64 m_handle;
    std::atomic<long> m_refs{1};
    QStringList m_names;
};

HRESULT Dispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                         EXCEPINFO *exception, UINT *)
{
    if (!m_server || !m_object)
        return RPC_E_DISCONNECTED;
    if (id < 1 || id > DISPID(m_names.size()))
        return DISP_E_MEMBERNOTFOUND;
    ComServer::State *server = m_server;
    const QString member = m_names.at(id - 1);
    if (server->busy())
        return server->reject(m_object->typeName(), m_handle, member);
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);

    AutomationServer::Record record;
    record.kind = put ? QStringLiteral("set")
                      : (flags & DISPATCH_METHOD) ? QStringLiteral("call") : QStringLiteral("get");
    record.objectType = m_object->typeName();
    record.handle = m_handle;
    record.member = member;

    // Arguments come last first; texts passed by reference are handed to the member as
    // references and written back after it.
    QVariantList args;
    std::vector<BSTR *> refTargets;
    const UINT count = params ? params->cArgs : 0;
    const auto fromDispatchArg = [server](IDispatch *dispatch) -> QVariant {
        for (IUnknown *known : std::as_const(server->live)) {
            if (known == dispatch)
                return Automation::fromObject(static_cast<Dispatch *>(known)->object());
        }
        throw TamblinError(QStringLiteral("Type mismatch (an object of another server)."));
    };
    HRESULT status = S_OK;
    QString error;
    try {
        for (UINT i = 0; i < count; ++i) {
            VARIANT &v = params->rgvarg[count - 1 - i];
            if (v.vt == (VT_BYREF | VT_BSTR)) {
                args.append(Automation::byRef(AutomationRef(fromBstr(*v.pbstrVal))));
                refTargets.push_back(v.pbstrVal);
            } else if (ComVariant::isTwoDimensional(v)) {
                // A block of cells stays one, as distinct from an array of arrays.
                args.append(Automation::grid(ComVariant::fromVariant(v, fromDispatchArg).toList()));
                refTargets.push_back(nullptr);
            } else {
                args.append(ComVariant::fromVariant(v, fromDispatchArg));
                refTargets.push_back(nullptr);
            }
        }
        // A property put carries its value as the one named argument.
        QVariant value;
        if (put) {
            if (args.size() != 1)
                throw TamblinError(QStringLiteral("Invalid number of parameters."));
            m_object->set(member, args.first());
        } else if (flags & DISPATCH_METHOD) {
            value = m_object->call(member, args);
        } else {
            if (!args.isEmpty())
                throw TamblinError(QStringLiteral("Invalid number of parameters."));
            value = m_object->get(member);
        }
        record.result = value;
        if (const AutomationPtr object = Automation::toObject(value)) {
            auto *answer = new Dispatch(server, object);
            record.resultHandle = answer->handle();
            if (result) {
                VariantInit(result);
                result->vt = VT_DISPATCH;
                result->pdispVal = answer;
            } else {
                answer->Release();
            }
        } else if (result) {
            VariantInit(result);
            ComVariant::toVariant(member, value, *result, {});
        }
    } catch (const TamblinError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("Unexpected error in the automation server.");
    }
    for (qsizetype i = 0; i < args.size() && i < qsizetype(refTargets.size()); ++i) {
        if (!refTargets[size_t(i)])
            continue;
        SysFreeString(*refTargets[size_t(i)]);
        *refTargets[size_t(i)] = toBstr(args.at(i).value<AutomationRef>().value());
    }
    record.args = args;
    if (!error.isEmpty()) {
        record.failed = true;
        record.error = error;
        if (exception) {
            *exception = EXCEPINFO{};
            exception->bstrSource = toBstr(record.objectType);
            exception->bstrDescription = toBstr(error);
            exception->scode = DISP_E_EXCEPTION;
        }
        status = DISP_E_EXCEPTION;
    }
    server->notify(record);
    return status;
}

class Factory final : public IClassFactory
{
public:
    explicit Factory(ComServer::State *server) : m_server(server) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        return queryOne<IClassFactory>(this, IID_IClassFactory, riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const long left = --m_refs;
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (m_server->busyCreation && m_server->busy())
            return m_server->reject(QString(), 0, QStringLiteral("CreateInstance"));
        AutomationServer::Record record;
        record.kind = QStringLiteral("create");
        AutomationPtr root;
        try {
            root = m_server->factory();
        } catch (const TamblinError &e) {
            record.error = e.message();
        }
        if (!root) {
            record.failed = true;
            if (record.error.isEmpty())
                record.error = QStringLiteral("Server %1 cannot create its object.").arg(m_server->progId);
            m_server->notify(record);
            return E_FAIL;
        }
        auto *object = new Dispatch(m_server, root);
        record.objectType = root->typeName();
        record.resultHandle = object->handle();
        m_server->notify(record);
        const HRESULT hr = object->QueryInterface(riid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            CoAddRefServerProcess();
        else
            CoReleaseServerProcess();
        return S_OK;
    }

private:
    ~Factory() = default;
    ComServer::State *m_server;
    std::atomic<long> m_refs{1};
};

QString lastError(LONG code)
{
    return ComVariant::hresultText(HRESULT_FROM_WIN32(code));
}

bool setKeyValue(const QString &key, const QString &value, QString *error)
{
    HKEY handle = nullptr;
    LONG code = RegCreateKeyExW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), 0, nullptr, 0,
                                KEY_WRITE, nullptr, &handle, nullptr);
    if (code == ERROR_SUCCESS) {
        code = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.utf16()),
                              DWORD((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    if (code != ERROR_SUCCESS && error)
        *error = QStringLiteral("HKEY_CLASSES_ROOT\\%1: %2").arg(key, lastError(code));
    return code == ERROR_SUCCESS;
}

bool deleteTree(const QString &key, QString *error)
{
    const LONG code = RegDeleteTreeW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()));
    if (code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND) {
        RegDeleteKeyW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()));
        return true;
    }
    if (error)
        *error = QStringLiteral("HKEY_CLASSES_ROOT\\%1: %2").arg(key, lastError(code));
    return false;
}

// The copy that serves a class id under it, as "<process id>:<creation time>", in the class's
// registry key: another start finds there whether that copy still runs.
const wchar_t servedByValue[] = L"ServedBy";

QString thisCopy()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return QStringLiteral("%1:%2").arg(GetCurrentProcessId())
        .arg((quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime);
}

bool copyRuns(const QString &copy)
{
    const QStringList parts = copy.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parts.at(0).toULong());
    if (!process)
        return false;
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD code = 0;
    const bool same = GetProcessTimes(process, &created, &exited, &kernel, &user)
        && ((quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime) == parts.at(1).toULongLong()
        && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return same;
}

QString servedBy(const QString &clsid)
{
    const QString key = QStringLiteral("CLSID\\") + clsid;
    wchar_t text[128] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), servedByValue, RRF_RT_REG_SZ, nullptr,
                     text, &size) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(text);
}

bool setServedBy(const QString &clsid, const QString &copy)
{
    const QString key = QStringLiteral("CLSID\\") + clsid;
    if (copy.isEmpty())
        return RegDeleteKeyValueW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), servedByValue) == ERROR_SUCCESS;
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), servedByValue, REG_SZ, copy.utf16(),
                           DWORD((copy.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

ComServer::ComServer(const QString &progId, const QString &installedClassId, AutomationServer::Factory factory)
    : m_state(new State), m_installedClassId(installedClassId)
{
    m_state->progId = progId;
    m_state->factory = std::move(factory);
}

ComServer::~ComServer()
{
    stop();
    // Objects clients still hold keep a pointer to nothing once cut off.
    delete m_state;
}

void ComServer::setObserver(AutomationServer::Observer observer)
{
    m_state->observer = std::move(observer);
}

void ComServer::setOnIdle(std::function<void()> onIdle)
{
    m_state->onIdle = std::move(onIdle);
}

void ComServer::setBusy(int ms, bool creationToo)
{
    m_state->busyMs = ms;
    m_state->busyCreation = creationToo;
}

bool ComServer::start()
{
    if (m_cookie)
        return true;
    m_clsid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (!registerServer(m_state->progId, m_clsid, QCoreApplication::applicationFilePath(),
                        m_state->progId + QStringLiteral(" (running)"), &m_error))
        return false;
    return registerClassObject(m_clsid, false);
}

bool ComServer::startInstalled(bool singleUse)
{
    if (m_cookie)
        return true;
    // Nothing to give back when it stops: the registration stays as installed.
    m_clsid.clear();
    return registerClassObject(m_installedClassId, singleUse);
}

bool ComServer::startShared()
{
    if (m_cookie)
        return true;
    const QString last = servedBy(m_installedClassId);
    if (!last.isEmpty() && !copyRuns(last))
        return start();
    m_clsid.clear();
    // A run of its own class id that was killed left the ProgID naming that id.
    if (!setKeyValue(m_state->progId + QStringLiteral("\\CLSID"), m_installedClassId, &m_error)
        || !registerClassObject(m_installedClassId, false))
        return false;
    m_namedAsServer = last.isEmpty() && setServedBy(m_installedClassId, thisCopy());
    return true;
}

bool ComServer::registerClassObject(const QString &clsidText, bool singleUse)
{
    auto *factory = new Factory(m_state);
    DWORD cookie = 0;
    HRESULT hr = E_FAIL;
    try {
        const GUID clsid = guidOf(clsidText);
        hr = CoRegisterClassObject(clsid, factory, CLSCTX_LOCAL_SERVER, singleUse ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE,
                                   &cookie);
    } catch (const TamblinError &e) {
        factory->Release();
        m_error = e.message();
        return false;
    }
    factory->Release();
    if (FAILED(hr)) {
        m_error = QStringLiteral("%1: the class object was refused: %2").arg(m_state->progId, ComVariant::hresultText(hr));
        return false;
    }
    m_cookie = cookie;
    if (m_state->busyMs > 0) {
        // Refused in Invoke and CreateInstance: wine does not honour a server's message filter.
        m_state->busyUntil = GetTickCount64() + ULONGLONG(m_state->busyMs);
    }
    return true;
}

void ComServer::withdraw()
{
    if (!m_cookie)
        return;
    CoRevokeClassObject(DWORD(m_cookie));
    m_cookie = 0;
    if (m_namedAsServer) {
        setServedBy(m_installedClassId, {});
        m_namedAsServer = false;
    }
    if (!m_clsid.isEmpty()) {
        QString error;
        deleteTree(QStringLiteral("CLSID\\") + m_clsid, &error);
        if (!m_installedClassId.isEmpty())
            setKeyValue(m_state->progId + QStringLiteral("\\CLSID"), m_installedClassId, &error);
    }
}

void ComServer::stop()
{
    withdraw();
    const QSet<IUnknown *> live = m_state->live;
    for (IUnknown *object : live) {
        // Disconnecting drops the clients' references, which may be the last ones: the object is
        // held here until it has been cut off, and then freed without reporting to the server.
        object->AddRef();
        CoDisconnectObject(object, 0);
        static_cast<Dispatch *>(object)->cutOff();
        object->Release();
    }
    m_state->live.clear();
}

bool ComServer::registerServer(const QString &progId, const QString &clsid, const QString &program,
                               const QString &description, QString *error)
{
    const QString classKey = QStringLiteral("CLSID\\") + clsid;
    return setKeyValue(progId, description, error) && setKeyValue(progId + QStringLiteral("\\CLSID"), clsid, error)
        && setKeyValue(classKey, description, error)
        && setKeyValue(classKey + QStringLiteral("\\ProgID"), progId, error)
        && setKeyValue(classKey + QStringLiteral("\\LocalServer32"),
                       QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"'), error);
}

bool ComServer::unregisterServer(const QString &progId, const QString &clsid, QString *error)
{
    return deleteTree(QStringLiteral("CLSID\\") + clsid, error) && deleteTree(progId, error);
}
