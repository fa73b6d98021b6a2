// Read all: every parameter of the connected amplifier into the parameter table. The new contents
// are gathered in a work table and replace ParamTable, GroupEnabled, CurrentBlockValue and the
// table's origin only once every group was read.
#include <algorithm>
#include <array>
#include <memory>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "params/param_transfer_calls.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

using namespace transfer;

constexpr LONG kModelCodeDiagnosis = 22;
constexpr std::size_t kModelCodeLength = 11;

// The range text of a parameter as the amplifier reports it.
std::string AmplifierRange(int n, int p, const ParameterInfo& info) {
    std::string minimum = text::Trim(info.minimum);
    if (info.valueType == 3 && !minimum.empty()) minimum.pop_back();
    std::string range = minimum + "-" + text::Trim(info.maximum);
    if (n == 1 && p == 5 && (app::AmplifierType == 20 || app::AmplifierType == 25)) range = "0/" + range;
    return range;
}

// What read-all takes from each definition record beyond its texts, worked out once per
// definition file and decimal symbol: the unit and range with the locale's decimal symbol, and
// the range trimmed and read for the range check.
struct PreparedDefinition {
    std::string unit;
    std::string range;
    app::PreparedRange check;
};

struct PreparedDefinitions {
    std::shared_ptr<const std::vector<ParamDefFileRecord>> records;
    std::string decimalSymbol;
    std::vector<PreparedDefinition> rows;
};

const std::vector<PreparedDefinition>& Prepared(const std::shared_ptr<const std::vector<ParamDefFileRecord>>& records) {
    static PreparedDefinitions prepared;
    const std::string symbol = text::LocaleDecimalSymbol();
    if (prepared.records != records || prepared.decimalSymbol != symbol) {
        prepared.rows.clear();
        prepared.rows.reserve(records->size());
        for (const ParamDefFileRecord& definition : *records) {
            PreparedDefinition row;
            row.unit = definition.Unit;
            row.range = definition.Range;
            app::ToLocaleDecimal(row.unit);
            app::ToLocaleDecimal(row.range);
            row.check = app::PrepareRange(text::Trim(row.range));
            prepared.rows.push_back(std::move(row));
        }
        prepared.records = records;
        prepared.decimalSymbol = symbol;
    }
    return prepared.rows;
}

// What read-all keeps of a parameter it read until the table is replaced: the amplifier's value
// and, when the ranges are the amplifier's, its range; the other texts are the definition's (and
// its prepared unit and range). A record without a definition (a value read with a warning, a
// group not read) is blank.
struct ReadRecord {
    std::string value;
    std::string range;
    const ParamDefFileRecord* definition = nullptr;
    const PreparedDefinition* ready = nullptr;
    bool amplifierRange = false;
    bool checkLater = false;  // the value is checked against the definition's range with the group
    LONG kind = 0;            // the amplifier's value type, for that check

    void Blank() {
        value.clear();
        range.clear();
        definition = nullptr;
        ready = nullptr;
        amplifierRange = false;
        checkLater = false;
        kind = 0;
    }
};

// Most of the table's records are blank already: they are only read.
void ParamReadAllClear(std::string& text) {
    if (!text.empty()) text.clear();
}

// Whether the fields read-all blanks are empty: one test for the many records that are.
bool IsBlank(const app::ParamRecord& r) {
    return (r.Symbol.size() | r.Abbrev.size() | r.Name.size() | r.Unit.size() | r.Range.size() | r.Value.size()) == 0;
}

// Blanks the fields of a table record that read-all does not fill (the line end stays).
void ParamReadAllBlankRecord(app::ParamRecord& r) {
    ParamReadAllClear(r.Symbol);
    ParamReadAllClear(r.Abbrev);
    ParamReadAllClear(r.Name);
    ParamReadAllClear(r.Unit);
    ParamReadAllClear(r.Range);
    ParamReadAllClear(r.Value);
}

// A record read becomes the table's record.
void TakeRecord(app::ParamRecord& to, const ReadRecord& from) {
    if (!from.definition) {
        ParamReadAllBlankRecord(to);
        ParamReadAllClear(to.LineEnd);
        return;
    }
    // Each text is copied into the room the table's record already has.
    to.Symbol = from.definition->Symbol;
    to.Abbrev = from.definition->Abbrev;
    to.Name = from.definition->Name;
    to.Unit = from.ready->unit;
    to.Range = from.amplifierRange ? from.range : from.ready->range;
    to.Value = from.value;
    ParamReadAllClear(to.LineEnd);
}

LONG ReadAll(ParamTransferView& view) {
    std::int16_t modelOk = 0;
    std::string modelText;
    if (comm::CheckAmplifierModel(modelOk, modelText) == 0) return 0;
    if (modelOk == 0) {
        app::ShowMessage("9738", "", app::kStyleExclamation, 0);
        return 0;
    }
    // The table's origin goes with the table: it is kept aside until the read is complete.
    const std::string newModelName = (app::RangeFlag || app::SpecialFlag != 0) ? text::Trim(modelText) : std::string();
    std::optional<std::string> newModelCode;

    // The records read are kept aside, group by group, in a work table kept between reads; only
    // the rows filled by the last read (workRows) need blanking.
    static std::array<std::array<ReadRecord, app::kParamTableEntries>, app::kParamTableGroups> work;
    static std::array<int, app::kParamTableGroups> workRows{};
    for (std::size_t g = 0; g < work.size(); ++g) {
        for (int p = 0; p <= workRows[g]; ++p) work[g][static_cast<std::size_t>(p)].Blank();
        workRows[g] = 0;
    }
    std::array<std::int16_t, app::kParamTableGroups> readFlags{};
    std::array<LONG, app::kParamTableGroups> sizes{};

    const bool host = HostRoute();
    std::vector<std::string> blockGroups;
    std::size_t position = 0;
    comm::CommPtr noObject;
    if (host) {
        std::vector<std::string> words;
        LONG raw = 0;
        const LONG r = comm::ReadParameterMT(0, {19}, words, 1, raw, noObject);
        if (Fails(r)) return r;
        blockGroups = BlockGroupIndexes(words.empty() ? std::string() : words[0]);
    }

    const auto definitions = ParamDefFileRecords(app::SpecialWorkFolder + app::ParamDefFile);
    const std::vector<PreparedDefinition>& prepared = Prepared(definitions);
    const std::int64_t records = static_cast<std::int64_t>(definitions->size());
    ReadRecord outside;  // a parameter number past the table: made here, then refused
    std::int64_t recordNo = 1;

    const int groupCount = GroupCountInTable();
    bool visitedAll = true;
    for (int g = 1; g <= groupCount; ++g) {
        bool read = true;
        if (host) {
            if (position >= blockGroups.size()) {
                visitedAll = false;
                break;
            }
            read = vb::CLng(vb::Val("&H" + blockGroups[position])) + 1 == g;
            if (read) ++position;
        }
        readFlags[static_cast<std::size_t>(g)] = 0;
        const LONG group = GroupNoOf(g);
        LONG size = 0;
        if (LONG r = comm::device::Parameter_GetSize2(Comm(), 1, group, size); Fails(r)) return r;
        if (!host) {
            if (LONG r = comm::device::Parameter_Read2(Comm(), 1, group, 1, size); Fails(r)) return r;
        }
        sizes[static_cast<std::size_t>(g)] = size;
        std::vector<std::string> words;
        if (host) {
            std::vector<LONG> numbers;
            for (LONG p = 1; p <= size; ++p) numbers.push_back(p);
            LONG raw = 0;
            const LONG r = comm::ReadParameterMT(g - 1, numbers, words, size, raw, noObject);
            if (Fails(r)) return r;
        }
        if (!read) {
            recordNo += size;
        } else {
            for (int p = 1; p <= size; ++p) {
                if (recordNo > records) {
                    app::ShowMessage("9755", "", app::kStyleExclamation, 0);
                    return 0;
                }
                const ParamDefFileRecord& definition = (*definitions)[static_cast<std::size_t>(recordNo - 1)];
                const PreparedDefinition& ready = prepared[static_cast<std::size_t>(recordNo - 1)];
                ++recordNo;
                // The record is made in its slot of the work table (its texts keep their room
                // between reads); a number past the table is made aside and refused below.
                const bool inTable = p < app::kParamTableEntries;
                ReadRecord& record = inTable ? work[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)] : outside;
                if (inTable) workRows[static_cast<std::size_t>(g)] = std::max(workRows[static_cast<std::size_t>(g)], p);
                record.definition = &definition;
                record.ready = &ready;
                record.amplifierRange = false;
                record.checkLater = false;

                LONG valueType = 0;
                // The amplifier's answer goes straight into the record.
                std::string& valueText = record.value;
                valueText.clear();
                LONG lastResult = 0;
                if (host) {
                    if (static_cast<std::size_t>(p) > words.size()) vb::RaiseVbError(vb::VbErrSubscript);
                    std::int32_t format = 0;
                    WordToParamText(static_cast<std::int16_t>(g - 1), static_cast<std::int16_t>(p),
                                    words[static_cast<std::size_t>(p - 1)], valueText, format);
                    // The word table's flag is 1 for a decimal parameter; the range test
                    // compares any other as hexadecimal.
                    valueType = format == 1 ? 1 : 3;
                } else {
                    if (app::RangeFlag) {
                        ParameterInfo info;
                        std::string symbol, name, initial, unit;
                        if (LONG r = comm::device::Parameter_GetInfo3(Comm(), group, p, info.valueType, symbol, name,
                                                                      initial, unit, info.minimum, info.maximum);
                            comm::device::IsFailure(r)) {
                            comm::CheckComResult(r);
                            return r;
                        }
                        record.range = AmplifierRange(g, p, info);
                        app::PadRight(kDefRange.width, record.range);
                        record.amplifierRange = true;
                    }
                    lastResult = comm::device::Parameter_GetData2(Comm(), 1, group, p, valueType, valueText);
                    if (comm::device::IsFailure(lastResult) && comm::CheckComResult(lastResult) == 0) return lastResult;
                }
                view.SetGridRows(p + 1);
                // A value the amplifier reports with a warning is left blank.
                if (!host && lastResult > 0 && (lastResult & 4) != 0) {
                    record.Blank();
                    continue;
                }
                if (inTable && !record.amplifierRange &&
                    app::RangeCheckCannotRaise(valueType, valueText, ready.check)) {
                    record.checkLater = true;
                    record.kind = valueType;
                } else {
                    // A check that may raise is made in its place: the error stops the read here.
                    bool outOfRange = false;
                    if (record.amplifierRange) {
                        const std::string range = text::Trim(record.range);
                        outOfRange = !range.empty() && app::IsOutOfRangeText(valueType, valueText, range) == 1;
                    } else {
                        outOfRange =
                            !ready.check.text.empty() && app::IsOutOfRangeText(valueType, valueText, ready.check) == 1;
                    }
                    if (outOfRange) record.value = "----";
                }
                if (!inTable) vb::RaiseVbError(vb::VbErrSubscript);  // the number must fit the table
            }
            // The values are checked and padded once the group was read: between the amplifier
            // calls the code of the check and the padding would go cold each time.
            for (int p = 1; p <= size && p < app::kParamTableEntries; ++p) {
                ReadRecord& record = work[static_cast<std::size_t>(g)][static_cast<std::size_t>(p)];
                if (!record.definition) continue;
                if (record.checkLater && !record.ready->check.text.empty() &&
                    app::IsOutOfRangeText(record.kind, record.value, record.ready->check) == 1) {
                    record.value = "----";
                }
                app::PadRight(kDefValue.width, record.value);
            }
        }
        const ReadRecord& first = work[static_cast<std::size_t>(g)][1];
        if (first.definition && !text::Trim(first.definition->Symbol).empty()) {
            readFlags[static_cast<std::size_t>(g)] = 1;
        } else if (g == 1 &&
                   (text::Trim(first.value).empty() || text::Trim(work[1][19].value) == RestrictedBlockValue)) {
            readFlags[1] = 1;
        }
    }

    if (app::RangeFlag) {
        std::string diagnosis;
        if (LONG r = comm::device::Diagnosis_GetData(Comm(), kModelCodeDiagnosis, diagnosis); Fails(r)) return r;
        newModelCode = text::Left(diagnosis, kModelCodeLength);
    }
    // A special data set must not define more parameters than the amplifier has.
    if (visitedAll && app::SpecialFlag != 0 && recordNo <= records) {
        app::ShowMessage("9755", "", app::kStyleExclamation, 0);
        return 0;
    }

    // Every group was read: the records read replace the table's, the table's other records are
    // blanked (row by row, in the table's own order).
    std::array<int, app::kParamTableGroups> readRows{};
    for (int g = 1; g <= groupCount; ++g) {
        const std::size_t gi = static_cast<std::size_t>(g);
        readRows[gi] = std::min<int>(sizes[gi], app::kParamTableEntries - 1);
        GroupEnabled[gi] = readFlags[gi];
    }
    for (int p = 0; p < app::kParamTableEntries; ++p) {
        auto& row = app::ParamTable[static_cast<std::size_t>(p)];
        for (std::size_t g = 0; g < row.size(); ++g) {
            if (p >= 1 && p <= readRows[g]) {
                TakeRecord(row[g], work[g][static_cast<std::size_t>(p)]);
            } else if (!IsBlank(row[g])) {
                ParamReadAllBlankRecord(row[g]);
            }
        }
    }
    TableSpecialNo = -1;
    TableModelName = newModelName;
    if (newModelCode) TableModelCode = *newModelCode;
    view.ShowModelLabel(TableModelName);

    if (host) {
        app::ParamsEdited = true;
        const int station = vb::CLng(vb::Val(comm::CurrentStationKey)) - 1;
        for (int g = 1; g <= groupCount; ++g) {
            for (int p = 1; p <= sizes[static_cast<std::size_t>(g)]; ++p) {
                MultiAxisParamTable.At(station, MultiAxisSlot(g), p - 1) = Entry(p, g).Value;
            }
        }
    }

    CurrentBlockValue = TrimmedValue(19, 1);
    view.HideListEditor();
    view.Redisplay();
    return -1;
}

}  // namespace

LONG Allpararead(ParamTransferView& view) {
    view.SetBusyCursor(true);
    view.SetReadBusy(true);
    LONG result = 0;
    if (!view.Closing()) {
        try {
            result = ReadAll(view);
        } catch (const vb::VbError& error) {
            app::ReportRunTimeError(error);
            result = 0;
        }
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            view.BotanSet(0);
        }
    }
    view.SetBusyCursor(false);
    view.SetReadBusy(false);
    return result;
}

}  // namespace twr::params
