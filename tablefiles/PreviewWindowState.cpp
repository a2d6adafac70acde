#include "tablefiles/PreviewWindowState.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"

namespace {
const QString &section = Keys::formPreViewXLSGovQry;
constexpr int savedColumns = 6;
}

PreviewWindowState ReadPreviewWindowState(const IniFile &ini)
{
    PreviewWindowState s;
    s.saved = !ini.readString(section, Keys::left.key, QString()).isEmpty();
    if (!s.saved)
        return s;
    s.geometry = QRect(ini.readInteger(section, Keys::left.key, 0), readSetting(ini, Keys::top, section),
                       readSetting(ini, Keys::width, section), readSetting(ini, Keys::height, section));
    s.fullScreen = readSetting(ini, Keys::previewFullScreen);
    for (int c = 0; c < savedColumns; ++c)
        s.colWidths.append(readSetting(ini, Keys::previewColWidths.at(c)));
    s.startRow = readSetting(ini, Keys::previewStartRow);
    s.startCol = readSetting(ini, Keys::previewStartCol);
    return s;
}

void WritePreviewWindowState(IniFile &ini, const PreviewWindowState &s)
{
    writeSetting(ini, Keys::previewFullScreen, s.fullScreen);
    if (!s.fullScreen)
        writeWindowGeometry(ini, section, s.geometry);
    for (int c = 0; c < savedColumns && c < s.colWidths.size(); ++c)
        writeSetting(ini, Keys::previewColWidths.at(c), s.colWidths.at(c));
    writeSetting(ini, Keys::previewStartRow, s.startRow);
    writeSetting(ini, Keys::previewStartCol, s.startCol);
}

PreviewWindowState LoadPreviewWindowState(const QString &programFolder)
{
    return ReadPreviewWindowState(IniFile(settingsPath(programFolder)));
}

void SavePreviewWindowState(const QString &programFolder, const PreviewWindowState &state,
                            const LanguageTable &lng, Interaction &ui)
{
    IniFile ini(settingsPath(programFolder));
    WritePreviewWindowState(ini, state);
    saveOrReport(ini, ui, lng);
}
