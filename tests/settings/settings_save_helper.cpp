#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// settings_save_helper FILE SECTION KEY LENGTH: writes a value of LENGTH 'x' characters and saves.
// Exit status 0 when save() reported success, 1 when it reported failure, 2 on bad use.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 2;
    bool ok = false;
    const int length = args.at(4).toInt(&ok);
    if (!ok || length < 0)
        return 2;
    IniFile ini(args.at(1));
    ini.writeString(args.at(2), args.at(3), QString(length, u'x'));
    const bool saved = ini.save();
    std::fputs(saved ? "saved\n" : "failed\n", stdout);
    return saved ? 0 : 1;
}
