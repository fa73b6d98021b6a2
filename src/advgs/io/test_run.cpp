#include "advgs/io/test_run.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "advgs/engine/gain_grid.h"
#include "advgs/io/io_hooks.h"
#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/filter_transfer.h"

namespace twr::advgs {

const std::array<HeaTestRunCommand, kTestRunCommandCount> HeaTestRunCommands = {{
    {"AC", "00", 4, "", 0},      // the guard word is supplied at the call, never kept here
    {"AC", "00", 4, "0000", 0},  //
    {"AC", "01", 4, "", 0},      //
    {"AC", "02", 4, "", 0},      //
    {"AC", "03", 4, "", 0},      //
    {"AC", "05", 4, "0000", 0},  //
    {"2C", "00", 0, "", 4},      //
    {"2C", "11", 0, "", 4},      //
    {"2C", "12", 0, "", 4},      //
    {"2C", "13", 0, "", 4},
}};

IoHooks& Io() {
    static IoHooks hooks;
    return hooks;
}

namespace {

constexpr std::int16_t kStyleYesNo = 4;
constexpr std::int16_t kStyleQuestionYesNo = 36;
constexpr std::int16_t kMachinePage = 1;
constexpr std::int16_t kCommandPage = 2;
constexpr std::int16_t kAnalyzerWindowKind = 9;
constexpr std::int16_t kGraphWindowKind = 11;

// A success of the automation server's calls (the convention of comm/device_calls.h).
constexpr LONG kCallOk = -1;

void Report(LONG code) { comm::CheckComResult(code, "", nullptr, nullptr, nullptr, 0); }

// One command of the table; `send` replaces its send text when the table leaves it to the caller.
LONG Send(HeaTestRunCommandIndex index, const std::string& send, std::string& reply) {
    const HeaTestRunCommand& c = HeaTestRunCommands[index];
    reply.clear();
    return comm::device::Generic_CommandData(comm::CurrentComm.Get(), c.Command, c.DataNo, c.SendSize,
                                             c.SendText[0] != '\0' ? std::string(c.SendText) : send, c.ReceiveSize,
                                             reply);
}

// A command whose failure is reported; true when the amplifier took it.
bool SendChecked(HeaTestRunCommandIndex index, const std::string& send, std::string& reply) {
    const LONG r = Send(index, send, reply);
    if (r == kCallOk) return true;
    Report(r);
    return false;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An answer of one to four hexadecimal digits as an unsigned word; anything else is a type
// mismatch. The words are counts and times, never negative: FFFF is 65535, not -1.
std::uint32_t UnsignedWord(const std::string& answer) {
    if (answer.empty() || answer.size() > 4) vb::RaiseVbError(vb::VbErrTypeMismatch);
    std::uint32_t v = 0;
    for (char c : answer) {
        const int d = HexDigitValue(c);
        if (d < 0) vb::RaiseVbError(vb::VbErrTypeMismatch);
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

int FourthDigit(const std::string& answer) {
    if (answer.size() < 4) vb::RaiseVbError(vb::VbErrTypeMismatch);
    const int d = HexDigitValue(answer[3]);
    if (d < 0) vb::RaiseVbError(vb::VbErrTypeMismatch);
    return d;
}

bool GoodRead(LONG r, LONG valueType) { return (r == -1 || r > 0) && valueType != 0; }

// One precondition parameter: its value text, or nothing after a failed read (reported unless
// the read had reported a run-time error itself).
std::optional<std::string> ReadPrecondition(const char* group, const char* number) {
    LONG valueType = 0;
    std::string value;
    const LONG r = comm::ReadParameter(group, number, valueType, value);
    if (GoodRead(r, valueType)) return value;
    if (r != 0) Report(r);
    return std::nullopt;
}

std::int16_t WizardPage() {
    return app::CallHook(Io().wizardFrameIndex, "advgs::Io().wizardFrameIndex", std::int16_t{-1});
}

}  // namespace

std::string TestRunDataWord(std::int64_t value) {
    const std::string hex = vb::Hex(value);
    const std::string padded = "0000" + hex;
    return padded.substr(padded.size() - 4);
}

bool SetTestMode(std::int16_t mode) {
    std::string reply;
    const LONG r = mode == 0 ? Send(kTestModeOn, comm::CommandGuardWord(), reply) : Send(kTestModeOff, "", reply);
    if (r == kCallOk) return true;
    Report(r);
    return false;
}

bool SetOperationPattern(std::int16_t pattern) {
    try {
        std::string reply;
        return SendChecked(kOperationPattern, TestRunDataWord(pattern), reply);
    } catch (const std::exception&) {
        return false;
    }
}

bool SetupTestRunMove(const std::string& pg1Text, const HeaParamRow& row, std::string& encoderText) {
    try {
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            return false;
        }
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        LONG word = 0;
        if (LONG r = comm::device::TestRun_GetDIO(c, 1, word); r != kCallOk) return Report(r), false;
        bool servoOn = false;
        if (LONG r = comm::device::TestRun_GetSON(c, servoOn); r != kCallOk) return Report(r), false;
        if (LONG r = comm::device::Diagnosis_GetData(c, 21, encoderText); r != kCallOk) return Report(r), false;

        std::string reply;
        const double e = vb::Val(encoderText);
        const auto w1 = static_cast<std::int64_t>(vb::Int(e * 200 / 8192)) * 26;
        if (!SendChecked(kMoveWord, TestRunDataWord(w1), reply)) return false;

        double g = 0;
        if (!vb::TryParseNumber(pg1Text, g) || g == 0) return false;
        const double q = vb::Int(30000 / g);
        if (!(q >= -32768 && q <= 32767)) return false;
        const std::int64_t w2 = std::clamp<std::int64_t>(static_cast<std::int64_t>(q), 100, 3000);
        if (!SendChecked(kDwellWord, TestRunDataWord(w2), reply)) return false;
        if (!SendChecked(kMoveOption, "", reply)) return false;

        if (row.GroupNo.empty() || row.ParamNo.empty() || row.Value.empty()) return false;
        return tuning::WriteParamsVerified(vb::CInt(row.GroupNo), 1, {row.ParamNo}, {row.Value});
    } catch (const std::exception&) {
        return false;
    }
}

bool PollRunStatus(std::int16_t& done) {
    try {
        done = 0;
        std::string reply;
        if (!SendChecked(kRunStatus, "", reply)) return false;
        // A short answer is no status: taking its missing digit as 0 would end the move early.
        if (reply.size() < 4) return false;
        if (FourthDigit(reply) == 0) done = -1;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadEvaluationValues(RunEvaluation& values) {
    std::string settling, broken, overshoot;
    if (!SendChecked(kSettlingTime, "", settling)) return false;
    if (!SendChecked(kInPosBreak, "", broken)) return false;
    if (!SendChecked(kOvershoot, "", overshoot)) return false;
    values = EvaluationOfAnswers(settling, broken, overshoot);
    return true;
}

RunEvaluation EvaluationOfAnswers(const std::string& settling, const std::string& broken,
                                  const std::string& overshoot) {
    RunEvaluation v;
    v.SettlingTime = UnsignedWord(settling) / 1000.0;
    v.InPosBreak = FourthDigit(broken);
    v.Overshoot = UnsignedWord(overshoot);
    return v;
}

bool CheckRunPreconditions() {
    try {
        if (app::AmplifierType == 20 && app::AmplifierSubKind == 0) {
            const auto mode = ReadPrecondition("0", "1");
            if (!mode) return false;
            if (LastCharOf(*mode) != "0") {
                app::ShowMessage("0444", "", app::kStyleExclamation, 0);
                return false;
            }
        }
        const auto switching = ReadPrecondition("1", "26");
        if (!switching) return false;
        if (LastCharOf(*switching) != "0") {
            app::ShowMessage("0446", "", app::kStyleExclamation, 0);
            return false;
        }
        const auto selection = ReadPrecondition("1", "24");
        if (!selection) return false;
        if (LastCharOf(*selection) == "0") return true;
        return app::ShowMessage("0445", "", kStyleYesNo, 0) != app::kButtonYes;
    } catch (const std::exception&) {
        return false;
    }
}

std::int16_t InertiaRatioMonitorItem(std::int16_t amplifierType) {
    switch (amplifierType) {
    case 20: return 13;
    case 21:
    case 22:
    case 24: return 11;
    case 23: return 16;
    default: return 0;
    }
}

bool ReadInertiaRatioMonitor(std::string& text) {
    try {
        if (!app::IsOnline) return false;
        const std::int16_t item = InertiaRatioMonitorItem(app::AmplifierType);
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        LONG size = 0;
        if (LONG r = comm::device::Monitor_GetMonitorDataSize(c, size); r != kCallOk) return Report(r), false;
        if (LONG r = comm::device::Monitor_Read(c, 0, 0, size); comm::device::IsFailure(r)) return Report(r), false;
        if (LONG r = comm::device::Monitor_GetMonitorData(c, item, text); r != kCallOk) return Report(r), false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveMeasurementForHea(std::int16_t kind) {
    try {
        if (!app::HeaAwaitMeasure) return false;
        if (app::ShowMessage("0462", "", kStyleQuestionYesNo, 0) != app::kButtonYes) return false;
        const std::int16_t page = WizardPage();
        const bool machine = kind == 0 && page == kMachinePage;
        const bool command = kind == 1 && page == kCommandPage;
        if (!machine && !command) return false;
        // A cancelled dialog must not register the path of an earlier file.
        app::SelectedFilePath.clear();
        if (machine)
            app::CallHook(Io().saveWindowFile, "advgs::Io().saveWindowFile", kAnalyzerWindowKind,
                          std::string("*.hgf|*.hgf"), std::string("hgf"), std::string("hgf"));
        else
            app::CallHook(Io().saveWindowFile, "advgs::Io().saveWindowFile", kGraphWindowKind,
                          std::string("*.gpf|*.gpf"), std::string("gpf"), std::string("gpf"));
        const std::string path = app::SelectedFilePath;
        if (path.empty()) return false;
        const auto& input = machine ? Io().inputHgfFileName : Io().inputGpfFileName;
        if (!input) {
            app::CallHook(input, machine ? "advgs::Io().inputHgfFileName" : "advgs::Io().inputGpfFileName", path);
            return false;
        }
        input(path);
        if (command) app::SelectedFilePath.clear();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PropagateJudgeFlags(std::int16_t mode, std::int16_t position, std::int16_t command, const HeaData& record,
                         GsResultTable& table) {
    try {
        GainGridDigits counts;
        for (std::int16_t i = 0; i < record.SearchParamCount; ++i)
            counts.push_back(record.SearchParams.at(static_cast<std::size_t>(i)).PointCount);
        std::int32_t n = 0;
        if (!IndexOfGainSet(record, counts, n)) return false;
        const auto copyCell = [&](int toPosition, int toCommand) {
            const std::vector<GsResult>& from = table.Cell(position, command);
            std::vector<GsResult>& to = table.Cell(toPosition, toCommand);
            for (std::int32_t k = 0; k < n; ++k)
                to.at(static_cast<std::size_t>(k)).RunJudgement = from.at(static_cast<std::size_t>(k)).RunJudgement;
        };
        if (mode == 0) {
            for (int c = command; c < record.CommandCount; ++c) copyCell(position, c);
        } else if (mode == 1) {
            for (int c = 0; c < record.CommandCount; ++c) copyCell(position + 1, c);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MarkResultsAlongParam(std::vector<GsResult>& results, const HeaData& record, std::int16_t direction,
                           std::int16_t k, std::int16_t reference, std::int32_t first, std::int32_t end) {
    try {
        for (std::int32_t i = first; i < end; ++i) {
            GainGridDigits d;
            if (!GainSetOfIndex(record, i, d)) return false;
            const SearchParam& p = record.SearchParams.at(static_cast<std::size_t>(k));
            const int o = p.SearchOrder.at(static_cast<std::size_t>(d.at(static_cast<std::size_t>(k)) - 1)) - 1;
            GsResult& r = results.at(static_cast<std::size_t>(i));
            const bool failingSide = (direction == -1 && o >= reference) || (direction == 0 && o <= reference);
            if (!failingSide || r.RunJudgement >= 0) continue;
            if (r.RunJudgement < -16384) vb::RaiseVbError(vb::VbErrOverflow);
            r.RunJudgement = static_cast<std::int16_t>(r.RunJudgement * 2);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace twr::advgs
