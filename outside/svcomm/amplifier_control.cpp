// The amplifier's protected parameter area and the reset that gives tests a fresh amplifier.
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"

namespace twr::svcomm {

void SimulatedAmplifier::SetProtectedAreaOpen(bool open) {
    std::lock_guard lock(mutex_);
    areaOpen_ = open;
}

bool SimulatedAmplifier::ProtectedAreaOpen() const {
    std::lock_guard lock(mutex_);
    return areaOpen_;
}

void SimulatedAmplifier::Reset() {
    auto models = LoadModelFolder(ModelsFolder());
    if (models.empty()) throw ModelError("no amplifier model description in " + ModelsFolder().string());
    bool wasUnplugged = false;
    {
        std::lock_guard lock(mutex_);
        models_ = std::move(models);
        modelType_ = models_.count(20) ? 20 : models_.begin()->first;
        ++modelEpoch_;  // the links' models were in the descriptions just replaced
        stores_.clear();
        offline_.clear();
        amplifierName_ = Model().defaultAmplifierName;
        wasUnplugged = !plugged_;
        plugged_ = true;
        alarms_.clear();
        history_.clear();
        stations_ = {0};
        stationsSet_ = false;
        serialPort_ = 0;
        delays_.clear();
        refusals_.clear();
        failures_.clear();
        counts_.clear();
        stateFile_.clear();
        saveFailureReported_ = false;
        servoOn_ = false;
        inputBits_ = 0;
        dataResults_.clear();
        groupSizes_.clear();
        areaOpen_ = false;
        board_ = SystemBoardFromEnvironment();
        monitorItemCount_ = -1;
    }
    motion_->Reset();  // its monitors refer to the descriptions just replaced
    // Links registered for device events hear the device come back.
    if (wasUnplugged) FireDeviceEvent(DEVICE_ATTACHED);
}

}  // namespace twr::svcomm

namespace twr::svcomm {

SimBoard SimulatedAmplifier::Board() const {
    std::lock_guard lock(mutex_);
    return board_;
}

void SimulatedAmplifier::SetBoardAxisAnswering(int axis, bool answering) {
    std::lock_guard lock(mutex_);
    if (answering) {
        board_.switchedOff.erase(axis);
    } else {
        board_.switchedOff.insert(axis);
    }
}

}  // namespace twr::svcomm
