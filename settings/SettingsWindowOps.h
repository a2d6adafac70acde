#pragma once

#include <QRect>
#include <QString>

#include <optional>

// What the settings window stores, kept apart from its widgets.
class SettingsWindowOps
{
public:
    // Writes "Medoc_baza", "Medoc_server" and "AutoCloseMedoc" into the firm's section of
    // FIRM_SETTINGS.INI and nothing else. False when the file could not be written (then it is
    // left as it was).
    [[nodiscard]] static bool saveDatabaseKeys(const QString &programFolder, const QString &firmName,
                                               const QString &medocBaza, const QString &medocServer,
                                               bool autoCloseMedoc);

    // Geometry of a window from its section of SETTINGS.INI; nothing when "Left" is missing or
    // -1 (nothing saved).
    static std::optional<QRect> readGeometry(const QString &programFolder, const QString &section);
    [[nodiscard]] static bool writeGeometry(const QString &programFolder, const QString &section, const QRect &rect);

    // The program the shortcuts start and its icon: both in the executable's folder
    // (applicationDir), wherever the settings are kept.
    static QString shortcutTarget(const QString &applicationDir);
    static QString shortcutIcon(const QString &applicationDir);
    static QString shortcutName() { return QStringLiteral("Tamblin"); }
};
