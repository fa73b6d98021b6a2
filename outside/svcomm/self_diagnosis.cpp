// The amplifier's self-diagnosis of its inputs and outputs in test mode 7, its input and output
// state, and the raw status words the diagnosis windows read with a result.
#include <cstdio>
#include <sstream>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

// The bits of the pins of one direction (1 inputs, 2 outputs) of a model.
LONG PinMask(const ModelDescription& model, LONG kind) {
    LONG mask = 0;
    for (const PinDef& p : kind == 1 ? model.pins.inputs : model.pins.outputs) mask |= LONG{1} << p.bit;
    return mask;
}

std::string SelfDiagnosisHex4(LONG word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(word) & 0xFFFFu);
    return text;
}

}  // namespace

// ---- MotionSim: the run of each station

LONG MotionSim::StartSelfDiagnosis(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 7) return SV_DIAG_NOT_IN_MODE;
    axis.diagState = 1;
    axis.diagStart = tick_;
    axis.diagResult = {};
    return SV_OK;
}

void MotionSim::AdvanceSelfDiagnosis(Axis& axis) {
    if (axis.external) {
        axis.diagState = 2;  // the servo-on input came on: the amplifier stops checking
        axis.modeTick = tick_;
        return;
    }
    if (tick_ - axis.diagStart < TicksOf(kSelfDiagnosisMs)) return;
    // The check is done: a pin fails when the control marked its bit failed.
    axis.diagResult = {failedPins_[0] & PinMask(*axis.model, 1), failedPins_[1] & PinMask(*axis.model, 2)};
    axis.diagState = 0;
    axis.modeTick = tick_;
}

LONG MotionSim::SelfDiagnosisState(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    // The servo-on input switched on between two steps of a clock that stood still.
    if (axis.diagState == 1 && amp_.StationServoOn(station)) {
        axis.diagState = 2;
        axis.modeTick = tick_;
    }
    return axis.diagState;
}

LONG MotionSim::SelfDiagnosisResult(LONG station, LONG kind) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    axis.modeTick = tick_;  // mode 7 stays on for its hold time from the last result read
    return axis.diagResult[kind == 1 ? 0 : 1];
}

std::pair<double, double> MotionSim::Gear(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    const LoopGains& g = AxisOf(station).machine.Gains();
    return {g.cmx, g.cdv};
}

void MotionSim::MarkDiagnosisPin(LONG kind, int bit, bool failed) {
    std::lock_guard lock(mutex_);
    LONG& word = failedPins_[kind == 1 ? 0 : 1];
    if (failed)
        word |= LONG{1} << bit;
    else
        word &= ~(LONG{1} << bit);
}

void MotionSim::MarkExtraItemBad(bool bad) {
    std::lock_guard lock(mutex_);
    extraItemBad_ = bad;
}

bool MotionSim::ExtraItemBad() {
    std::lock_guard lock(mutex_);
    return extraItemBad_;
}

void MotionSim::StopSelfDiagnosis() {
    std::lock_guard lock(mutex_);
    CatchUp();
    for (auto& [station, axis] : axes_) {
        if (axis->diagState != 1) continue;
        axis->diagState = 2;
        axis->modeTick = tick_;
    }
}

void MotionSim::FitDiagnosisCable(bool fitted) {
    std::lock_guard lock(mutex_);
    diagnosisCable_ = fitted;
}

bool MotionSim::DiagnosisCableFitted() {
    std::lock_guard lock(mutex_);
    return diagnosisCable_;
}

bool SimulatedAmplifier::ApplyDiagnosisText(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> list;
    for (std::string w; words >> w;) list.push_back(w);
    if (list.size() == 1 && list[0] == "stop") {
        motion_->StopSelfDiagnosis();
        return true;
    }
    std::array<LONG, 2> failed{};
    bool extra = false, cable = false;
    for (const std::string& w : list) {
        if (w == "none") continue;
        if (w == "extra") {
            extra = true;
            continue;
        }
        if (w == "cable") {
            cable = true;
            continue;
        }
        const bool input = w.rfind("in", 0) == 0;
        const std::string digits = w.substr(input ? 2 : w.rfind("out", 0) == 0 ? 3 : 0);
        if ((!input && w.rfind("out", 0) != 0) || digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) > 31)
            return false;
        failed[input ? 0 : 1] |= LONG{1} << std::stoi(digits);
    }
    for (LONG kind : {1, 2})
        for (int bit = 0; bit < 32; ++bit) motion_->MarkDiagnosisPin(kind, bit, ((failed[kind - 1] >> bit) & 1) != 0);
    motion_->MarkExtraItemBad(extra);
    motion_->FitDiagnosisCable(cable);
    return true;
}

// ---- LinkSession: the members of the link

LONG LinkSession::GetDioSize(LONG kind, LONG& size) const { return GetDioSize2(0, kind, size); }

LONG LinkSession::GetDioInfo(LONG kind, LONG index, std::string& designation) const {
    if (LONG r = Ready(); r < 0) return r;
    const std::vector<PinDef>* pins = kind == 1 ? &Model().pins.inputs : kind == 2 ? &Model().pins.outputs : nullptr;
    if (!pins || index < 0 || static_cast<std::size_t>(index) >= pins->size()) return SV_BAD_ARGUMENT;
    designation = (*pins)[static_cast<std::size_t>(index)].designation;
    return SV_OK;
}

LONG LinkSession::AmpDiagStart() {
    if (LONG r = Ready(); r < 0) return r;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    return amp_.Motion().StartSelfDiagnosis(Station());
}

LONG LinkSession::GetAmpDiagState(LONG& state) const {
    if (LONG r = Ready(); r < 0) return r;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    state = amp_.Motion().SelfDiagnosisState(Station());
    return SV_OK;
}

LONG LinkSession::GetAmpDiagResult(LONG kind, LONG& word) const {
    if (LONG r = Ready(); r < 0) return r;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    if (kind != 1 && kind != 2) return SV_BAD_ARGUMENT;
    word = amp_.Motion().SelfDiagnosisResult(Station(), kind);
    return SV_OK;
}

bool LinkSession::DiagnosisWord(const std::string& role, std::string& word) const {
    MotionSim& motion = amp_.Motion();
    if (role == "diagnosisStartWord") {
        word = motion.DiagnosisCableFitted() ? "0001" : "0000";
        return true;
    }
    const ModelDescription& m = Model();
    // The inputs the amplifier sees: the external input image and the servo-on input.
    LONG inputs = amp_.StationInputBits(Station());
    if (amp_.StationServoOn(Station())) inputs |= LONG{1} << m.testSignalBits[0];
    // The outputs as the station's I/O state drives them (io_state.cpp), at their bits.
    LONG outputs = 0;
    const std::vector<bool> driven = amp_.PinStates(Station(), 2);
    for (std::size_t i = 0; i < driven.size() && i < m.pins.outputs.size(); ++i)
        if (driven[i]) outputs |= LONG{1} << m.pins.outputs[i].bit;
    LONG low = 0, high = 0, out = 0;
    const auto& table = m.diagnosisPins.detail;
    for (std::size_t place = 0; place < table.size(); ++place) {
        const DiagnosisPinRecord& r = table[place];
        const LONG bit = LONG{1} << r.bit;
        if (!r.input.empty()) (place < 12 ? low : high) |= inputs & bit;
        if (!r.output.empty() && place < 12) out |= outputs & bit;
    }
    if (role == "diagnosisHighInputs") {
        // The extra item's bit: 2 when the first digit of PC22 is 1, else 1.
        if (motion.ExtraItemBad()) {
            LONG mask = 1;
            const GroupDef* g = m.FindGroup(2);
            const ParameterDef* p = g ? g->Find(22) : nullptr;
            if (p) {
                const std::string text = p->Format(amp_.Value(Target(), 2, 22).value_or(p->initial));
                if (!text.empty() && text[0] == '1') mask = 2;
            }
            high |= mask;
        }
        word = SelfDiagnosisHex4(high);
        return true;
    }
    if (role == "diagnosisInputs") {
        word = SelfDiagnosisHex4(low);
        return true;
    }
    if (role == "diagnosisOutputs") {
        word = SelfDiagnosisHex4(out);
        return true;
    }
    return false;
}

}  // namespace twr::svcomm
