/*
 * Reads the fixed-length index files of the data folder and keeps the file names, tables and
 * numbers that belong to the selected amplifier model. LoadModelTables runs the readers in a fixed
 * order, because later ones use what earlier ones stored: the unit type chosen first decides which
 * unit display file and how many device parameter ranges are taken. Records are matched by a key
 * of type, sub-kind and buffer flag, and depending on the index the first or the last match
 * counts. Results go to shared program state, not to return values, so a reader that finds no
 * match may leave an earlier value standing. Read errors travel as VbError up to LoadModelTables,
 * which turns them into a return code.
 */
#include "app/model_tables.h"

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/setting_entries.h"
#include "app/start_state.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

ModelTables modelTables;

namespace {

using text::RecordField;
using text::RTrim;
using text::Trim;

// A numbered file opened for reading, closed again when the reader leaves (also on an error).
class NumberedFile {
public:
    // The number is taken before the open. If Open throws, the object was never completed and its
    // destructor does not run, so nothing is closed for a file that did not open.
    NumberedFile(const std::string& path, vb::OpenMode mode, int recordLength = 0) : number_(vb::FreeFile()) {
        vb::Open(path, mode, number_, recordLength, vb::OpenAccess::Read);
    }
    // Runs during unwinding too, so a reader that throws has given its number back before the
    // catch block in LoadModelTables is entered. The test skips a number that is already closed.
    ~NumberedFile() {
        if (vb::IsFileOpen(number_)) vb::Close(number_);
    }
    // A copy would hold the same number, and the first of the two to die would close the file
    // under the other.
    NumberedFile(const NumberedFile&) = delete;
    NumberedFile& operator=(const NumberedFile&) = delete;
    int Number() const { return number_; }

private:
    int number_;
};

// Every whole record of a random-access index file, as code-page bytes.
std::vector<std::string> ReadRecords(const std::string& path, int recordLength) {
    // The file stays open until the list is complete. Callers get the bytes in memory, so no file
    // of this function is open while they interpret records or open further files.
    NumberedFile file(path, vb::OpenMode::Random, recordLength);
    const std::int64_t count = vb::RecordCount(file.Number());
    std::vector<std::string> records;
    records.reserve(static_cast<std::size_t>(count));
    // Record numbers start at 1, while the returned vector starts at 0: record 1 becomes element
    // 0.
    for (std::int64_t r = 1; r <= count; ++r) records.push_back(vb::ReadRecordBytes(file.Number(), r));
    return records;
}

// The model key of an index record: columns 1-2, 4 and 6 by value.
struct RecordKey {
    // Held as numbers so that blank padding in the columns does not matter: " 5" and "5 " both
    // give 5.
    std::int32_t type;
    std::int32_t subKind;
    std::int32_t buffer;
};
// Columns without a leading digit count as 0, so a blank buffer column means buffer 0.
RecordKey KeyOf(const std::string& record) {
    return {LeadingNumber(RecordField(record, 1, 2)), LeadingNumber(RecordField(record, 4, 1)),
            LeadingNumber(RecordField(record, 6, 1))};
}
// The buffer flag is reduced to 1 or 0 before the comparison, so a record with any other digit in
// column 6 matches no model.
bool IsModelRecord(const RecordKey& k) {
    return k.type == AmplifierType && k.subKind == AmplifierSubKind && k.buffer == (BufferFlag ? 1 : 0);
}

// Host unit slots: 21/0, 21/1, 21/2, 21/3, 22/0, 24/0.
constexpr std::array<std::pair<int, int>, kHostSlotCount> kHostSlots = {
    {{21, 0}, {21, 1}, {21, 2}, {21, 3}, {22, 0}, {24, 0}}};

bool IsType12Or13() { return AmplifierType == 12 || AmplifierType == 13; }
bool IsType20To25() { return AmplifierType >= 20 && AmplifierType <= 25; }

// For fields that must hold a number. Unlike LeadingNumber, which reads a field without digits as
// 0, it leaves the judgement to the CInt conversion.
std::int16_t ToInteger(const std::string& textValue) { return vb::CInt(std::string_view(textValue)); }

}  // namespace

// Fills the table by position, record 1 into row 0, and returns the record count. Rows beyond the
// file's end keep their earlier contents.
int ReadParamBlockFile() {
    const std::vector<std::string> records = ReadRecords(DataFolder + ParamBlockFile, 33);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // More records than the table has rows is a subscript error, raised only after the rows
        // that fit have been written.
        if (i >= ParamBlockTable.size()) throw vb::VbError(vb::VbErrSubscript);
        const std::string& r = records[i];
        ParamBlockRecord& b = ParamBlockTable[i];
        b.BlockCode = RecordField(r, 1, 4);
        b.Reserved1 = RecordField(r, 5, 1);
        b.Offered = RecordField(r, 6, 1);
        b.Reserved2 = RecordField(r, 7, 1);
        b.GroupCountInBlock = RecordField(r, 8, 2);
        // Eleven two-byte group numbers lie side by side: g = 0 is columns 10-11, g = 10 is
        // columns 30-31.
        for (int g = 0; g < 11; ++g) b.BlockGroups[g] = RecordField(r, 10 + 2 * g, 2);
    }
    return static_cast<int>(records.size());
}

// Needs the block table of the same model, because the group count is taken from there.
// ReadParameterIndex therefore reads the block file first.
void ReadParamGroupFile(std::int16_t atStartUp) {
    // The data folder is used only when both conditions hold, a start-up call and a host start
    // mode other than 0. In other cases the group file comes from the special work folder.
    const std::string folder = (atStartUp == 1 && HostStartMode != 0) ? DataFolder : SpecialWorkFolder;
    const std::vector<std::string> records = ReadRecords(folder + ParamGroupFile, 40);
    const std::string countBlock = GroupCountBlockCode();
    std::size_t entry = 0;
    for (const std::string& r : records) {
        if (entry >= ParamGroupTable.size()) throw vb::VbError(vb::VbErrSubscript);
        ParamGroupRecord& g = ParamGroupTable[entry];
        g.GroupNo = RecordField(r, 1, 2);
        g.GroupName = RecordField(r, 3, 3);
        g.DefStart = RecordField(r, 6, 4);
        g.ParamCount = RecordField(r, 10, 4);
        // substr counts from 0, so this is columns 14 to 38. The bytes are kept as they are,
        // without trimming.
        g.TitleBytes = r.substr(13, 25);
        // Group and block rows are paired by the same index. When the block row at this index
        // carries the code from GroupCountBlockCode, its count field becomes ParamGroupCount.
        // After a group without parameters the index stands still, so the same block row is tested
        // again.
        if (entry < ParamBlockTable.size() && Trim(ParamBlockTable[entry].BlockCode) == countBlock) {
            ParamGroupCount = ToInteger(ParamBlockTable[entry].GroupCountInBlock);
        }
        // A group with no parameters takes no row: the next record overwrites it.
        if (Trim(g.ParamCount) != "0") ++entry;
    }
}

bool IsHostOnlyGroupName(const std::string& groupName) {
    const std::string name = text::Trim(groupName);
    return name == "PG" || name == "PH" || name == "PJ";
}

// Skips leading blanks, then reads digits up to the first other character. "12A" gives 12, while
// "**" and an empty field give 0; a sign is not accepted and also gives 0.
std::int32_t LeadingNumber(const std::string& field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    std::int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // The test follows each digit, so the 64-bit value cannot itself overflow: it is at most
        // INT32_MAX before the next multiplication by ten.
        if (value > INT32_MAX) throw vb::VbError(vb::VbErrOverflow);
    }
    return static_cast<std::int32_t>(value);
}

std::string GroupCountBlockCode() { return AmplifierType == 25 ? "ABC" : "ABCD"; }

void ReadUnitTypeTable() {
    const std::vector<std::string> records = ReadRecords(DataFolder + "UnitTypeLst.dat", 77);
    UnitTypeTable.clear();
    for (const std::string& r : records) {
        UnitTypeRecord u;
        u.unitNumber = RecordField(r, 1, 2);
        u.unitTypeCode = RecordField(r, 5, 2);
        u.optionCardName = RecordField(r, 11, 20);
        u.unitDisplayName = RecordField(r, 32, 20);
        u.furtherCardCount = RecordField(r, 53, 2);
        u.furtherCardName = RecordField(r, 56, 20);
        UnitTypeTable.push_back(u);
        // If no record carries ExtUnitNumber, ExtUnitType and CurrentUnitRecord keep what they
        // held before.
        if (vb::Val(text::Replace(u.unitNumber, " ", "")) == ExtUnitNumber) {
            ExtUnitType = static_cast<std::int32_t>(vb::Val(u.unitTypeCode));
            CurrentUnitRecord = u;  // the last such record wins
        }
    }
}

// Takes the file names from the first record of the current model. For types 20 to 25 it also
// loads the block and group tables at once, since their names come from the same record. Without a
// matching record the names stay as they were, which is why LoadModelTables clears them
// beforehand.
void ReadParameterIndex(std::int16_t atStartUp) {
    const std::vector<std::string> records = ReadRecords(DataFolder + "paramet.idx", 111);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& r = records[i];
        if (!IsModelRecord(KeyOf(r))) continue;
        // These types use a pair of neighbouring records: "I" names the alternative file and "D"
        // the main one. If record 4 matches and holds "I", record 5 is read as its partner by its
        // letter alone, without a second key test. A match that is already "D" gives just the main
        // name.
        if (IsType12Or13()) {
            std::size_t at = i;
            if (RecordField(records[at], 8, 1) == "I") {
                ParamDefFileI = RTrim(RecordField(records[at], 10, 20));
                ++at;
            }
            if (at < records.size() && RecordField(records[at], 8, 1) == "D") {
                ParamDefFile = RTrim(RecordField(records[at], 10, 20));
            }
            return;
        }
        ParamDefFileI.clear();
        ParamDefFile = RTrim(RecordField(r, 10, 20));
        if (IsType20To25()) {
            ParamGroupFile = RTrim(RecordField(r, 30, 20));
            ParamBlockFile = RTrim(RecordField(r, 50, 20));
            BasicSettingsFile = RTrim(RecordField(r, 70, 20));
            // The order matters: the group reader looks up its count in the block table filled
            // here.
            ReadParamBlockFile();
            ReadParamGroupFile(atStartUp);
        }
        return;  // the first model record is used
    }
}

void ReadMonitorIndexes() {
    MonitorItemFileI.clear();
    MonitorItemFile.clear();
    HostMonitorItemFile.clear();
    IoDisplayFile.clear();
    const std::vector<std::string> records = ReadRecords(DataFolder + "monitor.idx", 80);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& r = records[i];
        const RecordKey key = KeyOf(r);
        if (HostStartMode != 0) {
            // Only the first five slots have a special settings file, so 24/0 is left out. The
            // buffer column is not tested, and a later record for the same slot replaces an
            // earlier one.
            for (int s = 0; s < 5; ++s) {
                if (key.type != kHostSlots[s].first || key.subKind != kHostSlots[s].second) continue;
                if (s == 0) HostMonitorItemFile = RTrim(RecordField(r, 10, 20));
                HostSpecialSettingsFiles[s] = RTrim(RecordField(r, 54, 25));
            }
        }
        if (!IsModelRecord(key)) continue;
        if (IsType12Or13()) {
            std::size_t at = i;
            if (RecordField(records[at], 8, 1) == "I") {
                MonitorItemFileI = RTrim(RecordField(records[at], 10, 20));
                ++at;
            }
            if (at < records.size() && RecordField(records[at], 8, 1) == "D") {
                MonitorItemFile = RTrim(RecordField(records[at], 10, 20));
            }
            break;
        }
        // The last model record wins.
        MonitorItemFileI.clear();
        MonitorItemFile = RTrim(RecordField(r, 10, 20));
        IoDisplayFile = RTrim(RecordField(r, 30, 24));
        SpecialSettingsFile = RTrim(RecordField(r, 54, 25));
    }

    // Keyed by unit type instead of amplifier model, so ReadUnitTypeTable must have set
    // ExtUnitType first. The first match wins, and the name stays empty when there is none.
    UnitIoDisplayFile.clear();
    for (const std::string& r : ReadRecords(DataFolder + "MONIUNT.idx", 80)) {
        if (LeadingNumber(RecordField(r, 1, 2)) == ExtUnitType) {
            UnitIoDisplayFile = RTrim(RecordField(r, 30, 24));
            break;
        }
    }
}

namespace {

// One signal index: the current model's name (the last model record wins) and, in host-start
// mode, the slot names of records whose buffer flag is 0.
void ReadSignalIndex(const std::string& fileName, int recordLength, int nameColumn, int nameWidth, bool trimBoth,
                     std::string& modelName, std::array<std::string, kHostSlotCount>& slots) {
    // Only the model's name is cleared. A slot that no record mentions keeps its earlier name.
    modelName.clear();
    for (const std::string& r : ReadRecords(DataFolder + fileName, recordLength)) {
        const RecordKey key = KeyOf(r);
        const std::string field = RecordField(r, nameColumn, nameWidth);
        const std::string name = trimBoth ? Trim(field) : RTrim(field);
        if (IsModelRecord(key)) modelName = name;
        // Tested after the model name is stored, so one record can supply both the current model
        // and a host slot.
        if (HostStartMode == 0 || key.buffer != 0) continue;
        for (int s = 0; s < kHostSlotCount; ++s) {
            if (key.type == kHostSlots[s].first && key.subKind == kHostSlots[s].second) slots[s] = name;
        }
    }
}

void ReadDeviceIndex(const std::string& fileName, std::string& name) {
    name.clear();
    for (const std::string& r : ReadRecords(DataFolder + fileName, 31)) {
        if (IsModelRecord(KeyOf(r))) name = RTrim(RecordField(r, 10, 20));
    }
}

}  // namespace

// Both files use 31-byte records with the name in columns 10 to 29; only trailing blanks are
// removed.
void ReadSignalMapIndexes() {
    ReadSignalIndex("difmap.idx", 31, 10, 20, false, DifMapFile, DifMapSlotFiles);
    ReadSignalIndex("dofmap.idx", 31, 10, 20, false, DofMapFile, DofMapSlotFiles);
}

// These records are 42 bytes long, with the name in columns 11 to 40 and blanks removed at both
// ends.
void ReadAnalogSignalIndexes() {
    ReadSignalIndex("ANAINF2.idx", 42, 11, 30, true, AnaInfFile, AnaInfSlotFiles);
    ReadSignalIndex("GraphAna.idx", 42, 11, 30, true, GraphAnaFile, GraphAnaSlotFiles);
    ReadSignalIndex("GraphAnaMlt.idx", 42, 11, 30, true, GraphAnaMltFile, GraphAnaMltSlotFiles);
}

// Fetches names for a model given by the arguments instead of the selected one, but writes them to
// the same shared variables. Nothing is cleared up front, so a name without a matching record
// keeps its old value. The block and group tables themselves are not read here.
void ReadModelIndexesFor(std::int32_t kind, std::int32_t subKind, std::int32_t buffer) {
    auto matches = [&](const std::string& record) {
        const RecordKey k = KeyOf(record);
        return k.type == kind && k.subKind == subKind && k.buffer == buffer;
    };
    const bool type12Or13 = kind == 12 || kind == 13;
    // The "I" record gives the alternative name; the "D" record in hand (the one after it, or
    // the matching record itself) the main one.
    auto idPair = [](const std::vector<std::string>& records, std::size_t at, std::string& altName,
                     std::string& mainName) {
        if (RecordField(records[at], 8, 1) == "I") {
            altName = RTrim(RecordField(records[at], 10, 20));
            ++at;
        }
        if (at < records.size() && RecordField(records[at], 8, 1) == "D") {
            mainName = RTrim(RecordField(records[at], 10, 20));
        }
    };

    const std::vector<std::string> params = ReadRecords(DataFolder + "paramet.idx", 111);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!matches(params[i])) continue;
        if (type12Or13) {
            idPair(params, i, ParamDefFileI, ParamDefFile);
        } else {
            ParamDefFileI.clear();
            ParamDefFile = RTrim(RecordField(params[i], 10, 20));
            // Type 24 is excepted: its group, block and basic settings names stay untouched,
            // whereas ReadParameterIndex sets them for that type too.
            if (kind >= 20 && kind <= 25 && kind != 24) {
                ParamGroupFile = RTrim(RecordField(params[i], 30, 20));
                ParamBlockFile = RTrim(RecordField(params[i], 50, 20));
                BasicSettingsFile = RTrim(RecordField(params[i], 70, 20));
            }
        }
        break;
    }

    const std::vector<std::string> monitors = ReadRecords(DataFolder + "monitor.idx", 80);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (!matches(monitors[i])) continue;
        if (type12Or13) {
            idPair(monitors, i, MonitorItemFileI, MonitorItemFile);
        } else {
            MonitorItemFileI.clear();
            MonitorItemFile = RTrim(RecordField(monitors[i], 10, 20));
            IoDisplayFile = RTrim(RecordField(monitors[i], 30, 24));
        }
        // The first matching record is used for every type here, while ReadMonitorIndexes lets the
        // last one win outside types 12 and 13.
        break;
    }

    const std::pair<const char*, std::string*> lastMatch[] = {{"difmap.idx", &DifMapFile},
                                                              {"dofmap.idx", &DofMapFile},
                                                              {"funcdevi.idx", &InputDeviceFile},
                                                              {"funcdevo.idx", &OutputDeviceFile}};
    for (const auto& [file, name] : lastMatch) {
        for (const std::string& r : ReadRecords(DataFolder + file, 31)) {
            if (matches(r)) *name = RTrim(RecordField(r, 10, 20));
        }
    }
}

void ReadDeviceFunctionIndexes() {
    ReadDeviceIndex("funcdevi.idx", InputDeviceFile);
    ReadDeviceIndex("funcdevo.idx", OutputDeviceFile);
}

void ReadCommonFileIndex() {
    NumberedFile file(DataFolder + "commfile.idx", vb::OpenMode::Input);
    // The first line is read before the end is tested: an empty file is a read error.
    do {
        // Only the first 24 characters count: the type in columns 1-2 and the name from column 4,
        // so at most 21 characters of name. A blank line ends the list even if more lines follow.
        const std::string line = text::Left(vb::LineInput(file.Number()), 24);
        if (Trim(line).empty()) break;
        if (vb::CInt(std::string_view(text::Left(line, 2))) == AmplifierType) {
            ModelCommonFile = Trim(text::Mid(line, 4));  // the last matching line wins
        }
    } while (!vb::Eof(file.Number()));
}

void ReadDeviceParamLists() {
    const std::vector<std::string> records = ReadRecords(DataFolder + "ParaFuncDev.dat", 72);
    const std::size_t n = records.size();
    // One element more than there are records, so record 1 is found at index 1 and element 0 stays
    // empty.
    DeviceParamGroups.assign(n + 1, std::string());
    DeviceParamNumbers.assign(n + 1, std::string());
    if (!IsType20To25()) {
        // Other types have no column group in the file: no device parameters.
        DevSetTable.assign(1, ParamRecord{});
        return;
    }
    // Each type has its own nine-byte column group: type 20 starts at column 22, type 25 at 22 + 9
    // * 5 = 67. The parameter number follows two columns later, at 69-70 for type 25.
    const int groupColumn = 22 + 9 * (AmplifierType - 20);
    for (std::size_t i = 0; i < n; ++i) {
        DeviceParamGroups[i + 1] = Trim(RecordField(records[i], groupColumn, 1));
        DeviceParamNumbers[i + 1] = Trim(RecordField(records[i], groupColumn + 2, 2));
    }
    // Entries form pairs of first and last parameter number: (1, 2), (3, 4) and so on. An external
    // unit adds two pairs, so the file needs at least 10 records then, and 6 otherwise.
    const std::size_t ranges = ExtUnitType != 0 ? 5 : 3;
    std::int32_t size = 0;
    for (std::size_t k = 0; k < ranges; ++k) {
        const std::size_t first = 2 * k + 1;
        if (first + 1 > n) throw vb::VbError(vb::VbErrSubscript);
        // Both ends belong to the range: 10 to 13 adds 13 - 10 + 1 = 4 rows.
        size += ToInteger(DeviceParamNumbers[first + 1]) - ToInteger(DeviceParamNumbers[first]) + 1;
    }
    // Ranges whose end lies before their start count negatively. A negative sum must be stopped
    // here, because the cast to size_t below would make it a huge row count.
    if (size < 0) throw vb::VbError(vb::VbErrSubscript);
    DevSetTable.assign(static_cast<std::size_t>(size) + 1, ParamRecord{});
}

void ReadWaitTime() {
    std::string waitText;
    bool found = false;
    const std::string typeText = std::to_string(AmplifierType);
    const std::string subKindText = std::to_string(AmplifierSubKind);
    for (const std::string& r : ReadRecords(DataFolder + "RdTime.dat", 11)) {
        const std::string typeField = RecordField(r, 1, 2);
        // Type and sub-kind are compared as text, not by value as in IsModelRecord. A "**" record
        // fits every model, and placed after the model's own record it replaces that record's
        // time.
        if (typeField == "**" || (typeField == typeText && RecordField(r, 4, 1) == subKindText)) {
            waitText = RecordField(r, 8, 2);  // the last record that gives a text wins
            found = true;
        }
    }
    // With no fitting record there is no text to convert, and the load ends with a type mismatch
    // instead of keeping an old wait time.
    if (!found) throw vb::VbError(vb::VbErrTypeMismatch);
    InputWaitTime = vb::CDbl(waitText);
}

void ReadWordSubstitutions() {
    WordSubstitutionTable.clear();
    for (const std::string& r : ReadRecords(DataFolder + "ChgLNRWd.dat", 54)) {
        // Both words are trimmed and then padded to one common width, so the table holds them in a
        // uniform form whatever blanks the file has.
        WordSubstitutionTable.emplace_back(text::PadBytes(Trim(RecordField(r, 1, 26)), kSubstitutionWordWidth),
                                           text::PadBytes(Trim(RecordField(r, 27, 26)), kSubstitutionWordWidth));
    }
}

void ReadPointTableIndex() {
    NumberedFile file(DataFolder + "PointTbl.idx", vb::OpenMode::Input);
    const int f = file.Number();
    do {
        PointTableIndexRecord e;
        // The nine items are read strictly in file order; one read left out or moved would shift
        // all the fields after it.
        e.amplifierType = vb::CInt(std::string_view(vb::InputItem(f)));
        e.subKind = vb::CInt(std::string_view(vb::InputItem(f)));
        e.rowCount = vb::CInt(std::string_view(vb::InputItem(f)));
        e.columnCount = vb::CInt(std::string_view(vb::InputItem(f)));
        e.paramGroup = vb::InputItem(f);
        e.paramNumber = vb::InputItem(f);
        e.templateFile = vb::InputItem(f);
        e.rangeFile = vb::InputItem(f);
        e.stmListFile = vb::InputItem(f);
        PointTableIndexEntry = e;  // the last entry read stays when none matches
        // Stops at the first match, so later entries for the same model are not seen.
        if (e.amplifierType == AmplifierType && e.subKind == AmplifierSubKind) break;
    } while (!vb::Eof(f));
}

// Returns -1 on success and 0 on failure. A 0 with errorNumber 0 means that a step reported
// failure by its return value and not by a VbError.
std::int16_t LoadModelTables(std::int16_t& errorNumber, std::int16_t atStartUp, std::string* errorDescription) {
    errorNumber = 0;
    if (errorDescription) errorDescription->clear();
    std::int16_t result = -1;
    ParamDefLoaded = false;
    auto fail = [&](int number, const std::string& description = {}) -> std::int16_t {
        errorNumber = static_cast<std::int16_t>(number);
        if (errorDescription) *errorDescription = description;
        vb::CloseAll();
        return 0;
    };
    try {
        // Must come first: the check base below, the unit display file and the device parameter
        // ranges all depend on ExtUnitType.
        ReadUnitTypeTable();
        ControlModeCheckBase = (ExtUnitType != 0 && SpecialFlag == 0) ? 5 : 0;

        ParamDefFileI.clear();
        ParamDefFile.clear();
        ParamGroupFile.clear();
        ClearParamTable();
        ParamDataLoaded = false;

        ReadParameterIndex(atStartUp);
        ReadMonitorIndexes();
        ReadSignalMapIndexes();
        ReadDeviceFunctionIndexes();
        ReadCommonFileIndex();
        ReadDeviceParamLists();
        LoadDeviceFunctionMaps();  // it reports its own failure; the load goes on
        ReadAnalogSignalIndexes();
        ReadWaitTime();

        // LoadMessageFileIndex catches its own VbError and returns 0, so no error number is
        // available here. If it fails, the text index is not loaded at all.
        if (LoadMessageFileIndex() == 0 || LoadTextFileIndex() == 0) return fail(0);

        ReadWordSubstitutions();
        ReadPointTableIndex();
        if (!Hooks().OpPntDt) LogEmptyHook("app::Hooks().OpPntDt");
        // An unset OpPntDt hook is logged and ends the load just like a hook that returns 0. An
        // unset ClearProgramTable hook is only logged, and the load goes on.
        if (!Hooks().OpPntDt || Hooks().OpPntDt(4, 0) == 0) return fail(0);
        if (Hooks().ClearProgramTable) {
            Hooks().ClearProgramTable();
        } else {
            LogEmptyHook("app::Hooks().ClearProgramTable");
        }

        std::int32_t value = 0;
        const char* entry = nullptr;
        std::int32_t* target = nullptr;
        if (AmplifierType == 22) entry = "13", target = &SpecialMonitorIndex22;
        if (AmplifierType == 24) entry = "6", target = &SpecialMonitorIndex24;
        if (AmplifierType == 25) entry = "15", target = &SpecialMonitorIndex25;
        // Only types 22, 24 and 25 have such a setting; for other types entry stays null and the
        // step is skipped.
        if (entry) {
            std::string name = entry;
            if (ReadSpecialSetting(name, value) == 0) result = 0;  // it showed its own message
            *target = value - 1;
        }
        return result;
    } catch (const vb::VbError& e) {
        // Only VbError is turned into a return code; other exceptions pass through to the caller.
        return fail(e.number, e.description);
    }
}

// Besides the tables, it removes the four hooks named here. After that, LoadModelTables fails at
// the OpPntDt step until that hook is set again.
void ResetModelTables() {
    modelTables = {};
    Hooks().OpPntDt = nullptr;
    Hooks().ClearProgramTable = nullptr;
    Hooks().KeepTestRunTables = nullptr;
    Hooks().RestoreTestRunTables = nullptr;
}

}  // namespace twr::app
