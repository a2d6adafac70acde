#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// Rows behind a cursor. Field names are kept in upper case; `fields` lists the names a row may
// hold (empty: any name the rows already have).
struct SandboxRowStore
{
    QStringList fields;
    QList<QVariantMap> rows;
    bool writable = false;
};

// A document opened through automation: its card, header fields and table rows, shared by the
// document object and the cursors it handed out.
struct SandboxDocumentState
{
    int code = 0;              // 0 until the first Save
    QString exDocId;
    QString charCode;
    QString formCode;
    QVariant idParent;         // null for a document without parent
    QDateTime crtDate;
    QDate perDate;
    QString firmEdrpou;
    std::shared_ptr<SandboxRowStore> header = std::make_shared<SandboxRowStore>();
    std::shared_ptr<SandboxRowStore> table = std::make_shared<SandboxRowStore>();
    bool closed = false;
};
