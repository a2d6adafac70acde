#include "settings/SettingsSave.h"

#include "settings/IniFile.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QDir>

QString cannotWriteFileText(const LanguageTable &lng, const QString &path)
{
    return lng.lngCannotWriteFile + QDir::toNativeSeparators(path);
}

bool saveOrReport(IniFile &ini, Interaction &ui, const LanguageTable &lng)
{
    if (ini.save())
        return true;
    showErrorReport(ui, lng, cannotWriteFileText(lng, ini.path()));
    return false;
}
