/*
 * Reads the pin tables of the amplifier diagnosis and decides from hexadecimal status words which
 * pins are on or bad. StatusWordValue turns a word's text into bits, which BitSet tests against
 * the bit numbers that ReadPinTable stored per place. JudgePlaces yields verdicts and
 * BuildDetailGrid yields rows; both work on their arguments alone, while the last fetched words
 * are shared through ampDiagnosisState.
 */
#include "monitor/amp_diagnosis.h"

#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::monitor {

AmpDiagnosisState ampDiagnosisState;

// Assigns into the same object, so the header's references to its three strings stay bound and see
// empty text.
void ResetAmpDiagnosisState() { ampDiagnosisState = {}; }

PinTable ReadPinTable(const std::string& path) {
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, file, kPinTableRecordLength, vb::OpenAccess::Read);
        const std::int64_t records = vb::RecordCount(file);
        if (records <= 0) throw vb::VbError(vb::VbErrInputPastEnd, path + ": the pin table has no record");
        PinTable t;
        const auto n = static_cast<std::size_t>(records);
        t.InputPinNames.resize(n);
        t.OutputPinNames.resize(n);
        // JudgePlaces skips negative bit numbers, so the mark for "no name" must stay outside 0 to
        // 31.
        t.InputPinBits.assign(n, -1);
        t.OutputPinBits.assign(n, -1);
        for (std::size_t place = 0; place < n; ++place) {
            const std::string record = vb::ReadRecordBytes(file, static_cast<std::int64_t>(place) + 1);
            const std::string bitText = text::RecordField(record, 1, 2);
            t.InputPinNames[place] = text::Trim(text::RecordField(record, 10, 10));
            t.OutputPinNames[place] = text::Trim(text::RecordField(record, 28, 10));
            // The bit number is needed only by a record that names a pin.
            if (!t.InputPinNames[place].empty()) t.InputPinBits[place] = vb::CInt(bitText);
            if (!t.OutputPinNames[place].empty()) t.OutputPinBits[place] = vb::CInt(bitText);
        }
        vb::Close(file);
        return t;
    } catch (...) {
        // The number is 0 until FreeFile answers, and after a failed Open it may not be open, so
        // both are tested before closing.
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        throw;
    }
}

LONG StatusWordValue(const std::string& text) {
    const std::string t = text::Trim(text);
    if (t.empty()) return 0;
    // Eight digits fill the 32 bits; a ninth would push the first out of the value.
    if (t.size() > 8) throw vb::VbError(vb::VbErrOverflow);
    std::uint32_t value = 0;
    for (char c : t) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            throw vb::VbError(vb::VbErrTypeMismatch);
        // For "21" this gives 2, then 2 * 16 + 1 = 33, so bits 0 and 5 are set.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // "FFFFFFFF" becomes -1 here; BitSet goes back to unsigned, so bit 31 can still be tested.
    return static_cast<LONG>(value);
}

std::int16_t ExtraItemMaskOf(const std::string& valueText) { return !valueText.empty() && valueText[0] == '1' ? 2 : 1; }

std::vector<PlaceVerdict> JudgePlaces(const std::vector<std::int16_t>& bits, LONG word) {
    std::vector<PlaceVerdict> verdicts(bits.size(), PlaceVerdict::None);
    for (std::size_t p = 0; p < bits.size(); ++p) {
        if (bits[p] < 0) continue;
        // Word 5 with bits {0, 1, -1} gives Bad, Good, None.
        verdicts[p] = BitSet(word, bits[p]) ? PlaceVerdict::Bad : PlaceVerdict::Good;
    }
    return verdicts;
}

DetailGrid BuildDetailGrid(const PinTable& table, const std::string& word03, const std::string& word04,
                           const std::string& word05) {
    const LONG high = StatusWordValue(word03), low = StatusWordValue(word04), out = StatusWordValue(word05);
    DetailGrid g;
    for (std::size_t p = 0; p < table.Places(); ++p) {
        if (!table.InputPinNames[p].empty()) {
            if (p <= 11) {
                g.inputs.push_back({table.InputPinNames[p], BitSet(low, table.InputPinBits[p])});
            } else {
                // Tested before the row is added: five rows fit and the sixth raises.
                if (g.highInputs.size() == kDetailHighRows)
                    throw vb::VbError(vb::VbErrSubscript, "more than five inputs at places 12 and up");
                g.highInputs.push_back({table.InputPinNames[p], BitSet(high, table.InputPinBits[p])});
            }
        }
        // An output named at place 12 or later is left out without an error.
        if (p <= 11 && !table.OutputPinNames[p].empty())
            g.outputs.push_back({table.OutputPinNames[p], BitSet(out, table.OutputPinBits[p])});
    }
    return g;
}

}  // namespace twr::monitor
