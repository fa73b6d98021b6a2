// The positioning programs (module prgtest): the eight programs the amplifier runs by itself, the
// instruction table read from initinst.dat, the checker that turns a program's text into 32-bit
// instruction words within the 120 words the eight programs share, and the words back to text.
// Check failures go to the program's error list through a ProgramCheckSink; the checker itself
// never opens a window. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::testrun {

constexpr int kProgramCount = 8;
// Words the eight programs share in the amplifier's block.
constexpr int kProgramWords = 120;
// A program holds one word more than the budget: the checker stops at its own 121st word.
constexpr int kProgramSlots = 121;
// Code 01, operand 0: the STOP word that ends every program, and the block's marker.
constexpr LONG kProgramEndWord = 0x01000000;

struct PositioningProgram {
    // The block index of the program's first word (1-120); 0 for an empty program.
    std::int16_t StartWord = 0;
    // After a successful check upper case, every line ending with CR LF, no blank lines.
    std::string Text;
    // Filled from index 0 in line order; 0 in a free slot.
    std::array<LONG, kProgramSlots> Words{};
};
using ProgramSet = std::array<PositioningProgram, kProgramCount>;
extern ProgramSet ProgramTable;

// One record of initinst.dat: keyword, code ("&H" hexadecimal), -1 with an operand in
// parentheses (0 without), the inclusive operand range.
struct InstructionRecord {
    std::string Name;
    std::string Code;
    std::int16_t HasOperand = 0;
    LONG MinOperand = 0;
    LONG MaxOperand = 0;
};
extern std::vector<InstructionRecord> InstructionTable;

// The state of the program check in progress; ResetProgramFlags puts it back to 0.
struct ProgramCheckFlags {
    std::int16_t CheckLineNumber = 0;  // 1-based, blank lines counted
    bool StopSeen = false;
    bool SpnSeen = false;
    bool StaSeen = false;
    bool StbSeen = false;
    bool InstructionSeen = false;
    bool MovSeen = false;
    bool MoviSeen = false;
    bool MovaSeen = false;
    bool MoviaSeen = false;
    bool PmovSeen = false;
    bool PmoviSeen = false;
    bool SyncSeen = false;
    bool ForNestError = false;
    std::int16_t ForDepth = 0;
    std::int16_t ErrorCount = 0;  // entries the check has listed
};
// A check stops listing, and checking further lines, after this many entries: a file that is no
// program gives one for nearly every line.
constexpr int kCheckErrorLimit = 100;
extern ProgramCheckFlags ProgramCheckState;
// Bit p is set while program p's last check ran over the shared word budget.
extern std::int16_t WordOverflowMask;
// A program's text was edited and is neither saved nor checked since.
extern bool ProgramsModified;

// Where the checker reports: each program's error list and its editor. The editors' windows
// install themselves as the sink; until then (and in tests) the default one keeps each program's
// entries and editor text in memory (DefaultProgramEditors).
class ProgramCheckSink {
public:
    virtual ~ProgramCheckSink() = default;
    // Appends an entry to the program's error list. Opens the Program Data window when none is
    // open, and creates the program's editor without showing it when it does not exist (it
    // counts as open from then on).
    virtual void AddErrorEntry(int index, const std::string& entry) = 0;
    // Empties the error list of the program's editor, when it is open.
    virtual void ClearErrorList(int index) = 0;
    // The program's editor is open (created, shown or not).
    virtual bool EditorOpen(int index) const = 0;
    // The editor's text box takes the text; the editor is created hidden when it does not exist.
    virtual void SetEditorText(int index, const std::string& text) = 0;
    // CurrentEditorIndex: the program the Program Data window works on.
    virtual void SetCurrentEditor(int index) = 0;
    virtual void ShowErrorList(int index) = 0;
    virtual void UpdateLineNumbers(int index) = 0;
    // The text of the program's open editor, its soft line breaks turned back into plain line
    // ends (NormalizeEditorText).
    virtual std::string EditorText(int index) = 0;
    // Empties and hides the error list of the program's open editor (its height 4740 again).
    virtual void HideErrorList(int index) = 0;
    // The Program Data window's step display is shown again (prgope2_frm.StepDsp).
    virtual void StepDsp() = 0;
    // The caption of the Program Data window's file label (prgope2_frm.Label2).
    virtual std::string FileLabel() const = 0;
    virtual void SetFileLabel(const std::string& caption) = 0;
};

// The sink used until the editors' windows install theirs: per program whether its editor
// exists, its error list, its text, whether the list was shown; the Program Data window's
// openings and CurrentEditorIndex.
class DefaultProgramEditors final : public ProgramCheckSink {
public:
    struct Editor {
        bool open = false;
        bool listShown = false;
        int height = 0;  // twips; 0 until the error list is hidden
        int lineNumberUpdates = 0;
        std::vector<std::string> errors;
        std::string text;
    };
    std::array<Editor, kProgramCount> editors;
    bool dataWindowOpen = false;
    int currentEditor = -1;
    int stepDisplays = 0;
    std::string fileLabel;

    void AddErrorEntry(int index, const std::string& entry) override;
    void ClearErrorList(int index) override;
    bool EditorOpen(int index) const override;
    void SetEditorText(int index, const std::string& text) override;
    void SetCurrentEditor(int index) override { currentEditor = index; }
    void ShowErrorList(int index) override;
    void UpdateLineNumbers(int index) override;
    std::string EditorText(int index) override;
    void HideErrorList(int index) override;
    void StepDsp() override { ++stepDisplays; }
    std::string FileLabel() const override { return fileLabel; }
    void SetFileLabel(const std::string& caption) override { fileLabel = caption; }
};

// The installed sink, the default one when none is installed.
ProgramCheckSink& ProgramSink();
// Installs a sink (null: the default again). The caller keeps it alive while installed.
void SetProgramCheckSink(ProgramCheckSink* sink);
// The default sink, for callers and tests that read what it kept.
DefaultProgramEditors& DefaultEditors();

// Reads initinst.dat of the data folder into InstructionTable; "0039" on a run-time error (the
// records read so far stay).
void LoadInstructionTable();
// StartWord 0, Text empty, Words 0-119 set to 0 (word 120 stays) for every program of the set.
void ClearProgramTable(ProgramSet& table);
// Puts the check state back to 0 and empties the error list of the program's open editor.
void ResetProgramFlags(int index);
// The instruction word of one line, or -1 when it fails (with its entries). A CR is appended
// to the line when it does not end with one.
LONG CheckProgramLine(int index, std::string& line);
// Checks a whole program and writes its words into ProgramTable[index]; the text comes back
// normalised (upper case, lines ending with CR LF, blank lines left out) whether it passes or not.
bool CompileProgram(int index, std::string& text);
// One error-list entry: the line number, ":" and the first line of the message, with the range
// "low - high" when either is not 0. The messages are read once a check; entries past
// kCheckErrorLimit are not listed.
void AddCheckError(int index, const std::string& messageNumber, LONG low, LONG high);
// The used words of all eight programs: the non-zero words 0-119 and the "NOP"s of the texts,
// those of program `index` left out when excludeOwnNops.
std::int16_t CountProgramWords(bool excludeOwnNops, int index);
// Occurrences of part in text, overlapping ones counted.
int CountSubstring(const std::string& text, const std::string& part);
// The text line of one instruction word, ending with CR LF ("???" for a code not in the table).
std::string InstructionName(LONG word);

void ResetProgramCompiler();

}  // namespace twr::testrun
