// Process-wide state of the start-up subsystem that many folders read: the installation values,
// the selected amplifier model and the run flags. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

// Installation values (set by Main from the registry).
extern std::string DataFolder;    // the data folder, ending with "/"
extern std::string LanguageCode;  // "US" or "JP"

// The selected amplifier model (from the saved system settings).
extern std::int16_t AmplifierType;
extern std::int16_t AmplifierSubKind;

// Shared scratch text that windows set just before a file operation.
extern std::string ScratchText;

// The rest of the saved system settings.
struct ConnectDeviceSetting {
    std::int16_t device = 0;   // 0 serial, otherwise USB
    std::int16_t station = 0;  // station number / USB address
};
extern std::int16_t BaudIndex;
extern std::int16_t BufferFlag;
extern std::int32_t StationFlag;
extern ConnectDeviceSetting ConnectDevice;
extern std::int16_t SpecialFlag;
// 1-based index of the special data set in use (its catalogue record; in a host start its position
// among the stations with a set); 0 while none is.
extern std::int16_t SpecialEntryIndex;
extern std::int16_t ExtUnitNumber;
extern std::int16_t RangeFlag;
extern std::int16_t SavedStationNumber;  // the saved Station, preselects the station list
extern std::string DefaultBlockSetting;  // default parameter-block word of the model

// A folder named in a data file, as a path: an absolute path is kept (one written on a Windows
// host, with a drive and backslashes, is normalised); any other is joined to DataFolder.
std::string JoinDataPath(const std::string& path);

// Puts every value of this header back to its state before the first start (tests start clean).
void ResetAppState();

}  // namespace twr::app
