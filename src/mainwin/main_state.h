// Values of the main window that other code reads: its screen texts and the labels taken from
// them (the monitor state texts 28 to 33 go to comm::MonitorCodeTexts), the load result, the
// closing flags and the toolbar's online and offline pictures. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::mainwin {

constexpr std::size_t kWindowTextCount = 101;  // WindowTexts 0 to 100
extern std::vector<std::string> WindowTexts;
extern std::string ExtUnitLabel;        // WindowTexts 34
extern std::string BoardUnitLabel;      // WindowTexts 26, host-start mode 2
extern std::string BoardHeadLabel;      // WindowTexts 27, host-start mode 2
extern std::int16_t LoadFailed;         // 1 when the last load took its error path
extern std::int16_t ExitUnloading;      // -1 once the exit unloads the other windows
extern std::int16_t OnlineImageIndex;   // picture of toolbar position 8 online (6)
extern std::int16_t OfflineImageIndex;  // ... and offline (7)

// What the main window calls of code that is wired in by the program (later windows and
// procedures of other folders). An empty hook is skipped as noted.
struct MainWindowHooks {
    std::function<bool()> projectOpen;              // a project is open (empty: none)
    std::function<void()> connectionTick;           // one tick of the connection timer
    std::function<void(LONG lEvent)> changeDevice;  // a device change of the event objects
    // A menu command whose window is not in this build: the default shows message "9900". The
    // caption is the item's, followed by the name of the window asked for in brackets when the
    // command opens one ("Tuning (TunAuto_frm)").
    std::function<void(int column, int row, const std::string& caption)> notAvailable;
};
MainWindowHooks& Hooks();

// Puts every value above and the hooks back to their start (tests start clean).
void ResetMainState();

}  // namespace twr::mainwin
