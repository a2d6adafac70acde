#include "shell/MainWindowState.h"

#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "settings/StateFields.h"

namespace {

// What the window writes back; "AvtoNomno" and "Language" belong to [Form1] and are read only.
const StateFields<MainWindowState> &mainWindowFields()
{
    static const StateFields<MainWindowState> fields{
        bindField(&MainWindowState::noDebug, Keys::noDebug),
        bindList(&MainWindowState::sg1ColWidths, Keys::sg1ColWidths),
        bindList(&MainWindowState::sg2ColWidths, Keys::sg2ColWidths),
        bindField(&MainWindowState::firmName, Keys::firmName),
        bindField(&MainWindowState::selectMons, Keys::selectMons),
        bindField(&MainWindowState::startDate, Keys::startDate),
        bindField(&MainWindowState::finishDate, Keys::finishDate),
        bindField(&MainWindowState::rb1, Keys::rb1),
        bindField(&MainWindowState::rb2, Keys::rb2),
    };
    return fields;
}

} // namespace

MainWindowState readMainWindowState(const IniFile &ini, int sg1Columns, int sg2Columns)
{
    MainWindowState s;
    s.sg1ColWidths = QList<int>(sg1Columns, Keys::sg1ColWidths.def);
    s.sg2ColWidths = QList<int>(sg2Columns, Keys::sg2ColWidths.def);
    const std::optional<QRect> geometry = readWindowGeometry(ini, Keys::formGovQry);
    if (!geometry)
        return s;

    s.geometrySaved = true;
    s.geometry = *geometry;
    readFields(ini, s, mainWindowFields());
    if (s.firmName.isEmpty())
        s.firmName = readSetting(ini, Keys::firmNameDefault);
    s.avtoNomno = readSetting(ini, Keys::avtoNomno);
    s.language = readSetting(ini, Keys::language);
    return s;
}

void writeMainWindowState(IniFile &ini, const MainWindowState &s)
{
    if (s.fullScreen) {
        writeSetting(ini, Keys::fullScreen, true);
    } else {
        writeWindowGeometry(ini, Keys::formGovQry, s.geometry);
        writeSetting(ini, Keys::fullScreen, false);
    }
    writeFields(ini, s, mainWindowFields());
}

QStringList yearList(int currentYear)
{
    QStringList years;
    for (int i = 0; i < 4; ++i)
        years.append(QString::number(currentYear - i));
    return years;
}
