// The analyzer window's set-up and start: the checks of its entries, the check that the
// amplifier's setting allows a measurement, the start that writes the excitation settings,
// prepares the filter switch parameter and puts the amplifier into the analyzer's test mode 6,
// and the read of the parameters stored with a measurement. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::analyzer {

// What the start and the entry checks ask of the analyzer window while they run.
class AnalyzerStartView {
public:
    virtual ~AnalyzerStartView() = default;
    // The text of an entry: "Text1" with index 0 (torque) or 1 (stroke limit), "Text2" (unit
    // coefficient, index -1).
    virtual std::string EntryText(const std::string& /*name*/, int /*index*/) const { return {}; }
    // A refused entry: its whole text selected and the focus on it when it can take it.
    virtual void SelectRefusedEntry(const std::string& /*name*/, int /*index*/) {}
    // A run, caution or measurement window is open: it takes the focus (true) and the start stops.
    virtual bool FocusOpenRunWindow() { return false; }
    virtual void SwitchOverlayOff() {}
    virtual void ShowMarkerPanel() {}  // the marker-frequency tab in front
    virtual bool VerticalAxisChosen() const { return false; }
    virtual void Beep() {}
    virtual bool RandomChosen() const { return false; }
    // The measured signals the option buttons choose: CH1 0 or 1, CH2 3, 9, 5 or 6.
    virtual std::int32_t Ch1Code() const { return 0; }
    virtual std::int32_t Ch2Code() const { return 3; }
    virtual void ShowAmplifierName(const std::string& /*name*/) {}
    virtual void ShowOffline() {}
    virtual void OpenRunDialog() {}
};

// The window's own values the start uses.
struct AnalyzerSetupFields {
    std::int32_t torqueMax = 100;
    std::int32_t strokeMax = 1000;
    bool nameRead = false;
    // Entries 0 to 5 of block "49"; 3 and 4 go to the test-mode entry.
    std::vector<std::string> commandEntries;
};

// Whether the text of entry `name` (with `index`, -1 for a single control) is refused: a
// control of an array by IsOutOfRange; "Text2" tenfold, so that at most one decimal passes;
// "Text3" and "Text4" by IsOutOfRangeReal; others by IsOutOfRange.
bool EntryRefused(const std::string& name, int index, const std::string& text, std::int32_t min, std::int32_t max);

// Checks an entry of the window: 0 accepted; 1 refused after "0014", the entry selected.
std::int16_t InputChk(AnalyzerStartView& view, const std::string& name, int index, std::int32_t min, std::int32_t max);

// Reads the setting row 1 names and compares it with the values the amplifier type allows:
// 1 allowed, 0 refused ("0171"), 2 the read failed (reported).
std::int16_t ChkAnalyzerMode();

// Reads the amplifier's name once per window: false after a reported failure.
bool GetAmpName(AnalyzerStartView& view, AnalyzerSetupFields& fields);

// Checks the entries and sends torque and stroke limit: 1 when an entry was refused or a call
// failed (reported), 0 when both were sent.
std::int16_t Datawrite(AnalyzerStartView& view, const AnalyzerSetupFields& fields);

// The start button: checks, set-up writes, the filter switch prepared, test mode 6, then the run
// dialog. Every ending short of the run dialog gives the filter switch its value back; offline,
// "0221" and the offline display.
void StartAnalyzer(AnalyzerStartView& view, AnalyzerSetupFields& fields);

// A file dropped on a graph: the first path into SelectedFilePath, refused with "0131" when it
// names something that is neither a regular file nor a folder (a named pipe, a device), before
// anything opens it; then the path checks of an analyzer file (busy while the measurement window
// is open). True when the file may be read.
bool CheckDroppedFile(const std::vector<std::string>& paths, bool busy);

// Reads rows 4 to 13 of the analyzer list in one read into AnalyzerParamText. callFlag nonzero
// (the parameter-list button) accepts a warning; 0 (after a measurement) only a clean read.
bool KsnPr(std::int16_t callFlag);

}  // namespace twr::analyzer
