// The amplifier's monitor items: how many it offers; the size its sampling monitor reports.
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

// Any negative count is stored as -1, which brings back the model's own number of monitor items; 0
// is kept and means none are offered.
void SimulatedAmplifier::SetMonitorItemCount(int count) {
    std::lock_guard lock(mutex_);
    monitorItemCount_ = count < 0 ? -1 : count;
}

int SimulatedAmplifier::MonitorItemCount() const {
    std::lock_guard lock(mutex_);
    return monitorItemCount_ >= 0 ? monitorItemCount_ : static_cast<int>(Model().monitorItems.size());
}

// Stored as -1 when negative, so that MonitorFace::GetSize falls back to the monitor's buffer
// size.
void SimulatedAmplifier::SetMonitorSize(int size) {
    std::lock_guard lock(mutex_);
    monitorSize_ = size < 0 ? -1 : size;
}

int SimulatedAmplifier::MonitorSize() const {
    std::lock_guard lock(mutex_);
    return monitorSize_;
}

LONG LinkSession::GetMonitorDataSize(LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    size = amp_.MonitorItemCount();
    return SV_OK;
}

}  // namespace twr::svcomm
