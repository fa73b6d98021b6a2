/*
 * Serves the fully closed loop windows with a group-name lookup, a clear and read-back of one
 * monitor item, and a read of a parameter list. Results go back as values, a small enum or
 * callbacks, so the calling window decides what to draw and when to unload. The caller also
 * supplies the function that judges result codes. Host-start mode 1 takes its values from batches
 * fetched up front; otherwise each parameter costs one device read.
 */
#include "tuning/gui/closed_loop_window_common.h"

#include <cstddef>
#include <cstdint>

#include <algorithm>

#include "app/model_tables.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"
#include "tuning/closed_loop_reading.h"

namespace twr::tuning {

std::string ClosedLoopGroupName(const std::string& groupField) {
    const std::string wanted = ClosedLoopGroupText(groupField);
    // Bounds the count by the table's size, so that a count of 30 against 20 rows would stop the
    // search at row 19.
    const int used = std::clamp<int>(app::ParamGroupCount, 0, static_cast<int>(app::ParamGroupTable.size()));
    for (int g = 0; g < used; ++g) {
        const auto& row = app::ParamGroupTable[static_cast<std::size_t>(g)];
        if (text::Trim(row.GroupNo) == wanted) return row.GroupName;
    }
    return std::string();
}

ClosedLoopItemClear ClearClosedLoopItem(const std::vector<ClosedLoopMonitorRecord>& items, int itemIndex,
                                        const forms::Timer& timer, bool (*checked)(LONG), std::string& value) {
    if (itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= items.size()) return ClosedLoopItemClear::Nothing;
    const std::int32_t number = items[static_cast<std::size_t>(itemIndex)].itemNumber;
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    // Item numbers start at 1 while the monitor calls take a position from 0, so item 5 is
    // cleared, read and fetched as 4.
    LONG r = comm::device::Monitor_MonitorDataClear(c, number - 1);
    if (!checked(r)) return ClosedLoopItemClear::Unload;
    if (timer.Enabled()) return ClosedLoopItemClear::Nothing;
    r = comm::device::Monitor_Read(c, 0, number - 1, 1);
    if (!checked(r)) return ClosedLoopItemClear::LinkLost;
    r = comm::device::Monitor_GetMonitorData(c, number - 1, value);
    if (!checked(r)) return ClosedLoopItemClear::LinkLost;
    return ClosedLoopItemClear::Show;
}

bool ReadClosedLoopParams(const std::vector<ClosedLoopParamRecord>& params, std::size_t count, bool (*checked)(LONG),
                          const std::function<void(std::size_t, const std::string&)>& show,
                          const std::function<void(std::size_t)>& unreadable) {
    // Host-start mode 1: each entry's value of its own batch, and that batch's status.
    std::vector<ClosedLoopRead> host;
    if (app::HostStartMode == 1 && !ReadClosedLoopHostBatches(params, count, host)) return false;
    bool typeZeroReported = false;
    for (std::size_t k = 0; k < count; ++k) {
        LONG status = 0, valueType = 0;
        std::string value;
        if (app::HostStartMode == 1) {
            status = host[k].status;
            valueType = host[k].valueType;
            value = host[k].value;
        } else {
            status = comm::ReadParameter(ClosedLoopGroupText(params[k].group), text::Trim(params[k].number), valueType,
                                         value);
        }
        if (ClosedLoopReadSucceeded(status, valueType)) {
            show(k, value);
            continue;
        }
        // In host-start mode 1 a bad status only marks the entry unreadable. Otherwise, if entries
        // 2 and 5 both fail with value type 0 and checked lets the first pass, entry 5 goes to
        // unreadable without being judged.
        if (status != 0 && app::HostStartMode != 1) {
            // After a first failure without a value type, later ones without one are not reported.
            const bool quiet = valueType == 0 && typeZeroReported;
            if (valueType == 0) typeZeroReported = true;
            if (!quiet && !checked(status)) return false;
        }
        unreadable(k);
    }
    return true;
}

}  // namespace twr::tuning
