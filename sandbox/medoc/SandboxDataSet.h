#pragma once

#include "sandbox/medoc/SandboxObject.h"

#include <memory>

// A cursor over rows (a document's table or header, the document list, a register), with the
// dataset behaviour automation clients expect: Edit on an empty set starts a new row, Append
// posts the row being edited and opens a new one, Post stores it; fields are written only while
// a row is being edited.
class SandboxDataSet : public SandboxObject, public std::enable_shared_from_this<SandboxDataSet>
{
public:
    SandboxDataSet(std::shared_ptr<SandboxRowStore> store, std::shared_ptr<SandboxDocumentState> document = nullptr);

    // The field's name as stored; throws "Field ... not found" for an unknown one.
    QString fieldName(const QString &name, bool forWriting) const;
    QVariant fieldValue(const QString &name) const;
    void setFieldValue(const QString &name, const QVariant &value);
    // Stores the row being edited, if any (a document's Save does this for its cursors).
    void postPending();

private:
    enum class State { Browse, Edit, Insert };

    void edit();
    void append();
    void post();
    void checkWritable(const QString &member) const;
    void leaveEditing();
    bool atEnd() const { return m_pos >= m_store->rows.size(); }

    std::shared_ptr<SandboxRowStore> m_store;
    int m_pos = 0;
    State m_state = State::Browse;
    QVariantMap m_buffer;
};
