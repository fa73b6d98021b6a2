// The program's start-up procedure `Main`: installation values, saved settings, message and text
// indexes, kinds and model tables, the link, the first window. It runs again (RestartFlag = 1)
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

// The start-up procedure.
void Main();

// A folder installation value as the program keeps it: cut at a NUL, "/" separators, one
// trailing "/"; spaces stay.
std::string FolderFromSetting(const std::string& value);

void ResetStartup();

}  // namespace twr::app
