// The machine simulator's operation pattern and its file (extension "ptn"): up to ten moves of
// six values each and the flag that says the pattern table passed its check. The file is the
// comma-separated quoted form, ten lines of six fields and an eleventh with the flag, numbers
// with "." as the point whatever the user's locale. GUI thread only.
#pragma once
#include <array>
#include <cstdint>

namespace twr::project {

// Rows 0 to 9 are moves 1 to 10 (row 10 is not used). Columns: 0 a value the file carries and
// nothing else sets, 1 command speed (r/min, signed), 2 acceleration time, 3 constant-speed time,
// 4 deceleration time, 5 dwell time (s).
inline constexpr int kPatternRows = 11;
inline constexpr int kPatternMoves = 10;
inline constexpr int kPatternColumns = 6;
using PatternTable = std::array<std::array<double, kPatternColumns>, kPatternRows>;

// The values the pattern window's boxes take in columns 1 to 5 (an empty box, 0, besides);
// column 0 holds any number.
struct PatternColumnRange {
    double low;
    double high;
};
inline constexpr std::array<PatternColumnRange, kPatternColumns> kPatternColumnRanges = {{
    {-1.7976931348623157e308, 1.7976931348623157e308},
    {-9999.999, 9999.999},
    {0.001, 999.999},
    {0, 999.999},
    {0.001, 999.999},
    {0, 999.999},
}};

struct PatternState {
    PatternTable SimPattern{};
    bool SimPatternChecked = false;  // 0 or 1 in the file
};
extern PatternState patternState;

inline PatternTable& SimPattern = patternState.SimPattern;
inline bool& SimPatternChecked = patternState.SimPatternChecked;

// Writes rows 0 to 9 of SimPattern and SimPatternChecked to app::SelectedFilePath. The file is
// replaced only after it was written whole: a failed write leaves the previous file as it was.
// False after "0012" (file errors) or "0039".
bool PtnFileSave();

// Reads app::SelectedFilePath into SimPattern (rows 0 to 9, all six columns) and
// SimPatternChecked. The fields are counted, not the lines; each is a number in the file form
// ("." as the point) within its column's range or 0; the flag is rounded to a whole number. Both
// change only when the whole file was read: after "0012" (file errors, a file that ends early) or
// "0039" (a field that is not a number or out of its range) they keep what they held and the
// result is false. What PtnFileSave writes reads back to the same values.
bool PtnFileLoad();

void ResetPatternState();

}  // namespace twr::project
