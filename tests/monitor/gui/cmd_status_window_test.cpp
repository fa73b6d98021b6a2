// The command and I/O status window as a person uses it, against the simulated amplifier through
// the real COM layer: opened by name and from the status monitor's hidden button, polled by its
// timer on the amplifier's stepped clock while the motor moves, and bit layouts and command tables
// written for the loader cases.
#include <gtest/gtest.h>

#include <QMetaObject>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app_state.h"
#include "app/command_table.h"
#include "comm/comm_objects.h"
#include "monitor/gui/monicmdstt_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "platform/forms/controls.h"

namespace twr::monitor {
namespace {

constexpr forms::VbColor kYellow = forms::RGB(255, 255, 0);
constexpr forms::VbColor kWhite = forms::RGB(255, 255, 255);

class CmdStatusWindowTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    moniCmdStt_frm& Open(int type) {
        OpenLinksAs(type);
        ClearLog();
        return Show();
    }
    moniCmdStt_frm& Show() {
        auto* w = dynamic_cast<moniCmdStt_frm*>(forms::ShowForm("moniCmdStt_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::setActiveWindow(w->Window());
        QApplication::processEvents();
        return *w;
    }
    // Label<n>(row) of the window.
    static forms::Label& L(const moniCmdStt_frm& w, int n, int row) {
        return *w.ColumnLabels[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(row)];
    }
    static bool On(const moniCmdStt_frm& w, int n, int row) { return L(w, n, row).BackColor() == kYellow; }
    static bool AllWhite(const moniCmdStt_frm& w) {
        for (int n = 9; n <= 16; ++n)
            for (int r = 0; r < 16; ++r)
                if (L(w, n, r).BackColor() != kWhite) return false;
        return true;
    }
    // A data-folder file of fixed records: each text padded with blanks to `length` - 2, CR LF.
    void WriteRecords(const std::string& name, int length, const std::vector<std::string>& records) {
        std::ofstream out(dataDir / name, std::ios::binary);
        for (std::string r : records) {
            r.resize(static_cast<std::size_t>(length - 2), ' ');
            out << r << "\r\n";
        }
    }
    // A bit layout of these records (key, text) made the current type's through a new index.
    void UseLayout(const std::vector<std::string>& records) {
        WriteRecords("CmdSttFixture.dat", 24, records);
        WriteRecords("CmdStt.idx", 32, {"20 0   CmdSttFixture.dat"});
    }
    static std::string Rec(const std::string& key, const std::string& text) {
        std::string r = key;
        r.resize(6, ' ');
        return r + text;
    }
    // The window's first read of each tick: the status words in the order of the tick.
    static std::vector<std::string> TickReads() {
        std::vector<std::string> reads;
        for (const char* n : {"01", "07", "02", "08", "03", "09", "04", "0A"})
            reads.push_back(std::string(R"(Generic_CommandData("11", ")") + n + R"(", 0, "", 8))");
        return reads;
    }
};

TEST_F(CmdStatusWindowTest, TheGeneratedTablesOfEveryModelLayTheGridOutAndATickReadsAllEightWords) {
    const char* titles[8] = {"X1 Servo status", "X2 Test inputs", "X3 Input pins",  "X4 Output pins",
                             "R1 Input image",  "R2 Motion",      "R3 Ready chain", "R4 Brake"};
    for (int type = 20; type <= 25; ++type) {
        SCOPED_TRACE(type);
        auto& w = Open(type);
        EXPECT_EQ(w.Caption(), "Command and I/O status");
        EXPECT_EQ(w.Command1->Caption(), "Close");
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(w.Label17[static_cast<std::size_t>(k)]->Caption(), titles[k]);
            EXPECT_EQ(w.Label17[static_cast<std::size_t>(k)]->BackColor(), forms::RGB(192, 192, 192));
        }
        EXPECT_EQ(L(w, 1, 0).Caption(), "SON");
        EXPECT_EQ(L(w, 9, 0).Caption(), "Servo on");
        EXPECT_EQ(L(w, 1, 0).BackColor(), forms::RGB(224, 224, 224));
        EXPECT_EQ(L(w, 9, 8).Caption(), "Alarm");
        EXPECT_EQ(L(w, 3, 0).Caption(), "DI1");
        EXPECT_EQ(L(w, 11, 0).Caption(), "CN1-15");
        EXPECT_EQ(L(w, 5, 15).Caption(), "IN15");  // the input image: bits 16 and up are not shown
        EXPECT_EQ(L(w, 8, 0).Caption(), "MBR");
        EXPECT_EQ(L(w, 8, 1).Caption(), "");
        ASSERT_TRUE(w.Timer1->Running());
        EXPECT_EQ(w.Timer1->Interval(), 200);
        EXPECT_TRUE(AllWhite(w));
        w.Timer1->Fire();
        EXPECT_EQ(Log("Generic_CommandData("), TickReads());
        // At rest with the servo off: zero speed on in both columns that carry it, nothing else.
        EXPECT_TRUE(On(w, 9, 3));
        EXPECT_TRUE(On(w, 14, 0));
        EXPECT_FALSE(On(w, 9, 0));
        EXPECT_FALSE(On(w, 9, 1));
        w.Command1_Click();
        EXPECT_FALSE(w.IsLoaded());
    }
}

TEST_F(CmdStatusWindowTest, TheBitsFollowTheServoAndAMoveOfTheMotor) {
    auto& w = Open(21);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(500), S_OK);
    w.Timer1->Fire();
    EXPECT_TRUE(On(w, 9, 0));   // servo on
    EXPECT_TRUE(On(w, 9, 1));   // ready
    EXPECT_TRUE(On(w, 9, 2));   // in position
    EXPECT_TRUE(On(w, 9, 3));   // zero speed
    EXPECT_TRUE(On(w, 15, 2));  // ready in the ready chain's row 2; row 1 has no entry
    EXPECT_FALSE(On(w, 15, 1));
    EXPECT_FALSE(On(w, 9, 8));  // no alarm
    ASSERT_EQ(control->SetMoveProfile(262144 * 20, 3000, 50, 10000), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(200), S_OK);
    w.Timer1->Fire();
    EXPECT_FALSE(On(w, 9, 3));  // moving: zero speed off
    EXPECT_FALSE(On(w, 14, 0));
    EXPECT_FALSE(On(w, 9, 2));  // far from its target
    ASSERT_EQ(control->AdvanceClock(2000), S_OK);
    w.Timer1->Fire();
    EXPECT_TRUE(On(w, 9, 3));  // the move ended
    EXPECT_TRUE(On(w, 9, 2));
    EXPECT_TRUE(On(w, 14, 0));
}

TEST_F(CmdStatusWindowTest, InputsAndTheTestInputWordShowOnlyBitsZeroToFifteen) {
    auto& w = Open(20);
    ASSERT_EQ(control->SetInputBits(static_cast<LONG>(0xFFFF0001u)), S_OK);
    w.Timer1->Fire();
    EXPECT_TRUE(On(w, 11, 0));  // DI1 at bit 0
    EXPECT_TRUE(On(w, 13, 0));  // the input image's bit 0
    for (int r = 1; r < 16; ++r) EXPECT_FALSE(On(w, 13, r)) << r;
    EXPECT_FALSE(On(w, 11, 1));
}

TEST_F(CmdStatusWindowTest, OfflineTheGridStaysWhiteAndNothingIsRead) {
    OpenLinksAs(22);
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    ClearLog();
    Answer(1);
    auto& w = Show();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_FALSE(w.Timer1->Running());
    EXPECT_EQ(L(w, 9, 0).Caption(), "Servo on");
    EXPECT_TRUE(AllWhite(w));
    w.Activate();
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(Log("Generic_CommandData(").empty());
}

TEST_F(CmdStatusWindowTest, ALayoutOrCommandTableTheWindowCannotUseShows0039AndClosesIt) {
    struct Case {
        const char* what;
        std::vector<std::string> layout;    // empty: the generated one
        std::vector<std::string> commands;  // empty: the model's
    };
    auto group = [](int half, int column) {
        return Rec(std::string("#") + (half ? "R" : "X") + std::to_string(column),
                   std::string(half ? "R" : "X") + std::to_string(column));
    };
    std::vector<std::string> nine;
    for (int i = 1; i <= 4; ++i) nine.push_back(group(0, i));
    for (int i = 1; i <= 5; ++i) nine.push_back(group(1, i % 4 + 1));
    std::vector<std::string> seventeen = {group(0, 1)};
    for (int i = 0; i < 17; ++i) seventeen.push_back(Rec("$B" + std::to_string(i), "bit"));
    std::vector<std::string> nineCommands;
    for (int i = 1; i <= 9; ++i) nineCommands.push_back("D50" + std::to_string(i) + " 11 0" + std::to_string(i));
    const Case cases[] = {
        {"a bit before the first group", {Rec("$SON", "Servo on"), group(0, 1)}, {}},
        {"a ninth group", nine, {}},
        {"a seventeenth bit", seventeen, {}},
        {"column 5", {Rec("#X5", "X5")}, {}},
        {"nine status commands", {}, nineCommands},
        {"no D501", {}, {"6101 35 00", "D201 0D 01"}},
    };
    std::string generatedIndex;
    {
        std::ifstream in(dataDir / "CmdStt.idx", std::ios::binary);
        generatedIndex.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(generatedIndex.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLinksAs(20);
        if (!c.layout.empty()) UseLayout(c.layout);
        if (!c.commands.empty()) {
            app::ModelCommonFile = "CommTblFixture.dat";
            WriteRecords("CommTblFixture.dat", app::kCommandRecordLength, c.commands);
        }
        ClearLog();
        ui.Clear();
        Answer(1);
        auto* w = forms::ShowForm("moniCmdStt_frm");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
        EXPECT_FALSE(w && w->IsLoaded());
        EXPECT_TRUE(Log("Generic_CommandData(").empty());
        std::ofstream(dataDir / "CmdStt.idx", std::ios::binary) << generatedIndex;
    }
    // No record for the sub-kind, and a record naming a file outside the data folder.
    for (const char* index : {"20 7   CmdStt20_0.dat", "20 0   ../CmdStt20_0.dat"}) {
        SCOPED_TRACE(index);
        OpenLinksAs(20);
        WriteRecords("CmdStt.idx", 32, {index});
        ui.Clear();
        Answer(1);
        auto* w = forms::ShowForm("moniCmdStt_frm");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
        EXPECT_FALSE(w && w->IsLoaded());
    }
}

TEST_F(CmdStatusWindowTest, ARowWithoutAnEntryIsStillColouredAndOtherGroupsAreLeftOut) {
    OpenLinksAs(20);
    // Left column 1 with an empty row 1, a group of neither half, right column 1.
    UseLayout({Rec("#X1", "X Servo"), Rec("$SON", "Servo on"), Rec("$", ""), Rec("$RD", "Ready"), Rec("#X2", "Other"),
               Rec("$ZZZ", "Not shown"), Rec("#R1", "R Motion"), Rec("$$ZSP", "Zero speed")});
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(500), S_OK);
    ClearLog();
    auto& w = Show();
    EXPECT_EQ(w.Label17[0]->Caption(), "X Servo");
    EXPECT_EQ(w.Label17[1]->Caption(), "Other");
    EXPECT_EQ(w.Label17[2]->Caption(), "R Motion");
    EXPECT_EQ(w.Label17[3]->Caption(), "");
    EXPECT_EQ(L(w, 1, 1).Caption(), "");
    EXPECT_EQ(L(w, 9, 1).Caption(), "");
    EXPECT_EQ(L(w, 2, 0).Caption(), "");     // the group of neither half
    EXPECT_EQ(L(w, 5, 0).Caption(), "ZSP");  // every "$" of the key removed
    w.Timer1->Fire();
    EXPECT_TRUE(On(w, 9, 0));
    EXPECT_TRUE(On(w, 9, 1));  // ready: the row has no entry, its name field still shows the bit
    EXPECT_TRUE(On(w, 9, 2));
}

TEST_F(CmdStatusWindowTest, AFailedStatusReadIsReportedAndClosesTheWindowBeforeAnythingIsColoured) {
    // The eighth read of the tick: refused by the amplifier (the result checker's message), or
    // failing as a call (a run-time error).
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        app::IsOnline = true;  // the checker took the program offline after the refusal
        auto& w = Open(20);
        if (refused)
            ASSERT_EQ(control->RefuseCommandAfter(u"Generic_CommandData", static_cast<LONG>(0x800A0101), 7), S_OK);
        else
            ASSERT_EQ(control->FailCommand(u"Generic_CommandData", E_FAIL, 7, 1), S_OK);
        ui.Clear();
        Answer(1);
        w.Timer1->Fire();
        const std::vector<std::string> shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0] == "0039", !refused) << shown[0];
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_FALSE(w.Timer1->Running());
        EXPECT_EQ(Log("Generic_CommandData(").size(), 8u);
        EXPECT_TRUE(AllWhite(w));  // zero speed was on in the words read, nothing was coloured
        ASSERT_EQ(control->RefuseCommand(u"Generic_CommandData", 0), S_OK);
        ASSERT_EQ(control->FailCommand(u"Generic_CommandData", S_OK, 0, 0), S_OK);
    }
}

TEST_F(CmdStatusWindowTest, CloseWhileATickLetsEventsRunEndsTheTickAtItsNextCheck) {
    auto& w = Open(20);
    // The click waits in the event queue until the tick lets events run after its first pair.
    QMetaObject::invokeMethod(
        w.Command1->Widget(), [&w] { QTest::mouseClick(w.Command1->Widget(), Qt::LeftButton); }, Qt::QueuedConnection);
    w.Timer1->Fire();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_FALSE(w.Timer1->Running());
    EXPECT_EQ(Log("Generic_CommandData(").size(), 2u);
    EXPECT_TRUE(AllWhite(w));
}

}  // namespace
}  // namespace twr::monitor
