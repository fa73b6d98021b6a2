/*
 * Turns the JOG window's entries, buttons and polled status into plain values that need no window.
 * The input words are built from bit positions that Bit looks up in app::TestSignalBits, so
 * JogInputWord and JogLeaveWord agree on the servo-on bit. The only state kept here is the two
 * entry texts, which ResetJogOperation clears.
 */
#include "testrun/jog_operation.h"

#include <algorithm>
#include <cctype>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/start_state.h"
#include "app/start_tables.h"

namespace twr::testrun {

std::string JogSpeedText;
std::string JogTimeText;

namespace {

LONG Bit(int field) {
    return static_cast<LONG>(std::uint32_t{1} << (app::TestSignalBits[static_cast<std::size_t>(field)] & 31));
}

}  // namespace

bool JogEntryOutOfRange(const std::string& text, std::int32_t max) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    // Digits only: a long text is larger than any bound.
    const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    // Leading zeros are gone by now, so "0000000012" counts as two digits and "000" as none, which
    // reads as 0. The limit of nine digits also keeps std::stoll from overflowing.
    if (digits.size() > 9) return true;
    const long long value = digits.empty() ? 0 : std::stoll(digits);
    return value < 0 || value > max;
}

LONG JogInputWord(int direction, bool extraInputs) {
    LONG word = Bit(1);
    if (direction == 0) word |= Bit(4);
    if (direction == 1) word |= Bit(5);
    if (extraInputs) word |= Bit(2) | Bit(3);
    return word;
}

LONG JogLeaveWord(LONG inputWord) { return (inputWord & Bit(1)) != 0 ? Bit(1) : 0; }

JogControlStates JogControlsFor(const std::string& status, bool holdMode) {
    JogControlStates s;
    if (status == "0000") {
        s.directions = true;
        s.stop = false;
        s.entries = true;
    } else if (status == "0001") {
        if (!holdMode) s.directions = false;
        s.stop = true;
        s.entries = false;
    } else {
        s.directions = false;
        s.stop = false;
        s.entries = false;
    }
    return s;
}

int TestWindowLinkSlot() {
    if (app::HostStartMode == 0) return 0;
    if (app::HostStartMode != 1 && app::HostStartMode != 2) return -1;
    switch (app::AmplifierType) {
    case 21: {
        constexpr int kSlots[] = {0, 2, 3, 5};
        const int sub = app::AmplifierSubKind;
        // Sub kind 2 gives slot 3; the check keeps the index inside the four entries.
        return sub >= 0 && sub <= 3 ? kSlots[sub] : -1;
    }
    case 22: return 1;
    case 24: return 4;
    default: return -1;
    }
}

bool ReadTestCommandBlock(const std::string& key, std::vector<std::string>& entries) {
    // Cleared first, or entries left from an earlier read would make a missing key look found. The
    // caller sizes the vector; an empty one gives false.
    std::fill(entries.begin(), entries.end(), std::string());
    app::ReadCommandBlock(app::CommandTablePath(), key, entries);
    // A table without the key leaves the entries empty.
    return !entries.empty() && !entries[0].empty();
}

void ResetJogOperation() {
    JogSpeedText.clear();
    JogTimeText.clear();
}

}  // namespace twr::testrun
