#include "platform/ScriptHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

QString hostProgram()
{
    const QString fromEnv = qEnvironmentVariable("TAMBLIN_SCRIPTHOST");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/tamblin-scripthost.exe")
                             : fromEnv;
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
        m_result.clear();
        m_error.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        const QString file = m_dir->filePath(QStringLiteral("script.vbs"));
        QFile f(file);
        if (!m_dir->isValid() || !f.open(QIODevice::WriteOnly) || f.write(code.toUtf8()) < 0 || !f.flush()) {
            m_error = QStringLiteral("cannot write ") + file;
            return;
        }
        f.close();
        start({QStringLiteral("run"), scriptPath(file), function}, args);
    }

    void startFile(const QString &path) override
    {
        m_result.clear();
        m_error.clear();
        start({QStringLiteral("file"), scriptPath(path)}, {});
    }

    bool wait(int ms) override
    {
        if (!m_process)
            return true;
        if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(ms))
            return false;
        finish();
        return true;
    }

    void stop() override
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }

    QString result() const override { return m_result; }
    QString error() const override { return m_error; }

    QString scriptPath(const QString &localPath) const override
    {
        // wine's drive Z: is the root of the file system.
        return QStringLiteral("Z:") + QDir::toNativeSeparators(QFileInfo(localPath).absoluteFilePath()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }

    ~WineScriptHost() override { stop(); }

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

    void start(QStringList arguments, const QStringList &extra)
    {
        stop();
        if (m_error = preparePrefix(); !m_error.isEmpty())
            return;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(wineEnvironment());
        arguments.prepend(m_hostProgram);
        m_process->start(m_wine, arguments + extra);
        if (!m_process->waitForStarted(10000))
            m_error = QStringLiteral("wine64: ") + m_process->errorString();
    }

    void finish()
    {
        if (!m_process)
            return;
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

    const QString m_wine = winePath();
    const QString m_hostProgram = hostProgram();
    const QString m_prefix = prefixPath();
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_result;
    QString m_error;
};

} // namespace

std::unique_ptr<ScriptHost> ScriptHost::create()
{
    return std::make_unique<WineScriptHost>();
}
