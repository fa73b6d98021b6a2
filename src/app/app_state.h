// Process-wide state of the start-up subsystem that many folders read: the installation values,
// the selected amplifier model and the run flags. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::app {

// The connection of the saved system settings.
struct ConnectDeviceSetting {
    std::int16_t device = 0;   // 0 serial, otherwise USB
    std::int16_t station = 0;  // station number / USB address
};

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (appState = {}).
struct AppState {
    // Installation values (set by Main from the registry).
    std::string DataFolder;    // the data folder, ending with "/"
    std::string LanguageCode;  // "US" or "JP"
    // The selected amplifier model (from the saved system settings).
    std::int16_t AmplifierType = 0;
    std::int16_t AmplifierSubKind = 0;
    // Shared scratch text that windows set just before a file operation.
    std::string ScratchText;
    // The rest of the saved system settings.
    std::int16_t BaudIndex = 0;
    bool BufferFlag = false;  // saved and matched in the index files as "1" / "0"
    std::int32_t StationFlag = 0;
    ConnectDeviceSetting ConnectDevice;
    std::int16_t SpecialFlag = 0;
    std::int16_t ExtUnitNumber = 0;
    bool RangeFlag = false;               // saved as "01" / "00": ranges and model name come from the amplifier
    std::int16_t SavedStationNumber = 0;  // the saved Station, preselects the station list
    std::string DefaultBlockSetting;      // default parameter-block word of the model
    // The operating system's family, set by GetOsKind: 0 the older family, 1 to 4 the NT family
    // by version (4 the newest). The print command and the analyzer's folder rights read it.
    std::int16_t OsKind = 0;
    // Title texts 1 and 2 of menuinf.dat (element 0 unused), filled by the main window's menu
    // load, which always empties text 1; the caption and the version window read them.
    std::array<std::string, 3> TitleText;
};
extern AppState appState;

// The record's members by their own names.
inline std::string& DataFolder = appState.DataFolder;
inline std::string& LanguageCode = appState.LanguageCode;
inline std::int16_t& AmplifierType = appState.AmplifierType;
inline std::int16_t& AmplifierSubKind = appState.AmplifierSubKind;
inline std::string& ScratchText = appState.ScratchText;
inline std::int16_t& BaudIndex = appState.BaudIndex;
inline bool& BufferFlag = appState.BufferFlag;
inline std::int32_t& StationFlag = appState.StationFlag;
inline ConnectDeviceSetting& ConnectDevice = appState.ConnectDevice;
inline std::int16_t& SpecialFlag = appState.SpecialFlag;
inline std::int16_t& ExtUnitNumber = appState.ExtUnitNumber;
inline bool& RangeFlag = appState.RangeFlag;
inline std::int16_t& SavedStationNumber = appState.SavedStationNumber;
inline std::string& DefaultBlockSetting = appState.DefaultBlockSetting;
inline std::int16_t& OsKind = appState.OsKind;
inline std::array<std::string, 3>& TitleText = appState.TitleText;

// Sets OsKind for the system the program runs on and returns it: always 4 here, the newest
// family (the print command's system print dialog; folder rights granted).
std::int16_t GetOsKind();

// A folder named in a data file, as a path: an absolute path is kept (one written on a Windows
// host, with a drive and backslashes, is normalised); any other is joined to DataFolder.
std::string JoinDataPath(const std::string& path);

// Puts every value of this header back to its state before the first start (tests start clean).
void ResetAppState();

}  // namespace twr::app
