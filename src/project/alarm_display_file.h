// Alarm-display files (extension "amo"): the up to twenty rows of the alarm-time monitor window
// (the name, value and unit of each monitor item the amplifier stored at its last alarm) kept in
// fixed 55-byte records, read back into the window, and printed. The routines work on the window
// through AlarmDisplayView, so that they run without it. GUI thread only.
#pragma once
#include <string>

namespace twr::project {

inline constexpr int kAlarmDisplayRows = 20;
inline constexpr int kAmoRecordLength = 55;

// What the file routines ask of the alarm-time monitor window: its rows (column 0 the item name
// `Label1`, 1 the value `Label2`, 2 the unit `Label3`) and its file labels (0 the caption line
// `Label5(0)`, 1 the file path `Label5(1)`).
class AlarmDisplayView {
public:
    virtual ~AlarmDisplayView() = default;
    virtual std::string RowText(int /*row*/, int /*column*/) const { return {}; }
    virtual void SetRowText(int /*row*/, int /*column*/, const std::string& /*text*/) {}
    virtual std::string FileLabel(int /*index*/) const { return {}; }
    virtual void SetFileLabel(int /*index*/, const std::string& /*text*/) {}
};

// True once AmoFileLoad has filled the window from a file; the window clears it when it loads.
extern bool AlarmDisplayLoaded;

// Reads app::SelectedFilePath into the rows: every row cleared first, record k into row k - 1
// (the value with the locale's decimal symbol). AlarmDisplayLoaded is set at the end of the file,
// also of an empty one. A run-time error (a 21st record has no row) shows "0039"; the rows read
// so far stay and AlarmDisplayLoaded keeps its value.
void AmoFileLoad(AlarmDisplayView& view);

// Writes the rows up to the last named one to app::SelectedFilePath (rows in between without a
// name as empty records, values with "." as the point). The file is replaced only once the new one
// is complete: it then holds exactly these records, and a failed write leaves the previous file
// as it was ("0012" for file errors, else "0039"). A window whose first row has no name writes
// nothing: "0009", and the file label is cleared. False when nothing was written.
bool AmoFileSave(AlarmDisplayView& view);

// Prints the rows on the program's printer: the file labels, the column headings of text block
// "1107", a rule, and one line per row up to the last named one. A printer's failure is raised.
void AmoPrint(const AlarmDisplayView& view);

void ResetAlarmDisplayState();

}  // namespace twr::project
