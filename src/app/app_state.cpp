#include "app/app_state.h"

#include "platform/text/path_util.h"

namespace twr::app {

std::string DataFolder;
std::string LanguageCode;
std::int16_t AmplifierType = 0;
std::int16_t AmplifierSubKind = 0;
std::string ScratchText;

std::int16_t BaudIndex = 0;
std::int16_t BufferFlag = 0;
std::int32_t StationFlag = 0;
ConnectDeviceSetting ConnectDevice;
std::int16_t SpecialFlag = 0;
std::int16_t SpecialEntryIndex = 0;
std::int16_t ExtUnitNumber = 0;
std::int16_t RangeFlag = 0;
std::int16_t SavedStationNumber = 0;
std::string DefaultBlockSetting;

void ResetAppState() {
    BaudIndex = 0;
    BufferFlag = 0;
    StationFlag = 0;
    ConnectDevice = {};
    SpecialFlag = 0;
    SpecialEntryIndex = 0;
    ExtUnitNumber = 0;
    RangeFlag = 0;
    SavedStationNumber = 0;
    DefaultBlockSetting.clear();
    DataFolder.clear();
    LanguageCode.clear();
    AmplifierType = 0;
    AmplifierSubKind = 0;
    ScratchText.clear();
}

std::string JoinDataPath(const std::string& path) {
    if (path.find(':') != std::string::npos || (!path.empty() && (path.front() == '/' || path.front() == '\\'))) {
        return text::NormalizePath(path);
    }
    return text::JoinPath(DataFolder, path);
}

}  // namespace twr::app
