#include "support/FramedDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr int kServerStartMs = 20000;
constexpr int kWindowManagerStartMs = 20000;
}

FramedDisplay::FramedDisplay()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (server.isEmpty() || openbox.isEmpty()) {
        m_error = QStringLiteral("Xvfb and openbox (scripts/setup-debian.sh installs them)");
        return;
    }
    // The server writes its display number to standard output once it takes connections.
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->setStandardErrorFile(QProcess::nullDevice());
    m_server->start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QDeadlineTimer serverDeadline(kServerStartMs);
    QByteArray number;
    while (!number.contains('\n') && !serverDeadline.hasExpired() && m_server->state() != QProcess::NotRunning) {
        m_server->waitForReadyRead(100);
        number += m_server->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb did not give a display number within %1 s").arg(kServerStartMs / 1000);
        return;
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // openbox runs its start-up command once it manages the screen: that file is the sign.
    m_readyFile = QDir::temp().filePath(QStringLiteral("tamblin-openbox-ready-%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(m_readyFile);
    m_windowManager = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    m_windowManager->setProcessEnvironment(env);
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                     QStringLiteral("touch ") + m_readyFile});
    QDeadlineTimer wmDeadline(kWindowManagerStartMs);
    while (!QFile::exists(m_readyFile) && !wmDeadline.hasExpired() && m_windowManager->state() != QProcess::NotRunning)
        QThread::msleep(50);
    if (!QFile::exists(m_readyFile))
        m_error = QStringLiteral("openbox did not manage display %1 within %2 s").arg(m_name).arg(kWindowManagerStartMs / 1000);
}

FramedDisplay::~FramedDisplay()
{
    stop(m_windowManager.get());
    stop(m_server.get());
    if (!m_readyFile.isEmpty())
        QFile::remove(m_readyFile);
}

void FramedDisplay::stop(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}
