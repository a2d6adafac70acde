#include "FirebirdFixture.h"

#include "support/ProgramLayout.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int isqlTimeoutMs = 60000;
constexpr int stopTimeoutMs = 10000;

#ifndef _WIN32
// Ends an isql-fb that did not end by itself: SIGTERM first, SIGKILL only when that is ignored.
void stopIsql(QProcess &isql)
{
    if (isql.state() == QProcess::NotRunning)
        return;
    isql.terminate();
    if (!isql.waitForFinished(stopTimeoutMs)) {
        isql.kill();
        isql.waitForFinished(stopTimeoutMs);
    }
}
#endif

const QFileDevice::Permissions openToAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

QString sqlQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

#ifdef _WIN32
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
#endif

} // namespace

FirebirdFixture::FirebirdFixture()
#ifdef _WIN32
    : m_dir(QStringLiteral("C:/tamblin-fb-XXXXXX"))
#else
    : m_dir(QDir::tempPath() + QStringLiteral("/tamblin-fb-XXXXXX"))
#endif
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder: %1").arg(m_dir.errorString());
        return;
    }
#ifdef _WIN32
    m_unixFolder = LinuxShell::unixPath(m_dir.path());
    if (m_unixFolder.isEmpty()) {
        m_error = QStringLiteral("the Linux path of %1 is unknown (not under wine?)").arg(m_dir.path());
        return;
    }
    if (!loadTestEmbeddedEngine()) {
        m_error = QStringLiteral("the tests' fbembed.dll could not be loaded");
        return;
    }
#endif
    if (!QFile::setPermissions(m_dir.path(), openToAll)) {
        m_error = QStringLiteral("cannot open %1 to the server").arg(m_dir.path());
        return;
    }
    if (isqlProgram().isEmpty()) {
        m_error = QStringLiteral("isql-fb is not installed (firebird3.0-utils)");
        return;
    }
    m_valid = true;
}

FirebirdFixture::~FirebirdFixture()
{
    releaseHold();
}

QString FirebirdFixture::folder() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString FirebirdFixture::schemaPath()
{
    // Set for every test by tamblin_test().
    const QString source = qEnvironmentVariable("TAMBLIN_SOURCE_DIR");
    if (source.isEmpty())
        return {};
#ifdef _WIN32
    // A Linux path: drive Z: under wine.
    return QStringLiteral("Z:") + source + QStringLiteral("/sandbox/medoc/schema.sql");
#else
    return source + QStringLiteral("/sandbox/medoc/schema.sql");
#endif
}

QString FirebirdFixture::password()
{
    const QString fromEnv = qEnvironmentVariable("TAMBLIN_DB_PASSWORD");
    return fromEnv.isEmpty() ? QStringLiteral("plumbrook") : fromEnv;
}

int FirebirdFixture::serverPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("TAMBLIN_FIREBIRD_PORT", &ok);
    return ok && port > 0 && port < 65536 ? port : 3050;
}

bool FirebirdFixture::serverRunning()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(serverPort()));
    return socket.waitForConnected(3000);
}

QString FirebirdFixture::serverMissingMessage()
{
    return QStringLiteral("no Firebird server on 127.0.0.1:%1 (run the tests through "
                          "scripts/test.sh, or start the shared one with scripts/start-firebird.sh)")
        .arg(serverPort());
}

QString FirebirdFixture::lockFolder()
{
    const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
    return lock.isEmpty() ? QStringLiteral("/tmp/firebird") : lock;
}

QString FirebirdFixture::serverPath(const QString &path) const
{
#ifdef _WIN32
    const QString file = QDir::fromNativeSeparators(path);
    if (file.startsWith(folder(), Qt::CaseInsensitive))
        return m_unixFolder + QLatin1Char('/') + file.mid(folder().size());
    if (file.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
        return file.mid(2);
#endif
    return path;
}

QString FirebirdFixture::isqlProgram()
{
#ifdef _WIN32
    return QFileInfo::exists(QStringLiteral("Z:/usr/bin/isql-fb")) ? QStringLiteral("/usr/bin/isql-fb") : QString();
#endif
    QString program = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("isql-fb"), {QStringLiteral("/usr/bin")});
    return program;
}

bool FirebirdFixture::runIsql(const QStringList &arguments, const QString &input)
{
#ifdef _WIN32
    QStringList quotedArguments;
    for (const QString &argument : arguments)
        quotedArguments << shellQuoted(argument);
    LinuxShell shell;
    const QString script = QStringLiteral("cat > \"$1/input\" <<'TAMBLIN_INPUT_END'\n%1\nTAMBLIN_INPUT_END\n%2 %3 < \"$1/input\"")
                               .arg(input, isqlProgram(), quotedArguments.join(QLatin1Char(' ')));
    if (!shell.start(script)) {
        m_error = shell.errorString();
        return false;
    }
    if (!shell.waitForFinished(isqlTimeoutMs)) {
        m_error = QStringLiteral("isql-fb %1 did not finish within %2 s (lock folder %3); its input:\n%4\nits output: %5")
                      .arg(arguments.join(QLatin1Char(' ')))
                      .arg(isqlTimeoutMs / 1000)
                      .arg(lockFolder(), input, QString::fromUtf8(shell.output()));
        return false;
    }
    const QString output = QString::fromUtf8(shell.output());
    if (shell.exitCode() != 0 || output.contains(QLatin1String("Statement failed"))) {
        m_error = QStringLiteral("isql-fb failed (%1): %2").arg(shell.exitCode()).arg(output.trimmed());
        return false;
    }
    return true;
#else
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(isqlProgram(), arguments);
    if (!isql.waitForStarted(isqlTimeoutMs)) {
        m_error = QStringLiteral("isql-fb did not start: %1").arg(isql.errorString());
        return false;
    }
    isql.write(input.toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(isqlTimeoutMs)) {
        const QString partial = QString::fromUtf8(isql.readAll()).trimmed();
        stopIsql(isql);
        m_error = QStringLiteral("isql-fb %1 did not finish within %2 s (lock folder %3); its input:\n%4%5")
                      .arg(arguments.join(QLatin1Char(' ')))
                      .arg(isqlTimeoutMs / 1000)
                      .arg(lockFolder(), input,
                           partial.isEmpty() ? QString() : QStringLiteral("\nits output: ") + partial);
        return false;
    }
    const QString output = QString::fromUtf8(isql.readAll());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0
        || output.contains(QLatin1String("Statement failed"))) {
        m_error = QStringLiteral("isql-fb failed: %1").arg(output.trimmed());
        return false;
    }
    return true;
#endif
}

QString FirebirdFixture::createDatabase(const QString &relativePath, const QStringList &extraScripts)
{
    if (!m_valid)
        return {};
    const QString path = folder() + relativePath;
    const QFileInfo info(path);
    // Every folder on the way must be reachable by the server too.
    QDir base(m_dir.path());
    const QString relativeFolder = base.relativeFilePath(info.absolutePath());
    if (relativeFolder != QLatin1String(".")) {
        QString walked = m_dir.path();
        for (const QString &part : relativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            walked += QLatin1Char('/') + part;
            QDir().mkdir(walked);
            QFile::setPermissions(walked, openToAll);
        }
    }
    if (!QFileInfo::exists(schemaPath())) {
        m_error = QStringLiteral("schema file not found (is TAMBLIN_SOURCE_DIR set?): %1").arg(schemaPath());
        return {};
    }
    if (info.exists()) {
        m_error = QStringLiteral("%1 exists already").arg(path);
        return {};
    }

    QString input = QStringLiteral("set bail on;\ncreate database %1 user 'SYSDBA' default character set UTF8;\n")
                        .arg(sqlQuoted(serverPath(path)));
    for (const QString &script : QStringList{schemaPath()} + extraScripts)
        input += QStringLiteral("input %1;\n").arg(sqlQuoted(serverPath(script)));
    if (!runIsql({QStringLiteral("-q"), QStringLiteral("-bail")}, input)) {
        QFile::remove(path);
        return {};
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return path;
}

bool FirebirdFixture::runSql(const QString &database, const QString &sql)
{
    return runIsql({QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                    QStringLiteral("SYSDBA"), serverPath(database)},
                   QStringLiteral("set bail on;\n") + sql + QStringLiteral("\ncommit;\n"));
}

bool FirebirdFixture::holdOpen(const QString &database)
{
    releaseHold();
#ifdef _WIN32
    // isql-fb attached until the file "release" appears in the script's folder.
    m_holder = std::make_unique<LinuxShell>();
    const QString script = QStringLiteral(
        "{ echo \"select 'attached' || 'now' from rdb\\$database;\"; while [ ! -e \"$1/release\" ]; do sleep 0.05; done; } "
        "| %1 -q -user SYSDBA %2").arg(isqlProgram(), shellQuoted(serverPath(database)));
    if (!m_holder->start(script)) {
        m_error = m_holder->errorString();
        m_holder.reset();
        return false;
    }
    QDeadlineTimer deadline(isqlTimeoutMs);
    QByteArray output;
    while (!(output = m_holder->output()).contains("attachednow")) {
        if (output.contains("Statement failed") || deadline.hasExpired()) {
            m_error = QStringLiteral("isql-fb did not attach %1 within %2 s (lock folder %3): %4")
                          .arg(database).arg(isqlTimeoutMs / 1000).arg(lockFolder(), QString::fromUtf8(output));
            releaseHold();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
#else
    m_holder = std::make_unique<QProcess>();
    m_holder->setProcessChannelMode(QProcess::MergedChannels);
    m_holder->start(isqlProgram(), {QStringLiteral("-q"), QStringLiteral("-user"),
                                    QStringLiteral("SYSDBA"), database});
    if (!m_holder->waitForStarted(isqlTimeoutMs)) {
        m_error = QStringLiteral("isql-fb did not start: %1").arg(m_holder->errorString());
        m_holder.reset();
        return false;
    }
    // The answer to a statement proves the attachment exists.
    m_holder->write("select 'attached' || 'now' from rdb$database;\n");
    QByteArray output;
    QDeadlineTimer deadline(isqlTimeoutMs);
    while (!output.contains("attachednow")) {
        if (!m_holder->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            m_error = QStringLiteral("isql-fb did not attach %1 within %2 s (lock folder %3): %4")
                          .arg(database)
                          .arg(isqlTimeoutMs / 1000)
                          .arg(lockFolder(), QString::fromUtf8(output + m_holder->readAll()));
            releaseHold();
            return false;
        }
        output += m_holder->readAll();
        if (output.contains("Statement failed")) {
            m_error = QStringLiteral("isql-fb could not attach %1: %2").arg(database, QString::fromUtf8(output));
            releaseHold();
            return false;
        }
    }
    return true;
#endif
}

void FirebirdFixture::releaseHold()
{
    if (!m_holder)
        return;
#ifdef _WIN32
    // The end of its input detaches it and ends it.
    if (!m_holder->touch(QStringLiteral("release")) || !m_holder->waitForFinished(isqlTimeoutMs))
        qWarning("isql-fb holding a database did not end within %d s of its release: %s", isqlTimeoutMs / 1000,
                 qPrintable(m_holder->errorString()));
    m_holder.reset();
#else
    // End of input is isql-fb's own way to detach and end.
    if (m_holder->state() != QProcess::NotRunning) {
        m_holder->closeWriteChannel();
        if (!m_holder->waitForFinished(isqlTimeoutMs)) {
            qWarning("isql-fb holding a database did not end within %d s of its input closing",
                     isqlTimeoutMs / 1000);
            stopIsql(*m_holder);
        }
    }
    m_holder.reset();
#endif
}
