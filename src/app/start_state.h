// Start-up values that the model-table loader and the host-link code read: the host-start mode
// and the folder the model tables come from. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

// 0 normal start, 1 started by a host engineering tool, 2 started by a motion board tool.
extern std::int16_t HostStartMode;
// Folder of the model tables: the special data set's work folder, else the data folder (ends "/").
extern std::string SpecialWorkFolder;

void ResetStartState();

}  // namespace twr::app
