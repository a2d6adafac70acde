#pragma once

#include <QRect>
#include <QString>

#include <optional>

class IniFile;

// The one table of the settings files: every file, section and key the program reads or
// writes, with its type and its default. Code reads and writes keys through these entries only.

enum class SettingsFile { Settings, FirmSettings, Installing };

// "SETTINGS.INI", "FIRM_SETTINGS.INI", "Installing.INI".
QString settingsFileName(SettingsFile file);
// programFolder ends with a separator.
QString settingsFilePath(const QString &programFolder, SettingsFile file);

// One key. An empty section is chosen at run time: the firm's section of FIRM_SETTINGS.INI or a
// window's section of SETTINGS.INI.
template <typename T>
struct SettingKey
{
    SettingsFile file;
    QString section;
    QString key;
    T def;

    // Keys numbered by a suffix ("sg1ColWidths0", "Image1Url" is spelled out instead).
    SettingKey at(int index) const { return {file, section, key + QString::number(index), def}; }
};

QString readSetting(const IniFile &ini, const SettingKey<QString> &k, const QString &section = {});
int readSetting(const IniFile &ini, const SettingKey<int> &k, const QString &section = {});
bool readSetting(const IniFile &ini, const SettingKey<bool> &k, const QString &section = {});
void writeSetting(IniFile &ini, const SettingKey<QString> &k, const QString &value, const QString &section = {});
void writeSetting(IniFile &ini, const SettingKey<int> &k, int value, const QString &section = {});
void writeSetting(IniFile &ini, const SettingKey<bool> &k, bool value, const QString &section = {});

namespace Keys {

inline const QString form1 = QStringLiteral("Form1");
inline const QString formGovQry = QStringLiteral("FormGovQry");

// SETTINGS.INI [Form1]: program-wide, set by an administrator, never written by the program.
inline const SettingKey<QString> firmNameDefault{SettingsFile::Settings, form1, QStringLiteral("firm_name"), {}};
inline const SettingKey<bool> avtoNomno{SettingsFile::Settings, form1, QStringLiteral("AvtoNomno"), false};
inline const SettingKey<QString> language{SettingsFile::Settings, form1, QStringLiteral("Language"), QStringLiteral("uk")};
inline const SettingKey<QString> passPhrase{SettingsFile::Settings, form1, QStringLiteral("PassPhrase"),
                                            QStringLiteral("copperlanternsdriftnow")};
inline const SettingKey<QString> dbPassword{SettingsFile::Settings, form1, QStringLiteral("DbPassword"),
                                            QStringLiteral("plumbrook")};
// Empty: the system's ANSI code page.
inline const SettingKey<QString> codePage{SettingsFile::Settings, form1, QStringLiteral("CodePage"), {}};
// "128", "40" or "auto"; anything else reads as auto.
inline const SettingKey<QString> passwordKeyBits{SettingsFile::Settings, form1, QStringLiteral("PasswordKeyBits"), {}};
inline constexpr int imageCount = 7;
// "Image1Url" ... "Image7Url".
SettingKey<QString> imageUrl(int number);
inline const SettingKey<int> medocStartPollMs{SettingsFile::Settings, form1, QStringLiteral("MedocStartPollMs"), 500};
inline const SettingKey<int> automationCallTimeoutMs{SettingsFile::Settings, form1,
                                                   QStringLiteral("AutomationCallTimeoutMs"), 30000};
inline const SettingKey<int> portTimeoutMs{SettingsFile::Settings, form1, QStringLiteral("PortTimeoutMs"), 300};

// SETTINGS.INI, a window's own section: its geometry. "Left" = -1 (the default) marks that
// nothing was saved.
inline const SettingKey<int> left{SettingsFile::Settings, {}, QStringLiteral("Left"), -1};
inline const SettingKey<int> top{SettingsFile::Settings, {}, QStringLiteral("Top"), 0};
inline const SettingKey<int> height{SettingsFile::Settings, {}, QStringLiteral("Height"), 10};
inline const SettingKey<int> width{SettingsFile::Settings, {}, QStringLiteral("Width"), 10};

// SETTINGS.INI [FormGovQry]: the main window's state besides its geometry.
inline const SettingKey<bool> fullScreen{SettingsFile::Settings, formGovQry, QStringLiteral("FullScreen"), false};
inline const SettingKey<bool> noDebug{SettingsFile::Settings, formGovQry, QStringLiteral("NoDebug"), true};
inline const SettingKey<int> sg1ColWidths{SettingsFile::Settings, formGovQry, QStringLiteral("sg1ColWidths"), 80};
inline const SettingKey<int> sg2ColWidths{SettingsFile::Settings, formGovQry, QStringLiteral("sg2ColWidths"), 80};
inline const SettingKey<QString> firmName{SettingsFile::Settings, formGovQry, QStringLiteral("firm_name"), {}};
inline const SettingKey<QString> startDate{SettingsFile::Settings, formGovQry, QStringLiteral("StartDate"),
                                           QStringLiteral("__.__.____")};
inline const SettingKey<QString> finishDate{SettingsFile::Settings, formGovQry, QStringLiteral("FinishDate"),
                                            QStringLiteral("__.__.____")};
inline const SettingKey<bool> rb1{SettingsFile::Settings, formGovQry, QStringLiteral("RB1"), true};
inline const SettingKey<bool> rb2{SettingsFile::Settings, formGovQry, QStringLiteral("RB2"), false};
inline const SettingKey<int> selectMons{SettingsFile::Settings, formGovQry, QStringLiteral("SelectMons"), 0};
// Written at start for other programs, never read.
inline const SettingKey<int> appHandle{SettingsFile::Settings, formGovQry, QStringLiteral("AppHandle"), 0};

// SETTINGS.INI [FormPreViewXLSGovQry]: the spreadsheet preview besides its geometry.
inline const QString formPreViewXLSGovQry = QStringLiteral("FormPreViewXLSGovQry");
inline const SettingKey<bool> previewFullScreen{SettingsFile::Settings, formPreViewXLSGovQry, QStringLiteral("FullScreen"), false};
inline const SettingKey<int> previewColWidths{SettingsFile::Settings, formPreViewXLSGovQry, QStringLiteral("sg1ColWidths"), 80};
inline const SettingKey<int> previewStartRow{SettingsFile::Settings, formPreViewXLSGovQry, QStringLiteral("StartRow"), 1};
inline const SettingKey<int> previewStartCol{SettingsFile::Settings, formPreViewXLSGovQry, QStringLiteral("StartCol"), 1};

// SETTINGS.INI [FormLoadFromIS]: the selection window besides its geometry.
inline const QString formLoadFromIS = QStringLiteral("FormLoadFromIS");
inline const SettingKey<int> selectionColWidths{SettingsFile::Settings, formLoadFromIS, QStringLiteral("sg1ColWidths"), 80};
inline const SettingKey<QString> selectionCb1Text{SettingsFile::Settings, formLoadFromIS, QStringLiteral("CB1Text"), {}};
inline const SettingKey<int> selectionCb1ItemIndex{SettingsFile::Settings, formLoadFromIS, QStringLiteral("CB1ItemIndex"), 1};
inline const SettingKey<bool> selectionSbMedDown{SettingsFile::Settings, formLoadFromIS, QStringLiteral("SBMedDown"), true};
inline const SettingKey<bool> selectionSb1CDown{SettingsFile::Settings, formLoadFromIS, QStringLiteral("SB1CDown"), false};
inline const SettingKey<bool> selectionButtonModeDown{SettingsFile::Settings, formLoadFromIS, QStringLiteral("ButtonModeDown"), true};
inline const SettingKey<QString> selectionStartDate{SettingsFile::Settings, formLoadFromIS, QStringLiteral("StartDate"),
                                                    QStringLiteral("__.__.____")};
inline const SettingKey<QString> selectionFinishDate{SettingsFile::Settings, formLoadFromIS, QStringLiteral("FinishDate"),
                                                     QStringLiteral("__.__.____")};

// SETTINGS.INI [FileDialogs]: the folder each kind of file was last chosen in, where the next
// open dialog for that kind starts.
inline const QString fileDialogs = QStringLiteral("FileDialogs");
inline const SettingKey<QString> tableFileFolder{SettingsFile::Settings, fileDialogs, QStringLiteral("TableFiles"), {}};
inline const SettingKey<QString> databaseFileFolder{SettingsFile::Settings, fileDialogs, QStringLiteral("DatabaseFiles"), {}};

// FIRM_SETTINGS.INI, the firm's section.
inline const SettingKey<QString> edrpou{SettingsFile::FirmSettings, {}, QStringLiteral("EDRPOU"), {}};
inline const SettingKey<QString> filiyaMedoc{SettingsFile::FirmSettings, {}, QStringLiteral("Filiya_Medoc"), {}};
inline const SettingKey<QString> pathMedoc{SettingsFile::FirmSettings, {}, QStringLiteral("Path_Medoc"), {}};
inline const SettingKey<QString> loginMedoc{SettingsFile::FirmSettings, {}, QStringLiteral("Login_Medoc"), {}};
inline const SettingKey<QString> passMedoc{SettingsFile::FirmSettings, {}, QStringLiteral("Pass_Medoc"), {}};  // encoded
inline const SettingKey<QString> medocBaza{SettingsFile::FirmSettings, {}, QStringLiteral("Medoc_baza"), {}};
inline const SettingKey<QString> medocServer{SettingsFile::FirmSettings, {}, QStringLiteral("Medoc_server"), {}};
inline const SettingKey<bool> autoCloseMedoc{SettingsFile::FirmSettings, {}, QStringLiteral("AutoCloseMedoc"), true};
inline const SettingKey<QString> server1c{SettingsFile::FirmSettings, {}, QStringLiteral("Server_1c"), {}};
inline const SettingKey<QString> baza1c{SettingsFile::FirmSettings, {}, QStringLiteral("Baza_1c"), {}};
inline const SettingKey<QString> path1c{SettingsFile::FirmSettings, {}, QStringLiteral("Path_1c"), {}};
inline const SettingKey<QString> login1c{SettingsFile::FirmSettings, {}, QStringLiteral("Login_1c"), {}};
inline const SettingKey<QString> pass1c{SettingsFile::FirmSettings, {}, QStringLiteral("Pass_1c"), {}};  // encoded
inline const SettingKey<QString> typ1C{SettingsFile::FirmSettings, {}, QStringLiteral("Typ_1C"), {}};
// The folder the certificates were last exported to, for the next save dialog.
inline const SettingKey<QString> saveTableCurrentDir{SettingsFile::FirmSettings, {}, QStringLiteral("SaveTableGetCurrentDir"), {}};

// Installing.INI [Form1].
inline const SettingKey<QString> govQryProgram{SettingsFile::Installing, form1, QStringLiteral("GovQryProgram"), {}};

} // namespace Keys

// A window's geometry from its section; nothing when "Left" is missing or -1.
std::optional<QRect> readWindowGeometry(const IniFile &ini, const QString &section);
void writeWindowGeometry(IniFile &ini, const QString &section, const QRect &rect);

// The only writer of the firm's "Medoc_baza" and "Medoc_server" (the settings window and the
// database link both store through it).
void writeDatabaseKeys(IniFile &ini, const QString &firmName, const QString &medocBaza,
                       const QString &medocServer);
