#include "SandboxRun.h"


#include "platform/automation/Automation.h"
#include "support/ChildProcesses.h"
#include "support/DisplayWindows.h"
#include "support/FirebirdFixture.h"
#include "support/ProgramLayout.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#ifdef _WIN32
#include <windows.h>
#endif

SandboxRun::SandboxRun(Kind kind) : m_kind(kind)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

namespace {
constexpr int installTimeoutMs = 120000;
constexpr int startTimeoutMs = 30000;
constexpr int serverTimeoutMs = 60000;
constexpr int quitTimeoutMs = 60000;
constexpr int stopStepMs = 15000;
}

QString SandboxRun::folderTemplate(Kind kind)
{
#ifdef _WIN32
    if (kind == Kind::Local)
        return QStringLiteral("C:/tamblin-medoc-XXXXXX");
    return QStringLiteral("Z:/tmp/tamblin-medoc-XXXXXX");
#else
    Q_UNUSED(kind);
    return QDir::tempPath() + QStringLiteral("/tamblin-medoc-XXXXXX");
#endif
}

SandboxRun::~SandboxRun()
{
    stop();
}

bool SandboxRun::install(const QString &seed)
{
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--install"), folder()};
    if (!seed.isEmpty())
        arguments << QStringLiteral("--seed") << seed;
    if (m_kind == Kind::Local)
        arguments << QStringLiteral("--local");
    installer.start(QStringLiteral(MEDOC_SANDBOX), arguments);
    if (!installer.waitForFinished(installTimeoutMs)) {
        const QString output = QString::fromLocal8Bit(installer.readAll());
        installer.terminate();
        if (!installer.waitForFinished(stopStepMs)) {
            installer.kill();
            installer.waitForFinished(stopStepMs);
        }
        m_error = QStringLiteral("medoc-sandbox --install %1 did not finish within %2 s: %3")
                      .arg(folder())
                      .arg(installTimeoutMs / 1000)
                      .arg(output);
        return false;
    }
    if (installer.exitStatus() != QProcess::NormalExit || installer.exitCode() != 0) {
        m_error = QStringLiteral("install failed: ") + QString::fromLocal8Bit(installer.readAll());
        return false;
    }
#ifdef _WIN32
    // COM finds medoc.ZApplication through the registry: this installation's program serves it.
    QProcess registration;
    registration.setProcessChannelMode(QProcess::MergedChannels);
    registration.start(folder() + QStringLiteral("/ezvit.exe"), {QStringLiteral("/regserver")});
    if (!registration.waitForFinished(installTimeoutMs) || registration.exitCode() != 0) {
        // How it ended, too: a failure that printed nothing says only that way what it was.
        m_error = QStringLiteral("ezvit.exe /regserver in %1 failed or took over %2 s (exit code %3, %4): %5")
                      .arg(folder())
                      .arg(installTimeoutMs / 1000)
                      .arg(registration.exitCode())
                      .arg(registration.error() == QProcess::UnknownError ? QStringLiteral("no process error")
                                                                          : registration.errorString())
                      .arg(QString::fromLocal8Bit(registration.readAll()));
        registration.kill();
        return false;
    }
#endif
    return true;
}

bool SandboxRun::start(const QStringList &arguments)
{
    m_process.start(folder() + QStringLiteral("/ezvit.exe"), QStringList{QStringLiteral("--control-stdin")} + arguments);
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("the stand-in %1/ezvit.exe did not start: %2").arg(folder(), m_process.errorString());
        return false;
    }
    return true;
}

bool SandboxRun::waitForServer()
{
    QDeadlineTimer deadline(serverTimeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the stand-in in %1 ended before medoc.ZApplication answered").arg(folder());
            return false;
        }
        if (Automation::create(QStringLiteral("medoc.ZApplication")))
            return true;
        QTest::qWait(50);
    }
    m_error = QStringLiteral("medoc.ZApplication of the stand-in in %1 did not answer within %2 s")
                  .arg(folder())
                  .arg(serverTimeoutMs / 1000);
    return false;
}

bool SandboxRun::quit()
{
    if (m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("the stand-in in %1 was not running when asked to close").arg(folder());
        return false;
    }
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(quitTimeoutMs)) {
        m_error = QStringLiteral("the stand-in in %1 did not close within %2 s of the close request")
                      .arg(folder())
                      .arg(quitTimeoutMs / 1000);
        return false;
    }
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        m_error = QStringLiteral("the stand-in in %1 ended with %2 after the close request")
                      .arg(folder(), m_process.exitStatus() == QProcess::NormalExit
                                         ? QStringLiteral("exit code %1").arg(m_process.exitCode())
                                         : QStringLiteral("a crash"));
        return false;
    }
    return true;
}

void SandboxRun::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    if (m_process.state() == QProcess::Running) {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(stopStepMs))
            return;
        m_process.terminate();
        if (m_process.waitForFinished(stopStepMs))
            return;
    }
    qWarning("the stand-in in %s took neither the close request nor SIGTERM; killing it",
             qPrintable(folder()));
    kill();
}

void SandboxRun::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        if (!m_process.waitForFinished(stopStepMs))
            qWarning("the killed stand-in in %s did not end within %d s", qPrintable(folder()),
                     stopStepMs / 1000);
    }
}

bool SandboxRun::shareWithServer()
{
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return QFile::setPermissions(folder(), all) && QFile::setPermissions(folder() + QStringLiteral("/db"), all)
        && QFile::setPermissions(databasePath(), all);
}

QList<qint64> SandboxRun::startedCopies() const
{
    QList<qint64> pids;
    for (const QJsonObject &entry : journal()) {
        const qint64 pid = entry.value(QStringLiteral("pid")).toInteger();
        if (entry.value(QStringLiteral("event")).toString() == QLatin1String("start") && pid > 0
            && pid != m_process.processId() && ChildProcesses::alive(pid)
            && ChildProcesses::isStandInOf(pid, folder()))
            pids.append(pid);
    }
    return pids;
}

namespace {
// Asks each to end (or kills it) and waits up to ms for them to end; answers the ones still there.
QList<qint64> endAndWait(QList<qint64> pids, bool hard, int ms)
{
    for (const qint64 pid : std::as_const(pids))
        hard ? ChildProcesses::kill(pid) : ChildProcesses::askToEnd(pid);
    QDeadlineTimer deadline(ms);
    while (!pids.isEmpty() && !deadline.hasExpired()) {
        pids.removeIf([](qint64 pid) { return !ChildProcesses::alive(pid); });
        if (!pids.isEmpty())
            QTest::qWait(50);
    }
    pids.removeIf([](qint64 pid) { return !ChildProcesses::alive(pid); });
    return pids;
}
} // namespace

void SandboxRun::stopStartedCopies()
{
    for (const qint64 pid : endAndWait(startedCopies(), false, stopStepMs)) {
        qWarning("the stand-in %lld of %s did not end within %d s of the request to end (%s); killing it",
                 pid, qPrintable(folder()), stopStepMs / 1000, qPrintable(ChildProcesses::describe(pid)));
        ChildProcesses::kill(pid);
    }
}

bool SandboxRun::killStartedCopies()
{
    const QList<qint64> left = endAndWait(startedCopies(), true, stopStepMs);
    for (const qint64 pid : left)
        qWarning("the stand-in %lld of %s was still there %d s after SIGKILL", pid, qPrintable(folder()),
                 stopStepMs / 1000);
    return left.isEmpty();
}

QList<QJsonObject> SandboxRun::journal() const
{
    QList<QJsonObject> entries;
    QFile file(folder() + QStringLiteral("/journal.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

QList<QJsonObject> SandboxRun::calls() const
{
    QList<QJsonObject> out;
    for (const QJsonObject &entry : journal()) {
        if (entry.value(QStringLiteral("event")).toString() == QLatin1String("call"))
            out.append(entry);
    }
    return out;
}

bool SandboxRun::windowShown()
{
    return ::windowShown(windowTitle());
}

bool SandboxRun::closeWindow()
{
    return closeWindows(windowTitle());
}

bool SandboxRun::windowGone(int ms)
{
    return waitFor([] { return !::windowShown(windowTitle()); }, ms);
}

bool SandboxRun::writeStarter(const QStringList &options)
{
#ifdef _WIN32
    // A copy of the program under a name that tells no installation kind, with the options it
    // reads from the file named after it.
    const QString starter = folder() + QStringLiteral("/start-medoc.exe");
    QFile::remove(starter);
    return QFile::copy(folder() + QStringLiteral("/ezvit.exe"), starter)
        && writeTestFile(folder() + QStringLiteral("/start-medoc.options"), options.join(QLatin1Char('\n')).toUtf8());
#else
    const QString starter = folder() + QStringLiteral("/start-medoc");
    // The stand-in never inherits a file size limit a test set on itself (a full disk for the
    // program's own files only).
    QByteArray script = "#!/bin/sh\nulimit -f unlimited\nexec \"$(dirname \"$0\")/ezvit.exe\" ";
    if (!options.isEmpty())
        script += options.join(QLatin1Char(' ')).toUtf8() + ' ';
    script += "\"$@\"\n";
    return writeTestFile(starter, script)
        && QFile::setPermissions(starter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

QString SandboxRun::starterPath() const
{
#ifdef _WIN32
    return folder() + QStringLiteral("/start-medoc.exe");
#else
    return folder() + QStringLiteral("/start-medoc");
#endif
}

QByteArray SandboxRun::databaseKeys() const
{
#ifdef _WIN32
    if (m_kind == Kind::Local)
        return "Medoc_baza=" + QDir::toNativeSeparators(databasePath()).toUtf8() + "\n";
    return "Medoc_baza=" + serverDatabasePath().toUtf8() + "\nMedoc_server=" + FirebirdFixture::serverAddress().toUtf8()
        + "\n";
#else
    return "Medoc_baza=" + databasePath().toUtf8() + "\n";
#endif
}

QString SandboxRun::serverDatabasePath() const
{
    const QString path = databasePath();
    return path.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive) ? path.mid(2) : path;
}

QByteArray SandboxRun::firmSettings(const QString &server) const
{
#ifdef _WIN32
    const QByteArray starter = "/start-medoc.exe";
#else
    const QByteArray starter = "/start-medoc";
#endif
    return "[Firm]\nEDRPOU=12345678\nFiliya_Medoc=0\nPath_Medoc=" + folder().toUtf8() + starter + "\nMedoc_baza="
        + serverDatabasePath().toUtf8() + "\nMedoc_server=" + server.toUtf8() + "\n";
}

QSqlDatabase SandboxRun::openDatabase(const QString &connectionName)
{
#ifdef _WIN32
    if (m_kind != Kind::Local)
        return openServerDatabase(connectionName);
    loadTestEmbeddedEngine();
#endif
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(QDir::toNativeSeparators(databasePath()));
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(QStringLiteral("masterkey"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.open();
    return db;
}

QSqlDatabase SandboxRun::openServerDatabase(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(FirebirdFixture::serverPort());
    db.setDatabaseName(serverDatabasePath());
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(FirebirdFixture::password());
    db.open();
    return db;
}

void SandboxRun::closeDatabase(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

#ifdef _WIN32
namespace {

const wchar_t medocClass[] = L"medoc.ZApplication";

QString classesValue(const QString &key)
{
    wchar_t text[512];
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), nullptr, RRF_RT_REG_SZ, nullptr, text,
                     &size) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(text);
}

bool setClassesValue(const QString &key, const QString &value)
{
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), nullptr, REG_SZ,
                           value.utf16(), DWORD((value.size() + 1) * sizeof(wchar_t)))
        == ERROR_SUCCESS;
}

} // namespace

NoMedocServer::NoMedocServer()
    : m_description(classesValue(QString::fromWCharArray(medocClass))),
      m_classId(classesValue(QString::fromWCharArray(medocClass) + QStringLiteral("\\CLSID")))
{
    // Deleting the tree may or may not take the key itself along; gone is what counts.
    if (!m_classId.isEmpty() && RegDeleteTreeW(HKEY_CLASSES_ROOT, medocClass) == ERROR_SUCCESS)
        RegDeleteKeyW(HKEY_CLASSES_ROOT, medocClass);
    m_active = !m_classId.isEmpty()
        && classesValue(QString::fromWCharArray(medocClass) + QStringLiteral("\\CLSID")).isEmpty();
    if (!m_active)
        qWarning("the class medoc.ZApplication could not be unregistered for the test");
}

NoMedocServer::~NoMedocServer()
{
    const QString name = QString::fromWCharArray(medocClass);
    if (!m_classId.isEmpty()
        && (!setClassesValue(name, m_description) || !setClassesValue(name + QStringLiteral("\\CLSID"), m_classId)))
        qWarning("the class medoc.ZApplication could not be registered again after the test");
}
#else
NoMedocServer::NoMedocServer() : m_scope(qgetenv("TAMBLIN_AUTOMATION_SCOPE"))
{
    m_active = qputenv("TAMBLIN_AUTOMATION_SCOPE", m_scope + "-nobody");
}

NoMedocServer::~NoMedocServer()
{
    qputenv("TAMBLIN_AUTOMATION_SCOPE", m_scope);
}
#endif
