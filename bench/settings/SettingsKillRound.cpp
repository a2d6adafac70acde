#include "SettingsKillRound.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsWindowOps.h"
#include "shell/MainWindowState.h"

namespace SettingsKillRound {

namespace {

QString baza(int round)
{
    return QStringLiteral("D:\\M.E.Doc\\DB\\ZVIT_%1.FDB").arg(round);
}

}

bool writeSettings(const QString &folder, int round)
{
    IniFile ini(settingsPath(folder));
    MainWindowState state;
    state.geometrySaved = true;
    state.geometry = QRect(round, round % 700, 800 + round % 400, 500 + round % 300);
    for (int i = 0; i < 5; ++i) {
        state.sg1ColWidths.append(60 + (round + i) % 90);
        state.sg2ColWidths.append(70 + (round * 3 + i) % 90);
    }
    state.firmName = firm;
    state.selectMons = round % 12;
    state.startDate = QStringLiteral("01.%1.2016").arg(round % 12 + 1, 2, 10, QLatin1Char('0'));
    state.finishDate = QStringLiteral("28.%1.2016").arg(round % 12 + 1, 2, 10, QLatin1Char('0'));
    state.rb1 = round % 2 == 0;
    state.rb2 = !state.rb1;
    writeMainWindowState(ini, state);
    return ini.save();
}

bool writeFirmSettings(const QString &folder, int round)
{
    return SettingsWindowOps::saveDatabaseKeys(folder, firm, baza(round),
                                               QStringLiteral("127.0.0.1/%1").arg(3050 + round % 100),
                                               round % 3 != 0);
}

int settingsRound(const QString &folder)
{
    return IniFile(settingsPath(folder)).readInteger(QStringLiteral("FormGovQry"), QStringLiteral("Left"), -1);
}

int firmSettingsRound(const QString &folder)
{
    const QString value = IniFile(firmSettingsPath(folder)).readString(firm, QStringLiteral("Medoc_baza"), QString());
    const qsizetype start = value.lastIndexOf(u'_');
    bool ok = false;
    const int round = start < 0 ? -1 : value.mid(start + 1).chopped(4).toInt(&ok);
    return ok ? round : -1;
}

}
