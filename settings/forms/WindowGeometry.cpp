#include "settings/forms/WindowGeometry.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SessionContext.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"

#include <QWidget>

void restoreWindowGeometry(QWidget &window, const QString &programFolder, const QString &section,
                           QSize designedSize)
{
    const std::optional<QRect> saved = readWindowGeometry(IniFile(settingsPath(programFolder)), section);
    if (saved) {
        window.move(saved->topLeft());
        window.resize(saved->size());
        return;
    }
    window.move(0, 0);
    if (designedSize.isValid())
        window.resize(designedSize);
}

bool saveWindowGeometry(const QWidget &window, const SessionContext &ctx, const QString &section)
{
    IniFile ini(settingsPath(ctx.ProgramFolder));
    writeWindowGeometry(ini, section, QRect(window.pos(), window.size()));
    return saveOrReport(ini, *ctx.ui, ctx.lang);
}
