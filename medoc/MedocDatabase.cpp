#include "MedocDatabase.h"

#include "platform/base/FirebirdClient.h"
#include "platform/base/TamblinError.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

const QString driverName = QStringLiteral("QIBASE");
const QString userName = QStringLiteral("SYSDBA");

QAtomicInt connectionCounter;

QString errorText(const QSqlError &error, const QString &unknown)
{
    // The driver text already carries the database's message; the native one adds nothing new.
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = unknown;
    return text;
}

} // namespace

MedocDatabase::MedocDatabase(const QString &password)
    : m_connectionName(QStringLiteral("MedocDatabase-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , m_password(password)
{
}

MedocDatabase::~MedocDatabase()
{
    disconnect();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

QString MedocDatabase::connectionTarget(const QString &medocBaza, const QString &medocServer)
{
    if (medocServer.isEmpty())
        return medocBaza;
    return medocServer + QLatin1Char(':') + medocBaza;
}

void MedocDatabase::setTarget(const QString &medocBaza, const QString &medocServer)
{
    m_target = connectionTarget(medocBaza, medocServer);
}

void MedocDatabase::connect()
{
    if (!QSqlDatabase::isDriverAvailable(driverName))
        throw TamblinError(QStringLiteral("The Firebird database driver (QIBASE) is not available."));
    // Before the driver's first call into the client: a missing client library is reported here,
    // with the names looked for, rather than failing inside the driver.
    loadFirebirdClient();

    disconnect();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(driverName, m_connectionName);
    // The whole connection string goes into the database name with no host, so the client
    // library sees exactly "path" or "host/port:path".
    db.setHostName(QString());
    db.setPort(-1);
    db.setDatabaseName(m_target);
    db.setUserName(userName);
    db.setPassword(m_password);
    if (!db.open()) {
        const QString text = scrubbed(errorText(db.lastError(), m_unknownErrorText));
        db.close();
        throw TamblinError(text);
    }
    if (!db.transaction()) {
        const QString text = scrubbed(errorText(db.lastError(), m_unknownErrorText));
        db.close();
        throw TamblinError(text);
    }
}

void MedocDatabase::disconnect()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        return;
    // Work that was not committed is dropped; an open transaction would also keep the
    // attachment from detaching.
    db.rollback();
    db.close();
}

bool MedocDatabase::isConnected() const
{
    return QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlQuery MedocDatabase::query()
{
    if (!isConnected())
        throw TamblinError(QStringLiteral("The M.E.Doc database is not connected."));
    return QSqlQuery(QSqlDatabase::database(m_connectionName, false));
}

void MedocDatabase::commit()
{
    if (!isConnected())
        throw TamblinError(QStringLiteral("The M.E.Doc database is not connected."));
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        throw TamblinError(scrubbed(errorText(db.lastError(), m_unknownErrorText)));
    if (!db.transaction())
        throw TamblinError(scrubbed(errorText(db.lastError(), m_unknownErrorText)));
}

QString MedocDatabase::scrubbed(const QString &text) const
{
    if (m_password.isEmpty())
        return text;
    QString result = text;
    result.replace(m_password, QStringLiteral("***"));
    return result;
}
