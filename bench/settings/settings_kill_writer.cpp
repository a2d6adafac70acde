#include "SettingsKillRound.h"

#include <QCoreApplication>

#include <cstdio>

// settings_kill_writer FOLDER FIRST: writes rounds FIRST, FIRST+1, ... until killed, printing
// "S n" after SETTINGS.INI of round n is saved and "F n" after FIRM_SETTINGS.INI.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    const QString folder = args.at(1);
    for (int round = args.at(2).toInt();; ++round) {
        if (!SettingsKillRound::writeSettings(folder, round))
            return 1;
        std::printf("S %d\n", round);
        std::fflush(stdout);
        if (!SettingsKillRound::writeFirmSettings(folder, round))
            return 1;
        std::printf("F %d\n", round);
        std::fflush(stdout);
    }
}
