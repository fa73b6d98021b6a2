#include "outside/svcomm/motion_sim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "outside/svcomm/amplifier.h"

namespace twr::svcomm {

namespace rules = ::kinemath::servo;

namespace {

// The real clock catches up at most this much amplifier time at once; a longer pause is skipped.
constexpr std::int64_t kLongestCatchUp = static_cast<std::int64_t>(5 * kControlRate);
// The most speed-deviation samples kept for an adaptive filter tuning (some 14.6 s of motion).
constexpr std::size_t kOscillationKept = std::size_t{1} << 18;
// Calls the log keeps.
constexpr std::size_t kLogLength = 100000;

std::string MotionSimUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Hex4Valid(const std::string& s) {
    return s.size() == 4 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

MotionSim::MotionSim(SimulatedAmplifier& amp) : amp_(amp), origin_(std::chrono::steady_clock::now()) {}

MotionSim::~MotionSim() = default;

void MotionSim::Reset() {
    std::lock_guard lock(mutex_);
    gainFault_ = 0;
    axes_.clear();
    order_.clear();
    loadRatio_.reset();
    resonanceHz_.reset();
    damping_.reset();
    loadTorque_ = {};
    ++ownChanges_;
    hold_ = 0;
    forbidden_ = false;
    stepped_ = false;
    steppedCalls_.store(false, std::memory_order_relaxed);
    stepTicks_ = steppedTarget_ = 0;
    origin_ = std::chrono::steady_clock::now();
    tick_ = originTick_ = 0;
    moving_ = false;
    anyTimedMode_.store(false, std::memory_order_release);
    ignoreNextSwitch_ = false;
    readyDelayMs_ = -1;
    readyHeld_ = false;
    boardArmed_ = false;
    pointCount_ = -1;
    positionMode_ = -1;
    analyzerHold_ = false;
    loadEncoderConnected_ = true;
    analyzerFailAt_ = -1;
    failedPins_ = {};
    extraItemBad_ = false;
    diagnosisCable_ = false;
    callLogOn_.store(false, std::memory_order_relaxed);
    callLogStations_.store(false, std::memory_order_relaxed);
    log_.clear();
}

void MotionSim::Restart() {
    std::lock_guard lock(mutex_);
    for (auto& [station, axis] : axes_) axis->offUntil = std::max<std::int64_t>(0, axis->offUntil - tick_);
    steppedTarget_ = 0;
    origin_ = std::chrono::steady_clock::now();
    tick_ = originTick_ = 0;
    for (auto& [station, axis] : axes_) {
        axis->machine.Reset();
        axis->moveTicks = 0;
        axis->movePosition = 0;
        axis->torquePeak = 0;
        axis->analyzer.Fail();
        if (axis->monitor) axis->monitor->Stop();
    }
}

void MotionSim::PowerCycle(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    auto it = axes_.find(station);
    if (it == axes_.end()) return;
    Axis& axis = *it->second;
    axis.machine.Reset();
    axis.moveTicks = 0;
    axis.movePosition = 0;
    axis.torquePeak = 0;
    axis.monitor.reset();
    // Every test mode ends with the power.
    EndTestMode(axis);
    axis.jogRpm = axis.followerRpm = axis.followerPosition = 0;
    axis.permission = true;
    axis.optionWord = 0;
    axis.loadStarted = false;  // the estimate is the amplifier's memory: it starts again
    axis.offUntil = tick_ + static_cast<std::int64_t>(std::llround(kPowerCycleMs / 1000.0 * kControlRate));
}

bool MotionSim::PoweredOff(LONG station) {
    std::lock_guard lock(mutex_);
    auto it = axes_.find(station);
    return it != axes_.end() && it->second->offUntil > ClockTicks();
}

void MotionSim::SetClock(bool stepped, double stepMs) {
    std::lock_guard lock(mutex_);
    CatchUp();
    stepped_ = stepped;
    stepTicks_ = std::max(0.0, stepMs) / 1000.0 * kControlRate;
    steppedCalls_.store(stepped && stepTicks_ > 0, std::memory_order_relaxed);
    steppedTarget_ = static_cast<double>(tick_);
    origin_ = std::chrono::steady_clock::now();
    originTick_ = tick_;
}

void MotionSim::AdvanceClock(double milliseconds) {
    std::lock_guard lock(mutex_);
    if (stepped_) steppedTarget_ += std::max(0.0, milliseconds) / 1000.0 * kControlRate;
    CatchUp();
}

double MotionSim::TimeMs() {
    std::lock_guard lock(mutex_);
    CatchUp();
    return static_cast<double>(tick_) * 1000.0 / kControlRate;
}

void MotionSim::LogCall(std::string_view member, std::string args, LONG station) {
    // The guard word never reaches the log: the send text of a protected-area frame is masked,
    // and so is any text that holds the word, in any case.
    // The guarded frames: the protected-area frames ("85" "01" and "02"; the group selection "00"
    // carries no word), the motion board's arming write, the random excitation's and the step
    // feed's arming.
    auto guarded = [&] {
        if (args.rfind("\"85\"", 0) == 0) return args.rfind("\"85\", \"00\"", 0) != 0;
        if (args.size() < 12 || args[0] != '"' || args.compare(3, 4, "\", \"") != 0) return false;
        const std::string command = args.substr(1, 2), dataNo = args.substr(7, 2);
        return amp_.Model().FindRole("boardArm", command, dataNo) != nullptr ||
               amp_.Model().FindRole("randomArm", command, dataNo) != nullptr ||
               amp_.Model().FindRole("stepArm", command, dataNo) != nullptr;
    };
    if (member.rfind("Generic_CommandData", 0) == 0 && guarded()) {
        std::size_t p = 0;
        for (int comma = 0; comma < 3 && p != std::string::npos; ++comma) p = args.find(", ", p == 0 ? 0 : p + 2);
        if (p != std::string::npos && args.compare(p, 3, ", \"") == 0) {
            std::size_t end = args.find('"', p + 3);
            if (end != std::string::npos) args.replace(p + 3, end - p - 3, "****");
        }
    }
    const std::string guard = MotionSimUpper(amp_.Model().guardWord);
    if (!guard.empty() && args.size() >= guard.size()) {
        auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
        for (std::size_t p = 0; p + guard.size() <= args.size();) {
            std::size_t k = 0;
            while (k < guard.size() && upper(args[p + k]) == guard[k]) ++k;
            if (k == guard.size()) {
                std::fill_n(args.begin() + static_cast<std::ptrdiff_t>(p), guard.size(), '*');
                p += guard.size();
            } else {
                ++p;
            }
        }
    }
    std::string line;
    line.reserve(member.size() + args.size() + 8);
    if (callLogStations_.load(std::memory_order_relaxed) && station >= 0)
        line.append("[").append(std::to_string(station + 1)).append("] ");
    line.append(member).append("(").append(args).append(")");
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
    if (log_.size() > kLogLength) log_.pop_front();
}

void MotionSim::StepSteppedClock() {
    std::lock_guard lock(mutex_);
    if (stepped_) steppedTarget_ += stepTicks_;
}

void MotionSim::KeepCallLog(bool on, bool namingStations) {
    callLogStations_.store(on && namingStations, std::memory_order_relaxed);
    callLogOn_.store(on, std::memory_order_relaxed);
}

std::vector<std::string> MotionSim::CallLog() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void MotionSim::ClearCallLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void MotionSim::SetMove(const MoveSettings& settings) { SetMove(amp_.Station(), settings); }

void MotionSim::SetMove(LONG station, const MoveSettings& settings) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    axis.move = settings;
    axis.moveTicks = 0;
    axis.movePosition = 0;
}

MoveSettings MotionSim::DefaultMove(LONG station) {
    // Each station's default move has a length of its own, so that two axes differ visibly.
    MoveSettings move;
    move.distance *= 1.0 + 0.25 * static_cast<double>(station % 8);
    return move;
}

void MotionSim::StartMove(bool on) {
    std::lock_guard lock(mutex_);
    CatchUp();
    if (on && !moving_) {
        for (auto& [station, axis] : axes_) {
            axis->moveTicks = 0;
            axis->movePosition = 0;
        }
    }
    moving_ = on;
}

void MotionSim::SetLoadRatio(double ratio) {
    std::lock_guard lock(mutex_);
    CatchUp();
    loadRatio_ = std::max(0.0, ratio);
    ++ownChanges_;
}

void MotionSim::SetResonance(double hz, double damping) {
    std::lock_guard lock(mutex_);
    CatchUp();
    if (hz > 0) resonanceHz_ = hz;
    if (damping > 0) damping_ = damping;
    ++ownChanges_;
}

PlantMotor MotionSim::Plant(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisOf(station).machine.Motor();
}

void MotionSim::SetGainMeasureFault(LONG fault) {
    std::lock_guard lock(mutex_);
    gainFault_ = fault;
}

void MotionSim::HoldMonitor(LONG hold) {
    std::lock_guard lock(mutex_);
    CatchUp();
    hold_ = hold;
    for (auto& [station, axis] : axes_)
        if (axis->monitor) axis->monitor->SetHold(hold);
}

void MotionSim::ForbidRecording(bool forbid) {
    std::lock_guard lock(mutex_);
    forbidden_ = forbid;
}

MachineState MotionSim::State() { return State(amp_.Station()); }

MachineState MotionSim::State(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisState(AxisOf(station));
}

void MotionSim::SetLoadEncoderConnected(LONG station, bool connected) {
    std::lock_guard lock(mutex_);
    CatchUp();
    if (station < 0) {
        loadEncoderConnected_ = connected;
        for (auto& [s, axis] : axes_) axis->machine.SetLoadEncoderConnected(connected);
        return;
    }
    AxisOf(station).machine.SetLoadEncoderConnected(connected);
}

MotionSim::LoadEncoderView MotionSim::LoadEncoder(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    const Axis& axis = AxisOf(station);
    const ServoMachine& m = axis.machine;
    LoadEncoderView v;
    v.fitted = m.Gains().loadEncoderFitted;
    v.connected = m.LoadEncoderConnected();
    v.usable = m.LoadEncoderUsable();
    v.inEffect = AxisState(axis).fullyClosedControl;
    v.count = m.LoadSideCount();
    v.pulsesPerRev = m.Gains().loadPulsesPerRev;
    return v;
}

LoopGains MotionSim::Gains(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisOf(station).machine.Gains();
}

std::vector<float> MotionSim::TakeOscillation(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return std::exchange(AxisOf(station).oscillation, {});
}

double MotionSim::TakeTorquePeak(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    return std::exchange(axis.torquePeak, 0.0) / axis.machine.Motor().ratedTorque * 100.0;
}

double MotionSim::SwitchRatio(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisOf(station).machine.SwitchRatio();
}

MotionSim::LoadFigures MotionSim::LoadOf(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    const Axis& axis = AxisOf(station);
    const LoadEstimator& e = axis.load;
    return {e.Ratio(), e.FrictionTorque(), e.PeakTorque(), e.EffectiveTorque(),
            LoadEstimator::TotalInertia(e.Ratio(), axis.machine.Motor())};
}

MotionSim::RotationState MotionSim::Rotation(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    const Axis& axis = AxisOf(station);
    RotationState r;
    const int servoBit = axis.model->testSignalBits[0];
    const bool requested = axis.testMode != 0 && ((axis.testInput >> servoBit) & 1) != 0;
    r.servoOn = (amp_.StationServoOn(station) || requested) && tick_ >= axis.offUntil;
    r.commanded = axis.commanded;
    const MachineState s = AxisState(axis);
    r.turning = !s.zeroSpeed;  // above the zero-speed level
    r.testMode = axis.testMode != 0;
    r.torqueLimitZero = axis.machine.Gains().tlp <= 0 || axis.machine.Gains().tln <= 0;
    return r;
}

MachineState MotionSim::AxisState(const Axis& axis) const {
    MachineState s = axis.machine.State();
    s.remainingTravel = axis.pos.active ? std::ceil(axis.pos.remaining - 1e-6) : 0.0;
    s.loadRatio = axis.load.Ratio();
    if (axis.testMode != 3) return s;
    // The follower: feedback equals the command.
    s.motorSpeed = s.loadSpeed = s.speedCommand = axis.followerRpm;
    s.commandPosition = s.feedbackPosition = s.loadPosition = axis.followerPosition;
    s.droop = 0;
    s.speedDeviation = 0;
    s.torque = s.currentCommand = 0;
    // The command pulses that drive the follower, as in every other mode.
    s.commandPulseFrequency = axis.machine.CommandPulsesPerSecond(axis.followerRpm) / 1000.0;
    const double turn = axis.machine.Motor().pulsesPerRev;
    s.positionInRevolution = std::fmod(std::fmod(axis.followerPosition, turn) + turn, turn);
    s.zeroSpeed = std::abs(axis.followerRpm) < 50.0;
    s.inPosition = true;
    return s;
}

MotionSim::Axis& MotionSim::AxisOf(LONG station) {
    auto& axis = axes_[station];
    if (!axis) {
        axis = std::make_unique<Axis>();
        axis->station = station;
        axis->analyzer.HoldMeasuring(analyzerHold_);
        axis->machine.SetLoadEncoderConnected(loadEncoderConnected_);
        Configure(*axis);
        order_.clear();
        for (auto& [s, a] : axes_) order_.push_back(a.get());
    }
    return *axis;
}

SamplingMonitor& MotionSim::MonitorOf(LONG station, const ModelDescription& model) {
    auto& m = AxisOf(station).monitor;
    if (!m || &m->Model() != &model) {
        m = std::make_unique<SamplingMonitor>(model);
        m->SetHold(hold_);
    }
    return *m;
}

void MotionSim::SyncAxes() {
    const std::set<LONG> stations = amp_.Stations();
    bool changed = false;
    for (auto it = axes_.begin(); it != axes_.end();) {
        if (stations.count(it->first)) {
            ++it;
        } else {
            it = axes_.erase(it);
            changed = true;
        }
    }
    for (LONG station : stations) {
        auto& axis = axes_[station];
        if (axis) continue;
        axis = std::make_unique<Axis>();
        axis->station = station;
        axis->analyzer.HoldMeasuring(analyzerHold_);
        changed = true;
    }
    if (changed) {
        order_.clear();
        for (auto& [station, axis] : axes_) order_.push_back(axis.get());
    }
    // Each machine is made again from its parameters only when they (or the machine settings)
    // have changed since it was last made: a poll reads no parameter.
    const std::uint64_t changes = amp_.SettingsChanges() + ownChanges_;
    for (Axis* axis : order_) {
        if (axis->configuredAt == changes) continue;
        Configure(*axis);
        axis->configuredAt = changes;
    }
}

void MotionSim::Configure(Axis& axis) {
    const ModelDescription& model = amp_.StationModel(axis.station);
    if (&model != axis.model) {
        // Made afresh from the station's description: its motor, and its monitor belongs to the
        // signal lists of the model it was made for.
        if (axis.model && axis.modelType != model.type) axis.monitor.reset();
        axis.model = &model;
        axis.modelType = model.type;
        axis.symbols.clear();
        for (const auto& g : model.groups)
            for (const auto& p : g.parameters) {
                std::string s = p.symbol;
                s.erase(std::remove(s.begin(), s.end(), '*'), s.end());
                axis.symbols.emplace(s, std::make_pair(g.number, p.number));
            }
        axis.machine.Configure(model.motor, axis.machine.Gains());
    }
    auto value = [&](const char* symbol, double fallback) {
        auto it = axis.symbols.find(symbol);
        if (it == axis.symbols.end()) return fallback;
        const auto [group, number] = it->second;
        // The value in effect: a parameter that takes effect at power-on keeps the value it had then.
        auto raw = amp_.ValueInEffect(axis.station, model.type, group, number);
        const GroupDef* g = model.FindGroup(group);
        const ParameterDef* p = g ? g->Find(number) : nullptr;
        if (!raw || !p) return fallback;
        return static_cast<double>(*raw) / std::pow(10.0, p->valueType == VALUE_TYPE_DECIMAL ? p->decimals : 0);
    };
    const LoopGains d;
    LoopGains g;
    g.pg1 = value("PG1", d.pg1);
    g.pg2 = value("PG2", d.pg2);
    g.vg2 = value("VG2", d.vg2);
    g.vicMs = value("VIC", d.vicMs);
    g.gd2 = value("GD2", d.gd2);
    g.ffc = value("FFC", d.ffc);
    g.pstMs = value("PST", d.pstMs);
    g.nh1 = value("NH1", d.nh1);
    // Notch 1 is the amplifier's while its filter tuning mode is not 0: tuning (the notch as found
    // so far) or manual (at NH1).
    g.nh1On = axis.symbols.count("FILT") == 0 || (static_cast<int>(value("FILT", 0)) & 0xF) != 0;
    g.nhq1 = static_cast<int>(value("NHQ1", d.nhq1));
    g.nh2 = value("NH2", d.nh2);
    g.nhq2 = static_cast<int>(value("NHQ2", d.nhq2));
    // Notch 2 runs while the switch, NHQ2's last digit, is on.
    g.nh2On = axis.symbols.count("NHQ2") == 0 || (g.nhq2 & 0xF) != 0;
    g.lpf = value("LPF", d.lpf);
    // VFBF's third digit chooses the low-pass cut-off: 0 the automatic one from VG2 and GD2, 1 the
    // given LPF (a model without VFBF always takes LPF). LPFS stays the low-pass switch.
    if (axis.symbols.count("VFBF") != 0 && (static_cast<int>(value("VFBF", 0)) >> 4 & 0xF) == 0) {
        g.lpf = kinemath::servo::AutoLowPassCutoff(g.vg2, g.gd2).w;
    }
    const int lpfs = static_cast<int>(value("LPFS", 0));
    g.lpfOn = (lpfs >> 4 & 0xF) == 1;
    g.nhf3On = (lpfs & 0xF) == 1;
    g.nhf3 = static_cast<int>(value("NHF3", 0));
    g.fineNotchTable = model.type == 25;
    g.vibrationSuppression = (static_cast<int>(value("VRFT", 0)) & 0xF) == 2;
    g.vrf1 = value("VRF1", d.vrf1);
    g.vrf2 = value("VRF2", d.vrf2);
    g.vrf3 = value("VRF3", d.vrf3);
    g.vrf4 = value("VRF4", d.vrf4);
    g.vrf1b = value("VRF1B", g.vrf1);
    g.vrf2b = value("VRF2B", g.vrf2);
    g.vrf3b = value("VRF3B", g.vrf3);
    g.vrf4b = value("VRF4B", g.vrf4);
    g.tlp = value("TLP", d.tlp);
    g.tln = value("TLN", d.tln);
    g.cmx = value("CMX", d.cmx);
    g.cdv = value("CDV", d.cdv);
    g.inp = value("INP", d.inp);
    g.osc = value("OSC", d.osc);
    // The packed selections: the filter shape and the switching condition in the middle digit
    // (bits 4-7), the switching selection and the control mode in the last (bits 0-3).
    g.pfsShape = static_cast<int>(value("PFS", 0)) >> 4 & 0xF;
    const int cdp = static_cast<int>(value("CDP", 0));
    g.cdpSelection = cdp & 0xF;
    g.cdpCondition = cdp >> 4 & 0xF;
    g.cdl = value("CDL", d.cdl);
    g.cdtMs = value("CDT", d.cdtMs);
    g.gd2b = value("GD2B", g.gd2);
    g.pg2b = value("PG2B", g.pg2);
    g.vg2b = value("VG2B", g.vg2);
    g.vicbMs = value("VICB", g.vicMs);
    const int mode = static_cast<int>(value("STY", 0)) & 0xF;
    g.speedControl = mode == 2 || mode == 3 || mode == 6 || mode == 7;
    g.staMs = value("STA", d.staMs);
    g.stbMs = value("STB", d.stbMs);
    g.stcMs = value("STC", d.stcMs);
    // The robust compensation: the switch digit of PE17 (the third of four characters, the last of
    // three on type 25) and its words, each read as a signed sixteen-bit number.
    const int rob = static_cast<int>(value("ROB", 0));
    g.robustOn = ((model.type == 25 ? rob : rob >> 4) & 0xF) != 0;
    const auto word = [&](const char* symbol, long fallback) {
        const auto raw =
            static_cast<std::uint16_t>(static_cast<long>(value(symbol, static_cast<double>(fallback))) & 0xFFFF);
        return static_cast<long>(static_cast<std::int16_t>(raw));
    };
    g.robustH1 = word("RH1", 0);
    g.robustH2 = word("RH2", 0);
    g.robustF1 = word("RF1", 0);
    g.robustF2 = word("RF2", 0);
    g.robustK1 = word("RK1", 0);
    g.robustKvg = word("RKVG", d.robustKvg);
    // The fully closed loop: FCT1, FCT2, FBN and FBD as at power-on, the others as they stand. A
    // station working as sub-kind 2 takes the re variant's words instead: the selection LSEL (digit
    // 2 the encoder's kind, digit 4 the loop), the polarity LPOL, the filter LDF, the detection
    // LDET (digit 4: bit 0 the speed check, bit 1 the position check) with its levels LSD and LPD;
    // the feedback gear stays FBN / FBD.
    if (model.loadEncoder.present && amp_.StationSubKind(axis.station) == 2 && axis.symbols.count("LSEL")) {
        const long sel = static_cast<long>(value("LSEL", 0));
        g.fullyClosed = rules::OptionDigit(sel, 4) == 1;
        g.loadEncoderFitted = true;
        g.loadEncoderKindRight = rules::OptionDigit(sel, 2) == model.loadEncoder.kind;
        g.loadPulsesPerRev = model.loadEncoder.pulsesPerRev;
        g.loadDirection = model.loadEncoder.direction;
        g.fbn = value("FBN", 1);
        g.fbd = value("FBD", 1);
        g.polarity = rules::OptionDigit(static_cast<long>(value("LPOL", 0)), 4);
        g.duf = value("LDF", 0);
        g.detectionMode = rules::OptionDigit(static_cast<long>(value("LDET", 0)), 4) & 3;
        g.bc1 = value("LSD", d.bc1);
        g.bc2 = value("LPD", d.bc2);
    } else if (model.loadEncoder.present && axis.symbols.count("FCT1")) {
        const long fct1 = static_cast<long>(value("FCT1", 0));
        g.fullyClosed = rules::OptionDigit(fct1, 4) == 1;
        g.loadEncoderFitted = true;
        g.loadEncoderKindRight = rules::OptionDigit(fct1, 2) == model.loadEncoder.kind;
        g.loadPulsesPerRev = model.loadEncoder.pulsesPerRev;
        g.loadDirection = model.loadEncoder.direction;
        g.fbn = value("FBN", 1);
        g.fbd = value("FBD", 1);
        g.polarity = rules::OptionDigit(static_cast<long>(value("FCT3", 0)), 4);
        g.duf = value("DUF", 0);
        g.detectionMode = rules::OptionDigit(static_cast<long>(value("FCT2", 0)), 4);
        g.bc1 = value("BC1", d.bc1);
        g.bc2 = value("BC2", d.bc2);
    }
    // Rotation direction: 1 turns the motor the other way for the same command.
    axis.direction = static_cast<long>(value("POL", 0)) % 2 == 1 ? -1.0 : 1.0;
    PlantMotor motor = model.motor;
    if (loadRatio_) motor.loadRatio = *loadRatio_;
    if (resonanceHz_) motor.resonanceHz = *resonanceHz_;
    if (damping_) motor.damping = *damping_;
    axis.machine.SetLoadTorque(LoadTorqueOn(motor));
    const PlantMotor& now = axis.machine.Motor();
    if (!(g == axis.machine.Gains()) || motor.loadRatio != now.loadRatio || motor.resonanceHz != now.resonanceHz ||
        motor.damping != now.damping)
        axis.machine.Configure(motor, g);
    if (!axis.loadStarted) {
        axis.load.Start(g.gd2);
        axis.loadStarted = true;
    }
}

std::int64_t MotionSim::ClockTicks() {
    if (stepped_) return std::max(tick_, static_cast<std::int64_t>(std::floor(steppedTarget_)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
    return originTick_ + static_cast<std::int64_t>(seconds * kControlRate);
}

void MotionSim::CatchUp() {
    std::int64_t target = ClockTicks();
    SyncAxes();
    if (!stepped_ && target - tick_ > kLongestCatchUp) tick_ = target - kLongestCatchUp;
    if (target <= tick_) return;
    bool evaluating = false;
    for (Axis* axis : order_) {
        axis->external = amp_.StationServoOn(axis->station);
        axis->servoOn = axis->external;
        axis->forcedStop = amp_.StationForcedStop(axis->station);
        axis->strokeForward = amp_.StationStrokeEndAt(axis->station, true);
        axis->strokeReverse = amp_.StationStrokeEndAt(axis->station, false);
        axis->alarm = amp_.AlarmPending(axis->station);
        const bool watching = amp_.FilterTuningRunning(axis->station);
        if (watching && !axis->watchingOscillation) axis->oscillation.clear();  // a new run
        axis->watchingOscillation = watching;
        // The gain switching input is looked at only where the selection asks for it.
        axis->machine.SetSwitchInput(axis->machine.Gains().cdpSelection == 1 &&
                                     amp_.InputFunctionOn(axis->station, "CDP"));
        if (axis->alarm && !axis->alarmSeen) KeepAlarmRecording(*axis);
        axis->alarmSeen = axis->alarm;
        axis->rate = axis->machine.CommandPulsesPerSecond(axis->move ? axis->move->speedRpm
                                                                     : DefaultMove(axis->station).speedRpm);
        evaluating = evaluating || (axis->monitor && axis->monitor->Evaluating()) || axis->gain.Watching();
    }
    auto nextSample = [&] {
        std::int64_t next = -1;
        for (const Axis* axis : order_) {
            for (const SamplingMonitor* m : {axis->monitor.get(), axis->alarmMonitor.get()}) {
                if (!m) continue;
                std::int64_t t = m->NextSampleTick();
                if (t >= 0 && (next < 0 || t < next)) next = t;
            }
        }
        return next;
    };
    std::int64_t next = nextSample();
    std::vector<const std::string*> fired;
    std::vector<std::optional<MachineState>> states(order_.size());
    std::vector<double> deltas(order_.size());
    while (tick_ < target) {
        for (std::size_t i = 0; i < order_.size(); ++i) {
            Axis& axis = *order_[i];
            double delta = 0;
            if (axis.testMode != 0) {
                // A mode that ends without calls (or, mode 7, after its hold time) ends here.
                const TestRunDesc& t = axis.model->testRun;
                const int m = axis.testMode;
                if (((m == 1 || m == 2 || m == 4 || m == 5) && tick_ - axis.lastCallTick > TicksOf(t.keepAliveMs)) ||
                    (m == 7 && axis.diagState != 1 && tick_ - axis.modeTick > TicksOf(t.diagnosisHoldMs)))
                    EndTestMode(axis);
            }
            if (axis.diagState == 1) AdvanceSelfDiagnosis(axis);
            // The servo: the external input, or in a test mode the test input word's request. A
            // station within a power cycle has no servo.
            const int servoBit = axis.model->testSignalBits[0];
            const bool requested = axis.testMode != 0 && ((axis.testInput >> servoBit) & 1) != 0;
            const bool servoOn = (axis.servoOn || requested) && !axis.forcedStop && tick_ >= axis.offUntil;
            if (!servoOn || axis.alarm)
                axis.servoSince = -1;
            else if (axis.servoSince < 0)
                axis.servoSince = tick_;
            // The move profile stands for the controller: it stands still in a test mode other
            // than motor-less operation.
            const bool profile = axis.testMode == 0 || axis.testMode == 3;
            axis.commanded = false;
            if (moving_ && profile && servoOn && !axis.alarm) {
                axis.commanded = true;
                ++axis.moveTicks;
                const MoveSettings move = axis.move ? *axis.move : DefaultMove(axis.station);
                const double p = MovePosition(move, axis.rate, static_cast<double>(axis.moveTicks) * kControlPeriod);
                delta = p - axis.movePosition;
                axis.movePosition = p;
            }
            // JOG: the test command ramps along the time constant to the set speed in the direction
            // the test input word asks for, and back to a stop without one (also after the mode
            // ended, while the servo stays on).
            double jogTarget = 0;
            if (axis.testMode == 1 && servoOn && !axis.alarm) {
                const auto& bits = axis.model->testSignalBits;
                const bool forward = ((axis.testInput >> bits[3]) & 1) != 0;
                const bool reverse = ((axis.testInput >> bits[4]) & 1) != 0;
                if (forward != reverse) jogTarget = forward ? axis.jogSpeed : -axis.jogSpeed;
            }
            if (!servoOn || axis.alarm) {
                axis.jogRpm = 0;
            } else if (axis.jogRpm != jogTarget) {
                const double step = axis.jogTcMs <= 0
                                        ? std::abs(jogTarget - axis.jogRpm)
                                        : axis.model->motor.ratedSpeed / (axis.jogTcMs / 1000.0) * kControlPeriod;
                axis.jogRpm = jogTarget > axis.jogRpm ? std::min(jogTarget, axis.jogRpm + step)
                                                      : std::max(jogTarget, axis.jogRpm - step);
            }
            if (axis.jogRpm != 0) {
                axis.commanded = true;
                const double pulses = axis.machine.CommandPulsesPerSecond(std::abs(axis.jogRpm)) * kControlPeriod;
                delta += axis.jogRpm > 0 ? pulses : -pulses;
            }
            if (axis.pos.active) {
                axis.commanded = true;  // a positioning move is a command, held or not
                delta += StepPositioning(axis, servoOn && !axis.alarm);
            }
            // The machine takes the command in its own direction of rotation; a stroke end
            // held open takes the command towards it.
            deltas[i] = delta * axis.direction;
            if ((deltas[i] > 0 && axis.strokeForward) || (deltas[i] < 0 && axis.strokeReverse)) deltas[i] = 0;
            if (axis.testMode == 3) {
                // Motor-less operation: the loops run against an ideal follower of the command;
                // the motor stands still.
                const LoopGains& g = axis.machine.Gains();
                const double encoder = servoOn && !axis.alarm ? deltas[i] * g.cmx / g.cdv : 0;
                axis.followerPosition += encoder;
                axis.followerRpm = encoder / kControlPeriod / axis.machine.Motor().pulsesPerRev * 60.0;
                axis.machine.Step(0, false, axis.alarm);
                axis.load.Drop();
            } else if (axis.analyzer.Driving()) {
                axis.followerRpm = 0;
                DriveAnalyzer(axis, servoOn);
                axis.commanded = true;
                axis.load.Drop();
            } else {
                axis.followerRpm = 0;
                axis.machine.Step(deltas[i], servoOn, axis.alarm);
                // The run watches the speed deviation whenever the loops hold the motor: a ring at
                // standstill is as much the resonance as one during a move.
                if (axis.watchingOscillation && servoOn && !axis.alarm) {
                    auto& kept = axis.oscillation;
                    if (kept.size() >= kOscillationKept)
                        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kOscillationKept / 2));
                    kept.push_back(static_cast<float>(axis.machine.State().speedDeviation));
                }
                if (servoOn && !axis.alarm) {
                    // Auto tuning mode 1 takes the estimate a move updated into GD2.
                    if (axis.load.Step(axis.machine.PlantNow(), axis.machine.Motor()) &&
                        amp_.TakeInertiaEstimate(axis.station, axis.modelType, axis.load.Ratio()))
                        Configure(axis);
                } else
                    axis.load.Drop();
            }
            axis.torquePeak = std::max(axis.torquePeak, std::abs(axis.machine.PlantNow().torque));
            states[i].reset();
        }
        ++tick_;
        auto state = [&](std::size_t i) -> const MachineState& {
            if (!states[i]) states[i] = AxisState(*order_[i]);
            return *states[i];
        };
        if (tick_ % kConditionTicks == 0) {
            for (std::size_t i = 0; i < order_.size(); ++i) WatchConditions(*order_[i], state(i));
        }
        if (evaluating) {
            for (std::size_t i = 0; i < order_.size(); ++i) {
                Axis& axis = *order_[i];
                if (axis.monitor && axis.monitor->Evaluating())
                    axis.monitor->Evaluate(state(i), deltas[i], axis.machine.Gains());
                if (axis.gain.Watching())
                    axis.gain.Step(state(i), deltas[i], axis.machine.Gains(), axis.machine.Motor().pulsesPerRev);
            }
        }
        if (next >= 0 && next <= tick_) {
            // The stations with a trigger of their own first: the lines they fire reach the
            // stations that follow them at this same instant. Each samples its own machine.
            fired.clear();
            for (std::size_t i = 0; i < order_.size(); ++i) {
                SamplingMonitor* m = order_[i]->monitor.get();
                if (!m || m->Role() == LineRole::FOLLOW) continue;
                while (m->NextSampleTick() >= 0 && m->NextSampleTick() <= tick_)
                    if (m->Sample(state(i))) fired.push_back(&m->Line());
            }
            for (std::size_t i = 0; i < order_.size(); ++i) {
                SamplingMonitor* m = order_[i]->monitor.get();
                if (!m || m->Role() != LineRole::FOLLOW) continue;
                for (const std::string* line : fired)
                    if (*line == m->Line()) m->LineFired(state(i), tick_);
                while (m->NextSampleTick() >= 0 && m->NextSampleTick() <= tick_) m->Sample(state(i));
            }
            for (std::size_t i = 0; i < order_.size(); ++i) {
                SamplingMonitor* m = order_[i]->alarmMonitor.get();
                while (m && m->NextSampleTick() >= 0 && m->NextSampleTick() <= tick_) m->Sample(state(i));
            }
            next = nextSample();
        }
    }
}

// ---- Test operation

std::int64_t MotionSim::TicksOf(double ms) const {
    return static_cast<std::int64_t>(std::llround(ms / 1000.0 * kControlRate));
}

void MotionSim::CountTimedModes() {
    bool any = false;
    for (const auto& [station, axis] : axes_) {
        const int m = axis->testMode;
        any = any || m == 1 || m == 2 || m == 4 || m == 5 || m == 7;
    }
    anyTimedMode_.store(any, std::memory_order_release);
}

void MotionSim::EndTestMode(Axis& axis) {
    if (axis.testMode == 0) return;
    // The machine analyzer stops with its mode: a stage fails, a random excitation ends.
    axis.analyzer.Fail();
    axis.testMode = 0;
    axis.testInput = 0;
    axis.pos = {};
    axis.step = {};
    axis.outputPermit = false;
    axis.forced.clear();
    if (axis.diagState == 1) axis.diagState = 2;  // a run stops with its mode
    boardArmed_ = false;
    CountTimedModes();
}

int MotionSim::TestMode(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisOf(station).testMode;
}

LONG MotionSim::SelectTestMode(LONG station, int mode) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (ignoreNextSwitch_) {
        ignoreNextSwitch_ = false;
        return SV_OK;
    }
    if (mode == axis.testMode) return SV_OK;
    if (mode == 0) {
        EndTestMode(axis);
        return SV_OK;
    }
    if (axis.testMode != 0) return SV_TEST_MODE_BUSY;
    // Forced output only with the permission withdrawn since the last mode change.
    if (mode == 4 && !axis.outputPermit) return SV_TEST_NO_PERMISSION;
    axis.outputPermit = false;
    axis.forced.clear();
    axis.testMode = mode;
    axis.testInput = 0;
    axis.pos = {};
    axis.step = {};
    axis.lastCallTick = axis.modeTick = tick_;
    CountTimedModes();
    return SV_OK;
}

void MotionSim::DropTestMode(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    for (auto& [s, axis] : axes_)
        if (station < 0 || s == station) EndTestMode(*axis);
    if (station < 0) boardArmed_ = false;
}

void MotionSim::IgnoreNextModeSwitch() {
    std::lock_guard lock(mutex_);
    ignoreNextSwitch_ = true;
}

void MotionSim::TouchTestMode(LONG station) {
    std::lock_guard lock(mutex_);
    // The clock first: a mode whose time ran out before this call has ended.
    CatchUp();
    auto it = axes_.find(station);
    if (it != axes_.end()) it->second->lastCallTick = tick_;
}

void MotionSim::NoteDiagnosisRead(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    AxisOf(station).modeTick = tick_;
}

LONG MotionSim::SetTestInput(LONG station, LONG bits) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    // Outside a test mode the word has no effect and is not kept.
    if (axis.testMode == 0) return SV_OK;
    const LONG before = axis.testInput;
    axis.testInput = bits;
    if (axis.testMode == 5) StepInputChanged(axis, before, bits);
    return SV_OK;
}

LONG MotionSim::TestInput(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisOf(station).testInput;
}

bool MotionSim::TestServoRequest(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    const Axis& axis = AxisOf(station);
    return axis.testMode != 0 && ((axis.testInput >> axis.model->testSignalBits[0]) & 1) != 0;
}

bool MotionSim::ReadyOutput(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisReady(AxisOf(station));
}

bool MotionSim::MoveComplete(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    const Axis& axis = AxisOf(station);
    return axis.testMode == 2 && axis.pos.ended && AxisState(axis).inPosition;
}

double MotionSim::RemainingTravel(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisState(AxisOf(station)).remainingTravel;
}

bool MotionSim::AxisReady(const Axis& axis) {
    // An alarm takes the ready output away at once.
    if (readyHeld_ || axis.servoSince < 0 || !axis.machine.State().ready || amp_.AlarmPending(axis.station))
        return false;
    const double delay = readyDelayMs_ >= 0 ? readyDelayMs_ : axis.model->testRun.readyDelayMs;
    return tick_ - axis.servoSince >= TicksOf(delay);
}

std::string MotionSim::TestStatus(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    const Axis& axis = AxisOf(station);
    // Not ready: an alarm, a power cycle, or the control holding the amplifier not ready.
    if (readyHeld_ || amp_.AlarmPending(station) || axis.offUntil > tick_) return "0003";
    const MachineState state = AxisState(axis);
    if (axis.pos.active) {
        // A positioning move: stopped by "STOP" once the command and the motor stand still.
        return axis.pos.held && axis.pos.rate == 0 && state.zeroSpeed ? "0002" : "0001";
    }
    // Moving while the JOG command or the motor turns; a positioning move until it is in position.
    if ((axis.testMode == 2 || axis.testMode == 5) && state.servoOn && !state.inPosition) return "0001";
    return axis.jogRpm == 0 && state.zeroSpeed ? "0000" : "0001";
}

LONG MotionSim::SetJogSpeed(LONG station, double rpm) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode == 0) return SV_TEST_MODE_OFF;
    axis.jogSpeed = rpm;
    return SV_OK;
}

LONG MotionSim::SetJogTimeConstant(LONG station, double ms) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode == 0) return SV_TEST_MODE_OFF;
    axis.jogTcMs = ms;
    return SV_OK;
}

void MotionSim::SetReadyDelay(double ms) {
    std::lock_guard lock(mutex_);
    CatchUp();
    readyDelayMs_ = ms;
}

void MotionSim::HoldReadyStatus(bool hold) {
    std::lock_guard lock(mutex_);
    readyHeld_ = hold;
}

bool MotionSim::ReadyStatusHeld() {
    std::lock_guard lock(mutex_);
    return readyHeld_;
}

LONG MotionSim::OptionWord(LONG station) {
    std::lock_guard lock(mutex_);
    return AxisOf(station).optionWord;
}

void MotionSim::SetOptionWord(LONG station, LONG word) {
    std::lock_guard lock(mutex_);
    AxisOf(station).optionWord = word;
}

void MotionSim::SetTestPermission(LONG station, bool flag) {
    std::lock_guard lock(mutex_);
    Axis& axis = AxisOf(station);
    axis.permission = flag;
    axis.outputPermit = !flag;
}

LONG MotionSim::SetForcedOutput(LONG station, LONG unit, LONG index, bool on) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 4) return SV_TEST_MODE_OFF;
    axis.forced[{unit, index}] = on;
    return SV_OK;
}

std::map<LONG, bool> MotionSim::ForcedOutputs(LONG station, LONG unit) {
    std::lock_guard lock(mutex_);
    CatchUp();
    std::map<LONG, bool> out;
    const Axis& axis = AxisOf(station);
    if (axis.testMode != 4) return out;
    for (const auto& [key, on] : axis.forced)
        if (key.first == unit) out[key.second] = on;
    return out;
}

bool MotionSim::TestPermission(LONG station) {
    std::lock_guard lock(mutex_);
    return AxisOf(station).permission;
}

void MotionSim::SetBoardArmed(bool armed) {
    std::lock_guard lock(mutex_);
    boardArmed_ = armed;
}

bool MotionSim::BoardArmed() {
    std::lock_guard lock(mutex_);
    CatchUp();
    return boardArmed_;
}

void MotionSim::SetPointCount(LONG count) {
    std::lock_guard lock(mutex_);
    pointCount_ = count;
}

LONG MotionSim::PointCount(const ModelDescription& model) {
    std::lock_guard lock(mutex_);
    return pointCount_ >= 0 ? pointCount_ : model.pointCount;
}

void MotionSim::SetPositionMode(LONG mode) {
    std::lock_guard lock(mutex_);
    positionMode_ = mode;
}

LONG MotionSim::PositionMode(const ModelDescription& model) {
    std::lock_guard lock(mutex_);
    return positionMode_ >= 0 ? positionMode_ : model.testRun.positionMode;
}

void MotionSim::KeepAlarmRecording(Axis& axis) {
    if (!axis.model || axis.model->type != 25) return;
    axis.alarmMonitor = axis.monitor ? std::make_unique<SamplingMonitor>(*axis.monitor)
                                     : std::make_unique<SamplingMonitor>(*axis.model);
    axis.alarmMonitor->Stop();
    axis.alarmMonitor->SetHold(SamplingMonitor::HOLD_NONE);
    axis.alarmMonitor->SetDigitalTrigger(-1, 0, 0, 100);  // it records from the alarm on
    axis.alarmMonitor->Start(false, tick_);
}

void MotionSim::WatchConditions(Axis& axis, const MachineState& s) {
    const double ms = static_cast<double>(tick_) * 1000.0 / kControlRate;
    const bool overloaded = std::abs(s.torque) >= 100.0;
    axis.overloadTicks = overloaded ? axis.overloadTicks + kConditionTicks : 0;
    const bool overspeed = std::abs(s.motorSpeed) > kOverspeedFactor * axis.machine.Motor().ratedSpeed;
    amp_.SetCausePresent(axis.station, "overload", overloaded);
    amp_.SetCausePresent(axis.station, "overspeed", overspeed);
    // The fully closed loop's checks: a deviation between the motor and the load side beyond its
    // level while the loop is closed on the load side, and the load-side encoder unplugged while
    // the fully closed loop is selected with the servo on.
    const LoopGains& fc = axis.machine.Gains();
    const bool fcError =
        s.fullyClosedControl && rules::FullyClosedErrorDetected(fc.detectionMode, s.motorLoadSpeedDeviation,
                                                                s.motorLoadDeviation, fc.bc1, fc.bc2);
    const bool encoderLost =
        fc.fullyClosed && fc.loadEncoderFitted && s.servoOn && !axis.machine.LoadEncoderConnected();
    amp_.SetCausePresent(axis.station, "fullyClosedError", fcError);
    amp_.SetCausePresent(axis.station, "loadEncoder", encoderLost);
    // The forced-stop warning stands while the input is open and goes with it.
    amp_.SetCausePresent(axis.station, "forcedStop", axis.forcedStop);
    if (axis.forcedStop != axis.alarm) {
        if (axis.forcedStop)
            amp_.RaiseCauseAlarm(axis.station, "forcedStop", SimulatedAmplifier::ClockTextAt(ms), s);
        else
            amp_.ClearCauseAlarm(axis.station, "forcedStop");
        axis.alarm = amp_.AlarmPending(axis.station);
    }
    if (axis.alarm) return;
    if (static_cast<double>(axis.overloadTicks) >= kOverloadMs / 1000.0 * kControlRate)
        amp_.RaiseCauseAlarm(axis.station, "overload", SimulatedAmplifier::ClockTextAt(ms), s);
    else if (overspeed)
        amp_.RaiseCauseAlarm(axis.station, "overspeed", SimulatedAmplifier::ClockTextAt(ms), s);
    else if (encoderLost)
        amp_.RaiseCauseAlarm(axis.station, "loadEncoder", SimulatedAmplifier::ClockTextAt(ms), s);
    else if (fcError)
        amp_.RaiseCauseAlarm(axis.station, "fullyClosedError", SimulatedAmplifier::ClockTextAt(ms), s);
}

void MotionSim::TakeAlarmRecord(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    auto it = axes_.find(station);
    if (it == axes_.end() || !it->second->alarmMonitor) return;
    Axis& axis = *it->second;
    if (axis.alarmMonitor->CurrentState() != SamplingMonitor::IDLE) return;
    axis.monitor = std::move(axis.alarmMonitor);
    axis.monitor->SetHold(hold_);
}

bool MotionSim::Command(const RawFrame& f, std::string& reply, LONG& result) {
    const ModelDescription& model = f.model ? *f.model : amp_.Model();
    const std::string command = MotionSimUpper(f.command), dataNo = MotionSimUpper(f.dataNo);
    reply.clear();
    result = SV_OK;
    auto sizes = [&](LONG in, LONG out) {
        if (f.inSize == in && f.outSize == out && (in == 0 || static_cast<LONG>(f.send.size()) == in)) return true;
        result = SV_COMMAND_FRAME;
        return false;
    };
    auto monitor = [&](auto g) {
        std::lock_guard lock(mutex_);
        CatchUp();
        return g(MonitorOf(f.station, model));
    };
    // The queries of the last recording's channels and sampling setting are the same on every model.
    if (command == "36" && (dataNo == "04" || dataNo == "05")) {
        if (sizes(0, dataNo == "04" ? 16 : 4))
            reply = monitor([&](SamplingMonitor& m) { return dataNo == "04" ? m.QueryChannels() : m.QuerySampling(); });
        return true;
    }
    // The gain-search measurement of the station.
    if (command == "AC" || command == "2C") {
        std::lock_guard lock(mutex_);
        CatchUp();
        GainMeasure& g = AxisOf(f.station).gain;
        if (command == "2C") {
            if (f.inSize != 0) {
                result = SV_COMMAND_FRAME;
                return true;
            }
            result = g.Query(dataNo, f.outSize, reply);
            if (result == SV_OK && dataNo == "00" && gainFault_ == 1) reply = "0001";
            if (result == SV_OK && dataNo == "00" && gainFault_ == 2) reply = reply.substr(0, 2);
            return result != SV_COMMAND_UNKNOWN;
        }
        if (dataNo != "00" && dataNo != "01" && dataNo != "02" && dataNo != "03" && dataNo != "05") return false;
        if (f.inSize != 4 || f.outSize != 0 || f.send.size() != 4) {
            result = SV_COMMAND_FRAME;
            return true;
        }
        if (dataNo == "00") result = g.Arm(f.send, model.guardWord);
        if (dataNo == "01") result = g.Select(f.send);
        if (dataNo == "02") result = g.SetMoveWord(f.send);
        if (dataNo == "03") result = g.SetDwellWord(f.send);
        if (dataNo == "05") result = g.SetMoveOption(f.send);
        return true;
    }
    auto entryOf = [&](const std::string& c, const std::string& d) -> int {
        int found = -1;
        for (const auto& e : model.commands)
            if (e.key.size() == 4 && e.key.compare(0, 2, "61") == 0 && MotionSimUpper(e.command) == c &&
                MotionSimUpper(e.dataNo) == d)
                found = std::stoi(e.key.substr(2)) - 1;
        return found;
    };
    const int number = entryOf(command, dataNo);
    if (number < 0) return false;
    switch (number) {
    case 1: return true;  // the first analog data number: data of the table, nothing to send
    case 4:
    case 14: {
        if (f.outSize != 4) {
            result = SV_COMMAND_FRAME;
            return true;
        }
        // The period value P: a base period of (P + 1) x 1000 / 4500 ms.
        const long p = std::lround(model.monitor.basePeriodMs * 4500.0 / 1000.0) - 1;
        char text[24];
        std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(std::max(0L, p)));
        reply = text;
        return true;
    }
    case 5:
        if (sizes(16, 0)) result = monitor([&](SamplingMonitor& m) { return m.RawChannels(f.send); });
        return true;
    case 6:
        if (sizes(4, 0)) result = monitor([&](SamplingMonitor& m) { return m.RawSampling(f.send); });
        return true;
    case 7:
    case 8:
        if (sizes(4, 0))
            result = monitor([&](SamplingMonitor& m) { return m.RawTrigger(number == 8, f.send, f.line); });
        return true;
    case 9:
        if (sizes(4, 0)) result = monitor([&](SamplingMonitor& m) { return m.RawLevel(f.send); });
        return true;
    case 11:
        // The start carries the guard word; any other text starts nothing.
        if (!sizes(4, 0)) return true;
        if (MotionSimUpper(f.send) != MotionSimUpper(model.guardWord) || model.guardWord.empty()) {
            result = SV_COMMAND_GUARD;
            return true;
        }
        monitor([&](SamplingMonitor& m) {
            m.Start(false, tick_);
            return 0;
        });
        return true;
    case 18:
    case 19:
    case 20:
    case 21:
        if (sizes(4, 0)) result = monitor([&](SamplingMonitor& m) { return m.RawEvaluation(number, f.send); });
        return true;
    case 27:
        // The end of the evaluation settings: it takes four hexadecimal digits (the program sends
        // "03E8") and changes nothing the simulation models.
        if (sizes(4, 0)) result = Hex4Valid(f.send) ? SV_OK : SV_COMMAND_FRAME;
        return true;
    case 22:
        // The USB preparation frame: only through Generic_CommandDataUsb, with "0000".
        if (!f.usbMember) return false;
        if (sizes(4, 0) && f.send != "0000") result = SV_COMMAND_FRAME;
        return true;
    case 26: {
        if (!f.boardLink) return false;
        std::lock_guard lock(mutex_);
        reply = std::string(forbidden_ ? "1" : "0") +
                std::string(static_cast<std::size_t>(std::max(0L, static_cast<long>(f.outSize) - 1)), '0');
        return true;
    }
    case 28:
    case 29:
    case 30:
        if (sizes(0, 4))
            reply = monitor(
                [&](SamplingMonitor& m) { return number == 30 ? m.QueryLevel() : m.QueryTrigger(number == 29); });
        return true;
    default: return false;
    }
}

}  // namespace twr::svcomm
