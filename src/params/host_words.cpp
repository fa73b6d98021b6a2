/*
 * Converts the parameter words of host stations to value texts and back. Data flows from
 * paramet.idx to WordTableFileNames, from there to the one loaded word table, and that table
 * drives the conversion of app::SharedParamWords in place; StationLayout then maps list positions
 * to cells of MultiAxisParamTable. The word table is shared state that is replaced for each
 * station loaded, so it has to be selected before a station's words are converted. The helpers
 * raise VbError; the functions returning -1 or 0 report it and return 0, while ParamTextToWord and
 * ValuesToHostWords let it through to their caller.
 */
#include "params/host_words.h"

#include <cmath>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/param_io.h"
#include "params/param_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

std::array<ParamWordRecord, kParamWordEntries> ParamWordTable{};
std::int16_t ParamWordCount = 0;
std::array<std::string, 5> WordTableFileNames{};

namespace {

// The file name that LoadParamFileIndex reads at columns 90 to 109 has to lie inside this length.
constexpr int kParamIndexRecordLength = 111;
constexpr int kGroupRowsSearched = 11;  // rows 0 to 10 of ParamGroupTable

// For the error handlers: the number is still 0 when FreeFile itself failed, and it names no open
// file when Open failed or the file was closed before the error.
void CloseIfOpen(int file) {
    if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
}

bool IsHostOnlySymbol(const std::string& symbol) {
    const std::string prefix = text::Left(symbol, 2);
    return prefix == "PG" || prefix == "PH" || prefix == "PJ";
}

// Accepts upper case only, so callers convert with UCase first.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool AllHexDigits(const std::string& s) {
    // Without this test an empty text would pass the loop and count as a valid number.
    if (s.empty()) return false;
    for (char c : s) {
        if (!IsHexDigit(c)) return false;
    }
    return true;
}

// The digit of a one-character flag field; a non-digit is a run-time error of the conversion.
int FlagDigit(const std::string& field) {
    const std::string f = text::Trim(field);
    if (f.size() != 1 || f[0] < '0' || f[0] > '9') vb::RaiseVbError(vb::VbErrTypeMismatch);
    return f[0] - '0';
}

// The word-table entry of parameter `number` of the group whose GroupNo has the value `group`.
const ParamWordRecord& EntryOf(std::int16_t group, std::int16_t number) {
    // Adds up the parameter counts of the rows passed so far. With counts 20 and 30 in the first
    // two rows, parameter 5 of the third row's group is entry 50 + 5 - 1 = 54. Rows whose GroupNo
    // is blank or not numeric cannot match but still add their count, because the word table has
    // entries for them as well.
    int before = 0;
    for (int row = 0; row < kGroupRowsSearched; ++row) {
        const app::ParamGroupRecord& r = app::ParamGroupTable[static_cast<std::size_t>(row)];
        const std::string no = text::Trim(r.GroupNo);
        if (!no.empty() && vb::IsNumeric(no) && vb::Val(no) == group) {
            const int index = before + number - 1;
            // The limit is the size of the array, not the number of records loaded. An entry past
            // the loaded records has blank fields, which FlagDigit later refuses with a type
            // mismatch.
            if (number < 1 || index >= kParamWordEntries) vb::RaiseVbError(vb::VbErrSubscript);
            return ParamWordTable[static_cast<std::size_t>(index)];
        }
        before += app::LeadingNumber(r.ParamCount);
    }
    vb::RaiseVbError(vb::VbErrSubscript);
}

// The value text of one word by its entry.
std::string WordToText(const ParamWordRecord& entry, const std::string& word) {
    // A hexadecimal entry's word is its value text already and passes through unchanged and
    // unchecked.
    if (FlagDigit(entry.DecimalFlag) != 1) return word;
    std::string digits = text::UCase(text::Trim(word));
    if (digits.size() > 4 || !AllHexDigits(digits)) vb::RaiseVbError(vb::VbErrTypeMismatch);
    digits.insert(0, 4 - digits.size(), '0');
    const bool signedWord = text::Trim(entry.SignedFlag) == "1";
    const long raw = std::stol(digits, nullptr, 16);
    // Two's complement by hand: FF38 is 65336, which a signed entry turns into 65336 - 65536 =
    // -200, while an unsigned one keeps 65336.
    const long value = (signedWord && raw >= 0x8000) ? raw - 0x10000 : raw;
    std::string valueText = std::to_string(value);
    const int places = FlagDigit(entry.DecimalPlaces);
    if (places != 0) return app::InsertDecimalPoint(valueText, static_cast<std::int16_t>(places + 1));
    return valueText;
}

// The word of one value text by its entry.
std::string TextToWord(const ParamWordRecord& entry, const std::string& valueText) {
    const std::string trimmed = text::Trim(valueText);
    std::string word;
    if (FlagDigit(entry.DecimalFlag) == 1) {
        double value = 0;
        // VB number syntax also knows forms such as &H10; a decimal entry refuses any text with an
        // ampersand.
        if (!vb::TryParseNumber(trimmed, value) || trimmed.find("&") != std::string::npos) {
            vb::RaiseVbError(vb::VbErrTypeMismatch);
        }
        // 12.5 with one decimal place becomes 125 and then the word 007D. std::round takes halves
        // away from zero, so 0.25 with one place gives 3, not the 2 that VB's round-to-even would
        // give.
        const double scaled = std::round(value * std::pow(10.0, FlagDigit(entry.DecimalPlaces)));
        const bool signedWord = text::Trim(entry.SignedFlag) == "1";
        const double low = signedWord ? -32768.0 : 0.0;
        const double high = signedWord ? 32767.0 : 65535.0;
        // Written as a negated range test so that a value that is not a number fails too. It must
        // precede the cast, which is undefined for a double outside the 32-bit range.
        if (!(scaled >= low && scaled <= high)) vb::RaiseVbError(vb::VbErrOverflow);
        word = vb::Hex(static_cast<std::int32_t>(scaled));
    } else {
        word = text::UCase(trimmed);
        if (!AllHexDigits(word)) vb::RaiseVbError(vb::VbErrTypeMismatch);
        // Leading zeros beyond four digits carry nothing; a larger value does not fit the word.
        while (word.size() > 4 && word[0] == '0') word.erase(0, 1);
        if (word.size() > 4) vb::RaiseVbError(vb::VbErrOverflow);
    }
    if (word.size() < 4) word.insert(0, 4 - word.size(), '0');
    return word;
}

// Whether an entry takes a position in SharedParamWords.
bool TakesListPosition(const ParamWordRecord& entry) { return !IsHostOnlySymbol(entry.WordSymbol); }

// With a count of 0 the conversion loops would run no pass and report success on unconverted
// words; this turns that case into an error.
void RequireWordTable() {
    if (ParamWordCount <= 0) vb::RaiseVbError(vb::VbErrSubscript);
}

// Returns a reference so that the loops convert the entry in place. The check matters when a word
// table has more list entries than SharedParamWords has room for.
std::string& HostWordsListEntry(int k) {
    if (k < 0 || k >= app::kSharedParamWordCount) vb::RaiseVbError(vb::VbErrSubscript);
    return app::SharedParamWords[static_cast<std::size_t>(k)];
}

// The (slot, parameter index) of every position of a station's list, in list order.
struct StationCell {
    int slot;
    int index;
};
// Host-only groups take neither a slot number nor list positions, whereas a group with no
// parameters still takes a slot. Groups of 3 and 2 parameters with a host-only one between them
// give (0,0), (0,1), (0,2), (1,0), (1,1). This order has to agree with the word table's entries
// that are not host-only, since both sides meet only through the list position.
std::vector<StationCell> StationLayout() {
    std::vector<StationCell> cells;
    int slot = 0;
    for (int row = 0; row < kGroupRowsSearched; ++row) {
        const app::ParamGroupRecord& r = app::ParamGroupTable[static_cast<std::size_t>(row)];
        if (IsHostOnlyGroupName(r.GroupName)) continue;
        const int count = app::LeadingNumber(r.ParamCount);
        for (int n = 0; n < count; ++n) cells.push_back({slot, n});
        ++slot;
    }
    // Callers index SharedParamWords by cell number without a check of their own and rely on this
    // one.
    if (cells.size() > static_cast<std::size_t>(app::kSharedParamWordCount)) vb::RaiseVbError(vb::VbErrSubscript);
    return cells;
}

}  // namespace

std::int16_t LoadParamFileIndex() {
    int file = 0;
    try {
        // Works on a copy that replaces the global names only after the whole file was read, so an
        // error halfway leaves no mixture. Slots without a record keep their earlier name.
        std::array<std::string, 5> names = WordTableFileNames;
        file = vb::FreeFile();
        vb::Open(app::DataFolder + "paramet.idx", vb::OpenMode::Random, file, kParamIndexRecordLength,
                 vb::OpenAccess::Read);
        const std::int64_t count = vb::RecordCount(file);
        for (std::int64_t k = 1; k <= count; ++k) {
            const std::string r = vb::ReadRecordBytes(file, k);
            const std::string type = text::Trim(text::RecordField(r, 1, 2));
            const std::string subKind = text::RecordField(r, 4, 1);
            // Stays -1 for records of other types and for type 21 with an unknown sub-kind; these
            // are skipped. SelectParamWordTable differs here and falls back to slot 0.
            int slot = -1;
            if (type == "21") {
                if (subKind == "0")
                    slot = 0;
                else if (subKind == "1")
                    slot = 2;
                else if (subKind == "2")
                    slot = 3;
                else if (subKind == "3")
                    slot = 4;
            } else if (type == "22") {
                slot = 1;
            }
            if (slot >= 0) names[static_cast<std::size_t>(slot)] = text::RTrim(text::RecordField(r, 90, 20));
        }
        vb::Close(file);
        WordTableFileNames = names;
        return -1;
    } catch (const vb::VbError& e) {
        CloseIfOpen(file);
        app::ReportFileError(e);
        return 0;
    }
}

std::int16_t SelectParamWordTable(std::int16_t& listIndex) {
    const std::size_t at = static_cast<std::size_t>(listIndex);
    // The three lists are parallel, so the position must exist in all of them before any is read.
    if (listIndex < 0 || at >= app::HostStationList.size() || at >= app::HostStationTypes.size() ||
        at >= app::HostStationSubKinds.size()) {
        return 0;
    }
    const std::string type = text::Trim(app::HostStationTypes[at]);
    const std::string subKind = text::Trim(app::HostStationSubKinds[at]);
    int slot = 0;
    if (type == "22") {
        slot = 1;
    } else if (type == "21") {
        if (subKind == "1")
            slot = 2;
        else if (subKind == "2")
            slot = 3;
        else if (subKind == "3")
            slot = 4;
    }
    const std::string name = text::Trim(WordTableFileNames[static_cast<std::size_t>(slot)]);
    if (name.empty()) return 0;
    // The key lets LoadParamWordTable look for a special folder of this station.
    return LoadParamWordTable(name, text::Trim(app::HostStationList[at]));
}

std::int16_t LoadParamWordTable(const std::string& fileName, const std::string& stationKey) {
    int file = 0;
    try {
        std::string folder = app::DataFolder;
        if (app::SpecialSetActive) {
            // A station without a listed data set reads the standard tables.
            for (const app::SpecialStationEntry& e : app::SpecialStationTable) {
                // An entry with an empty folder does not end the search; a later entry with the
                // same key can still supply one.
                if (e.key == stationKey && !e.workFolder.empty()) {
                    folder = e.workFolder;
                    break;
                }
            }
        }
        file = vb::FreeFile();
        vb::Open(folder + fileName, vb::OpenMode::Random, file, kParamWordRecordLength, vb::OpenAccess::Read);
        const std::int64_t length = vb::Lof(file);
        // A last record without its line end still counts.
        const std::int64_t count = (length + kParamWordRecordLength - 1) / kParamWordRecordLength;
        if (count == 0) vb::RaiseVbError(vb::VbErrInputPastEnd);
        if (count > kParamWordFileRecords) vb::RaiseVbError(vb::VbErrSubscript);
        // Filled locally and moved into place after the file is closed, so that a read error keeps
        // the previous table and count as a matching pair. Entries past the last record stay
        // blank.
        std::array<ParamWordRecord, kParamWordEntries> table{};
        for (std::int64_t k = 1; k <= count; ++k) {
            const std::string r = vb::ReadRecordBytes(file, k);
            ParamWordRecord& e = table[static_cast<std::size_t>(k - 1)];
            e.WordSymbol = text::RecordField(r, 1, 4);
            e.DecimalFlag = text::RecordField(r, 6, 1);
            e.DecimalPlaces = text::RecordField(r, 8, 1);
            e.SignedFlag = text::RecordField(r, 10, 1);
            e.WordNote = text::RecordField(r, 12, 10);
        }
        vb::Close(file);
        ParamWordTable = std::move(table);
        ParamWordCount = static_cast<std::int16_t>(count);
        return -1;
    } catch (const vb::VbError& e) {
        CloseIfOpen(file);
        app::ReportFileError(e);
        return 0;
    }
}

std::int16_t WordToParamText(std::int16_t group, std::int16_t number, const std::string& word, std::string& valueText,
                             std::int32_t& formatCode) {
    try {
        const ParamWordRecord& entry = EntryOf(group, number);
        // Conversion and flag check both finish before valueText is assigned, and formatCode can
        // no longer fail once WordToText has accepted the same flag. That keeps the outputs
        // untouched on an error.
        const std::string text = WordToText(entry, word);
        formatCode = FlagDigit(entry.DecimalFlag);
        valueText = text;
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int32_t HostWordValueType(std::int32_t formatCode) { return formatCode == 1 ? 1 : 3; }

// There is no handler here, so an error reaches the caller, and word is assigned only after the
// conversion succeeded.
void ParamTextToWord(std::int16_t group, std::int16_t number, const std::string& valueText, std::string& word) {
    word = TextToWord(EntryOf(group, number), valueText);
}

// The index i walks the word table and k the shared list; they drift apart by one at each
// host-only entry, so if entry 2 is host-only, entry 3 belongs to position 2. It must run once per
// read: an unsigned decimal entry without places turns 0010 into 16, and a second pass would take
// 16 as hexadecimal and give 22.
std::int16_t HostWordsToValues() {
    try {
        RequireWordTable();
        int k = 0;
        for (int i = 0; i < ParamWordCount; ++i) {
            const ParamWordRecord& entry = ParamWordTable[static_cast<std::size_t>(i)];
            if (!TakesListPosition(entry)) continue;
            std::string& slot = HostWordsListEntry(k);
            slot = WordToText(entry, slot);
            ++k;
        }
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

// Mirrors the walk of HostWordsToValues and has to skip the same entries. An error partway leaves
// the earlier positions as words and the rest as value texts, so the list should not be used after
// a failure.
void ValuesToHostWords() {
    RequireWordTable();
    int k = 0;
    for (int i = 0; i < ParamWordCount; ++i) {
        const ParamWordRecord& entry = ParamWordTable[static_cast<std::size_t>(i)];
        if (!TakesListPosition(entry)) continue;
        std::string& slot = HostWordsListEntry(k);
        slot = TextToWord(entry, slot);
        ++k;
    }
}

// The station's own word table has to be loaded beforehand, as LoadHostParameters does, because
// the words are converted by whatever table is current. The shared list is overwritten even when a
// later step fails.
std::int16_t LoadStationParams(std::int16_t station) {
    if (app::ReadSharedParameterFile(station) == 0) return 0;
    if (HostWordsToValues() == 0) return 0;
    try {
        const std::vector<StationCell> cells = StationLayout();
        // Every target is checked before the first one changes.
        for (const StationCell& c : cells) MultiAxisParamTable.At(station - 1, c.slot, c.index);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            MultiAxisParamTable.At(station - 1, cells[k].slot, cells[k].index) = app::SharedParamWords[k];
        }
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t SaveStationParams(std::int16_t station) {
    // The station's own block first, so that the words after its parameters keep what it holds.
    if (app::ReadSharedParameterFile(station) == 0) return 0;
    try {
        const std::vector<StationCell> cells = StationLayout();
        for (std::size_t k = 0; k < cells.size(); ++k) {
            // Positions from cells.size() on are not assigned here.
            app::SharedParamWords[k] = MultiAxisParamTable.At(station - 1, cells[k].slot, cells[k].index);
        }
        ValuesToHostWords();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
    // Reached only when every conversion succeeded; a value that does not fit its word ends the
    // save before the write.
    return app::WriteSharedParameterFile(station);
}

std::int16_t LoadHostParameters() {
    // A missing index leaves the names as they are; the word tables then say what is missing.
    LoadParamFileIndex();
    for (std::size_t i = 0; i < app::HostStationList.size(); ++i) {
        const std::string key = text::Trim(app::HostStationList[i]);
        // A blank key marks a position without a station; it is skipped and does not end the list.
        if (key.empty()) continue;
        // The list position selects the word table, while the key's number selects the station:
        // key 5 at position 0 uses the types at position 0 and fills station index 4.
        auto listIndex = static_cast<std::int16_t>(i);
        if (SelectParamWordTable(listIndex) == 0) return 0;
        if (LoadStationParams(static_cast<std::int16_t>(vb::Val(key))) == 0) return 0;
    }
    // The loop leaves the table of the last station loaded, so position 0 is selected again. An
    // empty list or a slot without a file name makes this step, and with it the whole load, return
    // 0.
    std::int16_t first = 0;
    return SelectParamWordTable(first) == 0 ? 0 : -1;
}

// Table and count are cleared together; with the count at 0 the bulk conversions raise an error
// until a table is loaded again.
void ResetHostWords() {
    ParamWordTable = {};
    ParamWordCount = 0;
    WordTableFileNames = {};
}

// The first hook is added to a list and joins other subscribers, so calling this twice registers
// it twice; the remaining hooks are assigned and replace what was there.
void WireHostWords() {
    auto& hooks = app::Hooks();
    hooks.markParamDefsUnloaded.Add([] { app::ParamDefLoaded = false; });
    // The host's commit (command 1), one station of the host station list at a time.
    hooks.loadHostParameters = [] { return LoadHostParameters() != 0; };
    // The station arrives as text and is turned into its number; -1, the success result, becomes
    // true.
    hooks.saveStationParams = [](const std::string& station) {
        return SaveStationParams(static_cast<std::int16_t>(vb::Val(station))) == -1;
    };
    auto& seam = comm::Hooks();
    seam.wordToParamText = [](LONG group, LONG number, const std::string& word, std::string& valueText,
                              LONG& valueType) {
        // A local receives the display kind, so that valueType changes only after a successful
        // conversion and gets the translated type, not the raw flag.
        std::int32_t format = 0;
        if (WordToParamText(static_cast<std::int16_t>(group), static_cast<std::int16_t>(number), word, valueText,
                            format) != 0) {
            valueType = HostWordValueType(format);
        }
    };
    // Unlike the read direction this has no result to test: a VbError passes through the hook to
    // whoever called it.
    seam.paramTextToWord = [](LONG group, LONG number, const std::string& valueText, std::string& word) {
        ParamTextToWord(static_cast<std::int16_t>(group), static_cast<std::int16_t>(number), valueText, word);
    };
}

}  // namespace twr::params
