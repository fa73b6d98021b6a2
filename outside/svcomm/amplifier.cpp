#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/diagnosis_items.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/state_file.h"
#include "platform/com/thread_post.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"

namespace twr::svcomm {

namespace {

std::unique_ptr<SimulatedAmplifier>& TheInstance() {
    static std::unique_ptr<SimulatedAmplifier> instance;
    return instance;
}

std::mutex& InstanceMutex() {
    static std::mutex m;
    return m;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The saved setting of the station the program addresses.
constexpr const char* kConfiguredStationValue = "Station";

int Key(LONG group, LONG number) { return static_cast<int>((group << 16) | (number & 0xFFFF)); }

// The system codes of Open and the model each names (type, sub-kind): the start-up chooses them
// from the selected amplifier type, its sub-kind and whether it is addressed by station.
struct SystemCodeRow {
    LONG code;
    int type;
    int subKind;
};
// The move-complete output of a positioning move in TestRun_GetDIO(2).
constexpr LONG kMoveCompleteBit = 32;
// The system code of a link to a motion board itself (connect type 3).
constexpr LONG kBoardSystemCode = 2000;

constexpr SystemCodeRow kSystemCodes[] = {
    {13, 20, 0},  {131, 20, 1}, {132, 20, 2}, {130, 20, 0}, {1301, 20, 1}, {1302, 20, 2}, {14, 21, 0}, {141, 21, 1},
    {142, 21, 2}, {143, 21, 3}, {15, 22, 0},  {150, 22, 0}, {16, 23, 0},   {160, 23, 0},  {17, 24, 0}, {19, 25, 0},
};

bool Has(const ParameterDef& p, const std::string& attribute) {
    return std::find(p.attributes.begin(), p.attributes.end(), attribute) != p.attributes.end();
}

}  // namespace

std::optional<SystemModel> ModelOfSystemCode(LONG systemCode) {
    for (const SystemCodeRow& row : kSystemCodes)
        if (row.code == systemCode) return SystemModel{row.type, row.subKind};
    return std::nullopt;
}

// ---------------------------------------------------------------- amplifier

std::filesystem::path SimulatedAmplifier::DefaultStateFile() {
    if (const char* state = std::getenv("TWR_SVCOMM_STATE")) return state;
    return std::filesystem::path(twr::reg::StorePath()).parent_path() / "svcomm_state.json";
}

SimulatedAmplifier& SimulatedAmplifier::Instance() {
    std::lock_guard lock(InstanceMutex());
    auto& inst = TheInstance();
    if (!inst) {
        auto models = LoadModelFolder(ModelsFolder());
        if (models.empty()) throw ModelError("no amplifier model description in " + ModelsFolder().string());
        int type = models.count(20) ? 20 : models.begin()->first;
        inst = std::make_unique<SimulatedAmplifier>(std::move(models), type);
        inst->SetUnits(LoadUnitFolder(ModelsFolder() / "units"));
        if (auto state = DefaultStateFile(); !state.empty()) inst->SetStateFile(state);
        if (const char* watch = std::getenv("TWR_SVCOMM_WATCH"); watch && std::string(watch) == "1")
            inst->StartDeviceWatch(std::chrono::milliseconds(500));
        // A person's run: the servo on and the move profile running, so recordings show a moving motor.
        if (const char* move = std::getenv("TWR_SVCOMM_MOVE"); move && std::string(move) == "1") {
            inst->SetServoOnByDefault(true);
            inst->Motion().StartMove(true);
        }
    }
    return *inst;
}

bool SimulatedAmplifier::InstanceExists() {
    std::lock_guard lock(InstanceMutex());
    return TheInstance() != nullptr;
}

void SimulatedAmplifier::ResetInstance() {
    std::lock_guard lock(InstanceMutex());
    TheInstance().reset();
}

namespace {

// The names of the member table's members; a member's number is its place here.
constexpr std::string_view kMemberNames[] = {
#define SV_MEMBER(name, dispid, iface, method, ...) #name,
#define SV_ARRAY(name, dispid, iface, method, args, outsideParams) #name,
#define SV_STORE(name, dispid, ...) #name,
#include "outside/svcomm/sv_members.def"
};
constexpr std::size_t kMemberCount = std::size(kMemberNames);

}  // namespace

SimulatedAmplifier::SimulatedAmplifier(std::map<int, ModelDescription> models, int modelType)
    : models_(std::move(models)),
      modelType_(modelType),
      memberCounts_(std::make_unique<std::atomic<int>[]>(kMemberCount)),
      memberSlots_(kMemberCount),
      motion_(std::make_unique<MotionSim>(*this)) {
    system_ = SystemFromEnvironment();
    AnswerSystemStations();
    CountMaking();
}

SimulatedAmplifier::~SimulatedAmplifier() {
    {
        std::lock_guard lock(watchMutex_);
        watchStop_ = true;
    }
    watchWake_.notify_all();
    if (watchThread_.joinable()) watchThread_.join();
}

void SimulatedAmplifier::StartDeviceWatch(std::chrono::milliseconds interval) {
    std::lock_guard lock(watchMutex_);
    if (watchThread_.joinable() || watchStop_) return;
    watchThread_ = std::thread([this, interval] { WatchDevice(interval); });
}

bool SimulatedAmplifier::DeviceWatchRunning() const {
    std::lock_guard lock(watchMutex_);
    return watchThread_.joinable() && !watchStop_;
}

void SimulatedAmplifier::WatchDevice(std::chrono::milliseconds interval) {
    std::optional<std::string> last, lastAlarm, lastLink, lastPower, lastServoOn, lastDiagnosis, lastInput,
        lastResonance, lastLoadTorque, lastLoadEncoder;
    for (;;) {
        // The text of a watched value when it changed since the last read.
        auto changed = [](const char* value, std::optional<std::string>& seen) -> std::optional<std::string> {
            std::string text;
            if (twr::reg::GetString(twr::reg::Hive::CurrentUser, kDeviceWatchKey, value, text) != ERROR_SUCCESS ||
                text == seen)
                return std::nullopt;
            seen = text;
            return text;
        };
        if (auto text = changed(kDeviceWatchValue, last)) {
            if (*text == "attached")
                PlugDevice();
            else if (*text == "removed")
                UnplugDevice();
        }
        if (auto text = changed(kAlarmWatchValue, lastAlarm)) {
            ApplyAlarmText(*text);
        }
        if (auto text = changed(kLinkWatchValue, lastLink); text && *text == "dropped") DropLink();
        if (auto text = changed(kPowerWatchValue, lastPower)) ApplyPowerText(*text);
        if (auto text = changed(kServoOnWatchValue, lastServoOn)) ApplyServoOnText(*text);
        if (auto text = changed(kDiagnosisWatchValue, lastDiagnosis)) ApplyDiagnosisText(*text);
        if (auto text = changed(kInputWatchValue, lastInput)) ApplyInputText(*text);
        if (auto text = changed(kResonanceWatchValue, lastResonance)) ApplyResonanceText(*text);
        if (auto text = changed(kLoadTorqueWatchValue, lastLoadTorque)) ApplyLoadTorqueText(*text);
        if (auto text = changed(kLoadEncoderWatchValue, lastLoadEncoder)) {
            if (*text == "attached" || *text == "removed") Motion().SetLoadEncoderConnected(-1, *text == "attached");
        }
        std::unique_lock lock(watchMutex_);
        if (watchWake_.wait_for(lock, interval, [this] { return watchStop_; })) return;
    }
}

const ModelDescription& SimulatedAmplifier::Model() const {
    std::lock_guard lock(mutex_);
    return models_.at(modelType_);
}

const ModelDescription* SimulatedAmplifier::FindModel(int type) const {
    std::lock_guard lock(mutex_);
    auto it = models_.find(type);
    return it != models_.end() ? &it->second : nullptr;
}

void SimulatedAmplifier::SetUnits(std::map<int, UnitDescription> units) {
    std::lock_guard lock(mutex_);
    units_ = std::move(units);
}

const UnitDescription* SimulatedAmplifier::FindUnit(int typeCode) const {
    std::lock_guard lock(mutex_);
    auto it = units_.find(typeCode);
    return it != units_.end() ? &it->second : nullptr;
}

void SimulatedAmplifier::FitOptionCard(std::optional<std::string> card) {
    std::lock_guard lock(mutex_);
    fittedCard_ = std::move(card);
}

std::string SimulatedAmplifier::OptionCard(const ModelDescription& model) const {
    std::lock_guard lock(mutex_);
    if (!fittedCard_) return model.optionCard;
    return fittedCard_->empty() ? "----" : *fittedCard_;
}

LONG SimulatedAmplifier::SelectModel(int type) {
    std::lock_guard lock(mutex_);
    if (!models_.count(type)) return SV_BAD_ARGUMENT;
    const bool other = type != modelType_;
    modelType_ = type;
    ++modelEpoch_;
    SettingsChanged();
    if (other) ForgetNames();  // another amplifier
    return SV_OK;
}

void SimulatedAmplifier::SetDeviceModel(int type) {
    std::lock_guard lock(mutex_);
    if (!models_.count(type) || type == modelType_) return;
    modelType_ = type;
    SettingsChanged();
    ForgetNames();
}

std::uint64_t SimulatedAmplifier::ModelEpoch() const {
    std::lock_guard lock(mutex_);
    return modelEpoch_;
}

void SimulatedAmplifier::PlugDevice() {
    {
        std::lock_guard lock(mutex_);
        if (plugged_) return;
        plugged_ = true;
    }
    FireDeviceEvent(DEVICE_ATTACHED);
}

void SimulatedAmplifier::UnplugDevice() {
    {
        std::lock_guard lock(mutex_);
        if (!plugged_) return;
        plugged_ = false;
        ++plugEpoch_;
    }
    FireDeviceEvent(DEVICE_REMOVED);
}

bool SimulatedAmplifier::DevicePlugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::uint64_t SimulatedAmplifier::PlugEpoch() const {
    std::lock_guard lock(mutex_);
    return plugEpoch_;
}

void SimulatedAmplifier::FireDeviceEvent(LONG event) {
    // Queued under the lock, so that no session can go away while its event is queued; the
    // sessions of this thread deliver after it, each only if an earlier delivery did not end it.
    std::vector<LinkSession*> now;
    {
        std::lock_guard lock(mutex_);
        for (LinkSession* s : sessions_)
            if (s->QueueDeviceEvent(event)) now.push_back(s);
    }
    for (LinkSession* s : now) {
        {
            std::lock_guard lock(mutex_);
            if (!sessions_.count(s)) continue;
        }
        s->DeliverPending();
    }
}

void SimulatedAmplifier::DropLink() {
    std::lock_guard lock(mutex_);
    ++linkEpoch_;
}

std::uint64_t SimulatedAmplifier::LinkEpoch() const {
    std::lock_guard lock(mutex_);
    return linkEpoch_;
}

bool SimulatedAmplifier::LinkDropped(std::uint64_t openedAt) const {
    std::lock_guard lock(mutex_);
    return openedAt != linkEpoch_;
}

LONG SimulatedAmplifier::LinkState(std::uint64_t linkEpoch, std::uint64_t plugEpoch, bool usb, LONG station) const {
    std::lock_guard lock(mutex_);
    if (linkEpoch != linkEpoch_) return SV_LINK_LOST;
    if (usb && (!plugged_ || plugEpoch != plugEpoch_)) return SV_LINK_LOST;
    return station < 0 || (stations_.count(station) && !switchedOff_.count(station)) ? SV_OK : SV_NO_STATION;
}

bool SimulatedAmplifier::AnyAlarmPending(LONG station) const {
    std::lock_guard lock(mutex_);
    if (alarms_.empty()) {
        mayHaveAlarm_.store(false, std::memory_order_relaxed);
        return false;
    }
    return alarms_.count(station) != 0;
}

bool SimulatedAmplifier::ApplyAlarmText(const std::string& text, int detail) {
    std::optional<LONG> station;
    std::string no = text;
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        const std::string digits = text.substr(0, colon);
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        station = std::stol(digits);
        no = text.substr(colon + 1);
        if (!AnswersStation(*station)) return false;
    }
    const bool reset = no.empty() || no == "none";
    // The clock and the machine first: the machine takes its own lock, and then the amplifier's.
    const std::string time = reset ? std::string() : ClockText();
    const LONG at = AlarmStation(station.value_or(-1));
    const MachineState state = Motion().State(at);
    std::lock_guard lock(mutex_);
    if (reset && !station) {
        alarms_.clear();
        return true;
    }
    RaiseAlarmAt(reset ? std::string() : no, at, detail, time, state);
    return true;
}

bool SimulatedAmplifier::PowerCycle(LONG address) {
    std::vector<LONG> cycled;
    {
        std::lock_guard lock(mutex_);
        if (address >= 0 && !AnswersStation(address)) return false;
        for (LONG station : address >= 0 ? std::set<LONG>{address} : AnsweringStations()) {
            TakePowerOnValues(station);
            alarms_.erase(station);
            cycled.push_back(station);
        }
        powerCycled_.store(true, std::memory_order_release);
    }
    // The machines outside the amplifier's lock: they read the amplifier under their own.
    const double now = motion_->TimeMs();
    std::map<LONG, double> feedback;
    for (LONG station : cycled) feedback[station] = motion_->State(station).feedbackPosition;
    for (LONG station : cycled) motion_->PowerCycle(station);
    CountPowerCycle(cycled, now, feedback);
    return true;
}

bool SimulatedAmplifier::ApplyPowerText(const std::string& text) {
    std::string what = text;
    LONG station = -1;
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        const std::string digits = text.substr(0, colon);
        if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        station = std::stol(digits);
        what = text.substr(colon + 1);
    }
    if (what == "on") return true;
    if (what != "cycle") return false;
    return PowerCycle(station);
}

void SimulatedAmplifier::TakePowerOnValues(LONG station) {
    auto it = stores_.find(station);
    if (it == stores_.end())
        powerOn_.erase(station);
    else
        powerOn_[station] = it->second;
}

const ModelDescription& SimulatedAmplifier::StationModel(LONG address) const {
    std::lock_guard lock(mutex_);
    for (const SimStation& s : system_.stations) {
        if (s.number - 1 != address) continue;
        if (s.special != 0)
            if (auto v = models_.find(SpecialModelKey(s.special)); v != models_.end() && v->second.type == s.type)
                return v->second;
        if (auto m = models_.find(s.type); m != models_.end()) return m->second;
    }
    return models_.at(modelType_);
}

int SimulatedAmplifier::StationSubKind(LONG address) const {
    std::lock_guard lock(mutex_);
    for (const SimStation& s : system_.stations)
        if (s.number - 1 == address) return s.subKind;
    return deviceSubKind_;
}

void SimulatedAmplifier::SetDeviceSubKind(int subKind) {
    std::lock_guard lock(mutex_);
    deviceSubKind_ = subKind;
    SettingsChanged();
}

std::optional<std::int64_t> SimulatedAmplifier::ValueInEffect(LONG station, int type, int group, int number) const {
    std::lock_guard lock(mutex_);
    const ModelDescription* m = FindModel(type);
    const GroupDef* g = m ? m->FindGroup(group) : nullptr;
    const ParameterDef* p = g ? g->Find(number) : nullptr;
    if (!p) return std::nullopt;
    const auto& stores = Has(*p, "restart") ? powerOn_ : stores_;
    const auto s = stores.find(station);
    if (s == stores.end()) return p->initial;
    const auto t = s->second.find(type);
    if (t == s->second.end()) return p->initial;
    const auto gi = t->second.find(group);
    if (gi == t->second.end()) return p->initial;
    const auto v = gi->second.find(number);
    return v != gi->second.end() ? v->second : p->initial;
}

std::optional<std::int64_t> SimulatedAmplifier::ValueWritten(LONG station, int type, int group, int number) const {
    std::lock_guard lock(mutex_);
    const ModelDescription* m = FindModel(type);
    const GroupDef* g = m ? m->FindGroup(group) : nullptr;
    const ParameterDef* p = g ? g->Find(number) : nullptr;
    if (!p) return std::nullopt;
    const auto s = stores_.find(station);
    if (s == stores_.end()) return p->initial;
    const auto t = s->second.find(type);
    if (t == s->second.end()) return p->initial;
    const auto gi = t->second.find(group);
    if (gi == t->second.end()) return p->initial;
    const auto v = gi->second.find(number);
    return v != gi->second.end() ? v->second : p->initial;
}

void SimulatedAmplifier::SetStation(LONG address) {
    std::lock_guard lock(mutex_);
    stations_ = {address};
    stationsSet_ = true;
}

void SimulatedAmplifier::AddStation(LONG address) {
    std::lock_guard lock(mutex_);
    stations_.insert(address);
    stationsSet_ = true;
}

void SimulatedAmplifier::FollowConfiguredStation() {
    {
        std::lock_guard lock(mutex_);
        if (stationsSet_) return;
    }
    // The program's saved system settings: the user's, else the machine-wide ones.
    std::string text;
    if (twr::reg::GetString(twr::reg::Hive::CurrentUser,
                            twr::reg::SettingsKeyPath(twr::install::SettingsApp, twr::install::SysFixSection),
                            kConfiguredStationValue, text) != ERROR_SUCCESS &&
        twr::reg::GetString(twr::reg::Hive::LocalMachine,
                            std::string("Software\\") + twr::install::SettingsApp + "\\" + twr::install::SysFixSection,
                            kConfiguredStationValue, text) != ERROR_SUCCESS)
        text.clear();
    LONG station = 0;
    if (!text.empty() && text.size() <= 2 &&
        std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        station = std::atoi(text.c_str());
    if (station > 31) station = 0;
    std::lock_guard lock(mutex_);
    if (!stationsSet_) stations_ = {station};
}

bool SimulatedAmplifier::AnswersStation(LONG address) const {
    std::lock_guard lock(mutex_);
    return stations_.count(address) != 0 && !switchedOff_.count(address);
}

std::set<LONG> SimulatedAmplifier::AnsweringStations() const {
    std::lock_guard lock(mutex_);
    std::set<LONG> answering;
    for (LONG s : stations_) {
        if (!switchedOff_.count(s)) answering.insert(s);
    }
    return answering;
}

bool SimulatedAmplifier::StationHasModel(LONG address, int type, int subKind) const {
    std::lock_guard lock(mutex_);
    if (system_.stations.empty()) return true;
    for (const SimStation& s : system_.stations) {
        if (s.number - 1 == address) return s.type == type && s.subKind == subKind;
    }
    return false;
}

std::set<LONG> SimulatedAmplifier::Stations() const {
    std::lock_guard lock(mutex_);
    return stations_;
}

LONG SimulatedAmplifier::Station() const {
    std::lock_guard lock(mutex_);
    return *stations_.begin();
}

void SimulatedAmplifier::SetSerialPort(LONG port) {
    std::lock_guard lock(mutex_);
    serialPort_ = port;
}

LONG SimulatedAmplifier::SerialPort() const {
    std::lock_guard lock(mutex_);
    return serialPort_;
}

int SimulatedAmplifier::SessionCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sessions_.size());
}

void SimulatedAmplifier::DelayCommand(const std::string& member, int milliseconds) {
    std::lock_guard lock(mutex_);
    if (milliseconds > 0) {
        delays_[member] = milliseconds;
        mayHoldUp_.store(true, std::memory_order_release);
    } else
        delays_.erase(member);
}

void SimulatedAmplifier::RefuseCommand(const std::string& member, LONG code, int skip) {
    std::lock_guard lock(mutex_);
    if (code != 0) {
        refusals_[member] = {code, std::max(skip, 0)};
        mayHoldUp_.store(true, std::memory_order_release);
    } else
        refusals_.erase(member);
}

LONG SimulatedAmplifier::RawFrameRefusal(const std::string& command, const std::string& dataNo) {
    if (!mayHoldUp_.load(std::memory_order_acquire)) return SV_OK;
    std::string name = "Generic_CommandData:" + command + dataNo;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name.replace(0, 19, "Generic_CommandData");
    std::lock_guard lock(mutex_);
    auto it = refusals_.find(name);
    if (it == refusals_.end()) return SV_OK;
    if (it->second.skip > 0) {
        --it->second.skip;
        return SV_OK;
    }
    return it->second.code;
}

void SimulatedAmplifier::FailCommand(const std::string& member, LONG status, int skip, int count) {
    std::lock_guard lock(mutex_);
    if (status < 0 && count != 0) {
        failures_[member] = {status, std::max(skip, 0), count};
        mayFail_.store(true, std::memory_order_release);
    } else {
        failures_.erase(member);
    }
}

LONG SimulatedAmplifier::TakeSetStatus(std::string_view member) {
    std::lock_guard lock(mutex_);
    if (failures_.empty()) {
        mayFail_.store(false, std::memory_order_relaxed);
        return 0;
    }
    auto it = failures_.find(member);
    if (it == failures_.end()) return 0;
    Failure& f = it->second;
    if (f.skip > 0) {
        --f.skip;
        return 0;
    }
    const LONG status = f.status;
    if (f.count > 0 && --f.count == 0) failures_.erase(it);
    return status;
}

int SimulatedAmplifier::MemberNumber(std::string_view member) {
    static const std::unordered_map<std::string_view, int> numbers = [] {
        std::unordered_map<std::string_view, int> m;
        for (std::size_t i = 0; i < kMemberCount; ++i) m.emplace(kMemberNames[i], static_cast<int>(i));
        return m;
    }();
    const auto it = numbers.find(member);
    return it == numbers.end() ? -1 : it->second;
}

int SimulatedAmplifier::CallCount(const std::string& member) const {
    const int number = MemberNumber(member);
    std::lock_guard lock(mutex_);
    auto it = counts_.find(member);
    return (it == counts_.end() ? 0 : it->second) + (number >= 0 ? memberCounts_[number].load() : 0);
}

void SimulatedAmplifier::ResetCounts() {
    std::lock_guard lock(mutex_);
    counts_.clear();
    for (std::size_t i = 0; i < kMemberCount; ++i) memberCounts_[i].store(0);
}

LONG SimulatedAmplifier::EnterHeldUp(std::string_view member, int number) {
    int delay = 0;
    LONG refusal = SV_OK;
    {
        std::lock_guard lock(mutex_);
        if (number < 0 || static_cast<std::size_t>(number) >= kMemberCount) {
            auto count = counts_.find(member);
            if (count == counts_.end()) count = counts_.emplace(std::string(member), 0).first;
            ++count->second;
        }
        if (delays_.empty() && refusals_.empty()) mayHoldUp_.store(false, std::memory_order_relaxed);
        if (!delays_.empty())
            if (auto it = delays_.find(member); it != delays_.end()) delay = it->second;
        if (!refusals_.empty())
            if (auto it = refusals_.find(member); it != refusals_.end()) {
                if (it->second.skip > 0)
                    --it->second.skip;
                else
                    refusal = it->second.code;
            }
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return refusal;
}

std::optional<std::int64_t> SimulatedAmplifier::Value(const StoreTarget& where, int group, int number) const {
    std::lock_guard lock(mutex_);
    const ModelDescription* m = FindModel(where.type);
    const GroupDef* g = m ? m->FindGroup(group) : nullptr;
    const ParameterDef* p = g ? g->Find(number) : nullptr;
    if (!p) return std::nullopt;
    const Store* store = &offline_;
    if (!where.offline) {
        auto s = stores_.find(where.station);
        if (s == stores_.end()) return p->initial;
        store = &s->second;
    }
    auto t = store->find(where.type);
    if (t != store->end()) {
        auto gi = t->second.find(group);
        if (gi != t->second.end()) {
            auto v = gi->second.find(number);
            if (v != gi->second.end()) return v->second;
        }
    }
    return p->initial;
}

void SimulatedAmplifier::Commit(const StoreTarget& where, int group, const std::map<int, std::int64_t>& values) {
    // The clock first: the machine takes its own lock, and then the amplifier's.
    const double now = where.offline ? 0.0 : Motion().TimeMs();
    std::lock_guard lock(mutex_);
    const ModelDescription* m = FindModel(where.type);
    const GroupDef* g = m ? m->FindGroup(group) : nullptr;
    if (!g) return;
    auto& numbers = (where.offline ? offline_ : stores_[where.station])[where.type][group];
    std::vector<WrittenValue> written;
    for (const auto& [number, raw] : values) {
        const ParameterDef* p = g->Find(number);
        if (!p) continue;
        std::int64_t value = raw;
        // The amplifier keeps its own: nothing is taken, and no tuning starts.
        if (!where.offline && ownValues_.count(Key(group, number)) != 0) continue;
        if (!where.offline && p->symbol == "FILT") {
            const std::int64_t before = Value(where, group, number).value_or(p->initial);
            if (!TakeFilterTuningWriteLocked(where.station, where.type, *p, value, before, now)) continue;
        } else if (!where.offline && p->symbol == "VRFT") {
            TakeVibrationTuningWriteLocked(where.station, value, now);
        } else if (!where.offline && StationServoOnLocked(where.station) && Has(*p, "servoOff")) {
            continue;  // taken only with the servo off
        }
        numbers[number] = value;
        written.push_back({where.station, where.type, group, number});
    }
    if (!where.offline) {
        ApplyTuningModeLocked(where.station, where.type, written);
        SaveState(written);
    }
}

LONG SimulatedAmplifier::PokeValue(int group, int number, const std::string& text) {
    if (group == kUnitParamGroup && !Model().FindGroup(group)) {
        // The extension unit's own parameter: one to four hexadecimal digits.
        if (text.empty() || text.size() > 4 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return SV_PARAM_FORMAT;
        LONG station = 0;
        {
            std::lock_guard lock(mutex_);
            station = *stations_.begin();
        }
        return SetUnitParameter(station, number, static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)));
    }
    std::lock_guard lock(mutex_);
    const GroupDef* g = Model().FindGroup(group);
    if (!g) return SV_PARAM_NO_GROUP;
    const ParameterDef* p = g->Find(number);
    if (!p) return SV_PARAM_NO_NUMBER;
    const auto raw = p->Parse(text);
    if (!raw) return SV_PARAM_FORMAT;
    stores_[*stations_.begin()][modelType_][group][number] = *raw;
    std::vector<WrittenValue> written{{*stations_.begin(), modelType_, group, number}};
    ApplyTuningModeLocked(*stations_.begin(), modelType_, written);
    SaveState(written);
    return SV_OK;
}

LONG SimulatedAmplifier::PokeStationValue(LONG address, int group, int number, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (address < 0 || address > 31) return SV_BAD_ARGUMENT;
    int type = modelType_;
    if (!system_.stations.empty()) {
        const auto s = std::find_if(system_.stations.begin(), system_.stations.end(),
                                    [address](const SimStation& st) { return st.number - 1 == address; });
        if (s == system_.stations.end()) return SV_NO_STATION;
        type = s->type;
    }
    const ModelDescription* m = FindModel(type);
    const GroupDef* g = m ? m->FindGroup(group) : nullptr;
    if (!g) return SV_PARAM_NO_GROUP;
    const ParameterDef* p = g->Find(number);
    if (!p) return SV_PARAM_NO_NUMBER;
    const auto raw = p->Parse(text);
    if (!raw) return SV_PARAM_FORMAT;
    stores_[address][type][group][number] = *raw;
    std::vector<WrittenValue> written{{address, type, group, number}};
    ApplyTuningModeLocked(address, type, written);
    SaveState(written);
    return SV_OK;
}

void SimulatedAmplifier::SetServoOn(bool on) {
    std::lock_guard lock(mutex_);
    servoOn_[*stations_.begin()] = on;
}

bool SimulatedAmplifier::ServoOn() const {
    std::lock_guard lock(mutex_);
    return StationServoOnLocked(*stations_.begin());
}

void SimulatedAmplifier::SetInputBits(LONG bits) {
    std::lock_guard lock(mutex_);
    inputBits_[*stations_.begin()] = bits;
}

LONG SimulatedAmplifier::InputBits() const { return StationInputBits(Station()); }

void SimulatedAmplifier::SetStationServoOn(LONG address, bool on) {
    std::lock_guard lock(mutex_);
    servoOn_[address] = on;
}

bool SimulatedAmplifier::StationServoOn(LONG address) const {
    std::lock_guard lock(mutex_);
    return StationServoOnLocked(address);
}

bool SimulatedAmplifier::StationServoOnLocked(LONG address) const {
    return ServoOnSwitchLocked(address) || InputFunctionSetLocked(address, {"SON"});
}

bool SimulatedAmplifier::ServoOnSwitchLocked(LONG address) const {
    const auto it = servoOn_.find(address);
    return it != servoOn_.end() ? it->second : servoOnDefault_;
}

void SimulatedAmplifier::SetServoOnByDefault(bool on) {
    std::lock_guard lock(mutex_);
    servoOnDefault_ = on;
}

void SimulatedAmplifier::SetStationStrokeEnd(LONG address, bool on) {
    std::lock_guard lock(mutex_);
    strokeEnd_[address] = on;
}

bool SimulatedAmplifier::StationStrokeEnd(LONG address) const {
    std::lock_guard lock(mutex_);
    return StrokeEndSwitch(address) || InputFunctionOpenedLocked(address, {"LSP", "LSN"});
}

bool SimulatedAmplifier::StrokeEndSwitch(LONG address) const {
    std::lock_guard lock(mutex_);
    const auto it = strokeEnd_.find(address);
    return it != strokeEnd_.end() && it->second;
}

bool SimulatedAmplifier::ApplyServoOnText(const std::string& text) {
    std::optional<LONG> station;
    std::string state = text;
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        const std::string digits = text.substr(0, colon);
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        station = std::stol(digits);
        state = text.substr(colon + 1);
    }
    if (state != "on" && state != "off") return false;
    std::lock_guard lock(mutex_);
    if (station && !AnswersStation(*station)) return false;
    for (LONG s : station ? std::set<LONG>{*station} : AnsweringStations()) servoOn_[s] = state == "on";
    return true;
}

bool SimulatedAmplifier::ApplyResonanceText(const std::string& text) {
    std::istringstream in(text);
    double hz = 0, damping = 0;
    std::string rest;
    if (!(in >> hz >> damping) || (in >> rest) || !(hz > 0) || !(damping > 0) || !std::isfinite(hz) ||
        !std::isfinite(damping))
        return false;
    Motion().SetResonance(hz, damping);
    return true;
}

void SimulatedAmplifier::SetStationInputBits(LONG address, LONG bits) {
    std::lock_guard lock(mutex_);
    inputBits_[address] = bits;
}

void SimulatedAmplifier::SetSyncInputs(LONG address, LONG word) {
    std::lock_guard lock(mutex_);
    syncInputs_[address] = word;
}

LONG SimulatedAmplifier::SyncInputs(LONG address) const {
    std::lock_guard lock(mutex_);
    const auto it = syncInputs_.find(address);
    return it != syncInputs_.end() ? it->second : 0;
}

LONG SimulatedAmplifier::StationInputBits(LONG address) const {
    std::lock_guard lock(mutex_);
    const auto it = inputBits_.find(address);
    return it != inputBits_.end() ? it->second : 0;
}

void SimulatedAmplifier::SetDataResult(int group, int number, LONG bits) {
    std::lock_guard lock(mutex_);
    if (bits == 0)
        dataResults_.erase(Key(group, number));
    else
        dataResults_[Key(group, number)] = bits;
}

void SimulatedAmplifier::KeepOwnValue(int group, int number, bool keep) {
    std::lock_guard lock(mutex_);
    if (keep)
        ownValues_.insert(Key(group, number));
    else
        ownValues_.erase(Key(group, number));
}

LONG SimulatedAmplifier::DataResult(int group, int number) const {
    std::lock_guard lock(mutex_);
    auto it = dataResults_.find(Key(group, number));
    return it != dataResults_.end() ? it->second : 0;
}

void SimulatedAmplifier::SetGroupSize(int group, int size) {
    std::lock_guard lock(mutex_);
    if (size < 0)
        groupSizes_.erase(group);
    else
        groupSizes_[group] = size;
}

int SimulatedAmplifier::GroupSize(int group, int modelSize) const {
    std::lock_guard lock(mutex_);
    auto it = groupSizes_.find(group);
    return it != groupSizes_.end() ? it->second : modelSize;
}

bool IsAmplifierName(const std::string& name, int modelType) {
    if (name.size() != 4 || name.find_first_not_of("0123456789ABCDEFabcdef- ") != std::string::npos) return false;
    return modelType != 25 || name[3] == ' ';
}

std::string SimulatedAmplifier::AmplifierName() const { return AmplifierName(Station(), Model()); }

void SimulatedAmplifier::SetAmplifierName(const std::string& name) { SetAmplifierName(Station(), name); }

std::string SimulatedAmplifier::AmplifierName(LONG station, const ModelDescription& model) const {
    std::lock_guard lock(mutex_);
    const auto it = life_.find(station);
    return it != life_.end() && !it->second.name.empty() ? it->second.name : model.defaultAmplifierName;
}

void SimulatedAmplifier::SetAmplifierName(LONG station, const std::string& name) {
    UpdateLife({station}, [&](LONG, LifeData& d) { d.name = name; });
}

std::string SimulatedAmplifier::OfflineAmplifierName(const ModelDescription& model) const {
    std::lock_guard lock(mutex_);
    const auto it = offlineNames_.find(model.type);
    return it != offlineNames_.end() ? it->second : model.defaultAmplifierName;
}

void SimulatedAmplifier::SetOfflineAmplifierName(int modelType, const std::string& name) {
    std::lock_guard lock(mutex_);
    offlineNames_[modelType] = name;
}

void SimulatedAmplifier::ForgetNames() {
    std::vector<LONG> named;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [station, d] : life_)
            if (!d.name.empty()) named.push_back(station);
    }
    if (!named.empty()) UpdateLife(named, [](LONG, LifeData& d) { d.name.clear(); });
}

void SimulatedAmplifier::Register(LinkSession* s) {
    std::lock_guard lock(mutex_);
    sessions_.insert(s);
}

void SimulatedAmplifier::Unregister(LinkSession* s) {
    std::lock_guard lock(mutex_);
    sessions_.erase(s);
}

// State file: {"format": 2, "stations": {"<station>": {"<model type>": {"<group>": {"<number>":
// "<value text>"}}}}}. A file of the first form ({"<model type>": ...}, one station) is read as
// the store of station 0.
LONG SimulatedAmplifier::SetStateFile(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    stateFile_ = file;
    saveFailureReported_ = false;
    stationKeyReported_ = false;
    if (file.empty()) return SV_OK;
    LoadState();
    // The kept values are the ones the amplifier was switched on with.
    for (const auto& [station, store] : stores_) powerOn_[station] = store;
    // The amplifier is made from the file: its life goes on from what the file keeps.
    life_.clear();
    CountMaking();
    return SV_OK;
}

std::filesystem::path SimulatedAmplifier::StateFile() const {
    std::lock_guard lock(mutex_);
    return stateFile_;
}

namespace {

// The state document of a text: the second format as it is; a document of the first format
// ({"<type>": ...}, one station) as station 0's store of the second; nullopt for a text that is
// neither.
std::optional<nlohmann::json> ParseState(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    if (j.contains("stations")) {
        if (!j["stations"].is_object()) return std::nullopt;
        return j;
    }
    nlohmann::json types = j;
    types.erase("format");
    return nlohmann::json{{"format", 2}, {"stations", {{"0", types}}}};
}

nlohmann::json FreshState() { return {{"format", 2}, {"stations", nlohmann::json::object()}}; }

// A station key of the state file: a station address in decimal digits (0 to 31).
std::optional<LONG> StationKey(const std::string& text) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const LONG station = std::stol(text);
    return station <= 31 ? std::optional<LONG>(station) : std::nullopt;
}

}  // namespace

void SimulatedAmplifier::LoadState() {
    StateFileLock lock(stateFile_);
    std::string text;
    const StateFileRead read = ReadStateFileText(stateFile_, text);
    if (read == StateFileRead::MISSING) return;  // first run: nothing kept yet
    const auto doc = read == StateFileRead::READ ? ParseState(text) : std::nullopt;
    if (!doc) {
        SetAsideUnreadableState();
        return;
    }
    AdoptState((*doc)["stations"]);
    if (doc->contains("alarmHistory")) AdoptHistory(doc->at("alarmHistory"), -1);
    if (doc->contains("preAlarm")) AdoptPreAlarm(doc->at("preAlarm"), -1);
    if (doc->contains("pointTables")) AdoptPoints(doc->at("pointTables"), -1);
    if (doc->contains("programBlocks")) AdoptPrograms(doc->at("programBlocks"), -1);
}

void SimulatedAmplifier::SetAsideUnreadableState() {
    // Set aside under a name of its own, so that neither the next write nor a later set-aside
    // file destroys what a person may want to look at.
    const std::filesystem::path aside = SetStateFileAside(stateFile_);
    std::cerr << "svcomm: the state file " << stateFile_.string() << " cannot be read; "
              << (aside.empty() ? std::string("it is left as it is") : "it was set aside as " + aside.string())
              << " and the amplifier starts from the initial values of its model\n";
}

// The values of the file's stations go into the stores; a key that is not a station is left out
// (and reported once).
void SimulatedAmplifier::AdoptState(const nlohmann::json& stations) {
    auto readStore = [this](const nlohmann::json& types, Store& into) {
        if (!types.is_object()) return;
        for (const auto& [typeText, groups] : types.items()) {
            int type = std::atoi(typeText.c_str());
            const ModelDescription* m = FindModel(type);
            if (!m || !groups.is_object()) continue;
            for (const auto& [groupText, numbers] : groups.items()) {
                const GroupDef* g = m->FindGroup(std::atoi(groupText.c_str()));
                if (!g || !numbers.is_object()) continue;
                for (const auto& [numberText, value] : numbers.items()) {
                    const ParameterDef* p = g->Find(std::atoi(numberText.c_str()));
                    if (!p || !value.is_string()) continue;
                    auto raw = p->Parse(value.get<std::string>());
                    if (raw && *raw >= p->min && *raw <= p->max) into[type][g->number][p->number] = *raw;
                }
            }
        }
    };
    for (const auto& [stationText, types] : stations.items()) {
        const auto station = StationKey(stationText);
        if (!station) {
            if (!stationKeyReported_)
                std::cerr << "svcomm: the state file " << stateFile_.string() << " has the key \"" << stationText
                          << "\" where a station number (0 to 31) belongs; its values are left out\n";
            stationKeyReported_ = true;
            continue;
        }
        readStore(types, stores_[*station]);
    }
}

// The one read-modify-write of the state file: under its lock the file is read again (the other
// processes' writes go into the stores), only the values just written are changed in it, and it
// is written back whole.
void SimulatedAmplifier::SaveState(const std::vector<WrittenValue>& written) {
    if (stateFile_.empty() || written.empty()) return;
    // The values just written win over the file's.
    std::vector<std::int64_t> raws;
    for (const WrittenValue& w : written) raws.push_back(stores_[w.station][w.type][w.group][w.number]);
    StateFileLock lock(stateFile_);
    std::string text;
    const StateFileRead read = ReadStateFileText(stateFile_, text);
    nlohmann::json doc = FreshState();
    if (read == StateFileRead::READ) {
        if (auto parsed = ParseState(text)) {
            doc = std::move(*parsed);
            AdoptState(doc["stations"]);
        } else {
            SetAsideUnreadableState();
        }
    } else if (read == StateFileRead::FAILED) {
        SetAsideUnreadableState();
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        const WrittenValue& w = written[i];
        stores_[w.station][w.type][w.group][w.number] = raws[i];
        const ParameterDef* p = models_.at(w.type).FindGroup(w.group)->Find(w.number);
        doc["stations"][std::to_string(w.station)][std::to_string(w.type)][std::to_string(w.group)]
           [std::to_string(w.number)] = p->Format(raws[i]);
    }
    if (!WriteStateFileText(stateFile_, doc.dump(1) + "\n") && !saveFailureReported_) {
        saveFailureReported_ = true;
        std::cerr << "svcomm: the state file " << stateFile_.string()
                  << " cannot be written; written values last only as long as the process\n";
    }
}

// The alarm histories of the file's stations (the section "alarmHistory": station -> entries
// newest first, each {"no", "time", "detail"}), but the one of `except`. A file without the
// section leaves the histories as they are.
void SimulatedAmplifier::AdoptHistory(const nlohmann::json& histories, LONG except) {
    if (!histories.is_object()) return;
    for (const auto& [stationText, entries] : histories.items()) {
        const auto station = StationKey(stationText);
        if (!station || *station == except || !entries.is_array()) continue;
        std::vector<HistoryEntry> list;
        for (const auto& e : entries) {
            if (!e.is_object()) continue;
            list.push_back({e.value("no", ""), e.value("time", ""), e.value("detail", "")});
        }
        history_[*station] = std::move(list);
    }
}

void SimulatedAmplifier::AdoptPreAlarm(const nlohmann::json& stored, LONG except) {
    if (!stored.is_object()) return;
    for (const auto& [stationText, entry] : stored.items()) {
        const auto station = StationKey(stationText);
        if (!station || *station == except || !entry.is_object()) continue;
        PreAlarmValues values;
        values.no = entry.value("no", "FF");
        for (const auto& v : entry.value("values", nlohmann::json::array()))
            if (v.is_string()) values.values.push_back(v.get<std::string>());
        preAlarm_[*station] = std::move(values);
    }
}

// The station's history into the state file, by the same locked read-modify-write as the values.
void SimulatedAmplifier::SaveHistory(LONG station) {
    if (stateFile_.empty()) return;
    StateFileLock lock(stateFile_);
    std::string text;
    const StateFileRead read = ReadStateFileText(stateFile_, text);
    nlohmann::json doc = FreshState();
    if (read == StateFileRead::READ) {
        if (auto parsed = ParseState(text)) {
            doc = std::move(*parsed);
            AdoptState(doc["stations"]);
            AdoptHistory(doc["alarmHistory"], station);
            AdoptPreAlarm(doc["preAlarm"], station);
        } else {
            SetAsideUnreadableState();
        }
    } else if (read == StateFileRead::FAILED) {
        SetAsideUnreadableState();
    }
    nlohmann::json entries = nlohmann::json::array();
    if (auto it = history_.find(station); it != history_.end())
        for (const HistoryEntry& e : it->second)
            entries.push_back({{"no", e.no}, {"time", e.time}, {"detail", e.detail}});
    doc["alarmHistory"][std::to_string(station)] = std::move(entries);
    // The values stored at the alarm go with it: the alarm-time monitor reads them after a restart.
    if (auto it = preAlarm_.find(station); it != preAlarm_.end())
        doc["preAlarm"][std::to_string(station)] = {{"no", it->second.no}, {"values", it->second.values}};
    if (!WriteStateFileText(stateFile_, doc.dump(1) + "\n") && !saveFailureReported_) {
        saveFailureReported_ = true;
        std::cerr << "svcomm: the state file " << stateFile_.string()
                  << " cannot be written; the alarm history lasts only as long as the process\n";
    }
}

// ---------------------------------------------------------------- session

LinkSession::LinkSession(SimulatedAmplifier& amp, std::function<void(LONG)> eventSink)
    : amp_(amp), eventSink_(std::move(eventSink)) {
    amp_.Register(this);
}

LinkSession::~LinkSession() { amp_.Unregister(this); }

LONG LinkSession::SetSimpleCom(LONG port, LONG baudRate, LONG) {
    if (port < 1 || baudRate <= 0) return SV_BAD_ARGUMENT;
    prepared_.insert(CONNECT_SERIAL);
    serialPort_ = port;
    return SV_OK;
}

LONG LinkSession::SetComProtocol(LONG port, LONG baudRate, LONG dataBits, LONG parity, LONG stopBits, LONG) {
    if (port < 1 || baudRate <= 0 || dataBits < 5 || dataBits > 8 || parity < 0 || parity > 2 || stopBits < 0 ||
        stopBits > 2)
        return SV_BAD_ARGUMENT;
    prepared_.insert(CONNECT_SERIAL);
    serialPort_ = port;
    return SV_OK;
}

// The station given here is the one the USB link addresses.
LONG LinkSession::SetSimpleUsb(LONG address, LONG) {
    if (address < 0 || address > 31) return SV_BAD_ARGUMENT;
    prepared_.insert(CONNECT_USB);
    access_ = address;
    return SV_OK;
}

LONG LinkSession::SetSimpleBoard(LONG unit, LONG head, LONG) {
    if (unit < 0 || head < 0) return SV_BAD_ARGUMENT;
    boardUnit_ = unit;
    boardHead_ = head;
    prepared_.insert(CONNECT_BOARD);
    return SV_OK;
}

LONG LinkSession::SetTarvixBoard(LONG unit, LONG, LONG, LONG, LONG) {
    if (unit < 0) return SV_BAD_ARGUMENT;
    tarvixUnit_ = unit;
    prepared_.insert(CONNECT_MOTION_BOARD);
    return SV_OK;
}

LONG LinkSession::SetRoute(const RouteSettings& route) {
    route_ = route;
    prepared_.insert(CONNECT_ROUTE);
    prepared_.insert(CONNECT_ROUTE_SEAMLESS);
    return SV_OK;
}

LONG LinkSession::Open(LONG system, LONG connectType) {
    if (open_) return SV_ALREADY_OPEN;
    if (connectType < CONNECT_SERIAL || connectType > CONNECT_ROUTE_SEAMLESS) return SV_BAD_ARGUMENT;
    const std::optional<SystemModel> named = ModelOfSystemCode(system);
    const ModelDescription* model = named ? amp_.FindModel(named->type) : nullptr;
    // The motion board's own system code: the link talks to the board and the axes behind it,
    // and the device keeps the model it is.
    const bool boardSystem = system == kBoardSystemCode && connectType == CONNECT_BOARD;
    if (boardSystem) model = &amp_.Model();
    if (!model) return SV_UNKNOWN_SYSTEM;
    if (connectType != CONNECT_OFFLINE && !prepared_.count(connectType)) return SV_NOT_PREPARED;
    if (connectType == CONNECT_USB && !amp_.DevicePlugged()) return SV_NO_DEVICE;
    if (connectType != CONNECT_OFFLINE) amp_.FollowConfiguredStation();
    if (connectType == CONNECT_USB && !amp_.AnswersStation(access_)) return SV_NO_STATION;
    if (connectType == CONNECT_SERIAL && amp_.SerialPort() != 0 && serialPort_ != amp_.SerialPort())
        return SV_NO_STATION;
    const SimSystem described = amp_.System();
    if (connectType == CONNECT_BOARD) {
        // A described board answers only at its own unit and head (SetSimpleBoard counts heads from 0).
        const SimBoard& board = described.board;
        if (board.present && (board.unit != boardUnit_ || board.head - 1 != boardHead_)) return SV_NO_STATION;
    }
    if (described.present && connectType != CONNECT_OFFLINE && connectType != CONNECT_USB &&
        connectType != CONNECT_SERIAL) {
        // The controller answers only a route that leads to it.
        if (connectType == CONNECT_ROUTE || connectType == CONNECT_ROUTE_SEAMLESS) {
            const auto& f = route_->fields;
            if (f[5] != described.cpuType || f[0] != described.network || f[1] != described.station)
                return SV_NO_STATION;
        }
        if (connectType == CONNECT_MOTION_BOARD && tarvixUnit_ != described.boardUnit) return SV_NO_STATION;
        // Only a kind the system has a station of answers.
        if (!boardSystem && !described.stations.empty() && (!named || !described.HasModel(named->type, named->subKind)))
            return SV_NO_STATION;
    }
    // The device is the model the program opened it for.
    if (connectType != CONNECT_OFFLINE && !boardSystem) {
        amp_.SetDeviceModel(model->type);
        amp_.SetDeviceSubKind(named ? named->subKind : 0);
    }
    model_ = model;
    modelEpoch_ = amp_.ModelEpoch();
    subKind_ = named ? named->subKind : 0;
    open_ = true;
    connectType_ = connectType;
    openedEpoch_ = amp_.LinkEpoch();
    openedPlugEpoch_ = amp_.PlugEpoch();
    selectedGroup_.reset();
    extraGroup_.reset();
    openedSystem_ = system;
    boardLink_ = boardSystem;
    openedRoute_ = connectType == CONNECT_ROUTE || connectType == CONNECT_ROUTE_SEAMLESS ? route_ : std::nullopt;
    openedTarvixUnit_ = tarvixUnit_;
    return SV_OK;
}

std::string LinkSession::OpenRecord() const {
    if (!open_ || connectType_ == CONNECT_OFFLINE) return {};
    std::string r = std::to_string(openedSystem_) + " " + std::to_string(connectType_);
    if (openedRoute_) {
        r += " route=";
        for (std::size_t i = 0; i < openedRoute_->fields.size(); ++i) {
            if (i) r += ",";
            r += std::to_string(openedRoute_->fields[i]);
        }
        r += ";host=" + openedRoute_->hostAddress;
    } else if (connectType_ == CONNECT_MOTION_BOARD) {
        r += " board=" + std::to_string(openedTarvixUnit_);
    }
    return r;
}

LONG LinkSession::Close() {
    if (!open_) return SV_NOT_OPEN;
    open_ = false;
    connectType_ = -1;
    readBuffer_.clear();
    writeGroup_.reset();
    staged_.clear();
    return SV_OK;
}

LONG LinkSession::SetAccess(LONG address) {
    if (address < 0 || address > 31) return SV_BAD_ARGUMENT;
    access_ = address;
    return SV_OK;
}

LONG LinkSession::GetAccess(LONG& address) const {
    address = access_;
    return SV_OK;
}

LONG LinkSession::SetAccessTmp(LONG address) {
    if (address < -1 || address > 31) return SV_BAD_ARGUMENT;
    accessTmp_ = address;
    return SV_OK;
}

LONG LinkSession::GetAccessTmp(LONG& address) const {
    address = accessTmp_;
    return SV_OK;
}

static LONG UnionMask(LONG m1, const std::map<LONG, LONG>& m2, LONG m3) {
    LONG m = m1 | m3;
    for (const auto& [system, mask] : m2) m |= mask;
    return m;
}

void LinkSession::RegisterThread() {
    std::lock_guard lock(pendingMutex_);
    eventThread_ = std::this_thread::get_id();
}

LONG LinkSession::RegistEvent(LONG mask) {
    mask1_ = mask;
    RegisterThread();
    eventMask_ = UnionMask(mask1_, mask2_, mask3_);
    return SV_OK;
}

LONG LinkSession::UnregistEvent() {
    mask1_ = 0;
    eventMask_ = UnionMask(mask1_, mask2_, mask3_);
    return SV_OK;
}

LONG LinkSession::RegistEvent2(LONG system, LONG mask) {
    mask2_[system] = mask;
    RegisterThread();
    eventMask_ = UnionMask(mask1_, mask2_, mask3_);
    return SV_OK;
}

LONG LinkSession::UnregistEvent2(LONG system) {
    mask2_.erase(system);
    eventMask_ = UnionMask(mask1_, mask2_, mask3_);
    return SV_OK;
}

LONG LinkSession::RegistEvent3(LONG mask) {
    mask3_ = mask;
    RegisterThread();
    eventMask_ = UnionMask(mask1_, mask2_, mask3_);
    return SV_OK;
}

LONG LinkSession::UnregistEvent3() {
    mask3_ = 0;
    eventMask_ = UnionMask(mask1_, mask2_, mask3_);
    return SV_OK;
}

bool LinkSession::QueueDeviceEvent(LONG event) {
    LONG bit = event == DEVICE_ATTACHED ? 1 : 2;
    if (!(eventMask_ & bit) || !eventSink_) return false;
    std::thread::id thread;
    {
        std::lock_guard lock(pendingMutex_);
        pending_.push_back(event);
        anyPending_ = true;
        thread = eventThread_;
    }
    if (std::this_thread::get_id() == thread) return true;
    // The posted call runs on the registered thread, where this session is also released, so
    // the weak token tells whether the session is still there.
    twr::com::CoPostToThread(thread, [token = std::weak_ptr<char>(alive_), this] {
        if (token.lock()) DeliverPending();
    });
    return false;
}

void LinkSession::DeliverQueued() {
    {
        std::lock_guard lock(pendingMutex_);
        if (std::this_thread::get_id() != eventThread_) return;
    }
    for (;;) {
        LONG event;
        {
            std::lock_guard lock(pendingMutex_);
            if (pending_.empty()) return;
            event = pending_.front();
            pending_.pop_front();
            anyPending_ = !pending_.empty();
        }
        // The sink may end this session (its server released from the event): a copy of the
        // sink runs, and the token tells whether the session is still there afterwards.
        std::weak_ptr<char> token = alive_;
        if (auto sink = eventSink_) sink(event);
        if (token.expired()) return;
    }
}

LONG LinkSession::Ready() const {
    if (!open_) return SV_NOT_OPEN;
    if (connectType_ == CONNECT_OFFLINE) return SV_OK;
    // An unplug ends the USB link for good: only a new Open talks to the device again. A link to
    // the motion board itself talks to the board, not to a station.
    const LONG state =
        amp_.LinkState(openedEpoch_, openedPlugEpoch_, connectType_ == CONNECT_USB, boardLink_ ? -1 : Station());
    if (state < 0 || boardLink_) return state;
    // A station switched off and on again does not answer for the duration of the cycle.
    if (amp_.MayBePoweredOff() && amp_.Motion().PoweredOff(Station())) return SV_LINK_LOST;
    // A kind's link of a system reaches only the stations of its kind.
    return amp_.StationHasModel(Station(), Model().type, subKind_) ? state : SV_NO_STATION;
}

// After a selection by the control or a reset (which reads the descriptions again) the link
// answers as the device's model.
const ModelDescription& LinkSession::Model() const {
    const ModelDescription& model = model_ && modelEpoch_ == amp_.ModelEpoch() ? *model_ : amp_.Model();
    // A described station that is a special variant answers as that variant.
    if (model.special == 0 && connectType_ != CONNECT_OFFLINE) {
        if (const ModelDescription* variant = amp_.StationVariant(Station(), model.type)) return *variant;
    }
    return model;
}

StoreTarget LinkSession::Target() const { return {Model().type, Station(), connectType_ == CONNECT_OFFLINE}; }

LONG LinkSession::GetAmplifierName(std::string& name) const {
    if (LONG r = Ready(); r < 0) return r;
    // An offline link answers from the offline store of its model, never the device.
    name = ConnectTypeOpen() == CONNECT_OFFLINE ? amp_.OfflineAmplifierName(Model())
                                                : amp_.AmplifierName(Station(), Model());
    return SV_OK;
}

LONG LinkSession::SetAmplifierName(const std::string& name) {
    if (LONG r = Ready(); r < 0) return r;
    if (!IsAmplifierName(name, Model().type)) return SV_NAME_INVALID;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) {
        amp_.SetOfflineAmplifierName(Model().type, name);
        return SV_OK;
    }
    amp_.SetAmplifierName(Station(), name);
    return SV_OK;
}

LONG LinkSession::GetAmplifierType(std::string& type) const {
    if (LONG r = Ready(); r < 0) return r;
    type = Model().AmplifierTypeOf(subKind_);
    return SV_OK;
}

LONG LinkSession::GetServoMotorType(std::string& type, std::string& id) const {
    if (LONG r = Ready(); r < 0) return r;
    type = Model().motorType;
    // A removed motor answers no ID; the type text stays as the amplifier keeps it.
    id = amp_.MotorRemoved() ? "0" : Model().motorId;
    return SV_OK;
}

LONG LinkSession::GetOptionCardType(std::string& type) const {
    if (LONG r = Ready(); r < 0) return r;
    type = amp_.OptionCard(Model());
    return SV_OK;
}

namespace {

// The pins of one side of a pin list: 1 inputs, 2 outputs; null for another kind.
const std::vector<PinDef>* PinSide(const PinList& pins, LONG kind) {
    return kind == 1 ? &pins.inputs : kind == 2 ? &pins.outputs : nullptr;
}

}  // namespace

// Unit 0 is the amplifier; a unit answers while its option card is the fitted one.
static LONG SignalPins(const SimulatedAmplifier& amp, const ModelDescription& model, LONG unit, LONG kind,
                       const std::vector<PinDef>*& pins) {
    if (unit == 0) {
        pins = PinSide(model.pins, kind);
    } else {
        const UnitDescription* u = amp.FindUnit(static_cast<int>(unit));
        if (!u || amp.OptionCard(model) != u->optionCard) return SV_UNIT_NOT_FITTED;
        pins = PinSide(u->pins, kind);
    }
    return pins ? SV_OK : SV_BAD_ARGUMENT;
}

LONG LinkSession::GetDioSize2(LONG unit, LONG kind, LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    const std::vector<PinDef>* pins = nullptr;
    if (LONG r = SignalPins(amp_, Model(), unit, kind, pins); r != SV_OK) return r;
    size = static_cast<LONG>(pins->size());
    return SV_OK;
}

LONG LinkSession::GetDioInfo2(LONG unit, LONG kind, LONG index, std::string& name) const {
    if (LONG r = Ready(); r < 0) return r;
    const std::vector<PinDef>* pins = nullptr;
    if (LONG r = SignalPins(amp_, Model(), unit, kind, pins); r != SV_OK) return r;
    if (index < 0 || static_cast<std::size_t>(index) >= pins->size()) return SV_BAD_ARGUMENT;
    const PinDef& p = (*pins)[static_cast<std::size_t>(index)];
    name = p.name.empty() ? p.designation : p.name;
    return SV_OK;
}

LONG LinkSession::GetDeviceFuncSize(LONG kind, LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    if (kind != 1 && kind != 2) return SV_BAD_ARGUMENT;
    size = static_cast<LONG>(kind == 1 ? Model().inputFunctions.size() : Model().outputFunctions.size());
    return SV_OK;
}

// One bit per station that answers: bit n for station address n.
LONG LinkSession::GetAmplifierInfo(LONG& info) const {
    if (LONG r = Ready(); r < 0 && r != SV_NO_STATION) return r;
    std::uint32_t bits = 0;
    for (LONG station : amp_.AnsweringStations()) bits |= 1u << (static_cast<unsigned>(station) & 31u);
    info = static_cast<LONG>(bits);
    return SV_OK;
}

LONG LinkSession::GetPrintedBoardType(std::string& type) const {
    if (LONG r = Ready(); r < 0) return r;
    type = Model().printedBoardType;
    return SV_OK;
}

LONG LinkSession::GetENCVersion(std::string& version) const {
    if (LONG r = Ready(); r < 0) return r;
    version = Model().encoderVersion;
    return SV_OK;
}

LONG LinkSession::GetAmplifierModelCode(LONG* code32) const {
    if (LONG r = Ready(); r < 0) return r;
    std::copy_n(Model().modelCode.begin(), 32, code32);
    return SV_OK;
}

namespace {

// The set number a special data set's folder names: the leading number of the first
// line of its "VERSION_TOKU.dat"; 0 for any other folder.
int SpecialSetNumberOf(const std::string& folder) {
    if (folder.empty()) return 0;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    std::ifstream in(path + "VERSION_TOKU.dat");
    std::string line;
    if (!in || !std::getline(in, line)) return 0;
    return std::atoi(line.c_str());
}

}  // namespace

// The folder of the server's own texts; the program passes an empty text when it has none. The
// folder of a special data set makes the link the special variant of its model
// (when the models have it); any other folder the standard model again.
LONG LinkSession::SetLangEX(const std::string& folder) {
    langFolder_ = folder;
    if (open_ && model_ && modelEpoch_ == amp_.ModelEpoch()) {
        const ModelDescription* chosen = amp_.FindModel(model_->type);
        if (const int number = SpecialSetNumberOf(folder); number > 0) {
            const ModelDescription* special = amp_.FindModel(SpecialModelKey(number));
            if (special && special->type == model_->type) chosen = special;
        }
        if (chosen) model_ = chosen;
    }
    return SV_OK;
}

LONG LinkSession::SetLang(LONG langType) { return langType < 0 ? SV_BAD_ARGUMENT : SV_OK; }

LONG LinkSession::GetUsbDriverVersion(LONG& version, std::string& text) const {
    version = Model().usbDriverVersion;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d.%02d", static_cast<int>(version / 10000),
                  static_cast<int>(version / 100 % 100), static_cast<int>(version % 100));
    text = buf;
    return SV_OK;
}

const GroupDef* LinkSession::Group(LONG group) const { return Model().FindGroup(group); }

LONG LinkSession::SizeOf(LONG group, const GroupDef& g) const { return amp_.GroupSize(group, g.size); }

LONG LinkSession::GetSize2(LONG, LONG group, LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    // The extension unit's own group (numbers 1 to kUnitParamNumbers), which the raw parameter
    // read sizes and reads before it selects it.
    if (!g && group == SimulatedAmplifier::kUnitParamGroup) {
        size = SimulatedAmplifier::kUnitParamNumbers;
        return SV_OK;
    }
    // A setting beside the groups has no size to report: read-all sees the groups alone.
    if (!g || g->unlisted) return SV_PARAM_NO_GROUP;
    size = SizeOf(group, *g);
    return SV_OK;
}

LONG LinkSession::Read2(LONG, LONG group, LONG top, LONG size) {
    if (LONG r = Ready(); r < 0) return r;
    amp_.AdvanceTuningRuns(Target());
    const GroupDef* g = Group(group);
    if (!g && group == SimulatedAmplifier::kUnitParamGroup) {
        const LONG n = SimulatedAmplifier::kUnitParamNumbers;
        return top < 1 || size < 1 || top > n || size > n - top + 1 ? SV_PARAM_NO_NUMBER : SV_OK;
    }
    if (!g) return SV_PARAM_NO_GROUP;
    const LONG groupSize = SizeOf(group, *g);
    if (top < 1 || size < 1 || top > groupSize || size > groupSize - top + 1) return SV_PARAM_NO_NUMBER;
    for (LONG n = top; n < top + size; ++n) {
        auto v = amp_.Value(Target(), group, n);
        readBuffer_[Key(group, n)] = v ? *v : 0;
    }
    return SV_OK;
}

LONG LinkSession::GetData2(LONG, LONG group, LONG index, LONG& valType, std::string& text) const {
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    if (!g) return SV_PARAM_NO_GROUP;
    if (index < 1 || index > SizeOf(group, *g)) return SV_PARAM_NO_NUMBER;
    auto it = readBuffer_.find(Key(group, index));
    if (it == readBuffer_.end()) return SV_PARAM_NOT_READ;
    const ParameterDef* p = g->Find(index);
    if (!p) {  // reserved number
        valType = VALUE_TYPE_NONE;
        text.clear();
        return SV_OK;
    }
    valType = p->valueType;
    text = p->Format(it->second);
    return amp_.DataResult(group, index);
}

LONG LinkSession::SetData2(LONG group, LONG index, const std::string& text) {
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    if (!g) return SV_PARAM_NO_GROUP;
    if (index == -1) {  // starts the group's write set
        writeGroup_ = group;
        staged_.clear();
        return SV_OK;
    }
    if (writeGroup_ != group) return SV_PARAM_NO_WRITE_SET;
    const ParameterDef* p = g->Find(index);
    if (!p) return SV_PARAM_NO_NUMBER;
    auto raw = p->Parse(text);
    if (!raw) return SV_PARAM_FORMAT;
    if (*raw < p->min || *raw > p->max) return SV_PARAM_RANGE;
    staged_[index] = *raw;
    return SV_OK;
}

LONG LinkSession::Write2(LONG group) {
    if (LONG r = Ready(); r < 0) return r;
    if (!Group(group)) return SV_PARAM_NO_GROUP;
    if (writeGroup_ != group) return SV_PARAM_NO_WRITE_SET;
    amp_.Commit(Target(), group, staged_);
    for (const auto& [number, raw] : staged_) readBuffer_.erase(Key(group, number));
    staged_.clear();
    writeGroup_.reset();
    return SV_OK;
}

LONG LinkSession::GetInfo3(LONG group, LONG index, ParameterInfo& info) const {
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    if (!g) return SV_PARAM_NO_GROUP;
    if (index < 1 || index > SizeOf(group, *g)) return SV_PARAM_NO_NUMBER;
    const ParameterDef* p = g->Find(index);
    if (!p) {
        info = ParameterInfo{};
        return SV_OK;
    }
    info.valType = p->valueType;
    info.symbol = p->symbol;
    info.name = p->name;
    info.init = p->Format(p->initial);
    info.unit = p->unit;
    info.min = p->Format(p->min);
    info.max = p->Format(p->max);
    // A hexadecimal range is marked as in the definition files: "0000h" - "1FFFh".
    if (p->valueType == VALUE_TYPE_HEX) {
        info.min += "h";
        info.max += "h";
    }
    return SV_OK;
}

// Raw words: the low 16 bits of the value.
LONG LinkSession::GetDataMT(LONG group, const LONG* indexes, LONG count, SHORT* words, LONG& readSize) const {
    readSize = 0;
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    if (!g) return SV_PARAM_NO_GROUP;
    // A reserved number inside the group answers 0, as a group read does.
    for (LONG i = 0; i < count; ++i) {
        if (indexes[i] < 1 || indexes[i] > SizeOf(group, *g)) return SV_PARAM_NO_NUMBER;
        auto v = amp_.Value(Target(), group, indexes[i]);
        words[i] = static_cast<SHORT>(static_cast<std::uint16_t>(v.value_or(0) & 0xFFFF));
        readSize = i + 1;
    }
    return SV_OK;
}

// All words are checked first; a refused word writes nothing.
LONG LinkSession::SetDataMT(LONG, LONG group, const LONG* indexes, const SHORT* words, LONG count, LONG& writeSize) {
    writeSize = 0;
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    if (!g) return SV_PARAM_NO_GROUP;
    std::map<int, std::int64_t> values;
    // A reserved number inside the group takes its word without keeping it.
    for (LONG i = 0; i < count; ++i) {
        if (indexes[i] < 1 || indexes[i] > SizeOf(group, *g)) return SV_PARAM_NO_NUMBER;
        const ParameterDef* p = g->Find(indexes[i]);
        if (!p) continue;
        // A word is unsigned unless the parameter can be negative.
        const bool unsignedWord = p->valueType == VALUE_TYPE_HEX || p->min >= 0;
        std::int64_t raw = unsignedWord ? static_cast<std::uint16_t>(words[i]) : words[i];
        if (raw < p->min || raw > p->max) return SV_PARAM_RANGE;
        values[p->number] = raw;
    }
    amp_.Commit(Target(), group, values);
    for (const auto& [number, raw] : values) readBuffer_.erase(Key(group, number));
    writeSize = count;
    return SV_OK;
}

LONG LinkSession::SetGroupCheck(bool flag) {
    groupCheck_ = flag;
    return SV_OK;
}

void LinkSession::KeepTestAlive() {
    if (open_ && connectType_ != CONNECT_OFFLINE && !boardLink_) amp_.Motion().KeepTestAlive(Station());
}

LONG LinkSession::GetServoOn(LONG& on) const {
    if (LONG r = Ready(); r < 0) return r;
    on = amp_.StationServoOn(Station()) || amp_.Motion().TestServoRequest(Station()) ? 1 : 0;
    return SV_OK;
}

// Input word: the test input word with the input image set by the control for the addressed
// station; output word: the ready output at the bit of field 7 and the move-complete output of
// a positioning move at bit 5.
LONG LinkSession::GetDIO(LONG type, LONG& data) const {
    if (LONG r = Ready(); r < 0) return r;
    MotionSim& motion = amp_.Motion();
    if (type == 1) {
        data = motion.TestInput(Station()) | amp_.StationInputBits(Station());
        return SV_OK;
    }
    if (type == 2) {
        data = motion.ReadyOutput(Station()) ? (LONG{1} << Model().testSignalBits[6]) : 0;
        if (motion.MoveComplete(Station())) data |= kMoveCompleteBit;
        return SV_OK;
    }
    return SV_BAD_ARGUMENT;
}

LONG LinkSession::GetCurrentMode(LONG& mode) const {
    if (LONG r = Ready(); r < 0) return r;
    mode = amp_.Motion().TestMode(Station());
    return SV_OK;
}

LONG LinkSession::GetCurrentMode2(LONG& mode, LONG& flag) const {
    if (LONG r = Ready(); r < 0) return r;
    mode = amp_.Motion().TestMode(Station());
    flag = !amp_.StationServoOn(Station()) && !amp_.StationStrokeEnd(Station()) ? 1 : 0;
    return SV_OK;
}

LONG LinkSession::SelectRunMode(LONG mode) {
    if (LONG r = Ready(); r < 0) return r;
    if (mode < 0 || mode > 7) return SV_BAD_ARGUMENT;
    MotionSim& motion = amp_.Motion();
    // Motor-less operation takes the place of the motor: not while the servo is on.
    if (mode == 3 && motion.TestMode(Station()) != 3 &&
        (amp_.StationServoOn(Station()) || motion.TestServoRequest(Station())))
        return SV_TEST_SERVO_ON;
    return motion.SelectTestMode(Station(), static_cast<int>(mode));
}

LONG LinkSession::SetPermission(LONG mode, bool flag) {
    if (LONG r = Ready(); r < 0) return r;
    if (mode != 3) return SV_BAD_ARGUMENT;
    amp_.Motion().SetTestPermission(Station(), flag);
    return SV_OK;
}

LONG LinkSession::GetSONON(LONG& flag) const {
    if (LONG r = Ready(); r < 0) return r;
    flag = Model().testRun.servoOnAllowed ? 1 : 0;
    return SV_OK;
}

LONG LinkSession::GetMaxSpeed(LONG& speed) const {
    if (LONG r = Ready(); r < 0) return r;
    speed = Model().testRun.maxSpeed;
    return SV_OK;
}

LONG LinkSession::GetMaxTC(LONG& timeConstant) const {
    if (LONG r = Ready(); r < 0) return r;
    timeConstant = Model().testRun.maxTimeConstant;
    return SV_OK;
}

// The keep-alive itself is the call reaching the station (KeepTestAlive).
LONG LinkSession::Refresh() const { return Ready(); }

LONG LinkSession::SetDI(LONG bits) {
    if (LONG r = Ready(); r < 0) return r;
    return amp_.Motion().SetTestInput(Station(), bits);
}

LONG LinkSession::SetSpeed(LONG speed) {
    if (LONG r = Ready(); r < 0) return r;
    if (speed < 0) return SV_BAD_ARGUMENT;
    if (speed > Model().testRun.maxSpeed) return SV_TEST_LIMIT;
    return amp_.Motion().SetJogSpeed(Station(), static_cast<double>(speed));
}

LONG LinkSession::SetTC(LONG timeConstant) {
    if (LONG r = Ready(); r < 0) return r;
    if (timeConstant < 0) return SV_BAD_ARGUMENT;
    if (timeConstant > Model().testRun.maxTimeConstant) return SV_TEST_LIMIT;
    return amp_.Motion().SetJogTimeConstant(Station(), static_cast<double>(timeConstant));
}

LONG LinkSession::GetPositionMode(LONG& mode) const {
    if (LONG r = Ready(); r < 0) return r;
    mode = amp_.Motion().PositionMode(Model());
    return SV_OK;
}

LONG LinkSession::GetBlockSize(LONG type, LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    if (type != 4096) return SV_NOT_SUPPORTED;
    size = amp_.Motion().PointCount(Model());
    return SV_OK;
}

// "85" 00 selects a group (four decimal digits), 01 opens and 02 closes the addressed station's
// protected area with the guard word; "05" <number in hex> reads one parameter of the selected group while
// the area is open: attribute digit (1 decimal, 0 hexadecimal), decimal digit (0, or the number
// of decimals plus one) and the value as six hexadecimal digits, 16 or 24 bits wide by the
// parameter's own width; "84" <number in hex> writes one with the data text "D", that decimal
// digit and six such digits, through the store's one write path.
LONG LinkSession::CommandData(const std::string& command, const std::string& dataNo, LONG inFrameSize,
                              const std::string& sendMsg, LONG outFrameSize, std::string& receive) {
    if (LONG r = Ready(); r < 0) return r;
    if (connectType_ == CONNECT_BOARD && command == "00") {
        const SimBoard board = amp_.Board();
        if (board.present) return board.Command(dataNo, sendMsg, outFrameSize, receive);
    }
    const ModelDescription& m = Model();
    if (command == "85") {
        if (inFrameSize != 4 || sendMsg.size() != 4) return SV_COMMAND_FRAME;
        if (dataNo == "00") {
            if (!std::all_of(sendMsg.begin(), sendMsg.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                return SV_COMMAND_FRAME;
            int group = std::stoi(sendMsg);
            if (!m.FindGroup(group) && group != SimulatedAmplifier::kUnitParamGroup) return SV_PARAM_NO_GROUP;
            selectedGroup_ = group;
            receive.clear();
            return SV_OK;
        }
        if (dataNo == "01" || dataNo == "02") {
            if (Upper(sendMsg) != Upper(m.guardWord)) return SV_COMMAND_GUARD;
            amp_.SetProtectedAreaOpen(Station(), dataNo == "01");
            receive.clear();
            return SV_OK;
        }
        return SV_COMMAND_UNKNOWN;
    }
    if (command == "05" || command == "84") {
        const bool write = command == "84";
        if (write ? inFrameSize != 8 || sendMsg.size() != 8 : outFrameSize < 8) return SV_COMMAND_FRAME;
        if (!amp_.ProtectedAreaOpen(Station()) || !selectedGroup_) return SV_COMMAND_GUARD;
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (dataNo.empty() || dataNo.size() > 4 || !std::all_of(dataNo.begin(), dataNo.end(), hex))
            return SV_COMMAND_FRAME;
        int number = std::stoi(dataNo, nullptr, 16);
        const GroupDef* g = m.FindGroup(*selectedGroup_);
        if (!g) {
            // The extension unit's own group: hexadecimal words of four digits.
            if (write) {
                if (sendMsg.substr(0, 2) != "D0" || !std::all_of(sendMsg.begin() + 2, sendMsg.end(), hex))
                    return SV_COMMAND_FRAME;
                const LONG r = amp_.SetUnitParameter(
                    Station(), number, static_cast<std::uint32_t>(std::stoul(sendMsg.substr(2), nullptr, 16)));
                if (r == SV_OK) receive.clear();
                return r;
            }
            const auto word = amp_.UnitParameter(Station(), number);
            if (!word) return SV_PARAM_NO_NUMBER;
            char buf[16];
            std::snprintf(buf, sizeof buf, "00%06X", static_cast<unsigned>(*word));
            receive = buf;
            return SV_OK;
        }
        // A reserved number inside the group answers a hexadecimal 0 and takes a word without
        // keeping it, as the word reads and writes treat it.
        if (number < 1 || number > SizeOf(g->number, *g)) return SV_PARAM_NO_NUMBER;
        const ParameterDef* p = g->Find(number);
        const bool decimal = p && p->valueType == VALUE_TYPE_DECIMAL;
        const int digit = decimal && p->decimals > 0 ? p->decimals + 1 : 0;
        const int bits = p ? p->wordBits : 24;
        const std::uint32_t mask = bits == 16 ? 0xFFFFu : 0xFFFFFFu;
        if (write) {
            // "D", the point digit, six hexadecimal digits in the parameter's raw width.
            if (sendMsg[0] != 'D' || !std::isdigit(static_cast<unsigned char>(sendMsg[1])) ||
                !std::all_of(sendMsg.begin() + 2, sendMsg.end(), hex))
                return SV_COMMAND_FRAME;
            if (!p) {
                receive.clear();
                return SV_OK;
            }
            if (sendMsg[1] - '0' != digit) return SV_COMMAND_FRAME;
            const std::uint32_t word = static_cast<std::uint32_t>(std::stoul(sendMsg.substr(2), nullptr, 16));
            if ((word & ~mask) != 0) return SV_COMMAND_FRAME;
            std::int64_t raw = word;
            // A decimal parameter that can be negative holds a two's-complement word.
            if (decimal && p->min < 0 && (word & (1u << (bits - 1))) != 0) raw -= std::int64_t{1} << bits;
            if (raw < p->min || raw > p->max) return SV_PARAM_RANGE;
            amp_.Commit(Target(), g->number, {{number, raw}});
            readBuffer_.erase(Key(g->number, number));
            receive.clear();
            return SV_OK;
        }
        if (!p) {
            receive = "00000000";
            return SV_OK;
        }
        std::int64_t raw = *amp_.Value(Target(), g->number, number);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%c%d%06X", decimal ? '1' : '0', digit,
                      static_cast<unsigned>(static_cast<std::uint32_t>(raw) & mask));
        receive = buf;
        return SV_OK;
    }
    // The fully closed loop's extra settings: the read command answers the two words its entry
    // names as four hexadecimal digits each; the group command ("000" and one hexadecimal digit)
    // selects the group of the value command that follows, whose data number is the parameter
    // number in hexadecimal and whose data "E0" and six characters carry the value in its last
    // four, written through the store's one write path.
    if (const CommandEntry* e = m.FindRole("closedLoopExtraRead", command, dataNo)) {
        if (inFrameSize != 0 || outFrameSize != 8) return SV_COMMAND_FRAME;
        std::string answer;
        for (const auto& [groupName, number] : e->parameters) {
            const GroupDef* g = nullptr;
            for (const GroupDef& x : m.groups)
                if (x.name == groupName) g = &x;
            const auto v = g ? amp_.Value(Target(), g->number, number) : std::nullopt;
            if (!v) return SV_PARAM_NO_NUMBER;
            char buf[8];
            std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(*v & 0xFFFF));
            answer += buf;
        }
        if (answer.size() != 8) return SV_COMMAND_FRAME;
        receive = answer;
        return SV_OK;
    }
    if (m.FindRole("closedLoopExtraGroup", command, dataNo)) {
        if (inFrameSize != 4 || sendMsg.size() != 4 || sendMsg.compare(0, 3, "000") != 0 ||
            !std::isxdigit(static_cast<unsigned char>(sendMsg[3])))
            return SV_COMMAND_FRAME;
        const int group = std::stoi(sendMsg.substr(3), nullptr, 16);
        if (!m.FindGroup(group)) return SV_PARAM_NO_GROUP;
        extraGroup_ = group;
        receive.clear();
        return SV_OK;
    }
    for (const CommandEntry& e : m.commands) {
        if (e.role != "closedLoopExtraValue" || Upper(e.command) != Upper(command)) continue;
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (inFrameSize != 8 || sendMsg.size() != 8 || sendMsg.compare(0, 2, "E0") != 0 ||
            !std::all_of(sendMsg.begin() + 2, sendMsg.end(), hex) || dataNo.empty() || dataNo.size() > 2 ||
            !std::all_of(dataNo.begin(), dataNo.end(), hex))
            return SV_COMMAND_FRAME;
        if (!extraGroup_) return SV_COMMAND_GUARD;
        const GroupDef* g = m.FindGroup(*extraGroup_);
        const int number = std::stoi(dataNo, nullptr, 16);
        const ParameterDef* p = g ? g->Find(number) : nullptr;
        if (!p) return SV_PARAM_NO_NUMBER;
        const std::int64_t raw = std::stoll(sendMsg.substr(4), nullptr, 16);
        if (raw < p->min || raw > p->max) return SV_PARAM_RANGE;
        amp_.Commit(Target(), g->number, {{number, raw}});
        readBuffer_.erase(Key(g->number, number));
        receive.clear();
        return SV_OK;
    }
    // The test windows' raw commands, known by the role of the model's entry with this command
    // code and data number.
    auto is = [&](const char* role) { return m.FindRole(role, command, dataNo) != nullptr; };
    auto frame = [&](LONG in, LONG out) {
        return inFrameSize == in && outFrameSize == out && static_cast<LONG>(sendMsg.size()) == in;
    };
    MotionSim& motion = amp_.Motion();
    if (boardLink_) {
        // On the motion board's own link: its test state ("1" first while armed) and the arming
        // write, which only the guard word opens.
        if (is("boardTestState")) {
            if (outFrameSize < 1 || inFrameSize != 0) return SV_COMMAND_FRAME;
            receive = std::string(motion.BoardArmed() ? "1" : "0") + std::string(outFrameSize - 1, '0');
            return SV_OK;
        }
        if (is("boardArm")) {
            if (!frame(4, 0)) return SV_COMMAND_FRAME;
            if (m.guardWord.empty() || Upper(sendMsg) != Upper(m.guardWord)) return SV_COMMAND_GUARD;
            motion.SetBoardArmed(true);
            receive.clear();
            return SV_OK;
        }
        return SV_COMMAND_UNKNOWN;
    }
    if (command == "00" && Upper(dataNo) == "1E") {
        // The write status: "...1" while the amplifier refuses point-table and program writes
        // (held by the control, or a positioning operation running).
        if (!frame(0, 4)) return SV_COMMAND_FRAME;
        receive = amp_.PositioningWritesRefused(Station()) ? "0001" : "0000";
        return SV_OK;
    }
    if (is("memoryByteRead")) {
        // One byte of the memory: an address of eight hexadecimal digits in; "00" and the byte
        // in two hexadecimal digits out.
        if (!frame(8, 4) || !std::all_of(sendMsg.begin(), sendMsg.end(),
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return SV_COMMAND_FRAME;
        const auto address = static_cast<std::uint32_t>(std::stoul(sendMsg, nullptr, 16));
        const MachineState state = motion.State(Station());
        LONG word = 0;
        if (LONG r = amp_.Memory().Read(m.type, Station(), m.memory, 1, address, word, &state); r < 0) return r;
        char text[8];
        std::snprintf(text, sizeof text, "00%02X",
                      static_cast<unsigned>((address & 1u) ? (word >> 8) & 0xFF : word & 0xFF));
        receive = text;
        return SV_OK;
    }
    if (is("testStatus")) {
        if (!frame(0, 4)) return SV_COMMAND_FRAME;
        receive = motion.TestStatus(Station());
        return SV_OK;
    }
    if (is("readyStatus")) {
        if (!frame(0, 4)) return SV_COMMAND_FRAME;
        receive = motion.ReadyOutput(Station()) ? "0002" : "0001";
        return SV_OK;
    }
    // Positioning (test mode 2): the travel as eight hexadecimal digits, the settings word of four
    // "0"/"1" characters, the start with the guard word, and the control words.
    if (is("positionTravel")) {
        if (!frame(8, 0) || !std::all_of(sendMsg.begin(), sendMsg.end(),
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return SV_COMMAND_FRAME;
        receive.clear();
        return motion.SetPositionTravel(Station(), static_cast<LONG>(std::stoul(sendMsg, nullptr, 16)));
    }
    if (is("positionSettings")) {
        if (!frame(4, 0) || !std::all_of(sendMsg.begin(), sendMsg.end(), [](char c) { return c == '0' || c == '1'; }))
            return SV_COMMAND_FRAME;
        receive.clear();
        return motion.SetPositionSettings(Station(), sendMsg);
    }
    if (is("positionStart")) {
        if (!frame(4, 0)) return SV_COMMAND_FRAME;
        if (m.guardWord.empty() || Upper(sendMsg) != Upper(m.guardWord)) return SV_COMMAND_GUARD;
        receive.clear();
        return motion.StartPosition(Station());
    }
    if (is("positionControl")) {
        if (!frame(4, 0)) return SV_COMMAND_FRAME;
        receive.clear();
        return motion.ControlPosition(Station(), sendMsg);
    }
    // Program operation (block "04"): the remaining travel in four decimal digits, the
    // direction word of a program move, and the synchronisation status word.
    if (is("remainingTravelRead")) {
        if (!frame(0, 4)) return SV_COMMAND_FRAME;
        char text[16];
        std::snprintf(text, sizeof text, "%04ld",
                      static_cast<long>(std::min(9999.0, motion.RemainingTravel(Station()))));
        receive = text;
        return SV_OK;
    }
    if (is("programDirection")) {
        if (!frame(4, 0) || (sendMsg != "0000" && sendMsg != "1000")) return SV_COMMAND_FRAME;
        receive.clear();
        // The travel counts encoder pulses; "1000" turns the move the other way.
        return motion.SetPositionSettings(Station(), sendMsg == "1000" ? "0001" : "0000");
    }
    if (is("syncStatus")) {
        if (!frame(0, 8)) return SV_COMMAND_FRAME;
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(amp_.SyncInputs(Station())));
        receive = text;
        return SV_OK;
    }
    // Step feed (test mode 5, block "27"): the arming write with the guard word, the status word
    // read, and the write that either selects a point (the point number in the top byte, the low
    // six digits "000000") or is a status word carrying the input-signal option.
    if (is("stepArm")) {
        if (!frame(4, 0)) return SV_COMMAND_FRAME;
        if (m.guardWord.empty() || Upper(sendMsg) != Upper(m.guardWord)) return SV_COMMAND_GUARD;
        receive.clear();
        return motion.ArmStepFeed(Station());
    }
    if (is("stepWordRead")) {
        if (!frame(0, 8)) return SV_COMMAND_FRAME;
        LONG word = 0;
        if (LONG r = motion.StepStatusWord(Station(), word); r != SV_OK) return r;
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(word));
        receive = text;
        return SV_OK;
    }
    if (is("stepWordWrite")) {
        if (!frame(8, 0) || !std::all_of(sendMsg.begin(), sendMsg.end(),
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return SV_COMMAND_FRAME;
        receive.clear();
        const auto word = static_cast<std::uint32_t>(std::stoul(sendMsg, nullptr, 16));
        if ((word & 0xFFFFFFu) != 0) return motion.SetStepStatusWord(Station(), static_cast<LONG>(word));
        if (motion.TestMode(Station()) != 5) return SV_TEST_MODE_OFF;
        // In positioning mode 7 the number counts the points from 0.
        LONG point = static_cast<LONG>(word >> 24);
        if (m.type == 25 && motion.PositionMode(m) == 7) ++point;
        if (point < 1 || point > motion.PointCount(m)) return SV_STEP_NO_POINT;
        const auto row = amp_.PointRow(Station(), m, static_cast<int>(point));
        // Column 1 the position (command pulses), 2 the speed (r/min), 3 and 4 the acceleration
        // and deceleration time constants (ms).
        MotionSim::StepPoint target;
        target.position = static_cast<double>(row[0]);
        target.speed = static_cast<double>(row[1]);
        target.accelMs = static_cast<double>(row[2]);
        target.decelMs = static_cast<double>(row[3]);
        return motion.SelectStepPoint(Station(), target);
    }
    if (is("inputOptionRead")) {
        if (!frame(0, 8)) return SV_COMMAND_FRAME;
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(motion.OptionWord(Station())));
        receive = text;
        return SV_OK;
    }
    if (is("inputOptionWrite")) {
        if (!frame(8, 0) || !std::all_of(sendMsg.begin(), sendMsg.end(),
                                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return SV_COMMAND_FRAME;
        motion.SetOptionWord(Station(), static_cast<LONG>(std::stoul(sendMsg, nullptr, 16)));
        receive.clear();
        return SV_OK;
    }
    // The I/O function display's queries: the control mode the station runs in character 4, and
    // the motor's rated speed in four hexadecimal digits.
    if (is("controlModeQuery") || is("speedScaleQuery")) {
        if (!frame(0, 4)) return SV_COMMAND_FRAME;
        char text[16];
        if (is("controlModeQuery"))
            std::snprintf(text, sizeof text, "000%d", amp_.ControlModeIndex(Station()));
        else
            std::snprintf(text, sizeof text, "%04X",
                          static_cast<unsigned>(std::clamp(std::lround(m.motor.ratedSpeed), 0L, 0xFFFFL)));
        receive = text;
        return SV_OK;
    }
    // The absolute encoder as the absolute-position window reads it: the multi-revolution
    // counter and the position within one revolution, each as 16 hexadecimal digits (two's
    // complement), the same split as the diagnosis items 6 and 7.
    if (is("absoluteTurns") || is("absoluteInTurn")) {
        if (!frame(0, 16)) return SV_COMMAND_FRAME;
        const std::int64_t position = amp_.AbsolutePosition(Station());
        const std::int64_t value = is("absoluteTurns") ? EncoderTurns(position, m.motor.pulsesPerRev)
                                                       : EncoderInTurn(position, m.motor.pulsesPerRev);
        char text[24];
        std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
        receive = text;
        return SV_OK;
    }
    // The identity the system information window reads: the program ROM's name, 16 characters,
    // and the serial number, 12 characters, each padded with blanks.
    if (is("romName") || is("serialNumber")) {
        const LONG width = is("romName") ? 16 : 12;
        if (!frame(0, width)) return SV_COMMAND_FRAME;
        receive = is("romName") ? m.romName : m.serialNumber;
        receive.resize(static_cast<std::size_t>(width), ' ');
        return SV_OK;
    }
    // The command and I/O status words of block "D5": each bit the signal the description's
    // layout places there, at the read; eight hexadecimal digits.
    if (const CommandEntry* e = m.FindRole("statusWord", command, dataNo); e && e->key.rfind("D5", 0) == 0) {
        if (!frame(0, 8)) return SV_COMMAND_FRAME;
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(StatusWord(std::stoi(e->key.substr(2)) - 1)));
        receive = text;
        return SV_OK;
    }
    // The diagnosis windows' status words.
    for (const char* role : {"diagnosisHighInputs", "diagnosisInputs", "diagnosisOutputs", "diagnosisStartWord"}) {
        if (!is(role)) continue;
        if (!frame(0, 4)) return SV_COMMAND_FRAME;
        DiagnosisWord(role, receive);
        return SV_OK;
    }
    if (const CommandEntry* status = m.FindCommand("D201"); status && status->read && status->role == "stationStatus" &&
                                                            command == status->command && dataNo == status->dataNo) {
        // The station status read of the model's "D201" record (the system list's diagnosis
        // column): "0" and the addressed station's pending alarm number in three characters
        // ("000" when none).
        if (outFrameSize < 4) return SV_COMMAND_FRAME;
        std::string alarm = amp_.CurrentAlarm(Station());
        if (alarm.size() > 3) alarm = alarm.substr(alarm.size() - 3);
        receive = "0" + std::string(3 - alarm.size(), '0') + alarm;
        return SV_OK;
    }
    return SV_COMMAND_UNKNOWN;
}

}  // namespace twr::svcomm
