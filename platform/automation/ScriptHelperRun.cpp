#include "platform/automation/ScriptHelperRun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// How long a killed helper may take to be gone before the program goes on without it.
constexpr int KillWaitMs = 5000;
constexpr int StartWaitMs = 10000;
}

ScriptHelperRun::ScriptHelperRun() = default;

ScriptHelperRun::~ScriptHelperRun()
{
    stop();
}

void ScriptHelperRun::reset()
{
    stop();
    m_dir.reset();
    m_result.clear();
    m_error.clear();
}

QString ScriptHelperRun::writeScript(const QString &code)
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString file = m_dir->filePath(QStringLiteral("script.vbs"));
    QFile f(file);
    const QByteArray bytes = code.toUtf8();
    if (!m_dir->isValid() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        m_error = QStringLiteral("cannot write ") + file;
        return {};
    }
    return file;
}

void ScriptHelperRun::start(const QString &program, const QStringList &arguments,
                            const QProcessEnvironment &environment)
{
    killProcess();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
#ifdef Q_OS_WIN
    // The helper is a console program: started from the window program it would otherwise get a
    // console window of its own.
    m_process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
#endif
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(StartWaitMs)) {
        m_error = QFileInfo(program).fileName() + QStringLiteral(": ") + m_process->errorString();
        stop();
    }
}

bool ScriptHelperRun::wait(int ms)
{
    if (!m_process)
        return true;
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(ms))
        return false;
    finish();
    return true;
}

void ScriptHelperRun::killProcess()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(KillWaitMs);
    }
    m_process.reset();
}

void ScriptHelperRun::stop()
{
    killProcess();
    m_dir.reset();
}

void ScriptHelperRun::finish()
{
    const QByteArray out = m_process->readAllStandardOutput();
    const QByteArray err = m_process->readAllStandardError();
    if (m_error.isEmpty()) {
        if (m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0) {
            m_result = QString::fromUtf8(out);
        } else {
            m_error = QString::fromUtf8(err).trimmed();
            if (m_error.isEmpty())
                m_error = QStringLiteral("tamblin-scripthost.exe: exit code %1").arg(m_process->exitCode());
        }
    }
    m_process.reset();
    m_dir.reset();
}
