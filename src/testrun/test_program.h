// The test program the PC runs in test mode 2: its step table, the reader with the language's
// checks (from a "*.prg" file or from the program editor's text), the writer and the printout.
// The reader fills the step table and the program operation window's list; the writer and the
// printer work from that list. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::testrun {

// One statement of the program: the first four characters of its line ("TIME", "SPN(", "STC(",
// "MOV(", "TIM(", "SYNC", "STOP") and its argument's value.
struct ProgramStep {
    std::string keyword;
    double value = 0;
};

constexpr std::size_t kProgramStepRecords = 301;
// At most this many statements are accepted.
constexpr std::int16_t kProgramStepLimit = 300;
// A file larger than this is not read as a test program.
constexpr std::int64_t kTestProgramFileLargestBytes = 1 << 20;
// The File menu's window kind of the program operation window.
constexpr std::int16_t kProgramOperationWindowKind = 5;

struct TestProgramState {
    std::array<ProgramStep, kProgramStepRecords> ProgramSteps{};
    std::int16_t ProgramStepCount = 0;
    // The passes: the argument of "TIMES(", else 1.
    double ProgramRepeatCount = 0;
    // The program begins with "TIMES(".
    bool ProgramHasTimes = false;
    // The last read found no statement (set too when the editor opens).
    bool ProgramEmpty = false;
    // The program may differ from its file.
    bool ProgramEdited = false;
    // The program editor is loaded: the runner does not start.
    bool ProgramEditorOpen = false;
};
extern TestProgramState testProgramState;
inline auto& ProgramSteps = testProgramState.ProgramSteps;
inline std::int16_t& ProgramStepCount = testProgramState.ProgramStepCount;
inline double& ProgramRepeatCount = testProgramState.ProgramRepeatCount;
inline bool& ProgramHasTimes = testProgramState.ProgramHasTimes;
inline bool& ProgramEmpty = testProgramState.ProgramEmpty;
inline bool& ProgramEdited = testProgramState.ProgramEdited;
inline bool& ProgramEditorOpen = testProgramState.ProgramEditorOpen;

// What the reader, the writer and the printer use of the two program windows. The program
// operation window answers the list, its Start button and its labels; the editor its text.
class ProgramFileView {
public:
    virtual ~ProgramFileView() = default;
    // The program operation window's list (List1).
    virtual void ClearProgramList() {}
    virtual void AddProgramLine(const std::string& /*line*/) {}
    virtual std::vector<std::string> ProgramLines() const { return {}; }
    // Its Start button.
    virtual void SetStartEnabled(bool /*enabled*/) {}
    // The head of the printout (Label1) and the program file path (Label4).
    virtual std::string ProgramHead() const { return {}; }
    virtual std::string ProgramFileLabel() const { return {}; }
    virtual void SetProgramFileLabel(const std::string& /*path*/) {}
    // The editor's text (Text1).
    virtual std::string EditorText() const { return {}; }
    virtual void SetEditorText(const std::string& /*text*/) {}
};

// Sources of PrgFileLoad.
constexpr std::int16_t kProgramFromFile = 1;
constexpr std::int16_t kProgramFromEditor = 2;

// Reads the program from the file at SelectedFilePath (source 1) or from the editor's text
// (source 2; CR LF is appended to the editor's own text when it does not end with a line feed)
// into ProgramSteps and the runner's list, with the language's checks ("0015", "0035", "0371",
// "0023"). The statements accepted before a bad line stay. Start is disabled after a failed read
// and enabled after a good one while online. 0 accepted, 1 after a message (a run-time error
// shows "0039").
std::int16_t PrgFileLoad(std::int16_t source, ProgramFileView& runner, ProgramFileView& editor);
// Writes the runner's lines, each ended by CR LF, to SelectedFilePath (the old file stays whole
// when the write fails: "0012" or "0039"); ProgramEdited false after a good write.
bool PrgFileSave(ProgramFileView& runner);
// Prints the program: the head line (Label1, a blank, Label4), a rule and the lines. Printer
// failures are raised for the File menu to report.
void PrgPrint(ProgramFileView& runner);

// The checks of one upper-case statement line; what the reader keeps of it.
struct StatementCheck {
    bool accepted = false;
    ProgramStep step;
};
// The line's statement by the language's table; `first` when no statement was accepted before it.
StatementCheck CheckStatement(const std::string& upperLine, bool first, int amplifierType);

void ResetTestProgram();

}  // namespace twr::testrun
