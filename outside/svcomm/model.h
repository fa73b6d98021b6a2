// Amplifier model descriptions (data/models/*.json): the identity of one amplifier model and its
// parameter groups, diagnosis items and alarms. The simulated amplifier and the data-file
// generator read the same descriptions.
#pragma once
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/svcomm/amp_memory.h"
#include "platform/wintypes.h"

namespace twr::svcomm {

// Value types reported with a parameter's value (0 is "no definition at this number").
constexpr LONG VALUE_TYPE_NONE = 0;
constexpr LONG VALUE_TYPE_DECIMAL = 1;
constexpr LONG VALUE_TYPE_HEX = 3;

// Bounds of the description's "decimals" and "digits" fields.
constexpr int kMaxDecimals = 9;
constexpr int kMaxDigits = 8;

struct ParameterDef {
    int number = 0;  // 1-based number within its group
    std::string symbol;
    std::string name;
    LONG valueType = VALUE_TYPE_DECIMAL;
    int decimals = 0;   // decimal parameters: digits after the point (0..kMaxDecimals)
    int digits = 4;     // hexadecimal parameters: digits shown (1..kMaxDigits)
    int wordBits = 24;  // width of the value in raw command replies (16 or 24)
    std::string unit;
    std::int64_t initial = 0;  // raw values (decimal scaled by 10^decimals)
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::vector<std::string> attributes;

    // Value text of a raw value: "-12.5" or "00AB".
    std::string Format(std::int64_t raw) const;
    // Raw value of a text (surrounding blanks allowed); nullopt when it is not a number of this
    // kind or does not fit a 64-bit raw value.
    std::optional<std::int64_t> Parse(const std::string& text) const;
};

struct GroupDef {
    int number = 0;    // 0 for PA, 1 for PB, ...
    std::string name;  // "PA"
    std::string title;
    int size = 0;  // numbers 1..size; numbers without a definition are reserved
    // A setting the amplifier keeps beside its parameter groups (the linear-encoder setting): it
    // answers single reads and writes, but reports no size for it, and no data file lists it.
    bool unlisted = false;
    std::vector<ParameterDef> parameters;

    const ParameterDef* Find(int number) const;
};

struct DiagnosisItem {
    int index = 0;
    std::string name;
    std::string value;
};

// One of the reasons the amplifier gives why its motor does not turn ("rotationReasons"): its
// number, its text as the amplifier sends it (trailing blanks and all) and the condition on the
// amplifier's state under which it holds.
enum class RotationCondition { ServoOff, NoCommand, StrokeEnd, TorqueLimitZero, Alarm, TestModeWithoutMove };
struct RotationReason {
    int number = 0;
    std::string text;
    RotationCondition condition = RotationCondition::ServoOff;
};

struct AlarmDef {
    std::string no;
    std::string name;
    std::string message;
    bool resettable = true;  // false: only switching the amplifier off and on clears it
    int detail = 1;          // the detail number the amplifier records with it in its history
    // The machine condition that raises it ("overload", "overspeed"); empty: only the control
    // raises it.
    std::string cause;
};

// A quantity the amplifier can report in its status monitor.
struct MonitorItemDef {
    std::string code;  // selection code, up to 3 characters
    std::string name;
    std::string unit;
    bool notCountedAtEnd = false;  // not counted when it stands at the end of the list
    // The quantity it shows: a MachineState name ("motorSpeed"), "stateCode" (the amplifier's
    // state), "absoluteTurns" / "absoluteInTurn" (the absolute encoder's multi-revolution counter
    // and position within one revolution, as the absolute-position data reads them), or empty:
    // the amplifier reports `constant`, for the reason `constantWhy` gives.
    std::string source;
    int decimals = 0;  // digits after the point of its value text
    // A held value that Monitor_MonitorDataClear resets: "count" (counted from the last clear),
    // "peak" (the largest magnitude since the last clear); empty: none.
    std::string hold;
    // What the program's special settings name it for: "stateCode", "gated"; empty: nothing.
    std::string role;
    // The value slot of the I/O function display that shows it (1-99); 0: none.
    int ioSlot = 0;
    // Without a source: the value the amplifier reports, and why the device reports a constant.
    double constant = 0;
    std::string constantWhy;
};

// The motor and its load ("motor" of a description): two masses joined by a spring with damping.
inline constexpr double kMaxSpeedDetectionMs = 0.8;

struct PlantMotor {
    double inertia = 0.37e-4;         // motor inertia, kg m^2
    double loadRatio = 7.0;           // the load's real inertia over the motor's
    double resonanceHz = 600.0;       // resonance of motor and load on their coupling
    double damping = 0.1;             // damping ratio of that resonance
    double coulombFriction = 0.05;    // N m
    double viscousFriction = 0.0002;  // N m per rad/s
    double ratedTorque = 1.3;         // N m
    double maxTorque = 3.8;           // N m
    double ratedSpeed = 3000.0;       // r/min
    double maxSpeed = 4500.0;         // r/min, the highest speed the motor is allowed
    int pulsesPerRev = 262144;        // encoder pulses per revolution
    double currentLagMs = 0.1;        // time constant of the current loop
    // How much later than one control period the speed loop sees the motor's speed (the encoder's
    // transfer and the speed detection's filtering), ms; rounded to whole control periods, at
    // most kMaxSpeedDetectionMs. With this lag and a lightly damped coupling, a speed-loop gain
    // far above the motor's own makes the loop ring just above the resonance.
    double speedDetectionMs = 0;
    double gravityTorque = 0;  // N m a vertical axis's load puts on the motor (0: horizontal)
    // The speed-torque characteristic (the motor table's row): the speed up to which the maximum
    // torque is available, the maximum and the continuous torque at the maximum speed (N m);
    // bend points 1 to 3 of the continuous boundary (bend1Speed 0: none); the additional
    // short-time limit (both 0: none); the row's flag; rated output (W), rated and no-load
    // current (A), which only the table holds.
    double bendSpeed = 4500.0;
    double maxTorqueAtMaxSpeed = 3.8;
    double ratedTorqueAtMaxSpeed = 1.3;
    double bend1Speed = 0, bend2Speed = 0, bend2Torque = 0, bend3Speed = 0, bend3Torque = 0;
    double extraMaxTorqueAtMaxSpeed = 0, extraBendSpeed = 0;
    int rowFlag = 0;
    double ratedOutput = 400, ratedCurrent = 2.6, noLoadCurrent = 0.9;
};

// The sampling monitor ("monitor" of a description).
struct MonitorDesc {
    double basePeriodMs = 0.444444;     // base period of the standard (serial) form
    double basePeriodUsbMs = 0.444444;  // base period of the USB (EX) form
    int bufferSize = 1024;              // points of a standard recording
    int largestRecord = 51200;          // most points of a USB recording
};

// One analog monitor signal. Its engineering value is its display value times levelFactor; the
// display value is the raw value times a / b. `source` names the quantity it samples.
struct AnalogSignal {
    int code = 0;
    std::string name, caption, unit, source;
    double levelFactor = 1.0;
    double a = 1.0, b = 1.0;
    double yScale = 0;            // value per division proposed for the signal
    std::vector<double> yScales;  // value-per-division choices
    std::vector<double> levels;   // trigger-level choices
    double c = 0, d = 0;          // lowest and highest trigger level over the level factor
};

// One record of a digital signal list (a blank record has an empty name and source).
struct DigitalSignal {
    int position = 0;  // record position in the list (0-based)
    std::string name;
    int code = 0;  // the record's decimal code field
    std::string source;
};

// One input or output pin of the amplifier or of an extension unit ("pins"), in signal order.
struct PinDef {
    std::string designation;  // "CN1-15": connector and pin
    std::string name;         // the signal's name
    int bit = 0;              // its bit in the input or output word
    int kind = 0;             // 0 assignable by parameter; 1-3 a fixed function
    std::string labelArray;   // kinds 1 and 2: the further label array of its display window
    int labelIndex = 0;       // and the index there
    std::string fixedCode;    // the function code text where the model fixes it (hexadecimal)
    // Outputs: the machine state a fixed pin carries ("ready", "inPosition", "zeroSpeed",
    // "alarm", a MachineState name; empty: the pin stays off). An assignable pin carries the
    // function its assignment parameter gives it (io_state.cpp).
    std::string state;
    // A unit's leading fixed pin: its names in the two name sets its selection parameter chooses
    // between ("fixedNames", at most 10 bytes each; empty when not given).
    std::string fixedName1, fixedName2;
};
struct PinList {
    std::vector<PinDef> inputs, outputs;
};

// One record of the amplifier diagnosis's pin tables ("diagnosisPins"), by place: the bit of its
// pins in the input and output words and the names of its input and output (empty: none).
struct DiagnosisPinRecord {
    int bit = 0;
    std::string input, output;
    bool operator==(const DiagnosisPinRecord&) const = default;
};
// The two pin tables of the diagnosis windows: the run window's and the detail window's. They do
// not depend on the amplifier type: every description carries the same.
struct DiagnosisPinTables {
    std::vector<DiagnosisPinRecord> run, detail;
    bool operator==(const DiagnosisPinTables&) const = default;
};
// Names of a diagnosis pin record: at most this many bytes.
inline constexpr std::size_t kDiagnosisPinNameBytes = 10;
// Places of a diagnosis pin table: at most this many records (places 0 to 19 have labels).
inline constexpr std::size_t kDiagnosisPinPlaces = 20;

// The command and I/O status words ("statusWords"), read with the raw commands of block "D5": word
// k answers entry k + 1 of the block. Each bit carries one signal of the amplifier at the read:
// a machine state ("servoOn", "ready", "inPosition", "zeroSpeed", "torqueLimit", "speedReached",
// "brake", "alarm"), "input:B" (bit B of the external input image), "testInput:F" (field F, 1 to
// 11, of the test input word) or "output:I" (output pin I of "pins", as driven).
struct StatusBitDef {
    int bit = 0;       // 0 to 31; the status window shows bits 0 to 15
    std::string key;   // short key, at most 5 characters
    std::string name;  // at most 16 characters
    std::string source;
};
struct StatusWordDef {
    std::string title;  // shown words: "X..." the left half, "R..." the right half
    std::vector<StatusBitDef> bits;
};
// Words of the status block: D501 to D510.
inline constexpr std::size_t kStatusWords = 10;

// One input or output function the amplifier offers ("ioFunctions").
struct IoFunctionDef {
    std::string code;     // two hexadecimal digits ("FF.." the output entry of no function)
    std::string symbols;  // the control modes' symbols, four, joined by three commas
    std::string name;
    int selection = 0;         // inputs: ordinal 1-4 of the automatic-selection parameter, 0 none
    int bit = 0;               // and the function's bit there
    std::string displayClass;  // "", "1" (not offered in the list) or "2" (left out)
    std::string state;         // outputs: the machine state that drives the function
};

// One entry of the model's communication command table ("commands").
struct CommandEntry {
    std::string key;      // "6101": block "61", entry 1 + number
    std::string command;  // two-character command code
    std::string dataNo;   // two-character data number
    std::string role;
    bool read = false;  // a query that answers data
    // The parameters a role works on, as (group name, number): "closedLoopExtraRead" names the
    // two words of the fully closed loop's extra settings.
    std::vector<std::pair<std::string, int>> parameters;
};

// Test operation ("testRun" of a description): the limits the amplifier reports and accepts, and
// the times of its test-operation modes.
struct TestRunDesc {
    LONG maxSpeed = 6000;            // r/min, TestRun_GetMaxSpeed
    LONG maxTimeConstant = 20000;    // ms, TestRun_GetMaxTC
    double keepAliveMs = 2000.0;     // modes 1, 2, 4, 5 end after this long without a call
    double readyDelayMs = 100.0;     // a servo-on request to the ready output
    bool servoOnAllowed = false;     // TestRun_GetSONON: a test may start with the servo-on input on
    LONG positionMode = 6;           // TestRun_GetPositionMode
    double diagnosisHoldMs = 10000;  // mode 7 ends this long after its entry or its last result read
};

struct ModelDescription {
    int type = 0;
    int subKind = 0;
    std::string generation;
    std::string amplifierType;
    std::string name;
    std::string defaultAmplifierName;
    std::string motorType;
    std::string motorId;
    std::string optionCard;
    std::string printedBoardType;
    std::string encoderVersion;
    std::string langFolder;
    std::vector<LONG> modelCode;  // 32 words
    LONG usbDriverVersion = 0;
    // The amplifier's serial number, manufacture date and sub-processor software version.
    std::string serialNumber, manufactureDate, subProcessorVersion;
    // The name of the amplifier's program ROM (raw read "romName", up to 16 characters).
    std::string romName;
    std::string guardWord;  // guard word of the protected parameter area
    std::vector<DiagnosisItem> diagnosis;
    std::vector<RotationReason> rotationReasons;
    std::vector<AlarmDef> alarms;
    int alarmHistoryDepth = 16;  // places of the alarm history
    std::vector<GroupDef> groups;
    std::vector<MonitorItemDef> monitorItems;
    std::map<int, std::string> subKindTypes;  // type texts of further sub-kinds ("variants")
    PlantMotor motor;
    MonitorDesc monitor;
    std::vector<AnalogSignal> analogSignals;  // the amplifier's analog list, in list order
    std::vector<DigitalSignal> digitalList1, digitalList2;
    std::vector<CommandEntry> commands;
    // The bit numbers of the test input and output words (fields 1 to 11), the point table's
    // number of points and the test operation's limits and times.
    std::array<int, 11> testSignalBits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    LONG pointCount = 8;
    // The point table's data columns (7, or 8) and the scale parameter (group and number) whose
    // last hexadecimal digit is the position scale's list index.
    int pointColumns = 7;
    int stmGroup = 0;
    int stmNumber = 1;
    TestRunDesc testRun;
    // A special variant: the number of its data set (0 for a standard model).
    int special = 0;
    // The amplifier's input and output pins, its input and output functions.
    PinList pins;
    std::vector<IoFunctionDef> inputFunctions, outputFunctions;
    // The device-assignment parameters ("deviceParams"): the input range (the k-th assignable
    // input pin has parameter first + k, type 25 first + 2k), the output range, the
    // automatic-selection range, then the extension units' two ranges.
    struct DeviceParamRange {
        std::string group;  // "PD"
        int first = 0, last = 0;
    };
    std::vector<DeviceParamRange> deviceParams;
    // The diagnosis windows' pin tables (the same in every description).
    DiagnosisPinTables diagnosisPins;
    std::vector<StatusWordDef> statusWords;  // at most kStatusWords
    // The memory the maintenance reads and writes reach ("memory").
    MemoryMap memory;
    // The load-side encoder of the fully closed loop ("fullyClosed"): its kind (a code of the
    // choice list "fctpls.dat", which the selection word's digit 2 must name), its pulses per
    // load revolution and its direction as mounted (+1 or -1). Absent: no load-side encoder.
    struct LoadEncoderDef {
        bool present = false;
        int kind = 0;
        double pulsesPerRev = 1048576;
        int direction = 1;
    } loadEncoder;

    const AnalogSignal* FindAnalog(int code) const;
    const CommandEntry* FindCommand(const std::string& key) const;
    // The entry of a role whose command code and data number are these (case ignored); null when none.
    const CommandEntry* FindRole(const std::string& role, const std::string& command, const std::string& dataNo) const;
    const GroupDef* FindGroup(int number) const;
    // The type text an amplifier of this sub-kind reports (the model's own when it has none).
    const std::string& AmplifierTypeOf(int subKind) const;
    const DiagnosisItem* FindDiagnosis(int index) const;
    const AlarmDef* FindAlarm(const std::string& no) const;
};

struct ModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An extension unit ("units" subfolder of the descriptions): its type code, the option card the
// amplifier reports while it is fitted, and its input and output pins.
// A monitor item the extension-unit display shows: its code in the models' monitor item list and
// the display slot (1-5).
struct UnitMonitorItem {
    std::string code;
    int slot = 0;
};
struct UnitDescription {
    int typeCode = 0;
    std::string optionCard;
    PinList pins;
    std::vector<UnitMonitorItem> monitorItems;
};
// Every *.json unit description of a folder by type code (none when the folder is missing);
// throws ModelError for a broken file or a type code given twice.
std::map<int, UnitDescription> LoadUnitFolder(const std::filesystem::path& folder);

// Reads one description; throws ModelError naming the file and the fault.
ModelDescription LoadModelDescription(const std::filesystem::path& file);
// Every *.json description of a folder, by model type (the first file of a type wins, in name order),
// and the special variants of its subfolder "special" by SpecialModelKey(number).
std::map<int, ModelDescription> LoadModelFolder(const std::filesystem::path& folder);

// The key of a special variant among the models: above every model type.
constexpr int kSpecialModelKeyBase = 1000;
inline int SpecialModelKey(int number) { return kSpecialModelKeyBase + number; }

// Folder of the descriptions: $TWR_MODELS_DIR; else "models" in the installation's data folder
// (the SystemFilePath installation value) when it exists; else data/models of the source tree.
std::filesystem::path ModelsFolder();

}  // namespace twr::svcomm
