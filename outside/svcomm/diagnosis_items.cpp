#include "outside/svcomm/diagnosis_items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

constexpr DiagnosisItemDef kItems[] = {
    {2, "cumulative power-on time, whole hours", DiagnosisSource::PowerOnHours},
    {3, "number of power-ons", DiagnosisSource::PowerOnCount},
    {6, "present absolute position within one revolution, encoder pulses", DiagnosisSource::PresentInTurn},
    {7, "present multi-revolution counter, signed", DiagnosisSource::PresentTurns},
    {8, "home position within one revolution, encoder pulses", DiagnosisSource::HomeInTurn},
    {9, "home multi-revolution counter, signed", DiagnosisSource::HomeTurns},
    {12, "estimated load-to-motor inertia ratio, one decimal", DiagnosisSource::LoadRatio},
    {14, "friction torque of the last move, % of the rated torque, one decimal", DiagnosisSource::FrictionTorque},
    {15, "peak torque of the last move, % of the rated torque, one decimal", DiagnosisSource::PeakTorque},
    {16, "effective torque of the last move, % of the rated torque, one decimal", DiagnosisSource::EffectiveTorque},
    {17, "estimated total inertia of motor and load, kg cm2, two decimals", DiagnosisSource::TotalInertia},
    {18, "analog command input as read, mV, signed", DiagnosisSource::AnalogInput},
    {19, "analog command input offset, mV, signed", DiagnosisSource::AnalogOffset},
    {20, "action: automatic offset adjustment, answers \"0\"", DiagnosisSource::OffsetAdjust},
    {21, "encoder resolution, pulses per revolution, decimal", DiagnosisSource::EncoderResolution},
    {22, "amplifier software version", DiagnosisSource::Description},
    {23, "present position in command pulses through the electronic gear, signed", DiagnosisSource::PresentCommand},
    {24, "home position in command pulses through the electronic gear, signed", DiagnosisSource::HomeCommand},
    {25, "load-side encoder: pulses per load revolution, decimal", DiagnosisSource::LoadEncoderResolution},
    {26, "load-side encoder: position within one load revolution, pulses", DiagnosisSource::LoadEncoderInTurn},
    {27, "load-side encoder: multi-revolution counter, signed", DiagnosisSource::LoadEncoderTurns},
};

}  // namespace

namespace {

// A value with a fixed number of decimals, as the amplifier sends it ("7.0", "-0.25").
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string t = text;
    if (t.find_first_not_of("-0.") == std::string::npos && t[0] == '-') t.erase(0, 1);  // no "-0.0"
    return t;
}

}  // namespace

std::int64_t EncoderInTurn(std::int64_t position, int pulsesPerRev) {
    const std::int64_t perTurn = std::max(1, pulsesPerRev);
    return ((position % perTurn) + perTurn) % perTurn;
}

std::int64_t EncoderTurns(std::int64_t position, int pulsesPerRev) {
    return (position - EncoderInTurn(position, pulsesPerRev)) / std::max(1, pulsesPerRev);
}

const DiagnosisItemDef* FindDiagnosisItem(int index) {
    for (const DiagnosisItemDef& d : kItems)
        if (d.index == index) return &d;
    return nullptr;
}

// The item's text as the link's amplifier answers it: SV_OK, or SV_DIAG_NO_ITEM. An offline link
// answers item 21 with an empty text, the description's items from the description, and no other.
LONG LinkSession::GetDiagnosisData(LONG index, std::string& text) const {
    if (LONG r = Ready(); r < 0) return r;
    const DiagnosisItemDef* item = FindDiagnosisItem(static_cast<int>(index));
    if (!item) return SV_DIAG_NO_ITEM;
    const ModelDescription& model = Model();
    const bool offline = ConnectTypeOpen() == CONNECT_OFFLINE;
    using S = DiagnosisSource;
    if (item->source == S::Description) {
        const DiagnosisItem* d = model.FindDiagnosis(item->index);
        if (!d) return SV_DIAG_NO_ITEM;
        text = d->value;
        return SV_OK;
    }
    if (item->source == S::EncoderResolution) {
        text = offline ? std::string() : std::to_string(model.motor.pulsesPerRev);
        return SV_OK;
    }
    if (offline || item->source == S::NotBuilt) return SV_DIAG_NO_ITEM;
    if (item->source == S::LoadEncoderResolution || item->source == S::LoadEncoderInTurn ||
        item->source == S::LoadEncoderTurns) {
        if (!model.loadEncoder.present) return SV_DIAG_NO_ITEM;
        const MotionSim::LoadEncoderView e = amp_.Motion().LoadEncoder(Station());
        if (!e.connected) {
            text.clear();
            return SV_LOAD_ENCODER_UNPLUGGED;
        }
        const int perTurn = static_cast<int>(model.loadEncoder.pulsesPerRev);
        const auto count = static_cast<std::int64_t>(e.count);
        if (item->source == S::LoadEncoderResolution)
            text = std::to_string(perTurn);
        else if (item->source == S::LoadEncoderInTurn)
            text = std::to_string(EncoderInTurn(count, perTurn));
        else
            text = std::to_string(EncoderTurns(count, perTurn));
        return SV_OK;
    }
    auto inTurn = [&](std::int64_t p) { return EncoderInTurn(p, model.motor.pulsesPerRev); };
    auto turns = [&](std::int64_t p) { return EncoderTurns(p, model.motor.pulsesPerRev); };
    // Command pulses through the electronic gear: encoder pulses x CDV / CMX.
    auto command = [&](std::int64_t p) {
        const auto [cmx, cdv] = amp_.Motion().Gear(Station());
        return cmx > 0 ? static_cast<std::int64_t>(std::trunc(static_cast<double>(p) * cdv / cmx)) : 0;
    };
    const bool gearTypes = model.type == 21 || model.type == 22 || model.type == 24;
    switch (item->source) {
    case S::PowerOnHours: text = std::to_string(amp_.PowerOnHours(Station())); return SV_OK;
    case S::PowerOnCount: text = std::to_string(amp_.PowerOnCount(Station())); return SV_OK;
    case S::PresentInTurn: text = std::to_string(inTurn(amp_.AbsolutePosition(Station()))); return SV_OK;
    case S::PresentTurns: text = std::to_string(turns(amp_.AbsolutePosition(Station()))); return SV_OK;
    case S::HomeInTurn: text = std::to_string(inTurn(amp_.HomePosition(Station()))); return SV_OK;
    case S::HomeTurns: text = std::to_string(turns(amp_.HomePosition(Station()))); return SV_OK;
    case S::PresentCommand:
        if (!gearTypes) return SV_DIAG_NO_ITEM;
        text = std::to_string(command(amp_.AbsolutePosition(Station())));
        return SV_OK;
    case S::HomeCommand:
        if (!gearTypes) return SV_DIAG_NO_ITEM;
        text = std::to_string(command(amp_.HomePosition(Station())));
        return SV_OK;
    case S::LoadRatio: text = Fixed(amp_.Motion().LoadOf(Station()).ratio, 1); return SV_OK;
    case S::FrictionTorque: text = Fixed(amp_.Motion().LoadOf(Station()).friction, 1); return SV_OK;
    case S::PeakTorque: text = Fixed(amp_.Motion().LoadOf(Station()).peak, 1); return SV_OK;
    case S::EffectiveTorque: text = Fixed(amp_.Motion().LoadOf(Station()).effective, 1); return SV_OK;
    case S::TotalInertia: text = Fixed(amp_.Motion().LoadOf(Station()).totalInertia, 2); return SV_OK;
    case S::AnalogInput: text = std::to_string(std::llround(amp_.AnalogInputMv(Station()))); return SV_OK;
    case S::AnalogOffset: text = std::to_string(std::llround(amp_.AnalogOffsetMv(Station()))); return SV_OK;
    case S::OffsetAdjust:
        amp_.AdjustAnalogOffset(Station());
        text = "0";
        return SV_OK;
    default: break;
    }
    return SV_DIAG_NO_ITEM;
}

LONG LinkSession::GetFullClosedData(LONG index, LONG& flag) const {
    if (LONG r = Ready(); r < 0) return r;
    const ModelDescription& model = Model();
    if (!model.loadEncoder.present) return SV_NOT_SUPPORTED;
    if (index < 1 || index > 3) return SV_BAD_ARGUMENT;
    bool on = false;
    if (ConnectTypeOpen() != CONNECT_OFFLINE) {
        if (index == 1) {
            // The selection word as written: the loop is selected before it takes effect. A
            // station working as sub-kind 2 is selected by the re variant's word.
            const char* selection = amp_.StationSubKind(Station()) == 2 ? "LSEL" : "FCT1";
            for (const GroupDef& g : model.groups)
                for (const ParameterDef& p : g.parameters) {
                    std::string symbol = p.symbol;
                    symbol.erase(std::remove(symbol.begin(), symbol.end(), '*'), symbol.end());
                    if (symbol != selection) continue;
                    const auto v = amp_.ValueWritten(Station(), model.type, g.number, p.number);
                    on = v && ::kinemath::servo::OptionDigit(static_cast<long>(*v), 4) == 1;
                }
        } else {
            const MotionSim::LoadEncoderView e = amp_.Motion().LoadEncoder(Station());
            on = index == 2 ? e.inEffect : e.usable;
        }
    }
    flag = on ? 1 : 0;  // the truth of the outside interface: 1 true
    return SV_OK;
}

LONG LinkSession::GetRotReasonSize(LONG& size) {
    if (LONG r = Ready(); r < 0) return r;
    const ModelDescription& model = Model();
    rotReasons_.clear();
    using C = RotationCondition;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) {
        // A fresh amplifier as the description has it: the servo is off.
        for (const RotationReason& reason : model.rotationReasons)
            if (reason.condition == C::ServoOff) rotReasons_.push_back(reason.text);
        size = static_cast<LONG>(rotReasons_.size());
        return SV_OK;
    }
    const LONG station = Station();
    const MotionSim::RotationState state = amp_.Motion().Rotation(station);
    if (!state.turning) {
        const bool alarm = amp_.AlarmPending(station);
        for (const RotationReason& reason : model.rotationReasons) {
            bool holds = false;
            switch (reason.condition) {
            case C::ServoOff: holds = !state.servoOn; break;
            case C::NoCommand: holds = state.servoOn && !alarm && !state.testMode && !state.commanded; break;
            case C::StrokeEnd: holds = amp_.StationStrokeEnd(station); break;
            case C::TorqueLimitZero: holds = state.torqueLimitZero; break;
            case C::Alarm: holds = alarm; break;
            case C::TestModeWithoutMove: holds = state.testMode && !state.commanded; break;
            }
            if (holds) rotReasons_.push_back(reason.text);
        }
    }
    size = static_cast<LONG>(rotReasons_.size());
    return SV_OK;
}

LONG LinkSession::GetRotReason(LONG index, std::string& text) const {
    if (LONG r = Ready(); r < 0) return r;
    if (index < 0 || index >= static_cast<LONG>(rotReasons_.size())) return SV_BAD_ARGUMENT;
    text = rotReasons_[static_cast<std::size_t>(index)];
    return SV_OK;
}

void SimulatedAmplifier::SetAnalogInput(LONG station, LONG input, double volts) {
    if (input < 0 || input >= kAnalogInputs) return;
    std::lock_guard lock(mutex_);
    analogVolts_[station][static_cast<std::size_t>(input)] = volts;
}

double SimulatedAmplifier::AnalogInputVolts(LONG station, LONG input) const {
    if (input < 0 || input >= kAnalogInputs) return 0.0;
    std::lock_guard lock(mutex_);
    const auto v = analogVolts_.find(station);
    return v != analogVolts_.end() ? v->second[static_cast<std::size_t>(input)] : 0.0;
}

double SimulatedAmplifier::AnalogInputMv(LONG station) const {
    std::lock_guard lock(mutex_);
    const auto v = analogVolts_.find(station);
    const auto o = analogOffsetMv_.find(station);
    return (v != analogVolts_.end() ? v->second[0] * 1000.0 : 0.0) - (o != analogOffsetMv_.end() ? o->second : 0.0);
}

double SimulatedAmplifier::AnalogOffsetMv(LONG station) const {
    std::lock_guard lock(mutex_);
    const auto o = analogOffsetMv_.find(station);
    return o != analogOffsetMv_.end() ? o->second : 0.0;
}

void SimulatedAmplifier::AdjustAnalogOffset(LONG station) {
    std::lock_guard lock(mutex_);
    const auto v = analogVolts_.find(station);
    analogOffsetMv_[station] = v != analogVolts_.end() ? v->second[0] * 1000.0 : 0.0;
}

}  // namespace twr::svcomm
