#include "app/start_state.h"

namespace twr::app {

std::int16_t HostStartMode = 0;
std::string SpecialWorkFolder;

void ResetStartState() {
    HostStartMode = 0;
    SpecialWorkFolder.clear();
}

}  // namespace twr::app
