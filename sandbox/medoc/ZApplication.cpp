#include "sandbox/medoc/ZApplication.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "sandbox/medoc/DocumentFilter.h"
#include "sandbox/medoc/SandboxDataSet.h"
#include "sandbox/medoc/SandboxDatabase.h"
#include "sandbox/medoc/SandboxDocument.h"
#include "sandbox/medoc/SandboxPrimaryDocs.h"

#include <QRegularExpression>

ZApplication::ZApplication(SandboxDatabase *database)
    : SandboxObject(QStringLiteral("ZApplication")), m_database(database)
{
    addMethod(QStringLiteral("selectfirm"), 2, 2, [this](const QVariantList &args) {
        const QString edrpou = textArg(QStringLiteral("selectfirm"), args, 0).trimmed();
        const int dept = deptArg(QStringLiteral("selectfirm"), args, 1);
        const bool known = !edrpou.isEmpty() && m_database->firmId(edrpou, dept).has_value();
        m_firmEdrpou = known ? edrpou : QString();
        return QVariant(known);
    });
    addMethod(QStringLiteral("SeekOrg"), 2, 2, [this](const QVariantList &args) {
        const QString edrpou = textArg(QStringLiteral("SeekOrg"), args, 0).trimmed();
        const int dept = deptArg(QStringLiteral("SeekOrg"), args, 1);
        return QVariant(m_database->firmId(edrpou, dept).value_or(0));
    });
    addMethod(QStringLiteral("OpenOrCreateByExDocID"), 6, 6, [this](const QVariantList &args) {
        const QString member = QStringLiteral("OpenOrCreateByExDocID");
        const QString charCode = textArg(member, args, 0).trimmed().toUpper();
        intArg(member, args, 1);
        const QDateTime when = dateArg(member, args, 2);
        QString exDocId = textArg(member, args, 4).trimmed();
        intArg(member, args, 5);
        const QString firm = requireFirm(member);
        if (SandboxDatabase::formCodeOf(charCode).isEmpty())
            throw TamblinError(QStringLiteral("%1: unknown form \"%2\".").arg(member, charCode));
        static const QRegularExpression guid(
            QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
        if (exDocId.isEmpty()) {
            exDocId = SandboxDatabase::newExDocId();
            if (Automation::isByRef(args.at(4)))
                args.at(4).value<AutomationRef>().setValue(exDocId);
        } else if (!guid.match(exDocId).hasMatch()) {
            throw TamblinError(QStringLiteral("%1: \"%2\" is not an exchange id.").arg(member, exDocId));
        }
        auto state = m_database->documentByExDocId(firm, exDocId);
        if (!state) {
            state = std::make_shared<SandboxDocumentState>();
            state->exDocId = exDocId;
            state->charCode = charCode;
            state->formCode = SandboxDatabase::formCodeOf(charCode);
            state->crtDate = QDateTime::currentDateTime();
            // As M.E.Doc does, a document's period is the first day of its month.
            state->perDate = QDate(when.date().year(), when.date().month(), 1);
            state->firmEdrpou = firm;
            state->table->writable = true;
            state->table->fields = SandboxDatabase::tableFieldsOf(charCode);
            state->header->writable = true;
            state->header->rows = {QVariantMap()};
        } else if (state->charCode.compare(charCode, Qt::CaseInsensitive) != 0) {
            throw TamblinError(QStringLiteral("%1: the document %2 is of form %3, not %4.")
                                   .arg(member, exDocId, state->charCode, charCode));
        }
        return Automation::fromObject(std::make_shared<SandboxDocument>(m_database, state));
    });
    addMethod(QStringLiteral("documentsdataset"), 0, 1, [this](const QVariantList &args) {
        const QString member = QStringLiteral("documentsdataset");
        const QString filter = args.isEmpty() ? QString() : textArg(member, args, 0);
        const DocumentFilter::Condition condition = DocumentFilter::parse(filter);
        auto store = std::make_shared<SandboxRowStore>();
        store->fields = {QStringLiteral("CODE"), QStringLiteral("IDPARENT"), QStringLiteral("CRTDATE"),
                         QStringLiteral("PERDATE"), QStringLiteral("CHARCODE"), QStringLiteral("FORMCODE"),
                         QStringLiteral("EXDOCID")};
        store->rows = m_database->documents(requireFirm(member), condition.sql, condition.parameters);
        return Automation::fromObject(std::make_shared<SandboxDataSet>(store));
    });
    addMethod(QStringLiteral("opendocumentbycode"), 1, 2, [this](const QVariantList &args) {
        const QString member = QStringLiteral("opendocumentbycode");
        const int code = intArg(member, args, 0);
        if (args.size() > 1)
            intArg(member, args, 1);
        auto state = m_database->documentByCode(requireFirm(member), code);
        if (!state)
            throw TamblinError(QStringLiteral("%1: document %2 not found.").arg(member).arg(code));
        return Automation::fromObject(std::make_shared<SandboxDocument>(m_database, state));
    });
    addMethod(QStringLiteral("GetPrimaryDocs"), 0, 0, [this](const QVariantList &) {
        return Automation::fromObject(std::make_shared<SandboxPrimaryDocs>(m_database, [this] { return m_firmEdrpou; }));
    });
}

QString ZApplication::requireFirm(const QString &member) const
{
    if (m_firmEdrpou.isEmpty())
        throw TamblinError(QStringLiteral("%1: no firm is selected (selectfirm).").arg(member));
    return m_firmEdrpou;
}
