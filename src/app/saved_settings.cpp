#include "app/saved_settings.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "platform/installation/installation.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

namespace {

constexpr DWORD kValueBufferChars = 1023;

// A settings text as a number: the leading number, rounded half to even.
std::int16_t ToInt16(const std::string& text) { return vb::CInt(vb::Val(text)); }
std::int32_t ToInt32(const std::string& text) { return vb::CLng(vb::Val(text)); }

// Reads one key into a buffer of NUL characters, as the callers pass it; false when missing.
bool ReadKey(HKEY root, const std::string& subKey, const char* key, std::string& buffer) {
    buffer.assign(kValueBufferChars, '\0');
    if (ReadRegistryValue(root, subKey, key, buffer) != 0) {
        ShowMessage("0005", "", kStyleExclamation, 0);
        return false;
    }
    return true;
}

bool SaveSection(const char* section, const std::vector<std::string>& texts, std::size_t count,
                 const char* const* keys) {
    try {
        for (std::size_t i = 0; i < count; ++i) {
            if (i >= texts.size()) throw vb::VbError(vb::VbErrSubscript);
            if (reg::SaveSetting(install::SettingsApp, section, keys[i], texts[i]) != ERROR_SUCCESS) {
                throw vb::VbError(vb::VbErrPathFileAccess);
            }
        }
        return true;
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
        return false;
    }
}

}  // namespace

std::int16_t ReadRegistryValue(HKEY root, const std::string& subKey, const std::string& valueName,
                               std::string& text) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return static_cast<std::int16_t>(status);
    std::string buffer(kValueBufferChars + 1, '\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD type = REG_NONE;
    status = RegQueryValueEx(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return static_cast<std::int16_t>(status);
    // A value of another type is no installation text: it counts as missing.
    if (type != REG_SZ) return static_cast<std::int16_t>(ERROR_INVALID_DATA);
    buffer.resize(kValueBufferChars);
    // Cut at the terminating NUL only: paths and font names may hold spaces.
    const std::size_t nul = buffer.find('\0');
    if (nul != std::string::npos) buffer.resize(nul);
    text = buffer;
    return 0;
}

std::int32_t GetSavedSetting(const std::string& section, const std::string& key) {
    try {
        const std::string value = reg::GetSetting(install::SettingsApp, section, key, "-1");
        return value == "-1" ? 2 : 0;
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
        return -1;
    }
}

std::string DefaultBlockSettingFor(std::int16_t type, std::int16_t subKind) {
    if (subKind == 1 && (type == 20 || type == 21)) return "000F";
    if (subKind == 2 && (type == 20 || type == 21)) return "000D";
    if (subKind == 3) return "000D";
    if (type == 23) return "000C";
    if (type == 25) return "00E";
    return "000B";
}

bool ReadSystemSettings(HKEY root, const std::string& subKey, SystemSettingsValues& out) {
    std::string b;
    const auto& keys = install::SysFixKeys;
    if (!ReadKey(root, subKey, keys[0], b)) return false;
    out.amplifierType = ToInt16(b);
    if (!ReadKey(root, subKey, keys[1], b)) return false;
    out.baudIndex = ToInt16(b);
    if (!ReadKey(root, subKey, keys[2], b)) return false;
    out.serialPortIndex = ToInt16(b);
    if (!ReadKey(root, subKey, keys[3], b)) return false;
    out.bufferFlag = ToInt16(b);
    if (!ReadKey(root, subKey, keys[4], b)) return false;
    out.stationFlag = ToInt32(b);
    if (!ReadKey(root, subKey, keys[5], b)) return false;
    out.subKind = ToInt16(b);
    if (!ReadKey(root, subKey, keys[6], b)) return false;
    out.station = ToInt16(b);
    if (!ReadKey(root, subKey, keys[7], b)) return false;
    out.device = ToInt16(b);
    if (!ReadKey(root, subKey, keys[8], b)) return false;
    out.specialFlag = ToInt16(b);
    if (!ReadKey(root, subKey, keys[9], b)) return false;
    out.extUnit = ToInt16(b);
    if (!ReadKey(root, subKey, keys[10], b)) return false;
    out.rangeFlag = ToInt16(b);
    SavedStationNumber = out.station;
    DefaultBlockSetting = DefaultBlockSettingFor(out.amplifierType, out.subKind);
    return true;
}

bool SaveSystemSettings(const std::vector<std::string>& texts) {
    return SaveSection(install::SysFixSection, texts, install::SysFixKeys.size(), install::SysFixKeys.data());
}

bool ReadAutoOpeSettings(HKEY root, const std::string& subKey, std::string& selection, std::string& programFile) {
    std::string b;
    if (!ReadKey(root, subKey, install::AutoOpeKeys[0], b)) return false;
    selection = b;
    if (!ReadKey(root, subKey, install::AutoOpeKeys[1], b)) return false;
    programFile = b;
    return true;
}

bool SaveAutoOpeSettings(const std::vector<std::string>& texts) {
    return SaveSection(install::AutoOpeSection, texts, install::AutoOpeKeys.size(), install::AutoOpeKeys.data());
}

std::int16_t CheckSavedSystemCombination(std::int16_t type, std::int16_t baudIndex, std::int16_t /*portIndex*/,
                                         std::int16_t /*bufferFlag*/, std::int32_t stationFlag,
                                         std::int16_t /*subKind*/, std::int16_t /*station*/, std::int16_t device,
                                         std::int16_t extUnit) {
    if ((type == 21 || type == 25) && device != 1) return 0;
    if ((type == 22 || type == 24) && device != 0) return 0;
    if (extUnit != 0 && type != 23 && SpecialFlag == 0) return 0;
    if (device == 0) return (baudIndex >= 1 && baudIndex <= 5) ? -1 : 0;
    if (device == 1) return (baudIndex == 0 && stationFlag == 1) ? -1 : 0;
    return -1;
}

}  // namespace twr::app
