#include "sandbox/medoc/SandboxDocument.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "sandbox/medoc/SandboxDataSet.h"
#include "sandbox/medoc/SandboxDatabase.h"

SandboxDocument::SandboxDocument(SandboxDatabase *database, std::shared_ptr<SandboxDocumentState> state)
    : SandboxObject(QStringLiteral("Document"), std::move(state)), m_database(database)
{
    addMethod(QStringLiteral("DataSets"), 0, 1, [this](const QVariantList &args) {
        std::shared_ptr<SandboxRowStore> store;
        const int table = args.isEmpty() ? 0 : intArg(QStringLiteral("DataSets"), args, 0);
        if (table == 0)
            store = m_document->header;
        else if (table == 1)
            store = m_document->table;
        else
            throw TamblinError(QStringLiteral("Document.DataSets: the form %1 has no table %2.")
                                   .arg(m_document->charCode).arg(table));
        auto cursor = std::make_shared<SandboxDataSet>(store, m_document);
        m_cursors.push_back(cursor);
        return Automation::fromObject(cursor);
    });
    addMethod(QStringLiteral("Save"), 1, 1, [this](const QVariantList &args) {
        intArg(QStringLiteral("Save"), args, 0);
        for (const auto &weak : m_cursors) {
            if (const auto cursor = weak.lock())
                cursor->postPending();
        }
        m_database->saveDocument(*m_document);
        return QVariant(true);
    });
    addMethod(QStringLiteral("Close"), 0, 0, [this](const QVariantList &) {
        m_document->closed = true;
        return QVariant();
    });
    addProperty(QStringLiteral("Code"), [this] { return QVariant(m_document->code); });
    addProperty(QStringLiteral("ExDocID"), [this] { return QVariant(m_document->exDocId); });
    addProperty(QStringLiteral("CharCode"), [this] { return QVariant(m_document->charCode); });
}
