#include "support/ChildProcesses.h"

#ifdef _WIN32
#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace {

struct Handle
{
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
};

BOOL CALLBACK closeWindowsOf(HWND window, LPARAM pid)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == DWORD(pid))
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

namespace ChildProcesses {

bool alive(qint64 pid)
{
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid)));
    DWORD code = 0;
    return process.h && GetExitCodeProcess(process.h, &code) && code == STILL_ACTIVE;
}

bool isStandInOf(qint64 pid, const QString &folder)
{
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid)));
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = DWORD(std::size(path));
    if (!process.h || !QueryFullProcessImageNameW(process.h, 0, path, &length))
        return false;
    const QString program = QDir::fromNativeSeparators(QString::fromWCharArray(path, int(length)));
    return QFileInfo(program).absolutePath().compare(QFileInfo(folder).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

bool askToEnd(qint64 pid)
{
    return EnumWindows(closeWindowsOf, LPARAM(pid)) != 0;
}

bool kill(qint64 pid)
{
    const Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid)));
    return process.h && TerminateProcess(process.h, 1);
}

QString describe(qint64 pid)
{
    return alive(pid) ? QStringLiteral("running") : QStringLiteral("ended");
}

}

#else
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The state letter of /proc/<pid>/stat; 0 when there is no such process.
char processState(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 0;
}

bool signalProcess(qint64 pid, const char *signal)
{
    return QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-%1").arg(QLatin1String(signal)),
                                                      QString::number(pid)}) == 0;
}

} // namespace

namespace ChildProcesses {

// A zombie has let go of everything already.
bool alive(qint64 pid)
{
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

// A process on its way out has no program link any more but keeps its name.
bool isStandInOf(qint64 pid, const QString &folder)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).canonicalPath() == QFileInfo(folder).canonicalFilePath();
    return procFile(pid, "comm").startsWith("ezvit");
}

bool askToEnd(qint64 pid)
{
    return signalProcess(pid, "TERM");
}

bool kill(qint64 pid)
{
    return signalProcess(pid, "KILL");
}

QString describe(qint64 pid)
{
    return QStringLiteral("state %1, waiting in %2")
        .arg(QString(QLatin1Char(processState(pid))), QString::fromLatin1(procFile(pid, "wchan")));
}

}

#endif
