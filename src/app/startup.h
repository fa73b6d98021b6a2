// The program's start-up procedure `Main`: installation values, saved settings, message and text
// indexes, kinds and model tables, the link, the first window. It runs again (RestartFlag set)
// when the system settings are accepted, a project is opened or the host asks for a reload.
//
// What Main needs of higher folders (the main window, the link, windows) it reaches through
// app::Hooks() (app/hooks.h), which the folders' Wire() fill and tests script.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "app/hooks.h"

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
    // Set when the main window has unloaded, which ends the program. A close that comes while the
    // start-up still serves events (the host's close during the data wait or while the first
    // window reads) makes the start-up stop before it shows a window again.
    bool MainWindowClosed = false;
    // Values Main derives.
    std::string BufferSuffix;          // "S" or "N"
    std::int16_t MonitorExMode = 0;    // connect type of the online link: 0 serial, 1 USB
    std::int16_t SerialPortIndex = 0;  // 0-based; 10 = try ports 1 to 10
    std::int16_t SerialParity = 2;     // 0 none, 2 even
    bool NoParityMode = false;         // open the serial link without parity
    bool NoConnection = false;
    bool IsOnline = false;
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
inline bool& MainWindowClosed = startupState.MainWindowClosed;
inline std::string& BufferSuffix = startupState.BufferSuffix;
inline std::int16_t& MonitorExMode = startupState.MonitorExMode;
inline std::int16_t& SerialPortIndex = startupState.SerialPortIndex;
inline std::int16_t& SerialParity = startupState.SerialParity;
inline bool& NoParityMode = startupState.NoParityMode;
inline bool& NoConnection = startupState.NoConnection;
inline bool& IsOnline = startupState.IsOnline;
inline std::int16_t& HostDataBlockCount = startupState.HostDataBlockCount;
inline std::set<std::int32_t>& HostDataBlocksReceived = startupState.HostDataBlocksReceived;
inline std::string& CommandLineText = startupState.CommandLineText;
inline std::string& AutoOpeSelection = startupState.AutoOpeSelection;
inline std::string& AutoOpeProgramFile = startupState.AutoOpeProgramFile;
inline std::string& ProjectFolder = startupState.ProjectFolder;
inline std::string& SelectedFilePath = startupState.SelectedFilePath;
inline bool& CommLost = startupState.CommLost;
inline std::string& AlarmTime = startupState.AlarmTime;
// The start-up procedure.
void Main();

// A folder installation value as the program keeps it: cut at a NUL, "/" separators, one
// trailing "/"; spaces stay.
std::string FolderFromSetting(const std::string& value);

void ResetStartup();

}  // namespace twr::app
