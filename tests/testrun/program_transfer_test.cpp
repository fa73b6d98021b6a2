// The positioning programs between the PC and the simulated amplifier through the automation
// server: the block and its checksum, reading (damaged blocks, unknown codes, a missing end
// word), writing (the checks before it, the verification), the comparison, and the programs kept
// across a restart of the amplifier.
#include "testrun/program_transfer.h"

#include <algorithm>
#include <random>

#include "app/app_state.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "support/comm_fixture.h"
#include "testrun/program_compiler.h"

namespace twr::testrun {
namespace {

// The tests put programs into ProgramTable or a raw block into the simulated amplifier, run a
// write, read or comparison, and judge it by the numbered messages shown, the amplifier's block,
// the table and the editors. On a write, the texts become instruction words packed one program
// after another into a block with an end-word marker in front and start words and a checksum
// behind; a read takes the same path backwards. ProgramTable, DefaultEditors, the app settings and
// the scripted answers are shared state, so tests call Answers between steps to drop old messages
// and set faults before the call they should affect.
constexpr LONG kSpn10 = 0x0200000A;

// Records what a comparison does to its view. The initial values stand for a view that was not
// touched, which the tests for equal programs and failed reads rely on.
class RecordingCompareView : public ProgramCompareView {
public:
    int height = 0;
    bool listShown = false;
    std::vector<std::string> entries;
    void SetHeight(int twips) override { height = twips; }
    void ShowCompareList() override { listShown = true; }
    void AddCompareEntry(const std::string& entry) override { entries.push_back(entry); }
};

class ProgramTransferTest : public test::CommFixture {
protected:
    // The base fixture and the link must be up before a test can reach the amplifier. The size
    // check on the instruction table stops the test early if the table did not load, since
    // programs are compiled and listed with it.
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        LoadInstructionTable();
        ASSERT_GT(InstructionTable.size(), 20u);
        Answers({});
    }
    // Clears the recorded messages along with the old answers, so a later Shown() covers only what
    // follows. The given buttons are used first; twenty presses of button 1 behind them answer any
    // further boxes.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 20; ++i) ui.PushButton(1);
    }
    // The block the amplifier keeps, read as the program reads it.
    std::vector<LONG> AmplifierBlock() {
        // This calls the device function directly instead of ReadProgramsFromAmp, so the test sees
        // the raw words without the checks on marker, checksum and start words. The call returns
        // -1 on success.
        std::vector<LONG> block(kProgramBlockWords, 0);
        EXPECT_EQ(comm::device::TestRun_ProgramRead(comm::CurrentComm.Get(), 0, block), -1);
        return block;
    }
    // Places a block in the amplifier, its checksum made to agree unless told otherwise.
    void Place(std::vector<LONG> block, bool fixChecksum = true) {
        // The block is taken by value, so padding it and setting its checksum leave the caller's
        // copy as it was.
        block.resize(kProgramBlockWords, 0);
        if (fixChecksum) {
            std::uint32_t sum = 0;
            // Words 0 to 124 are summed, which includes the marker and the start words but not
            // word 125, where the sum goes. Unsigned arithmetic makes the wrap past 32 bits well
            // defined.
            for (int i = 0; i < 125; ++i) sum += static_cast<std::uint32_t>(block[static_cast<std::size_t>(i)]);
            block[125] = static_cast<LONG>(sum);
        }
        // A failed ASSERT returns from Place only; the calling test carries on.
        ASSERT_EQ(control->PlaceProgramBlock(kProgramBlockWords, block.data()), S_OK);
    }
    // A block word list: the marker, the words at 1.., the start words at 121 and 122.
    static std::vector<LONG> BlockOf(std::initializer_list<LONG> words, LONG starts0, LONG starts4 = 0) {
        // Each start word packs four programs, the first in the top byte: 0x01040000 puts program
        // 1 at word 1 and program 2 at word 4, while a zero byte means no program. The list must
        // fit in words 1 to 120, or it would run into the start words.
        std::vector<LONG> b(kProgramBlockWords, 0);
        b[0] = kProgramEndWord;
        std::size_t i = 1;
        for (LONG w : words) b[i++] = w;
        b[121] = starts0;
        b[122] = starts4;
        return b;
    }
    // The index counts from 0, so {2, ...} is program 3. Only the text is set; Words and StartWord
    // keep their earlier values.
    static void SetTexts(std::initializer_list<std::pair<int, const char*>> texts) {
        for (const auto& [index, text] : texts) ProgramTable[static_cast<std::size_t>(index)].Text = text;
    }
    static const DefaultProgramEditors::Editor& Editor(int index) {
        return DefaultEditors().editors[static_cast<std::size_t>(index)];
    }
};

// Lower case, bare line feeds and no final line end are deliberate input here: a write accepts
// them, and the read gives back upper case with CR LF after each line.
const char* const kFour = "spn(10)\nstc(100)\nmov(1000)\nstop";
const char* const kSix = "SPN(10)\nSTA(1)\nSTB(1)\nMOV(5)\nMOV(-5)\nSTOP";

TEST_F(ProgramTransferTest, WriteBuildsTheBlockAndAReadGivesTheTextsBack) {
    SetTexts({{0, kFour}, {2, kSix}});
    WriteProgramsToAmp();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9401"});
    const std::vector<LONG> block = AmplifierBlock();
    EXPECT_EQ(std::vector<LONG>(ProgramTransferBlock.begin(), ProgramTransferBlock.end()), block);
    EXPECT_EQ(block[0], kProgramEndWord);
    // A word holds the instruction code in its top byte and the operand in the lower 24 bits:
    // STC(100) is 0x05000064 and MOV(1000) is 0x060003E8.
    EXPECT_EQ((std::vector<LONG>(block.begin() + 1, block.begin() + 5)),
              (std::vector<LONG>{kSpn10, 0x05000064, 0x060003E8, kProgramEndWord}));
    // Program 2 is empty and takes no words, so program 3 follows directly: four words of program
    // 1 at 1 to 4, then six of program 3 at 5 to 10. The start word is therefore 0x01000500, with
    // bytes 1, 0, 5, 0.
    EXPECT_EQ(block[5], kSpn10);
    EXPECT_EQ(block[10], kProgramEndWord);
    EXPECT_EQ(block[11], 0);
    EXPECT_EQ(static_cast<std::uint32_t>(block[121]), 0x01000500u);
    EXPECT_EQ(block[122], 0);
    std::uint32_t sum = 0;
    for (int i = 0; i < 125; ++i) sum += static_cast<std::uint32_t>(block[static_cast<std::size_t>(i)]);
    EXPECT_EQ(static_cast<std::uint32_t>(block[125]), sum);
    EXPECT_EQ(ProgramTable[2].StartWord, 5);

    // The table is emptied so that the texts checked below can only come from the amplifier.
    ClearProgramTable(ProgramTable);
    Answers({});
    ReadProgramsFromAmp(ProgramTable, kReadForUser);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9408"});
    EXPECT_EQ(ProgramTable[0].Text, "SPN(10)\r\nSTC(100)\r\nMOV(1000)\r\nSTOP\r\n");
    EXPECT_EQ(ProgramTable[2].Text, "SPN(10)\r\nSTA(1)\r\nSTB(1)\r\nMOV(5)\r\nMOV(-5)\r\nSTOP\r\n");
    EXPECT_EQ(ProgramTable[1].Text, "");
    EXPECT_EQ(ProgramTable[2].StartWord, 5);
    // A negative operand is two's complement in 24 bits: -5 is 0xFFFFFB under the code 0x06.
    EXPECT_EQ(ProgramTable[2].Words[4], 0x06FFFFFB);
    std::string again = ProgramTable[2].Text;
    // Compiling the text that was read must leave it unchanged, so reading and checking agree on
    // one form of the text.
    EXPECT_TRUE(CompileProgram(2, again));
    EXPECT_EQ(again, ProgramTable[2].Text);
}

TEST_F(ProgramTransferTest, ChecksumHalvesAgreeWithAPlainSum) {
    // The fixed seed gives the same words on every run, so a failing run number can be reproduced.
    std::mt19937 random(7);
    for (int run = 0; run < 50; ++run) {
        ProgramChecksumReset();
        std::uint64_t sum = 0;
        for (int i = 0; i < 125; ++i) {
            // Run 0 uses all bits set, which forces a carry at nearly every step; 125 such words
            // sum to 0xFFFFFF83 in 32 bits.
            const auto word = static_cast<std::uint32_t>(run == 0 ? 0xFFFFFFFFu : random());
            ProgramChecksumAdd(static_cast<LONG>(word));
            sum += word;
        }
        ASSERT_EQ(static_cast<std::uint32_t>(ProgramChecksumValue()), static_cast<std::uint32_t>(sum)) << run;
    }
    ProgramChecksumReset();
    ProgramChecksumAdd(static_cast<LONG>(0x80000001u));
    ProgramChecksumAdd(static_cast<LONG>(0x80000000u));  // the carry out of bit 31 is dropped
    EXPECT_EQ(ProgramChecksumValue(), 1);
    EXPECT_EQ(HexPadded(0x1F, 4), "001F");
    EXPECT_EQ(HexPadded(0, 4), "0000");
    // A value with more digits than the width keeps its lowest ones: 0x12345 in four digits loses
    // the leading 1.
    EXPECT_EQ(HexPadded(0x12345, 4), "2345");
}

TEST_F(ProgramTransferTest, DamagedBlocksAreNotRead) {
    struct Case {
        const char* what;
        std::vector<LONG> block;
        bool fixChecksum;
        int mode;
        std::vector<std::string> shown;
    };
    std::vector<LONG> noMarker = BlockOf({kSpn10, kProgramEndWord}, 0x01000000);
    // The checksum is made to agree for this block, so the marker is the only thing wrong with it.
    noMarker[0] = 0;
    const Case cases[] = {
        {"checksum", BlockOf({kSpn10, kProgramEndWord}, 0x01000000), false, kReadForUser, {"9406"}},
        {"no marker", noMarker, true, kReadForUser, {"9407"}},
        {"no program", BlockOf({}, 0), true, kReadForUser, {"9411"}},
        {"no program, compare", BlockOf({}, 0), true, kReadForCompare, {}},
        {"start byte 121", BlockOf({kSpn10, kProgramEndWord}, 0x01000000, 0x79), true, kReadForCompare, {"9411"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(c.block, c.fixChecksum);
        // Program 1 gets an old text and start word so that the loop below can tell a cleared
        // table from one left alone.
        SetTexts({{0, "STOP\r\n"}});
        ProgramTable[0].StartWord = 3;
        Answers({});
        ReadProgramsFromAmp(ProgramTable, c.mode);
        EXPECT_EQ(Shown(), c.shown);
        // One fault empties the whole table. With start byte 0x79 (121, past the last program word
        // 120) for program 8, the sound program 1 is dropped as well.
        for (const PositioningProgram& p : ProgramTable) {
            EXPECT_EQ(p.StartWord, 0);
            EXPECT_EQ(p.Text, "");
            EXPECT_EQ(p.Words[0], 0);
        }
    }
}

TEST_F(ProgramTransferTest, UnknownCodesGoToTheEditorAndAreNotKept) {
    Place(BlockOf({kSpn10, 0x55000001, kProgramEndWord, kSpn10, kProgramEndWord}, 0x01040000));
    ReadProgramsFromAmp(ProgramTable, kReadForUser);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9408"});
    EXPECT_EQ(ProgramTable[0].Text, "");
    EXPECT_EQ(Editor(0).text, "SPN(10)\r\n???\r\nSTOP\r\n");
    EXPECT_TRUE(Editor(0).listShown);
    EXPECT_EQ(Editor(0).lineNumberUpdates, 1);
    ASSERT_EQ(Editor(0).errors.size(), 1u);
    EXPECT_EQ(Editor(0).errors[0].rfind(" 2:", 0), 0u);
    EXPECT_EQ(DefaultEditors().currentEditor, 0);
    // The program after it passes its check.
    EXPECT_EQ(ProgramTable[1].Text, "SPN(10)\r\nSTOP\r\n");
    EXPECT_FALSE(Editor(1).open);
}

TEST_F(ProgramTransferTest, AMissingEndWordRunsOnToWord120) {
    Place(BlockOf({kSpn10, kSpn10, kSpn10}, 0x01000000));
    // A read fills the set it is given, so a comparison can read into a table of its own and leave
    // ProgramTable alone.
    ProgramSet table{};
    ReadProgramsFromAmp(table, kReadForCompare);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(table[0].Words[2], kSpn10);
    EXPECT_EQ(table[0].Words[119], 0);
    // The program starts at word 1 and runs to word 120: three SPN steps and 117 zero words listed
    // as NOP make 120 lines.
    EXPECT_EQ(std::count(table[0].Text.begin(), table[0].Text.end(), '\n'), 120);
    EXPECT_EQ(table[0].Text.rfind("SPN(10)\r\nSPN(10)\r\nSPN(10)\r\nNOP\r\n", 0), 0u);
}

TEST_F(ProgramTransferTest, ChecksBeforeTheWrite) {
    const std::vector<LONG> before = AmplifierBlock();
    // The servo-on question comes before any program check; Cancel sends nothing.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    // Program 2 cannot compile, yet the first two attempts below end with other messages. This
    // pins the order: servo-on question, write status, then the program check.
    SetTexts({{0, kFour}, {1, "xyz"}});
    Answers({app::kButtonCancel});
    WriteProgramsToAmp();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0202"});
    EXPECT_EQ(ProgramTable[0].Text, kFour);  // not checked
    EXPECT_FALSE(Editor(1).open);
    EXPECT_EQ(Calls(u"TestRun_ProgramWrite"), 0);
    ASSERT_EQ(control->SetServoOn(0), S_OK);

    // The amplifier refuses program writes now.
    ASSERT_EQ(control->HoldWriteStatus(1), S_OK);
    Answers({});
    WriteProgramsToAmp();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9412"});
    ASSERT_EQ(control->HoldWriteStatus(0), S_OK);

    // A program that fails stops the write; its editor, made for the entries, holds its text.
    Answers({});
    WriteProgramsToAmp();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Calls(u"TestRun_ProgramWrite"), 0);
    EXPECT_EQ(AmplifierBlock(), before);
    EXPECT_TRUE(Editor(1).listShown);
    EXPECT_EQ(Editor(1).text, "XYZ\r\n");
    EXPECT_EQ(Editor(1).lineNumberUpdates, 1);
    EXPECT_EQ(DefaultEditors().currentEditor, 1);
}

TEST_F(ProgramTransferTest, VerificationListsTheProgramsThatDiffer) {
    SetTexts({{1, "SPN(10)\nSTC(1)\nSTOP"}, {4, "SPN(20)\nSTC(2)\nSTOP"}});
    // The amplifier keeps a different word in programs 2 and 5 (block words 2 and 5).
    ASSERT_EQ(control->HoldProgramWord(2, 0x05000009), S_OK);
    ASSERT_EQ(control->HoldProgramWord(5, 0x05000009), S_OK);
    WriteProgramsToAmp();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9413"});
    EXPECT_EQ(Detail(0, "9413"), "No.2, No.5");
}

TEST_F(ProgramTransferTest, NoPositioningDataOrAnotherModel) {
    ASSERT_EQ(control->SetPointCount(0), S_OK);
    SetTexts({{0, kFour}});
    for (int run = 0; run < 2; ++run) {
        Answers({});
        if (run == 0)
            WriteProgramsToAmp();
        else
            ReadProgramsFromAmp(ProgramTable, kReadForUser);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9762"});
        EXPECT_TRUE(ProgramTransferFailed);
    }
    EXPECT_EQ(Calls(u"TestRun_ProgramWrite"), 0);
    EXPECT_EQ(Calls(u"TestRun_ProgramRead"), 0);
    // The point count is still 0 here, yet 9738 is expected and not 9762: the model check takes
    // precedence.
    app::AmplifierType = 25;
    Answers({});
    RecordingCompareView view;
    // True means that no difference was listed, not that the programs agree. ProgramTransferFailed
    // tells a comparison that could not run from one that found equality.
    EXPECT_TRUE(CompareProgramsWithAmp(view));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9738"});
    EXPECT_TRUE(ProgramTransferFailed);
}

TEST_F(ProgramTransferTest, CompareListsEveryDifferingStep) {
    SetTexts({{0, kFour}});
    WriteProgramsToAmp();
    Answers({});
    RecordingCompareView same;
    EXPECT_TRUE(CompareProgramsWithAmp(same));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9410"});
    EXPECT_TRUE(same.entries.empty());
    EXPECT_EQ(same.height, 0);

    // The amplifier holds program 1 with another second step and a program 2 the PC holds empty.
    Place(BlockOf({kSpn10, 0x05000001, 0x060003E8, kProgramEndWord, kSpn10, kProgramEndWord}, 0x01050000));
    for (const char* language : {"US", "JP"}) {
        SCOPED_TRACE(language);
        app::LanguageCode = language;
        const bool us = app::LanguageCode == "US";
        // The language changes the padding before the program and step numbers; the gap before the
        // instruction stays at 11.
        const std::string a(us ? 15 : 8, ' '), b(us ? 20 : 14, ' '), c(11, ' ');
        Answers({});
        RecordingCompareView view;
        EXPECT_FALSE(CompareProgramsWithAmp(view));
        EXPECT_EQ(Shown(), std::vector<std::string>{"9414"});
        EXPECT_EQ(view.height, 6400);
        EXPECT_TRUE(view.listShown);
        EXPECT_EQ(view.entries,
                  (std::vector<std::string>{a + "1" + b + "2" + c + "STC(1)", a + "2" + b + "1" + c + "SPN(10)",
                                            a + "2" + b + "2" + c + "STOP"}));
    }
    // A step the PC holds beyond the amplifier's program is listed without a text.
    Place(BlockOf({kSpn10, 0x05000064, kProgramEndWord}, 0x01000000));
    Answers({});
    RecordingCompareView shorter;
    EXPECT_FALSE(CompareProgramsWithAmp(shorter));
    EXPECT_EQ(shorter.entries.size(), 2u);
    // The loop above leaves the language at JP, so its narrower padding of 8 and 14 applies.
    EXPECT_EQ(shorter.entries.back(), std::string(8, ' ') + "1" + std::string(14, ' ') + "4" + std::string(11, ' '));
}

// A read that fails (a damaged block, a refused call) has shown its own message: neither the
// write's verification nor the comparison then lists every program or step as different.
TEST_F(ProgramTransferTest, AFailedReadIsNotADifferenceList) {
    struct Case {
        const char* what;
        LONG heldIndex;  // a word every written block is kept with; -1: the read is refused
        LONG heldWord;
        const char* shown;  // the read's own message; empty: the result checker's
    };
    const Case cases[] = {
        {"checksum", 125, 0x12345678, "9406"},
        {"no marker", 0, 0, "9407"},
        {"refused read", -1, 0, ""},
    };
    for (const Case& c : cases) {
        for (const bool write : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (write ? ", write" : ", compare"));
            LONG ret = 0;
            // Each pass starts on a fresh link with the refusal and the held word lifted, so the
            // fault of the pass before cannot leak into this one.
            comm::OnlineComm->Close(&ret);
            comm::OfflineComm->Close(&ret);
            OpenSimulatedLink();
            app::IsOnline = true;
            ASSERT_EQ(control->RefuseCommand(u"TestRun_ProgramRead", 0), S_OK);
            ASSERT_EQ(control->HoldProgramWord(-1, 0), S_OK);
            for (PositioningProgram& p : ProgramTable) p = PositioningProgram{};
            SetTexts({{0, kFour}, {2, kSix}});
            Answers({});
            if (!write) {
                // For a comparison the programs are written before the fault is set, so equal
                // programs are in place and any listed difference would come from the failed read.
                WriteProgramsToAmp();  // the amplifier holds the PC's programs
                ASSERT_EQ(Shown(), std::vector<std::string>{"9401"});
            }
            if (c.heldIndex < 0) {
                ASSERT_EQ(control->RefuseCommand(u"TestRun_ProgramRead", static_cast<LONG>(0x80010001)), S_OK);
            } else {
                ASSERT_EQ(control->HoldProgramWord(c.heldIndex, c.heldWord), S_OK);
                if (!write) {
                    // A held word acts on blocks as they are written. The comparison writes
                    // nothing, so the word already stored has to be changed too.
                    ASSERT_EQ(control->SetProgramWord(c.heldIndex, c.heldWord), S_OK);
                }
            }
            Answers({});
            RecordingCompareView view;
            if (write) {
                WriteProgramsToAmp();
            } else {
                EXPECT_TRUE(CompareProgramsWithAmp(view));
            }
            const std::vector<std::string> shown = Shown();
            ASSERT_FALSE(shown.empty());
            // For a refused call the exact message is left open; the test only requires that
            // something was shown.
            if (*c.shown != 0) {
                EXPECT_EQ(shown, std::vector<std::string>{c.shown});
            }
            // These are the outcomes of a completed transfer: differences after a write or a
            // comparison, a successful write, and equal programs. None may follow a failed read.
            for (const char* done : {"9413", "9414", "9401", "9410"}) {
                EXPECT_EQ(std::count(shown.begin(), shown.end(), done), 0) << done;
            }
            EXPECT_TRUE(view.entries.empty());
            EXPECT_FALSE(view.listShown);
        }
    }
}

TEST_F(ProgramTransferTest, ProgramsOutlastARestartOfTheAmplifier) {
    const std::string state = (tempDir / "svcomm_state.json").string();
    // The state file is named before the write, so the programs reach it, and again after the
    // reset, which brings them back into the emptied amplifier.
    ASSERT_EQ(control->SetStateFile(com::Bstr(state).Get()), S_OK);
    SetTexts({{3, kSix}});
    WriteProgramsToAmp();
    ASSERT_EQ(Shown(), std::vector<std::string>{"9401"});
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    EXPECT_EQ(AmplifierBlock()[1], 0);  // a fresh amplifier without its file
    ASSERT_EQ(control->SetStateFile(com::Bstr(state).Get()), S_OK);
    ClearProgramTable(ProgramTable);
    Answers({});
    ReadProgramsFromAmp(ProgramTable, kReadForUser);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9408"});
    EXPECT_EQ(ProgramTable[3].Text, "SPN(10)\r\nSTA(1)\r\nSTB(1)\r\nMOV(5)\r\nMOV(-5)\r\nSTOP\r\n");
    // Start words follow the packing, not the program number: program 4 is the only one, so it
    // starts at word 1.
    EXPECT_EQ(ProgramTable[3].StartWord, 1);
}

}  // namespace
}  // namespace twr::testrun
