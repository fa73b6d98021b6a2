#include "testrun/test_program.h"

#include <algorithm>
#include <memory>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/startup.h"
#include "platform/forms/line_printer.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::testrun {

TestProgramState testProgramState;

namespace {

bool DigitsOnly(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text between the first "(" and the first ")" when both are there and the ")" stands
// after the "(" with something between; otherwise the line has no argument. A ")" before the
// "(" is no argument either.
bool ArgumentOf(const std::string& line, std::string& argument) {
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return false;
    argument = line.substr(open + 1, close - open - 1);
    return true;
}

bool InRange(double v, double low, double high) { return v >= low && v <= high; }

// SYNC waits for a bit of a 32-bit word; 100 is the no-wait value.
constexpr double kSyncNoWait = 100;

void TestProgramWarn(const char* number, const std::string& detail) {
    app::ShowMessage(number, detail, app::kStyleExclamation, 0);
}

}  // namespace

StatementCheck CheckStatement(const std::string& line, bool first, int amplifierType) {
    StatementCheck out;
    std::string argument;
    const bool hasArgument = ArgumentOf(line, argument);
    const double value = hasArgument ? vb::Val(argument) : 0;
    const std::string keyword = text::Left(line, 4);
    out.step = {keyword, value};
    auto digits = [&](double low, double high) {
        return hasArgument && DigitsOnly(argument) && InRange(value, low, high);
    };
    if (keyword == "TIME") {
        out.accepted = text::Left(line, 6) == "TIMES(" && first && digits(1, 9999);
    } else if (keyword == "SPN(" || keyword == "STC(") {
        out.accepted = digits(0, 50000);
    } else if (keyword == "MOV(") {
        const std::string magnitude = !argument.empty() && argument[0] == '-' ? argument.substr(1) : argument;
        out.accepted = hasArgument && DigitsOnly(magnitude) && InRange(value, -99999999, 99999999);
    } else if (keyword == "SYNC") {
        const bool refusedType = amplifierType == 21 || amplifierType == 22 || amplifierType == 24;
        out.accepted = !refusedType && text::Left(line, 5) == "SYNC(" && hasArgument && DigitsOnly(argument) &&
                       (InRange(value, 0, 31) || value == kSyncNoWait);
    } else if (keyword == "TIM(") {
        out.accepted = digits(1, 50);
    } else if (keyword == "STOP") {
        out.step.value = 0;
        out.accepted = true;
    }
    return out;
}

std::int16_t PrgFileLoad(std::int16_t source, ProgramFileView& runner, ProgramFileView& editor) {
    bool failed = false;
    int file = 0;
    try {
        ProgramEmpty = false;
        ProgramStepCount = 0;
        ProgramSteps.fill(ProgramStep{});
        runner.ClearProgramList();
        ProgramHasTimes = false;
        std::string text;
        std::size_t position = 0;
        if (source == kProgramFromEditor) {
            text = editor.EditorText();
            if (text.empty() || text.back() != '\n') {
                text += "\r\n";
                editor.SetEditorText(text);
            }
        } else {
            vb::CheckChosenFile(app::SelectedFilePath, kTestProgramFileLargestBytes);
            file = vb::FreeFile();
            vb::Open(app::SelectedFilePath, vb::OpenMode::Input, file);
        }
        auto nextLine = [&](std::string& line) {
            if (source != kProgramFromEditor) {
                if (vb::Eof(file)) return false;
                line = vb::LineInput(file);
                return true;
            }
            const std::size_t cr = text.find('\r', position);
            if (cr == std::string::npos) return false;
            line = text.substr(position, cr - position);
            position = cr + 2;
            return true;
        };
        bool speedSeen = false, timeConstantSeen = false, stopped = false;
        std::string line;
        while (nextLine(line)) {
            if (ProgramStepCount == kProgramStepLimit) {
                TestProgramWarn("0035", line);
                failed = stopped = true;
                break;
            }
            const std::string upper = text::UCase(line);
            if (upper.empty()) continue;
            const StatementCheck check = CheckStatement(upper, ProgramStepCount == 0, app::AmplifierType);
            if (check.step.keyword == "MOV(" && (!speedSeen || !timeConstantSeen)) {
                TestProgramWarn("0371", "");
                failed = true;
            }
            if (!check.accepted) {
                TestProgramWarn("0015", upper);
                failed = stopped = true;
                break;
            }
            ProgramSteps[static_cast<std::size_t>(ProgramStepCount)] = check.step;
            ++ProgramStepCount;
            runner.AddProgramLine(upper);
            if (check.step.keyword == "SPN(") speedSeen = true;
            if (check.step.keyword == "STC(") timeConstantSeen = true;
            if (check.step.keyword == "TIME") {
                ProgramRepeatCount = check.step.value;
                ProgramHasTimes = true;
            }
        }
        if (file != 0) {
            vb::Close(file);
            file = 0;
        }
        if (!stopped) {
            if (ProgramStepCount == 0) {
                TestProgramWarn("0023", "");
                ProgramEmpty = true;
                failed = true;
            } else {
                if (!ProgramHasTimes) ProgramRepeatCount = 1;
                app::ShellSetMenuState(3, 0);
            }
        }
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
        failed = true;
    }
    if (failed)
        runner.SetStartEnabled(false);
    else if (app::IsOnline)
        runner.SetStartEnabled(true);
    return failed ? 1 : 0;
}

bool PrgFileSave(ProgramFileView& runner) {
    const std::vector<std::string> lines = runner.ProgramLines();
    try {
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Output, 0, [&](int file) {
            for (const std::string& line : lines) vb::PrintLine(file, line);
        });
        ProgramEdited = false;
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

void PrgPrint(ProgramFileView& runner) {
    app::ShellSetBusyPointer(true);
    struct Pointer {
        ~Pointer() { app::ShellSetBusyPointer(false); }
    } pointer;
    std::unique_ptr<forms::LinePrinter> printer = forms::MakeLinePrinter();
    printer->SetFontSize(12);
    printer->SetFontName(app::UiFontName);
    printer->Print(runner.ProgramHead() + " " + runner.ProgramFileLabel(), true);
    printer->Print(std::string(app::LanguageCode == "JP" ? 96 : 145, '-'), true);
    for (const std::string& line : runner.ProgramLines()) printer->Print(line, true);
    printer->EndDoc();
}

void ResetTestProgram() { testProgramState = {}; }

}  // namespace twr::testrun
