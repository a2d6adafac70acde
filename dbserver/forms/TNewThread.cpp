#include "dbserver/forms/TNewThread.h"

#include "dbserver/PortScanner.h"

TNewThread::TNewThread(const QString &host, int firstPort, int lastPort, int timeoutMs,
                       const Texts &texts, QObject *parent)
    : QThread(parent)
    , m_host(host)
    , m_firstPort(firstPort)
    , m_lastPort(lastPort)
    , m_timeoutMs(timeoutMs)
    , m_texts(texts)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TNewThread::requestStop()
{
    m_stopRequested = true;
}

void TNewThread::windowDone()
{
    m_windowDone.release();
}

void TNewThread::answerStop(bool stop)
{
    StopConfirmed = stop;
    m_windowDone.release();
}

void TNewThread::abandon()
{
    m_abandoned = true;
    // A worker waiting for the window wakes and ends; otherwise the permit is never used.
    m_windowDone.release();
}

void TNewThread::run()
{
    ScanPorts();
}

bool TNewThread::stopCheck()
{
    if (m_abandoned)
        return true;
    if (!m_stopRequested.exchange(false))
        return false;
    StopConfirmed = false;
    emit stopQuestion();
    waitForWindow();
    return StopConfirmed || m_abandoned;
}

void TNewThread::waitForWindow()
{
    if (!m_abandoned)
        m_windowDone.acquire();
}

void TNewThread::ScanPorts()
{
    const auto onPort = [this](int port) {
        if (m_abandoned)
            return;
        emit portTried(QString::number(port));
        waitForWindow();
    };
    const auto onFound = [this](int port) {
        if (m_abandoned)
            return;
        emit portFound(QString::number(port));
        waitForWindow();
    };

    const PortScanner scanner;
    const PortScanOutcome outcome =
        scanner.scan(m_host, m_firstPort, m_lastPort, m_timeoutMs, [this] { return stopCheck(); }, onPort, onFound);
    if (m_abandoned)
        return;
    switch (outcome) {
    case PortScanOutcome::BadServer:
        emit scanFailed(m_texts.badServer);
        return;
    case PortScanOutcome::CreateError:
        emit scanFailed(m_texts.createError);
        return;
    case PortScanOutcome::InitError:
        emit scanFailed(m_texts.initError);
        return;
    case PortScanOutcome::Finished:
    case PortScanOutcome::Stopped:
        break;
    }
    emit scanFinished();
}
