#include "sandbox/medoc/SandboxPrimaryDocs.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "sandbox/medoc/SandboxDataSet.h"
#include "sandbox/medoc/SandboxDatabase.h"

SandboxPrimaryDocs::SandboxPrimaryDocs(SandboxDatabase *database, std::function<QString()> firm)
    : SandboxObject(QStringLiteral("PrimaryDocs"))
{
    addMethod(QStringLiteral("GetPrimaryReestr"), 4, 4, [database, firm](const QVariantList &args) {
        const QString member = QStringLiteral("GetPrimaryReestr");
        const int type = intArg(member, args, 0);
        const int direction = intArg(member, args, 1);
        const QDate from = dateArg(member, args, 2).date();
        const QDate to = dateArg(member, args, 3).date();
        if (!SandboxDatabase::isPrimaryDocType(type))
            throw TamblinError(QStringLiteral("GetPrimaryReestr: there is no document type %1.").arg(type));
        if (direction != 1 && direction != 2)
            throw TamblinError(QStringLiteral("GetPrimaryReestr: direction must be 1 or 2, not %1.").arg(direction));
        const QString edrpou = firm();
        if (edrpou.isEmpty())
            throw TamblinError(QStringLiteral("GetPrimaryReestr: no firm is selected."));
        auto store = std::make_shared<SandboxRowStore>();
        store->fields = {QStringLiteral("CARDCODE"), QStringLiteral("DOCDATE"), QStringLiteral("DOCTYPE"),
                         QStringLiteral("DIRECTION")};
        store->rows = database->registerRows(edrpou, type, direction, from, to);
        return Automation::fromObject(std::make_shared<SandboxDataSet>(store));
    });
}
