#include "io/dido_check_list.h"

#include <string>
#include <utility>
#include <vector>

#include "app/message_service.h"
#include "app/model_tables.h"
#include "comm/comm_objects.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/device_file.h"

namespace twr::io {

namespace {

using Parameter = std::pair<std::string, std::string>;  // group (its GroupNo), number

std::string At(const std::vector<std::string>& list, std::size_t i) {
    if (i >= list.size()) vb::RaiseVbError(vb::VbErrSubscript);
    return list[i];
}

std::int32_t DidoCheckListNumber(const std::vector<std::string>& list, std::size_t i) {
    return vb::CLng(vb::Val(At(list, i)));
}

// The parameters of the list in its order.
std::vector<Parameter> CheckListParameters() {
    std::vector<Parameter> list;
    // The parameter block: one range of numbers in one group, as the device-setting table has it.
    const std::int32_t first = DidoCheckListNumber(app::DeviceParamNumbers, 5);
    const std::int32_t blockCount = DidoCheckListNumber(app::DeviceParamNumbers, 6) - first + 1;
    const std::string blockGroup = text::Trim(At(app::DeviceParamGroups, 5));
    for (std::int32_t k = 0; k < blockCount; ++k) list.emplace_back(blockGroup, std::to_string(first + k));
    // The signals: an empty group leaves the range out.
    auto signals = [&](std::size_t startEntry, const std::vector<std::string>& numbers) {
        const std::int32_t count = DidoCheckListNumber(app::DeviceParamNumbers, startEntry + 1) -
                                   DidoCheckListNumber(app::DeviceParamNumbers, startEntry) + 1;
        const std::string group = text::Trim(At(app::DeviceParamGroups, startEntry));
        if (group.empty()) return;
        for (std::int32_t k = 0; k < count; ++k)
            list.emplace_back(group, text::Trim(At(numbers, static_cast<std::size_t>(k))));
    };
    signals(1, app::DiParamNo);
    signals(3, app::DoParamNo);
    return list;
}

}  // namespace

std::string& StationParameterCell(const std::string& group, const std::string& number) {
    const app::ParamGroupRecord* found = params::FindParamGroup(group);
    if (!found) vb::RaiseVbError(vb::VbErrSubscript);
    const int groupNumber = static_cast<int>(found - app::ParamGroupTable.data()) + 1;
    const int station = vb::CLng(vb::Val(comm::CurrentStationKey)) - 1;
    const int index = vb::CLng(vb::Val(number)) - 1;
    return params::MultiAxisParamTable.At(station, params::MultiAxisSlot(groupNumber), index);
}

void BuildDidoCheckList() {
    try {
        const std::vector<Parameter> parameters = CheckListParameters();
        std::size_t position = 1;
        for (const auto& [group, number] : parameters) {
            app::ParamRecord record;
            std::string initialValue;
            if (params::LookupParameterDefinition(group, number, record.Symbol, record.Abbrev, record.Name, record.Unit,
                                                  record.Range, initialValue) != -1) {
                // The lookup's own error is handled by then: no error number is left.
                app::ShowMessage("0039", "0", app::kStyleExclamation, 0);
                return;
            }
            record.Value = StationParameterCell(group, number);
            if (!initialValue.empty() && initialValue.back() == 'h') record.Value += "h";
            // A position past the table is refused, never written.
            if (position >= app::DevSetTable.size()) vb::RaiseVbError(vb::VbErrSubscript);
            app::ParamRecord& entry = app::DevSetTable[position++];
            record.LineEnd = entry.LineEnd;  // the record's end stays as the table has it
            entry = std::move(record);
        }
        project::DevFileDsp = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

}  // namespace twr::io
