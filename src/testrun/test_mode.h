// The test-operation mode protocol the test windows share: entering a test mode with its checks
// and consent, keeping it from a window's poll, leaving it, the consent question, the
// four-character command words and the input-signal option. Every amplifier call goes through
// the typed calls on CurrentComm (the board's commands on BoardComm), every failing result to the
// result checker. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::testrun {

// The test-operation modes of TestRun_SelectRunMode.
namespace TestRunMode {
constexpr std::int32_t Normal = 0;
constexpr std::int32_t Jog = 1;
constexpr std::int32_t Positioning = 2;
constexpr std::int32_t MotorLess = 3;
constexpr std::int32_t ForcedOutput = 4;
constexpr std::int32_t StepFeed = 5;
constexpr std::int32_t Analyzer = 6;
constexpr std::int32_t Diagnosis = 7;
}  // namespace TestRunMode

// The positioning mode read when the step-feed window enters on amplifier type 25.
extern std::int32_t PositionMode;

// Enters `mode` for the window `windowName` ("jogope_frm", "posope_frm", "prgope_frm",
// "stepsend_frm", "macana_frm"): 0 entered (entered 1, the maxima read, CurrentTestMode the mode
// read back), -1 refused after its message. checkGroup / checkNumber: the parameter checked on
// amplifier type 20. hostCommands: in host-start mode 2, entry 0 the board's test-state read and
// entry 1 its arming write (command-table entries "cc dd").
std::int16_t EnterTestMode(const std::string& windowName, const std::string& checkGroup, const std::string& checkNumber,
                           std::int16_t& entered, std::int32_t& maxSpeed, std::int32_t& maxTimeConstant,
                           std::int32_t mode, std::int16_t& servoOnAtEntry,
                           const std::vector<std::string>& hostCommands);

// Back to normal operation: permission 3 given, mode 0, the mode read back into CurrentTestMode.
// The first failing call is reported and ends it.
void LeaveTestMode();

// One poll of a test window (testKind 1 JOG, 2 positioning, 3 program operation, 5 step feed):
// keeps the mode alive and reads the window's status entry into statusText (not for kind 3).
// 0 while all is well; -1 when the window must close, with closeRequested 1 when the close is not
// a lost link (the amplifier left the mode, or reported an alarm).
std::int16_t RefreshTestMode(std::int16_t testKind, std::string& statusText, const std::string& statusCommand,
                             std::int16_t& closeRequested);

// The amplifier's test-mode watchdog fed while a modal box of a test window is open: while a
// scope lives, the hook keepTestModeAlive runs KeepTestModeAliveTick behind the box, as a
// window's poll would. Scopes nest; the last one to end stops it.
class TestModeKeepAlive {
public:
    TestModeKeepAlive();
    ~TestModeKeepAlive();
    TestModeKeepAlive(const TestModeKeepAlive&) = delete;
    TestModeKeepAlive& operator=(const TestModeKeepAlive&) = delete;
};
// One call that reaches the amplifier in its test mode; its result is left to the window's poll.
void KeepTestModeAliveTick();

// The consent question "0086": 1 OK, 2 Cancel.
std::int16_t ConfirmTestStart();

// Sends a four-character command word ("GO  ", "CLR ", "STOP"); true when it was accepted.
bool SendTestCommandWord(const std::string& word, const std::string& commandCode, const std::string& dataNumber);

// Applies the input-signal option after its check box changed (released 1: cleared, 0: checked).
// commands: entry 0 reads the eight-digit status word, entry 1 writes it. False after a failure.
bool ApplyTestInputOption(std::int16_t released, const std::vector<std::string>& commands);

// The command code and data number of a command-table entry ("cc dd").
std::string EntryCommand(const std::string& entry);
std::string EntryDataNumber(const std::string& entry);

void ResetTestMode();

}  // namespace twr::testrun
