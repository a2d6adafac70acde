#include "medoc/MedocFirm.h"

#include "medoc/StartMedoc.h"
#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

bool automationBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toLongLong() != 0;
    }
    return value.toBool();
}

MedocFirm selectMedocFirm(const TConnect &c, const LanguageTable &lng, Interaction &ui)
{
    MedocFirm firm;
    firm.app = Automation::create(QString::fromLatin1(kMedocProgId));
    if (!firm.app)
        throw TamblinError(lng.lngMedocNotAnswering);
    ui.processEvents();
    firm.selected = automationBool(firm.app->call(QStringLiteral("selectfirm"), {c.EDRPOU, c.Filiya_Medoc}));
    firm.orgId = Automation::toText(firm.app->call(QStringLiteral("SeekOrg"), {c.EDRPOU, c.Filiya_Medoc}));
    ui.processEvents();
    return firm;
}
