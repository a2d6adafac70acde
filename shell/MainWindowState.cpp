#include "shell/MainWindowState.h"

#include "settings/IniFile.h"
#include "settings/SettingsTable.h"

namespace {
QList<int> readWidths(const IniFile &ini, const SettingKey<int> &k, int columns)
{
    QList<int> widths;
    for (int i = 0; i < columns; ++i)
        widths.append(readSetting(ini, k.at(i)));
    return widths;
}

void writeWidths(IniFile &ini, const SettingKey<int> &k, const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        writeSetting(ini, k.at(i), widths.at(i));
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
    s.noDebug = readSetting(ini, Keys::noDebug);
    s.sg1ColWidths = readWidths(ini, Keys::sg1ColWidths, sg1Columns);
    s.sg2ColWidths = readWidths(ini, Keys::sg2ColWidths, sg2Columns);
    s.firmName = readSetting(ini, Keys::firmName);
    if (s.firmName.isEmpty())
        s.firmName = readSetting(ini, Keys::firmNameDefault);
    s.avtoNomno = readSetting(ini, Keys::avtoNomno);
    s.startDate = readSetting(ini, Keys::startDate);
    s.finishDate = readSetting(ini, Keys::finishDate);
    s.rb1 = readSetting(ini, Keys::rb1);
    s.rb2 = readSetting(ini, Keys::rb2);
    s.language = readSetting(ini, Keys::language);
    s.selectMons = readSetting(ini, Keys::selectMons);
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
    writeSetting(ini, Keys::noDebug, s.noDebug);
    writeWidths(ini, Keys::sg1ColWidths, s.sg1ColWidths);
    writeWidths(ini, Keys::sg2ColWidths, s.sg2ColWidths);
    writeSetting(ini, Keys::firmName, s.firmName);
    writeSetting(ini, Keys::selectMons, s.selectMons);
    writeSetting(ini, Keys::startDate, s.startDate);
    writeSetting(ini, Keys::finishDate, s.finishDate);
    writeSetting(ini, Keys::rb1, s.rb1);
    writeSetting(ini, Keys::rb2, s.rb2);
}

QStringList yearList(int currentYear)
{
    QStringList years;
    for (int i = 0; i < 4; ++i)
        years.append(QString::number(currentYear - i));
    return years;
}

int StartMonthIndex(int savedMonth, const QDate &today)
{
    return savedMonth >= 0 ? savedMonth : today.month() - 1;
}
