/*
 * Turns the positioning window's entries, options and polled status into message numbers, words to
 * send and control states. The check functions return an empty string for a good entry, so a
 * caller checks first and converts afterwards. During a repeat, PosControlsFor tells when the
 * dwell is due, and DwellIntervalMs and DwellNeedsArming settle its timer. PosLastInputs is the
 * one state kept here between calls.
 */
#include "testrun/pos_operation.h"

#include <cmath>
#include <cstdio>

#include "app/start_tables.h"
#include "app/value_text.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::testrun {

PosInputs PosLastInputs;

namespace {

// The mask keeps the shift within 0-31, and the unsigned 1 lets bit 31 be set without signed
// overflow.
LONG PosOperationBit(int field) {
    return static_cast<LONG>(std::uint32_t{1} << (app::TestSignalBits[static_cast<std::size_t>(field)] & 31));
}

}  // namespace

std::string PosEntryMessage(const std::string& text, std::int32_t max) {
    if (text.empty()) return "0372";
    if (app::IsOutOfRange(text, 0, max) != 0) return "0014";
    return {};
}

double DwellEntryValue(const std::string& text) {
    double value = 0;
    if (!vb::TryParseNumber(text, value)) return 0;
    // Halves round away from zero: 1.25 becomes 12.5, then 13, then 1.3.
    return std::round(value * 10.0) / 10.0;
}

std::string DwellEntryMessage(const std::string& text, double min, double max) {
    double value = 0;
    if (text.empty() || !vb::TryParseNumber(text, value)) return "0014";
    const double rounded = DwellEntryValue(text);
    // The bounds are compared as the entry shows them, to one decimal.
    if (rounded < std::round(min * 10.0) / 10.0 - 1e-9 || rounded > max + 1e-9) return "0014";
    return {};
}

int DwellIntervalMs(double seconds) {
    if (seconds == 0) seconds = 0.1;
    // Rounding, not truncation, keeps a product just under a whole number from losing a
    // millisecond.
    return static_cast<int>(std::lround(seconds * 1000.0));
}

bool DwellNeedsArming(bool timerEnabled, int timerInterval, int dwellMs) {
    return !(timerEnabled && timerInterval == dwellMs);
}

LONG PosInputWord(bool extraInputs) {
    LONG word = PosOperationBit(1);
    if (extraInputs) word |= PosOperationBit(2) | PosOperationBit(3);
    return word;
}

std::string PosSettingsWord(bool commandPulses, bool zPhase, int direction) {
    std::string word = "0";
    word += commandPulses ? '1' : '0';
    word += zPhase ? '1' : '0';
    // A direction other than 1 gives "0"; command pulses without Z-phase in direction 1 give
    // "0101".
    word += direction == 1 ? '1' : '0';
    return word;
}

std::string PosTravelText(const std::string& travel) {
    char text[16];
    // Padded with zeros on the left: "1000" becomes "000003E8".
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(vb::Val(travel)));
    return text;
}

PosControlStates PosControlsFor(const std::string& status, bool repeatRunning, bool pausedInDwell) {
    PosControlStates s;
    s.known = true;
    // Status "0000" has three meanings, told apart by the order of the tests: no repeat running, a
    // repeat between moves, and a repeat paused in its dwell.
    if (status == "0000" && !repeatRunning) {
        s.directions = s.entries = true;
        s.stateText = 53;
    } else if (status == "0000" && !pausedInDwell) {
        s.stop = s.cyan = s.armDwell = true;
        s.stateText = 58;
    } else if (status == "0000") {
        s.resumeClear = true;
        s.stateText = 52;
    } else if (status == "0001") {
        s.stop = s.cyan = true;
        s.stateText = 51;
    } else if (status == "0002") {
        s.resumeClear = true;
        s.stateText = 52;
    } else if (status == "0003") {
        // The status is known but enables no control, unlike the idle case with the same text.
        s.stateText = 53;
    } else {
        s.known = false;
    }
    return s;
}

RepeatEntryStates RepeatEntriesFor(bool entries, bool repeatOption, bool endless) {
    RepeatEntryStates s;
    s.pattern = s.dwell = s.endless = entries && repeatOption;
    s.count = s.pattern && !endless;
    return s;
}

bool PatternAllowed(int pattern, int button) {
    if (button == 0) return pattern != 2 && pattern != 3;
    return pattern != 0 && pattern != 1;
}

// The flip 1 - direction relies on directions being 0 or 1.
int NextRepeatDirection(int pattern, int direction) { return pattern == 0 || pattern == 2 ? 1 - direction : direction; }

std::int32_t WrapRepeatCount(std::int32_t count) { return count == 10000 ? 0 : count; }

std::string PosDefaultSpeed(int amplifierType, int subKind) {
    if ((amplifierType == 20 || amplifierType == 21) && subKind == 2) return "10";
    if (subKind == 3) return "20";
    return "200";
}

int LinearTravelTextIndex(const std::string& setting) {
    const std::string trimmed = text::Trim(setting);
    if (trimmed.size() < 2 || trimmed[1] < '0' || trimmed[1] > '6') return 0;
    // A setting of "13" has '3' as its second character and gives 65.
    return 62 + (trimmed[1] - '0');
}

void ResetPosOperation() { PosLastInputs = {}; }

}  // namespace twr::testrun
