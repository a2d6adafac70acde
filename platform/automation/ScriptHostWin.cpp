#include "platform/automation/ScriptHost.h"

#include "platform/base/CodePage.h"
#include "platform/automation/ScriptBrackets.h"
#include "platform/automation/ScriptHelperRun.h"
#include "platform/base/UnderWine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <windows.h>
#include <shellapi.h>

namespace {

// How long an ended script host may take to be gone before the program goes on without it.
constexpr DWORD KillWaitMs = 5000;

// Under wine the script file is rewritten without bracketed names, in place (its permissions
// stay), for wine's VBScript engine; on Windows it runs as written. Empty on success, else why
// not.
QString adaptFileForEngine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    const QString code = CodePage::toUnicode(file.readAll());
    file.close();
    const QString text = QString::fromStdWString(scriptTextForEngine(
        code.toStdWString(), runningUnderWine(), [](wchar_t c) { return IsCharAlphaNumericW(c) != FALSE; }));
    if (text == code)
        return {};
    const QByteArray bytes = CodePage::fromUnicode(text);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return path + QStringLiteral(": ") + file.errorString();
    return {};
}

// Functions run in tamblin-scripthost.exe, a process of its own beside the program (the Script
// Control hosted there), so a script that hangs in 1C keeps neither the window nor the program:
// the wait is the caller's, and stop() ends the helper. Files are handed to the shell's "open"
// (the Windows Script Host); the process it starts is kept, waited for and ended the same way.
class WindowsScriptHost : public ScriptHost
{
public:
    ~WindowsScriptHost() override { endShellRun(); }

    QString unavailableReason() const override
    {
        return QFileInfo::exists(m_helper) ? QString() : QDir::toNativeSeparators(m_helper);
    }

    void startFunction(const QString &code, const QString &function, const QStringList &args) override
    {
        endShellRun();
        m_run.reset();
        const QString file = m_run.writeScript(code);
        if (!file.isEmpty())
            m_run.start(m_helper, QStringList{QStringLiteral("run"), QDir::toNativeSeparators(file), function} + args,
                        QProcessEnvironment::systemEnvironment());
    }

    void startFile(const QString &path) override
    {
        endShellRun();
        m_run.reset();
        if (const QString failed = adaptFileForEngine(path); !failed.isEmpty()) {
            m_run.setError(failed);
            return;
        }
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = file.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) {
            m_run.setError(QStringLiteral("ShellExecute %1: %2").arg(QDir::toNativeSeparators(path)).arg(GetLastError()));
            return;
        }
        // No process when the shell handed the file to a program already running; the wait is
        // then the result file's alone.
        m_shellProcess = info.hProcess;
    }

    bool wait(int ms) override
    {
        if (m_shellProcess) {
            if (WaitForSingleObject(m_shellProcess, DWORD(qMax(ms, 0))) == WAIT_TIMEOUT)
                return false;
            CloseHandle(m_shellProcess);
            m_shellProcess = nullptr;
            return true;
        }
        return m_run.wait(ms);
    }

    void stop() override
    {
        endShellRun();
        m_run.stop();
    }

    QString result() const override { return m_run.result(); }
    QString error() const override { return m_run.error(); }
    QString scriptPath(const QString &localPath) const override { return QDir::toNativeSeparators(localPath); }

private:
    void endShellRun()
    {
        if (!m_shellProcess)
            return;
        if (WaitForSingleObject(m_shellProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_shellProcess, 1);
            WaitForSingleObject(m_shellProcess, KillWaitMs);
        }
        CloseHandle(m_shellProcess);
        m_shellProcess = nullptr;
    }

    const QString m_helper = ScriptHost::helperProgram();
    ScriptHelperRun m_run;
    HANDLE m_shellProcess = nullptr;
};

} // namespace

std::unique_ptr<ScriptHost> ScriptHost::create()
{
    return std::make_unique<WindowsScriptHost>();
}
