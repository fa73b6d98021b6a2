// The program's start-up procedure `Main`: installation values, saved settings, message and text
// indexes, kinds and model tables, the link, the first window. It runs again (RestartFlag set)
// when the system settings are accepted, a project is opened or the host asks for a reload.
//
// What Main needs of higher folders (the main window, the link, windows) it reaches through
// StartupHooks, which the program wires and tests script. A hook left empty is skipped.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace twr::app {

// Whether the blocks the start-up needs from a host tool (500, 501, 502, 503, 505) have all come.
bool HaveAllHostDataBlocks();

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (startupState = {}).
struct StartupState {
    // Installation values.
    std::string UiFontName;
    std::string InstalledUserCorp;
    std::string InstalledUserName;
    std::string WorkFolder;  // ends with "/"
    std::string InstalledProductId;
    std::string DefaultProjectLocation;  // the folder that holds the work folder
    // Run flags set by the callers of a re-run.
    bool RestartFlag = false;       // a re-run
    bool ReloadMainWindow = false;  // reload the main window's texts and menus
    bool RescanBoardFlag = false;   // board re-scan (host-start mode 2)
    bool ChildWindowsClosed = false;
    // Values Main derives.
    std::string BufferSuffix;          // "S" or "N"
    std::int16_t MonitorExMode = 0;    // connect type of the online link: 0 serial, 1 USB
    std::int16_t SerialPortIndex = 0;  // 0-based; 10 = try ports 1 to 10
    std::int16_t SerialParity = 2;     // 0 none, 2 even
    bool NoParityMode = false;         // open the serial link without parity
    bool NoConnection = false;
    std::int16_t IsOnline = 0;
    std::int16_t HostDataBlockCount = 0;
    // Numbers of the host data blocks received (the host link adds each block it serves).
    std::set<std::int32_t> HostDataBlocksReceived;
    std::string CommandLineText;     // the program's command line (arguments joined)
    std::string AutoOpeSelection;    // SelNum
    std::string AutoOpeProgramFile;  // PrgFlNm
    std::string ProjectFolder;
    std::string SelectedFilePath;
    // Cleared by every run; the result checker sets them.
    bool CommLost = false;
    std::string AlarmTime;
};
extern StartupState startupState;

// The record's members by their own names.
inline std::string& UiFontName = startupState.UiFontName;
inline std::string& InstalledUserCorp = startupState.InstalledUserCorp;
inline std::string& InstalledUserName = startupState.InstalledUserName;
inline std::string& WorkFolder = startupState.WorkFolder;
inline std::string& InstalledProductId = startupState.InstalledProductId;
inline std::string& DefaultProjectLocation = startupState.DefaultProjectLocation;
inline bool& RestartFlag = startupState.RestartFlag;
inline bool& ReloadMainWindow = startupState.ReloadMainWindow;
inline bool& RescanBoardFlag = startupState.RescanBoardFlag;
inline bool& ChildWindowsClosed = startupState.ChildWindowsClosed;
inline std::string& BufferSuffix = startupState.BufferSuffix;
inline std::int16_t& MonitorExMode = startupState.MonitorExMode;
inline std::int16_t& SerialPortIndex = startupState.SerialPortIndex;
inline std::int16_t& SerialParity = startupState.SerialParity;
inline bool& NoParityMode = startupState.NoParityMode;
inline bool& NoConnection = startupState.NoConnection;
inline std::int16_t& IsOnline = startupState.IsOnline;
inline std::int16_t& HostDataBlockCount = startupState.HostDataBlockCount;
inline std::set<std::int32_t>& HostDataBlocksReceived = startupState.HostDataBlocksReceived;
inline std::string& CommandLineText = startupState.CommandLineText;
inline std::string& AutoOpeSelection = startupState.AutoOpeSelection;
inline std::string& AutoOpeProgramFile = startupState.AutoOpeProgramFile;
inline std::string& ProjectFolder = startupState.ProjectFolder;
inline std::string& SelectedFilePath = startupState.SelectedFilePath;
inline bool& CommLost = startupState.CommLost;
inline std::string& AlarmTime = startupState.AlarmTime;

struct StartupHooks {
    std::function<void(bool firstRun)> resetWindowState;  // step 1: state of higher folders
    std::function<void()> buildMenuIndex;
    std::function<void()> markParamDefsUnloaded;
    // Host start (mode 1): prepares the host-link object after the command line was taken.
    std::function<void()> setupHostLinkObject;
    // Motion-board start (mode 2): scans the axes behind the board into BoardAxisList and
    // HostKindPresent; false when an answering axis could not be identified.
    std::function<bool(const std::string& unit, const std::string& head)> scanBoardStations;
    std::function<void()> showSplash;  // shows the splash window for two seconds
    // Waits up to `seconds` with the events running, ending early when `done` answers true;
    // returns whether it did.
    std::function<bool(double seconds, const std::function<bool()>& done)> timedWait;
    std::function<void()> initRememberedTables;  // graph and high-speed monitor memories
    std::function<void()> mainWindowLoad;        // mdimain_frm.MDIForm_Load on a re-run
    std::function<bool()> openLinks;             // the link opening; false: the program ends
    std::function<void()> afterLinkResets;       // steps 21 and 25: state of higher folders
    std::function<void()> showProgramOperationWindow;
    std::function<void()> showMainWindow;
    std::function<bool()> isMainWindowLoaded;
    std::function<void()> selectCurrentConnection;
    std::function<void()> selectCurrentStation;
    std::function<void()> ensureWorkFolder;
    std::function<bool(std::int16_t& errorNumber)> loadModelTables;  // false: error report
    // Asks the program to end ("0283" was shown); Main then unwinds to its caller, which closes
    // the links and the windows. A test's hook may throw.
    std::function<void()> endProgram;
};
StartupHooks& Hooks();

// The start-up procedure.
void Main();

// A folder installation value as the program keeps it: cut at a NUL, "/" separators, one
// trailing "/"; spaces stay.
std::string FolderFromSetting(const std::string& value);

void ResetStartup();

}  // namespace twr::app
