// Per-application saved settings in the shape of VB's GetSetting/SaveSetting/DeleteSetting:
// string values under HKEY_CURRENT_USER "Software\VB and VBA Program Settings\<app>\<section>".
// A section may name a nested key ("TWRSETUP\SysFix").
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

namespace twr::reg {

// "Software\VB and VBA Program Settings\<app>\<section>" (section may be empty: the app's key).
std::string SettingsKeyPath(const std::string& app, const std::string& section);

// The saved text, or defaultValue when the key (or its section) is missing or is not a string.
std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue = "");
// Stores the text as REG_SZ, creating the section. ERROR_INVALID_PARAMETER for an empty app,
// section or key name.
LONG SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);
// Deletes one key of a section, or the whole section (with its subsections) when key is empty.
// ERROR_FILE_NOT_FOUND when it does not exist.
LONG DeleteSetting(const std::string& app, const std::string& section, const std::string& key = "");
// Every string value of the section, in name order (empty when the section is missing).
std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app, const std::string& section);

}  // namespace twr::reg
