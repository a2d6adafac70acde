#include "sandbox/excel/LinuxOffice.h"

#include "platform/base/TamblinError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <windows.h>

namespace LinuxOffice {

namespace {

// The shell's single quotes around a Linux name.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The office's profile, in the Ukrainian locale of the accountants' offices; kept between runs of
// the stand-in (a fresh one costs seconds per start) and used by one conversion at a time.
QString profileFolder()
{
    static const QString folder = [] {
        const QString f = QDir::tempPath() + QStringLiteral("/tamblin-excel-standin-office");
        QDir().mkpath(f + QStringLiteral("/user"));
        QFile settings(f + QStringLiteral("/user/registrymodifications.xcu"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                           "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
                           "<value>uk-UA</value></prop></item>\n</oor:items>\n");
        return f;
    }();
    return folder;
}

}

QString unixName(const QString &windowsName)
{
    using ToUnix = char *(CDECL *)(LPCWSTR);
    static const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return {};
    const QString native = QDir::toNativeSeparators(QFileInfo(windowsName).absoluteFilePath());
    char *name = toUnix(reinterpret_cast<LPCWSTR>(native.utf16()));
    if (!name)
        return {};
    const QString out = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

QString convert(const QString &source, const QString &target, const QString &outFolder,
                const QString &inputFilter, int timeoutMs)
{
    const QString what = QStringLiteral("soffice --convert-to %1 %2").arg(target, QFileInfo(source).fileName());
    const QString unixSource = unixName(source);
    const QString unixOut = unixName(outFolder);
    const QString unixProfile = unixName(profileFolder());
    if (unixSource.isEmpty() || unixOut.isEmpty() || unixProfile.isEmpty())
        throw TamblinError(QStringLiteral("%1: this stand-in needs wine and Linux's LibreOffice.").arg(what));
    const QString status = QDir(outFolder).filePath(QStringLiteral("status-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const QString log = status + QStringLiteral(".log");
    const QString unixStatus = unixOut + QLatin1Char('/') + QFileInfo(status).fileName();
    // The office is bounded on the Linux side as well, so that nothing is left running.
    const int seconds = qMax(1, timeoutMs / 1000);
    QString command = QStringLiteral("timeout -k 5 %1 /usr/bin/soffice -env:UserInstallation=file://%2 --headless --norestore")
                          .arg(seconds).arg(shellQuoted(unixProfile));
    if (!inputFilter.isEmpty())
        command += QStringLiteral(" --infilter=") + shellQuoted(inputFilter);
    command += QStringLiteral(" --convert-to %1 --outdir %2 %3 >%4 2>&1; echo $? >%5.part; mv %5.part %5")
                   .arg(shellQuoted(target), shellQuoted(unixOut), shellQuoted(unixSource),
                        shellQuoted(unixStatus + QStringLiteral(".log")), shellQuoted(unixStatus));
    // One office per profile at a time: a second one would hand its work to the first and end.
    struct ProfileLock
    {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\tamblin-excel-standin-office");
        bool held = false;
        ~ProfileLock()
        {
            if (held)
                ReleaseMutex(mutex);
            if (mutex)
                CloseHandle(mutex);
        }
    } lock;
    if (lock.mutex) {
        const DWORD waited = WaitForSingleObject(lock.mutex, DWORD(timeoutMs));
        lock.held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    if (!lock.held)
        throw TamblinError(QStringLiteral("%1: the office's profile stayed in use by another conversion for %2 s.")
                               .arg(what).arg(timeoutMs / 1000));
    if (command.contains(QLatin1Char('"')))
        throw TamblinError(QStringLiteral("%1: a name holds a double quote.").arg(what));
    std::wstring line = L"Z:\\bin\\sh -c \"" + command.toStdWString() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        throw TamblinError(QStringLiteral("%1: the Linux shell did not start (error %2).").arg(what).arg(GetLastError()));
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);

    const QDeadlineTimer deadline(timeoutMs + 15000);
    while (!QFileInfo::exists(status)) {
        if (deadline.hasExpired())
            throw TamblinError(QStringLiteral("%1: no answer from the office within %2 s.").arg(what).arg(seconds + 15));
        QThread::msleep(50);
    }
    QFile statusFile(status);
    const int code = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll().trimmed().toInt() : -1;
    statusFile.close();
    QFile logFile(log);
    const QString output = logFile.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(logFile.readAll()).trimmed() : QString();
    logFile.close();
    QFile::remove(status);
    QFile::remove(log);
    const QString made = QDir(outFolder).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.')
                                                  + target.section(QLatin1Char(':'), 0, 0));
    if (code == 124 || code == 137)
        throw TamblinError(QStringLiteral("%1: the office did not finish within %2 s.").arg(what).arg(seconds));
    if (code != 0 || !QFileInfo::exists(made))
        throw TamblinError(QStringLiteral("%1 failed (status %2): %3").arg(what).arg(code).arg(output));
    return made;
}

}
