/*
 * Compiles the text of positioning programs into 32-bit words and turns words back into text.
 * LoadInstructionTable must have filled InstructionTable first, since both directions look
 * instructions up there. CompileProgram resets the check state, then hands each line to
 * CheckProgramLine, which packs the word and applies the rules on instruction order. Those rules
 * depend on flags in ProgramCheckState left by earlier lines, so lines must be checked from top to
 * bottom. Failures pass through AddCheckError to the current sink, while the words go into
 * ProgramTable, whose 120-word budget is shared by all programs.
 */
#include "testrun/program_compiler.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "app/app_state.h"
#include "app/message_service.h"
#include "params/param_services.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::testrun {

ProgramSet ProgramTable;
std::vector<InstructionRecord> InstructionTable;
ProgramCheckFlags ProgramCheckState;
std::int16_t WordOverflowMask = 0;
bool ProgramsModified = false;

namespace {

DefaultProgramEditors defaultEditors;
ProgramCheckSink* installedSink = nullptr;

// The first lines of message.dat by their numbers, read at the first entry of a check: a check
// of a long text lists many entries, and reading the file for each one froze the window.
struct CheckMessages {
    bool loaded = false;
    std::unordered_map<std::string, std::string> lines;
};
CheckMessages checkMessages;

// The reference points into the cached map, so it holds only until checkMessages is reset. A
// number missing from the file raises a run-time error, which AddCheckError catches and reports.
const std::string& CheckMessageLine(const std::string& number) {
    if (!checkMessages.loaded) {
        std::unordered_map<std::string, std::string> lines;
        for (std::string& line : text::ReadAllLines(app::DataFolder + "message.dat")) {
            std::string key = text::Left(line, 4);
            lines.try_emplace(std::move(key), std::move(line));  // the first line of a number counts
        }
        // The cache is replaced only after the whole file has been read; if reading throws, loaded
        // stays false and the next entry tries again.
        checkMessages.lines = std::move(lines);
        checkMessages.loaded = true;
    }
    const auto it = checkMessages.lines.find(number);
    if (it == checkMessages.lines.end()) vb::RaiseVbError(vb::VbErrInputPastEnd);
    return it->second;
}

// The checked at() throws for an index outside the eight programs instead of touching other
// memory.
DefaultProgramEditors::Editor& EditorOf(DefaultProgramEditors& d, int index) {
    return d.editors.at(static_cast<std::size_t>(index));
}

bool IsKeywordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '1' && c <= '9'); }

// The code of a record as a number ("&H" text).
LONG CodeValue(const std::string& code) { return static_cast<LONG>(vb::Val(code)); }

// The comparison is exact, so the caller passes the keyword in upper case. The pointer is valid
// only until InstructionTable is changed or reloaded.
const InstructionRecord* FindInstruction(const std::string& keyword) {
    for (const InstructionRecord& r : InstructionTable)
        if (r.Name == keyword) return &r;
    return nullptr;
}

// The operand text ("-" and digits) as a number; false for any other text or beyond what 32
// bits hold (it is out of every range then).
bool OperandValue(const std::string& text, long long& value) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::size_t first = digits.find_first_not_of('0');
    // Leading zeros do not count towards the length, so "000000000000012" still gives 12. At most
    // 11 significant digits reach std::stoll, which therefore cannot overflow; the caller's range
    // check refuses what is still too large.
    if (first != std::string::npos && digits.size() - first > 11) return false;
    value = first == std::string::npos ? 0 : std::stoll(digits.substr(first));
    if (negative) value = -value;
    return true;
}

bool OneOf(const std::string& keyword, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (keyword == n) return true;
    return false;
}

// The sequence rules of a line that passed its own checks, in their order; each failed rule
// gives its entry and sets the flags it tested, so rules 3-9 report once per program. Then the
// flags of the instruction. False when a rule failed.
bool ApplySequenceRules(int index, const std::string& k) {
    ProgramCheckFlags& s = ProgramCheckState;
    bool passed = true;
    // A failure does not end the rules, so one line can give several entries: a first MOV with
    // neither SPN nor STA before it gives both 9428 and 9429.
    auto fail = [&](const char* number) {
        AddCheckError(index, number, 0, 0);
        passed = false;
    };
    // StopSeen stays set, so each further instruction that reaches the rules after STOP gets this
    // entry.
    if (s.StopSeen) fail("9425");
    if (k == "TIMES" && s.InstructionSeen) fail("9427");
    const bool move = OneOf(k, {"MOV", "MOVA", "MOVI", "MOVIA", "PMOV", "PMOVA", "PMOVI", "PMOVIA"});
    if (move && !s.SpnSeen) {
        fail("9428");
        s.SpnSeen = true;
    }
    // Both STA and STB are needed before a move; a single STC stands for the two.
    if (move && (!s.StaSeen || !s.StbSeen)) {
        fail("9429");
        s.StaSeen = s.StbSeen = true;
    }
    if ((k == "MOVA" || k == "PMOVA") && !s.MovSeen && !s.PmovSeen) {
        fail("9430");
        s.MovSeen = s.PmovSeen = true;
    }
    if ((k == "MOVIA" || k == "PMOVIA") && !s.MoviSeen && !s.PmoviSeen) {
        fail("9431");
        s.MoviSeen = s.PmoviSeen = true;
    }
    if (k == "TRIP" && !s.MovSeen && !s.MovaSeen) {
        fail("9439");
        s.MovSeen = s.MovaSeen = true;
    }
    if (k == "TRIPI" && !s.MoviSeen && !s.MoviaSeen) {
        fail("9432");
        s.MoviSeen = s.MoviaSeen = true;
    }
    if (k == "ITP" && !s.SyncSeen) {
        fail("9433");
        s.SyncSeen = true;
    }
    // The depth rises even when the nesting is refused, so the NEXT of the inner FOR still finds
    // its partner. ForNestError then keeps CompileProgram from also reporting an unclosed FOR.
    if (k == "FOR" && ++s.ForDepth > 1) {
        fail("9435");
        s.ForNestError = true;
    }
    if (k == "NEXT") {
        // An unmatched NEXT leaves the depth at 0; a negative depth would hide the next FOR that
        // is left open.
        if (s.ForDepth == 0)
            fail("9436");
        else
            --s.ForDepth;
    }

    // The flags are set after the rules, so an instruction cannot satisfy its own condition. They
    // are set even when a rule failed, so a refused MOV still counts as the MOV that a later MOVA
    // needs.
    if (k == "STOP") s.StopSeen = true;
    if (k == "SPN") s.SpnSeen = true;
    if (k == "STA") s.StaSeen = true;
    if (k == "STB") s.StbSeen = true;
    if (k == "STC") s.StaSeen = s.StbSeen = true;
    if (k == "MOV") s.MovSeen = true;
    if (k == "MOVI") s.MoviSeen = true;
    if (k == "MOVA") s.MovaSeen = true;
    if (k == "MOVIA") s.MoviaSeen = true;
    if (k == "PMOV") s.PmovSeen = true;
    if (k == "PMOVI") s.PmoviSeen = true;
    if (k == "SYNC") s.SyncSeen = true;
    s.InstructionSeen = true;
    return passed;
}

}  // namespace

// ---------------------------------------------------------------- the default sink

void DefaultProgramEditors::AddErrorEntry(int index, const std::string& entry) {
    dataWindowOpen = true;
    Editor& e = EditorOf(*this, index);
    e.open = true;
    e.errors.push_back(entry);
}

void DefaultProgramEditors::ClearErrorList(int index) {
    Editor& e = EditorOf(*this, index);
    // A closed editor is left alone, whereas HideErrorList empties the list whatever the open
    // state.
    if (e.open) e.errors.clear();
}

bool DefaultProgramEditors::EditorOpen(int index) const { return editors.at(static_cast<std::size_t>(index)).open; }

void DefaultProgramEditors::SetEditorText(int index, const std::string& text) {
    Editor& e = EditorOf(*this, index);
    e.open = true;
    e.text = text;
}

void DefaultProgramEditors::ShowErrorList(int index) { EditorOf(*this, index).listShown = true; }

void DefaultProgramEditors::UpdateLineNumbers(int index) { ++EditorOf(*this, index).lineNumberUpdates; }

// The text kept in memory has no soft line breaks.
std::string DefaultProgramEditors::EditorText(int index) { return EditorOf(*this, index).text; }

void DefaultProgramEditors::HideErrorList(int index) {
    Editor& e = EditorOf(*this, index);
    e.errors.clear();
    e.listShown = false;
    e.height = 4740;
}

// The sink is looked up at each call, so a newly installed one takes effect from the next report
// on.
ProgramCheckSink& ProgramSink() { return installedSink ? *installedSink : defaultEditors; }

void SetProgramCheckSink(ProgramCheckSink* sink) { installedSink = sink; }

DefaultProgramEditors& DefaultEditors() { return defaultEditors; }

// ---------------------------------------------------------------- the instruction table

void LoadInstructionTable() {
    InstructionTable.clear();
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(app::DataFolder + "initinst.dat", vb::OpenMode::Input, file);
        while (!vb::Eof(file)) {
            // The record is added before its fields are read, so an error in the middle of a
            // record leaves it in the table partly filled.
            InstructionRecord& r = InstructionTable.emplace_back();
            r.Name = vb::InputItem(file);
            r.Code = vb::InputItem(file);
            r.HasOperand = vb::InputInteger(file);
            r.MinOperand = vb::InputLong(file);
            r.MaxOperand = vb::InputLong(file);
        }
        vb::Close(file);
    } catch (const vb::VbError& e) {
        // The file number stays 0 until FreeFile succeeds, and the error may come from Open
        // itself, so the file is closed only when it is really open.
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
    }
}

// ---------------------------------------------------------------- checking

void ClearProgramTable(ProgramSet& table) {
    for (PositioningProgram& p : table) {
        p.StartWord = 0;
        p.Text.clear();
        std::fill(p.Words.begin(), p.Words.begin() + kProgramWords, 0);
    }
}

void ResetProgramFlags(int index) {
    ProgramCheckState = {};
    // Dropping the cached messages makes the next check that has something to report read
    // message.dat again.
    checkMessages = {};
    ProgramCheckSink& sink = ProgramSink();
    if (sink.EditorOpen(index)) sink.ClearErrorList(index);
}

// The word holds the code in its top byte and the operand in the low 24 bits. Every failure
// returns -1, which a good word cannot equal because good words are not negative.
LONG CheckProgramLine(int index, std::string& line) {
    // The CR marks the end for the tests below, which compare the remainder with "\r". As the line
    // is a reference, the added CR also reaches the text CompileProgram rebuilds.
    if (line.empty() || line.back() != '\r') line += '\r';
    std::size_t end = 0;
    while (end < line.size() && IsKeywordCharacter(line[end])) ++end;
    const std::string keyword = text::UCase(line.substr(0, end));
    const std::string rest = line.substr(end);
    const InstructionRecord* record = FindInstruction(keyword);
    if (!record) {
        AddCheckError(index, "9421", 0, 0);
        return -1;
    }
    const long long code = CodeValue(record->Code);
    // Calculated in 64 bits so that a large code does not overflow before the final cast.
    long long word = code * 0x1000000LL;
    if (record->HasOperand == -1) {
        const std::size_t close = line.find(')');
        if (rest.empty() || rest[0] != '(' || close == std::string::npos) {
            AddCheckError(index, "9422", 0, 0);
            return -1;
        }
        // The first ")" must be followed by the CR alone, so a second ")" or a trailing blank
        // fails here.
        if (line.substr(close + 1) != "\r") {
            AddCheckError(index, "9421", 0, 0);
            return -1;
        }
        // The 3 characters taken off are "(", ")" and the CR: "(-5)" with its CR has 5 characters
        // and leaves "-5". The checks above guarantee that all three are there.
        const std::string operand = text::Trim(rest.substr(1, rest.size() - 3));
        if (operand.empty()) {
            AddCheckError(index, "9423", 0, 0);
            return -1;
        }
        long long value = 0;
        // The length is capped at 32767 so that the 16-bit cast cannot wrap.
        const auto n = static_cast<std::int16_t>(std::min(text::Len(operand), 32767));
        // The range test comes last because value is set only once OperandValue has succeeded.
        if (params::IsNotSignedInteger(operand, n) != 0 || !OperandValue(operand, value) ||
            value < record->MinOperand || value > record->MaxOperand) {
            AddCheckError(index, "9424", record->MinOperand, record->MaxOperand);
            return -1;
        }
        // A negative operand is kept as 24-bit two's complement: -1 becomes FFFFFF, and
        // InstructionName restores the sign.
        word += value & 0xFFFFFF;
    } else if (rest != "\r") {
        AddCheckError(index, "9421", 0, 0);
        return -1;
    }
    const bool passed = ApplySequenceRules(index, keyword);
    // A code above 7F would make the word negative: such a line fails.
    return passed ? static_cast<LONG>(static_cast<std::uint32_t>(word)) : -1;
}

bool CompileProgram(int index, std::string& text) {
    const std::string input = text;
    text.clear();
    ResetProgramFlags(index);
    PositioningProgram& program = ProgramTable.at(static_cast<std::size_t>(index));
    std::fill(program.Words.begin(), program.Words.begin() + kProgramWords, 0);
    // The program's words were zeroed just above, and its stored text still belongs to the
    // previous check, so its NOPs are left out too. The count thus covers the other seven
    // programs, and each good line below adds one.
    int used = CountProgramWords(true, index);
    bool passed = true;
    std::size_t slot = 0;
    std::size_t from = 0;
    // Using <= gives a final line after a closing LF, or for an empty text; it is empty and
    // skipped. Setting from to size + 1 ends the loop.
    while (from <= input.size()) {
        const std::size_t lf = input.find('\n', from);
        std::string line = input.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
        from = lf == std::string::npos ? input.size() + 1 : lf + 1;
        ++ProgramCheckState.CheckLineNumber;
        // A CR stays at the end of every line but the last, so a blank before it is kept.
        line = text::Trim(text::UCase(line));
        // Skipped lines have already been counted, so the numbers in the error list match the
        // lines of the entered text.
        if (line.empty() || line == "\r") continue;
        if (ProgramCheckState.ErrorCount >= kCheckErrorLimit) {
            // The check has stopped: the rest of the text stays as it is for correction.
            passed = false;
            text += line + "\n";
            continue;
        }
        const LONG word = CheckProgramLine(index, line);
        // A failed line takes no slot, so the words of good lines follow each other without gaps.
        if (word < 0) {
            passed = false;
        } else {
            program.Words[slot++] = word;
            // With 118 words used by the others, the third good line makes 121 and fails. The word
            // is stored all the same, and each later good line is reported too.
            if (++used > kProgramWords) {
                AddCheckError(index, "9437", 0, 0);
                WordOverflowMask = static_cast<std::int16_t>(WordOverflowMask | (1 << index));
                passed = false;
            }
            // Stops before slot could index past the end of Words.
            if (slot == kProgramSlots) break;
        }
        text += line + "\n";
    }
    // The entries made after the loop carry the number of the last line read.
    if (ProgramCheckState.ForDepth > 0 && !ProgramCheckState.ForNestError) {
        AddCheckError(index, "9434", 0, 0);
        passed = false;
    }
    // A text with nothing but blank lines needs no STOP, so an empty program passes.
    if (!text.empty() && !ProgramCheckState.StopSeen) {
        AddCheckError(index, "9426", 0, 0);
        passed = false;
    }
    // A failed check leaves the modified mark as it was.
    if (passed) ProgramsModified = false;
    return passed;
}

void AddCheckError(int index, const std::string& messageNumber, LONG low, LONG high) {
    if (ProgramCheckState.ErrorCount >= kCheckErrorLimit) return;
    // Counted before the message is looked up, so an entry whose text cannot be read still counts
    // towards the limit.
    ++ProgramCheckState.ErrorCount;
    try {
        const std::string& line = CheckMessageLine(messageNumber);
        // The field between the number and the text is skipped.
        const std::string afterNumber = text::LTrim(text::Mid(line, 5));
        // Only what follows the first blank after the number is kept: "9424 E Text" gives "Text".
        std::string message = text::LTrim(text::Mid(afterNumber, text::InStr(afterNumber, " ")));
        if (low != 0 || high != 0) message += std::to_string(low) + " - " + std::to_string(high);
        const int number = ProgramCheckState.CheckLineNumber;
        const std::string entry = (number >= 0 ? " " : "") + std::to_string(number) + ":" + message;
        ProgramSink().AddErrorEntry(index, entry);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

std::int16_t CountProgramWords(bool excludeOwnNops, int index) {
    int used = 0;
    for (int p = 0; p < kProgramCount; ++p) {
        const PositioningProgram& program = ProgramTable[static_cast<std::size_t>(p)];
        // A word of 0 is taken as a free slot, so NOPs are counted from the texts instead. Slot
        // 120, the extra one, is not counted.
        for (int w = 0; w < kProgramWords; ++w)
            if (program.Words[static_cast<std::size_t>(w)] != 0) ++used;
        if (!(excludeOwnNops && p == index)) used += CountSubstring(program.Text, "NOP");
    }
    return static_cast<std::int16_t>(used);
}

int CountSubstring(const std::string& text, const std::string& part) {
    // An empty part must be refused here, because find would match it at every position.
    if (text.empty() || part.empty() || text.size() < part.size()) return 0;
    if (text == part) return 1;
    int n = 0;
    // Moving on by one character finds overlapping matches: "AA" occurs twice in "AAA".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Reverses the packing of CheckProgramLine: the top byte selects the record and the low 24 bits
// give the operand.
std::string InstructionName(LONG word) {
    const auto key = static_cast<LONG>(static_cast<std::uint32_t>(word) & 0xFF000000u);
    // The last record of the table is not searched.
    for (std::size_t i = 0; i + 1 < InstructionTable.size(); ++i) {
        const InstructionRecord& r = InstructionTable[i];
        // Six zeros after the code text move it into the top byte: "&H01" becomes &H01000000.
        if (static_cast<LONG>(vb::Val(r.Code + "000000")) != key) continue;
        if (r.HasOperand != -1) return r.Name + "\r\n";
        long long operand = static_cast<std::uint32_t>(word) & 0xFFFFFFu;
        // From 800000 upwards the 24-bit value stands for a negative number: FFFFFF gives -1.
        if (operand >= 0x800000) operand -= 0x1000000;
        return r.Name + "(" + std::to_string(operand) + ")\r\n";
    }
    return "???\r\n";
}

// An installed sink is only forgotten, not destroyed, and reports go to the emptied default
// editors again. LoadInstructionTable must run before the next check, as the instruction table is
// empty too.
void ResetProgramCompiler() {
    ProgramTable = {};
    InstructionTable.clear();
    ProgramCheckState = {};
    WordOverflowMask = 0;
    ProgramsModified = false;
    defaultEditors = {};
    installedSink = nullptr;
    checkMessages = {};
}

}  // namespace twr::testrun
