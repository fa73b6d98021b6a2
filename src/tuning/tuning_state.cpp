#include "tuning/tuning_state.h"

#include "app/startup.h"

namespace twr::tuning {

TuningModeCodeSet TuningModeCodes;
std::int16_t ControlModeDigit = 0;
std::int16_t TuningWindowMode = 0;
std::int16_t TuningModeDigitPos = 0;
std::string GainSearchWindowName;
bool GainRunCloseRequest = false;
std::string RobustWindowName;

void ResetTuningState() {
    TuningModeCodes = {};
    ControlModeDigit = 0;
    TuningWindowMode = 0;
    TuningModeDigitPos = 0;
    GainSearchWindowName.clear();
    GainRunCloseRequest = false;
    RobustWindowName.clear();
}

}  // namespace twr::tuning
