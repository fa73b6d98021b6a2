#include "platform/registry/vb_settings.h"

#include "platform/registry/registry.h"

namespace twr::reg {

std::string SettingsKeyPath(const std::string& app, const std::string& section) {
    std::string path = "Software\\VB and VBA Program Settings\\" + app;
    if (!section.empty()) path += "\\" + section;
    return path;
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
    std::string text;
    if (app.empty() || section.empty()) return defaultValue;
    if (GetString(Hive::CurrentUser, SettingsKeyPath(app, section), key, text) != ERROR_SUCCESS) return defaultValue;
    return text;
}

LONG SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    if (app.empty() || section.empty() || key.empty()) return ERROR_INVALID_PARAMETER;
    return SetString(Hive::CurrentUser, SettingsKeyPath(app, section), key, value);
}

LONG DeleteSetting(const std::string& app, const std::string& section, const std::string& key) {
    if (app.empty() || section.empty()) return ERROR_INVALID_PARAMETER;
    std::string path = SettingsKeyPath(app, section);
    if (key.empty()) return DeleteTree(Hive::CurrentUser, path);
    return DeleteValue(Hive::CurrentUser, path, key);
}

std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app, const std::string& section) {
    std::vector<std::pair<std::string, std::string>> result;
    std::vector<std::pair<std::string, Value>> values;
    if (app.empty() || section.empty()) return result;
    if (EnumValues(Hive::CurrentUser, SettingsKeyPath(app, section), values) != ERROR_SUCCESS) return result;
    for (auto& [name, v] : values) {
        if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) result.emplace_back(name, v.text);
    }
    return result;
}

}  // namespace twr::reg
