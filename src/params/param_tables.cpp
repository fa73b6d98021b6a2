#include "params/param_tables.h"

#include "app/message_service.h"
#include "app/param_table.h"
#include "params/param_definition.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_error.h"

namespace twr::params {

std::string CurrentBlockValue;
std::string RestrictedBlockValue;
std::array<std::int16_t, app::kParamGroupRows> GroupEnabled{};
std::array<app::ParamBlockRecord, kShownBlockRows> ShownBlockTable{};
std::array<std::string, 13> TabCaptions{};
std::string TableModelName;
std::string TableModelCode;
std::int16_t TableSpecialNo = 0;
std::array<bool, 8> WindowBusyFlags{};
bool ParamWriteBusy = false;
bool TreeRefreshing = false;
bool TreeRebuildAnyway = false;
MultiAxisTable MultiAxisParamTable;

std::string& MultiAxisTable::At(int station, int slot, int index) {
    if (station < 0 || station >= kStationCount || slot < 0 || slot >= kGroupSlots || index < 0 ||
        index >= kStationParams) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return cells_[static_cast<std::size_t>((station * kGroupSlots + slot) * kStationParams + index)];
}

void MultiAxisTable::Clear() {
    for (std::string& cell : cells_) cell.clear();
}

bool IsHostOnlyTableGroup(int groupNumber) {
    if (groupNumber < 1 || groupNumber >= app::kParamTableGroups) vb::RaiseVbError(vb::VbErrSubscript);
    const std::string prefix = text::Left(app::ParamTable[1][static_cast<std::size_t>(groupNumber)].Symbol, 2);
    return prefix == "PG" || prefix == "PH" || prefix == "PJ";
}

int MultiAxisSlot(int groupNumber) {
    if (groupNumber < 1 || groupNumber >= app::kParamTableGroups) vb::RaiseVbError(vb::VbErrSubscript);
    const std::string& name = app::ParamGroupTable[static_cast<std::size_t>(groupNumber - 1)].GroupName;
    if (name == " PO") return 6;
    if (name == " PS") return 7;
    return groupNumber - 1;
}

namespace {

int ParamCountOfRow(int row) {
    return static_cast<int>(app::LeadingNumber(app::ParamGroupTable[static_cast<std::size_t>(row)].ParamCount));
}

}  // namespace

std::int16_t LoadParamTableFromStation(int station) {
    try {
        std::string block = text::Trim(MultiAxisParamTable.At(station, 0, 18));
        app::ParamTable[19][1].Value = block;
        LoadParamDefaults();
        for (int g = 1; g <= app::ParamGroupCount && g < app::kParamTableGroups; ++g) {
            if (!IsHostOnlyTableGroup(g)) continue;
            for (int p = 1; p < app::kParamTableEntries; ++p) app::ParamTable[p][g].Value.clear();
        }
        for (int g = 1; g < app::kParamTableGroups; ++g) {
            if (IsHostOnlyGroupName(app::ParamGroupTable[static_cast<std::size_t>(g - 1)].GroupName)) continue;
            const int slot = MultiAxisSlot(g);
            const int count = ParamCountOfRow(g - 1);
            for (int p = 1; p <= count; ++p) {
                if (p >= app::kParamTableEntries) vb::RaiseVbError(vb::VbErrSubscript);
                app::ParamTable[p][g].Value = MultiAxisParamTable.At(station, slot, p - 1);
            }
        }
        app::ParamDataLoaded = true;
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t CopyParamTableToStation(int station) {
    try {
        for (int g = 1; g < app::kParamTableGroups; ++g) {
            if (IsHostOnlyGroupName(app::ParamGroupTable[static_cast<std::size_t>(g - 1)].GroupName)) continue;
            const int slot = MultiAxisSlot(g);
            const int count = ParamCountOfRow(g - 1);
            for (int p = 1; p <= count; ++p) {
                if (p >= app::kParamTableEntries) vb::RaiseVbError(vb::VbErrSubscript);
                MultiAxisParamTable.At(station, slot, p - 1) = app::ParamTable[p][g].Value;
            }
        }
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

void ResetParamTables() {
    CurrentBlockValue.clear();
    RestrictedBlockValue.clear();
    GroupEnabled = {};
    ShownBlockTable = {};
    TabCaptions = {};
    TableModelName.clear();
    TableModelCode.clear();
    TableSpecialNo = 0;
    WindowBusyFlags = {};
    ParamWriteBusy = false;
    TreeRefreshing = false;
    TreeRebuildAnyway = false;
    MultiAxisParamTable.Clear();
}

}  // namespace twr::params
