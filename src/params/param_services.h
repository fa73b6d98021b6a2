// Small routines the parameter windows and their neighbours share: a signed-integer check, the
// filter for typed parameter values, the text substitution of one amplifier variant, a timed
// wait, and the host-mode checks for uncommitted edits. GUI thread only.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace twr::params {

// 1 when one of the first n characters of the text is not a digit, a "-" in position 1 of a
// text of more than one character excepted; 0 when the text is a signed integer. n must not
// exceed the text's length (VbError 5).
std::int16_t IsNotSignedInteger(const std::string& text, std::int16_t n);

// Filters a typed value in place: upper case, then mode 0 keeps hexadecimal digits, mode 1 keeps
// digits, a "-" before anything else was kept and the first locale decimal symbol; any other
// mode keeps nothing. -1 (0 after a run-time error, the text then holds what was kept so far).
std::int16_t FilterValueText(std::string& text, std::int16_t& mode);

// For amplifier types 20 and 21 with sub-kind 2: the text with every pair of the word
// substitution table applied in order (case-insensitive). Other models, and in mode 1 the keys
// "1401", "1402", "1403", "1912" and "1913", get the text unchanged, as does a run-time error.
std::string ReplaceTextForUnit(const std::string& text, const std::string& key, std::int16_t mode);

// Waits the given seconds without serving the window messages (windows do not repaint
// meanwhile). Measured on a steady clock, so a wait is as long across midnight or a change of
// the system clock.
void WaitSeconds(float& seconds);
// The clock WaitSeconds reads (seconds), and the pause between its readings; tests replace them.
struct WaitClock {
    std::function<double()> now;
    std::function<void()> pause;
};
WaitClock& WaitClockSource();

// With a host tool attached and host-mode edits not committed: message "0367" and -1 (the caller
// refuses its action); otherwise 0 without a message.
std::int16_t CheckPendingEdit();

// After a host-mode edit was committed: rebuilds the project tree and caption with
// TreeRefreshing set (the tree switches no station meanwhile), then clears ParamsEdited.
void RefreshAfterParamEdit();

void ResetParamServices();

}  // namespace twr::params
