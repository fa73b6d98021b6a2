// Values the tuning and gain-search windows share with the menus that open them. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::tuning {

// Values of the tuning-mode digit that mean auto tuning (two kinds), manual tuning (two kinds)
// and tuning off; set by the tuning item of the Parameters menu per amplifier type.
struct TuningModeCodeSet {
    std::int16_t Auto1 = 0;
    std::int16_t Auto2 = 0;
    std::int16_t Manual = 0;
    std::int16_t Manual2 = 0;
    std::int16_t Off = 0;
};
extern TuningModeCodeSet TuningModeCodes;

// The control-mode digit read with the tuning mode (0 when not read).
extern std::int16_t ControlModeDigit;
// The mode code the open tuning window was opened with; 0 when no tuning window is open.
extern std::int16_t TuningWindowMode;
// Position (from 1) of the tuning-mode digit in the tuning mode's value text: 2, 3 or 4 by
// amplifier type; set by the main window's load.
extern std::int16_t TuningModeDigitPos;
// Name of the gain-search window activated last (each one writes its own name).
extern std::string GainSearchWindowName;
// While set, the gain-search run window closes itself when it is activated.
extern bool GainRunCloseRequest;
// Name of the robust-compensation window activated last.
extern std::string RobustWindowName;

void ResetTuningState();

}  // namespace twr::tuning
