// Values the tuning and gain-search windows share with the menus that open them. GUI thread only.
#pragma once
#include <array>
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

// The control-mode digit: the last character of the control-mode selection (0 to 7); 0 when not
// read, -1 after a read of the tuning set on a type without the selection.
extern std::int16_t ControlModeDigit;
// The mode code the open tuning window was opened with; 0 when no tuning window is open.
extern std::int16_t TuningWindowMode;
// Position (from 1) of the tuning-mode digit in the tuning mode's value text: 2, 3 or 4 by
// amplifier type; set by the main window's load.
extern std::int16_t TuningModeDigitPos;
// Name of the gain-search window activated last (each one writes its own name).
extern std::string GainSearchWindowName;
// While the gain-search run window is loaded (the map window then refuses to close).
extern bool GainRunWindowOpen;
// While set, the gain-search run window closes itself when it is activated.
extern bool GainRunCloseRequest;
// Name of the robust-compensation window activated last.
extern std::string RobustWindowName;

// 1 while the amplifier continuous-write mode is on (every validated edit of the tuning windows
// is written at once), else 0.
extern std::int16_t ContinuousWrite;
// The auto-tuning response level (read with the tuning set, set by the auto tuning window).
extern std::int16_t ResponseLevel;
// A gain switching or command filter change calls for a notice after the next write.
extern bool PendingChangeNotice;
// The write window wrote the tuning set to its end (cleared at each click of its buttons); the
// auto tuning window clears it at its write button and watches it.
extern bool TuningWriteDone;
// The differences the last verification found: the symbol of difference k at entry k, an empty
// entry after the last one, the abbreviation of k at entry k + kMismatchAbbrevOffset. Room for
// every item a verification compares.
inline constexpr int kMismatchCapacity = 34;
inline constexpr int kMismatchAbbrevOffset = kMismatchCapacity + 1;
extern std::array<std::string, kMismatchAbbrevOffset + kMismatchCapacity> MismatchList;
// The amplifier's own vibration-suppression or filter tuning was left running when its dialog
// closed; the tuning windows' monitor timer watches these.
extern bool VibrationTuningRunning;
extern bool FilterTuningRunning;
// The machine analyzer window was activated (the notch filter dialogs then draw into its graphs).
extern bool AnalyzerActive;
// Seconds between two reads of the load inertia ratio in the auto tuning window (single precision).
extern float InertiaReadInterval;

// What the robust-compensation window keeps between its openings (written when it closes,
// shown when it opens again): Mode is which of its three mode options (0, 1, 2) was chosen when it
// closed last (1 at program start); the texts and captions of its inputs and gain labels; the
// result values it restores at its first activation.
struct RobustSavedStateRecord {
    std::string RdKrCaption = "1";
    std::string KvgText = "1";
    std::string WlText = "100";
    std::string FilePath;
    std::int16_t Mode = 1;
    std::string Vg2Caption;
    std::string CompensatedVg2Caption;
    double H1 = 0, H2 = 0, F1 = 0, F2 = 0, Kgv = 0, Wlpf = 0;
};
extern RobustSavedStateRecord RobustSavedState;
// The start values (the main window's load and the folder's reset).
void ResetRobustSavedState();
// While the robust compensation's parameter window is loaded.
extern bool RobustParamWindowOpen;
// Set when the tuning window opens the parameter window; the parameter window clears it once it
// has filled its cells.
extern bool RobustParamRefresh;

void ResetTuningState();

}  // namespace twr::tuning
