#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class TFormScanPort;

// Set by the scanner's stop button, cleared by the stop question; read by the worker before
// each port.
extern std::atomic<bool> StopRequested;

// The port scanner's worker. It never touches a control: every change to the window is handed
// to the user-interface thread and the worker waits until it is done, so the fields below are
// never read and written at the same time.
class TNewThread : public QThread
{
    Q_OBJECT

public:
    struct Texts
    {
        QString badServer;
        QString createError;
        QString initError;
    };

    // abandoned: set by a window that goes away mid-scan; the worker then ends without
    // handing anything off.
    TNewThread(TFormScanPort *form, const QString &host, int firstPort, int lastPort, int timeoutMs,
               const Texts &texts, std::shared_ptr<std::atomic<bool>> abandoned);

    QString FoundPort;
    QString CurrentPort;
    QString ErrorText;
    bool StopConfirmed = false;

protected:
    void run() override;

private:
    void ScanPorts();
    void endWithError(const QString &text);
    template<typename F> void handOff(F step);

    TFormScanPort *m_form;
    QString m_host;
    int m_firstPort;
    int m_lastPort;
    int m_timeoutMs;
    Texts m_texts;
    std::shared_ptr<std::atomic<bool>> m_abandoned;
};
