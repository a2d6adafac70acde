#pragma once

#include "sandbox/automation/AutomationServer.h"

#include <QString>

#include <functional>

// The COM transport of a stand-in's object model (Windows): publishes a ProgID as an
// out-of-process server, so that a client's CoCreateInstance reaches objects made by the same
// factory that the local-socket transport (AutomationServer) uses on Linux. Every object the
// members answer with becomes an IDispatch of its own; calls arrive on the thread that called
// start() (its message loop), and each one is reported to the observer with the records the
// socket transport writes.
class ComServer
{
public:
    // installedClassId: the class id /regserver gives the ProgID, named again when the server stops.
    ComServer(const QString &progId, const QString &installedClassId, AutomationServer::Factory factory);
    ~ComServer();
    ComServer(const ComServer &) = delete;
    ComServer &operator=(const ComServer &) = delete;

    void setObserver(AutomationServer::Observer observer);
    // For that many milliseconds after the class object is made known, the server is busy, as an
    // application that is starting or whose user is editing: calls of its objects (and, with
    // creationToo, creations) are answered "rejected". Its message filter asks callers to retry
    // later; a call that gets through all the same is rejected by the object itself, and reported
    // to the observer as a "rejected" record.
    void setBusy(int ms, bool creationToo);
    // Called when the clients released the last object they held (a server started for its
    // clients ends then).
    void setOnIdle(std::function<void()> onIdle);

    // Makes the class object known to COM under a class id of this run's own, which the ProgID
    // names while the server runs; false (see errorString()) when the registry or COM refuses.
    // Wine's COM keeps handing out the class object of a server that was killed before the one
    // of a server started after it; a fresh class id per run keeps a killed M.E.Doc from
    // shadowing the next one.
    bool start();
    // The same under the installed class id itself, as an application serves its ProgID (and as
    // a server that COM starts on a client's request, -Embedding, must do: COM waits for exactly
    // that class object). Single use: the next client gets a process of its own, as each
    // CreateObject of Excel does; otherwise every client reaches this process, as with M.E.Doc.
    bool startInstalled(bool singleUse = true);
    // The installed class id for every client, as an application serves its ProgID; but where a
    // copy that served it was killed in this session (wine's COM then keeps handing out that dead
    // class object first, for good), a class id of this run's own as start() gives. The copy
    // serving the installed id is named in the registry until it withdraws.
    bool startShared();
    // Withdraws the class object only: no new clients, the present ones go on.
    void withdraw();
    // Withdraws it, cuts every client off its objects and gives the ProgID back to the
    // installed class id.
    void stop();
    QString errorString() const { return m_error; }

private:
    bool registerClassObject(const QString &clsid, bool singleUse);

public:

    // LocalServer32 registration under HKEY_CLASSES_ROOT (/regserver, /unregserver).
    static bool registerServer(const QString &progId, const QString &clsid, const QString &program,
                               const QString &description, QString *error);
    static bool unregisterServer(const QString &progId, const QString &clsid, QString *error);

    struct State;

private:
    State *m_state;
    QString m_installedClassId;
    QString m_clsid;
    unsigned long m_cookie = 0;
    bool m_namedAsServer = false;
    QString m_error;
};
