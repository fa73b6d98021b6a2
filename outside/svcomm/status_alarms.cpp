// The amplifier's status display (Monitor_Read type 0 and the items' value texts), its alarms and
// their history, and the alarm-time waveform of the command table's block "12".
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/diagnosis_items.h"
#include "outside/svcomm/motion_sim.h"

namespace twr::svcomm {

namespace {

// Decimals are clamped to 0..kMaxDecimals before they reach the format.
std::string FixedText(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, kMaxDecimals), value);
    std::string text = buf;
    // With two decimals -0.004 prints as "-0.00" and becomes "0.00"; -0.04 holds a nonzero digit
    // and keeps its sign.
    if (text == "-0" || text.rfind("-0.", 0) == 0) {
        // A value that rounds to zero carries no sign.
        if (text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    }
    return text;
}

// The casts matter: toupper is undefined for a negative char.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The state code of the status display: "0" ready (servo off), "1" servo on at rest, "2" the motor
// runs, "4" an alarm is pending.
std::string StateCode(const MachineState& s, bool alarm) {
    // The order ranks the states: a pending alarm hides the servo state, and a servo that is off
    // shows "0" even while the motor still turns. Speed counts by magnitude, so -0.6 is at rest
    // and -1.0 runs.
    if (alarm) return "4";
    if (!s.servoOn) return "0";
    return std::abs(s.motorSpeed) >= 1.0 ? "2" : "1";
}

}  // namespace

std::string SimulatedAmplifier::ClockText() { return ClockTextAt(Motion().TimeMs()); }

// Hours, minutes and seconds of the machine's time, fractions dropped: 3725000 ms is 3725 s and
// gives "0001:02:05". The hours wrap to 0000 after 9999.
std::string SimulatedAmplifier::ClockTextAt(double ms) {
    const auto seconds = static_cast<long long>(ms / 1000.0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld:%02lld:%02lld", seconds / 3600 % 10000, seconds / 60 % 60, seconds % 60);
    return buf;
}

// A negative station stands for the first of stations_, which must not be empty. The lock is let
// go on return, so RaiseAlarm can call the machine afterwards.
LONG SimulatedAmplifier::AlarmStation(LONG station) const {
    std::lock_guard lock(mutex_);
    return station < 0 ? *stations_.begin() : station;
}

void SimulatedAmplifier::RaiseAlarm(const std::string& no, LONG station, int detail) {
    // The clock and the machine first: the machine takes its own lock, and then the amplifier's.
    const std::string time = no.empty() ? std::string() : ClockText();
    station = AlarmStation(station);
    const MachineState state = Motion().State(station);
    std::lock_guard lock(mutex_);
    RaiseAlarmAt(no, station, detail, time, state);
}

// RaiseAlarm and RaiseCauseAlarm call this with mutex_ held and it is locked again here, so mutex_
// has to be recursive. The time and machine state come in as arguments because asking Motion() for
// them under mutex_ would reverse the lock order.
void SimulatedAmplifier::RaiseAlarmAt(const std::string& no, LONG station, int detail, const std::string& timeText,
                                      const MachineState& state) {
    std::lock_guard lock(mutex_);
    if (station < 0) station = *stations_.begin();
    // An empty number withdraws the pending alarm without ClearAlarm's conditions; the history,
    // the values at the alarm and the waveform entry stay.
    if (no.empty()) {
        alarms_.erase(station);
        return;
    }
    alarms_[station] = no;
    // The erase above leaves this set: true means an alarm may be pending, and alarms_ decides.
    mayHaveAlarm_.store(true, std::memory_order_release);
    const ModelDescription& model = StationModel(station);
    // A negative detail asks for the one in the model's alarm table; a number the table lacks gets
    // 1.
    if (detail < 0) {
        const AlarmDef* a = model.FindAlarm(no);
        detail = a ? a->detail : 1;
    }
    // The status display as it stands at the alarm instant (the alarm pending), kept with the
    // history entry.
    const auto count = static_cast<LONG>(model.monitorItems.size());
    // All items are taken, from 0 to count, since PreAlarm accepts stored values only when there
    // is one for each monitor item.
    preAlarm_[station] = PreAlarmValues{no, StatusTexts(station, model, state, true, 0, count)};
    RecordHistory(station, {no, timeText, std::to_string(detail)});
    // A new alarm replaces the station's waveform entry and ends a transfer under way.
    alarmWaves_[station] = AlarmWave{no, std::to_string(detail), false, 0};
}

// The newest entry goes to the front, so index 0 is the latest alarm, and trimming to the model's
// depth drops the oldest. Takes no lock itself; the caller holds mutex_.
void SimulatedAmplifier::RecordHistory(LONG station, const HistoryEntry& entry) {
    auto& history = history_[station];
    history.insert(history.begin(), entry);
    const auto depth = static_cast<std::size_t>(StationModel(station).alarmHistoryDepth);
    if (history.size() > depth) history.resize(depth);
    SaveHistory(station);
}

// Raises the first alarm of the model's table that names this cause. An alarm already pending is
// not replaced and gets no second history entry, so a cause reported again and again is recorded
// once while its alarm stands.
void SimulatedAmplifier::RaiseCauseAlarm(LONG station, const std::string& cause, const std::string& timeText,
                                         const MachineState& state) {
    std::lock_guard lock(mutex_);
    if (!AnswersStation(station) || alarms_.count(station)) return;
    for (const AlarmDef& a : StationModel(station).alarms) {
        if (a.cause != cause) continue;
        RaiseAlarmAt(a.no, station, a.detail, timeText, state);
        return;
    }
}

// Withdraws the pending alarm only if this cause belongs to it; an alarm of another cause, or one
// missing from the table, stays. Whether the alarm is resettable plays no part here.
void SimulatedAmplifier::ClearCauseAlarm(LONG station, const std::string& cause) {
    std::lock_guard lock(mutex_);
    const auto it = alarms_.find(station);
    if (it == alarms_.end()) return;
    const AlarmDef* a = StationModel(station).FindAlarm(it->second);
    if (a && a->cause == cause) alarms_.erase(it);
}

// Only notes whether the cause holds; it raises and clears nothing. ClearAlarm looks here before
// it lets an alarm go.
void SimulatedAmplifier::SetCausePresent(LONG station, const std::string& cause, bool present) {
    std::lock_guard lock(mutex_);
    if (present)
        causes_[station].insert(cause);
    else if (auto it = causes_.find(station); it != causes_.end())
        it->second.erase(cause);
}

std::string SimulatedAmplifier::CurrentAlarm(LONG station) const {
    std::lock_guard lock(mutex_);
    auto it = alarms_.find(station);
    return it != alarms_.end() ? it->second : std::string();
}

// With nothing pending this succeeds. An alarm is refused if its table entry is not resettable or
// its cause still holds; one the table does not know has neither condition and is cleared.
LONG SimulatedAmplifier::ClearAlarm(LONG station) {
    std::lock_guard lock(mutex_);
    const auto it = alarms_.find(station);
    if (it == alarms_.end()) return SV_OK;
    const AlarmDef* a = StationModel(station).FindAlarm(it->second);
    if (a && !a->resettable) return SV_ALARM_NOT_RESET;
    if (a && !a->cause.empty()) {
        const auto present = causes_.find(station);
        if (present != causes_.end() && present->second.count(a->cause)) return SV_ALARM_NOT_RESET;
    }
    alarms_.erase(it);
    return SV_OK;
}

std::vector<SimulatedAmplifier::HistoryEntry> SimulatedAmplifier::History(LONG station) const {
    std::lock_guard lock(mutex_);
    auto it = history_.find(station);
    return it != history_.end() ? it->second : std::vector<HistoryEntry>{};
}

void SimulatedAmplifier::ClearHistory(LONG station) {
    std::lock_guard lock(mutex_);
    // The pending alarm is left alone. Saving follows the erase so that the emptied history is
    // what gets stored.
    history_.erase(station);
    SaveHistory(station);
}

std::vector<std::string> SimulatedAmplifier::StatusValues(LONG station, const ModelDescription& model, LONG top,
                                                          LONG size) {
    // The machine first: it takes its own lock, and then the amplifier's.
    const MachineState s = Motion().State(station);
    const double torquePeak = Motion().TakeTorquePeak(station);
    const bool alarm = AlarmPending(station);
    std::lock_guard lock(mutex_);
    // A peak of the torque holds the machine's largest torque between two reads as well.
    auto& held = held_[station];
    // Applied to each torque peak item, even outside top and size: taking the peak makes the
    // machine start a new one, so a value not kept here would be missing from a later read of that
    // item.
    for (std::size_t i = 0; i < model.monitorItems.size(); ++i)
        if (model.monitorItems[i].hold == "peak" && model.monitorItems[i].source == "torque")
            held[static_cast<LONG>(i)].peak = std::max(held[static_cast<LONG>(i)].peak, torquePeak);
    return StatusTexts(station, model, s, alarm, top, size);
}

// Turns the given machine state into texts, one for each item from top. It updates the peaks in
// held_, so the caller must hold mutex_, and reading is itself what records a peak. An empty
// result means a bad range: of 10 items, top 8 with size 3 reaches 11 and gives none.
std::vector<std::string> SimulatedAmplifier::StatusTexts(LONG station, const ModelDescription& model,
                                                         const MachineState& s, bool alarm, LONG top, LONG size) {
    const auto& items = model.monitorItems;
    if (top < 0 || size <= 0 || top + size > static_cast<LONG>(items.size())) return {};
    auto& held = held_[station];
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(size));
    for (LONG i = top; i < top + size; ++i) {
        const MonitorItemDef& item = items[static_cast<std::size_t>(i)];
        if (item.source == "stateCode") {
            values.push_back(StateCode(s, alarm));
            continue;
        }
        // An item without a source shows its constant.
        double v = item.source.empty() ? item.constant : s.Quantity(item.source);
        if (item.source == "absoluteTurns" || item.source == "absoluteInTurn") {
            // The absolute encoder as the absolute-position data reads it: untouched by a clear.
            const auto offset = absoluteOffset_.find(station);
            // The sum is rounded to whole pulses before it is split, so the turns and the place in
            // the turn come from the same position.
            const auto position =
                std::llround((offset == absoluteOffset_.end() ? 0.0 : offset->second) + s.feedbackPosition);
            v = static_cast<double>(item.source == "absoluteTurns" ? EncoderTurns(position, model.motor.pulsesPerRev)
                                                                   : EncoderInTurn(position, model.motor.pulsesPerRev));
        }
        // Element 0 holds the speed volts and element 1 the torque volts; a station with none set
        // reads 0.
        if (item.source == "analogSpeedCommand" || item.source == "analogTorqueCommand") {
            const auto a = analogVolts_.find(station);
            v = a == analogVolts_.end() ? 0.0 : a->second[item.source == "analogSpeedCommand" ? 0 : 1];
        }
        // A count shows the distance from its base: a base of 5300 and a quantity of 5450 give
        // 150. A peak compares magnitudes, so -80 after 60 shows 80.
        if (item.hold == "count") {
            v -= held[i].base;
        } else if (item.hold == "peak") {
            HeldValue& h = held[i];
            h.peak = std::max(h.peak, std::abs(v));
            v = h.peak;
        }
        values.push_back(FixedText(v, item.decimals));
    }
    return values;
}

SimulatedAmplifier::PreAlarmValues SimulatedAmplifier::PreAlarm(LONG station, const ModelDescription& model) const {
    std::lock_guard lock(mutex_);
    const auto it = preAlarm_.find(station);
    PreAlarmValues stored = it != preAlarm_.end() ? it->second : PreAlarmValues{};
    // A station that met no alarm yet (or since its model changed) stores "0" for every item.
    if (stored.values.size() != model.monitorItems.size()) stored = {"FF", {}};
    if (stored.values.empty()) stored.values.assign(model.monitorItems.size(), "0");
    return stored;
}

// A count takes the present quantity as its base and so reads 0 until the quantity moves; a peak
// starts again from 0. An item that holds nothing has nothing to clear and succeeds, where
// SetHeldValue refuses it.
LONG SimulatedAmplifier::ClearHeldValue(LONG station, const ModelDescription& model, LONG index) {
    if (index < 0 || index >= static_cast<LONG>(model.monitorItems.size())) return SV_BAD_ARGUMENT;
    const MonitorItemDef& item = model.monitorItems[static_cast<std::size_t>(index)];
    if (item.hold.empty()) return SV_OK;
    const MachineState s = Motion().State(station);
    // The torque's peak starts again from here.
    if (item.hold == "peak") Motion().TakeTorquePeak(station);
    std::lock_guard lock(mutex_);
    HeldValue& h = held_[station][index];
    if (item.hold == "count")
        h.base = s.Quantity(item.source);
    else
        h.peak = 0;
    return SV_OK;
}

// Makes the item read as the given value. For a count the base is moved: quantity 5300 and value
// 100 give base 5200, and the next read shows 5300 - 5200 = 100. A peak is stored by magnitude and
// can still rise at the next read.
LONG SimulatedAmplifier::SetHeldValue(LONG index, double value) {
    const LONG station = Station();
    const ModelDescription& model = StationModel(station);
    if (index < 0 || index >= static_cast<LONG>(model.monitorItems.size())) return SV_BAD_ARGUMENT;
    const MonitorItemDef& item = model.monitorItems[static_cast<std::size_t>(index)];
    if (item.hold.empty()) return SV_BAD_ARGUMENT;
    const MachineState s = Motion().State(station);
    std::lock_guard lock(mutex_);
    HeldValue& h = held_[station][index];
    if (item.hold == "count")
        h.base = s.Quantity(item.source) - value;
    else
        h.peak = std::abs(value);
    return SV_OK;
}

// Chooses how a started transfer answers its status reads: mode 1 keeps it running, 2 and 3 end it
// at the next read with "0002" or "0003", and other modes let it finish after a few reads.
void SimulatedAmplifier::SetAlarmWaveTransfer(LONG mode) {
    std::lock_guard lock(mutex_);
    alarmWaveMode_ = mode;
}

// Status reads a transfer answers "0001" (running) before it ends.
constexpr int kAlarmWaveTransferReads = 5;

// Returns false when the command is none of the model's four waveform commands, leaving reply and
// result untouched for the caller to go on; true means handled, with the outcome in result. The
// four are found by table key but matched by the entry's own command and data number. The usual
// run is "1203" to start a transfer, then "1204" until it stops answering "0001".
bool SimulatedAmplifier::AlarmWaveCommand(LONG station, const ModelDescription& model, const std::string& command,
                                          const std::string& dataNo, LONG inSize, const std::string& send, LONG outSize,
                                          std::string& reply, LONG& result) {
    const CommandEntry* entry = nullptr;
    for (const char* key : {"1201", "1202", "1203", "1204"}) {
        const CommandEntry* e = model.FindCommand(key);
        if (e && e->command == command && e->dataNo == dataNo) entry = e;
    }
    if (!entry) return false;
    bool finished = false;
    {
        std::lock_guard lock(mutex_);
        const bool kept = model.type == 25;  // only this type keeps a waveform at its alarms
        // The first question about a station creates an empty entry, whose empty number reads as
        // no waveform kept.
        AlarmWave& wave = alarmWaves_[station];
        const std::string& key = entry->key;
        reply.clear();
        result = SV_OK;
        if (key == "1203") {
            // The order decides which code is reported: the frame, then the guard word in either
            // case, then whether there is a waveform to send. A repeated start counts the status
            // reads from 0 again.
            if (inSize != 4 || send.size() != 4 || outSize != 0) {
                result = SV_COMMAND_FRAME;
            } else if (!EqualNoCase(send, model.guardWord)) {
                result = SV_COMMAND_GUARD;
            } else if (!kept || wave.no.empty()) {
                result = SV_REFUSED;
            } else {
                wave.transferring = true;
                wave.statusReads = 0;
            }
            return true;
        }
        // The other three send nothing and expect four characters back.
        if (outSize != 4 || inSize != 0) {
            result = SV_COMMAND_FRAME;
            return true;
        }
        if (key == "1201") {
            // The kept alarm's number in four characters ("00FF": none kept).
            const std::string no = kept && !wave.no.empty() ? wave.no : "FF";
            // Shorter numbers are padded on the left and longer ones keep their last four
            // characters: "50" gives "0050", "12345" gives "2345".
            reply = no.size() >= 4 ? no.substr(no.size() - 4) : std::string(4 - no.size(), '0') + no;
            return true;
        }
        if (key == "1202") {
            const std::string d = kept && !wave.detail.empty() ? wave.detail : "0";
            // Only the last character of the detail is sent, so "12" answers "0002". The "0" put
            // in for an empty detail keeps d.size() - 1 in range.
            reply = "000" + d.substr(d.size() - 1);
            return true;
        }
        // "1204": the transfer status.
        if (!wave.transferring) {
            reply = "0000";
            return true;
        }
        if (alarmWaveMode_ == 1) {
            reply = "0001";
            return true;
        }
        if (alarmWaveMode_ == 2 || alarmWaveMode_ == 3) {
            wave.transferring = false;
            reply = alarmWaveMode_ == 2 ? "0002" : "0003";
            return true;
        }
        // Reads 1 to 5 answer "0001"; the sixth ends the transfer with "0000".
        if (++wave.statusReads <= kAlarmWaveTransferReads) {
            reply = "0001";
            return true;
        }
        wave.transferring = false;
        reply = "0000";
        finished = true;
    }
    // Stands outside the block so that mutex_ is free before the machine takes its own lock. Only
    // the read that completes a transfer gets here with finished set.
    if (finished) Motion().TakeAlarmRecord(station);
    return true;
}

// ---- the link session's faces of the above

LONG LinkSession::GetAlarm(LONG, std::string& no, std::string& name, std::string& message) const {
    if (LONG r = Ready(); r < 0) return r;
    // An offline link does not ask the amplifier and always reports no alarm, as "FF" with empty
    // texts. An alarm the model's table lacks still gives its number, with empty name and message.
    std::string current = connectType_ == CONNECT_OFFLINE ? std::string() : amp_.CurrentAlarm(Station());
    if (current.empty()) {
        no = "FF";
        name.clear();
        message.clear();
        return SV_OK;
    }
    no = current;
    const AlarmDef* a = Model().FindAlarm(current);
    name = a ? a->name : std::string();
    message = a ? a->message : std::string();
    return SV_ALARM_PENDING;
}

LONG LinkSession::GetHistorySize(SHORT& size) const {
    if (LONG r = Ready(); r < 0) return r;
    size = static_cast<SHORT>(Model().alarmHistoryDepth);
    return SV_OK;
}

LONG LinkSession::GetAlarmHistory(LONG index, std::string& no, std::string& name, std::string& message,
                                  std::string& time, std::string* detail) const {
    if (LONG r = Ready(); r < 0) return r;
    // Index 0 is the newest alarm. The depth sets the limit, not the number of entries: with depth
    // 10 and 3 entries, 3 to 9 answer as unused places and 10 is refused.
    if (index < 0 || index >= Model().alarmHistoryDepth) return SV_BAD_ARGUMENT;
    const auto history =
        connectType_ == CONNECT_OFFLINE ? std::vector<SimulatedAmplifier::HistoryEntry>{} : amp_.History(Station());
    if (index >= static_cast<LONG>(history.size())) {
        // An unused place of the history.
        no = "FF";
        name.clear();
        message.clear();
        time.clear();
        if (detail) detail->clear();
        return SV_OK;
    }
    const auto& entry = history[static_cast<size_t>(index)];
    no = entry.no;
    time = entry.time;
    const AlarmDef* a = Model().FindAlarm(no);
    name = a ? a->name : std::string();
    message = a ? a->message : std::string();
    if (detail) *detail = entry.detail;
    return SV_OK;
}

LONG LinkSession::ClearAlarm() {
    if (LONG r = Ready(); r < 0) return r;
    return amp_.ClearAlarm(Station());
}

LONG LinkSession::ClearHistory() {
    if (LONG r = Ready(); r < 0) return r;
    amp_.ClearHistory(Station());
    return SV_OK;
}

LONG LinkSession::ReadStatus(LONG top, LONG size) {
    if (LONG r = Ready(); r < 0) return r;
    // Dropped before the new read, so that after a failed one StatusData answers
    // SV_MONITOR_NOT_READ instead of old values.
    status_.clear();
    statusTop_ = top;
    // Handled apart because StatusTexts gives an empty list for size 0, which below would count as
    // a bad argument.
    if (size == 0 && top >= 0) return WithAlarm(SV_OK);  // nothing to read
    status_ = amp_.StatusValues(Station(), Model(), top, size);
    if (status_.empty()) return SV_BAD_ARGUMENT;
    statusTop_ = top;
    return WithAlarm(SV_OK);
}

LONG LinkSession::StatusData(LONG index, std::string& text) const {
    if (LONG r = Ready(); r < 0) return r;
    if (index < 0 || index >= static_cast<LONG>(Model().monitorItems.size())) return SV_BAD_ARGUMENT;
    // Only the items of the last ReadStatus can be fetched: after top 3 and size 2, index 4 is
    // element 1 of status_, and index 5 is refused though the model may have it.
    if (status_.empty() || index < statusTop_ || index >= statusTop_ + static_cast<LONG>(status_.size()))
        return SV_MONITOR_NOT_READ;
    text = status_[static_cast<std::size_t>(index - statusTop_)];
    return WithAlarm(SV_OK);
}

// Texts already read stay as they are; the cleared value shows after the next ReadStatus.
LONG LinkSession::ClearStatusData(LONG index) {
    if (LONG r = Ready(); r < 0) return r;
    return WithAlarm(amp_.ClearHeldValue(Station(), Model(), index));
}

LONG LinkSession::PreAlarmSize(LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    size = amp_.MonitorItemCount();
    return SV_OK;
}

LONG LinkSession::ReadPreAlarm(LONG dataType, LONG top, LONG size) {
    if (LONG r = Ready(); r < 0) return r;
    preAlarm_.clear();
    preAlarmNo_.clear();
    const LONG count = amp_.MonitorItemCount();
    if (dataType != 1 || top < 0 || size <= 0 || top + size > count) return SV_BAD_ARGUMENT;
    // The offline link stores what a fresh amplifier does; items the amplifier reports beyond its
    // list store "0".
    SimulatedAmplifier::PreAlarmValues stored;
    if (connectType_ != CONNECT_OFFLINE) stored = amp_.PreAlarm(Station(), Model());
    // Brings the values to the amplifier's item count, against which top and size were checked, so
    // the slice below stays in range even when the offline link has stored none.
    stored.values.resize(static_cast<std::size_t>(count), "0");
    preAlarm_.assign(stored.values.begin() + top, stored.values.begin() + top + size);
    preAlarmNo_ = stored.no;
    preAlarmTop_ = top;
    return SV_OK;
}

// Answers from the last ReadPreAlarm alone, so the alarm number belongs to the same read as the
// value even if another alarm has come since.
LONG LinkSession::PreAlarmData(LONG dataType, LONG index, std::string& value, std::string& alarmNo) const {
    if (LONG r = Ready(); r < 0) return r;
    if (dataType != 1 || index < 0 || index >= amp_.MonitorItemCount()) return SV_BAD_ARGUMENT;
    if (preAlarm_.empty() || index < preAlarmTop_ || index >= preAlarmTop_ + static_cast<LONG>(preAlarm_.size()))
        return SV_MONITOR_NOT_READ;
    value = preAlarm_[static_cast<std::size_t>(index - preAlarmTop_)];
    alarmNo = preAlarmNo_;
    return SV_OK;
}

}  // namespace twr::svcomm
