#include "tablefiles/SpreadsheetSession.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "tablefiles/SpreadsheetImport.h"
#include "ui/LanguageTable.h"

#include <QDir>

bool OfficeSession::start()
{
    try {
        m_serviceManager = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
        if (!m_serviceManager)
            return false;
        m_desktop = m_serviceManager->callObject(QStringLiteral("createInstance"),
                                                 {QStringLiteral("com.sun.star.frame.Desktop")});
        return true;
    } catch (const TamblinError &) {
        return false;
    }
}

AutomationPtr OfficeSession::record(const QString &typeName)
{
    return m_serviceManager->callObject(QStringLiteral("Bridge_GetStruct"), {typeName});
}

AutomationPtr OfficeSession::MakePropertyValue(const QString &name, const QVariant &value)
{
    const AutomationPtr p = record(QStringLiteral("com.sun.star.beans.PropertyValue"));
    p->set(QStringLiteral("Name"), name);
    p->set(QStringLiteral("Value"), value);
    return p;
}

AutomationPtr OfficeSession::load(const QString &fileName, bool readOnly, const LanguageTable &lng)
{
    const QString cannot = lng.lngCannotOpenFile + QDir::toNativeSeparators(fileName);
    AutomationPtr doc;
    try {
        // Hidden: a headless office must not build a visible view; read-only leaves no lock file.
        const QVariantList args{Automation::fromObject(MakePropertyValue(QStringLiteral("Hidden"), true)),
                                Automation::fromObject(MakePropertyValue(QStringLiteral("ReadOnly"), readOnly))};
        doc = Automation::toObject(m_desktop->call(QStringLiteral("loadComponentFromURL"),
                                                   {SpreadsheetFileUrl(fileName), QStringLiteral("_blank"), 0, QVariant(args)}));
    } catch (const TamblinError &e) {
        throw TamblinError(cannot + QStringLiteral("\n") + e.message());
    }
    if (!doc)
        throw TamblinError(cannot);
    bool spreadsheet = false;
    try {
        spreadsheet = Automation::toText(doc->call(QStringLiteral("supportsService"),
                                                   {QStringLiteral("com.sun.star.sheet.SpreadsheetDocument")})) == QLatin1String("True");
    } catch (const TamblinError &) {
    }
    if (!spreadsheet) {
        close(doc);
        throw TamblinError(cannot);
    }
    return doc;
}

AutomationPtr OfficeSession::newSpreadsheet()
{
    const QVariantList args{Automation::fromObject(MakePropertyValue(QStringLiteral("Hidden"), true))};
    return m_desktop->callObject(QStringLiteral("loadComponentFromURL"),
                                 {QStringLiteral("private:factory/scalc"), QStringLiteral("_blank"), 0, QVariant(args)});
}

void OfficeSession::store(const AutomationPtr &doc, const QString &fileName, const QString &filter,
                          const QString &filterOptions)
{
    QVariantList args{Automation::fromObject(MakePropertyValue(QStringLiteral("FilterName"), filter)),
                      Automation::fromObject(MakePropertyValue(QStringLiteral("Overwrite"), true))};
    if (!filterOptions.isEmpty())
        args.append(Automation::fromObject(MakePropertyValue(QStringLiteral("FilterOptions"), filterOptions)));
    doc->call(QStringLiteral("storeToURL"), {SpreadsheetFileUrl(fileName), QVariant(args)});
}

void OfficeSession::close(const AutomationPtr &doc) noexcept
{
    if (!doc)
        return;
    try {
        doc->call(QStringLiteral("close"), {true});
    } catch (...) {
    }
}
