// The description of a simulated inverter model (data/inverters/<model>.json): its parameters
// with their ranges, initial values and attributes, which parameters hold the communication and
// drive settings, its load, monitors, refusal codes, parameter clear, and the words and ids the
// inverter configuration key carries. data/inverters/README.md describes the file.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace twr::invsim {

enum class ParameterKind {
    Plain,              // 0-200, 232-899, 940-999
    ProgramStep,        // 201-230: direction, frequency, time
    StepTimeUnit,       // 231
    MeterCalibration,   // 900-901
    AnalogCalibration,  // 902-939: offset or gain of an analog input
};

// The kind a parameter number has.
ParameterKind KindOfNumber(int number);

struct ParameterSpec {
    int number = 0;
    ParameterKind kind = ParameterKind::Plain;
    // The value's range and initial value (for a program step: of its frequency; for an analog
    // calibration: of its offset or gain value), in units of the last decimal place.
    std::uint32_t min = 0;
    std::uint32_t max = 0xFFFFFF;
    std::uint32_t initial = 0;
    int decimals = 0;                // the attribute's decimal point (0-7)
    int unit = 0;                    // the attribute's unit code (0-31)
    int group = 0;                   // the parameter group a clear type may reset
    bool stoppedOnly = false;        // written only while the drive is stopped
    int protectedLevel = 0;          // 0, or the access level (2, 3) that must be released to write it
    int analogInput = 0;             // an analog calibration: the analog input it calibrates
    std::uint32_t initialPoint = 0;  // an analog calibration: its analog point (0.1 % of full scale)
};

// The parameters that hold the inverter's communication settings (numbers; -1 when absent).
// Values: station 0-31; rate in 100 baud; data bits 7 or 8; parity 0 none, 1 odd, 2 even; stop
// bits 1 or 2; wait 9999 for a wait digit in the frame, else a fixed wait in ms; terminator 0
// none, 1 CR, 2 CR LF.
struct CommunicationParameters {
    int station = -1, rate = -1, dataBits = -1, parity = -1, stopBits = -1, wait = -1, terminator = -1;
};
inline constexpr std::uint32_t kWaitDigitInFrame = 9999;

// The parameters that set the drive (numbers, their values read with their decimals).
struct DriveParameters {
    int maxFrequency = -1, minFrequency = -1;          // Hz
    int accelerationTime = -1, decelerationTime = -1;  // s from 0 to the reference frequency
    int referenceFrequency = -1;                       // Hz
    int baseFrequency = -1;                            // Hz: the V/f line reaches the rated voltage here
    int ratedVoltage = -1;                             // V
    int ratedCurrent = -1;                             // A
};

// The load: the output current is the rated current times (noLoadCurrent + accelerationCurrent x
// the ramp rate / the reference frequency per second); above tripCurrent times the rated current
// the inverter trips with overcurrentCode.
struct LoadSpec {
    double noLoadCurrent = 0.3;
    double accelerationCurrent = 1.0;
    double tripCurrent = 2.0;
    int overcurrentCode = 0x10;
};

// What a monitor type shows.
enum class MonitorQuantity {
    OutputFrequency,
    OutputCurrent,
    OutputVoltage,
    SetFrequency,
    InputTerminals,
    OutputTerminals,
    FaultCode
};
struct MonitorSpec {
    int type = 0;  // 0-255
    MonitorQuantity quantity = MonitorQuantity::OutputFrequency;
    int unit = 0;
    int decimals = 0;
};

// The refusal (NAK) codes.
struct RefusalCodes {
    int sum = 1, format = 2, commandNotFound = 4, dataRange = 10, mode = 11, protect = 12;
};

struct InverterDescription {
    std::string model;
    std::map<int, ParameterSpec> parameters;  // by number, 0-999
    CommunicationParameters communication;
    DriveParameters drive;
    LoadSpec load;
    std::vector<MonitorSpec> monitors;
    int autoTuningStatus = 0;
    // Function groups: group number -> the parameter numbers in it; none when empty.
    std::map<int, std::set<int>> functionGroups;
    int eepromWords = 256;  // the EEPROM word area: addresses 0 to eepromWords - 1
    RefusalCodes refusals;
    int stepTimeUnitCode = 0;         // the unit code of the step time (parameter 231)
    bool analogMonitorExtra = false;  // the analog monitor answer carries 4 more characters
    int analogInputs = 1;
    int analogUnitCode = 0;  // the unit code of an analog input's value (0.1 % of full scale)

    // Parameter clear: the word of each type and the groups each type resets.
    std::array<std::uint16_t, 3> paramClearWords{};
    std::array<std::set<int>, 3> clearGroups;
    // Words and ids of the later operations, carried to the configuration key.
    std::array<std::uint16_t, 2> netParamClearWords{};
    std::uint16_t resetWord = 0, errorHistoryResetWord = 0;
    std::uint16_t level2Command = 0, level2Word = 0, level3Command = 0, level3Word = 0;
    std::uint16_t bufferingStartWord = 0, bufferingStopWord = 0;
    std::uint16_t usbVendorId = 0, usbProductId = 0;
    std::string usbIdentity;        // the identity text the USB station probe answers (40 characters)
    int usbUnknownCommandCode = 1;  // the code of the USB-only error answer to an unknown command
    int modelCode = 0, capacityCode = 0, voltageCode = 0;
    std::string version;
    char region = 'A';
    char subNumber = '0';  // the version's sub-number
    std::vector<std::string> optionTexts;

    const ParameterSpec* Parameter(int number) const;
};

// Reads a description file. Throws std::runtime_error naming the file and the fault.
InverterDescription LoadInverterDescription(const std::string& path);
// The folder of the descriptions in the source tree.
std::string SourceInverterDescriptionDir();

}  // namespace twr::invsim
