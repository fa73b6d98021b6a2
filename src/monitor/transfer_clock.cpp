#include "monitor/transfer_clock.h"

#include <chrono>

namespace twr::monitor {

namespace {
std::function<double()>& Clock() {
    static std::function<double()> clock;
    return clock;
}
}  // namespace

double TransferClockMs() {
    if (Clock()) return Clock()();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetTransferClock(std::function<double()> clock) { Clock() = std::move(clock); }

}  // namespace twr::monitor
