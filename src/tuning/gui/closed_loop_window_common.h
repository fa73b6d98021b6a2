// Steps the two fully closed loop windows (closedfc_frm, closedre_frm) take alike.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "tuning/closed_loop_files.h"

namespace twr::forms {
class Timer;
}  // namespace twr::forms

namespace twr::tuning {

// The name of the parameter group a list record's group field names (e.g. "PE"), from the model's
// group table; empty when the table has no such group.
std::string ClosedLoopGroupName(const std::string& groupField);

// What clearing one polled item leaves the window to do.
enum class ClosedLoopItemClear {
    Nothing,   // no such item, or polling shows the new value on its next step
    Unload,    // the amplifier refused the clear: the window closes
    LinkLost,  // the read-back failed: the link is lost
    Show,      // the new value was read: show it
};

// Clears the polled item itemIndex of items on the amplifier; while polling (timer) is off, reads
// its new value back into value. checked judges each call's result code as the window does.
ClosedLoopItemClear ClearClosedLoopItem(const std::vector<ClosedLoopMonitorRecord>& items, int itemIndex,
                                        const forms::Timer& timer, bool (*checked)(LONG), std::string& value);

// Reads the first count entries of params from the amplifier (in host-start mode 1 from the host's
// batches) and hands each to show, or to unreadable when it has no value. False when the host's
// batches could not be read or a failure the window reports stops the reading: the window then
// blanks its boxes.
bool ReadClosedLoopParams(const std::vector<ClosedLoopParamRecord>& params, std::size_t count, bool (*checked)(LONG),
                          const std::function<void(std::size_t, const std::string&)>& show,
                          const std::function<void(std::size_t)>& unreadable);

}  // namespace twr::tuning
