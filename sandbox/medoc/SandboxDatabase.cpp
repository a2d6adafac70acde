#include "sandbox/medoc/SandboxDatabase.h"

#include "platform/base/CodePage.h"
#include "platform/base/TamblinError.h"
#include "sandbox/medoc/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>

#include <ibase.h>

namespace {

QString fbMessage(const ISC_STATUS *status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS *vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromLocal8Bit(buffer);
    }
    return text;
}

[[noreturn]] void sqlFailed(const QSqlQuery &query, const QString &what)
{
    throw TamblinError(QStringLiteral("%1: %2").arg(what, query.lastError().text()));
}

void exec(QSqlQuery &query, const QString &what)
{
    if (!query.exec())
        sqlFailed(query, what);
}

void prepare(QSqlQuery &query, const QString &sql, const QString &what)
{
    if (!query.prepare(sql))
        sqlFailed(query, what);
}

const QString cardColumns = QStringLiteral("select code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, "
                                           "FIRM_EDRPOU from card where ");

QVariantMap rowOf(const QSqlQuery &query)
{
    QVariantMap row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toUpper(), query.value(i));
    return row;
}

}

struct SandboxDatabase::LoadStatements
{
    explicit LoadStatements(const QSqlDatabase &db) : byCode(db), byExDocId(db), rows(db), fields(db) {}
    QSqlQuery byCode;
    QSqlQuery byExDocId;
    QSqlQuery rows;
    QSqlQuery fields;
};

SandboxDatabase::SandboxDatabase(QObject *parent)
    : QObject(parent), m_connectionName(QStringLiteral("sandbox-medoc"))
{
}

SandboxDatabase::~SandboxDatabase()
{
    close();
}

namespace {
bool g_embeddedEngine = false;
}

void SandboxDatabase::setEmbeddedEngine(bool embedded)
{
    g_embeddedEngine = embedded;
}

SandboxDatabase::Location SandboxDatabase::locate(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
#ifdef _WIN32
    if (g_embeddedEngine)
        return {QDir::toNativeSeparators(file), QStringLiteral("masterkey")};
    // The run's server on this machine, as the tests name it; it knows the file of drive Z: by
    // its Linux path.
    const QString port = qEnvironmentVariable("TAMBLIN_FIREBIRD_PORT", QStringLiteral("3050"));
    const QString serverFile = file.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive) ? file.mid(2) : file;
    return {QStringLiteral("127.0.0.1/%1:%2").arg(port, serverFile),
            qEnvironmentVariable("TAMBLIN_DB_PASSWORD", QStringLiteral("plumbrook"))};
#else
    return {file, QStringLiteral("masterkey")};  // the embedded engine checks no password
#endif
}

bool SandboxDatabase::create(const QString &path, const QString &schemaPath, const QString &seedPath,
                             QString *error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 already exists.").arg(path);
        return false;
    }
    if (!QFileInfo::exists(schemaPath)) {
        *error = QStringLiteral("The schema %1 is missing.").arg(schemaPath);
        return false;
    }
    const Location location = locate(path);
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    QByteArray quoted = location.name.toUtf8();
    quoted.replace("'", "''");
    QByteArray password = location.password.toUtf8();
    password.replace("'", "''");
    const QByteArray sql = "CREATE DATABASE '" + quoted + "' USER 'SYSDBA' PASSWORD '" + password
        + "' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";
    if (isc_dsql_execute_immediate(status, &handle, &transaction, 0, sql.constData(), SQL_DIALECT_V6, nullptr)) {
        *error = QStringLiteral("Cannot create %1: %2").arg(path, fbMessage(status));
        return false;
    }
    isc_detach_database(status, &handle);

    // The stand-in's commits need not wait for the disk: with forced writes on, every read
    // (each in its own transaction) costs a synchronous write of the transaction pages.
    const QByteArray filePath = location.name.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1)).append(char(isc_dpb_user_name)).append(char(6)).append("SYSDBA");
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    const QByteArray passwordBytes = location.password.toUtf8().left(255);
    dpb.append(char(isc_dpb_password)).append(char(passwordBytes.size())).append(passwordBytes);
    if (isc_attach_database(status, 0, filePath.constData(), &handle, short(dpb.size()), dpb.constData())) {
        *error = QStringLiteral("Cannot open %1: %2").arg(path, fbMessage(status));
        QFile::remove(path);
        return false;
    }
    isc_detach_database(status, &handle);

    SandboxDatabase db;
    bool ok = db.open(path, error) && db.runScript(schemaPath, error)
              && (seedPath.isEmpty() || db.runScript(seedPath, error));
    db.close();
    if (!ok)
        QFile::remove(path);  // no half-made database left behind
    return ok;
}

bool SandboxDatabase::open(const QString &path, QString *error)
{
    close();
    const Location location = locate(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    db.setDatabaseName(location.name);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(location.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) {
        *error = QStringLiteral("Cannot open %1: %2").arg(path, db.lastError().text());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }
    m_path = path;
    return true;
}

void SandboxDatabase::close()
{
    // Prepared statements hold the connection: they go before it.
    m_load.reset();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_path.clear();
}

bool SandboxDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

bool SandboxDatabase::runScript(const QString &scriptPath, QString *error)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(scriptPath, file.errorString());
        return false;
    }
    const QStringList statements = SqlScript::statements(QString::fromUtf8(file.readAll()));
    m_load.reset();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            *error = QStringLiteral("%1: %2\n%3").arg(QFileInfo(scriptPath).fileName(),
                                                      query.lastError().text(), statement);
            return false;
        }
    }
    return true;
}

std::optional<bool> SandboxDatabase::loginAccepted(const QString &login, const QString &password)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // A database made before the table existed knows no users.
    if (!query.exec(QStringLiteral("select login, password from medoc_user")))
        return std::nullopt;
    bool any = false;
    while (query.next()) {
        any = true;
        if (query.value(0).toString() == login && query.value(1).toString() == password)
            return true;
    }
    return any ? std::optional<bool>(false) : std::nullopt;
}

std::optional<int> SandboxDatabase::firmId(const QString &edrpou, int dept)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("select id from firm where edrpou = ? and dept = ?"));
    query.addBindValue(edrpou);
    query.addBindValue(dept);
    exec(query, QStringLiteral("firm"));
    if (query.next())
        return query.value(0).toInt();
    return std::nullopt;
}

QString SandboxDatabase::firmName(const QString &edrpou, int dept)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("select name from firm where edrpou = ? and dept = ?"));
    query.addBindValue(edrpou);
    query.addBindValue(dept);
    exec(query, QStringLiteral("firm"));
    return query.next() ? query.value(0).toString() : QString();
}

bool SandboxDatabase::isPrimaryDocType(int type)
{
    return type == 10100 || type == 10101 || type == 10103 || type == 10104 || type == 10105;
}

bool SandboxDatabase::isAnsiHeaderField(const QString &name)
{
    static const QStringList names = {QStringLiteral("N3"), QStringLiteral("FIRM_NAME"), QStringLiteral("SIDE_CD_K"),
                                      QStringLiteral("NUM")};
    return names.contains(name);
}

QString SandboxDatabase::formCodeOf(const QString &charCode)
{
    if (charCode.compare(QStringLiteral("P2000201"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("7435");
    return {};
}

QStringList SandboxDatabase::tableFieldsOf(const QString &charCode)
{
    if (charCode.compare(QStringLiteral("P2000201"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("TAB1_A1"), QStringLiteral("TAB1_A2"), QStringLiteral("TAB1_A3"),
                QStringLiteral("TAB1_A4"), QStringLiteral("TAB1_A5")};
    return {};
}

QString SandboxDatabase::newExDocId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

SandboxDatabase::LoadStatements &SandboxDatabase::loadStatements()
{
    if (m_load)
        return *m_load;
    auto load = std::make_unique<LoadStatements>(QSqlDatabase::database(m_connectionName, false));
    prepare(load->byCode, cardColumns + QStringLiteral("code = ? and FIRM_EDRPOU = ?"), QStringLiteral("card"));
    prepare(load->byExDocId, cardColumns + QStringLiteral("EXDOCID = ? and FIRM_EDRPOU = ?"), QStringLiteral("card"));
    prepare(load->rows,
            QStringLiteral("select rowno, fieldname, fieldvalue from docrow where cardcode = ? and tabno = 1 "
                           "order by rowno"),
            QStringLiteral("docrow"));
    prepare(load->fields, QStringLiteral("select fieldname, fieldvalue from docfield where cardcode = ?"),
            QStringLiteral("docfield"));
    m_load = std::move(load);
    return *m_load;
}

std::shared_ptr<SandboxDocumentState> SandboxDatabase::loadDocument(QSqlQuery &query, const QVariantList &parameters)
{
    LoadStatements &load = loadStatements();
    for (int i = 0; i < parameters.size(); ++i)
        query.bindValue(i, parameters.at(i));
    exec(query, QStringLiteral("card"));
    const bool found = query.next();
    if (!found) {
        query.finish();
        return nullptr;
    }
    auto doc = std::make_shared<SandboxDocumentState>();
    doc->code = query.value(0).toInt();
    doc->exDocId = query.value(1).toString();
    doc->formCode = query.value(2).toString();
    doc->charCode = query.value(3).toString();
    doc->idParent = query.value(4).isNull() ? QVariant() : QVariant(query.value(4).toInt());
    doc->crtDate = query.value(5).toDateTime();
    doc->perDate = query.value(6).toDate();
    doc->firmEdrpou = query.value(7).toString();
    query.finish();
    doc->table->writable = true;
    doc->table->fields = tableFieldsOf(doc->charCode);
    doc->header->writable = true;

    QSqlQuery &rows = load.rows;
    rows.bindValue(0, doc->code);
    exec(rows, QStringLiteral("docrow"));
    int lastRow = -1;
    while (rows.next()) {
        const int rowNo = rows.value(0).toInt();
        if (rowNo != lastRow) {
            doc->table->rows.append(QVariantMap());
            lastRow = rowNo;
        }
        doc->table->rows.last().insert(rows.value(1).toString().toUpper(), rows.value(2).toString());
    }
    rows.finish();

    QVariantMap header;
    QSqlQuery &fields = load.fields;
    fields.bindValue(0, doc->code);
    exec(fields, QStringLiteral("docfield"));
    while (fields.next()) {
        const QString name = fields.value(0).toString().toUpper();
        QString value = fields.value(1).toString();
        // M.E.Doc hands these over in the system's ANSI code page, a byte per character.
        if (isAnsiHeaderField(name))
            value = QString::fromLatin1(CodePage::fromUnicode(value));
        header.insert(name, value);
    }
    fields.finish();
    doc->header->rows = {header};
    return doc;
}

std::shared_ptr<SandboxDocumentState> SandboxDatabase::documentByCode(const QString &firmEdrpou, int code)
{
    return loadDocument(loadStatements().byCode, {code, firmEdrpou});
}

std::shared_ptr<SandboxDocumentState> SandboxDatabase::documentByExDocId(const QString &firmEdrpou,
                                                                         const QString &exDocId)
{
    return loadDocument(loadStatements().byExDocId, {exDocId, firmEdrpou});
}

void SandboxDatabase::saveDocument(SandboxDocumentState &doc)
{
    m_load.reset();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        throw TamblinError(QStringLiteral("Save: %1").arg(db.lastError().text()));
    try {
        QSqlQuery query(db);
        int code = doc.code;
        if (code == 0) {
            if (!query.exec(QStringLiteral("select coalesce(max(code), 0) + 1 from card")) || !query.next())
                sqlFailed(query, QStringLiteral("Save"));
            code = query.value(0).toInt();
            query.prepare(QStringLiteral("insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, "
                                         "PERDATE, FIRM_EDRPOU) values (?, ?, ?, ?, ?, ?, ?, ?)"));
            query.addBindValue(code);
        } else {
            query.prepare(QStringLiteral("update card set EXDOCID = ?, FORMCODE = ?, CHARCODE = ?, IDPARENT = ?, "
                                         "CRTDATE = ?, PERDATE = ?, FIRM_EDRPOU = ? where code = ?"));
        }
        query.addBindValue(doc.exDocId);
        query.addBindValue(doc.formCode);
        query.addBindValue(doc.charCode);
        query.addBindValue(doc.idParent.isNull() ? QVariant(QMetaType::fromType<int>()) : doc.idParent);
        query.addBindValue(doc.crtDate);
        query.addBindValue(doc.perDate);
        query.addBindValue(doc.firmEdrpou);
        if (doc.code != 0)
            query.addBindValue(code);
        exec(query, QStringLiteral("Save"));

        for (const char *table : {"docrow", "docfield"}) {
            QSqlQuery del(db);
            del.prepare(QStringLiteral("delete from %1 where cardcode = ?").arg(QLatin1String(table)));
            del.addBindValue(code);
            exec(del, QStringLiteral("Save"));
        }

        QSqlQuery row(db);
        row.prepare(QStringLiteral("insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) "
                                   "values (?, 1, ?, ?, ?)"));
        for (int r = 0; r < doc.table->rows.size(); ++r) {
            const QVariantMap &values = doc.table->rows.at(r);
            bool any = false;
            for (auto it = values.begin(); it != values.end(); ++it) {
                const QString text = it.value().toString();
                if (text.isEmpty())
                    continue;
                any = true;
                row.bindValue(0, code);
                row.bindValue(1, r + 1);
                row.bindValue(2, it.key());
                row.bindValue(3, text);
                exec(row, QStringLiteral("Save"));
            }
            if (!any) {
                // An empty row still counts: keep it with an empty marker field.
                row.bindValue(0, code);
                row.bindValue(1, r + 1);
                row.bindValue(2, QStringLiteral("#"));
                row.bindValue(3, QString());
                exec(row, QStringLiteral("Save"));
            }
        }

        QSqlQuery field(db);
        field.prepare(QStringLiteral("insert into docfield (cardcode, fieldname, fieldvalue) values (?, ?, ?)"));
        const QVariantMap header = doc.header->rows.value(0);
        for (auto it = header.begin(); it != header.end(); ++it) {
            field.bindValue(0, code);
            QString value = it.value().toString();
            const bool bytes = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
            if (isAnsiHeaderField(it.key()) && bytes)
                value = CodePage::toUnicode(value.toLatin1());
            field.bindValue(1, it.key());
            field.bindValue(2, value);
            exec(field, QStringLiteral("Save"));
        }
        if (!db.commit())
            throw TamblinError(QStringLiteral("Save: %1").arg(db.lastError().text()));
        doc.code = code;
    } catch (...) {
        db.rollback();
        throw;
    }
    emit documentsChanged();
}

QList<QVariantMap> SandboxDatabase::documents(const QString &firmEdrpou, const QString &condition,
                                              const QVariantList &parameters)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    QString sql = QStringLiteral("select code, IDPARENT, CRTDATE, PERDATE, CHARCODE, FORMCODE, EXDOCID from card "
                                 "where FIRM_EDRPOU = ?");
    if (!condition.isEmpty())
        sql += QStringLiteral(" and (") + condition + u')';
    sql += QStringLiteral(" order by code");
    query.prepare(sql);
    query.addBindValue(firmEdrpou);
    for (const QVariant &p : parameters)
        query.addBindValue(p);
    exec(query, QStringLiteral("documentsdataset"));
    QList<QVariantMap> rows;
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

QList<QVariantMap> SandboxDatabase::allDocuments()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select c.code, c.CHARCODE, c.IDPARENT, c.CRTDATE, c.PERDATE, c.FIRM_EDRPOU, "
                                   "c.EXDOCID, (select count(distinct r.rowno) from docrow r "
                                   "where r.cardcode = c.code) as ROWSCOUNT from card c order by c.code")))
        sqlFailed(query, QStringLiteral("card"));
    QList<QVariantMap> rows;
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

QList<QVariantMap> SandboxDatabase::registerRows(const QString &firmEdrpou, int docType, int direction,
                                                 const QDate &from, const QDate &to)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("select cardcode, docdate, doctype, direction from reestr where firm_edrpou = ? "
                                 "and doctype = ? and direction = ? and docdate between ? and ? "
                                 "order by docdate, id"));
    query.addBindValue(firmEdrpou);
    query.addBindValue(docType);
    query.addBindValue(direction);
    query.addBindValue(from);
    query.addBindValue(to);
    exec(query, QStringLiteral("GetPrimaryReestr"));
    QList<QVariantMap> rows;
    while (query.next())
        rows.append(rowOf(query));
    return rows;
}

int SandboxDatabase::latestUnansweredQuery()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("select max(q.code) from card q where q.IDPARENT is null and q.CHARCODE = 'P2000201' "
                                   "and not exists (select 1 from card a where a.IDPARENT = q.code)")))
        sqlFailed(query, QStringLiteral("card"));
    return query.next() ? query.value(0).toInt() : 0;
}

int SandboxDatabase::answerQuery(int queryCode)
{
    QSqlQuery find(QSqlDatabase::database(m_connectionName, false));
    find.prepare(QStringLiteral("select FIRM_EDRPOU from card where code = ?"));
    find.addBindValue(queryCode);
    exec(find, QStringLiteral("answer"));
    if (!find.next())
        throw TamblinError(QStringLiteral("Document %1 does not exist.").arg(queryCode));
    const auto query = documentByCode(find.value(0).toString(), queryCode);
    if (!query->idParent.isNull() && query->idParent.toInt() != 0)
        throw TamblinError(QStringLiteral("Document %1 is an answer, not a query.").arg(queryCode));

    QStringList seen;
    QList<QVariantMap> queryRows;
    for (const QVariantMap &row : std::as_const(query->table->rows)) {
        const QString edrpou = row.value(QStringLiteral("TAB1_A1")).toString();
        if (edrpou.isEmpty() || seen.contains(edrpou))
            continue;
        seen.append(edrpou);
        queryRows.append(row);
    }

    SandboxDocumentState answer;
    answer.exDocId = newExDocId();
    answer.charCode = query->charCode;
    answer.formCode = query->formCode;
    answer.idParent = queryCode;
    answer.crtDate = QDateTime::currentDateTime();
    answer.perDate = QDate(answer.crtDate.date().year(), answer.crtDate.date().month(), 1);
    answer.firmEdrpou = query->firmEdrpou;
    answer.header->rows = {QVariantMap()};
    // The service knows every other counterparty only, so an answer never covers a query of
    // two or more counterparties completely.
    for (int i = 0; i < queryRows.size(); i += 2) {
        const QString edrpou = queryRows.at(i).value(QStringLiteral("TAB1_A1")).toString();
        QString inn = queryRows.at(i).value(QStringLiteral("TAB1_A2")).toString();
        if (inn.isEmpty())
            inn = (edrpou + QStringLiteral("000000000000")).left(12);
        QVariantMap row;
        row.insert(QStringLiteral("TAB1_A1"), edrpou);
        row.insert(QStringLiteral("TAB1_A2"), inn);
        row.insert(QStringLiteral("TAB1_A3"), QStringLiteral("2") + edrpou.right(8).rightJustified(9, u'0'));
        row.insert(QStringLiteral("TAB1_A4"), QStringLiteral("01.01.2015"));
        answer.table->rows.append(row);
    }
    saveDocument(answer);
    return answer.code;
}
