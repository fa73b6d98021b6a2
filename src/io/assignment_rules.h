// The rules of editing the pin board by drag and drop, without its labels: which pin group a
// function label array belongs to, which function may go where, and the duplicate scan.
// GUI thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "io/device_tables.h"
#include "platform/wintypes.h"

namespace twr::io {

// The code arrays of the board (one code per pin).
enum class CodeArray { DiFnc3, DiFnc2, DiFnc1, DoFnc, DiFnc_UNT, DoFnc_UNT };

// What a drop on a function label array works with: its code array, the partner group that
// shares its kind of signal (none for the second and third amplifier input columns), the
// partner's pin-name array, the list part its caption shows (1 to 3; the amplifier outputs show
// all three on their three labels), and whether it is an output and a unit group.
struct DropGroup {
    CodeArray codes;
    std::optional<CodeArray> partner;
    std::string partnerPins;
    int listPart = 1;
    bool output = false;
    bool unit = false;
};
// The group of one of the eight function label arrays ("Label9" ... "Label31"); none for another.
std::optional<DropGroup> DropGroupOf(const std::string& labelArray);

// Whether a function dragged from the list's label array `sourceName` is of the wrong kind for
// the label array: an input function ("Label1") on an output label, any other on an input label.
bool WrongKindOfFunction(const std::string& sourceName, const std::string& labelArray);

// The first of the first `count` pins whose code (trimmed) is `code`; -1 when none holds it. A
// count past the codes is the run-time error of an index outside an array.
LONG HoldingPin(const std::vector<std::string>& codes, LONG count, const std::string& code);

// The first row whose trimmed code is `code` (compared as texts); -1 when none.
int FirstRowWithCode(const std::vector<DeviceRow>& rows, const std::string& code);

}  // namespace twr::io
