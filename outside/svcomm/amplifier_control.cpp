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
    {
        std::lock_guard lock(mutex_);
        models_ = std::move(models);
        modelType_ = models_.count(20) ? 20 : models_.begin()->first;
        values_.clear();
        amplifierName_ = Model().defaultAmplifierName;
        plugged_ = true;
        alarm_.clear();
        history_.clear();
        station_ = 0;
        serialPort_ = 0;
        delays_.clear();
        refusals_.clear();
        counts_.clear();
        stateFile_.clear();
        servoOn_ = false;
        inputBits_ = 0;
        dataResults_.clear();
        groupSizes_.clear();
        areaOpen_ = false;
        board_ = SystemBoardFromEnvironment();
    }
    motion_->Reset();  // its monitors refer to the descriptions just replaced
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
