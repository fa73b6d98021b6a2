#include "outside/svcomm/amplifier.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "outside/svcomm/motion_sim.h"
#include "platform/com/thread_post.h"
#include "platform/registry/registry.h"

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

int Key(LONG group, LONG number) { return static_cast<int>((group << 16) | (number & 0xFFFF)); }

bool Has(const ParameterDef& p, const std::string& attribute) {
    return std::find(p.attributes.begin(), p.attributes.end(), attribute) != p.attributes.end();
}

}  // namespace

// ---------------------------------------------------------------- amplifier

SimulatedAmplifier& SimulatedAmplifier::Instance() {
    std::lock_guard lock(InstanceMutex());
    auto& inst = TheInstance();
    if (!inst) {
        auto models = LoadModelFolder(ModelsFolder());
        if (models.empty()) throw ModelError("no amplifier model description in " + ModelsFolder().string());
        int type = models.count(20) ? 20 : models.begin()->first;
        inst = std::make_unique<SimulatedAmplifier>(std::move(models), type);
        if (const char* state = std::getenv("TWR_SVCOMM_STATE"); state && *state) inst->SetStateFile(state);
        if (const char* watch = std::getenv("TWR_SVCOMM_WATCH"); watch && std::string(watch) == "1")
            inst->StartDeviceWatch(std::chrono::milliseconds(500));
        // A person's run: the servo on and the move profile running, so recordings show a moving motor.
        if (const char* move = std::getenv("TWR_SVCOMM_MOVE"); move && std::string(move) == "1") {
            inst->SetServoOn(true);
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

SimulatedAmplifier::SimulatedAmplifier(std::map<int, ModelDescription> models, int modelType)
    : models_(std::move(models)), modelType_(modelType), motion_(std::make_unique<MotionSim>(*this)) {
    amplifierName_ = Model().defaultAmplifierName;
    board_ = SystemBoardFromEnvironment();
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
    std::optional<std::string> last;
    for (;;) {
        std::string text;
        if (twr::reg::GetString(twr::reg::Hive::CurrentUser, kDeviceWatchKey, kDeviceWatchValue, text) ==
                ERROR_SUCCESS &&
            text != last) {
            last = text;
            if (text == "attached") PlugDevice();
            else if (text == "removed") UnplugDevice();
        }
        std::unique_lock lock(watchMutex_);
        if (watchWake_.wait_for(lock, interval, [this] { return watchStop_; })) return;
    }
}

const ModelDescription& SimulatedAmplifier::Model() const { return models_.at(modelType_); }

LONG SimulatedAmplifier::SelectModel(int type) {
    std::lock_guard lock(mutex_);
    if (!models_.count(type)) return SV_BAD_ARGUMENT;
    modelType_ = type;
    amplifierName_ = Model().defaultAmplifierName;
    return SV_OK;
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
    }
    FireDeviceEvent(DEVICE_REMOVED);
}

bool SimulatedAmplifier::DevicePlugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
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

void SimulatedAmplifier::RaiseAlarm(const std::string& no) {
    std::lock_guard lock(mutex_);
    alarm_ = no;
    std::time_t now = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", std::localtime(&now));
    history_.insert(history_.begin(), {no, buf});
    if (history_.size() > 16) history_.resize(16);
}

std::string SimulatedAmplifier::CurrentAlarm() const {
    std::lock_guard lock(mutex_);
    return alarm_;
}

void SimulatedAmplifier::ClearAlarm() {
    std::lock_guard lock(mutex_);
    alarm_.clear();
}

std::vector<SimulatedAmplifier::HistoryEntry> SimulatedAmplifier::History() const {
    std::lock_guard lock(mutex_);
    return history_;
}

void SimulatedAmplifier::ClearHistory() {
    std::lock_guard lock(mutex_);
    history_.clear();
}

void SimulatedAmplifier::SetStation(LONG address) {
    std::lock_guard lock(mutex_);
    station_ = address;
}

LONG SimulatedAmplifier::Station() const {
    std::lock_guard lock(mutex_);
    return station_;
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
    if (milliseconds > 0) delays_[member] = milliseconds;
    else delays_.erase(member);
}

void SimulatedAmplifier::RefuseCommand(const std::string& member, LONG code) {
    std::lock_guard lock(mutex_);
    if (code != 0) refusals_[member] = code;
    else refusals_.erase(member);
}

int SimulatedAmplifier::CallCount(const std::string& member) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(member);
    return it == counts_.end() ? 0 : it->second;
}

void SimulatedAmplifier::ResetCounts() {
    std::lock_guard lock(mutex_);
    counts_.clear();
}

LONG SimulatedAmplifier::Enter(const std::string& member) {
    int delay = 0;
    LONG refusal = SV_OK;
    {
        std::lock_guard lock(mutex_);
        ++counts_[member];
        if (auto it = delays_.find(member); it != delays_.end()) delay = it->second;
        if (auto it = refusals_.find(member); it != refusals_.end()) refusal = it->second;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return refusal;
}

std::optional<std::int64_t> SimulatedAmplifier::Value(int group, int number) const {
    std::lock_guard lock(mutex_);
    const GroupDef* g = Model().FindGroup(group);
    const ParameterDef* p = g ? g->Find(number) : nullptr;
    if (!p) return std::nullopt;
    auto t = values_.find(modelType_);
    if (t != values_.end()) {
        auto gi = t->second.find(group);
        if (gi != t->second.end()) {
            auto v = gi->second.find(number);
            if (v != gi->second.end()) return v->second;
        }
    }
    return p->initial;
}

void SimulatedAmplifier::Commit(int group, const std::map<int, std::int64_t>& values) {
    std::lock_guard lock(mutex_);
    const GroupDef* g = Model().FindGroup(group);
    for (const auto& [number, raw] : values) {
        const ParameterDef* p = g ? g->Find(number) : nullptr;
        if (p && servoOn_ && Has(*p, "servoOff")) continue;  // taken only with the servo off
        values_[modelType_][group][number] = raw;
    }
    SaveState();
}

LONG SimulatedAmplifier::PokeValue(int group, int number, const std::string& text) {
    std::lock_guard lock(mutex_);
    const GroupDef* g = Model().FindGroup(group);
    if (!g) return SV_PARAM_NO_GROUP;
    const ParameterDef* p = g->Find(number);
    if (!p) return SV_PARAM_NO_NUMBER;
    const auto raw = p->Parse(text);
    if (!raw) return SV_PARAM_FORMAT;
    values_[modelType_][group][number] = *raw;
    SaveState();
    return SV_OK;
}

void SimulatedAmplifier::SetServoOn(bool on) {
    std::lock_guard lock(mutex_);
    servoOn_ = on;
}

bool SimulatedAmplifier::ServoOn() const {
    std::lock_guard lock(mutex_);
    return servoOn_;
}

void SimulatedAmplifier::SetInputBits(LONG bits) {
    std::lock_guard lock(mutex_);
    inputBits_ = bits;
}

LONG SimulatedAmplifier::InputBits() const {
    std::lock_guard lock(mutex_);
    return inputBits_;
}

void SimulatedAmplifier::SetDataResult(int group, int number, LONG bits) {
    std::lock_guard lock(mutex_);
    if (bits == 0) dataResults_.erase(Key(group, number));
    else dataResults_[Key(group, number)] = bits;
}

LONG SimulatedAmplifier::DataResult(int group, int number) const {
    std::lock_guard lock(mutex_);
    auto it = dataResults_.find(Key(group, number));
    return it != dataResults_.end() ? it->second : 0;
}

void SimulatedAmplifier::SetGroupSize(int group, int size) {
    std::lock_guard lock(mutex_);
    if (size < 0) groupSizes_.erase(group);
    else groupSizes_[group] = size;
}

int SimulatedAmplifier::GroupSize(int group, int modelSize) const {
    std::lock_guard lock(mutex_);
    auto it = groupSizes_.find(group);
    return it != groupSizes_.end() ? it->second : modelSize;
}

std::string SimulatedAmplifier::AmplifierName() const {
    std::lock_guard lock(mutex_);
    return amplifierName_;
}

void SimulatedAmplifier::SetAmplifierName(const std::string& name) {
    std::lock_guard lock(mutex_);
    amplifierName_ = name;
}

void SimulatedAmplifier::Register(LinkSession* s) {
    std::lock_guard lock(mutex_);
    sessions_.insert(s);
}

void SimulatedAmplifier::Unregister(LinkSession* s) {
    std::lock_guard lock(mutex_);
    sessions_.erase(s);
}

// State file: {"<model type>": {"<group>": {"<number>": "<value text>"}}}.
LONG SimulatedAmplifier::SetStateFile(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    stateFile_ = file;
    if (file.empty()) return SV_OK;
    LoadState();
    return SV_OK;
}

void SimulatedAmplifier::LoadState() {
    std::ifstream in(stateFile_);
    if (!in) return;  // first run: nothing kept yet
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) return;  // a damaged file starts from the initial values
    for (const auto& [typeText, groups] : j.items()) {
        int type = std::atoi(typeText.c_str());
        auto m = models_.find(type);
        if (m == models_.end() || !groups.is_object()) continue;
        for (const auto& [groupText, numbers] : groups.items()) {
            const GroupDef* g = m->second.FindGroup(std::atoi(groupText.c_str()));
            if (!g || !numbers.is_object()) continue;
            for (const auto& [numberText, value] : numbers.items()) {
                const ParameterDef* p = g->Find(std::atoi(numberText.c_str()));
                if (!p || !value.is_string()) continue;
                auto raw = p->Parse(value.get<std::string>());
                if (raw && *raw >= p->min && *raw <= p->max) values_[type][g->number][p->number] = *raw;
            }
        }
    }
}

void SimulatedAmplifier::SaveState() const {
    if (stateFile_.empty()) return;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [type, groups] : values_) {
        const ModelDescription& m = models_.at(type);
        for (const auto& [group, numbers] : groups)
            for (const auto& [number, raw] : numbers)
                j[std::to_string(type)][std::to_string(group)][std::to_string(number)] =
                    m.FindGroup(group)->Find(number)->Format(raw);
    }
    // Written beside and renamed over, so a crash never leaves half a file.
    std::filesystem::path tmp = stateFile_;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return;
        out << j.dump(1) << '\n';
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, stateFile_, ec);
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

LONG LinkSession::SetSimpleUsb(LONG address, LONG) {
    if (address < 0 || address > 31) return SV_BAD_ARGUMENT;
    prepared_.insert(CONNECT_USB);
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
    prepared_.insert(CONNECT_MOTION_BOARD);
    return SV_OK;
}

LONG LinkSession::SetRoute(const RouteSettings& route) {
    route_ = route;
    prepared_.insert(CONNECT_ROUTE);
    prepared_.insert(CONNECT_ROUTE_SEAMLESS);
    return SV_OK;
}

LONG LinkSession::Open(LONG, LONG connectType) {
    if (open_) return SV_ALREADY_OPEN;
    if (connectType < CONNECT_SERIAL || connectType > CONNECT_ROUTE_SEAMLESS) return SV_BAD_ARGUMENT;
    if (connectType != CONNECT_OFFLINE && !prepared_.count(connectType)) return SV_NOT_PREPARED;
    if (connectType == CONNECT_USB && !amp_.DevicePlugged()) return SV_NO_DEVICE;
    if (connectType == CONNECT_SERIAL && amp_.SerialPort() != 0 && serialPort_ != amp_.SerialPort()) return SV_NO_STATION;
    if (connectType == CONNECT_BOARD) {
        // A described board answers only at its own unit and head (SetSimpleBoard counts heads from 0).
        const SimBoard board = amp_.Board();
        if (board.present && (board.unit != boardUnit_ || board.head - 1 != boardHead_)) return SV_NO_STATION;
    }
    open_ = true;
    connectType_ = connectType;
    openedEpoch_ = amp_.LinkEpoch();
    selectedGroup_.reset();
    return SV_OK;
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

void LinkSession::DeliverPending() {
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
        }
        if (eventSink_) eventSink_(event);
    }
}

LONG LinkSession::Ready() const {
    if (!open_) return SV_NOT_OPEN;
    if (connectType_ == CONNECT_OFFLINE) return SV_OK;
    if (amp_.LinkDropped(openedEpoch_)) return SV_LINK_LOST;
    if (connectType_ == CONNECT_USB && !amp_.DevicePlugged()) return SV_NO_DEVICE;
    LONG station = accessTmp_ >= 0 ? accessTmp_ : access_;
    if (station != amp_.Station()) return SV_NO_STATION;
    return SV_OK;
}

LONG LinkSession::GetAmplifierName(std::string& name) const {
    if (LONG r = Ready(); r < 0) return r;
    name = amp_.AmplifierName();
    return SV_OK;
}

LONG LinkSession::SetAmplifierName(const std::string& name) {
    if (LONG r = Ready(); r < 0) return r;
    if (name.size() > 16) return SV_BAD_ARGUMENT;
    amp_.SetAmplifierName(name);
    return SV_OK;
}

LONG LinkSession::GetAmplifierType(std::string& type) const {
    if (LONG r = Ready(); r < 0) return r;
    type = amp_.Model().amplifierType;
    return SV_OK;
}

LONG LinkSession::GetServoMotorType(std::string& type, std::string& id) const {
    if (LONG r = Ready(); r < 0) return r;
    type = amp_.Model().motorType;
    id = amp_.Model().motorId;
    return SV_OK;
}

LONG LinkSession::GetOptionCardType(std::string& type) const {
    if (LONG r = Ready(); r < 0) return r;
    type = amp_.Model().optionCard;
    return SV_OK;
}

// One bit per station that answers: bit n for station address n.
LONG LinkSession::GetAmplifierInfo(LONG& info) const {
    if (LONG r = Ready(); r < 0 && r != SV_NO_STATION) return r;
    info = static_cast<LONG>(1u << (static_cast<unsigned>(amp_.Station()) & 31u));
    return SV_OK;
}

LONG LinkSession::GetPrintedBoardType(std::string& type) const {
    if (LONG r = Ready(); r < 0) return r;
    type = amp_.Model().printedBoardType;
    return SV_OK;
}

LONG LinkSession::GetENCVersion(std::string& version) const {
    if (LONG r = Ready(); r < 0) return r;
    version = amp_.Model().encoderVersion;
    return SV_OK;
}

LONG LinkSession::GetAmplifierModelCode(LONG* code32) const {
    if (LONG r = Ready(); r < 0) return r;
    std::copy_n(amp_.Model().modelCode.begin(), 32, code32);
    return SV_OK;
}

// The folder of the server's own texts; the program passes an empty text when it has none.
LONG LinkSession::SetLangEX(const std::string& folder) {
    langFolder_ = folder;
    return SV_OK;
}

LONG LinkSession::SetLang(LONG langType) { return langType < 0 ? SV_BAD_ARGUMENT : SV_OK; }

LONG LinkSession::GetUsbDriverVersion(LONG& version, std::string& text) const {
    version = amp_.Model().usbDriverVersion;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d.%02d", static_cast<int>(version / 10000),
                  static_cast<int>(version / 100 % 100), static_cast<int>(version % 100));
    text = buf;
    return SV_OK;
}

const GroupDef* LinkSession::Group(LONG group) const { return amp_.Model().FindGroup(group); }

LONG LinkSession::SizeOf(LONG group, const GroupDef& g) const { return amp_.GroupSize(group, g.size); }

LONG LinkSession::GetSize2(LONG, LONG group, LONG& size) const {
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    if (!g) return SV_PARAM_NO_GROUP;
    size = SizeOf(group, *g);
    return SV_OK;
}

LONG LinkSession::Read2(LONG, LONG group, LONG top, LONG size) {
    if (LONG r = Ready(); r < 0) return r;
    const GroupDef* g = Group(group);
    if (!g) return SV_PARAM_NO_GROUP;
    const LONG groupSize = SizeOf(group, *g);
    if (top < 1 || size < 1 || top > groupSize || size > groupSize - top + 1) return SV_PARAM_NO_NUMBER;
    for (LONG n = top; n < top + size; ++n) {
        auto v = amp_.Value(group, n);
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
    amp_.Commit(group, staged_);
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
        auto v = amp_.Value(group, indexes[i]);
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
    amp_.Commit(group, values);
    for (const auto& [number, raw] : values) readBuffer_.erase(Key(group, number));
    writeSize = count;
    return SV_OK;
}

LONG LinkSession::SetGroupCheck(bool flag) {
    groupCheck_ = flag;
    return SV_OK;
}

LONG LinkSession::GetAlarm(LONG, std::string& no, std::string& name, std::string& message) const {
    if (LONG r = Ready(); r < 0) return r;
    std::string current = amp_.CurrentAlarm();
    if (current.empty()) {
        no = "FF";
        name.clear();
        message.clear();
        return SV_OK;
    }
    no = current;
    const AlarmDef* a = amp_.Model().FindAlarm(current);
    name = a ? a->name : std::string();
    message = a ? a->message : std::string();
    return SV_ALARM_PENDING;
}

LONG LinkSession::GetHistorySize(SHORT& size) const {
    if (LONG r = Ready(); r < 0) return r;
    size = static_cast<SHORT>(amp_.History().size());
    return SV_OK;
}

LONG LinkSession::GetAlarmHistory(LONG index, std::string& no, std::string& name, std::string& message,
                                  std::string& time, std::string* detail) const {
    if (LONG r = Ready(); r < 0) return r;
    auto history = amp_.History();
    if (index < 0 || index >= static_cast<LONG>(history.size())) return SV_BAD_ARGUMENT;
    no = history[static_cast<size_t>(index)].no;
    time = history[static_cast<size_t>(index)].time;
    const AlarmDef* a = amp_.Model().FindAlarm(no);
    name = a ? a->name : std::string();
    message = a ? a->message : std::string();
    if (detail) detail->clear();
    return SV_OK;
}

LONG LinkSession::ClearAlarm() {
    if (LONG r = Ready(); r < 0) return r;
    amp_.ClearAlarm();
    return SV_OK;
}

LONG LinkSession::ClearHistory() {
    if (LONG r = Ready(); r < 0) return r;
    amp_.ClearHistory();
    return SV_OK;
}

LONG LinkSession::GetServoOn(LONG& on) const {
    if (LONG r = Ready(); r < 0) return r;
    on = amp_.ServoOn() ? 1 : 0;
    return SV_OK;
}

// Input image: the bits set by the control.
LONG LinkSession::GetDIO(LONG type, LONG& data) const {
    if (LONG r = Ready(); r < 0) return r;
    if (type != 1) return SV_BAD_ARGUMENT;
    data = amp_.InputBits();
    return SV_OK;
}

LONG LinkSession::GetDiagnosisData(LONG index, std::string& text) const {
    if (LONG r = Ready(); r < 0) return r;
    const DiagnosisItem* d = amp_.Model().FindDiagnosis(index);
    if (!d) return SV_DIAG_NO_ITEM;
    text = d->value;
    return SV_OK;
}

// "85" 00 selects a group (four decimal digits), 01 opens and 02 closes the amplifier's protected
// area with the guard word; "05" <number in hex> reads one parameter of the selected group while
// the area is open: attribute digit (1 decimal, 0 hexadecimal), decimal digit (0, or the number
// of decimals plus one) and the value as six hexadecimal digits, 16 or 24 bits wide by the
// parameter's own width.
LONG LinkSession::CommandData(const std::string& command, const std::string& dataNo, LONG inFrameSize,
                              const std::string& sendMsg, LONG outFrameSize, std::string& receive) {
    if (LONG r = Ready(); r < 0) return r;
    if (connectType_ == CONNECT_BOARD && command == "00") {
        const SimBoard board = amp_.Board();
        if (board.present) return board.Command(dataNo, sendMsg, outFrameSize, receive);
    }
    const ModelDescription& m = amp_.Model();
    if (command == "85") {
        if (inFrameSize != 4 || sendMsg.size() != 4) return SV_COMMAND_FRAME;
        if (dataNo == "00") {
            if (!std::all_of(sendMsg.begin(), sendMsg.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                return SV_COMMAND_FRAME;
            int group = std::stoi(sendMsg);
            if (!m.FindGroup(group)) return SV_PARAM_NO_GROUP;
            selectedGroup_ = group;
            receive.clear();
            return SV_OK;
        }
        if (dataNo == "01" || dataNo == "02") {
            if (Upper(sendMsg) != Upper(m.guardWord)) return SV_COMMAND_GUARD;
            amp_.SetProtectedAreaOpen(dataNo == "01");
            receive.clear();
            return SV_OK;
        }
        return SV_COMMAND_UNKNOWN;
    }
    if (command == "05") {
        if (outFrameSize < 8) return SV_COMMAND_FRAME;
        if (!amp_.ProtectedAreaOpen() || !selectedGroup_) return SV_COMMAND_GUARD;
        if (dataNo.empty() || dataNo.size() > 4 ||
            !std::all_of(dataNo.begin(), dataNo.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return SV_COMMAND_FRAME;
        int number = std::stoi(dataNo, nullptr, 16);
        const GroupDef* g = m.FindGroup(*selectedGroup_);
        const ParameterDef* p = g->Find(number);
        if (!p) return SV_PARAM_NO_NUMBER;
        std::int64_t raw = *amp_.Value(g->number, number);
        std::uint32_t mask = p->wordBits == 16 ? 0xFFFFu : 0xFFFFFFu;
        char buf[40];
        bool decimal = p->valueType == VALUE_TYPE_DECIMAL;
        int digit = decimal && p->decimals > 0 ? p->decimals + 1 : 0;
        std::snprintf(buf, sizeof buf, "%c%d%06X", decimal ? '1' : '0', digit,
                      static_cast<unsigned>(static_cast<std::uint32_t>(raw) & mask));
        receive = buf;
        return SV_OK;
    }
    return SV_COMMAND_UNKNOWN;
}

}  // namespace twr::svcomm
