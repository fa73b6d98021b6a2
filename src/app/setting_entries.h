// Named numbers of the model's special-settings file (SpecialSettingsFile in the model-table
// folder): comma-separated entries of twelve items, item 1 a number and item 2 its name.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

constexpr int kSpecialSettingItems = 12;

// Finds the first entry named `name` and stores its number into value: -1. At the end of the
// file without a match shows "0344" and returns 0; a run-time error shows "0039" and returns 0.
std::int16_t ReadSpecialSetting(std::string& name, std::int32_t& value);

}  // namespace twr::app
