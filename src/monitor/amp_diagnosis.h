// The amplifier diagnosis: its pin tables (AmpChkPin.dat for the run window, AmpChkDetl.dat for
// the detail window), the status words the run window reads with each result and the detail
// window shows, and the decisions of both windows, without Qt.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::monitor {

// One pin table read: per place (record number - 1) the trimmed input and output names, and the
// bit number of the record's input and output in their words (-1 for a direction without a name).
struct PinTable {
    std::vector<std::string> InputPinNames, OutputPinNames;
    std::vector<std::int16_t> InputPinBits, OutputPinBits;
    std::size_t Places() const { return InputPinNames.size(); }
};

// The 39-byte record of a pin table: `BitNo` at bytes 1-2, `InputName` at 10-19, `OutputName`
// at 28-37, read in the installation's code page.
inline constexpr int kPinTableRecordLength = 39;

// Reads a pin table of the data folder ("AmpChkPin.dat", "AmpChkDetl.dat"): the record count is
// the file's length divided by 39 (a remainder is ignored). Raises VbError for a missing or empty
// table, and for a named record whose `BitNo` is not a number; the file is closed in every case.
PinTable ReadPinTable(const std::string& path);

// The status words of the last result the run window fetched (four hexadecimal digits each):
// raw "21"/"03" the inputs at places 12 and up with the extra item, "04" the inputs at places
// 0-11, "05" the outputs at places 0-11. Written by the run window, read by the detail window.
struct AmpDiagnosisState {
    std::string AmpChkWord03, AmpChkWord04, AmpChkWord05;
};
extern AmpDiagnosisState ampDiagnosisState;
inline std::string& AmpChkWord03 = ampDiagnosisState.AmpChkWord03;
inline std::string& AmpChkWord04 = ampDiagnosisState.AmpChkWord04;
inline std::string& AmpChkWord05 = ampDiagnosisState.AmpChkWord05;
void ResetAmpDiagnosisState();

// A status word's value: its text read as a hexadecimal number (empty: 0). Raises VbError 13 for
// a text that is not one.
LONG StatusWordValue(const std::string& text);
// Whether bit `bit` (0-31) of the word is set.
inline bool BitSet(LONG word, int bit) {
    return bit >= 0 && bit < 32 && ((static_cast<std::uint32_t>(word) >> bit) & 1u) != 0;
}

// The extra item's mask in AmpChkWord03 from the value text of parameter "2"/"22": 2 when it
// begins with "1", else 1.
std::int16_t ExtraItemMaskOf(const std::string& valueText);

// The verdict of one place for one result word.
enum class PlaceVerdict { None, Good, Bad };
// Each place's verdict for the result word of one direction: None for a place without a bit
// number (no name in that direction), Bad when its bit is set in the word.
std::vector<PlaceVerdict> JudgePlaces(const std::vector<std::int16_t>& bits, LONG word);

// The diagnosis run's timeout: a run is stopped on the first running tick after this many
// counted running ticks (30 s at 100 ms).
inline constexpr int kRunTickLimit = 300;

// The detail window's grid: named pins fill the rows one after another in file order, inputs at
// places 0-11, inputs at places 12 and up (at most five), and outputs at places 0-11, each with
// the state of its bit in its status word.
struct DetailRow {
    std::string name;
    bool on = false;
};
struct DetailGrid {
    std::vector<DetailRow> inputs, highInputs, outputs;
};
inline constexpr std::size_t kDetailRows = 12;
inline constexpr std::size_t kDetailHighRows = 5;
// Raises VbError 9 (subscript out of range) for more than five named inputs at places 12 and up,
// and VbError 13 for a status word that is not hexadecimal.
DetailGrid BuildDetailGrid(const PinTable& table, const std::string& word03, const std::string& word04,
                           const std::string& word05);

}  // namespace twr::monitor
