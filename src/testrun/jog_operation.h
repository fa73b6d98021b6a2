// The decisions of the JOG and motor-less operation windows, without windows: the speed and
// time-constant entries kept between openings, the range check of an entry, the test input words
// JOG sends, the controls' states by the polled status, the link flag of the window's unit and
// the window's raw-command block.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::testrun {

// The last speed and time-constant entries of the JOG window in this run (empty at start).
extern std::string JogSpeedText;
extern std::string JogTimeText;

// Whether an entry is out of range: a character other than 0-9, or a value below 0 or above max.
bool JogEntryOutOfRange(const std::string& text, std::int32_t max);

// The word TestRun_SetDI gets: the servo-on bit (field 1), the direction bit (field 4 for button
// 0, field 5 for button 1; direction -1 none) and fields 2 and 3 with the extra inputs.
LONG JogInputWord(int direction, bool extraInputs);
// The word sent when the window leaves: the servo-on bit alone when the input word holds it, else 0.
LONG JogLeaveWord(LONG inputWord);

// The controls' states for a polled status: "0000" ready, "0001" moving, anything else not ready.
// directions is empty when they keep their states (moving in hold mode).
struct JogControlStates {
    std::optional<bool> directions;
    bool stop = false;
    bool entries = false;  // both entries, Check1 and (where it follows) Check2
};
JogControlStates JogControlsFor(const std::string& status, bool holdMode);

// The link flag (0 to 5) that decides whether a closing test window of the selected unit leaves
// the test mode; -1 when the unit has none.
int TestWindowLinkSlot();

// Reads the window's block of the model's command table (from the record `key` while the key's
// first two characters go on) into `entries` entries. False when the table holds no such key or
// the block is longer (a run-time error, raised as VbError 9 with the entries read so far).
bool ReadTestCommandBlock(const std::string& key, std::vector<std::string>& entries);

void ResetJogOperation();

}  // namespace twr::testrun
