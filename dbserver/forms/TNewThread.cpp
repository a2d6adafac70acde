#include "dbserver/forms/TNewThread.h"

#include "dbserver/PortScanner.h"
#include "dbserver/forms/TFormScanPort.h"

#include <QMetaObject>

std::atomic<bool> StopRequested{false};

TNewThread::TNewThread(TFormScanPort *form, const QString &host, int firstPort, int lastPort,
                       int timeoutMs, const Texts &texts, std::shared_ptr<std::atomic<bool>> abandoned)
    : m_form(form)
    , m_host(host)
    , m_firstPort(firstPort)
    , m_lastPort(lastPort)
    , m_timeoutMs(timeoutMs)
    , m_texts(texts)
    , m_abandoned(std::move(abandoned))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TNewThread::run()
{
    ScanPorts();
}

template<typename F> void TNewThread::handOff(F step)
{
    if (*m_abandoned)
        return;
    QMetaObject::invokeMethod(m_form, step, Qt::BlockingQueuedConnection);
}

void TNewThread::endWithError(const QString &text)
{
    ErrorText = text;
    handOff([this] { m_form->scanFailed(ErrorText); });
}

void TNewThread::ScanPorts()
{
    const auto stopCheck = [this] {
        if (*m_abandoned)
            return true;
        if (!StopRequested)
            return false;
        handOff([this] {
            StopRequested = false;
            StopConfirmed = m_form->askStopScanning();
        });
        return StopConfirmed;
    };
    const auto onPort = [this](int port) {
        CurrentPort = QString::number(port);
        handOff([this] { m_form->showCurrentPort(CurrentPort); });
    };
    const auto onFound = [this](int port) {
        FoundPort = QString::number(port);
        handOff([this] { m_form->addFoundPort(FoundPort); });
    };

    const PortScanner scanner;
    switch (scanner.scan(m_host, m_firstPort, m_lastPort, m_timeoutMs, stopCheck, onPort, onFound)) {
    case PortScanOutcome::BadServer:
        endWithError(m_texts.badServer);
        return;
    case PortScanOutcome::CreateError:
        endWithError(m_texts.createError);
        return;
    case PortScanOutcome::InitError:
        endWithError(m_texts.initError);
        return;
    case PortScanOutcome::Finished:
    case PortScanOutcome::Stopped:
        break;
    }
    handOff([this] { m_form->showScanFinished(); });
    handOff([this] { m_form->scanEnded(); });
}
