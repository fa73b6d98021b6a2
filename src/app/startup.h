// The program's start-up procedure `Main`: installation values, saved settings, message and text
// indexes, kinds and model tables, the link, the first window. It runs again (RestartFlag = 1)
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
    std::string WorkFolder;              // ends with "/"
    std::string InstalledProductId;
    std::string DefaultProjectLocation;  // the folder that holds the work folder
    // Run flags set by the callers of a re-run.
    std::int16_t RestartFlag = 0;       // 1 = re-run
    std::int16_t ReloadMainWindow = 0;  // -1 = reload the main window's texts and menus
    std::int16_t RescanBoardFlag = 0;   // -1 = board re-scan (host-start mode 2)
    std::int16_t ChildWindowsClosed = 0;
    // Values Main derives.
    std::string BufferSuffix;            // "S" or "N"
    std::int16_t MonitorExMode = 0;          // connect type of the online link: 0 serial, 1 USB
    std::int16_t SerialPortIndex = 0;        // 0-based; 10 = try ports 1 to 10
    std::int16_t SerialParity = 2;           // 0 none, 2 even
    std::int16_t NoParityMode = 0;           // 1 = open the serial link without parity
    std::int16_t NoConnection = 0;
    std::int16_t IsOnline = 0;
    std::int16_t HostDataBlockCount = 0;
    // Numbers of the host data blocks received (the host link adds each block it serves).
    std::set<std::int32_t> HostDataBlocksReceived;
    std::string CommandLineText;         // the program's command line (arguments joined)
    std::string AutoOpeSelection;        // SelNum
    std::string AutoOpeProgramFile;      // PrgFlNm
    std::string ProjectFolder;
    std::string SelectedFilePath;
    // Cleared by every run; the result checker sets them.
    std::int16_t CommLost = 0;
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
inline std::int16_t& RestartFlag = startupState.RestartFlag;
inline std::int16_t& ReloadMainWindow = startupState.ReloadMainWindow;
inline std::int16_t& RescanBoardFlag = startupState.RescanBoardFlag;
inline std::int16_t& ChildWindowsClosed = startupState.ChildWindowsClosed;
inline std::string& BufferSuffix = startupState.BufferSuffix;
inline std::int16_t& MonitorExMode = startupState.MonitorExMode;
inline std::int16_t& SerialPortIndex = startupState.SerialPortIndex;
inline std::int16_t& SerialParity = startupState.SerialParity;
inline std::int16_t& NoParityMode = startupState.NoParityMode;
inline std::int16_t& NoConnection = startupState.NoConnection;
inline std::int16_t& IsOnline = startupState.IsOnline;
inline std::int16_t& HostDataBlockCount = startupState.HostDataBlockCount;
inline std::set<std::int32_t>& HostDataBlocksReceived = startupState.HostDataBlocksReceived;
inline std::string& CommandLineText = startupState.CommandLineText;
inline std::string& AutoOpeSelection = startupState.AutoOpeSelection;
inline std::string& AutoOpeProgramFile = startupState.AutoOpeProgramFile;
inline std::string& ProjectFolder = startupState.ProjectFolder;
inline std::string& SelectedFilePath = startupState.SelectedFilePath;
inline std::int16_t& CommLost = startupState.CommLost;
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
    std::function<void()> showSplash;           // shows the splash window for two seconds
    // Waits up to `seconds` with the events running, ending early when `done` answers true;
    // returns whether it did.
    std::function<bool(double seconds, const std::function<bool()>& done)> timedWait;
    std::function<void()> initRememberedTables; // graph and high-speed monitor memories
    std::function<void()> mainWindowLoad;       // mdimain_frm.MDIForm_Load on a re-run
    std::function<bool()> openLinks;            // the link opening; false: the program ends
    std::function<void()> afterLinkResets;      // steps 21 and 25: state of higher folders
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
