#include "medoc/PendingQueries.h"

#include "platform/base/TamblinError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString exchangeKey = QStringLiteral("exchangeDocId");
const QString orgKey = QStringLiteral("medocOrgId");
const QString firmKey = QStringLiteral("firm");

TamblinError damaged(const QString &path)
{
    return TamblinError(QStringLiteral("The file \"%1\" is damaged: it does not hold the list of pending queries.").arg(path));
}

} // namespace

QString PendingQueriesPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("PENDING_QUERIES.json");
}

QList<PendingQuery> ReadPendingQueries(const QString &programFolder)
{
    const QString path = PendingQueriesPath(programFolder);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw TamblinError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TamblinError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw damaged(path);
    QList<PendingQuery> entries;
    for (const QJsonValue &value : doc.array()) {
        const QJsonObject o = value.toObject();
        if (!o.value(exchangeKey).isString() || !o.value(orgKey).isString() || !o.value(firmKey).isString()
            || o.value(exchangeKey).toString().isEmpty())
            throw damaged(path);
        entries.append({o.value(exchangeKey).toString(), o.value(orgKey).toString(), o.value(firmKey).toString()});
    }
    return entries;
}

void WritePendingQueries(const QString &programFolder, const QList<PendingQuery> &entries)
{
    const QString path = PendingQueriesPath(programFolder);
    if (entries.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw TamblinError(QStringLiteral("Cannot remove file \"%1\".").arg(path));
        return;
    }
    QJsonArray list;
    for (const PendingQuery &e : entries)
        list.append(QJsonObject{{exchangeKey, e.exchangeDocId}, {orgKey, e.medocOrgId}, {firmKey, e.firm}});
    const QByteArray content = QJsonDocument(list).toJson(QJsonDocument::Indented);
    QSaveFile file(path);
    // Unbuffered, so a short write shows in write()'s count before commit() puts the file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw TamblinError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason));
    }
    if (!file.commit())
        throw TamblinError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, file.errorString()));
}

void AddPendingQuery(const QString &programFolder, const PendingQuery &entry)
{
    QList<PendingQuery> entries = ReadPendingQueries(programFolder);
    entries.append(entry);
    WritePendingQueries(programFolder, entries);
}

void RemovePendingQuery(const QString &programFolder, const PendingQuery &entry)
{
    QList<PendingQuery> entries = ReadPendingQueries(programFolder);
    const qsizetype removed = entries.removeAll(entry);
    if (removed > 0)
        WritePendingQueries(programFolder, entries);
}
