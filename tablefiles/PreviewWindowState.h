#pragma once

#include <QList>
#include <QRect>
#include <QString>

class IniFile;
class Interaction;
struct LanguageTable;

// What the spreadsheet preview keeps in section "FormPreViewXLSGovQry" of SETTINGS.INI.
struct PreviewWindowState
{
    // The window counts as closed before once "Left" is not empty; an unreadable number then
    // places it at 0. Without it only the defaults below apply.
    bool saved = false;
    QRect geometry;
    bool fullScreen = false;  // written for the record; the window opens in its saved place
    QList<int> colWidths;     // the grid's first six columns
    int startRow = 1;
    int startCol = 1;
};

PreviewWindowState ReadPreviewWindowState(const IniFile &ini);
// The geometry is written only when the window is neither minimised nor maximised.
void WritePreviewWindowState(IniFile &ini, const PreviewWindowState &state);
// Reads and writes SETTINGS.INI of the program folder; a file that cannot be written reaches
// the general error report.
PreviewWindowState LoadPreviewWindowState(const QString &programFolder);
void SavePreviewWindowState(const QString &programFolder, const PreviewWindowState &state,
                            const LanguageTable &lng, Interaction &ui);
