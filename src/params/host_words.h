// Host mode: the 16-bit parameter words a host engineering tool keeps for every station, turned
// into the value texts of the parameter tables and back. A per-station-kind word table says for
// each parameter whether its word is a number (signed or not, with its decimal places) or a
// hexadecimal setting; "paramet.idx" names the word table of each station kind. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::params {

// One 23-byte record of a word-table file.
struct ParamWordRecord {
    std::string WordSymbol;     // columns 1-4; "PG", "PH", "PJ" in front: a host-only group
    std::string DecimalFlag;    // column 6: "1" a number shown in decimal, other digits hexadecimal
    std::string DecimalPlaces;  // column 8: digit 0-9
    std::string SignedFlag;     // column 10: "1" signed 16-bit
    std::string WordNote;       // columns 12-21, not interpreted
};
constexpr int kParamWordRecordLength = 23;
constexpr int kParamWordFileRecords = 357;  // a word-table file holds at most this many records
constexpr int kParamWordEntries = 358;

// Entry r - 1 is record r of the word table loaded last.
extern std::array<ParamWordRecord, kParamWordEntries> ParamWordTable;
// The number of records the loaded word table holds (0 before the first load); the bulk
// conversions walk these entries.
extern std::int16_t ParamWordCount;
// Word-table file names per station-kind slot: 0 type 21 sub-kind 0, 1 type 22, 2 to 4 type 21
// sub-kinds 1 to 3.
extern std::array<std::string, 5> WordTableFileNames;

// Fills WordTableFileNames from DataFolder + "paramet.idx" (file name 5 of the type 21 and 22
// records; a later record of a slot wins). -1; 0 after message "0012" or "0039", the names kept.
std::int16_t LoadParamFileIndex();

// Loads the word table of the station at listIndex of HostStationList (its type and sub-kind
// choose the slot; other types use slot 0). 0 without a message when the slot has no file name
// or the list has no such entry; otherwise the result of LoadParamWordTable.
std::int16_t SelectParamWordTable(std::int16_t& listIndex);

// Reads the word-table file from the station's special data-set folder (per-station special
// sets in use and one listed for stationKey), else from DataFolder. -1; 0 after message "0012"
// (file errors; a missing or empty file too) or "0039" (more than 357 records), the table kept.
std::int16_t LoadParamWordTable(const std::string& fileName, const std::string& stationKey);

// The value text of a parameter's word. group is the value of the group's GroupNo, number the
// parameter number (from 1), word four hexadecimal digits. formatCode receives the entry's
// DecimalFlag as a number. -1; 0 after message "0039" with the outputs untouched.
std::int16_t WordToParamText(std::int16_t group, std::int16_t number, const std::string& word, std::string& valueText,
                             std::int32_t& formatCode);

// The value type a parameter read reports for a word of this display kind (WordToParamText's
// formatCode), the same as the server reports on the direct route: 1 for a decimal entry, 3 for a
// hexadecimal one. The display kind of a hexadecimal entry is 0, which a read's caller would take
// for a parameter without a value.
std::int32_t HostWordValueType(std::int32_t formatCode);

// The word of a parameter's value text: a decimal entry is read as a number (the locale decimal
// symbol), scaled by ten to its decimal places with rounding and must fit the entry's signed or
// unsigned 16 bits; a negative value gives the eight digits of its 32-bit form. A hexadecimal
// entry must be hexadecimal digits of a value that fits 16 bits. Four digits at least, upper
// case. Raises VbError (13 not a number, 6 out of range, 9 no such entry) for the caller's handler.
void ParamTextToWord(std::int16_t group, std::int16_t number, const std::string& valueText, std::string& word);

// SharedParamWords from words to value texts in place: entry k belongs to the k-th entry of the
// word table that is not host-only. -1; 0 after message "0039" (entries already converted stay).
std::int16_t HostWordsToValues();
// SharedParamWords from value texts to words in place. Raises VbError like ParamTextToWord.
void ValuesToHostWords();

// Reads station `station` (1..32) of the shared image and spreads its values into
// MultiAxisParamTable (station index station - 1, slots counted over the groups that are not
// host-only). -1; 0 when the read or the conversion failed, MultiAxisParamTable then unchanged.
std::int16_t LoadStationParams(std::int16_t station);
// Gathers the station's values from MultiAxisParamTable, converts them and writes its block; the
// block's words after the station's parameters keep their contents. -1; 0 after the shared
// image's message or "0039".
std::int16_t SaveStationParams(std::int16_t station);
// The start-up's load of a host project's parameters (host-start mode 1): the word-table index,
// then for every station of HostStationList with a key, in list order, its word table and
// LoadStationParams; at the end the word table of list position 0. -1; 0 as soon as one of them
// failed (after its message), the stations loaded so far kept.
std::int16_t LoadHostParameters();

void ResetHostWords();

// The parameter folder's part of the wiring that needs no window (params::Wire() calls it; tests
// without windows call it alone): the host route's word conversions (WordToParamText,
// ParamTextToWord) in comm::Hooks() and the start-up's reset of the definition cache.
void WireHostWords();

}  // namespace twr::params
