/*
 * Translates between an InstallationSettings struct and string values in the machine-wide registry
 * hive. Writing validates the settings first, then gathers all values into one list and hands it
 * over in a single call; reading fetches them one by one and stops at the first failure. Both
 * directions use the same key and name constants, so a value added to one must be added to the
 * other. Folder texts are normalised on the way in only.
 */
#include "platform/installation/installation.h"

#include <filesystem>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"

namespace twr::install {

using twr::reg::Hive;

std::string UserSettingsKey(const std::string& section) { return twr::reg::SettingsKeyPath(SettingsApp, section); }

std::string MachineSettingsKey(const std::string& section) { return std::string("Software\\KORVANE\\") + section; }

std::array<std::string, 11> DefaultSysFix() {
    // KindsFlg, Bolate, SirealPort, Buffer, StationFlg, KindsSub, Station, ComDev, SpecialFlg,
    // ExUnitNo, RangeFlg
    return {"20", "00", "00", "00", "01", "00", "00", "01", "0", "00", "00"};
}

std::array<std::string, 2> DefaultAutoOpe() { return {"0", ""}; }

// A relative folder is resolved against the current directory, and ".." is folded by text alone,
// without following symbolic links: "/data/../logs//" becomes "/logs/". If no absolute path can be
// made, the text as given still gets its slash. Empty stays empty, and the root stays "/".
std::string FolderValue(const std::string& folder) {
    if (folder.empty()) return "";
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(folder, ec);
    std::string text = ec ? folder : p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text != "/") text += '/';
    return text;
}

LONG WriteInstallation(const InstallationSettings& s) {
    if (s.dataFolder.empty() || s.logFolder.empty()) return ERROR_INVALID_PARAMETER;
    if (s.language != "US" && s.language != "JP") return ERROR_INVALID_PARAMETER;
    std::vector<twr::reg::ValueWrite> writes;
    auto add = [&writes](const std::string& key, const char* name, const std::string& text) {
        twr::reg::Value v;
        v.type = REG_SZ;
        v.text = text;
        writes.push_back({Hive::LocalMachine, key, name, v});
    };
    // The key and value arrays are matched by index, so their orders must agree.
    for (std::size_t i = 0; i < SysFixKeys.size(); ++i)
        add(MachineSettingsKey(SysFixSection), SysFixKeys[i], s.sysFix[i]);
    for (std::size_t i = 0; i < AutoOpeKeys.size(); ++i)
        add(MachineSettingsKey(AutoOpeSection), AutoOpeKeys[i], s.autoOpe[i]);
    add(InstallationKey, SystemFilePathValue, FolderValue(s.dataFolder));
    add(InstallationKey, SystemFontNameValue, s.fontName);
    add(InstallationKey, UserCorpValue, s.userCorp);
    add(InstallationKey, UserNameValue, s.userName);
    add(InstallationKey, LanguageValue, s.language);
    add(InstallationKey, LogFilePathValue, FolderValue(s.logFolder));
    add(InstallationKey, ProductIdValue, s.productId);
    add(InstallationKey, VersionValue, s.version);
    // One transaction: an installation is written whole or not at all.
    return twr::reg::SetValues(writes);
}

// Values are collected in a local copy, so on an error the caller's settings stay untouched.
// Folders come back in their stored form: a relative folder that was written returns absolute,
// with its slash.
LONG ReadInstallation(InstallationSettings& s) {
    InstallationSettings out;
    // These pointers refer to fields of out, so out may be moved from only after the loop has
    // filled them.
    std::pair<const char*, std::string*> values[] = {
        {SystemFilePathValue, &out.dataFolder}, {SystemFontNameValue, &out.fontName},
        {UserCorpValue, &out.userCorp},         {UserNameValue, &out.userName},
        {LanguageValue, &out.language},         {LogFilePathValue, &out.logFolder},
        {ProductIdValue, &out.productId},       {VersionValue, &out.version},
    };
    for (auto& [name, target] : values) {
        LONG r = twr::reg::GetString(Hive::LocalMachine, InstallationKey, name, *target);
        if (r != ERROR_SUCCESS) return r;
    }
    for (std::size_t i = 0; i < SysFixKeys.size(); ++i) {
        LONG r =
            twr::reg::GetString(Hive::LocalMachine, MachineSettingsKey(SysFixSection), SysFixKeys[i], out.sysFix[i]);
        if (r != ERROR_SUCCESS) return r;
    }
    for (std::size_t i = 0; i < AutoOpeKeys.size(); ++i) {
        LONG r =
            twr::reg::GetString(Hive::LocalMachine, MachineSettingsKey(AutoOpeSection), AutoOpeKeys[i], out.autoOpe[i]);
        if (r != ERROR_SUCCESS) return r;
    }
    s = std::move(out);
    return ERROR_SUCCESS;
}

// The root key is the parent of both CurrentVersion and the two default sections, so one tree
// deletion covers everything WriteInstallation wrote. Counting an absent key as success lets the
// removal be repeated.
LONG RemoveInstallation() {
    LONG r = twr::reg::DeleteTree(Hive::LocalMachine, InstallationRootKey);
    return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
}

// Any read error, not just a missing value, leads to the windows-1252 fallback, and the caller is
// not told which case it was.
text::CodePage InstallationCodePage() {
    std::string language;
    if (reg::GetString(reg::Hive::LocalMachine, InstallationKey, LanguageValue, language) != ERROR_SUCCESS)
        return text::CodePage::Windows1252;
    return text::CodePageForLanguage(language);
}

}  // namespace twr::install
