/*
 * Serves the fixed-length parameter-definition file as whole records, as the definition of one
 * parameter and as initial values for the parameter table. File reads go through
 * ParamDefFileRecords, which keeps the last file read behind a mutex and reads again when it looks
 * different. LookupParameterDefinition uses a trimmed table that stays until
 * ResetParamDefinitions, while ReadParameterDefinition and LoadParamDefaults ask for the records
 * on each call. The current block decides GroupEnabled, which LoadParamDefaults needs before it
 * blanks the groups left out. ParamDefFileRecords passes run-time errors on; the lookup and load
 * functions turn them into a message and 0.
 */
#include "params/param_definition.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>

#include <sys/stat.h>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/value_text.h"
#include "params/param_tables.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

// Valid while app::ParamDefLoaded is set; the two change together in LoadParamDefTable and
// ResetParamDefinitions.
std::vector<ParamDefRow> ParamDefTable;

namespace {

// The definition file read last, with what tells whether it is still the same file: its size and
// modification time, and its bytes for a file changed too shortly before it was read for the
// time to tell a later change of the same size apart (file times move in coarse steps).
struct FileRecordCache {
    // Held by ParamDefFileRecords from the check to the end of a re-read, so two callers cannot
    // mix their files in the fields below.
    std::mutex mutex;
    std::string path;
    std::uintmax_t size = 0;
    std::chrono::system_clock::time_point modified{};
    // Compared with `modified`: the stamp alone is believed when the read came more than
    // kFileTimeStep after the change.
    std::chrono::system_clock::time_point readAt{};
    std::string bytes;
    // Part of the cache key because the records hold decoded text: the same bytes give other
    // strings under another code page.
    text::CodePage codePage{};
    // Null means nothing is cached, whatever the other fields hold. Callers share the vector, so
    // replacing it here leaves a list already handed out intact.
    std::shared_ptr<const std::vector<ParamDefFileRecord>> records;
};

FileRecordCache& TheFileRecordCache() {
    static FileRecordCache cache;
    return cache;
}

// A change of a file this long after its last modification moves its time.
constexpr std::chrono::seconds kFileTimeStep{1};

// The size and modification time of a regular file, in one look; nothing for anything else.
struct FileStamp {
    std::uintmax_t size = 0;
    std::chrono::system_clock::time_point modified{};
};
std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return FileStamp{
        static_cast<std::uintmax_t>(st.st_size),
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since))};
}

std::optional<std::string> FileBytes(const std::string& path) {
    // Opening at the end lets tellg give the size. A file that shrinks before the read gives a
    // short read and so nothing, not a partly filled string.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

// Reads all records through a VB file number, which is closed on both ways out. The errors of
// opening and reading reach the caller.
std::shared_ptr<const std::vector<ParamDefFileRecord>> ReadParamDefFile(const std::string& path) {
    const int file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Random, file, kParamDefRecordLength, vb::OpenAccess::Read);
    try {
        const std::int64_t length = vb::Lof(file);
        // Rounds up so that a cut last record counts: 250 bytes give (250 + 123) / 124 = 3
        // records. The third would end at byte 372, past 250, so its Whole is false.
        const std::int64_t count = (length + kParamDefRecordLength - 1) / kParamDefRecordLength;
        auto records = std::make_shared<std::vector<ParamDefFileRecord>>();
        records->reserve(static_cast<std::size_t>(count));
        for (std::int64_t k = 1; k <= count; ++k) {
            const std::string bytes = vb::ReadRecordBytes(file, k);
            auto field = [&](int start, int width) { return text::RecordField(bytes, start, width); };
            // The order here must match the members of ParamDefFileRecord. The line end is taken
            // from the two bytes behind the value, 123 and 124.
            records->push_back({field(kDefSymbol.start, kDefSymbol.width), field(kDefAbbrev.start, kDefAbbrev.width),
                                field(kDefName.start, kDefName.width), field(kDefUnit.start, kDefUnit.width),
                                field(kDefRange.start, kDefRange.width), field(kDefValue.start, kDefValue.width),
                                field(kDefValue.start + kDefValue.width, 2), k * kParamDefRecordLength <= length});
        }
        vb::Close(file);
        return records;
    } catch (...) {
        // The number is released before the error goes on; otherwise the file would stay open. The
        // check covers an error raised when it is already closed.
        if (vb::IsFileOpen(file)) vb::Close(file);
        throw;
    }
}

// The trimmed fields of a file record, as ParseParamDefRecord gives them.
ParamDefRecord Trimmed(const ParamDefFileRecord& r) {
    return {text::Trim(r.Symbol), text::Trim(r.Abbrev), text::Trim(r.Name),
            text::Trim(r.Unit),   text::Trim(r.Range),  text::Trim(r.Value)};
}

std::string ParamDefinitionField(const std::string& record, ParamDefField f) {
    return text::Trim(text::RecordField(record, f.start, f.width));
}

// The definition record number of parameter `number` of the group.
std::int32_t DefinitionIndex(const app::ParamGroupRecord& group, const std::string& number) {
    // Both texts count from 1, hence the minus 1: parameter "3" of a group with DefStart "65" is
    // record 65 + 3 - 1 = 67. The result is not range-checked here, so each caller tests it before
    // indexing.
    return static_cast<std::int32_t>(vb::CInt(std::string_view(number))) + vb::CInt(std::string_view(group.DefStart)) -
           1;
}

// The two parts are joined as they are, so a path separator between them has to be in one of them.
std::string DefinitionPath() { return app::SpecialWorkFolder + app::ParamDefFile; }

// Sets GroupEnabled 1..ParamGroupCount from a block row; the row names its groups in ascending order
// and an entry passed over is never matched later. Returns the number of groups opened.
int EnableBlockGroups(const app::ParamBlockRecord& block) {
    const int inBlock = vb::CInt(vb::Val(block.GroupCountInBlock));
    // Index of the list entry waiting for its group. It moves on only after a match, so an entry
    // out of order or given twice also blocks those behind it.
    int j = 0;
    for (int k = 1; k <= app::ParamGroupCount; ++k) {
        if (k >= app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
        bool opened = false;
        if (j <= inBlock - 1) {
            if (j >= static_cast<int>(block.BlockGroups.size())) vb::RaiseVbError(vb::VbErrSubscript);
            const std::string entry = text::Trim(block.BlockGroups[static_cast<std::size_t>(j)]);
            // Entries are hexadecimal and count from 0, groups from 1: entry "A" is 10 and opens
            // group 11.
            opened = vb::CLng(vb::Val("&H" + entry)) + 1 == k;
        }
        GroupEnabled[static_cast<std::size_t>(k)] = opened ? 1 : 0;
        if (opened) ++j;
    }
    return j;
}

// The fallback when no block can be applied. Its own bound on kParamGroupRows keeps it from
// raising, which matters because it also runs inside an error handler.
void EnableFirstGroupOnly() {
    for (int k = 1; k <= app::ParamGroupCount && k < app::kParamGroupRows; ++k) {
        GroupEnabled[static_cast<std::size_t>(k)] = k == 1 ? 1 : 0;
    }
}

void LoadParamDefTable() {
    const auto records = ParamDefFileRecords(DefinitionPath());
    // Whole records only: a last record without its line end is not one.
    std::size_t count = records->size();
    if (count > 0 && !records->back().Whole) --count;
    // One extra row, so that row k is record k and row 0 stays empty.
    std::vector<ParamDefRow> rows(count + 1);
    for (std::size_t k = 1; k <= count; ++k) {
        const ParamDefRecord r = Trimmed((*records)[k - 1]);
        // Range comes before Unit in the table, the reverse of ParamDefRecord.
        // LookupParameterDefinition reads the columns by these numbers.
        rows[k] = {r.Symbol, r.Abbrev, r.Name, r.Range, r.Unit, r.Value};
    }
    // Filled aside and moved in last: an error while reading leaves the table and its mark as they
    // were.
    ParamDefTable = std::move(rows);
    app::ParamDefLoaded = true;
}

}  // namespace

std::shared_ptr<const std::vector<ParamDefFileRecord>> ParamDefFileRecords(const std::string& path) {
    FileRecordCache& cache = TheFileRecordCache();
    std::lock_guard lock(cache.mutex);
    // Taken before the content is read, so a change made during the read shows up as a different
    // stamp at the next call.
    const std::optional<FileStamp> stamp = StampOf(path);
    const text::CodePage codePage = text::CurrentCodePage();
    if (stamp && cache.records && cache.path == path && cache.size == stamp->size &&
        cache.modified == stamp->modified && cache.codePage == codePage) {
        // A file changed at 10.4 s and read at 10.9 s fails this test (11.4 is not below 10.9), so
        // its bytes are compared.
        if (stamp->modified + kFileTimeStep < cache.readAt) return cache.records;
        // Changed just before it was read: only its bytes tell.
        if (const auto bytes = FileBytes(path); bytes && *bytes == cache.bytes) {
            // Once the bytes have been confirmed later than the time step, the next call can rely
            // on the stamp alone.
            cache.readAt = std::chrono::system_clock::now();
            return cache.records;
        }
    }
    // Dropped before reading, so that a failed read leaves an empty cache and not the records of
    // an earlier file.
    cache.records.reset();
    cache.bytes.clear();
    const auto readAt = std::chrono::system_clock::now();
    // Only a regular file's bytes are kept (a folder would give an unbounded length).
    std::optional<std::string> bytes = stamp ? FileBytes(path) : std::nullopt;
    // Also called without a stamp, so that a missing file raises its usual run-time error.
    // Whatever is read then is returned but not cached.
    auto records = ReadParamDefFile(path);
    if (stamp && bytes) {
        cache.path = path;
        cache.size = stamp->size;
        cache.modified = stamp->modified;
        cache.readAt = readAt;
        cache.bytes = std::move(*bytes);
        cache.codePage = codePage;
        cache.records = records;
    }
    return records;
}

const app::ParamGroupRecord* FindParamGroup(const std::string& group) {
    // The result points into ParamGroupTable itself, so it shows later changes to that row. With
    // equal group numbers the first row wins.
    for (int row = 0; row < app::ParamGroupCount && row < app::kParamGroupRows; ++row) {
        if (text::Replace(app::ParamGroupTable[row].GroupNo, " ", "") == group) return &app::ParamGroupTable[row];
    }
    return nullptr;
}

ParamDefRecord ParseParamDefRecord(const std::string& recordBytes) {
    return {ParamDefinitionField(recordBytes, kDefSymbol), ParamDefinitionField(recordBytes, kDefAbbrev),
            ParamDefinitionField(recordBytes, kDefName),   ParamDefinitionField(recordBytes, kDefUnit),
            ParamDefinitionField(recordBytes, kDefRange),  ParamDefinitionField(recordBytes, kDefValue)};
}

std::int16_t LookupParameterDefinition(const std::string& group, const std::string& number, std::string& symbol,
                                       std::string& abbrev, std::string& name, std::string& unit, std::string& range,
                                       std::string& initialValue) {
    try {
        // An unknown group fails quietly, before the file is opened.
        const app::ParamGroupRecord* found = FindParamGroup(group);
        if (!found) return 0;
        if (!app::ParamDefLoaded) LoadParamDefTable();
        const std::int32_t index = DefinitionIndex(*found, number);
        // The size counts the unused row 0, so the last valid index is size - 1. A record cut
        // short was left out of the table and fails here too.
        if (index < 1 || index >= static_cast<std::int32_t>(ParamDefTable.size())) {
            throw vb::VbError(vb::VbErrSubscript);
        }
        const ParamDefRow& row = ParamDefTable[static_cast<std::size_t>(index)];
        symbol = row[0];
        abbrev = row[1];
        name = row[2];
        range = row[3];
        unit = row[4];
        initialValue = row[5];
        // The conversion works on the caller's copies; the table keeps the decimal point of the
        // file.
        app::ToLocaleDecimal(range);
        app::ToLocaleDecimal(unit);
        app::ToLocaleDecimal(initialValue);
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t ReadParameterDefinition(const std::string& group, const std::string& number, std::string& minimum,
                                     std::string& maximum, std::string& initialValue, std::int16_t& baseCode) {
    try {
        const app::ParamGroupRecord* found = FindParamGroup(group);
        if (!found) return 0;
        const std::int32_t index = DefinitionIndex(*found, number);
        // Checked before the file is read, and needed for the index - 1 below, which would
        // otherwise wrap to a huge position.
        if (index < 1) vb::RaiseVbError(vb::VbErrBadRecordNumber);
        const auto records = ParamDefFileRecords(DefinitionPath());
        if (static_cast<std::size_t>(index) > records->size()) {
            // A record past the end of the file is reported without an error number.
            app::ShowMessage("0039", "0", app::kStyleExclamation, 0);
            return 0;
        }
        // A last record without its line end is accepted here, unlike in
        // LookupParameterDefinition.
        const ParamDefRecord record = Trimmed((*records)[static_cast<std::size_t>(index - 1)]);
        std::string init = record.Value;
        std::string range = record.Range;
        app::ToLocaleDecimal(range);
        const app::RangeParts parts = app::SplitRangeText(range, '/');
        std::string min = text::Trim(parts.min);
        std::string max = text::Trim(parts.max);
        // The mark on the maximum alone decides the base, so it is tested before it is removed: a
        // maximum of "FFh" gives "FF" and base 2, one of "100" gives base 1.
        const std::int16_t base = (!max.empty() && max.back() == 'h') ? 2 : 1;
        if (!max.empty() && max.back() == 'h') max.pop_back();
        if (!init.empty() && init.back() == 'h') init.pop_back();
        // The outputs are set together at the end; on every 0 result the caller's variables keep
        // their values.
        minimum = min;
        maximum = max;
        initialValue = init;
        baseCode = base;
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t SelectParamBlockGroups() {
    try {
        const std::string wanted = text::Replace(CurrentBlockValue, " ", "");
        int opened = 0;
        bool found = false;
        // Blanks are removed on both sides before comparing, and the first matching row is used.
        for (int row = 0; row <= 16; ++row) {
            if (text::Replace(app::ParamBlockTable[static_cast<std::size_t>(row)].BlockCode, " ", "") == wanted) {
                found = true;
                opened = EnableBlockGroups(app::ParamBlockTable[static_cast<std::size_t>(row)]);
                break;
            }
        }
        // A block that is found but opens no group is treated like an unknown one, so group 1 is
        // enabled in either case.
        if (found && opened > 0) return -1;
        EnableFirstGroupOnly();
        return 0;
    } catch (const vb::VbError& e) {
        EnableFirstGroupOnly();
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t LoadParamDefaults() {
    try {
        // Must be read before the loop below blanks the table. The first index is the parameter,
        // the second the group.
        const std::string pa19 = text::Replace(app::ParamTable[19][1].Value, " ", "");
        CurrentBlockValue = pa19.empty() ? app::DefaultBlockSetting : pa19;
        SelectParamBlockGroups();
        // Group numbers start at 1, so the last usable one is the table's group dimension less 1.
        const int groupCount = std::min<int>(app::ParamGroupCount, app::kParamTableGroups - 1);
        for (int g = 1; g <= groupCount; ++g) {
            for (int p = 1; p < app::kParamTableEntries; ++p) app::ParamTable[p][g] = app::ParamRecord{};
        }

        // Groups count from 1 but rows from 0. Blanks go before the cut, so a name starting with a
        // blank still gives two letters.
        auto groupPrefix = [](int g) {
            const std::string& name = app::ParamGroupTable[static_cast<std::size_t>(g - 1)].GroupName;
            return text::Left(text::Replace(name, " ", ""), 2);
        };
        // A last record without its line end is still read.
        const auto records = ParamDefFileRecords(DefinitionPath());
        // The walk relies on the file listing the groups in table order, each in one run. p starts
        // at 0 so that the first record of group 1 becomes parameter 1.
        int g = 1;
        int p = 0;
        for (std::size_t k = 0; k < records->size() && g <= groupCount; ++k) {
            const ParamDefFileRecord& from = (*records)[k];
            app::ParamRecord r;
            r.Symbol = from.Symbol;
            r.Abbrev = from.Abbrev;
            r.Name = from.Name;
            r.Unit = from.Unit;
            r.Range = from.Range;
            r.Value = from.Value;
            r.LineEnd = from.LineEnd;
            // The table holds hexadecimal values as bare digits: the file's "h" mark goes.
            {
                // Padding is restored after the mark is removed, so the value keeps its fixed
                // width: "00FFh" with five blanks becomes "00FF" with six.
                std::string v = text::RTrim(r.Value);
                if (!v.empty() && v.back() == 'h') {
                    v.pop_back();
                    r.Value = v;
                    app::PadRight(kDefValue.width, r.Value);
                }
            }
            app::ToLocaleDecimal(r.Value);
            app::ToLocaleDecimal(r.Range);
            app::ToLocaleDecimal(r.Unit);

            const std::string prefix = text::Left(r.Symbol, 2);
            if (prefix == groupPrefix(g)) {
                ++p;
            } else {
                p = 1;
                ++g;
                if (g > groupCount) break;
            }
            if (prefix != groupPrefix(g)) continue;
            if (p >= app::kParamTableEntries) vb::RaiseVbError(vb::VbErrSubscript);
            // The file's own initial value for this entry would otherwise replace the block chosen
            // at the start.
            if (g == 1 && p == 19) {
                r.Value = CurrentBlockValue;
                app::PadRight(10, r.Value);
            }
            app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)] = std::move(r);
        }
        // The block found by its whole four-character code sets the groups again.
        for (int row = 0; row <= 16; ++row) {
            if (app::ParamBlockTable[static_cast<std::size_t>(row)].BlockCode ==
                text::Replace(CurrentBlockValue, " ", "")) {
                EnableBlockGroups(app::ParamBlockTable[static_cast<std::size_t>(row)]);
                break;
            }
        }
        // Has to follow the last change of GroupEnabled, since it blanks by those flags.
        for (int k = 1; k <= groupCount; ++k) {
            if (GroupEnabled[static_cast<std::size_t>(k)] != 0) continue;
            for (int q = 1; q < app::kParamTableEntries; ++q) app::ParamTable[q][k] = app::ParamRecord{};
        }
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

void ResetParamDefinitions() {
    ParamDefTable.clear();
    // The emptied table is filled again at the next look-up.
    app::ParamDefLoaded = false;
    FileRecordCache& cache = TheFileRecordCache();
    std::lock_guard lock(cache.mutex);
    // Null records are enough to force a re-read; the remaining fields are not looked at without
    // them.
    cache.records.reset();
}

}  // namespace twr::params
