// The amplifier's protected parameter area and the reset that gives tests a fresh amplifier.
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"

namespace twr::svcomm {

void SimulatedAmplifier::SetProtectedAreaOpen(LONG station, bool open) {
    std::lock_guard lock(mutex_);
    if (open)
        openAreas_.insert(station);
    else
        openAreas_.erase(station);
}

bool SimulatedAmplifier::ProtectedAreaOpen(LONG station) const {
    std::lock_guard lock(mutex_);
    return openAreas_.count(station) != 0;
}

void SimulatedAmplifier::Reset() {
    auto models = LoadModelFolder(ModelsFolder());
    if (models.empty()) throw ModelError("no amplifier model description in " + ModelsFolder().string());
    bool wasUnplugged = false;
    {
        std::lock_guard lock(mutex_);
        models_ = std::move(models);
        modelType_ = models_.count(20) ? 20 : models_.begin()->first;
        deviceSubKind_ = 0;
        ++modelEpoch_;  // the links' models were in the descriptions just replaced
        stores_.clear();
        offline_.clear();
        analogVolts_.clear();
        analogOffsetMv_.clear();
        offlineNames_.clear();
        filterTuningRuns_.clear();  // no adaptive filter tuning runs in a fresh amplifier
        filterTuningMs_ = kFilterTuningMs;
        vibrationRuns_.clear();
        vibrationTuningMs_ = kVibrationTuningMs;
        wasUnplugged = !plugged_;
        plugged_ = true;
        alarms_.clear();
        history_.clear();
        causes_.clear();
        held_.clear();
        alarmWaves_.clear();
        alarmWaveMode_ = 0;
        points_.clear();
        pointBits_.clear();
        writeStatusHeld_ = false;
        programs_.clear();
        heldProgramWords_.clear();
        stations_ = {0};
        switchedOff_.clear();
        stationsSet_ = false;
        serialPort_ = 0;
        delays_.clear();
        refusals_.clear();
        failures_.clear();
        ResetCounts();
        stateFile_.clear();
        saveFailureReported_ = false;
        stationKeyReported_ = false;
        servoOn_.clear();
        servoOnDefault_ = false;
        inputBits_.clear();
        syncInputs_.clear();
        strokeEnd_.clear();
        inputPins_.clear();
        openedPins_.clear();
        unitInputPins_.clear();
        unitParams_.clear();
        powerOn_.clear();
        powerCycled_.store(false, std::memory_order_relaxed);
        dataResults_.clear();
        ownValues_.clear();
        groupSizes_.clear();
        openAreas_.clear();
        system_ = SystemFromEnvironment();
        AnswerSystemStations();
        SettingsChanged();
        monitorItemCount_ = -1;
        monitorSize_ = -1;
        life_.clear();
        absoluteOffset_.clear();
        lifeCountedMs_ = 0;
        motorRemoved_.store(false, std::memory_order_relaxed);
    }
    motion_->Reset();  // its monitors refer to the descriptions just replaced
    CountMaking();
    // Links registered for device events hear the device come back.
    if (wasUnplugged) FireDeviceEvent(DEVICE_ATTACHED);
}

}  // namespace twr::svcomm

namespace twr::svcomm {

SimSystem SimulatedAmplifier::System() const {
    std::lock_guard lock(mutex_);
    return system_;
}

const ModelDescription* SimulatedAmplifier::StationVariant(LONG address, int type) const {
    std::lock_guard lock(mutex_);
    for (const SimStation& s : system_.stations) {
        if (s.number - 1 != address || s.special == 0) continue;
        auto it = models_.find(SpecialModelKey(s.special));
        return it != models_.end() && it->second.type == type ? &it->second : nullptr;
    }
    return nullptr;
}

SimBoard SimulatedAmplifier::Board() const {
    std::lock_guard lock(mutex_);
    return system_.board;
}

void SimulatedAmplifier::UseSystem(SimSystem system) {
    std::lock_guard lock(mutex_);
    system_ = std::move(system);
    SettingsChanged();
    ForgetNames();
    switchedOff_.clear();
    if (system_.stations.empty()) {
        stations_ = {0};
        stationsSet_ = false;
    }
    AnswerSystemStations();
}

void SimulatedAmplifier::AnswerSystemStations() {
    if (system_.stations.empty()) return;
    stations_.clear();
    for (const SimStation& s : system_.stations) stations_.insert(s.number - 1);
    stationsSet_ = true;
}

std::vector<std::string> SimulatedAmplifier::OpenLinkRecords() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> records;
    for (const LinkSession* s : sessions_) {
        if (std::string r = s->OpenRecord(); !r.empty()) records.push_back(r);
    }
    return records;
}

std::vector<std::string> SimulatedAmplifier::LinkTextFolders() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const LinkSession* s : sessions_) {
        if (!s->IsOpen() || s->ConnectTypeOpen() == CONNECT_OFFLINE) continue;
        lines.push_back(std::to_string(s->OpenedSystem()) + " " + std::to_string(s->Access()) + " " + s->TextFolder());
    }
    return lines;
}

void SimulatedAmplifier::SetBoardAxisAnswering(int axis, bool answering) { SetStationAnswering(axis, answering); }

void SimulatedAmplifier::SetStationAnswering(int number, bool answering) {
    std::lock_guard lock(mutex_);
    if (answering) {
        system_.board.switchedOff.erase(number);
        switchedOff_.erase(number - 1);
    } else {
        system_.board.switchedOff.insert(number);
        switchedOff_.insert(number - 1);
    }
}

}  // namespace twr::svcomm
