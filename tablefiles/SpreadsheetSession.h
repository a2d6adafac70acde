#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <QVariant>

struct LanguageTable;

// Documents of the LibreOffice the program runs (see Automation): open, make, store, close.
class OfficeSession
{
public:
    // False when LibreOffice cannot be started.
    bool start();

    // A hidden document of the file; throws TamblinError (lngCannotOpenFile) when the office
    // cannot open it as a spreadsheet.
    AutomationPtr load(const QString &fileName, bool readOnly, const LanguageTable &lng);
    // A new hidden, empty spreadsheet.
    AutomationPtr newSpreadsheet();
    // Stores the document under fileName with the office's filter, replacing a file there.
    void store(const AutomationPtr &doc, const QString &fileName, const QString &filter,
               const QString &filterOptions = {});
    // Closes the document; never throws (a failed close leaves nothing the user could act on).
    void close(const AutomationPtr &doc) noexcept;

    // An empty record of a UNO struct type.
    AutomationPtr record(const QString &typeName);
    // A com.sun.star.beans.PropertyValue record.
    AutomationPtr MakePropertyValue(const QString &name, const QVariant &value);

private:
    AutomationPtr m_serviceManager;
    AutomationPtr m_desktop;
};
