// COM backend: objects created by ProgID and called late-bound through IDispatch.
//
// Every root object gets a thread of its own (its own single-threaded apartment) on which it and
// all objects it answers with live and are called. The caller waits for each call with the time
// limit, letting the windows through the call wait (Automation::setCallWait) so that the user
// can give the call up. A call that runs out of time or is given up leaves its thread behind: it
// ends when the call returns or the server dies. No COM call is ever cancelled from outside,
// since wine implements neither CoCancelCall nor the message filter's pending-message answer.
//
// A busy server (Excel while it starts or while its user edits a cell) rejects calls. Such a call
// is made again after a short pause for as long as its caller still waits for it: on Windows the
// thread's message filter tells COM to retry, and where filters are ignored (wine) or the server
// itself answers "rejected", the thread's own loop does.
#include "platform/automation/AutomationCom.h"

#include "platform/automation/Automation.h"
#include "platform/automation/ComVariant.h"
#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

using ComVariant::fromBstr;
using ComVariant::hresultText;

namespace {

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// How often a waiting caller lets the windows through.
constexpr int waitSliceMs = 10;

// Waits up to ms for the event. The caller's apartment keeps serving calls into objects it holds
// (a server registered on the waiting thread is called through it) while it waits.
bool waitServingCalls(HANDLE event, DWORD ms)
{
    DWORD index = 0;
    const HRESULT hr = CoWaitForMultipleHandles(0, ms, 1, &event, &index);
    if (hr == CO_E_NOTINITIALIZED)
        return WaitForSingleObject(event, ms) == WAIT_OBJECT_0;
    return hr == S_OK;
}

// How long a rejected call pauses before it is made again.
constexpr DWORD busyRetryMs = 100;

// The answers of a server too busy to take a call now.
bool serverBusy(HRESULT hr)
{
    return hr == RPC_E_CALL_REJECTED || hr == RPC_E_SERVERCALL_RETRYLATER;
}

// Whether the caller of the work running on this thread stopped waiting for it (set by the
// thread's loop around each piece of work).
thread_local const std::atomic<bool> *currentAbandoned = nullptr;

bool callAbandoned()
{
    return currentAbandoned && currentAbandoned->load();
}

// Pauses before a rejected call is made again, letting the thread's window messages through (an
// apartment must serve them); false when the caller stopped waiting meanwhile.
bool pauseForBusyServer()
{
    const DWORD until = GetTickCount() + busyRetryMs;
    for (;;) {
        if (callAbandoned())
            return false;
        const DWORD now = GetTickCount();
        if (LONG(until - now) <= 0)
            return !callAbandoned();
        MsgWaitForMultipleObjectsEx(0, nullptr, until - now, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// Makes a COM call, and again after a pause as long as the server answers busy and the caller
// still waits; the last answer.
template <typename Call>
HRESULT callWhileBusy(Call &&call)
{
    for (;;) {
        const HRESULT hr = call();
        if (!serverBusy(hr) || !pauseForBusyServer())
            return hr;
    }
}

// The message filter of an automation thread: COM on Windows asks it what to do with a call the
// server rejected, and retries after the pause it answers while the caller still waits.
class BusyServerFilter final : public IMessageFilter
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMessageFilter) {
            *out = static_cast<IMessageFilter *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const long left = --m_refs;
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override
    {
        return SERVERCALL_ISHANDLED;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD rejectType) override
    {
        // -1 cancels: the call then comes back rejected and is not made again.
        if (rejectType != SERVERCALL_REJECTED && rejectType != SERVERCALL_RETRYLATER)
            return DWORD(-1);
        return callAbandoned() ? DWORD(-1) : busyRetryMs;
    }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override
    {
        return PENDINGMSG_WAITDEFPROCESS;
    }

private:
    ~BusyServerFilter() = default;
    std::atomic<long> m_refs{1};
};

// The failures that mean the server process is gone.
bool serverGone(HRESULT hr)
{
    switch (hr) {
    case RPC_E_DISCONNECTED:
    case RPC_E_SERVER_DIED:
    case RPC_E_SERVER_DIED_DNE:
    case CO_E_OBJNOTCONNECTED:
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE):
        return true;
    default:
        return false;
    }
}

// The thread of one server's objects and the queue of work for it.
class ComThread
{
public:
    explicit ComThread(const QString &progId) : progId(progId)
    {
        m_state = std::make_shared<State>();
        m_state->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_state->ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!m_state->wake || !m_state->ended)
            throw TamblinError(QStringLiteral("Automation server \"%1\": no event for its thread (error %2).")
                                   .arg(progId).arg(GetLastError()));
        std::thread(loop, m_state).detach();
    }
    ~ComThread()
    {
        // Releases queued before still run; a thread stuck in a call ends with that call.
        {
            std::lock_guard lock(m_state->mutex);
            m_state->quit = true;
        }
        SetEvent(m_state->wake);
    }
    ComThread(const ComThread &) = delete;
    ComThread &operator=(const ComThread &) = delete;

    void post(std::function<void()> task)
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->tasks.push_back(std::move(task));
        }
        SetEvent(m_state->wake);
    }

    // Work handed to the thread and what came of it.
    struct Call
    {
        HANDLE done = nullptr;
        QVariant result;
        QString error;
        bool failed = false;
        bool gone = false;
        // The caller stopped waiting: a rejected call is not made again.
        std::atomic<bool> abandoned{false};
        ~Call() { CloseHandle(done); }
    };

    // Hands work to the thread and returns at once; finish() waits for it.
    std::shared_ptr<Call> begin(std::function<QVariant()> work)
    {
        if (broken)
            throw TamblinError(QStringLiteral("Automation server \"%1\": the connection is closed.").arg(progId));
        auto call = std::make_shared<Call>();
        call->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!call->done)
            throw TamblinError(QStringLiteral("Automation server \"%1\": no event for the call (error %2).")
                                   .arg(progId).arg(GetLastError()));
        post([call, work = std::move(work)] {
            currentAbandoned = &call->abandoned;
            try {
                call->result = work();
            } catch (const TamblinError &e) {
                call->failed = true;
                call->error = e.message();
            } catch (const ServerGone &) {
                call->failed = true;
                call->gone = true;
            } catch (const std::exception &e) {
                call->failed = true;
                call->error = QString::fromLocal8Bit(e.what());
            }
            currentAbandoned = nullptr;
            SetEvent(call->done);
        });
        return call;
    }

    // Waits for begun work within the time limit, counted from now. Throws TamblinError when the
    // limit passes, the user gives up, the server went away, or the work threw.
    QVariant finish(const std::shared_ptr<Call> &call, const QString &member)
    {
        const quint64 givenUp = Automation::givenUpCount();
        const int limitMs = Automation::callTimeout();
        const QDeadlineTimer deadline(limitMs);
        // Only the windows' own thread lets the windows through.
        Automation::CallWait wait = Automation::callWait();
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            wait = nullptr;
        for (;;) {
            const DWORD slice = DWORD(qMax<qint64>(0, qMin<qint64>(deadline.remainingTime(), waitSliceMs)));
            if (waitServingCalls(call->done, slice))
                break;
            if ((wait && wait()) || Automation::givenUpCount() != givenUp) {
                call->abandoned = true;
                broken = true;
                throw TamblinError(QStringLiteral("Automation server \"%1\": the call of %2 was given up.")
                                       .arg(progId, member));
            }
            if (deadline.hasExpired()) {
                call->abandoned = true;
                broken = true;
                throw TamblinError(QStringLiteral("Automation server \"%1\": did not answer the call of %2 within %3 ms.")
                                       .arg(progId, member).arg(limitMs));
            }
        }
        if (call->gone) {
            broken = true;
            throw TamblinError(QStringLiteral("Automation server \"%1\": closed the connection during the call of %2.")
                                   .arg(progId, member));
        }
        if (call->failed)
            throw TamblinError(call->error);
        return call->result;
    }

    QVariant run(const QString &member, std::function<QVariant()> work)
    {
        return finish(begin(std::move(work)), member);
    }

    // Waits up to ms for the thread to end (it does once nothing holds it and its queue is done).
    std::function<bool(DWORD)> endWait() const
    {
        return [state = m_state](DWORD ms) { return WaitForSingleObject(state->ended, ms) == WAIT_OBJECT_0; };
    }

    // Thrown on the thread when a call found the server gone.
    struct ServerGone
    {
    };

    const QString progId;
    // After a call that ran out of time, was given up or lost its server, the two ends no
    // longer agree; later calls fail at once.
    std::atomic<bool> broken{false};

private:
    struct State
    {
        std::mutex mutex;
        std::deque<std::function<void()>> tasks;
        HANDLE wake = nullptr;
        HANDLE ended = nullptr;
        bool quit = false;
        ~State()
        {
            CloseHandle(wake);
            CloseHandle(ended);
        }
    };

    static void loop(std::shared_ptr<State> state)
    {
        const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IMessageFilter *filter = new BusyServerFilter;
        IMessageFilter *previousFilter = nullptr;
        const bool filtered = SUCCEEDED(entered) && SUCCEEDED(CoRegisterMessageFilter(filter, &previousFilter));
        filter->Release();
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(state->mutex);
                if (!state->tasks.empty()) {
                    task = std::move(state->tasks.front());
                    state->tasks.pop_front();
                } else if (state->quit) {
                    break;
                }
            }
            if (task) {
                task();
                continue;
            }
            // An apartment serves its window messages while it waits for work.
            MsgWaitForMultipleObjectsEx(1, &state->wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (filtered) {
            IMessageFilter *ours = nullptr;
            CoRegisterMessageFilter(previousFilter, &ours);
            if (ours)
                ours->Release();
            if (previousFilter)
                previousFilter->Release();
        }
        if (SUCCEEDED(entered))
            CoUninitialize();
        SetEvent(state->ended);
    }

    std::shared_ptr<State> m_state;
};

class ComObject : public AutomationObject, public std::enable_shared_from_this<ComObject>
{
public:
    // Made on the server's thread, which the dispatch belongs to (its reference is taken over).
    ComObject(std::shared_ptr<ComThread> thread, IDispatch *dispatch)
        : m_thread(std::move(thread)), m_dispatch(dispatch)
    {
    }
    ~ComObject() override
    {
        IDispatch *dispatch = m_dispatch;
        m_thread->post([dispatch] { dispatch->Release(); });
    }
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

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
        {
            std::lock_guard lock(m_typeMutex);
            if (!m_typeName.isEmpty())
                return m_typeName;
        }
        QString name;
        try {
            auto self = shared_from_this();
            name = m_thread->run(QStringLiteral("GetTypeInfo"), [self] { return QVariant(self->readTypeName()); })
                       .toString();
        } catch (const TamblinError &) {
            name = QStringLiteral("Object");
        }
        std::lock_guard lock(m_typeMutex);
        m_typeName = name;
        return name;
    }

    // Whether the server still answers: one round trip of the cheapest call there is.
    bool answers()
    {
        IDispatch *dispatch = m_dispatch;
        try {
            m_thread->run(QStringLiteral("GetTypeInfoCount"), [dispatch]() -> QVariant {
                UINT count = 0;
                if (serverGone(dispatch->GetTypeInfoCount(&count)))
                    throw ComThread::ServerGone{};
                return {};
            });
            return true;
        } catch (const TamblinError &) {
            return false;
        }
    }

    static QVariant wrap(const std::shared_ptr<ComThread> &thread, IDispatch *dispatch)
    {
        dispatch->AddRef();
        return Automation::fromObject(std::make_shared<ComObject>(thread, dispatch));
    }

private:
    // On the server's thread.
    QString readTypeName() const
    {
        QString name;
        ITypeInfo *info = nullptr;
        if (SUCCEEDED(callWhileBusy([&] { return m_dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info); })) && info) {
            BSTR text = nullptr;
            if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &text, nullptr, nullptr, nullptr)))
                name = fromBstr(text);
            SysFreeString(text);
            info->Release();
        }
        return name.isEmpty() ? QStringLiteral("Object") : name;
    }

    QVariant invoke(const QString &member, WORD flags, const QVariantList &args, bool put);
    QVariant invokeHere(const QString &member, WORD flags, const QVariantList &args, bool put,
                        std::vector<QString> &refs);

    std::shared_ptr<ComThread> m_thread;
    IDispatch *m_dispatch;
    mutable std::mutex m_typeMutex;
    mutable QString m_typeName;
};

QVariant ComObject::invoke(const QString &member, WORD flags, const QVariantList &args, bool put)
{
    // Objects of another server live in another apartment: they cannot be handed over here.
    for (const QVariant &arg : args) {
        if (const AutomationPtr object = Automation::toObject(arg)) {
            const auto *com = dynamic_cast<const ComObject *>(object.get());
            if (!com || com->m_thread != m_thread)
                throw TamblinError(QStringLiteral("Automation: an object of another server cannot be passed."));
        }
    }
    // By-reference texts travel as plain values to the thread and come back in refs, so that a
    // call left behind never writes into the caller's references.
    QVariantList plain = args;
    std::vector<bool> byRef(size_t(args.size()), false);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (Automation::isByRef(args.at(i))) {
            byRef[size_t(i)] = true;
            plain[i] = args.at(i).value<AutomationRef>().value();
        }
    }
    auto refs = std::make_shared<std::vector<QString>>(size_t(args.size()));
    // The call holds its object: one left behind may outlive the caller's reference.
    auto self = std::static_pointer_cast<ComObject>(shared_from_this());
    const QVariant result = m_thread->run(member, [self, member, flags, plain, byRef, put, refs] {
        std::vector<QString> out(plain.size());
        QVariantList marked = plain;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (byRef[size_t(i)])
                marked[i] = Automation::byRef(AutomationRef(plain.at(i).toString()));
        }
        QVariant value = self->invokeHere(member, flags, marked, put, out);
        *refs = std::move(out);
        return value;
    });
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (byRef[size_t(i)])
            args.at(i).value<AutomationRef>().setValue(refs->at(size_t(i)));
    }
    return result;
}

// The call itself, on the server's thread.
QVariant ComObject::invokeHere(const QString &member, WORD flags, const QVariantList &args, bool put,
                               std::vector<QString> &refs)
{
    QString typeName;
    {
        std::lock_guard lock(m_typeMutex);
        if (m_typeName.isEmpty())
            m_typeName = readTypeName();
        typeName = m_typeName;
    }
    const QString where = QStringLiteral("%1.%2").arg(typeName, member);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(wide(member));
    HRESULT hr = callWhileBusy([&] { return m_dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id); });
    if (serverGone(hr))
        throw ComThread::ServerGone{};
    if (FAILED(hr))
        throw TamblinError(QStringLiteral("%1: %2").arg(where, hresultText(hr)));

    // Arguments in reverse order, as Invoke takes them; by-reference texts point at BSTRs of
    // their own, read back after the call.
    const auto count = size_t(args.size());
    std::vector<VARIANT> values(count);
    std::vector<BSTR> refTexts(count, nullptr);
    const auto cleanup = [&] {
        for (VARIANT &v : values) {
            if (!(v.vt & VT_BYREF))
                VariantClear(&v);
        }
        for (BSTR text : refTexts)
            SysFreeString(text);
    };
    const auto toDispatch = [](const AutomationPtr &object) -> IDispatch * {
        auto *com = dynamic_cast<ComObject *>(object.get());
        if (!com)
            return nullptr;
        com->m_dispatch->AddRef();
        return com->m_dispatch;
    };
    try {
        for (size_t i = 0; i < count; ++i) {
            VARIANT &v = values[count - 1 - i];
            VariantInit(&v);
            const QVariant &arg = args.at(qsizetype(i));
            if (Automation::isByRef(arg)) {
                refTexts[i] = ComVariant::toBstr(arg.value<AutomationRef>().value());
                v.vt = VT_BYREF | VT_BSTR;
                v.pbstrVal = &refTexts[i];
                continue;
            }
            ComVariant::toVariant(QStringLiteral("%1 (argument %2)").arg(where).arg(i + 1), arg, v, toDispatch);
        }
    } catch (...) {
        cleanup();
        throw;
    }

    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = values.empty() ? nullptr : values.data();
    params.cArgs = UINT(count);
    if (put) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT badArgument = UINT(-1);
    hr = callWhileBusy([&] {
        return m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : &result,
                                  &exception, &badArgument);
    });
    for (size_t i = 0; i < count; ++i)
        refs[i] = fromBstr(refTexts[i]);
    cleanup();
    if (serverGone(hr))
        throw ComThread::ServerGone{};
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
        if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && badArgument < UINT(count))
            message += QStringLiteral(" (argument %1)").arg(count - badArgument);
        throw TamblinError(message);
    }
    return ComVariant::takeVariant(result, [this](IDispatch *dispatch) { return wrap(m_thread, dispatch); });
}

// The creation of a root object, on its thread; no value when no server gives one.
std::function<QVariant()> rootCreation(const std::shared_ptr<ComThread> &thread, const QString &progId)
{
    return [thread, progId]() -> QVariant {
        CLSID clsid;
        if (FAILED(CLSIDFromProgID(wide(progId), &clsid)))
            return {};
        IDispatch *dispatch = nullptr;
        const HRESULT hr = callWhileBusy([&] {
            return CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void **>(&dispatch));
        });
        if (FAILED(hr) || !dispatch)
            return {};
        // The thread's own reference goes to the object.
        return Automation::fromObject(std::make_shared<ComObject>(thread, dispatch));
    };
}

// A server started ahead of its first creation and kept for the session.
struct Kept
{
    std::shared_ptr<ComThread> thread;
    std::shared_ptr<ComThread::Call> start;   // the creation, until a caller took its outcome
    AutomationPtr object;
};

std::mutex keptMutex;
std::map<QString, std::shared_ptr<Kept>> keptServers;   // by ProgID in lower case
bool endRegistered = false;

// How long the end of the program waits for the kept servers to be let go of.
constexpr DWORD endWaitMs = 10000;

void endAtExit()
{
    AutomationCom::endKept();
}

// The kept object of the ProgID: none when nothing is kept (or the kept server stopped
// answering); the started object, or nullptr for a start that failed.
std::optional<AutomationPtr> takeKept(const QString &progId)
{
    const QString key = progId.toLower();
    std::shared_ptr<Kept> entry;
    std::shared_ptr<ComThread::Call> start;
    AutomationPtr object;
    {
        const std::lock_guard lock(keptMutex);
        const auto it = keptServers.find(key);
        if (it == keptServers.end())
            return std::nullopt;
        entry = it->second;
        start = entry->start;
        object = entry->object;
    }
    const auto drop = [&] {
        const std::lock_guard lock(keptMutex);
        const auto it = keptServers.find(key);
        if (it != keptServers.end() && it->second == entry)
            keptServers.erase(it);
    };
    if (start) {
        // A start under way is waited for as a creation is; its failure is this creation's.
        try {
            object = Automation::toObject(entry->thread->finish(start, QStringLiteral("CoCreateInstance")));
        } catch (const TamblinError &) {
            object = nullptr;
        }
        {
            const std::lock_guard lock(keptMutex);
            if (entry->start == start) {
                entry->start.reset();
                entry->object = object;
            }
        }
        if (!object)
            drop();
        return object;
    }
    auto *com = dynamic_cast<ComObject *>(object.get());
    if (com && com->answers())
        return object;
    drop();
    return std::nullopt;
}

} // namespace

namespace AutomationCom {

AutomationPtr create(const QString &progId)
{
    if (progId.isEmpty())
        return nullptr;
    if (std::optional<AutomationPtr> kept = takeKept(progId))
        return *kept;
    auto thread = std::make_shared<ComThread>(progId);
    try {
        return Automation::toObject(thread->run(QStringLiteral("CoCreateInstance"), rootCreation(thread, progId)));
    } catch (const TamblinError &) {
        // A server that does not give its object in time is, for the caller, no server at all.
        return nullptr;
    }
}

bool startInBackground(const QString &progId)
{
    CLSID clsid;
    if (progId.isEmpty() || FAILED(CLSIDFromProgID(wide(progId), &clsid)))
        return false;
    std::shared_ptr<Kept> old;
    const std::lock_guard lock(keptMutex);
    std::shared_ptr<Kept> &entry = keptServers[progId.toLower()];
    // Up or starting; a server that died is found out (and replaced) by the next creation.
    if (entry && !entry->thread->broken)
        return true;
    try {
        auto fresh = std::make_shared<Kept>();
        fresh->thread = std::make_shared<ComThread>(progId);
        fresh->start = fresh->thread->begin(rootCreation(fresh->thread, progId));
        old = std::exchange(entry, fresh);
    } catch (const TamblinError &) {
        // No thread for it: the creation will start the server itself and report.
        keptServers.erase(progId.toLower());
        return false;
    }
    if (!endRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(endAtExit);
        endRegistered = true;
    }
    return true;
}

bool isKept(const AutomationPtr &object)
{
    if (!object)
        return false;
    const std::lock_guard lock(keptMutex);
    for (const auto &[progId, entry] : keptServers) {
        if (entry->object == object)
            return true;
    }
    return false;
}

void endKept()
{
    std::vector<std::function<bool(DWORD)>> waits;
    {
        std::map<QString, std::shared_ptr<Kept>> ending;
        {
            const std::lock_guard lock(keptMutex);
            ending.swap(keptServers);
        }
        for (const auto &[progId, entry] : ending)
            waits.push_back(entry->thread->endWait());
        // Letting go here hands the releases to the threads, which then end; a start still under
        // way releases its object as soon as it has one.
    }
    const QDeadlineTimer deadline(endWaitMs);
    for (const auto &ended : waits)
        ended(DWORD(qMax<qint64>(0, deadline.remainingTime())));
}

bool available()
{
    return true;
}

}
