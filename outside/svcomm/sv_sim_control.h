// Control of the simulated amplifier for tests and scripts: an extra interface of SvCommServer.
#pragma once
#include "platform/com/com.h"
#include "platform/com/oleauto.h"

namespace twr::svcomm {

// Control of the simulated amplifier, for tests and scripts/run. Every SvCommServer object of a
// process reaches the same amplifier, so any instance controls it.
struct ISvSimControl : IUnknown {
    static constexpr IID kIid = twr::com::MakeGuid("{0C5E7B3A-4D21-4F8E-9A6B-2D7C1E58B940}");
    virtual HRESULT PlugDevice() = 0;    // device event 1 to the registered instances
    virtual HRESULT UnplugDevice() = 0;  // device event 2
    virtual HRESULT DropLink() = 0;      // open links answer 0x80010001 until reopened
    // Raises an alarm: "[station:]number" (without a station, at the one the device answers
    // first); "[station:]none" or "" resets it (without a station, at every station).
    // E_INVALIDARG for a station the device does not answer.
    virtual HRESULT RaiseAlarm(LPCOLESTR alarmNo) = 0;
    virtual HRESULT SetStation(LONG address) = 0;  // station address the amplifier answers at
    virtual HRESULT DelayCommand(LPCOLESTR member, LONG milliseconds) = 0;
    virtual HRESULT RefuseCommand(LPCOLESTR member, LONG resultCode) = 0;  // 0 takes it back
    virtual HRESULT GetCallCount(LPCOLESTR member, LONG* count) = 0;
    virtual HRESULT ResetCounts() = 0;
    virtual HRESULT SetStateFile(LPCOLESTR path) = 0;  // empty: written values are not kept
    virtual HRESULT SelectModel(LONG modelType) = 0;
    virtual HRESULT PumpEvents() = 0;  // delivers events queued for the calling thread
    // The serial port the amplifier is cabled to (0: any port); Open on another port finds no
    // amplifier (0x80010013).
    virtual HRESULT SetSerialPort(LONG port) = 0;
    virtual HRESULT GetSessionCount(LONG* count) = 0;  // server objects alive in the process
    // The servo state TestRun_GetSON reports (1 on); while it is on, parameters marked
    // "servoOff" keep their values when written.
    virtual HRESULT SetServoOn(LONG on) = 0;
    virtual HRESULT SetInputBits(LONG bits) = 0;  // the input image of TestRun_GetDIO(1)
    // Result bits Parameter_GetData2 answers for one parameter (0 takes them back).
    virtual HRESULT SetDataResult(LONG group, LONG number, LONG bits) = 0;
    // The number of parameters reported for a group (-1: the model's).
    virtual HRESULT SetGroupSize(LONG group, LONG size) = 0;
    // Sets a value behind the program's back (a value text of the parameter's kind).
    virtual HRESULT PokeParameter(LONG group, LONG number, LPCOLESTR value) = 0;
    // Whether the protected parameter area of the station the device answers first is open (1)
    // or closed (0).
    virtual HRESULT GetProtectedAreaOpen(LONG* open) = 0;
    // A fresh amplifier: the descriptions of ModelsFolder() read again (so a test's own
    // $TWR_MODELS_DIR), every value, fault, counter and state back at its start. E_FAIL when no
    // description can be read (the amplifier is then left as it was).
    virtual HRESULT ResetAmplifier() = 0;
    // The number of monitor items Monitor_GetMonitorDataSize reports (-1: the model's).
    virtual HRESULT SetMonitorItemCount(LONG count) = 0;
    // Adds a station the device answers besides those it answers already (each has its own
    // parameter store and alarm; SetStation leaves the one station given).
    virtual HRESULT AddStation(LONG address) = 0;
    // A failing COM status a member answers with, as when the server itself fails: after `skip`
    // more calls answered as usual, for `count` calls (-1: until taken back; a success status
    // takes it back). Failed calls are still counted.
    virtual HRESULT FailCommand(LPCOLESTR member, HRESULT status, LONG skip, LONG count) = 0;

    // The machine and its monitors (motion_sim.h).
    // Clock: stepped (1) moves only by AdvanceClock and by stepMs at every call into the server;
    // 0 follows real time (the default).
    virtual HRESULT SetClock(LONG stepped, double stepMs) = 0;
    virtual HRESULT AdvanceClock(double milliseconds) = 0;
    // The repeating move: forward by `distance` command pulses at `speedRpm` (motor speed), reached
    // in `accelMs`, dwell `dwellMs`, back, dwell. It runs while started and the servo is on.
    virtual HRESULT SetMoveProfile(double distance, double speedRpm, double accelMs, double dwellMs) = 0;
    virtual HRESULT StartMoveProfile(LONG on) = 0;
    virtual HRESULT SetLoadRatio(double ratio) = 0;  // the load's real inertia ratio
    // Motor at rest at position 0, clock and move back to their start, recordings in progress
    // dropped; the settings stay.
    virtual HRESULT RestartMotion() = 0;
    // 0 none; 1 the trigger never comes (state 1 stays); 2 a recording hangs in state 2; 3 it
    // hangs and every tenth state query answers 3.
    virtual HRESULT HoldMonitor(LONG hold) = 0;
    virtual HRESULT ForbidRecording(LONG forbid) = 0;  // the go-ahead query answers "1..." (forbidden)
    // Every call into the server since the last clear while the log was on (KeepCallLog), one
    // line each: Member(arguments).
    virtual HRESULT GetCallLog(BSTR* log) = 0;
    virtual HRESULT ClearCallLog() = 0;
    // Switches an axis of the described motion board off (0) or on again (1).
    virtual HRESULT SetBoardAxisAnswering(LONG axis, LONG on) = 0;
    // The open links other than offline ones, one line each: "system connectType", then
    // " route=" with the 28 numbers of the route record (comma-separated) and ";host=" its host
    // address for connect types 4 and 6, or " board=" with the board unit for connect type 5.
    virtual HRESULT GetOpenLinks(BSTR* links) = 0;
    // Plays the system of a description file (README.md) from now on, as $TWR_SVCOMM_SYSTEM does
    // at a reset; an empty path: no system. E_FAIL for a file that cannot be read or used (the
    // system is then left as it was).
    virtual HRESULT UseSystemDescription(LPCOLESTR path) = 0;
    // Switches station `station` (1 to 32) of the described system off (0) or on again (1): a
    // station that is off answers nothing and its bit of System_GetAmplifierInfo is clear.
    virtual HRESULT SetStationAnswering(LONG station, LONG on) = 0;
    // PokeParameter at the station of an address (0 to 31), as the model that station of the
    // described system is. E_INVALIDARG when no station is there or the value does not fit.
    virtual HRESULT PokeStationParameter(LONG address, LONG group, LONG number, LPCOLESTR value) = 0;
    // The text folder each open link other than an offline one was last given
    // (System_SetLangEX), one line each: "system address folder".
    virtual HRESULT GetLinkTextFolders(BSTR* folders) = 0;
    // Switches the call log on (1) or off (0). It is off at power-on and after ResetAmplifier, so
    // that calls cost no log line unless someone reads the log. 2 also names the station each call
    // reached: "[n] Member(arguments)", n the station's address + 1.
    virtual HRESULT KeepCallLog(LONG on) = 0;
    // The number of points Monitor_GetSize reports (-1: the monitor's own buffer), as an
    // amplifier that holds no recording reports 0.
    virtual HRESULT SetMonitorSize(LONG size) = 0;
    // Each station's own servo-on input, input image and move profile (SetServoOn, SetInputBits
    // and SetMoveProfile act on the station the device answers first). E_INVALIDARG for an
    // address outside 0 to 31.
    virtual HRESULT SetStationServoOn(LONG address, LONG on) = 0;
    virtual HRESULT SetStationInputBits(LONG address, LONG bits) = 0;
    virtual HRESULT SetStationMoveProfile(LONG address, double distance, double speedRpm, double accelMs,
                                          double dwellMs) = 0;
    // Switches the amplifier at a station off and on again (-1: every station): the parameters
    // that take effect at power-on take effect, every alarm is cleared, the machine starts at
    // rest, and the links to the station answer as lost for the duration of the cycle.
    // E_INVALIDARG for a station the device does not answer.
    virtual HRESULT PowerCycle(LONG address) = 0;
    // The status display's held value of item `index` of the station the device answers first, in
    // the item's unit (a cumulative count, a peak). E_INVALIDARG for an item without one.
    virtual HRESULT SetHeldValue(LONG index, double value) = 0;
    // RaiseAlarm with the detail number the history records (-1: the description's).
    virtual HRESULT RaiseAlarmDetail(LPCOLESTR alarmNo, LONG detail) = 0;
    // The alarm-time waveform's transfer: 0 it ends with "0000" after its status reads; 2 or 3 it
    // ends with that status; 1 it never ends.
    virtual HRESULT SetAlarmWaveTransfer(LONG mode) = 0;

    // Test operation (README.md). The stroke-end inputs of a station (on: TestRun_GetCurrentMode2
    // reports its flag false); the ready delay in ms (-1: each description's); the ready status
    // held at "0001" (1) or free (0); a station's test mode ended now (-1: every station); the
    // next mode switch answered as done without being done; the permission flag of
    // TestRun_SetPermission(3, ...) (1 true) and the test mode of a station; the point count of
    // PointTable_GetBlockSize(4096) and the positioning mode of TestRun_GetPositionMode (-1: the
    // description's). E_INVALIDARG for an address outside 0 to 31.
    virtual HRESULT SetStationStrokeEnd(LONG address, LONG on) = 0;
    virtual HRESULT SetReadyDelay(double ms) = 0;
    virtual HRESULT HoldReadyStatus(LONG hold) = 0;
    virtual HRESULT DropTestMode(LONG address) = 0;
    virtual HRESULT IgnoreNextModeSwitch() = 0;
    virtual HRESULT GetTestPermission(LONG address, LONG* flag) = 0;
    virtual HRESULT GetTestMode(LONG address, LONG* mode) = 0;
    virtual HRESULT SetPointCount(LONG count) = 0;
    virtual HRESULT SetPositionMode(LONG mode) = 0;
    // The point table (README.md): a point's text at the station the device answers first,
    // behind the program's back (E_INVALIDARG outside the table or for a text of another form);
    // the warning bits a read of a cell answers (1, 2, 4; 0 clears them); the raw write status
    // "00"/"1E" held at "0001" (1) or free (0).
    virtual HRESULT SetPointText(LONG point, LONG column, LPCOLESTR text) = 0;
    virtual HRESULT SetPointWarning(LONG point, LONG column, LONG bits) = 0;
    virtual HRESULT HoldWriteStatus(LONG hold) = 0;

    // The option card the amplifier reports (System_GetOptionCardType) and with it the extension
    // unit that answers the I/O signal requests: a card name, "" for none, null for the model's
    // own "optionCard" again.
    virtual HRESULT FitOptionCard(LPCOLESTR card) = 0;

    // The machine analyzer (README.md): every station's analyzer state held at 1, a stage that
    // never ends (0 frees it); the next stage answers 2 once it has recorded `point` points (-1
    // off).
    virtual HRESULT HoldAnalyzerState(LONG hold) = 0;
    virtual HRESULT FailAnalyzerAt(LONG point) = 0;

    // The self-diagnosis of test mode 7 (README.md): the pins of a direction (1 inputs, 2
    // outputs) with bit number `bit` (0 to 31) fail their check (1) or pass again (0); the extra
    // item of the status word reads bad (1) or good (0); a running self-diagnosis stops (its state
    // reads 2); the diagnosis cable is fitted (1: the start-screen word reads "0001") or not (0).
    // E_INVALIDARG for another direction or bit.
    virtual HRESULT MarkDiagnosisPin(LONG kind, LONG bit, LONG failed) = 0;
    virtual HRESULT MarkDiagnosisExtraItem(LONG bad) = 0;
    virtual HRESULT StopSelfDiagnosis() = 0;
    virtual HRESULT FitDiagnosisCable(LONG fitted) = 0;

    // The amplifier's memory (README.md): a byte at an address of the station the device answers
    // first, read or set behind the program's back (constant tables too). E_INVALIDARG for an
    // address no area of the model's memory map holds.
    virtual HRESULT GetMemoryByte(LONG address, LONG* value) = 0;
    virtual HRESULT SetMemoryByte(LONG address, LONG value) = 0;

    // One parameter keeps the amplifier's own value when it is written (1), as an amplifier keeps
    // a value it sets itself, whatever the servo state; the write itself succeeds. 0 takes it
    // back; ResetAmplifier forgets it.
    virtual HRESULT KeepOwnValue(LONG group, LONG number, LONG keep) = 0;

    // The positioning programs (README.md), at the station the device answers first: a block of
    // 126 words kept as it is given, unchecked (E_INVALIDARG for another count); one word of the
    // kept block changed now, its checksum (word 125) made to agree unless the word changed is
    // the checksum; a word that every block written from now on is kept with, changed the same
    // way (index -1 lets every held word go). E_INVALIDARG for an index outside 0 to 125.
    virtual HRESULT PlaceProgramBlock(LONG count, const LONG* words) = 0;
    virtual HRESULT SetProgramWord(LONG index, LONG word) = 0;
    virtual HRESULT HoldProgramWord(LONG index, LONG word) = 0;

    // RefuseCommand after `skip` more calls of the member answered as usual (a write refused in
    // its second group); 0 as the code takes it back, ResetAmplifier forgets it.
    virtual HRESULT RefuseCommandAfter(LPCOLESTR member, LONG resultCode, LONG skip) = 0;
    // An analog input at a station's terminal, in volts (0 V at power-on): input 0 the speed
    // command (diagnosis items 18 to 20 read it and its offset; the status monitor's source
    // "analogSpeedCommand"), input 1 the torque command (source "analogTorqueCommand").
    // E_INVALIDARG for another input or an address outside 0 to 31.
    virtual HRESULT SetAnalogInput(LONG address, LONG input, double volts) = 0;
    // Whether the protected parameter area of the station at `address` is open (1) or closed (0);
    // GetProtectedAreaOpen tells it of the station the device answers first.
    virtual HRESULT GetStationProtectedAreaOpen(LONG address, LONG* open) = 0;
    // One input pin of a station on (on not 0) or off: direction 1 (inputs), index in signal
    // order (Diagnosis_GetDioInfo). Off until set (a switch at the terminal: a power cycle keeps it; ResetAmplifier
    // forgets it); the watched value "Input" does the same. E_INVALIDARG for another direction, an index the model has
    // not or an address outside 0 to 31.
    virtual HRESULT SetInputPin(LONG address, LONG direction, LONG index, LONG on) = 0;
    // The absolute encoder of a station put at `pulses` encoder pulses where the machine stands
    // now (the revolutions are the whole revolutions in it, signed); the machine's moves go on
    // from there. E_INVALIDARG for an address outside 0 to 31.
    virtual HRESULT SetAbsolutePosition(LONG address, double pulses) = 0;
    // The motor taken off the amplifier (1: System_GetServoMotorType answers the ID "0", the
    // type text as before) or fitted again (0).
    virtual HRESULT RemoveMotor(LONG removed) = 0;
    // The external synchronisation inputs of the station at `address` (bit n: input n on; all
    // off at power-on, ResetAmplifier clears them), read through the synchronisation status
    // word of block "04". E_INVALIDARG for an address outside 0 to 31.
    virtual HRESULT SetSyncInputs(LONG address, LONG word) = 0;
    // The resonance of every station's machine on its coupling (Hz) and its damping ratio; a value
    // of 0 or less keeps the description's. ResetAmplifier goes back to the descriptions'.
    virtual HRESULT SetMachineResonance(double hz, double damping) = 0;
    // The time of motion (ms of amplifier time) the vibration-suppression tuning needs before it
    // ends; 0 or less: the standard 2000 ms. ResetAmplifier goes back to the standard.
    virtual HRESULT SetVibrationTuningTime(double ms) = 0;
    // One input pin of the fitted extension unit of type code `unit` at a station on (on not 0)
    // or off, index in the unit's signal order (Diagnosis_GetDioInfo2): as SetInputPin, and as the
    // watched value "Input" with the unit's designation. E_INVALIDARG for a unit whose card is not
    // fitted, an index the unit has not (or from 32) or an address outside 0 to 31.
    virtual HRESULT SetUnitInputPin(LONG address, LONG unit, LONG index, LONG on) = 0;
    // The amplifier time (ms) the adaptive filter tuning watches the machine before it ends; 0 or
    // less: the standard 3000 ms. ResetAmplifier goes back to the standard.
    virtual HRESULT SetFilterTuningTime(double ms) = 0;
    // A constant torque on every station's load (N m; 0 none; a positive torque acts against the
    // forward direction): the motor's loops reject it as their gains allow. It acts while the servo
    // is on (the brake holds the load otherwise); a power cycle keeps it, ResetAmplifier clears it.
    // The watched value "LoadTorque" does the same in % of each station's rated torque.
    virtual HRESULT SetLoadTorque(double newtonMetres) = 0;
    // The load-side encoder of the fully closed loop (a description's "fullyClosed"): its cable
    // unplugged (0) or plugged (1) at every station, as the watched value "LoadEncoder"
    // ("removed" / "attached") does; ResetAmplifier plugs it.
    virtual HRESULT SetLoadEncoderConnected(LONG connected) = 0;
    // The gain-search measurement of every station: 0 as it is, 1 a measurement that never ends
    // (the run status "2C"/"00" stays busy), 2 the run status answered with two characters only;
    // ResetAmplifier puts 0 back. A single raw frame is refused by RefuseCommand and
    // RefuseCommandAfter with the member name "Generic_CommandData:" followed by its command
    // code and data number ("Generic_CommandData:2C12").
    virtual HRESULT SetGainMeasureFault(LONG fault) = 0;

protected:
    ~ISvSimControl() = default;
};

}  // namespace twr::svcomm
