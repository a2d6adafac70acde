#include "platform/ScriptHost.h"

#include "platform/Automation.h"
#include "platform/AutomationObject.h"
#include "platform/CodePage.h"
#include "platform/ScriptBrackets.h"
#include "platform/TamblinError.h"

#include <QDir>
#include <QFile>

#include <windows.h>
#include <shellapi.h>

namespace {

QString withoutBrackets(const QString &code)
{
    return QString::fromStdWString(
        unbracketIdentifiers(code.toStdWString(), [](wchar_t c) { return IsCharAlphaNumericW(c) != FALSE; }));
}

// The script file rewritten without bracketed names, in place (its permissions stay); empty on
// success, else why not.
QString unbracketFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    const QString code = CodePage::toUnicode(file.readAll());
    file.close();
    const QString plain = withoutBrackets(code);
    if (plain == code)
        return {};
    const QByteArray bytes = CodePage::fromUnicode(plain);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return path + QStringLiteral(": ") + file.errorString();
    return {};
}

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
            control->call(QStringLiteral("AddCode"), {withoutBrackets(code)});
            // The function is called on the script's CodeObject, not through Run(name, ...):
            // wine's Script Control takes Run's parameters as one array, not as a list, and
            // refuses more than one; a call by name works alike on both.
            QVariantList callArgs;
            for (const QString &a : args)
                callArgs.append(a);
            const AutomationPtr script = control->getObject(QStringLiteral("CodeObject"));
            m_result = Automation::toText(script->call(function, callArgs));
        } catch (const TamblinError &e) {
            m_error = e.message();
        }
    }

    void startFile(const QString &path) override
    {
        m_result.clear();
        m_error.clear();
        if (m_error = unbracketFile(path); !m_error.isEmpty())
            return;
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
