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
// 1 (and SpecialFlag 0) when the catalogue of special data sets (KINDSDSP_TOKU.dat) exists but
// cannot be used; the system settings window then offers no special models.
extern std::int16_t SpecialKindsUnreadable;

// Host-start values from the command line, kept over every re-run.
// The host's motion-controller model, a code of comdisp.dat ("/T").
extern std::string HostControllerType;
// Route to the host controller: 3 direct, 4 through the controller CPU, 5 through a motion board.
extern std::int16_t ControllerRouteKind;
// Display text of the chosen route (a comdisp.dat row), shown at the end of the host caption.
extern std::string HostRouteText;
// Name of the host tool's generation: "RVX" for HostToolKind 1, "RVX2" for 2, else empty.
extern std::string HostToolKindText;
// The host project's folder without a trailing backslash, and its last part, trimmed.
extern std::string HostProjectPath;
extern std::string HostProjectName;
// Board unit and head of a motion-board start (host-start mode 2).
extern std::string BoardUnit;
extern std::string BoardHead;
// The window kind (1 to 4) and the station ("0": the first host station) to open after a host
// start, as the command line gave them ("/D").
extern std::string HostStartWindow;
extern std::string HostStartStation;
// 1 when the controller is a motion board in the PC ("ZB37BD-LPN", "ZB36BD-LPN").
extern std::int16_t ViaMotionBoard;
// 1 for the controllers "ZM49D" and "ZM48D": their host writes svsystemD.bin.
extern std::int16_t DControllerFlag;
// The host tool's installation folder (its route files), read from the registry.
extern std::string HostToolFolder;

void ResetStartState();

}  // namespace twr::app
