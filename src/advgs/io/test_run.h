// The amplifier side of the on-line gain search: the raw commands of the test-operation moves
// (HeaTestRunCommands), the move set-up, the wait for the end of a move and the values the
// amplifier measured on it; the checks before a run, the load-inertia-ratio monitor, the
// hand-over of a measurement the wizard asked for, and the upkeep of the per-result judgements.
// Every call goes through CurrentComm; a call that fails is handed to the result checker (empty
// caller text, keep-online 0) and the operation answers false, later commands of it unsent. A
// run-time error makes an operation false without a message, except SetTestMode and
// ReadEvaluationValues, which raise it (VbError) to their caller. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "advgs/records/hea_records.h"
#include "platform/wintypes.h"

namespace twr::advgs {

// One raw command: command code, data number, send size, send text (empty where the operation
// supplies it), receive size.
struct HeaTestRunCommand {
    const char* Command;
    const char* DataNo;
    LONG SendSize;
    const char* SendText;
    LONG ReceiveSize;
};
enum HeaTestRunCommandIndex : std::size_t {
    kTestModeOn,        // "AC"/"00" with the command guard word
    kTestModeOff,       // "AC"/"00" "0000"
    kOperationPattern,  // "AC"/"01" "0000" forward, "0001" reverse, "0002" both in turn
    kMoveWord,          // "AC"/"02": the least travel of a measured move, encoder pulses
    kDwellWord,         // "AC"/"03": the observing time after the command, ms
    kMoveOption,        // "AC"/"05" "0000"
    kRunStatus,         // "2C"/"00": fourth digit 0 when the move has ended
    kSettlingTime,      // "2C"/"11": ms
    kInPosBreak,        // "2C"/"12": fourth digit
    kOvershoot,         // "2C"/"13": encoder pulses
    kTestRunCommandCount
};
extern const std::array<HeaTestRunCommand, kTestRunCommandCount> HeaTestRunCommands;

// The four upper-case hexadecimal digits of a number's low sixteen bits ("0000" + Hex, last four).
std::string TestRunDataWord(std::int64_t value);

// Mode 0 switches the test operation on (the guard word), 1 off. True when the amplifier took it.
bool SetTestMode(std::int16_t mode);
// The operation pattern of the next move: 0 forward, 1 reverse, 2 alternating.
bool SetOperationPattern(std::int16_t pattern);
// Online only ("0221" otherwise, nothing sent): the servo-on and input reads, the encoder
// resolution (`encoderText`), the move word Int(E x 200 / 8192) x 26, the dwell word
// Int(30000 / PG1) kept within 100..3000, "AC"/"05", then the row written with read-back. False
// when a step failed, when PG1 is not a usable number (after "AC"/"02", no message), and when
// the row lacks its group, number or value (after all commands, nothing written).
bool SetupTestRunMove(const std::string& pg1Text, const HeaParamRow& row, std::string& encoderText);
// done := -1 when the status word's fourth digit is 0 (the move has ended), else 0. False when
// the status could not be read, or came back shorter than four characters.
bool PollRunStatus(std::int16_t& done);

// What the amplifier measured on the last move.
struct RunEvaluation {
    double SettlingTime = 0.0;  // s (the amplifier's ms / 1000)
    double InPosBreak = 0.0;    // the fourth digit of the answer, 0 to 15
    double Overshoot = 0.0;     // encoder pulses
};
// The values of the three answers of "2C"/"11", "12" and "13": the settling time and the overshoot
// read as unsigned sixteen-bit words (FFFF is 65535, never the "not measured" -1), the break
// flag the fourth digit. An answer that is no hexadecimal word raises the type mismatch (13).
RunEvaluation EvaluationOfAnswers(const std::string& settling, const std::string& broken, const std::string& overshoot);
// Reads the three values (each answer as an unsigned sixteen-bit word). False, `values`
// unchanged, when a command failed or an answer was no hexadecimal word.
bool ReadEvaluationValues(RunEvaluation& values);

// The amplifier's parameters that must allow a run: group 0 no 1 on type 20 sub-kind 0 ("0444"),
// group 1 no 26 ("0446"), group 1 no 24 (its question "0445": Yes refuses). False when refused or
// a read failed.
bool CheckRunPreconditions();
// The status-display item of the load-inertia ratio by amplifier type (0 for a type without one).
std::int16_t InertiaRatioMonitorItem(std::int16_t amplifierType);
// The load-inertia-ratio monitor value as the amplifier formats it. False offline (no message).
bool ReadInertiaRatioMonitor(std::string& text);

// After a measurement the wizard asked for (kind 0 the machine analyzer's, 1 the graph window's):
// asks "0462", saves it through the main window's File Save as the page's file and registers it
// with the wizard. False when no measurement was awaited, the user did not answer Yes, the
// wizard does not show the page of that kind, or no file was saved.
bool SaveMeasurementForHea(std::int16_t kind);

// Copies the judgements of cell (position, command) of the table: mode 0 onto the later commands
// of the position, mode 1 onto every command of the next position. False when the grid cannot
// be numbered.
bool PropagateJudgeFlags(std::int16_t mode, std::int16_t position, std::int16_t command, const HeaData& record,
                         GsResultTable& table);
// Doubles the negative judgements of results first..end-1 whose candidate of searched parameter
// k lies on the failing side of `reference` in its search order (direction -1: at or after it,
// 0: at or before it).
bool MarkResultsAlongParam(std::vector<GsResult>& results, const HeaData& record, std::int16_t direction,
                           std::int16_t k, std::int16_t reference, std::int32_t first, std::int32_t end);

}  // namespace twr::advgs
