#pragma once

#include "settings/SettingsTable.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class IniFile;

// What the main window keeps in section "FormGovQry" (and reads from "Form1") of SETTINGS.INI.
struct MainWindowState
{
    bool geometrySaved = false;  // "Left" was present and not -1
    QRect geometry{0, Keys::top.def, Keys::width.def, Keys::height.def};
    bool fullScreen = Keys::fullScreen.def;  // written only
    bool noDebug = Keys::noDebug.def;
    QList<int> sg1ColWidths;     // one per column
    QList<int> sg2ColWidths;
    QString firmName;
    bool avtoNomno = Keys::avtoNomno.def;
    QString startDate = Keys::startDate.def;
    QString finishDate = Keys::finishDate.def;
    bool rb1 = Keys::rb1.def;
    bool rb2 = Keys::rb2.def;
    QString language = Keys::language.def;
    int selectMons = Keys::selectMons.def;
};

// Reads in the order the main window's creation does. When "Left" is missing or -1 nothing
// else is read: every other value keeps its default, the language included.
MainWindowState readMainWindowState(const IniFile &ini, int sg1Columns, int sg2Columns);

// Writes what the window's destruction writes; a maximized or minimized window stores
// "FullScreen" = true and leaves the saved position and size alone.
void writeMainWindowState(IniFile &ini, const MainWindowState &state);

// The current year and the three before it, newest first.
QStringList yearList(int currentYear);
