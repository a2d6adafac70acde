#include "support/LinuxShell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <windows.h>

namespace {

QString linuxOfZ(const QString &path)
{
    return QDir::fromNativeSeparators(path).mid(2);  // drive Z: is the Linux root
}

QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

QString LinuxShell::file(const QString &name) const
{
    return m_dir->path() + QLatin1Char('/') + name;
}

bool LinuxShell::start(const QString &script)
{
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("Z:/tmp/tamblin-sh-XXXXXX"));
    m_exitCode = -1;
    m_script = script;
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no folder for a Linux script: %1").arg(m_dir->errorString());
        return false;
    }
    const QString folder = linuxOfZ(m_dir->path());
    QFile scriptFile(file(QStringLiteral("script.sh")));
    // The status is written under another name and renamed: its file appears complete or not at all.
    const QByteArray text = "{\n" + script.toUtf8() + "\n} > " + quoted(folder + QStringLiteral("/output")).toUtf8()
        + " 2>&1\necho $? > " + quoted(folder + QStringLiteral("/status.part")).toUtf8() + " && mv "
        + quoted(folder + QStringLiteral("/status.part")).toUtf8() + " " + quoted(folder + QStringLiteral("/status")).toUtf8()
        + "\n";
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(text) != text.size()) {
        m_error = QStringLiteral("cannot write %1").arg(scriptFile.fileName());
        return false;
    }
    scriptFile.close();
    if (!QProcess::startDetached(QStringLiteral("Z:/bin/sh"), {folder + QStringLiteral("/script.sh"), folder})) {
        m_error = QStringLiteral("/bin/sh could not be started for: %1").arg(script);
        return false;
    }
    return true;
}

bool LinuxShell::waitForFinished(int ms)
{
    QDeadlineTimer deadline(ms);
    QFile status(file(QStringLiteral("status")));
    while (!status.exists()) {
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("a Linux script did not end within %1 s: %2").arg(ms / 1000).arg(m_script);
            return false;
        }
        QThread::msleep(20);
    }
    if (!status.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    m_exitCode = status.readAll().trimmed().toInt(&ok);
    if (!ok)
        m_exitCode = -1;
    return true;
}

QByteArray LinuxShell::output() const
{
    QFile out(file(QStringLiteral("output")));
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

bool LinuxShell::touch(const QString &name)
{
    QFile f(file(name));
    return f.open(QIODevice::WriteOnly);
}

QByteArray LinuxShell::run(const QString &script, int ms, bool *ok, QString *error)
{
    LinuxShell shell;
    *ok = shell.start(script) && shell.waitForFinished(ms) && shell.exitCode() == 0;
    if (!*ok)
        *error = shell.errorString().isEmpty()
            ? QStringLiteral("a Linux script ended with %1: %2\n%3")
                  .arg(shell.exitCode())
                  .arg(script, QString::fromUtf8(shell.output()))
            : shell.errorString();
    return shell.output();
}

QString LinuxShell::unixPath(const QString &windowsPath)
{
    using ToUnix = char *(CDECL *)(const wchar_t *);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return {};
    const QString native = QDir::toNativeSeparators(windowsPath);
    char *name = toUnix(reinterpret_cast<const wchar_t *>(native.utf16()));
    if (!name)
        return {};
    const QString wineName = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    bool ok = false;
    QString error;
    const QByteArray resolved = run(QStringLiteral("realpath -m %1").arg(quoted(wineName)), 30000, &ok, &error);
    if (!ok) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return QString::fromUtf8(resolved).trimmed();
}
