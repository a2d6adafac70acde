#include "tablefiles/PreviewWindowState.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"
#include "settings/StateFields.h"

namespace {
const QString &section = Keys::formPreViewXLSGovQry;
constexpr int savedColumns = 6;

const StateFields<PreviewWindowState> &previewWindowFields()
{
    static const StateFields<PreviewWindowState> fields{
        bindList(&PreviewWindowState::colWidths, Keys::previewColWidths),
        bindField(&PreviewWindowState::startRow, Keys::previewStartRow),
        bindField(&PreviewWindowState::startCol, Keys::previewStartCol),
    };
    return fields;
}
} // namespace

PreviewWindowState ReadPreviewWindowState(const IniFile &ini)
{
    PreviewWindowState s;
    s.saved = !ini.readString(section, Keys::left.key, QString()).isEmpty();
    if (!s.saved)
        return s;
    s.geometry = QRect(ini.readInteger(section, Keys::left.key, 0), readSetting(ini, Keys::top, section),
                       readSetting(ini, Keys::width, section), readSetting(ini, Keys::height, section));
    s.fullScreen = readSetting(ini, Keys::previewFullScreen);
    s.colWidths = QList<int>(savedColumns, Keys::previewColWidths.def);
    readFields(ini, s, previewWindowFields());
    return s;
}

void WritePreviewWindowState(IniFile &ini, const PreviewWindowState &s)
{
    writeSetting(ini, Keys::previewFullScreen, s.fullScreen);
    if (!s.fullScreen)
        writeWindowGeometry(ini, section, s.geometry);
    PreviewWindowState saved = s;
    if (saved.colWidths.size() > savedColumns)
        saved.colWidths.resize(savedColumns);
    writeFields(ini, saved, previewWindowFields());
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
