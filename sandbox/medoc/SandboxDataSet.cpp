#include "sandbox/medoc/SandboxDataSet.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "sandbox/medoc/SandboxField.h"
#include "sandbox/medoc/SandboxFields.h"

SandboxDataSet::SandboxDataSet(std::shared_ptr<SandboxRowStore> store, std::shared_ptr<SandboxDocumentState> document)
    : SandboxObject(QStringLiteral("DataSet"), std::move(document)), m_store(std::move(store))
{
    addMethod(QStringLiteral("First"), 0, 0, [this](const QVariantList &) {
        leaveEditing();
        m_pos = 0;
        return QVariant();
    });
    addMethod(QStringLiteral("Next"), 0, 0, [this](const QVariantList &) {
        leaveEditing();
        if (!atEnd())
            ++m_pos;
        return QVariant();
    });
    addMethod(QStringLiteral("Prior"), 0, 0, [this](const QVariantList &) {
        leaveEditing();
        if (m_pos > 0)
            --m_pos;
        return QVariant();
    });
    addMethod(QStringLiteral("Last"), 0, 0, [this](const QVariantList &) {
        leaveEditing();
        m_pos = qMax(0, int(m_store->rows.size()) - 1);
        return QVariant();
    });
    addProperty(QStringLiteral("Eof"), [this] { return QVariant(m_state != State::Insert && atEnd()); });
    addProperty(QStringLiteral("Bof"), [this] { return QVariant(m_pos == 0); });
    addProperty(QStringLiteral("IsEmpty"), [this] { return QVariant(m_store->rows.isEmpty()); });
    addProperty(QStringLiteral("RecordCount"), [this] { return QVariant(int(m_store->rows.size())); });
    addProperty(QStringLiteral("RecNo"), [this] { return QVariant(m_pos + 1); });
    addMethod(QStringLiteral("Edit"), 0, 0, [this](const QVariantList &) {
        checkWritable(QStringLiteral("Edit"));
        edit();
        return QVariant();
    });
    addMethod(QStringLiteral("Append"), 0, 0, [this](const QVariantList &) {
        checkWritable(QStringLiteral("Append"));
        append();
        return QVariant();
    });
    addMethod(QStringLiteral("Insert"), 0, 0, [this](const QVariantList &) {
        checkWritable(QStringLiteral("Insert"));
        append();
        return QVariant();
    });
    addMethod(QStringLiteral("Post"), 0, 0, [this](const QVariantList &) {
        post();
        return QVariant();
    });
    addMethod(QStringLiteral("Cancel"), 0, 0, [this](const QVariantList &) {
        if (m_state == State::Insert && m_pos > 0)
            m_pos = qMin(m_pos, int(m_store->rows.size()) - 1);
        m_state = State::Browse;
        m_buffer.clear();
        return QVariant();
    });
    addProperty(QStringLiteral("Fields"), [this] {
        return Automation::fromObject(std::make_shared<SandboxFields>(shared_from_this(), m_document));
    });
    addMethod(QStringLiteral("FieldByName"), 1, 1, [this](const QVariantList &args) {
        const QString name = fieldName(textArg(QStringLiteral("FieldByName"), args, 0), false);
        return Automation::fromObject(std::make_shared<SandboxField>(shared_from_this(), name, m_document));
    });
}

void SandboxDataSet::checkWritable(const QString &member) const
{
    if (!m_store->writable)
        throw TamblinError(QStringLiteral("DataSet.%1: Cannot modify a read-only dataset.").arg(member));
}

QString SandboxDataSet::fieldName(const QString &name, bool forWriting) const
{
    const QString upper = name.trimmed().toUpper();
    if (!upper.isEmpty()) {
        if (!m_store->fields.isEmpty()) {
            if (m_store->fields.contains(upper))
                return upper;
        } else if (forWriting || m_buffer.contains(upper)) {
            return upper;
        } else {
            for (const QVariantMap &row : std::as_const(m_store->rows)) {
                if (row.contains(upper))
                    return upper;
            }
        }
    }
    throw TamblinError(QStringLiteral("Field '%1' not found.").arg(name));
}

QVariant SandboxDataSet::fieldValue(const QString &name) const
{
    if (m_state != State::Browse)
        return m_buffer.value(name);
    if (atEnd())
        return {};
    return m_store->rows.at(m_pos).value(name);
}

void SandboxDataSet::setFieldValue(const QString &name, const QVariant &value)
{
    checkWritable(QStringLiteral("Value"));
    if (m_state == State::Browse)
        throw TamblinError(QStringLiteral("Field '%1': Dataset not in edit or insert mode.").arg(name));
    if (Automation::toObject(value) || Automation::isOmitted(value))
        throw TamblinError(QStringLiteral("Field '%1': Type mismatch.").arg(name));
    m_buffer.insert(name, Automation::toText(value));
}

void SandboxDataSet::edit()
{
    if (m_state != State::Browse)
        return;
    if (m_store->rows.isEmpty()) {
        // As a dataset does: editing an empty set inserts its first row.
        m_state = State::Insert;
        m_buffer.clear();
        m_pos = 0;
        return;
    }
    if (atEnd())
        m_pos = int(m_store->rows.size()) - 1;
    m_buffer = m_store->rows.at(m_pos);
    m_state = State::Edit;
}

void SandboxDataSet::append()
{
    leaveEditing();
    m_buffer.clear();
    m_state = State::Insert;
    m_pos = int(m_store->rows.size());
}

void SandboxDataSet::post()
{
    if (m_state == State::Browse)
        throw TamblinError(QStringLiteral("DataSet.Post: Dataset not in edit or insert mode."));
    if (m_state == State::Insert) {
        m_pos = qBound(0, m_pos, int(m_store->rows.size()));
        m_store->rows.insert(m_pos, m_buffer);
    } else {
        m_store->rows[m_pos] = m_buffer;
    }
    m_buffer.clear();
    m_state = State::Browse;
}

void SandboxDataSet::leaveEditing()
{
    if (m_state != State::Browse)
        post();
}

void SandboxDataSet::postPending()
{
    if (m_state != State::Browse && !(m_document && m_document->closed))
        post();
}
