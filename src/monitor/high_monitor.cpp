#include "monitor/high_monitor.h"

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "comm/identity_checks.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_state.h"

namespace twr::monitor {

std::array<std::string, kHighMonitorSlots> HighMonitorNumbers;
std::array<std::string, kHighMonitorSlots> HighMonitorListIndexes;
LONG MonitorItemCount = 0;

namespace {

// The record of the special data set entry in use, or nullptr when it has none.
std::array<std::string, 20>* SpecialRecord() {
    const int entry = app::SpecialEntryIndex;  // 1-based
    auto& records = project::SpecialHighMonitorSelections;
    if (entry < 1 || entry > static_cast<int>(records.size())) return nullptr;
    return &records[static_cast<std::size_t>(entry - 1)];
}

}  // namespace

int HighMonitorModelIndex(std::int16_t amplifierType, std::int16_t subKind, std::int16_t stationNumber) {
    switch (amplifierType) {
    case 10: return 0;
    case 11: return 1;
    case 12: return stationNumber == 0 ? 4 : 2;
    case 13: return stationNumber == 0 ? 5 : 3;
    case 14: return 6;
    case 15: return 7;
    case 20: {
        constexpr int rows[] = {8, 15, 16};
        return subKind >= 0 && subKind < 3 ? rows[subKind] : 0;
    }
    case 21: {
        constexpr int rows[] = {9, 11, 12, 17};
        return subKind >= 0 && subKind < 4 ? rows[subKind] : 0;
    }
    case 22: return 10;
    case 23: return 13;
    case 24: return 14;
    case 25: return 18;
    default: return 0;
    }
}

HighMonitorChoice RememberedHighMonitorChoice() {
    HighMonitorChoice choice{};
    if (app::SpecialFlag) {
        if (const auto* record = SpecialRecord())
            for (std::size_t slot = 0; slot < kHighMonitorSlots; ++slot)
                for (std::size_t f = 0; f < 5; ++f) choice[slot][f] = (*record)[slot * 5 + f];
        return choice;
    }
    const int row = HighMonitorModelIndex(app::AmplifierType, app::AmplifierSubKind, app::SelectedStationNumber);
    return project::HighMonitorSelections[static_cast<std::size_t>(row)];
}

void RememberHighMonitorChoice(const HighMonitorChoice& choice) {
    if (app::SpecialFlag) {
        if (auto* record = SpecialRecord())
            for (std::size_t slot = 0; slot < kHighMonitorSlots; ++slot)
                for (std::size_t f = 0; f < 5; ++f) (*record)[slot * 5 + f] = choice[slot][f];
        return;
    }
    const int row = HighMonitorModelIndex(app::AmplifierType, app::AmplifierSubKind, app::SelectedStationNumber);
    project::HighMonitorSelections[static_cast<std::size_t>(row)] = choice;
}

void EmptyRememberedHighMonitorRows() {
    for (std::size_t row = 0; row < 10; ++row) project::HighMonitorSelections[row] = {};
}

std::string HighMonitorValueText(std::int16_t amplifierType, const std::string& itemCode, const std::string& valueText,
                                 bool itemVisible) {
    const long long code = vb::CLng(vb::Val(itemCode));
    if ((amplifierType == 22 && code == app::SpecialMonitorIndex22 + 1) ||
        (amplifierType == 25 && code == app::SpecialMonitorIndex25 + 1))
        return comm::MonitorCodeText(valueText);
    if (amplifierType == 24 && code == app::SpecialMonitorIndex24 + 1 && !itemVisible) return "----";
    return valueText;
}

void ResetHighMonitorState() {
    HighMonitorNumbers = {};
    HighMonitorListIndexes = {};
    MonitorItemCount = 0;
}

}  // namespace twr::monitor
