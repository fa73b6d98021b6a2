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

// Installation values.
extern std::string UiFontName;
extern std::string InstalledUserCorp;
extern std::string InstalledUserName;
extern std::string WorkFolder;  // ends with "/"
extern std::string InstalledProductId;
extern std::string DefaultProjectLocation;  // the folder that holds the work folder

// Run flags set by the callers of a re-run.
extern std::int16_t RestartFlag;       // 1 = re-run
extern std::int16_t ReloadMainWindow;  // -1 = reload the main window's texts and menus
extern std::int16_t RescanBoardFlag;   // -1 = board re-scan (host-start mode 2)
extern std::int16_t ChildWindowsClosed;

// Values Main derives.
extern std::string BufferSuffix;      // "S" or "N"
extern std::int16_t MonitorExMode;    // connect type of the online link: 0 serial, 1 USB
extern std::int16_t SerialPortIndex;  // 0-based; 10 = try ports 1 to 10
extern std::int16_t SerialParity;     // 0 none, 2 even
extern std::int16_t NoParityMode;     // 1 = open the serial link without parity
extern std::int16_t NoConnection;
extern std::int16_t IsOnline;
extern std::int16_t HostDataBlockCount;
// Numbers of the host data blocks received (the host link adds each block it serves).
extern std::set<std::int32_t> HostDataBlocksReceived;
// Whether the blocks the start-up needs from a host tool (500, 501, 502, 503, 505) have all come.
bool HaveAllHostDataBlocks();
extern std::string CommandLineText;     // the program's command line (arguments joined)
extern std::string AutoOpeSelection;    // SelNum
extern std::string AutoOpeProgramFile;  // PrgFlNm
extern std::string ProjectFolder;
extern std::string SelectedFilePath;
// Cleared by every run; the result checker sets them.
extern std::int16_t CommLost;
extern std::string AlarmTime;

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
    std::function<void()> mainWindowActivate;    // mdimain_frm.MDIForm_Activate (host-tool first start)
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
