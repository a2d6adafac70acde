#pragma once

#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>

// The port scanner's worker. It knows no window: what is to be shown travels in its signals.
// After portTried, portFound and stopQuestion it waits until the window has dealt with them
// (windowDone() or answerStop()), so a stop pressed while a port is shown is seen before the
// next port; the last two signals end the scan and need no answer.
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

    TNewThread(const QString &host, int firstPort, int lastPort, int timeoutMs, const Texts &texts,
               QObject *parent = nullptr);

    // User-interface thread: the stop button; the worker asks before its next port.
    void requestStop();
    // User-interface thread: portTried or portFound has been shown.
    void windowDone();
    // User-interface thread: the answer to stopQuestion(); true ends the scan.
    void answerStop(bool stop);
    // User-interface thread: the window goes away. The worker drops its pending attempts within
    // a moment and sends nothing more.
    void abandon();

signals:
    void portTried(const QString &port);
    void portFound(const QString &port);
    void stopQuestion();
    // Every scan that reached its ports ends here, one stopped by the user included.
    void scanFinished();
    void scanFailed(const QString &errorText);

protected:
    void run() override;

private:
    void ScanPorts();
    bool stopCheck();
    void waitForWindow();

    const QString m_host;
    const int m_firstPort;
    const int m_lastPort;
    const int m_timeoutMs;
    const Texts m_texts;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_abandoned{false};
    // Written by answerStop() before m_windowDone is released, read after acquiring it.
    bool StopConfirmed = false;
    QSemaphore m_windowDone;
};
