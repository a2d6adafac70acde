#include "platform/automation/ScriptHost.h"

#include "platform/automation/ScriptHelperRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// wine's 64-bit loader (these machines run no 32-bit programs).
QString winePath()
{
    const QString fromEnv = qEnvironmentVariable("TAMBLIN_WINE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    for (const QString &p : {QStringLiteral("/usr/lib/wine/wine64"), QStringLiteral("/usr/bin/wine64")})
        if (QFileInfo(p).isExecutable())
            return p;
    return QStandardPaths::findExecutable(QStringLiteral("wine64"));
}

QString prefixPath()
{
    const QString fromEnv = qEnvironmentVariable("TAMBLIN_WINEPREFIX");
    return fromEnv.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/tamblin/wine") : fromEnv;
}

class WineScriptHost : public ScriptHost
{
public:
    QString unavailableReason() const override
    {
        if (m_wine.isEmpty())
            return QStringLiteral("wine64");
        if (!QFileInfo::exists(m_hostProgram))
            return m_hostProgram;
        return {};
    }

    void startFunction(const QString &code, const QString &function, const QStringList &args) override
    {
        m_run.reset();
        const QString file = m_run.writeScript(code);
        if (!file.isEmpty())
            start(QStringList{QStringLiteral("run"), scriptPath(file), function} + args);
    }

    void startFile(const QString &path) override
    {
        m_run.reset();
        start({QStringLiteral("file"), scriptPath(path)});
    }

    bool wait(int ms) override { return m_run.wait(ms); }
    // Killing the wine loader ends the helper with its script: wine runs the Windows program in
    // that very process.
    void stop() override { m_run.stop(); }
    QString result() const override { return m_run.result(); }
    QString error() const override { return m_run.error(); }

    QString scriptPath(const QString &localPath) const override
    {
        // wine's drive Z: is the root of the file system.
        return QStringLiteral("Z:") + QDir::toNativeSeparators(QFileInfo(localPath).absoluteFilePath()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }

private:
    QProcessEnvironment wineEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), m_prefix);
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // A crashing script host ends instead of waiting in wine's debugger.
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("winedbg.exe=d"));
        // The Ukrainian locale gives the scripts the ANSI code page 1251.
        env.insert(QStringLiteral("LANG"), QStringLiteral("uk_UA.UTF-8"));
        return env;
    }

    // A new prefix gets the date formats of a Ukrainian Windows: wine keeps en-US ones whatever
    // LANG says, and the scripts' CDATE("31.12.2016") needs day.month.year. Done once per prefix.
    QString preparePrefix() const
    {
        const QString marker = m_prefix + QStringLiteral("/.tamblin-prefix");
        if (QFileInfo::exists(marker))
            return {};
        const QList<QStringList> steps{
            {QStringLiteral("wineboot"), QStringLiteral("-i")},
            {QStringLiteral("reg"), QStringLiteral("add"), QStringLiteral("HKCU\\Control Panel\\International"),
             QStringLiteral("/v"), QStringLiteral("sShortDate"), QStringLiteral("/d"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("/f")},
            {QStringLiteral("reg"), QStringLiteral("add"), QStringLiteral("HKCU\\Control Panel\\International"),
             QStringLiteral("/v"), QStringLiteral("sDate"), QStringLiteral("/d"), QStringLiteral("."), QStringLiteral("/f")},
            {QStringLiteral("reg"), QStringLiteral("add"), QStringLiteral("HKCU\\Control Panel\\International"),
             QStringLiteral("/v"), QStringLiteral("sTimeFormat"), QStringLiteral("/d"), QStringLiteral("HH:mm:ss"), QStringLiteral("/f")},
        };
        QDir().mkpath(m_prefix);
        for (const QStringList &step : steps) {
            QProcess p;
            p.setProcessEnvironment(wineEnvironment());
            p.start(m_wine, step);
            if (!p.waitForFinished(180000) || p.exitCode() != 0) {
                p.kill();
                p.waitForFinished(5000);
                return QStringLiteral("wine64 %1: %2").arg(step.join(QLatin1Char(' ')), p.errorString());
            }
        }
        QFile f(marker);
        return f.open(QIODevice::WriteOnly) ? QString() : QStringLiteral("cannot write ") + marker;
    }

    void start(const QStringList &arguments)
    {
        if (const QString failed = preparePrefix(); !failed.isEmpty()) {
            m_run.setError(failed);
            return;
        }
        m_run.start(m_wine, QStringList{m_hostProgram} + arguments, wineEnvironment());
    }

    const QString m_wine = winePath();
    const QString m_hostProgram = ScriptHost::helperProgram();
    const QString m_prefix = prefixPath();
    ScriptHelperRun m_run;
};

} // namespace

std::unique_ptr<ScriptHost> ScriptHost::create()
{
    return std::make_unique<WineScriptHost>();
}
