// What an installation writes to the registry: the installation values under HKEY_LOCAL_MACHINE
// "Software\KORVANE\TWRSETUP\CurrentVersion", and the machine-wide defaults of the saved
// settings sections "TWRSETUP\SysFix" and "TWRSETUP\AutoOpe". Used by the twr_install tool (and so
// by the run script) and by the test fixture, so both describe the same installation.
#pragma once
#include <array>
#include <string>

#include "platform/text/code_page.h"
#include "platform/wintypes.h"

namespace twr::install {

// Installation values (all REG_SZ).
inline constexpr const char* InstallationKey = "Software\\KORVANE\\TWRSETUP\\CurrentVersion";
inline constexpr const char* SystemFilePathValue = "SystemFilePath";
inline constexpr const char* SystemFontNameValue = "SystemFontName";
inline constexpr const char* UserCorpValue = "UserCorp";
inline constexpr const char* UserNameValue = "UserName";
inline constexpr const char* LanguageValue = "Language";
inline constexpr const char* LogFilePathValue = "LogFilePath";
inline constexpr const char* ProductIdValue = "ProductID";
inline constexpr const char* VersionValue = "Version";

// Saved settings: application and sections of the per-user store, and the machine-wide keys
// holding their defaults.
inline constexpr const char* SettingsApp = "KORVANE";
inline constexpr const char* SysFixSection = "TWRSETUP\\SysFix";
inline constexpr const char* AutoOpeSection = "TWRSETUP\\AutoOpe";
inline constexpr const char* InstallationRootKey = "Software\\KORVANE\\TWRSETUP";

// The SysFix keys in their fixed order (the index of each in the eleven-text settings array).
inline constexpr std::array<const char*, 11> SysFixKeys = {"KindsFlg",   "Bolate",   "SirealPort", "Buffer",
                                                           "StationFlg", "KindsSub", "Station",    "ComDev",
                                                           "SpecialFlg", "ExUnitNo", "RangeFlg"};
inline constexpr std::array<const char*, 2> AutoOpeKeys = {"SelNum", "PrgFlNm"};

// Per-user key of a settings section (under HKEY_CURRENT_USER):
// "Software\VB and VBA Program Settings\KORVANE\<section>".
std::string UserSettingsKey(const std::string& section);
// Machine-wide key of a settings section (under HKEY_LOCAL_MACHINE):
// "Software\KORVANE\<section>", e.g. "Software\KORVANE\TWRSETUP\SysFix".
std::string MachineSettingsKey(const std::string& section);

// Machine-wide SysFix defaults: a simulated amplifier of type 20, sub-kind 0, on USB (baud index
// 0, station flag 1, station 0), no special set, no extension unit, ranges from the data tables.
// Texts as the program saves them: two digits at least, the special flag as a plain number.
std::array<std::string, 11> DefaultSysFix();
// Machine-wide AutoOpe defaults: no automatic operation, no program file.
std::array<std::string, 2> DefaultAutoOpe();

struct InstallationSettings {
    std::string dataFolder;                // the data folder; written with a trailing "/"
    std::string logFolder;                 // the work (log) folder; written with a trailing "/"
    std::string language = "US";           // "US" or "JP"
    std::string fontName = "DejaVu Sans";  // the face the windows are laid out for
    std::string userCorp;
    std::string userName;
    std::string productId = "TWR4-608K-0000";
    std::string version = "1.0.0";
    std::array<std::string, 11> sysFix = DefaultSysFix();
    std::array<std::string, 2> autoOpe = DefaultAutoOpe();
};

// Folder text as stored: made absolute and given one trailing "/".
std::string FolderValue(const std::string& folder);

// Writes every installation value and both machine-wide default sections. Empty data or log
// folder, or a language other than "US"/"JP": ERROR_INVALID_PARAMETER.
LONG WriteInstallation(const InstallationSettings& settings);
// Reads back what WriteInstallation wrote; ERROR_FILE_NOT_FOUND when a value is missing.
LONG ReadInstallation(InstallationSettings& settings);
// Removes "Software\KORVANE\TWRSETUP" from HKEY_LOCAL_MACHINE (success when it is not there).
// The users' own saved settings are left alone.
LONG RemoveInstallation();

// The machine's ANSI code page, from the installation's "Language" (HKEY_LOCAL_MACHINE): "JP"
// cp932; any other language, or none, windows-1252. The libraries that serve other programs (the
// PLC middleware, the inverter servers) take their code page from here, never from the servo
// tool's CurrentCodePage, so they convert alike on one installation.
text::CodePage InstallationCodePage();

}  // namespace twr::install
