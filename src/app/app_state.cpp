#include "app/app_state.h"

namespace twr::app {

std::string DataFolder;
std::string LanguageCode;
std::int16_t AmplifierType = 0;
std::int16_t AmplifierSubKind = 0;
std::string ScratchText;

void ResetAppState() {
    DataFolder.clear();
    LanguageCode.clear();
    AmplifierType = 0;
    AmplifierSubKind = 0;
    ScratchText.clear();
}

}  // namespace twr::app
