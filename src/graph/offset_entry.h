// The small entry boxes beside the graph window's channel labels, without Qt: the key filter and
// the reading of a trace offset box, and the byte limit of the hardware-name box.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace twr::graph {

// A key of a box that takes signed whole numbers: digits, "-", Enter (13) and Backspace (8) pass;
// any other key is dropped (0).
int SignedDigitKeyFilter(int keyAscii);

// An offset box's text read against the channel's current offset: a text that is not a number
// reads "0"; a value outside -32768..32767 is held to the nearer limit (the box shows it); the
// offset is the value rounded half to even. `changed` is false when the value equals the current
// offset (nothing to redraw).
struct OffsetEntry {
    std::string text;
    std::int16_t value = 0;
    bool changed = false;
};
OffsetEntry ReadOffsetEntry(const std::string& text, std::int16_t current);

// The hardware name takes at most this many bytes in the system's ANSI code page.
inline constexpr std::size_t kHardNameBytes = 18;

}  // namespace twr::graph
