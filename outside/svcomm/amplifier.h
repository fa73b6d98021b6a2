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
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "outside/svcomm/model.h"
#include "outside/svcomm/point_table.h"
#include "outside/svcomm/program_store.h"
#include "outside/svcomm/resonance_search.h"
#include "outside/svcomm/result_codes.h"
#include "outside/svcomm/sim_board.h"

namespace twr::svcomm {

// Device events sent to registered sessions.
constexpr LONG DEVICE_ATTACHED = 1;
constexpr LONG DEVICE_REMOVED = 2;

// Connect types of Open.
enum ConnectType : LONG {
    CONNECT_SERIAL = 0,
    CONNECT_USB = 1,
    CONNECT_OFFLINE = 2,
    CONNECT_BOARD = 3,
    CONNECT_ROUTE = 4,
    CONNECT_MOTION_BOARD = 5,
    CONNECT_ROUTE_SEAMLESS = 6,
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
struct MachineState;

// The amplifier model a system code of Open names: its type and sub-kind.
struct SystemModel {
    int type = 0;
    int subKind = 0;
};
// The model of a system code; nullopt for a code no amplifier has.
std::optional<SystemModel> ModelOfSystemCode(LONG systemCode);

// Which parameter store an operation reaches: the device's store of one station and model, or
// the offline store of a model (its own values, never the device's).
struct StoreTarget {
    int type = 0;
    LONG station = 0;
    bool offline = false;
};

// How long the amplifier's adaptive filter tuning runs, in amplifier time (SetFilterTuningTime
// changes it).
inline constexpr double kFilterTuningMs = 3000.0;
// How often a run looks at the machine over its tuning time: each look that sees an oscillation
// puts notch 1 there, and the run watches on with it in place (a notch just above the resonance
// moves the ring towards it rather than stopping it).
inline constexpr int kFilterTuningLooks = 4;
// The adaptive filter tuning's detection level: an oscillation of the speed deviation smaller
// than this (single-sided peak amplitude, r/min) is no resonance to suppress.
inline constexpr double kFilterDetectRpm = 0.5;
// It looks for the resonance from this many times the speed loop's crossover frequency (VG2 over
// one plus GD2) up: below that the speed deviation is the loop's own following of the command.
inline constexpr double kFilterSearchFromCrossover = 2.0;
// How long the amplifier's vibration-suppression tuning must see the motor turn before it has
// measured the machine, in amplifier time (SetVibrationTuningTime changes it).
inline constexpr double kVibrationTuningMs = 2000.0;
// The vibration-suppression tuning finds a vibration when the machine's resonance is underdamped
// below this damping ratio and lies within the suppression's frequency range (VRF2's maximum).
inline constexpr double kVibrationDetectDamping = 0.2;

class SimulatedAmplifier {
public:
    // The process's amplifier, made on first use from the descriptions in ModelsFolder().
    static SimulatedAmplifier& Instance();
    // Forgets every value, fault and counter and reloads the descriptions (for tests).
    static void ResetInstance();
    // Whether the process's amplifier has been made.
    static bool InstanceExists();
    // The state file the process's amplifier keeps its stores in: $TWR_SVCOMM_STATE when it is
    // set (empty: none), else "svcomm_state.json" beside the registry store in the user's data
    // folder.
    static std::filesystem::path DefaultStateFile();

    explicit SimulatedAmplifier(std::map<int, ModelDescription> models, int modelType);
    ~SimulatedAmplifier();  // stops the device watch
    SimulatedAmplifier(const SimulatedAmplifier&) = delete;
    SimulatedAmplifier& operator=(const SimulatedAmplifier&) = delete;

    // The device's model (the one the last online Open named, or the one selected).
    const ModelDescription& Model() const;
    // The description of a model type; nullptr when there is none.
    const ModelDescription* FindModel(int type) const;
    // The extension units described beside the models (their "units" folder), by type code.
    void SetUnits(std::map<int, UnitDescription> units);
    const UnitDescription* FindUnit(int typeCode) const;
    // The option card the device reports: the model's "optionCard" until the control fits
    // another card (an empty text: none, reported as "----"); a reset takes the description's again.
    void FitOptionCard(std::optional<std::string> card);
    // The motor taken off the amplifier (true) or fitted again.
    void RemoveMotor(bool removed) { motorRemoved_.store(removed, std::memory_order_relaxed); }
    bool MotorRemoved() const { return motorRemoved_.load(std::memory_order_relaxed); }
    std::string OptionCard(const ModelDescription& model) const;
    // Selects the device's model (control): the links open at that moment answer as that model
    // from then on, as they do after a Reset. SV_BAD_ARGUMENT when no description has that type.
    LONG SelectModel(int type);
    // The model an online Open names becomes the device's; the other open links keep theirs.
    void SetDeviceModel(int type);
    // Counts the selections by the control and the resets.
    std::uint64_t ModelEpoch() const;

    // Control: device, link and faults.
    void PlugDevice();    // device event 1 to the registered sessions
    void UnplugDevice();  // device event 2 to the registered sessions; ends every open USB link
    bool DevicePlugged() const;
    // Counts the unplugs; a USB link opened before the last one is lost.
    std::uint64_t PlugEpoch() const;
    // Lets a person plug and unplug the device, raise and reset an alarm and drop the link while
    // a program runs: a thread reads the registry values of kDeviceWatchKey (HKEY_CURRENT_USER)
    // every interval and acts when it finds a text other than the one it read last (the first
    // text found counts as a change): "Device" plugs the device for "attached" and unplugs it
    // for "removed"; "Alarm" is an alarm text (ApplyAlarmText); "Link" drops the link for
    // "dropped". Other
    // texts are ignored. Instance() starts it with half a second when $TWR_SVCOMM_WATCH is "1".
    // A second call does nothing; the watch ends with the amplifier.
    void StartDeviceWatch(std::chrono::milliseconds interval);
    bool DeviceWatchRunning() const;
    void DropLink();  // calls on open links fail with SV_LINK_LOST until the link is reopened
    // Raises an alarm at a station (-1: the station the device answers first) with its detail
    // number (-1: the description's); an empty number resets the station's alarm. The alarm goes
    // in front of the station's history with the amplifier's clock time, and the station's
    // sampling monitor keeps its recording around the alarm for the alarm-time waveform.
    void RaiseAlarm(const std::string& no, LONG station = -1, int detail = -1);
    // An alarm as a person or the control names it: "[station:]number" raises the alarm number
    // at that station (without one, at the station the device answers first);
    // "[station:]none" or an empty number resets it (without a station, at every station).
    // False, changing nothing, for a station the device does not answer or a station that is
    // not a decimal number.
    bool ApplyAlarmText(const std::string& text, int detail = -1);
    // The station address the amplifier answers at: the device answers it alone. Until the
    // control sets or adds one, the device is the single amplifier at the station the program
    // is configured for (the saved "Station" setting of the user, else of the machine, else 0),
    // read again at every online Open.
    void SetStation(LONG address);
    void FollowConfiguredStation();
    // Adds a station the device answers (a second amplifier on the same link).
    void AddStation(LONG address);
    bool AnswersStation(LONG address) const;
    std::set<LONG> Stations() const;
    void SetSerialPort(LONG port);  // the serial port it is cabled to (0: any)
    // The system of the description ($TWR_SVCOMM_SYSTEM), read again by Reset; its stations are
    // the stations the device answers. Board() is its motion board.
    SimSystem System() const;
    // The special variant of a model of that type the described station at this
    // address is; null when it is none (or the models lack it).
    const ModelDescription* StationVariant(LONG address, int type) const;
    SimBoard Board() const;
    // Plays this system from now on (its stations become the ones the device answers; without
    // stations the device answers the configured station again).
    void UseSystem(SimSystem system);
    void SetBoardAxisAnswering(int axis, bool answering);  // a switched-off axis no longer answers
    // Switches station `number` (1 to 32) of the described system off or on again: while it is
    // off it answers nothing (its bit of System_GetAmplifierInfo is clear), and as a board's
    // axis it is missing from the board's map. Without a system: the station at address
    // number - 1.
    void SetStationAnswering(int number, bool answering);
    // Whether a link opened for this model reaches an amplifier at the address: with a described
    // system only where a station of that model answers; without one, wherever the device does.
    bool StationHasModel(LONG address, int type, int subKind) const;
    // The stations that answer now (switched-off ones left out).
    std::set<LONG> AnsweringStations() const;
    LONG SerialPort() const;
    int SessionCount() const;
    // One line per open link other than an offline one: its system code, connect type and the
    // route it was opened with (see LinkSession::OpenRecord).
    std::vector<std::string> OpenLinkRecords() const;
    // One line per open link other than an offline one: "system address folder", the address
    // of SetAccess and the text folder the link was last given (System_SetLangEX).
    std::vector<std::string> LinkTextFolders() const;
    void DelayCommand(const std::string& member, int milliseconds);
    // Every call of the member answers `code` (0 takes the refusal back), after `skip` more
    // calls answered as usual.
    void RefuseCommand(const std::string& member, LONG code, int skip = 0);
    // The refusal set for one raw frame (member "Generic_CommandData:" + command + data number),
    // else SV_OK.
    LONG RawFrameRefusal(const std::string& command, const std::string& dataNo);
    // A failing COM status the member answers with: after `skip` more calls answered as usual,
    // for `count` calls (-1: until taken back). A status >= 0 takes it back.
    void FailCommand(const std::string& member, LONG status, int skip, int count);
    // The COM status of one call of the member (0, or the failure set for it), counted. Answered
    // without the lock while no failure is set.
    [[gnu::always_inline]] LONG TakeCommandStatus(std::string_view member) {
        return mayFail_.load(std::memory_order_acquire) ? TakeSetStatus(member) : 0;
    }
    int CallCount(const std::string& member) const;
    void ResetCounts();
    // The device's stores are kept in this file across runs (empty: not kept). A file that
    // cannot be read is reported once on the standard error, set aside (".bad" appended) and
    // the stores start from the descriptions' initial values.
    LONG SetStateFile(const std::filesystem::path& file);
    std::filesystem::path StateFile() const;

    // Counts one call of a member and applies its delay; a refusal code, else SV_OK. A member of
    // the member table may come with its number (MemberNumber), which counts it without a look-up.
    // While no delay or refusal is set, a numbered call is only counted, without the lock.
    [[gnu::always_inline]] LONG Enter(std::string_view member, int number = -1) {
        if (number >= 0 && static_cast<std::size_t>(number) < memberSlots_) {
            memberCounts_[number].fetch_add(1);
            if (!mayHoldUp_.load(std::memory_order_acquire)) return SV_OK;
        }
        return EnterHeldUp(member, number);
    }
    // The number of a member of the member table (sv_members.def), -1 for another name.
    static int MemberNumber(std::string_view member);

    // Parameter stores (values as raw numbers). A commit to the device's store is in the state
    // file before it returns; while the servo is on, it leaves the parameters marked "servoOff"
    // as they are.
    std::optional<std::int64_t> Value(const StoreTarget& where, int group, int number) const;
    void Commit(const StoreTarget& where, int group, const std::map<int, std::int64_t>& values);
    // Sets a value of the device's model at the station it answers first, behind the program's
    // back (a value text of the parameter's kind, no range check); SV_OK or the refusal code.
    LONG PokeValue(int group, int number, const std::string& text);
    // The same at the station of an address, as the model that station is (the described
    // system's station number address + 1; without a system, the device's model).
    LONG PokeStationValue(LONG address, int group, int number, const std::string& text);

    // The tuning modes (tuning_modes.cpp). The mode digit of a station's tuning mode (ATU, the
    // last character of its text): 1 auto mode 1, 2 auto mode 2, 3 manual, 0 off; -1 for a model
    // without the parameter. In the two auto modes the amplifier sets PG1, PG2, VG2 and VIC itself
    // from RSP and GD2 by the level rule (kinemath/servo_rules.h) whenever one of them or the
    // mode changes, and a gain written then is replaced by the rule's.
    int TuningModeDigit(LONG station, int type) const;
    // Auto mode 1 takes the load-inertia estimate into GD2 (rounded to its decimals, within its
    // range) and the gains follow. False, changing nothing, in the other modes or when GD2 stays.
    bool TakeInertiaEstimate(LONG station, int type, double ratio);

    // Each station's servo-on input and input image (control), read by TestRun_GetSON and
    // TestRun_GetDIO of a link to that station. The forms without a station act on the station
    // the device answers first. A station's servo-on input is off until set, unless the servo is
    // on by default (a person's run: $TWR_SVCOMM_MOVE).
    void SetServoOn(bool on);
    bool ServoOn() const;
    void SetInputBits(LONG bits);
    LONG InputBits() const;
    // Each station's external synchronisation inputs (bit n: input n), all off until set.
    void SetSyncInputs(LONG address, LONG word);
    LONG SyncInputs(LONG address) const;
    void SetStationServoOn(LONG address, bool on);
    bool StationServoOn(LONG address) const;
    void SetStationInputBits(LONG address, LONG bits);
    LONG StationInputBits(LONG address) const;
    void SetServoOnByDefault(bool on);
    // The station's I/O state (io_state.cpp). An input pin (signal order) set on or off by hand
    // (off until set, kept over a power cycle; false for an index the model has not); the pins' states now, kind 1
    // inputs, 2 outputs, in signal order: an input is on when set, or when it carries servo-on
    // or a stroke end by the assignment in effect and that input is on; an output carries the
    // machine state of the function the assignment in effect gives it (a fixed pin its own).
    // The control-mode index the station runs: 0 position, 1 speed, 2 torque, from the lowest
    // digit of PA01 in effect (a mode that switches between two runs the first).
    bool SetInputPin(LONG station, LONG index, bool on);
    std::vector<bool> PinStates(LONG station, LONG kind);
    // The same for the pins of the extension unit of a type code, while its option card is the
    // fitted one (false, or no pins, otherwise): an input is on when set by hand or when it
    // carries servo-on or a stroke end by the unit's assignment in effect; an output carries the
    // machine state of the function the unit's assignment in effect gives it (two pins a parameter).
    bool SetUnitInputPin(LONG station, LONG unit, LONG index, bool on);
    // The extension unit's own parameters, group kUnitParamGroup of the raw parameter read, kept in
    // the station's store beside the model's (not in the model's description): number 10 the
    // fixed-name selection (a four-digit hexadecimal word, 0000 until written). Nullopt for
    // another number; SetUnitParameter answers SV_PARAM_NO_NUMBER or SV_PARAM_RANGE.
    static constexpr int kUnitParamGroup = 9;
    static constexpr int kUnitParamNumbers = 10;  // the group's size as Parameter_GetSize2 reports it
    std::optional<std::uint32_t> UnitParameter(LONG station, int number) const;
    LONG SetUnitParameter(LONG station, int number, std::uint32_t word);
    std::vector<bool> UnitPinStates(LONG station, LONG unit, LONG kind);
    // Whether an input pin whose assigned function has the symbol (first of its list) is on.
    bool InputFunctionOn(LONG station, const std::string& symbol);
    int ControlModeIndex(LONG station) const;
    // A pin text as a person writes it: "CN1-15 on" / "CN1-15 off" (designation as the pins
    // name it), with an optional "station:" prefix. False, changing nothing, for another text.
    bool ApplyInputText(const std::string& text);
    // The forced stop (EMG) and the stroke ends (LSP forward, LSN reverse) are normally closed
    // inputs: their pins are on in normal operation and go off while a person holds them open
    // (SetInputPin off, "CN1-42 off"; on closes them again); a function switched on by its
    // automatic-selection bit cannot be opened. Each station's stroke-end switch (one for both
    // ends, off until set) puts it at both ends at once. The station is at a stroke end when
    // that switch is on or a pin carrying LSP or LSN by the assignment in effect is open; in a
    // forced stop when a pin carrying EMG is open (the fixed EMG pin among them). The machine
    // then stops: a forced stop takes the servo off and raises the model's "forcedStop"
    // warning until the input is closed again; a stroke end takes the command of its
    // direction. The servo-on input (StationServoOn) is on when its switch or a pin set on by
    // hand carrying SON is on, or its automatic-selection bit is set.
    void SetStationStrokeEnd(LONG address, bool on);
    bool StationStrokeEnd(LONG address) const;
    bool StationStrokeEndAt(LONG address, bool forward) const;
    bool StationForcedStop(LONG address) const;
    static bool NormallyClosedInput(const std::string& symbol);
    // A servo-on text as a person writes it: "on" or "off", with an optional "station:" prefix
    // (without one, every station the device answers). False, changing nothing, for another text.
    bool ApplyServoOnText(const std::string& text);
    // A machine resonance as a person writes it: "<hz> <damping ratio>", both above 0 (every
    // station's machine, as SetMachineResonance). False, changing nothing, for another text.
    bool ApplyResonanceText(const std::string& text);
    // A load torque as a person writes it: a number in % of each station's rated torque ("0"
    // none), as MotionSim::SetLoadTorquePercent. False, changing nothing, for another text.
    bool ApplyLoadTorqueText(const std::string& text);
    // The self-diagnosis marks as a person writes them (self_diagnosis.cpp): words separated by
    // blanks, "in<bit>" and "out<bit>" pins failing their check, "extra" the extra item bad,
    // "cable" the diagnosis cable fitted; every mark not named is taken back ("none" or an empty
    // text: all). "stop" alone stops a running self-diagnosis and changes no mark. False,
    // changing nothing, for a word of another form.
    bool ApplyDiagnosisText(const std::string& text);

    // The model a station is: the described system's station's (its special variant when it is
    // one), else the device's.
    const ModelDescription& StationModel(LONG address) const;
    // The sub-kind a station works as: the described system's station's, else the sub-kind the
    // last online Open named (0 before one). It decides which words of the fully closed loop
    // govern the machine (sub-kind 2: the re variant's).
    int StationSubKind(LONG address) const;
    void SetDeviceSubKind(int subKind);
    // The value of a station's parameter the machine works with: a parameter that takes effect
    // at power-on ("restart") keeps the value it had at the last power-on until the station is
    // switched off and on again; any other is the value in the store.
    std::optional<std::int64_t> ValueInEffect(LONG station, int type, int group, int number) const;
    // Counts the changes that can move ValueInEffect, StationModel or StationSubKind: a
    // write to a store, a power-on, another model or system. A reader that keeps what it made
    // from them reads the count first and makes it again when the count has moved.
    std::uint64_t SettingsChanges() const {
        return settingsChanges_.load(std::memory_order_acquire) + stores_.Changes() + powerOn_.Changes();
    }
    // The value as last written (in the store), whether or not it has taken effect yet.
    std::optional<std::int64_t> ValueWritten(LONG station, int type, int group, int number) const;
    // Switches a station off and on again (-1: every station the device answers): the values of
    // the parameters that take effect at power-on are taken, every alarm of the station is
    // cleared (also one a reset cannot clear), the machine starts again at rest and the links to
    // the station answer as lost for the duration (kPowerCycleMs). False, doing nothing, for a
    // station the device does not answer. This is the one routine of what a power-on resets.
    bool PowerCycle(LONG address);
    // The station's life (life_data.cpp): its power-on time in whole hours (the time up to now
    // counted first), its number of power-ons, its absolute position (encoder pulses: the
    // machine's feedback position over the absolute offset; kept in the state file when it
    // moved) and its home position.
    LONG PowerOnHours(LONG station);
    LONG PowerOnCount(LONG station);
    std::int64_t AbsolutePosition(LONG station);
    std::int64_t HomePosition(LONG station);
    // Puts the absolute encoder at `pulses` where the machine stands now (kept like a move).
    void SetAbsolutePosition(LONG station, double pulses);
    // A power text as a person writes it: "cycle" cycles every station, "3:cycle" station 3;
    // "on" does nothing (a person writes it before the next cycle). False for other texts.
    bool ApplyPowerText(const std::string& text);
    // Whether a station may be within a power cycle (false until the first cycle).
    bool MayBePoweredOff() const { return powerCycled_.load(std::memory_order_acquire); }
    // Result bits Parameter_GetData2 answers for one parameter (control; 0 takes them back).
    void SetDataResult(int group, int number, LONG bits);
    LONG DataResult(int group, int number) const;
    // A parameter that keeps the amplifier's own value when it is written online (control; false
    // takes it back); the write succeeds.
    void KeepOwnValue(int group, int number, bool keep);
    // The number of parameters the amplifier reports for a group (control; -1: the model's), so a
    // test can make the amplifier differ from the definition file.
    void SetGroupSize(int group, int size);
    int GroupSize(int group, int modelSize) const;

    // The number of monitor items the amplifier reports (control; -1: the model's), so a test
    // can make the amplifier offer more or fewer items than its item file lists.
    void SetMonitorItemCount(int count);
    int MonitorItemCount() const;
    // The number of points Monitor_GetSize reports (control; -1: the monitor's own), so a test
    // can make the amplifier report an empty recording.
    void SetMonitorSize(int size);
    int MonitorSize() const;

    // The protected parameter area, opened and closed by the raw command "85" with the guard
    // word. It belongs to the amplifier: it stays as it is when a link closes or drops, as on an
    // amplifier nobody locked again.
    // Each station has its own area; the forms without a station act on the station the device
    // answers first.
    void SetProtectedAreaOpen(LONG station, bool open);
    bool ProtectedAreaOpen(LONG station) const;
    void SetProtectedAreaOpen(bool open) { SetProtectedAreaOpen(Station(), open); }
    bool ProtectedAreaOpen() const { return ProtectedAreaOpen(Station()); }
    // A fresh amplifier for the next test: the descriptions read again from ModelsFolder(), every
    // written value (every station's store and the offline store), alarm, fault, counter and
    // state forgotten, one station (0), the device attached again (an attached event to the
    // registered sessions when it was unplugged) and no state file. The sessions stay registered;
    // links opened before stay lost or open as they were.
    void Reset();

    // Identity and state read by the sessions.
    // The name of the station the device answers first.
    std::string AmplifierName() const;
    void SetAmplifierName(const std::string& name);
    // The name of the amplifier at `station`, named as its model's description says until a name
    // is written to it. A written name is part of the station's state: it is kept in the state
    // file's section "lifeData" with the station's other kept data.
    std::string AmplifierName(LONG station, const ModelDescription& model) const;
    void SetAmplifierName(LONG station, const std::string& name);
    // The name an offline link of a model keeps (the description's until one is written; for the
    // process only, like the offline parameter store).
    std::string OfflineAmplifierName(const ModelDescription& model) const;
    void SetOfflineAmplifierName(int modelType, const std::string& name);
    // The analog command inputs of each station (diagnosis_items.cpp): input 0 the speed command,
    // input 1 the torque command, each the voltage at its terminal (0 V at power-on). The speed
    // command also has the offset the amplifier takes off it (mV), the input as the amplifier
    // sees it (terminal less offset, mV) and the automatic offset adjustment, which sets the
    // offset so that the input reads 0 at the present voltage.
    static constexpr LONG kAnalogInputs = 2;
    void SetAnalogInput(LONG station, LONG input, double volts);
    double AnalogInputVolts(LONG station, LONG input) const;  // at the terminal; 0 for another input
    double AnalogInputMv(LONG station) const;
    double AnalogOffsetMv(LONG station) const;
    void AdjustAnalogOffset(LONG station);
    LONG Station() const;  // the station the device answers first
    bool LinkDropped(std::uint64_t openedAt) const;
    // The link check of an open link in one look: SV_LINK_LOST when the link was dropped since
    // `linkEpoch` or (for a USB link) the device unplugged since `plugEpoch`, SV_NO_STATION when
    // no amplifier answers at the station (a negative station: any), else SV_OK.
    LONG LinkState(std::uint64_t linkEpoch, std::uint64_t plugEpoch, bool usb, LONG station) const;
    [[gnu::always_inline]] bool AlarmPending(LONG station) const {
        return mayHaveAlarm_.load(std::memory_order_acquire) && AnyAlarmPending(station);
    }
    std::uint64_t LinkEpoch() const;
    std::string CurrentAlarm(LONG station) const;  // "" when none
    // Ends the station's adaptive filter tuning when it is due (a read of the amplifier sees it).
    void AdvanceTuningRuns(const StoreTarget& where);
    // Whether the station's adaptive filter tuning runs (its machine keeps the speed deviation).
    bool FilterTuningRunning(LONG station) const;
    // The amplifier time the adaptive filter tuning runs (0 or less: kFilterTuningMs).
    void SetFilterTuningTime(double ms);
    // The time of motion the vibration-suppression tuning needs (0 or less: kVibrationTuningMs).
    void SetVibrationTuningTime(double ms);
    // The reset of a station's alarm: SV_OK, also when none is pending; SV_ALARM_NOT_RESET,
    // leaving it pending, for an alarm whose description entry is not "resettable" (only a power
    // cycle clears it) or whose machine condition is still there.
    LONG ClearAlarm(LONG station);
    struct HistoryEntry {
        std::string no;
        std::string time;    // the amplifier's clock when it was raised, "hhhh:mm:ss"
        std::string detail;  // decimal text
    };
    // The station's history, newest first, at most the model's depth of entries.
    std::vector<HistoryEntry> History(LONG station) const;
    void ClearHistory(LONG station);
    // The amplifier's clock as the history records it: "hhhh:mm:ss" since power-on.
    std::string ClockText();
    static std::string ClockTextAt(double milliseconds);
    // Machine conditions (motion_sim.cpp, under the machine's lock): the station's overload or
    // overspeed raises the alarm of the model whose "cause" it is, at that clock time.
    // A pending alarm of the cause (a warning that stands only while its cause does) goes.
    void ClearCauseAlarm(LONG station, const std::string& cause);
    void RaiseCauseAlarm(LONG station, const std::string& cause, const std::string& timeText,
                         const MachineState& state);
    // Whether the condition of a cause is present now at the station (set by the machine).
    void SetCausePresent(LONG station, const std::string& cause, bool present);

    // The status display (Monitor_Read type 0): the value texts of the items top to top + size - 1
    // of the model's "monitorItems", taken now from the station's machine and counters; an empty
    // list when the range is not the model's.
    std::vector<std::string> StatusValues(LONG station, const ModelDescription& model, LONG top, LONG size);
    // The status display the station stored at its last alarm: every item's value text as the
    // status display showed it at the alarm instant, and the alarm's number. Before any alarm
    // every value is "0" and the number "FF". An alarm reset and a link close keep it.
    struct PreAlarmValues {
        std::string no = "FF";
        std::vector<std::string> values;
    };
    PreAlarmValues PreAlarm(LONG station, const ModelDescription& model) const;
    // Resets the held value of an item (a "count" starts again from 0, a "peak" forgets its
    // largest value); an item without one is left as it is. SV_BAD_ARGUMENT outside the list.
    LONG ClearHeldValue(LONG station, const ModelDescription& model, LONG index);
    // Control: sets the held value of an item of the station the device answers first to `value`
    // (in the item's unit). SV_BAD_ARGUMENT for an item without one.
    LONG SetHeldValue(LONG index, double value);

    // The alarm-time waveform (raw commands of the command table's block "12"; README.md): the
    // station's kept alarm, the transfer into its sampling buffer and its status.
    bool AlarmWaveCommand(LONG station, const ModelDescription& model, const std::string& command,
                          const std::string& dataNo, LONG inSize, const std::string& send, LONG outSize,
                          std::string& reply, LONG& result);
    // Control: 0 the transfer runs its ticks and ends with "0000"; 2 or 3 it ends with that status;
    // 1 it never ends.
    void SetAlarmWaveTransfer(LONG mode);

    // Point tables (point_table.cpp): each station's table per model type, the template where
    // nothing was written; positions and column 8 as whole numbers of units, shown with the
    // decimals of the scale parameter. Written points go into the state file's "pointTables".
    // Station -1 is the offline links' table, which no file keeps.
    using PointValues = std::array<std::int64_t, kPointColumns>;
    PointValues PointRow(LONG station, const ModelDescription& model, int point) const;
    void WritePoints(LONG station, const ModelDescription& model,
                     const std::map<std::pair<int, int>, std::int64_t>& cells);
    // The decimals of positions: the scale parameter's last hexadecimal digit is the list index
    // of kPointScales.
    int PointDecimals(const StoreTarget& where, const ModelDescription& model) const;
    // The warning bits a read of the cell answers: those set by the control, and 4 for column 8
    // while positioning mode 7 (which does not use it) is set.
    LONG PointWarning(const ModelDescription& model, int point, int column);
    // Control: a point's text at the station the device answers first, behind the program's back
    // (SV_BAD_ARGUMENT outside the table, the write's refusal code for a bad text); a cell's
    // warning bits (0 clears them); the raw write status "00"/"1E" held at "...1".
    LONG SetPointText(int point, int column, const std::string& text);
    void SetPointWarningBits(int point, int column, LONG bits);
    void HoldWriteStatus(bool hold);
    bool WriteStatusHeld() const;
    // The station refuses point-table and program writes now (the write status "...1"): held
    // by the control, or a positioning operation (test mode 2 or 5) runs there.
    bool PositioningWritesRefused(LONG station);

    // Positioning programs (program_store.cpp): each station keeps one block of 126 words per
    // model type (word 0 the marker 0x01000000, 1-120 the programs' words, 121-122 the start
    // bytes, 125 the checksum of words 0-124), an empty block where nothing was written. A
    // written block goes into the state file's "programBlocks"; station -1 is the offline links'.
    using ProgramWords = std::array<LONG, kProgramBlockWords>;
    ProgramWords Programs(LONG station, const ModelDescription& model) const;
    // Keeps a block that passes CheckProgramBlock (and the control's held words); the refusal
    // code otherwise.
    LONG WritePrograms(LONG station, const ModelDescription& model, const ProgramWords& block);
    // Control, at the station the device answers first: a block kept as it is given (to read
    // damaged ones); one word of the kept block changed (its checksum made to agree unless the
    // word is the checksum); a word every later write keeps changed the same way (-1 lets all go).
    void PlacePrograms(const ProgramWords& block);
    LONG SetProgramWord(int index, LONG word);
    LONG HoldProgramWord(int index, LONG word);

    void Register(LinkSession* s);
    void Unregister(LinkSession* s);

    // The machine, its clock and the sampling monitors (motion_sim.h); Motion().Reset() puts them
    // back as at power-on.
    MotionSim& Motion() { return *motion_; }
    // The memory images of the maintenance reads and writes (amp_memory.h).
    AmplifierMemory& Memory() { return memory_; }

private:
    // The slow paths of the per-call checks above, taken while something is set.
    LONG TakeSetStatus(std::string_view member);
    LONG EnterHeldUp(std::string_view member, int number);
    bool AnyAlarmPending(LONG station) const;

    // type -> group -> number -> raw value (only the values that differ from the initial ones
    // after a write are kept; the others read as the description's initial value)
    using Store = std::map<int, std::map<int, std::map<int, std::int64_t>>>;
    // The stations' stores, counting every access that could change them (any access to a
    // non-const one) for SettingsChanges.
    class CountedStores {
    public:
        using Map = std::map<LONG, Store>;
        std::uint64_t Changes() const { return changes_.load(std::memory_order_acquire); }
        Map::const_iterator find(LONG station) const { return map_.find(station); }
        Map::iterator find(LONG station) { return Changing().find(station); }
        Map::const_iterator begin() const { return map_.begin(); }
        Map::const_iterator end() const { return map_.end(); }
        Map::iterator begin() { return Changing().begin(); }
        Map::iterator end() { return map_.end(); }
        std::size_t count(LONG station) const { return map_.count(station); }
        bool empty() const { return map_.empty(); }
        Store& operator[](LONG station) { return Changing()[station]; }
        std::size_t erase(LONG station) { return Changing().erase(station); }
        void clear() { Changing().clear(); }

    private:
        Map& Changing() {
            changes_.fetch_add(1, std::memory_order_acq_rel);
            return map_;
        }
        Map map_;
        std::atomic<std::uint64_t> changes_{0};
    };
    // Another model, system or sub-kind: counted for SettingsChanges (under the lock).
    void SettingsChanged() { settingsChanges_.fetch_add(1, std::memory_order_acq_rel); }

    void FireDeviceEvent(LONG event);
    // The stations of a described system become the ones the device answers (under the lock).
    void AnswerSystemStations();
    void WatchDevice(std::chrono::milliseconds interval);
    // A value written to a station's store, which the state file takes.
    struct WrittenValue {
        LONG station;
        int type, group, number;
    };
    // The stored values of the station become the ones in effect at its power-on.
    void TakePowerOnValues(LONG station);
    bool StationServoOnLocked(LONG address) const;
    // The switches alone (SetStationServoOn, SetStationStrokeEnd), which drive the pins that carry
    // their functions; and whether a pin set on by hand or an automatic-selection bit switches on
    // an input function whose first symbol is one of `symbols` (io_state.cpp).
    bool ServoOnSwitchLocked(LONG address) const;
    bool StrokeEndSwitch(LONG address) const;
    bool InputFunctionSetLocked(LONG station, std::initializer_list<const char*> symbols) const;
    // Whether an automatic-selection bit switches the function on; whether a pin held open
    // carries the (normally closed) function and no automatic-selection bit holds it on.
    bool InputFunctionAutoOnLocked(LONG station, std::initializer_list<const char*> symbols) const;
    bool InputFunctionOpenedLocked(LONG station, std::initializer_list<const char*> symbols) const;
    void LoadState();
    void SaveState(const std::vector<WrittenValue>& written);
    // In an auto tuning mode the station's gains become the level rule's; the values it changed
    // are appended to `written` (under the lock).
    void ApplyTuningModeLocked(LONG station, int type, std::vector<WrittenValue>& written);
    // The amplifier's adaptive filter tuning (tuning_modes.cpp). A write of the start digit 1 into
    // FILT starts a run at `nowMs` while the servo is on; with the servo off the digit stays as it
    // was (`before`), so a read-back differs. Digits 0 and 2 are taken at once and end a run; the
    // others keep the "servoOff" rule. false: the value is not taken.
    bool TakeFilterTuningWriteLocked(LONG station, int type, const ParameterDef& p, std::int64_t& value,
                                     std::int64_t before, double nowMs);
    // Whether the station's run ends now: stopped by servo-off or an alarm, or its tuning time is up.
    bool FilterTuningDueLocked(LONG station, double nowMs) const;
    // Whether the station's run takes one of its looks before its end now: the next of its
    // kFilterTuningLooks equal parts of the tuning time has passed (the last look is at its end).
    bool FilterTuningLookDueLocked(LONG station, double nowMs) const;
    // The band the run looks for the resonance in (Hz), by NH1's range and the speed loop `gains`.
    std::pair<double, double> FilterSearchBandLocked(int type, double vg2, double gd2) const;
    // The run looks at what the machine showed since its last look, kFilterTuningLooks times. An
    // oscillation `found` at or above the detection level puts NH1 there and NHQ1's depth by its
    // size, and the run keeps watching with that notch in place; an oscillation that goes on
    // moves NH1 (and the depth) again. At its end, with digit 2, the notch of the looks that left
    // the weakest oscillation (or the end's own find when no look set one); digit 0 with the notch
    // as it was when nothing oscillated; stopped by servo-off or an alarm, digit 0. The changed
    // values go to `written`.
    void AdvanceFilterTuningLocked(LONG station, int type, double nowMs, const std::optional<Oscillation>& found,
                                   std::vector<WrittenValue>& written);
    // The amplifier's vibration-suppression tuning (tuning_modes.cpp). A write into VRFT: digit 1
    // with the servo on starts a run at `nowMs`; with the servo off the digit is stored as 0
    // (`raw` changed). Digits 0 and 2 are always taken and end a run.
    void TakeVibrationTuningWriteLocked(LONG station, std::int64_t& raw, double nowMs);
    // A running tuning counts the time since its last look while the motor turns; after the
    // tuning time of motion it ends with digit 2 and VRF1-VRF4 from the machine `plant`, or digit
    // 0 when the machine shows no vibration; servo-off or an alarm end it with digit 0.
    void AdvanceVibrationTuningLocked(LONG station, int type, double nowMs, bool turning, const PlantMotor& plant,
                                      std::vector<WrittenValue>& written);
    void AdoptState(const nlohmann::json& stations);
    void AdoptHistory(const nlohmann::json& histories, LONG except);
    // The status display each station stored at its last alarm (the section "preAlarm": station
    // -> {"no", "values"}), but the one of `except`.
    void AdoptPreAlarm(const nlohmann::json& stored, LONG except);
    // The history and the stored status display of the station into the state file.
    void SaveHistory(LONG station);
    void SetAsideUnreadableState();
    void AdoptPoints(const nlohmann::json& tables, LONG except);
    void SavePoints(LONG station);
    void KeepPrograms(LONG station, int type, const ProgramWords& block);
    void AdoptPrograms(const nlohmann::json& blocks, LONG except);
    void SavePrograms(LONG station);

    // The life of each station (life_data.cpp): its power-on time and count, and its absolute
    // encoder, kept in the state file's section "lifeData".
    struct LifeData {
        double powerOnMs = 0;  // amplifier time counted over the station's life
        LONG powerOns = 0;     // makings of the amplifier and power cycles
        double absolute = 0;   // the absolute position the file holds, encoder pulses
        double home = 0;       // the home position, encoder pulses
        std::string name;      // the amplifier name written to the station (empty: the description's)
        bool absoluteSaved = false;
    };
    // Under the file's lock: the section read again (the other processes' counts), `change`
    // applied to each station's entry, the section written back. Without a file: in memory.
    void UpdateLife(const std::vector<LONG>& stations, const std::function<void(LONG, LifeData&)>& change);
    void AdoptLife(const nlohmann::json& section);
    // Another model or system chosen (another amplifier): the names written go, in the file too.
    void ForgetNames();
    // A making of the amplifier: every answering station counts one more power-on; the absolute
    // encoder starts from the position kept.
    void CountMaking();
    // A power cycle of these stations, with the clock and their machines' feedback positions
    // just before it: the time counted, one more power-on, the absolute offset taking the
    // position the machine leaves.
    void CountPowerCycle(const std::vector<LONG>& stations, double nowMs, const std::map<LONG, double>& feedback);
    std::map<LONG, LifeData> life_;
    std::map<LONG, double> absoluteOffset_;  // station -> absolute position of the machine's 0
    double lifeCountedMs_ = 0;               // the amplifier time counted into the power-on times

    mutable std::recursive_mutex mutex_;
    std::map<int, ModelDescription> models_;
    std::map<int, UnitDescription> units_;
    std::optional<std::string> fittedCard_;
    std::atomic<bool> motorRemoved_{false};
    int modelType_ = 0;
    int deviceSubKind_ = 0;
    std::uint64_t modelEpoch_ = 0;
    CountedStores stores_;                                           // station -> the device's store
    Store offline_;                                                  // the offline links' store
    std::map<int, std::string> offlineNames_;                        // model type -> the offline links' name
    std::map<LONG, std::array<double, kAnalogInputs>> analogVolts_;  // station -> inputs at the terminal, V
    std::map<LONG, double> analogOffsetMv_;                          // station -> its offset setting, mV
    bool plugged_ = true;
    std::uint64_t plugEpoch_ = 0;
    std::uint64_t linkEpoch_ = 0;
    std::map<LONG, std::string> alarms_;  // station -> pending alarm number
    std::map<LONG, std::vector<HistoryEntry>> history_;
    std::map<LONG, std::set<std::string>> causes_;  // station -> machine conditions present now
    // Held values of the status display: station -> item position -> value base / peak.
    struct HeldValue {
        double base = 0;  // "count": the quantity at the last clear
        double peak = 0;  // "peak": the largest magnitude since the last clear
    };
    std::map<LONG, std::map<LONG, HeldValue>> held_;
    // The alarm-time waveform: station -> the kept alarm, and the transfer in progress.
    struct AlarmWave {
        std::string no;      // "" none kept
        std::string detail;  // decimal text
        bool transferring = false;
        int statusReads = 0;  // status reads since the transfer started
    };
    std::map<LONG, AlarmWave> alarmWaves_;
    LONG alarmWaveMode_ = 0;
    std::map<LONG, PreAlarmValues> preAlarm_;  // station -> the status display at its last alarm
    // An alarm of a station; `state` is the station's machine at the alarm instant (taken before
    // the amplifier's lock), stored with the status display's texts.
    void RaiseAlarmAt(const std::string& no, LONG station, int detail, const std::string& timeText,
                      const MachineState& state);
    // The station an alarm without one goes to (-1: the one the device answers first).
    LONG AlarmStation(LONG station) const;
    // The status display's texts of items top to top + size - 1 from this machine state (under
    // the amplifier's lock).
    std::vector<std::string> StatusTexts(LONG station, const ModelDescription& model, const MachineState& s, bool alarm,
                                         LONG top, LONG size);
    void RecordHistory(LONG station, const HistoryEntry& entry);
    std::set<LONG> stations_{0};
    std::set<LONG> switchedOff_;  // addresses of stations switched off by the control
    bool stationsSet_ = false;    // by the control: the configured station is no longer followed
    LONG serialPort_ = 0;
    SimSystem system_;
    std::map<std::string, int, std::less<>> delays_;
    struct Refusal {
        LONG code = 0;
        int skip = 0;  // calls still answered as usual
    };
    std::map<std::string, Refusal, std::less<>> refusals_;
    struct Failure {
        LONG status = 0;
        int skip = 0;
        int count = -1;
    };
    std::map<std::string, Failure, std::less<>> failures_;
    std::atomic<bool> mayFail_{false};  // false only while failures_ is empty
    // Calls by member name, looked up by the name's view (every call counts).
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> counts_;
    // Calls of the member table's members that came with their number, by that number.
    std::unique_ptr<std::atomic<int>[]> memberCounts_;
    std::size_t memberSlots_ = 0;  // the member table's length
    // False only while delays_ and refusals_ are empty: a call then neither waits nor is refused.
    std::atomic<bool> mayHoldUp_{false};
    mutable std::atomic<bool> mayHaveAlarm_{false};  // false only while alarms_ is empty
    std::filesystem::path stateFile_;
    bool saveFailureReported_ = false;
    bool stationKeyReported_ = false;  // a key that is not a station was reported
    std::set<LinkSession*> sessions_;
    // A station's adaptive filter tuning: its start, the looks it took before its end, the notch
    // it put in place (frequency, depth code), and the notch that left the weakest oscillation
    // with that oscillation's amplitude.
    struct FilterNotch {
        double hz = 0;
        int depth = 0;
        bool operator==(const FilterNotch&) const = default;
    };
    struct FilterRun {
        double startMs = 0;
        int looks = 0;
        std::optional<FilterNotch> notch, best;
        double bestLeft = 0;
    };
    std::map<LONG, FilterRun> filterTuningRuns_;
    double filterTuningMs_ = kFilterTuningMs;
    struct VibrationRun {
        double lastLookMs = 0;  // amplifier time of the run's last look at the motor
        double motionMs = 0;    // time of motion seen so far
    };
    std::map<LONG, VibrationRun> vibrationRuns_;  // station -> its vibration-suppression tuning
    double vibrationTuningMs_ = kVibrationTuningMs;
    std::map<LONG, bool> servoOn_;  // station -> servo-on input (servoOnDefault_ when not set)
    bool servoOnDefault_ = false;
    std::map<LONG, LONG> inputBits_;                                // station -> input image
    std::map<LONG, LONG> syncInputs_;                               // station -> synchronisation inputs
    std::map<LONG, bool> strokeEnd_;                                // station -> stroke-end inputs
    std::map<LONG, std::uint32_t> inputPins_;                       // station -> input pins set on, by signal index
    std::map<LONG, std::uint32_t> openedPins_;                      // station -> input pins held open, by signal index
    std::map<std::pair<LONG, int>, std::uint32_t> unitParams_;      // (station, number) -> the unit's own parameter
    std::map<std::pair<LONG, LONG>, std::uint32_t> unitInputPins_;  // (station, unit) -> the same for a unit
    CountedStores powerOn_;                                         // station -> its stored values at its last power-on
    std::atomic<std::uint64_t> settingsChanges_{0};
    std::atomic<bool> powerCycled_{false};
    std::map<int, LONG> dataResults_;  // (group << 16 | number) -> bits
    std::set<int> ownValues_;          // (group << 16 | number) of the parameters kept as they are
    std::map<int, int> groupSizes_;    // group -> reported size
    std::set<LONG> openAreas_;         // stations whose protected parameter area is open
    int monitorItemCount_ = -1;        // reported monitor items (-1: the model's)
    int monitorSize_ = -1;             // reported monitor size (-1: the monitor's)
    // station -> model type -> point -> values (points never written are the template's)
    std::map<LONG, std::map<int, std::map<int, PointValues>>> points_;
    AmplifierMemory memory_;
    std::map<std::pair<int, int>, LONG> pointBits_;  // (point, column) -> warning bits
    bool writeStatusHeld_ = false;
    // station -> model type -> its program block (never written: the empty block)
    std::map<LONG, std::map<int, ProgramWords>> programs_;
    std::map<int, LONG> heldProgramWords_;  // index -> the word every write keeps there
    std::unique_ptr<MotionSim> motion_;

    mutable std::mutex watchMutex_;  // guards watchStop_
    std::condition_variable watchWake_;
    bool watchStop_ = false;
    std::thread watchThread_;
};

// Where the device watch reads the device state.
inline constexpr const char* kDeviceWatchKey = "Software\\TWR\\SvCommServer";
inline constexpr const char* kDeviceWatchValue = "Device";
inline constexpr const char* kAlarmWatchValue = "Alarm";
inline constexpr const char* kLinkWatchValue = "Link";
inline constexpr const char* kPowerWatchValue = "Power";
inline constexpr const char* kServoOnWatchValue = "ServoOn";
inline constexpr const char* kResonanceWatchValue = "Resonance";
inline constexpr const char* kDiagnosisWatchValue = "Diagnosis";
inline constexpr const char* kInputWatchValue = "Input";
inline constexpr const char* kLoadTorqueWatchValue = "LoadTorque";
inline constexpr const char* kLoadEncoderWatchValue = "LoadEncoder";

// One server instance's view of the link.
// An amplifier name the amplifier keeps: four characters of "0"-"9", "A"-"F", "a"-"f", "-" and
// blank (a shorter name is sent filled with blanks); on type 25 the fourth is a blank.
bool IsAmplifierName(const std::string& name, int modelType);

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
    // What an open link was opened with: "system connectType", then for connect types 4 and 6
    // " route=" and the 28 numbers of the route record comma-separated and ";host=" its host
    // address, for connect type 5 " board=" the board unit of SetTarvixBoard. Empty when closed.
    std::string OpenRecord() const;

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
    // Delivers events queued for this thread; called at every entry into the server (no lock
    // while nothing is queued).
    [[gnu::always_inline]] void DeliverPending() {
        if (anyPending_.load()) DeliverQueued();
    }
    // Whether events are queued (for any thread); a call that finds none delivers none.
    bool AnyPending() const { return anyPending_.load(); }
    // From the amplifier (under its lock): queues the event when this session registered for it.
    // True when the calling thread is the registered one and should deliver it now; for another
    // thread the delivery is posted to that thread (twr::com::CoPostToThread), and without a
    // dispatcher it waits for that thread's next call.
    bool QueueDeviceEvent(LONG event);

    // The link check every amplifier operation starts with.
    LONG Ready() const;
    // The answer of an amplifier operation that ended with `result`: an operation that succeeded
    // on a station with an alarm pending answers SV_ALARM_PENDING (its work is done).
    [[gnu::always_inline]] LONG WithAlarm(LONG result) const {
        if (result < 0 || !open_ || connectType_ == CONNECT_OFFLINE) return result;
        return amp_.AlarmPending(Station()) ? SV_ALARM_PENDING : result;
    }
    // The model the link was opened for (the device's model before an Open) and its sub-kind.
    const ModelDescription& Model() const;
    int SubKind() const { return subKind_; }
    // The station the operations address: the temporary address, else the access address.
    LONG Station() const { return accessTmp_ >= 0 ? accessTmp_ : access_; }

    // Identity.
    LONG GetAmplifierName(std::string& name) const;
    LONG SetAmplifierName(const std::string& name);
    LONG GetAmplifierType(std::string& type) const;
    LONG GetServoMotorType(std::string& type, std::string& id) const;
    LONG GetOptionCardType(std::string& type) const;
    // The I/O signals: the amplifier's pins (unit 0) or those of the fitted extension unit of
    // that type code; kind 1 inputs, 2 outputs. The number of input (1) or output (2) functions.
    LONG GetDioSize2(LONG unit, LONG kind, LONG& size) const;
    LONG GetDioInfo2(LONG unit, LONG kind, LONG index, std::string& name) const;
    // The amplifier's own pins (Diagnosis_GetDioSize, Diagnosis_GetDioInfo): their count and
    // their designations in signal order.
    LONG GetDioSize(LONG kind, LONG& size) const;
    LONG GetDioInfo(LONG kind, LONG index, std::string& designation) const;
    // Diagnosis_Read takes a snapshot of the pins' states; Diagnosis_GetDioData answers pin
    // index of it (on: 1, as every truth the server hands out). Before a snapshot every pin is off.
    LONG ReadDio();
    LONG GetDioData(LONG kind, LONG index, LONG& state) const;
    // Diagnosis_Read2 and Diagnosis_GetDioData2: the same for unit 0 (the amplifier) or the
    // fitted extension unit of that type code (SV_UNIT_NOT_FITTED for another); before a
    // snapshot of the unit every pin is off.
    LONG ReadDio2(LONG unit);
    LONG GetDioData2(LONG unit, LONG kind, LONG index, LONG& state) const;
    LONG GetDeviceFuncSize(LONG kind, LONG& size) const;
    LONG GetAmplifierInfo(LONG& info) const;
    LONG GetPrintedBoardType(std::string& type) const;
    LONG GetENCVersion(std::string& version) const;
    LONG GetAmplifierModelCode(LONG* code32) const;
    LONG SetLangEX(const std::string& folder);
    const std::string& TextFolder() const { return langFolder_; }
    LONG Access() const { return access_; }
    LONG OpenedSystem() const { return openedSystem_; }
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

    // Monitor: the number of monitor items the amplifier offers.
    LONG GetMonitorDataSize(LONG& size) const;
    bool GroupCheck() const { return groupCheck_; }

    // Alarms and diagnosis.
    LONG GetAlarm(LONG alarmType, std::string& no, std::string& name, std::string& message) const;
    LONG GetHistorySize(SHORT& size) const;
    LONG GetAlarmHistory(LONG index, std::string& no, std::string& name, std::string& message, std::string& time,
                         std::string* detail) const;
    LONG ClearAlarm();
    LONG ClearHistory();
    LONG GetDiagnosisData(LONG index, std::string& text) const;
    // The fully closed loop's diagnosis flags (1 true, 0 false): 1 the loop is selected in the
    // selection word as written, 2 the position loop is closed on the load side now, 3 the
    // load-side encoder is plugged and of the kind the amplifier expects. SV_BAD_ARGUMENT for
    // another index; SV_NOT_SUPPORTED on a model without a load-side encoder.
    LONG GetFullClosedData(LONG index, LONG& flag) const;
    // The reasons why the motor does not turn (diagnosis_items.cpp): the size takes a snapshot of
    // the description's reasons whose condition holds now, in the list's order; a reason reads
    // the snapshot (SV_BAD_ARGUMENT outside it). An offline link's snapshot is a fresh
    // amplifier's: the reasons of the servo being off.
    LONG GetRotReasonSize(LONG& size);
    LONG GetRotReason(LONG index, std::string& text) const;
    // The self-diagnosis of the station's inputs and outputs (test mode 7; self_diagnosis.cpp):
    // the start (SV_DIAG_NOT_IN_MODE outside mode 7), its state (0 not running or finished, 1
    // running, 2 stopped) and the failed bits of the last finished run, kind 1 inputs, 2 outputs.
    LONG AmpDiagStart();
    LONG GetAmpDiagState(LONG& state) const;
    LONG GetAmpDiagResult(LONG kind, LONG& word) const;
    // The diagnosis status words of the raw commands (four hexadecimal digits): the inputs at
    // places 12 and up with the extra item, the inputs at places 0-11, the outputs at places
    // 0-11 of the detail pin table, and the start-screen word. False for another role.
    bool DiagnosisWord(const std::string& role, std::string& word) const;
    // Status word `index` of block "D5" (0 for D501) from the description's layout: each bit the
    // state of its signal now; 0 for a word the layout does not have (status_words.cpp).
    LONG StatusWord(int index) const;

    // Test run. The servo state (1 on, 0 off): the external servo-on input, or in a test mode the
    // test input word's request. GetDIO type 1 the test input word with the external input image,
    // type 2 the output word (the ready output at bit field 7). Each station's mode and words are
    // in motion_sim.h.
    LONG GetServoOn(LONG& on) const;
    LONG GetDIO(LONG type, LONG& data) const;
    LONG GetCurrentMode(LONG& mode) const;
    // The flag is true (1, as every truth the server hands out) while the external servo-on and
    // stroke-end inputs are off.
    LONG GetCurrentMode2(LONG& mode, LONG& flag) const;
    LONG SelectRunMode(LONG mode);
    LONG SetPermission(LONG mode, bool flag);
    LONG GetSONON(LONG& flag) const;
    // Forced output in test mode 4 (TestRun_GetDOSize/SetDO/GetDO with unit 0, the "2" forms with
    // the extension unit's type code): the outputs of the description's pins or of the fitted unit.
    LONG ForcedOutputCount(LONG unit, LONG& size) const;
    LONG SetForcedOutput(LONG unit, LONG index, bool on);
    LONG GetForcedOutput(LONG unit, LONG index, LONG& on) const;
    LONG GetMaxSpeed(LONG& speed) const;
    LONG GetMaxTC(LONG& timeConstant) const;
    LONG Refresh() const;
    LONG SetDI(LONG bits);
    // The JOG speed (r/min) and time constant (ms); SV_TEST_LIMIT above the description's maxima.
    LONG SetSpeed(LONG speed);
    LONG SetTC(LONG timeConstant);
    LONG GetPositionMode(LONG& mode) const;
    // PointTable_GetBlockSize: type 4096 the number of points.
    LONG GetBlockSize(LONG type, LONG& size) const;
    // A call of this link reached its station: the station's test mode stays on.
    void KeepTestAlive();

    // The status display: Monitor_Read type 0 takes the values of the items top to top + size - 1
    // now; Monitor_GetMonitorData gives one of them (SV_MONITOR_NOT_READ outside the last read,
    // SV_BAD_ARGUMENT outside the list); Monitor_MonitorDataClear resets an item's held value.
    LONG ReadStatus(LONG top, LONG size);
    LONG StatusData(LONG index, std::string& text) const;
    LONG ClearStatusData(LONG index);
    // The status display stored at the station's last alarm: its item count; Alarm_PreRead of data
    // type 1 takes the stored values of items top to top + size - 1 (SV_BAD_ARGUMENT for another
    // type or a range outside the list); Alarm_GetPreData gives one of them and the number of the
    // alarm it was stored at (SV_MONITOR_NOT_READ outside the last read).
    LONG PreAlarmSize(LONG& size) const;
    LONG ReadPreAlarm(LONG dataType, LONG top, LONG size);
    LONG PreAlarmData(LONG dataType, LONG index, std::string& value, std::string& alarmNo) const;

    // The point table: Read (a sum of block types) and Read2 (one type, points top to top + size -
    // 1) fetch blocks, GetBlockData hands one out with its warning bits; SetBlockData stages a
    // cell (index -1 with an empty text clears the type's staged cells) and Write commits them.
    LONG PointRead(LONG mask);
    LONG PointRead2(LONG type, LONG top, LONG size);
    LONG PointGetBlockData(LONG type, LONG index, std::string& text);
    LONG PointSetBlockData(LONG type, LONG index, const std::string& text);
    LONG PointWrite();

    // The positioning programs: the whole block of 126 words from start index 0 (another start
    // index or size is refused with SV_BAD_ARGUMENT). A write is refused while the write status
    // "00"/"1E" answers "...1", and for a block that is not one (CheckProgramBlock).
    LONG ProgramRead(LONG top, LONG size, LONG* words);
    LONG ProgramWrite(LONG top, LONG size, const LONG* words);

    // Raw commands ("85" protected area and group selection, "05" parameter read).
    LONG CommandData(const std::string& command, const std::string& dataNo, LONG inFrameSize,
                     const std::string& sendMsg, LONG outFrameSize, std::string& receive);

private:
    void DeliverQueued();
    const GroupDef* Group(LONG group) const;
    StoreTarget Target() const;
    // The group's size as the amplifier reports it.
    LONG SizeOf(LONG group, const GroupDef& g) const;
    void RegisterThread();

    SimulatedAmplifier& amp_;
    std::function<void(LONG)> eventSink_;
    bool open_ = false;
    LONG connectType_ = -1;
    std::uint64_t openedEpoch_ = 0;
    std::uint64_t openedPlugEpoch_ = 0;
    const ModelDescription* model_ = nullptr;  // set by Open; used while modelEpoch_ is current
    std::uint64_t modelEpoch_ = 0;
    int subKind_ = 0;
    std::set<LONG> prepared_;  // connect types whose settings were given
    LONG serialPort_ = 0;      // port of the last serial settings
    LONG boardUnit_ = -1;      // unit and head of the last board settings
    LONG boardHead_ = -1;
    std::optional<RouteSettings> route_;
    LONG tarvixUnit_ = -1;  // board unit of the last SetTarvixBoard
    LONG openedSystem_ = 0;
    bool boardLink_ = false;  // opened to the motion board itself (its own system code)
    std::optional<RouteSettings> openedRoute_;
    LONG openedTarvixUnit_ = -1;
    LONG access_ = 0;
    LONG accessTmp_ = -1;
    std::atomic<LONG> eventMask_{0};  // union of the registrations (read by the amplifier's thread)
    LONG mask1_ = 0, mask3_ = 0;
    std::map<LONG, LONG> mask2_;
    std::mutex pendingMutex_;  // guards eventThread_ and pending_
    std::thread::id eventThread_;
    std::deque<LONG> pending_;
    std::atomic<bool> anyPending_{false};                     // lets the delivery at every entry skip the lock
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // posted deliveries hold it weakly
    std::vector<std::string> rotReasons_;                     // the snapshot of the last GetRotReasonSize
    std::map<int, std::int64_t> readBuffer_;                  // (group << 16 | number) -> raw, of the last reads
    std::optional<LONG> writeGroup_;
    std::map<int, std::int64_t> staged_;
    bool groupCheck_ = false;
    std::string langFolder_;
    std::optional<int> selectedGroup_;
    std::optional<int> extraGroup_;             // the group the extra settings' group command selected
    std::vector<std::string> status_;           // the status display's values of the last read
    std::array<std::vector<bool>, 2> dio_;      // the pins' states of the last Diagnosis_Read
    LONG unitDioOf_ = 0;                        // the unit of the last Diagnosis_Read2 of a unit
    std::array<std::vector<bool>, 2> unitDio_;  // and its pins' states
    LONG statusTop_ = 0;
    std::vector<std::string> preAlarm_;  // the stored values of the last Alarm_PreRead
    std::string preAlarmNo_;             // the alarm they were stored at
    LONG preAlarmTop_ = 0;
    // Point blocks fetched: (column, point) -> text and warning bits; staged cells: (column,
    // point) -> value.
    std::map<std::pair<int, int>, std::pair<std::string, LONG>> pointBlocks_;
    std::map<std::pair<int, int>, std::int64_t> pointStaged_;
    LONG FetchPoints(int column, LONG first, LONG last);
};

}  // namespace twr::svcomm
