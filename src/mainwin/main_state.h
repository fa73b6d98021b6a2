// Values of the main window that other code reads: its screen texts and the labels taken from
// them (the monitor state texts 28 to 33 go to comm::MonitorCodeTexts), the load result, the
// closing flags and the toolbar's online and offline pictures. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::mainwin {

constexpr std::size_t kWindowTextCount = 101;  // WindowTexts 0 to 100
extern std::vector<std::string> WindowTexts;
extern std::string ExtUnitLabel;        // WindowTexts 34
extern std::string BoardUnitLabel;      // WindowTexts 26, host-start mode 2
extern std::string BoardHeadLabel;      // WindowTexts 27, host-start mode 2
extern bool LoadFailed;                 // set when the last load took its error path
extern bool ExitUnloading;              // set once the exit unloads the other windows
extern std::int16_t OnlineImageIndex;   // picture of toolbar position 8 online (6)
extern std::int16_t OfflineImageIndex;  // ... and offline (7)

// Puts every value above back to its start (tests start clean).
void ResetMainState();

}  // namespace twr::mainwin
