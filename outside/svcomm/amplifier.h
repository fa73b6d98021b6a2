// The simulated amplifier: one amplifier model behind a link, shared by every link session of
// the process (the main program opens several server instances onto the same amplifier), and
// the per-instance link session that opens it, addresses a station and reads and writes it.
// Plain C++; the COM faces in sv_comm_server.* forward to it.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "outside/svcomm/model.h"
#include "outside/svcomm/result_codes.h"
#include "outside/svcomm/sim_board.h"

namespace twr::svcomm {

// Device events sent to registered sessions.
constexpr LONG DEVICE_ATTACHED = 1;
constexpr LONG DEVICE_REMOVED = 2;

// Connect types of Open.
enum ConnectType : LONG {
    CONNECT_SERIAL = 0, CONNECT_USB = 1, CONNECT_OFFLINE = 2, CONNECT_BOARD = 3,
    CONNECT_ROUTE = 4, CONNECT_MOTION_BOARD = 5, CONNECT_ROUTE_SEAMLESS = 6,
};

// The route record handed over before Open with connect types 4 and 6 (the host address copied).
struct RouteSettings {
    std::array<LONG, 28> fields{};  // the integer fields in record order, host address left out
    std::string hostAddress;
    LONG retry = 0;
    LONG startIO = 0;
};

class LinkSession;
class MotionSim;

class SimulatedAmplifier {
public:
    // The process's amplifier, made on first use from the descriptions in ModelsFolder().
    static SimulatedAmplifier& Instance();
    // Forgets every value, fault and counter and reloads the descriptions (for tests).
    static void ResetInstance();
    // Whether the process's amplifier has been made.
    static bool InstanceExists();

    explicit SimulatedAmplifier(std::map<int, ModelDescription> models, int modelType);
    ~SimulatedAmplifier();  // stops the device watch
    SimulatedAmplifier(const SimulatedAmplifier&) = delete;
    SimulatedAmplifier& operator=(const SimulatedAmplifier&) = delete;

    const ModelDescription& Model() const;
    LONG SelectModel(int type);  // SV_BAD_ARGUMENT when no description has that type

    // Control: device, link and faults.
    void PlugDevice();    // device event 1 to the registered sessions
    void UnplugDevice();  // device event 2 to the registered sessions
    bool DevicePlugged() const;
    // Lets a person plug and unplug the device while a program runs: a thread reads the
    // registry value kDeviceWatchValue of kDeviceWatchKey (HKEY_CURRENT_USER) every interval and,
    // when it finds a text other than the one it read last, plugs the device for "attached" and
    // unplugs it for "removed" (other texts are ignored). The first text found counts as a
    // change. Instance() starts it with half a second when $TWR_SVCOMM_WATCH is "1". A second
    // call does nothing; the watch ends with the amplifier.
    void StartDeviceWatch(std::chrono::milliseconds interval);
    bool DeviceWatchRunning() const;
    void DropLink();      // calls on open links fail with SV_LINK_LOST until the link is reopened
    void RaiseAlarm(const std::string& no);
    void SetStation(LONG address);  // the station address the amplifier answers at (default 0)
    void SetSerialPort(LONG port);  // the serial port it is cabled to (0: any)
    // The motion board of the system description ($TWR_SVCOMM_SYSTEM), read again by Reset.
    SimBoard Board() const;
    void SetBoardAxisAnswering(int axis, bool answering);  // a switched-off axis no longer answers
    LONG SerialPort() const;
    int SessionCount() const;
    void DelayCommand(const std::string& member, int milliseconds);
    void RefuseCommand(const std::string& member, LONG code);  // 0 takes the refusal back
    int CallCount(const std::string& member) const;
    void ResetCounts();
    // Written parameter values are kept in this file across runs (empty: not kept).
    LONG SetStateFile(const std::filesystem::path& file);

    // Counts one call of a member and applies its delay; a refusal code, else SV_OK.
    LONG Enter(const std::string& member);

    // Parameter store (values as raw numbers). While the servo is on, a commit leaves the
    // parameters marked "servoOff" as they are.
    std::optional<std::int64_t> Value(int group, int number) const;
    void Commit(int group, const std::map<int, std::int64_t>& values);
    // Sets a value behind the program's back (a value text of the parameter's kind, no range
    // check); SV_OK or the refusal code.
    LONG PokeValue(int group, int number, const std::string& text);

    // Servo state and input image (control), read by TestRun_GetSON and TestRun_GetDIO.
    void SetServoOn(bool on);
    bool ServoOn() const;
    void SetInputBits(LONG bits);
    LONG InputBits() const;
    // Result bits Parameter_GetData2 answers for one parameter (control; 0 takes them back).
    void SetDataResult(int group, int number, LONG bits);
    LONG DataResult(int group, int number) const;
    // The number of parameters the amplifier reports for a group (control; -1: the model's), so a
    // test can make the amplifier differ from the definition file.
    void SetGroupSize(int group, int size);
    int GroupSize(int group, int modelSize) const;

    // The protected parameter area, opened and closed by the raw command "85" with the guard
    // word. It belongs to the amplifier: it stays as it is when a link closes or drops, as on an
    // amplifier nobody locked again.
    void SetProtectedAreaOpen(bool open);
    bool ProtectedAreaOpen() const;
    // A fresh amplifier for the next test: the descriptions read again from ModelsFolder(), every
    // written value, fault, counter and state forgotten. The sessions stay registered.
    void Reset();

    // Identity and state read by the sessions.
    std::string AmplifierName() const;
    void SetAmplifierName(const std::string& name);
    LONG Station() const;
    bool LinkDropped(std::uint64_t openedAt) const;
    std::uint64_t LinkEpoch() const;
    std::string CurrentAlarm() const;  // "" when none
    void ClearAlarm();
    struct HistoryEntry { std::string no; std::string time; };
    std::vector<HistoryEntry> History() const;
    void ClearHistory();

    void Register(LinkSession* s);
    void Unregister(LinkSession* s);

    // The machine, its clock and the sampling monitors (motion_sim.h); Motion().Reset() puts them
    // back as at power-on.
    MotionSim& Motion() { return *motion_; }

private:
    void FireDeviceEvent(LONG event);
    void WatchDevice(std::chrono::milliseconds interval);
    void LoadState();
    void SaveState() const;

    mutable std::recursive_mutex mutex_;
    std::map<int, ModelDescription> models_;
    int modelType_ = 0;
    std::map<int, std::map<int, std::map<int, std::int64_t>>> values_;  // type -> group -> number
    std::string amplifierName_;
    bool plugged_ = true;
    std::uint64_t linkEpoch_ = 0;
    std::string alarm_;
    std::vector<HistoryEntry> history_;
    LONG station_ = 0;
    LONG serialPort_ = 0;
    SimBoard board_;
    std::map<std::string, int> delays_;
    std::map<std::string, LONG> refusals_;
    std::map<std::string, int> counts_;
    std::filesystem::path stateFile_;
    std::set<LinkSession*> sessions_;
    bool servoOn_ = false;
    LONG inputBits_ = 0;
    std::map<int, LONG> dataResults_;     // (group << 16 | number) -> bits
    std::map<int, int> groupSizes_;       // group -> reported size
    bool areaOpen_ = false;               // the protected parameter area
    std::unique_ptr<MotionSim> motion_;

    mutable std::mutex watchMutex_;  // guards watchStop_
    std::condition_variable watchWake_;
    bool watchStop_ = false;
    std::thread watchThread_;
};

// Where the device watch reads the device state.
inline constexpr const char* kDeviceWatchKey = "Software\\TWR\\SvCommServer";
inline constexpr const char* kDeviceWatchValue = "Device";

// One server instance's view of the link.
class LinkSession {
public:
    // The sink receives device events on the thread that registered.
    explicit LinkSession(SimulatedAmplifier& amp, std::function<void(LONG)> eventSink);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    SimulatedAmplifier& Amplifier() { return amp_; }

    // Link set-up and open/close.
    LONG SetSimpleCom(LONG port, LONG baudRate, LONG timeOut);
    LONG SetComProtocol(LONG port, LONG baudRate, LONG dataBits, LONG parity, LONG stopBits, LONG timeOut);
    LONG SetSimpleUsb(LONG address, LONG timeOut);
    LONG SetSimpleBoard(LONG unit, LONG head, LONG timeOut);
    LONG SetTarvixBoard(LONG unit, LONG connectType, LONG hostAddress, LONG portNumber, LONG timeOut);
    LONG SetRoute(const RouteSettings& route);
    LONG Open(LONG system, LONG connectType);
    LONG Close();
    bool IsOpen() const { return open_; }
    LONG ConnectTypeOpen() const { return connectType_; }
    const std::optional<RouteSettings>& Route() const { return route_; }

    // Stations.
    LONG SetAccess(LONG address);
    LONG GetAccess(LONG& address) const;
    LONG SetAccessTmp(LONG address);  // -1 ends the temporary address
    LONG GetAccessTmp(LONG& address) const;

    // Device events: mask bit 0 attached, bit 1 removed.
    LONG RegistEvent(LONG mask);
    LONG UnregistEvent();
    LONG RegistEvent2(LONG system, LONG mask);
    LONG UnregistEvent2(LONG system);
    LONG RegistEvent3(LONG mask);
    LONG UnregistEvent3();
    // Delivers events queued for this thread; called at every entry into the server.
    void DeliverPending();
    // From the amplifier (under its lock): queues the event when this session registered for it.
    // True when the calling thread is the registered one and should deliver it now; for another
    // thread the delivery is posted to that thread (twr::com::CoPostToThread), and without a
    // dispatcher it waits for that thread's next call.
    bool QueueDeviceEvent(LONG event);

    // The link check every amplifier operation starts with.
    LONG Ready() const;

    // Identity.
    LONG GetAmplifierName(std::string& name) const;
    LONG SetAmplifierName(const std::string& name);
    LONG GetAmplifierType(std::string& type) const;
    LONG GetServoMotorType(std::string& type, std::string& id) const;
    LONG GetOptionCardType(std::string& type) const;
    LONG GetAmplifierInfo(LONG& info) const;
    LONG GetPrintedBoardType(std::string& type) const;
    LONG GetENCVersion(std::string& version) const;
    LONG GetAmplifierModelCode(LONG* code32) const;
    LONG SetLangEX(const std::string& folder);
    LONG SetLang(LONG langType);
    LONG GetUsbDriverVersion(LONG& version, std::string& text) const;

    // Parameters.
    LONG GetSize2(LONG dataType, LONG group, LONG& size) const;
    LONG Read2(LONG dataType, LONG group, LONG top, LONG size);
    LONG GetData2(LONG dataType, LONG group, LONG index, LONG& valType, std::string& text) const;
    LONG SetData2(LONG group, LONG index, const std::string& text);
    LONG Write2(LONG group);
    struct ParameterInfo {
        LONG valType = 0;
        std::string symbol, name, init, unit, min, max;
    };
    LONG GetInfo3(LONG group, LONG index, ParameterInfo& info) const;
    LONG GetDataMT(LONG group, const LONG* indexes, LONG count, SHORT* words, LONG& readSize) const;
    LONG SetDataMT(LONG type, LONG group, const LONG* indexes, const SHORT* words, LONG count, LONG& writeSize);
    LONG SetGroupCheck(bool flag);
    bool GroupCheck() const { return groupCheck_; }

    // Alarms and diagnosis.
    LONG GetAlarm(LONG alarmType, std::string& no, std::string& name, std::string& message) const;
    LONG GetHistorySize(SHORT& size) const;
    LONG GetAlarmHistory(LONG index, std::string& no, std::string& name, std::string& message,
                         std::string& time, std::string* detail) const;
    LONG ClearAlarm();
    LONG ClearHistory();
    LONG GetDiagnosisData(LONG index, std::string& text) const;

    // Test run: servo state (1 on, 0 off) and the input image.
    LONG GetServoOn(LONG& on) const;
    LONG GetDIO(LONG type, LONG& data) const;

    // Raw commands ("85" protected area and group selection, "05" parameter read).
    LONG CommandData(const std::string& command, const std::string& dataNo, LONG inFrameSize,
                     const std::string& sendMsg, LONG outFrameSize, std::string& receive);

private:
    const GroupDef* Group(LONG group) const;
    // The group's size as the amplifier reports it.
    LONG SizeOf(LONG group, const GroupDef& g) const;
    void RegisterThread();

    SimulatedAmplifier& amp_;
    std::function<void(LONG)> eventSink_;
    bool open_ = false;
    LONG connectType_ = -1;
    std::uint64_t openedEpoch_ = 0;
    std::set<LONG> prepared_;  // connect types whose settings were given
    LONG serialPort_ = 0;      // port of the last serial settings
    LONG boardUnit_ = -1;      // unit and head of the last board settings
    LONG boardHead_ = -1;
    std::optional<RouteSettings> route_;
    LONG access_ = 0;
    LONG accessTmp_ = -1;
    std::atomic<LONG> eventMask_{0};  // union of the registrations (read by the amplifier's thread)
    LONG mask1_ = 0, mask3_ = 0;
    std::map<LONG, LONG> mask2_;
    std::mutex pendingMutex_;          // guards eventThread_ and pending_
    std::thread::id eventThread_;
    std::deque<LONG> pending_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // posted deliveries hold it weakly
    std::map<int, std::int64_t> readBuffer_;  // (group << 16 | number) -> raw, of the last reads
    std::optional<LONG> writeGroup_;
    std::map<int, std::int64_t> staged_;
    bool groupCheck_ = false;
    std::string langFolder_;
    std::optional<int> selectedGroup_;
};

}  // namespace twr::svcomm
