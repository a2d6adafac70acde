#include "DesktopTestHelpers.h"

#include "platform/desktop/Desktop.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTest>

HelperWindow::HelperWindow(const QString &title)
    : m_process(std::make_unique<QProcess>())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral(TAMBLIN_WINDOW_HELPER), {title});
    if (!m_process->waitForStarted(30000))
        return;
    const QDeadlineTimer deadline(30000);
    while (!m_process->canReadLine() && !deadline.hasExpired()
           && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
    }
    if (m_process->canReadLine())
        m_id = m_process->readLine().trimmed().toULongLong();
}

HelperWindow::~HelperWindow()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            qWarning("a window helper did not end within 10 s of SIGTERM; killing it");
            m_process->kill();
            m_process->waitForFinished(10000);
        }
    }
}

bool HelperWindow::waitListedAs(const QString &title) const
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        for (const Desktop::TopWindow &window : Desktop::topLevelWindows()) {
            if (window.id == m_id && window.title == title)
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit
        && tool.exitCode() == 0;
}
