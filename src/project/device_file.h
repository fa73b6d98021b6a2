// Device files (*.prd, "device.prd" in a project folder) and the device-setting table they hold:
// the input/output device assignment of the amplifier, kept in app::DevSetTable as one parameter
// record per device parameter behind a header record. The table is built from the parameter
// definitions or from a device file, written back, and loaded into the open device windows.
// GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/param_table.h"

namespace twr::project {

// Set while the device windows are to show DevSetTable's settings instead of reading the
// amplifier (a device file was loaded); the device setting window recomputes it when it loads.
extern bool DevFileDsp;
// The caption the device setting window's file label had before the File menu showed a new path
// in it; put back when that file is refused.
extern std::string PreviousDeviceFileLabel;

// The record length of device files: the 124-byte parameter record.
constexpr int kDeviceRecordLength = 124;
// The name of the device file in a project folder.
inline constexpr const char* kProjectDeviceFileName = "device.prd";

// Builds DevSetTable: mode 1 from the parameter definitions (initial values), mode 2 from the
// device file named by app::SelectedFilePath. False, with its message shown and the table as it
// was, when the file is refused or any record or definition cannot be had.
bool LoadDeviceSettings(std::int16_t mode);

// The header record of the device-setting table for the current system: type, sub-kind and
// extension-unit number ("0" while a special set is in use), with its line end.
app::ParamRecord DeviceSettingHeader();

// Reads the device file named by app::SelectedFilePath with its input and output records put
// back into the table's order; `record` is the record at position `index` (decimal text, 0 the
// header; limited to the file's last record) and `fileCount` the number of whole records in the
// file. With index 0 the header's extension-unit number is checked against the system ("9752",
// "9753"). False after "0252" (an empty file, or one of another type or sub-kind) or "0039"
// (a damaged file: not a regular file, too long, or cut inside a record; error 321).
bool PrdRecordsRead(const std::string& index, app::ParamRecord& record, std::int64_t& fileCount);

// Writes DevSetTable to app::SelectedFilePath, replacing the file only after a complete write.
// -1 on success; 0 after "0012" (file errors) or "0039".
std::int16_t PrdFileSave();

// Loads app::SelectedFilePath into DevSetTable and shows it in the device windows. -1 on
// success; 0 when the file was refused (the file label gets its previous caption back).
std::int16_t PrdFileLoad();

// The File menu's Open and Save while a device window is active (window kind 16), with the path
// chosen in app::SelectedFilePath. Types 20 and 23 show the path in the file label (Open keeps
// the previous caption first). Open gives PrdFileLoad's result (the File menu then sets window
// state 3 when it is -1, else leaves the menus); Save gives PrdFileSave's.
std::int16_t OpenDeviceFileOfWindows();
std::int16_t SaveDeviceFileOfWindows();
// Gives the File menu these two for the device windows (window kind 16).
constexpr std::int16_t kDeviceWindowKind = 16;
void RegisterDeviceWindowFiles();

// The project routines' use of "device.prd" in `folder`: a new project writes the definitions'
// initial values; a project save writes the table (filled from the definitions first when it
// never was); a project open reads it. app::SelectedFilePath is set for the file and emptied
// afterwards. Results as LoadDeviceSettings and PrdFileSave.
std::string ProjectDeviceFilePath(const std::string& folder);
std::int16_t CreateProjectDeviceFile(const std::string& folder);
std::int16_t SaveProjectDeviceFile(const std::string& folder);
bool OpenProjectDeviceFile(const std::string& folder);

void ResetDeviceFileState();

}  // namespace twr::project
