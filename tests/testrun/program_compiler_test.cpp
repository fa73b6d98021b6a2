// The positioning-program checker on a small instruction table and message file of its own: the
// line checks, the sequence rules and what they report, the shared word budget, the entries of
// the error list, the words and their texts, and the reading of the instruction table.
#include "testrun/program_compiler.h"

#include <algorithm>
#include <fstream>

#include "app/app_state.h"
#include "platform/forms/scripted_ui.h"
#include "platform/vbrt/vb_file.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::testrun {
namespace {

// The last record is never searched by the word-to-text lookup.
constexpr const char* kInstructions =
    "\"NOP\",\"&H00\",0,0,0\n\"STOP\",\"&H01\",0,0,0\n\"SPN\",\"&H02\",-1,1,3000\n\"STA\",\"&H03\",-1,0,2000\n"
    "\"STB\",\"&H04\",-1,0,2000\n\"STC\",\"&H05\",-1,0,2000\n\"MOV\",\"&H06\",-1,-100,1000\n"
    "\"MOVA\",\"&H07\",-1,-100,1000\n\"MOVI\",\"&H08\",-1,-100,1000\n\"MOVIA\",\"&H09\",-1,-100,1000\n"
    "\"PMOV\",\"&H0A\",-1,1,255\n\"PMOVA\",\"&H0B\",-1,1,255\n\"PMOVI\",\"&H0C\",-1,1,255\n"
    "\"PMOVIA\",\"&H0D\",-1,1,255\n\"TRIP\",\"&H0E\",-1,-100,1000\n\"TRIPI\",\"&H0F\",-1,-100,1000\n"
    "\"ITP\",\"&H10\",-1,-100,1000\n\"SYNC\",\"&H11\",-1,0,3\n\"FOR\",\"&H12\",-1,0,99\n\"NEXT\",\"&H13\",0,0,0\n"
    "\"TIMES\",\"&H14\",-1,0,99\n\"BIG\",\"&H7F\",-1,-8388608,8388607\n\"LAST\",\"&H7E\",0,0,0\n";

class ProgramCompilerTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        std::ofstream(dataDir / "initinst.dat") << kInstructions;
        std::ofstream messages(dataDir / "message.dat");
        messages << "0039 Error A run-time error occurred. Error number: \n";
        for (int n :
             {9421, 9422, 9423, 9425, 9426, 9427, 9428, 9429, 9430, 9431, 9432, 9433, 9434, 9435, 9436, 9437, 9439})
            messages << n << " Program   M" << n << " first line\n" << n << " second line\n";
        messages << "9424 Program M9424 range \n";
        messages.close();
        LoadInstructionTable();
        ASSERT_EQ(InstructionTable.size(), 23u);
        for (int i = 0; i < 5; ++i) ui.PushButton(1);
    }

    // The message numbers of the program's error entries, in order.
    static std::vector<std::string> Numbers(int index) {
        std::vector<std::string> out;
        for (const std::string& e : DefaultEditors().editors[static_cast<std::size_t>(index)].errors) {
            const std::size_t m = e.find(":M");
            out.push_back(m == std::string::npos ? e : e.substr(m + 2, 4));
        }
        return out;
    }
    static const std::vector<std::string>& Entries(int index) {
        return DefaultEditors().editors[static_cast<std::size_t>(index)].errors;
    }

    forms::ScriptedUi ui;
    forms::ScopedUi scoped{ui};
};

constexpr const char* kSetUp = "SPN(5)\nSTC(1)\n";

TEST_F(ProgramCompilerTest, LinesAndSequenceRules) {
    struct Case {
        std::string text;
        std::vector<std::string> numbers;  // empty: passes
    };
    const std::string s = kSetUp;
    const Case cases[] = {
        {"stop", {}},
        {s + "MOV (100)\nSTOP", {"9422"}},
        {s + "MOV( 100 )\nSTOP", {}},
        {"SPN(5) \r\nSTOP", {"9421"}},  // the blank stands before the line's CR
        {"SPN(5) \nSTOP", {}},          // a line broken by LF alone has no CR to keep it
        {"SPN(5) ", {"9426"}},          // the last line's blank is removed: no 9421
        {"  STOP  ", {}},
        {s + "MOV0(5)\nSTOP", {"9422"}},
        {s + "MOV(5\nSTOP", {"9422"}},
        {s + "MOV()\nSTOP", {"9423"}},
        {s + "MOV(5)X\nSTOP", {"9421"}},
        {"XYZ\nSTOP", {"9421"}},
        {"STOP(1)", {"9421", "9426"}},
        {"\tSTOP", {"9421", "9426"}},
        {s + "MOV(-100)\nMOV(1000)\nSTOP", {}},
        {s + "MOV(-101)\nSTOP", {"9424"}},
        {s + "MOV(1001)\nSTOP", {"9424"}},
        {s + "MOV(+100)\nSTOP", {"9424"}},
        {s + "MOV(1.5)\nSTOP", {"9424"}},
        {s + "MOV(1E2)\nSTOP", {"9424"}},
        {s + "MOV(-)\nSTOP", {"9424"}},
        {s + "MOV(1 0)\nSTOP", {"9424"}},
        {s + "MOV(99999999999999999999)\nSTOP", {"9424"}},
        {"TIMES(3)\nSTOP", {}},
        {"SPN(5)\nTIMES(3)\nSTOP", {"9427"}},
        {"FOR(2)\nFOR(2)\nNEXT\nNEXT\nSTOP", {"9435"}},
        {"FOR(2)\nSTOP", {"9434"}},
        {"NEXT\nSTOP", {"9436"}},
        {"MOV(1)\nMOV(2)\nSTOP", {"9428", "9429"}},
        {"SPN(5)\nSTA(1)\nMOV(1)\nSTOP", {"9429"}},
        {"STOP\nSPN(1)\nSPN(2)", {"9425", "9425"}},
        {s + "MOVA(5)\nSTOP", {"9430"}},
        {s + "PMOV(5)\nMOVA(5)\nSTOP", {}},
        {s + "MOVIA(5)\nPMOVIA(5)\nSTOP", {"9431"}},
        {s + "TRIP(5)\nSTOP", {"9439"}},
        {s + "MOVA(1)\nTRIP(5)\nSTOP", {"9430"}},  // the failed rule set MovSeen: TRIP passes
        {s + "TRIPI(5)\nSTOP", {"9432"}},
        {"ITP(5)\nSTOP", {"9433"}},
        {"SYNC(1)\nITP(5)\nSTOP", {}},
        {"\r\n  \r\n\n", {}},
        {"SPN(1)", {"9426"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DefaultEditors() = {};
        std::string text = c.text;
        ProgramsModified = true;
        EXPECT_EQ(CompileProgram(0, text), c.numbers.empty());
        EXPECT_EQ(Numbers(0), c.numbers);
        EXPECT_EQ(ProgramsModified, !c.numbers.empty());
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(ProgramCompilerTest, OutputIsNormalisedAndWordsFilled) {
    std::string text = "spn(5)\r\n\r\n  stc( 7 )\nmov(-1)\nNOP\nstop ";
    ASSERT_TRUE(CompileProgram(2, text));
    EXPECT_EQ(text, "SPN(5)\r\nSTC( 7 )\r\nMOV(-1)\r\nNOP\r\nSTOP\r\n");
    const auto& w = ProgramTable[2].Words;
    EXPECT_EQ(w[0], 0x02000005);
    EXPECT_EQ(w[1], 0x05000007);
    EXPECT_EQ(w[2], 0x06FFFFFF);  // -1 in 24 bits
    EXPECT_EQ(w[3], 0);           // NOP
    EXPECT_EQ(w[4], kProgramEndWord);
    EXPECT_EQ(w[5], 0);
    // A failing text comes back normalised too, and its earlier words are cleared first.
    text = "mov(1)\n\nxyz";
    EXPECT_FALSE(CompileProgram(2, text));
    EXPECT_EQ(text, "MOV(1)\r\nXYZ\r\n");
    EXPECT_EQ(w[4], 0);
}

TEST_F(ProgramCompilerTest, WordsReadBackAsText) {
    struct Case {
        LONG word;
        const char* text;
    };
    for (const Case& c :
         {Case{0x06FFFFFF, "MOV(-1)\r\n"}, Case{0x7F800000, "BIG(-8388608)\r\n"}, Case{0x7F7FFFFF, "BIG(8388607)\r\n"},
          Case{0x01000000, "STOP\r\n"}, Case{0, "NOP\r\n"}, Case{0x13000005, "NEXT\r\n"}, Case{0x55000000, "???\r\n"},
          Case{0x7E000000, "???\r\n"}}) {  // the last record is not searched
        SCOPED_TRACE(c.text);
        EXPECT_EQ(InstructionName(c.word), c.text);
    }
    // A word compiled from a line reads back as that line.
    std::string line = "BIG(-1)";
    ProgramCheckState = {};
    const LONG word = CheckProgramLine(0, line);
    EXPECT_EQ(line, "BIG(-1)\r");
    EXPECT_EQ(static_cast<std::uint32_t>(word) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(InstructionName(word), "BIG(-1)\r\n");
}

TEST_F(ProgramCompilerTest, SharedWordBudget) {
    for (int k = 0; k < 118; ++k) ProgramTable[1].Words[static_cast<std::size_t>(k)] = 0x02000001;
    std::string text = "SPN(1)\nSTC(1)\nSTOP";
    EXPECT_FALSE(CompileProgram(2, text));
    EXPECT_EQ(Entries(2), std::vector<std::string>{" 3:M9437 first line"});
    EXPECT_EQ(WordOverflowMask, 4);
    EXPECT_EQ(CountProgramWords(false, 2), 121);  // its third word is stored all the same

    // The NOPs of another program count against the budget; the program's own text does not
    // count twice.
    WordOverflowMask = 0;
    DefaultEditors() = {};
    ProgramTable[2] = {};
    ProgramTable[1].Words[117] = 0;
    ProgramTable[1].Text = "NOP\r\n";
    ProgramTable[0].Text = "NOP\r\nNOP\r\n";
    text = "NOP\nSTOP";
    EXPECT_TRUE(CompileProgram(0, text));
    EXPECT_EQ(CountProgramWords(false, 0), 121);  // the old own texts' NOPs counted in as well
    ProgramTable[0].Text = text;
    EXPECT_EQ(CountProgramWords(false, 0), 120);
    text = "NOP\nNOP\nSTOP";
    EXPECT_FALSE(CompileProgram(0, text));
    EXPECT_EQ(Numbers(0), std::vector<std::string>{"9437"});
    EXPECT_EQ(WordOverflowMask, 1);
}

TEST_F(ProgramCompilerTest, TheCheckStopsAtTheProgramsOwn121stWord) {
    std::string text;
    for (int k = 0; k < 122; ++k) text += "SPN(1)\n";
    text += "STOP\n";
    EXPECT_FALSE(CompileProgram(5, text));
    EXPECT_EQ(ProgramTable[5].Words[120], 0x02000001);
    EXPECT_EQ(Entries(5).at(0), " 121:M9437 first line");
    int lines = 0;
    for (char ch : text) lines += ch == '\n';
    EXPECT_EQ(lines, 120);  // the 121st line and those after it are dropped
}

TEST_F(ProgramCompilerTest, EntriesOpenTheWindowAndCountBlankLines) {
    std::string text = std::string(11, '\n') + "XYZ\nSTOP";
    EXPECT_FALSE(CompileProgram(3, text));
    const DefaultProgramEditors& d = DefaultEditors();
    EXPECT_TRUE(d.dataWindowOpen);
    EXPECT_TRUE(d.editors[3].open);
    EXPECT_FALSE(d.editors[3].listShown);  // created hidden
    EXPECT_EQ(Entries(3), std::vector<std::string>{" 12:M9421 first line"});
    // The range goes with "9424"; a new check of the program empties its list first.
    text = "SPN(0)\nSTOP";
    EXPECT_FALSE(CompileProgram(3, text));
    EXPECT_EQ(Entries(3), std::vector<std::string>{" 1:M9424 range 1 - 3000"});
    // A message the file lacks is a run-time error: "0039" and no entry.
    AddCheckError(3, "9999", 0, 0);
    EXPECT_EQ(Entries(3).size(), 1u);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text.rfind("A run-time error occurred. Error number: 62", 0), 0u)
        << ui.Requests()[0].text;
    EXPECT_FALSE(vb::IsFileOpen(1));
}

TEST_F(ProgramCompilerTest, InstructionTableRecordsAndAFaultyFile) {
    const InstructionRecord& spn = InstructionTable[2];
    EXPECT_EQ(spn.Name, "SPN");
    EXPECT_EQ(spn.Code, "&H02");
    EXPECT_EQ(spn.HasOperand, -1);
    EXPECT_EQ(spn.MinOperand, 1);
    EXPECT_EQ(spn.MaxOperand, 3000);
    std::ofstream(dataDir / "initinst.dat") << "\"A,B\",\"&H20\",0,0,0\r\n\"STOP\",\"&H01\",zero,0,0\r\n";
    LoadInstructionTable();
    ASSERT_EQ(InstructionTable.size(), 2u);  // the faulty record stays as far as it was read
    EXPECT_EQ(InstructionTable[0].Name, "A,B");
    EXPECT_EQ(InstructionTable[1].Name, "STOP");
    EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{"0039"});
    EXPECT_FALSE(vb::IsFileOpen(1));
}

TEST_F(ProgramCompilerTest, CountSubstringCountsOverlaps) {
    struct Case {
        const char *text, *part;
        int n;
    };
    for (const Case& c : {Case{"", "NOP", 0}, Case{"NOP", "", 0}, Case{"NO", "NOP", 0}, Case{"NOP", "NOP", 1},
                          Case{"NOP\r\nNOP\r\n", "NOP", 2}, Case{"AAAA", "AA", 3}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountSubstring(c.text, c.part), c.n);
    }
}

TEST_F(ProgramCompilerTest, ClearKeepsWord120) {
    ProgramSet set;
    for (PositioningProgram& p : set) {
        p = {3, "STOP\r\n", {}};
        p.Words.fill(7);
    }
    ClearProgramTable(set);
    for (const PositioningProgram& p : set) {
        EXPECT_EQ(p.StartWord, 0);
        EXPECT_TRUE(p.Text.empty());
        EXPECT_EQ(std::count(p.Words.begin(), p.Words.end(), 0), 120);
        EXPECT_EQ(p.Words[120], 7);
    }
}

}  // namespace
}  // namespace twr::testrun
