// The amplifier's monitor items: how many it offers.
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

void SimulatedAmplifier::SetMonitorItemCount(int count) {
    std::lock_guard lock(mutex_);
    monitorItemCount_ = count < 0 ? -1 : count;
}

int SimulatedAmplifier::MonitorItemCount() const {
    std::lock_guard lock(mutex_);
    return monitorItemCount_ >= 0 ? monitorItemCount_ : static_cast<int>(Model().monitorItems.size());
}

LONG LinkSession::GetMonitorDataSize(LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    size = amp_.MonitorItemCount();
    return SV_OK;
}

}  // namespace twr::svcomm
