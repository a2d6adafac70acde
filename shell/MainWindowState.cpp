#include "shell/MainWindowState.h"

#include "settings/IniFile.h"

namespace {
const QString kMain = QStringLiteral("FormGovQry");
const QString kForm1 = QStringLiteral("Form1");

QList<int> readWidths(const IniFile &ini, const QString &prefix, int columns)
{
    QList<int> widths;
    for (int i = 0; i < columns; ++i)
        widths.append(ini.readInteger(kMain, prefix + QString::number(i), 80));
    return widths;
}

void writeWidths(IniFile &ini, const QString &prefix, const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        ini.writeInteger(kMain, prefix + QString::number(i), widths.at(i));
}
} // namespace

MainWindowState ReadMainWindowState(const IniFile &ini, int sg1Columns, int sg2Columns)
{
    MainWindowState s;
    s.sg1ColWidths = QList<int>(sg1Columns, 80);
    s.sg2ColWidths = QList<int>(sg2Columns, 80);
    if (ini.readInteger(kMain, QStringLiteral("Left"), -1) == -1)
        return s;

    s.geometrySaved = true;
    s.left = ini.readInteger(kMain, QStringLiteral("Left"), 0);
    s.top = ini.readInteger(kMain, QStringLiteral("Top"), 0);
    s.height = ini.readInteger(kMain, QStringLiteral("Height"), 10);
    s.width = ini.readInteger(kMain, QStringLiteral("Width"), 10);
    s.noDebug = ini.readBool(kMain, QStringLiteral("NoDebug"), true);
    s.sg1ColWidths = readWidths(ini, QStringLiteral("sg1ColWidths"), sg1Columns);
    s.sg2ColWidths = readWidths(ini, QStringLiteral("sg2ColWidths"), sg2Columns);
    s.firmName = ini.readString(kMain, QStringLiteral("firm_name"), QString());
    if (s.firmName.isEmpty())
        s.firmName = ini.readString(kForm1, QStringLiteral("firm_name"), QString());
    s.avtoNomno = ini.readBool(kForm1, QStringLiteral("AvtoNomno"), false);
    s.startDate = ini.readString(kMain, QStringLiteral("StartDate"), QStringLiteral("__.__.____"));
    s.finishDate = ini.readString(kMain, QStringLiteral("FinishDate"), QStringLiteral("__.__.____"));
    s.rb1 = ini.readBool(kMain, QStringLiteral("RB1"), true);
    s.rb2 = ini.readBool(kMain, QStringLiteral("RB2"), false);
    s.language = ini.readString(kForm1, QStringLiteral("Language"), QStringLiteral("uk"));
    s.selectMons = ini.readInteger(kMain, QStringLiteral("SelectMons"), -1);
    return s;
}

void WriteMainWindowState(IniFile &ini, const MainWindowState &s)
{
    if (s.fullScreen) {
        ini.writeBool(kMain, QStringLiteral("FullScreen"), true);
    } else {
        ini.writeInteger(kMain, QStringLiteral("Left"), s.left);
        ini.writeInteger(kMain, QStringLiteral("Top"), s.top);
        ini.writeInteger(kMain, QStringLiteral("Height"), s.height);
        ini.writeInteger(kMain, QStringLiteral("Width"), s.width);
        ini.writeBool(kMain, QStringLiteral("FullScreen"), false);
    }
    ini.writeBool(kMain, QStringLiteral("NoDebug"), s.noDebug);
    writeWidths(ini, QStringLiteral("sg1ColWidths"), s.sg1ColWidths);
    writeWidths(ini, QStringLiteral("sg2ColWidths"), s.sg2ColWidths);
    ini.writeString(kMain, QStringLiteral("firm_name"), s.firmName);
    ini.writeInteger(kMain, QStringLiteral("SelectMons"), s.selectMons);
    ini.writeString(kMain, QStringLiteral("StartDate"), s.startDate);
    ini.writeString(kMain, QStringLiteral("FinishDate"), s.finishDate);
    ini.writeBool(kMain, QStringLiteral("RB1"), s.rb1);
    ini.writeBool(kMain, QStringLiteral("RB2"), s.rb2);
}

QStringList YearList(int currentYear)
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
