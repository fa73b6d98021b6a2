// The saved system settings and automatic-operation choice: per-user values of application
// "KORVANE" with machine-wide defaults written by the installation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/registry_api.h"

namespace twr::app {

// Reads a string value: 0 when read, else the Windows error of opening the key or reading the
// value; a value that is not a string counts as missing (ERROR_INVALID_DATA). The text is cut
// at its first NUL only.
std::int16_t ReadRegistryValue(HKEY root, const std::string& subKey, const std::string& valueName,
                               std::string& text);

// 0 when the per-user value exists and is not "-1", 2 when missing or "-1", -1 on an error
// (after message "0039").
std::int32_t GetSavedSetting(const std::string& section, const std::string& key);

// The eleven SysFix values in their fixed order.
struct SystemSettingsValues {
    std::int16_t amplifierType = 0;
    std::int16_t baudIndex = 0;
    std::int16_t serialPortIndex = 0;
    std::int16_t bufferFlag = 0;
    std::int32_t stationFlag = 0;
    std::int16_t subKind = 0;
    std::int16_t station = 0;
    std::int16_t device = 0;
    std::int16_t specialFlag = 0;
    std::int16_t extUnit = 0;
    std::int16_t rangeFlag = 0;
};

// Reads the SysFix keys from root\subKey in order. At the first missing key shows "0005" and
// returns false (the values read before it are kept in `out`). When all are read sets
// SavedStationNumber and DefaultBlockSetting.
bool ReadSystemSettings(HKEY root, const std::string& subKey, SystemSettingsValues& out);
// Writes texts[0..10] to the per-user SysFix keys.
bool SaveSystemSettings(const std::vector<std::string>& texts);
bool ReadAutoOpeSettings(HKEY root, const std::string& subKey, std::string& selection,
                         std::string& programFile);
bool SaveAutoOpeSettings(const std::vector<std::string>& texts);

// The default parameter-block setting of a model.
std::string DefaultBlockSettingFor(std::int16_t type, std::int16_t subKind);

// Whether a saved combination can be used; -1 usable, 0 not.
std::int16_t CheckSavedSystemCombination(std::int16_t type, std::int16_t baudIndex, std::int16_t portIndex,
                                         std::int16_t bufferFlag, std::int32_t stationFlag,
                                         std::int16_t subKind, std::int16_t station, std::int16_t device,
                                         std::int16_t extUnit);

}  // namespace twr::app
