// The decisions of the positioning window, without windows: the entries kept between openings,
// the entry checks, the input and settings words and the travel text a move sends, the controls'
// states by the polled status, and the repeat's patterns, dwell and count.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace twr::testrun {

// The last entries of the positioning window in this run (empty at start): speed, time
// constant, travel, dwell, repeat count and the pattern index.
struct PosInputs {
    std::string speed, timeConstant, travel, dwell, repeatCount;
    int pattern = 0;
};
extern PosInputs PosLastInputs;

// The check of a speed, time-constant or travel entry: "0372" for an empty entry, "0014" for a
// character other than 0-9 or a value above max; empty when the entry is good.
std::string PosEntryMessage(const std::string& text, std::int32_t max);

// The dwell entry (seconds with one decimal, the locale's symbol): "0014" when it is empty, not a
// number, or its value to one decimal lies outside min..max; empty when it is good.
std::string DwellEntryMessage(const std::string& text, double min, double max);
// The dwell entry as seconds rounded to one decimal (0 for a text that is not a number).
double DwellEntryValue(const std::string& text);
// The dwell's interval in ms: a dwell of 0 waits 0.1 s.
int DwellIntervalMs(double seconds);
// Whether the poll must (re)arm the dwell timer: not when it runs with that interval already, so
// the dwell counts from the first idle status after a move.
bool DwellNeedsArming(bool timerEnabled, int timerInterval, int dwellMs);

// The word TestRun_SetDI gets for a move: the servo-on bit (field 1), with fields 2 and 3 when
// the extra inputs are on.
LONG PosInputWord(bool extraInputs);
// The settings word: "0", "1" when the travel counts command pulses (Option1(0)), "1" for the
// Z-phase option, "1" for direction 1.
std::string PosSettingsWord(bool commandPulses, bool zPhase, int direction);
// The travel as eight upper-case hexadecimal digits.
std::string PosTravelText(const std::string& travel);

// The controls' states for a polled status. `known` is false for a status the table does not
// name: every operation control disabled and the state text left as it is.
struct PosControlStates {
    bool known = false;
    bool directions = false, stop = false, resumeClear = false, entries = false;
    int stateText = 0;      // element of the window's texts for Label14 (0: unchanged)
    bool cyan = false;      // Label14 light cyan (else the button face)
    bool armDwell = false;  // the repeat waits in its dwell: arm it
};
PosControlStates PosControlsFor(const std::string& status, bool repeatRunning, bool pausedInDwell);

// The repeat's entries follow the window's entries and the repeat option; the count also the
// endless option.
struct RepeatEntryStates {
    bool pattern = false, dwell = false, endless = false, count = false;
};
RepeatEntryStates RepeatEntriesFor(bool entries, bool repeatOption, bool endless);

// Patterns 0 and 1 start with button 0, patterns 2 and 3 with button 1.
bool PatternAllowed(int pattern, int button);
// The direction of the move after one in `direction`: patterns 0 and 2 alternate.
int NextRepeatDirection(int pattern, int direction);
// The count shown runs 0 to 9999 and goes on at 0.
std::int32_t WrapRepeatCount(std::int32_t count);

// The default speed text of the window.
std::string PosDefaultSpeed(int amplifierType, int subKind);
// The text element (62 to 68) that names the default travel of a linear motor by the second
// character of its linear-encoder setting; 0 when that character is not "0" to "6".
int LinearTravelTextIndex(const std::string& setting);

void ResetPosOperation();

}  // namespace twr::testrun
