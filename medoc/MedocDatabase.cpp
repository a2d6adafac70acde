#include "MedocDatabase.h"

#include "platform/FirebirdClient.h"
#include "platform/TamblinError.h"
#include "settings/SessionContext.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"
#include "ui/WindowSearch.h"

#include <QAtomicInt>
#include <QGuiApplication>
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

MedocLink medocLinkFor(SessionContext &ctx, MedocDatabase &database,
                       std::function<void()> showServerPathWindow)
{
    return MedocLink{ctx.Connect,         ctx.lang,     *ctx.ui,
                     database,            ctx.DatabaseUnreachable,
                     ctx.ProgramFolder,   ctx.firmName, std::move(showServerPathWindow),
                     {},                  ctx.settings.medocStartPollMs};
}

bool TryConnectOnce(MedocDatabase &db, const TConnect &c, Interaction &ui)
{
    ui.sleep(100);
    db.disconnect();
    db.setTarget(c.Medoc_baza, c.Medoc_server);
    bool failed = false;
    try {
        db.connect();
    } catch (const TamblinError &) {
        failed = true;
    }
    db.disconnect();
    return failed;
}

void ConnectWithRetries(MedocLink &link)
{
    if (IF_Run_Prog(QStringLiteral("M.E.DOC"))) {
        showCloseMedocMessage(link);
        return;
    }
    link.ui.processEvents();
    link.ui.showMarquee(link.lng.lngDbConnecting);
    link.ui.processEvents();
    link.databaseUnreachable = false;
    int counter = 0;
    while (TryConnectOnce(link.database, link.connect, link.ui)) {
        link.ui.processEvents();
        ++counter;
        if (counter > 10) {
            link.databaseUnreachable = true;
            link.ui.hideMarquee();
            return;
        }
        link.ui.sleep(200);
    }
    link.ui.hideMarquee();
}

void showCloseMedocMessage(const MedocLink &link)
{
    // A wait cursor left by the caller would contradict a message that asks the user to act.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    link.ui.showMyDialog(link.lng.lngWarning, link.lng.lngCloseMedoc, DialogKind::Information, buttonBit(DialogButton::OK));
}
