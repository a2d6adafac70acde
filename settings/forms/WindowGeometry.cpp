#include "settings/forms/WindowGeometry.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SessionContext.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"

#include "settings/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void placeWindow(QWidget &window, const QRect &saved)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect placed = keepOnScreens(saved, screens, primary ? primary->availableGeometry() : QRect());
    // move() places the frame, resize() sizes the client area.
    window.move(placed.topLeft());
    window.resize(placed.size());
}

QRect windowPlacement(const QWidget &window)
{
    return QRect(window.pos(), window.size());
}

void restoreWindowGeometry(QWidget &window, const QString &programFolder, const QString &section,
                           QSize designedSize)
{
    const std::optional<QRect> saved = readWindowGeometry(IniFile(settingsPath(programFolder)), section);
    if (saved) {
        placeWindow(window, *saved);
        return;
    }
    window.move(0, 0);
    if (designedSize.isValid())
        window.resize(designedSize);
}

bool saveWindowGeometry(const QWidget &window, const SessionContext &ctx, const QString &section)
{
    IniFile ini(settingsPath(ctx.ProgramFolder));
    writeWindowGeometry(ini, section, windowPlacement(window));
    return saveOrReport(ini, *ctx.ui, ctx.lang);
}
