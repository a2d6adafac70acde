#include "SandboxRun.h"

#include "platform/Automation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

SandboxRun::SandboxRun()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SandboxRun::~SandboxRun()
{
    kill();
}

bool SandboxRun::install(const QString &seed)
{
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--install"), folder()};
    if (!seed.isEmpty())
        arguments << QStringLiteral("--seed") << seed;
    installer.start(QStringLiteral(MEDOC_SANDBOX), arguments);
    if (!installer.waitForFinished(120000) || installer.exitStatus() != QProcess::NormalExit
        || installer.exitCode() != 0) {
        m_error = QStringLiteral("install failed: ") + QString::fromLocal8Bit(installer.readAll());
        return false;
    }
    return true;
}

bool SandboxRun::start(const QStringList &arguments)
{
    m_process.start(folder() + QStringLiteral("/ezvit.exe"), QStringList{QStringLiteral("--control-stdin")} + arguments);
    if (!m_process.waitForStarted(30000)) {
        m_error = m_process.errorString();
        return false;
    }
    return true;
}

bool SandboxRun::waitForServer()
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running)
            return false;
        if (Automation::create(QStringLiteral("medoc.ZApplication")))
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool SandboxRun::quit()
{
    if (m_process.state() != QProcess::Running)
        return false;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
           && m_process.exitCode() == 0;
}

void SandboxRun::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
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

QSqlDatabase SandboxRun::openDatabase(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(databasePath());
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(QStringLiteral("masterkey"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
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
