// The decisions of the manual and the auto tuning windows, without a window: which controls the
// control-mode digit and the amplifier type disable, what a read's tuning mode asks of the
// window, the VIC spinner's correction, the next tuning-mode text of the auto window's mode
// button, and the response level's picture. GUI thread only (they read no shared state).
#pragma once
#include <cstdint>
#include <string>

#include "tuning/tuning_state.h"

namespace twr::tuning {

// The manual window's gain rows the control-mode digit disables: 2 or 3 the PG2 row, 4 all five
// rows (with the variable-gain box and the command filter button).
struct ManualRowsDisabled {
    bool pg2 = false;
    bool all = false;
};
ManualRowsDisabled ManualWindowDisabledRows(std::int16_t controlModeDigit);

// The auto window's gain adjustment and inertia sections (with the mode and command filter
// buttons) are disabled on types 10, 12, 20 and 25 with control-mode digit 4.
bool AutoWindowSectionsDisabled(std::int16_t amplifierType, std::int16_t controlModeDigit);

// The numeric value of the one character at `position` (from 1) of a tuning-mode text; -1 when
// it is not a digit or the text is shorter.
std::int16_t ModeDigitAt(const std::string& text, std::int16_t position);

// What a read's tuning mode asks of a tuning window.
enum class ModeAction {
    Stay,      // the window stays as it is
    Reopen,    // the Parameters menu's tuning item replaces it by the window of the mode
    NoWindow,  // message "0258", the window unloads
};
ModeAction ManualWindowModeAction(std::int16_t mode, const TuningModeCodeSet& codes);
ModeAction AutoWindowModeAction(std::int16_t mode, const TuningModeCodeSet& codes);

// The VIC spinner's correction after a step: the box shows `shown` (the spinner's new value),
// `last` is the last VIC value seen, `minimum` the item's minimum. The value the box shows next.
double VicStepValue(double shown, double last, double minimum);

// The auto window's mode switch: the tuning-mode text with the digit at `position` turned from
// auto mode 1 to auto mode 2 or from anything else to auto mode 1 (the characters around it
// kept); `newCode` the code switched to.
std::string NextAutoModeText(const std::string& text, std::int16_t position, const TuningModeCodeSet& codes,
                             std::int16_t& newCode);

// The highest response level of the type: 15 below type 20, 16 on type 25, 32 on the others.
std::int16_t MaxResponseLevel(std::int16_t amplifierType);

// The response level's picture file: "13m" on type 25, "12m" on the others, the level as two
// digits, ".bmp" ("12m07.bmp"); level 0 is the offline picture.
std::string LevelPictureName(std::int16_t amplifierType, std::int16_t level);

// The sampling interval dialog's text cut to one decimal: everything after the first character
// behind the locale decimal symbol is dropped ("12.345" -> "12.3"); a text without the symbol
// stays as it is.
std::string CutToOneDecimal(const std::string& text);
// The interval the dialog stores for a typed text: a plain decimal number (no exponent, no "&H" or
// "&O" form), cut to one decimal, greater than 0 and less than 65 seconds. False for any other text.
bool CheckInertiaReadInterval(const std::string& text, float& interval);

}  // namespace twr::tuning
