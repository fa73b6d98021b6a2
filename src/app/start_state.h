// Start-up values that the model-table loader and the host-link code read: the host-start mode
// and the folder the model tables come from. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (startState = {}).
struct StartState {
    // 0 normal start, 1 started by a host engineering tool, 2 started by a motion board tool.
    std::int16_t HostStartMode = 0;
    // Folder of the model tables: the special data set's work folder, else the data folder (ends "/").
    std::string SpecialWorkFolder;
    // Set (and SpecialFlag 0) when the catalogue of special data sets (KINDSDSP_TOKU.dat) exists but
    // cannot be used; the system settings window then offers no special models.
    bool SpecialKindsUnreadable = false;
    // Host-start values from the command line, kept over every re-run.
    // The host's motion-controller model, a code of comdisp.dat ("/T").
    std::string HostControllerType;
    // Route to the host controller: 3 direct, 4 through the controller CPU, 5 through a motion board.
    std::int16_t ControllerRouteKind = 0;
    // Display text of the chosen route (a comdisp.dat row), shown at the end of the host caption.
    std::string HostRouteText;
    // Name of the host tool's generation: "RVX" for HostToolKind 1, "RVX2" for 2, else empty.
    std::string HostToolKindText;
    // The host project's folder without a trailing backslash, and its last part, trimmed.
    std::string HostProjectPath;
    std::string HostProjectName;
    // Board unit and head of a motion-board start (host-start mode 2).
    std::string BoardUnit;
    std::string BoardHead;
    // The window kind (1 to 4) and the station ("0": the first host station) to open after a host
    // start, as the command line gave them ("/D").
    std::string HostStartWindow;
    std::string HostStartStation;
    // Set when the controller is a motion board in the PC ("ZB37BD-LPN", "ZB36BD-LPN").
    bool ViaMotionBoard = false;
    // Set for the controllers "ZM49D" and "ZM48D": their host writes svsystemD.bin.
    bool DControllerFlag = false;
    // The host tool's installation folder (its route files), read from the registry.
    std::string HostToolFolder;
};
extern StartState startState;

// The record's members by their own names.
inline std::int16_t& HostStartMode = startState.HostStartMode;
inline std::string& SpecialWorkFolder = startState.SpecialWorkFolder;
inline bool& SpecialKindsUnreadable = startState.SpecialKindsUnreadable;
inline std::string& HostControllerType = startState.HostControllerType;
inline std::int16_t& ControllerRouteKind = startState.ControllerRouteKind;
inline std::string& HostRouteText = startState.HostRouteText;
inline std::string& HostToolKindText = startState.HostToolKindText;
inline std::string& HostProjectPath = startState.HostProjectPath;
inline std::string& HostProjectName = startState.HostProjectName;
inline std::string& BoardUnit = startState.BoardUnit;
inline std::string& BoardHead = startState.BoardHead;
inline std::string& HostStartWindow = startState.HostStartWindow;
inline std::string& HostStartStation = startState.HostStartStation;
inline bool& ViaMotionBoard = startState.ViaMotionBoard;
inline bool& DControllerFlag = startState.DControllerFlag;
inline std::string& HostToolFolder = startState.HostToolFolder;

void ResetStartState();

}  // namespace twr::app
