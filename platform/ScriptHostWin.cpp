#include "platform/ScriptHost.h"

#include "platform/Automation.h"
#include "platform/AutomationObject.h"
#include "platform/TamblinError.h"

#include <QDir>

#include <windows.h>
#include <shellapi.h>

namespace {

// The Windows Script Control in this process for functions, the shell's "open" for files. A
// function runs to its end inside startFunction, on the calling thread, as the Script Control
// works.
class WindowsScriptHost : public ScriptHost
{
public:
    QString unavailableReason() const override { return {}; }

    void startFunction(const QString &code, const QString &function, const QStringList &args) override
    {
        m_result.clear();
        m_error.clear();
        AutomationPtr control = Automation::create(QStringLiteral("ScriptControl"));
        if (!control)
            throw TamblinError(QStringLiteral("ScriptControl"));
        control->set(QStringLiteral("timeout"), -1);
        control->set(QStringLiteral("language"), QStringLiteral("VBScript"));
        try {
            control->call(QStringLiteral("AddCode"), {code});
            QVariantList callArgs{function};
            for (const QString &a : args)
                callArgs.append(a);
            m_result = Automation::toText(control->call(QStringLiteral("Run"), callArgs));
        } catch (const TamblinError &e) {
            m_error = e.message();
        }
    }

    void startFile(const QString &path) override
    {
        m_result.clear();
        m_error.clear();
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
        const auto started = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (started <= 32)
            m_error = QStringLiteral("ShellExecute %1: %2").arg(QDir::toNativeSeparators(path)).arg(started);
    }

    bool wait(int) override { return true; }
    void stop() override {}
    QString result() const override { return m_result; }
    QString error() const override { return m_error; }
    QString scriptPath(const QString &localPath) const override { return QDir::toNativeSeparators(localPath); }

private:
    QString m_result;
    QString m_error;
};

} // namespace

std::unique_ptr<ScriptHost> ScriptHost::create()
{
    return std::make_unique<WindowsScriptHost>();
}
