// The robust compensation's parameter window and on/off confirmation, opened from the tuning
// window as a person opens them and writing to the simulated amplifier through the real
// communication path; the amplifier's call log shows each write and its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "comm/param_io.h"
#include "platform/text/vb_string.h"
#include "robust_windows_fixture.h"
#include "tuning/gui/robust_param_windows.h"

namespace twr::tuning {
namespace robust_param_windows_test {

using robust_test::RobustWindowsTest;

// One group write of the call log: "4: 27=FFFF 28=0001" (the values as sent).
std::vector<std::string> GroupWrites(const std::string& log) {
    // Staged values gather in pending until a Parameter_Write2 line closes them into one entry, so
    // each entry is one write call with its values in the order they were set. Values never
    // followed by a write are dropped. A write that fails is still listed, because the log holds
    // the call and not its outcome.
    std::vector<std::string> writes;
    std::string pending;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Parameter_SetData2(", 0) == 0) {
            // The prefix is 19 characters and the closing parenthesis one more, hence size minus
            // 20. For 4, 27, "FFFF" the commas are at 1 and 5, so the number is the two characters
            // from 3 and the value starts at 7. The group is not taken from here but from the
            // write line.
            const std::string args = line.substr(19, line.size() - 20);
            const auto first = args.find(", "), second = args.find(", ", first + 2);
            const std::string number = args.substr(first + 2, second - first - 2);
            // Entries numbered -1 are left out, so the expected strings name only numbered
            // parameters.
            if (number == "-1") continue;
            std::string value = args.substr(second + 2);
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            pending += " " + number + "=" + value;
        } else if (line.rfind("Parameter_Write2(", 0) == 0) {
            // The 17-character prefix and the closing parenthesis are cut off, which leaves the
            // group. Each pending value brings its own leading space, giving "1: 8=56".
            writes.push_back(line.substr(17, line.size() - 18) + ":" + pending);
            pending.clear();
        }
    }
    return writes;
}

// Adds to the fixture a way to plant a result without computing it, and lookups that ask for the
// windows by name each time. A lookup gives null once the window has closed, so a pointer from
// before a closing must be fetched again.
class RobustParamWindowsTest : public RobustWindowsTest {
protected:
    // A result in the tuning window's record as its computation leaves it.
    static void Result(double kgv, double h1, double wl, double k1, const std::string& vic) {
        // Numbers and hex words are filled together so that they agree. H2, F1 and F2 are fixed at
        // 2, 3 and 4. The PG2 start value and the on/off state are not touched and keep what the
        // opening of the tuning window gave them.
        auto& r = RobustResult;
        r.robust_kgv = kgv;
        r.robust_H1 = h1;
        r.robust_WL = wl;
        r.robust_K1 = k1;
        r.robust_H2 = 2;
        r.robust_F1 = 3;
        r.robust_F2 = 4;
        r.robust_para_H1 = RobustHexWord(h1);
        r.robust_para_H2 = RobustHexWord(2);
        r.robust_para_F1 = RobustHexWord(3);
        r.robust_para_F2 = RobustHexWord(4);
        r.robust_para_K1 = RobustHexWord(k1);
        // The multiplier is held in sixteenths: 2.5 x 16 = 40, the word 0028.
        r.robust_para_kvg = RobustHexWord(kgv * 16);
        r.robust_para_WL = RobustHexWord(wl);
        r.robust_para_VIC = vic;
    }
    robust_paramet_frm* Params() {
        return dynamic_cast<robust_paramet_frm*>(forms::FindLoadedForm("robust_paramet_frm"));
    }
    robust_flg_frm* Switch() { return dynamic_cast<robust_flg_frm*>(forms::FindLoadedForm("robust_flg_frm")); }
    // Asks the amplifier itself through the communication path, so a check with it does not rest
    // on what a window or the record claims. -1 is the success return.
    std::string Amplifier(const char* group, const char* number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return text::Trim(value);
    }
    static std::vector<std::string> Cells(const robust_paramet_frm& w) {
        std::vector<std::string> cells;
        // Captions 14 to 20 are the seven words in the order of PE27 to PE33; index 5 of the
        // returned list is therefore PE32 and index 6 is PE33.
        for (int i = 14; i < 21; ++i) cells.push_back(w.Label3[static_cast<std::size_t>(i)]->Caption());
        return cells;
    }
};

TEST_F(RobustParamWindowsTest, WriteListsTheWordsAndWritesThePeBlockThatReadAndVerifyThenFind) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    // The inputs sit at the edges of a 16-bit word: -1 becomes FFFF, 500.9 loses its fraction and
    // becomes 500 = 01F4, and 70000 keeps only its low 16 bits, 70000 - 65536 = 4464 = 1170.
    Result(2.5, -1, 70000, 500.9, "7.1");
    // Reading the log also clears it. The calls made while opening are thrown away here, so the
    // later check sees the window's own writes only.
    Log();
    Press(*w->Command3[0]);
    robust_paramet_frm* p = Params();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(RobustWindowName, "robust_paramet_frm");
    EXPECT_TRUE(RobustParamWindowOpen);
    EXPECT_EQ(p->Caption(), w->texts[22]);
    EXPECT_EQ(LayoutFindings(*p), std::vector<std::string>{});
    EXPECT_EQ(Cells(*p), (std::vector<std::string>{"FFFF", "0002", "0003", "0004", "01F4", "0028", "1170"}));
    // The compensation is off: the PB rows are not shown and not written.
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(p->Label2[static_cast<std::size_t>(i)]->Visible()) << i;
    EXPECT_TRUE(p->Command1[1]->Visible());
    Press(*p->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9733"});
    EXPECT_FALSE(Loaded("robust_paramet_frm"));
    EXPECT_FALSE(RobustParamWindowOpen);
    // All seven words go out in a single group write, not one write per word.
    EXPECT_EQ(GroupWrites(Log()),
              std::vector<std::string>{"4: 27=FFFF 28=0002 29=0003 30=0004 31=01F4 32=0028 33=1170"});
    // The tuning window reads back what was written and verifies it against its result.
    Answers();
    Press(*w->Command3[4]);
    EXPECT_EQ(w->Text1[1]->Text(), "2.5");
    Answers();
    Press(*w->Command3[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9728"});
}

TEST_F(RobustParamWindowsTest, WithTheCompensationOnPb08AndPb10FollowThePeBlockInTheLocalesForm) {
    // Has to come before the tuning window opens, because the window takes the on/off state from
    // PE17 at its opening.
    Poke(4, 17, u"0010");
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    // Changed only after the opening, which still ran with the point. From here the comma belongs
    // to what is shown, while the amplifier must go on receiving a point.
    text::SetLocaleDecimalSymbol(",");
    struct Case {
        double pg2;
        const char* vic;  // robust_para_VIC as the computation writes it
        const char *pg2Text, *vicShown, *vicWritten;
    };
    // The first two rows pass the ends of the ranges: 1500 is held to 1000 and 0.5 raised to 1 for
    // PB08, and 0.05 comes out as 0.1 and 2000 as 1000 for PB10. The third is in range and only
    // loses its second decimal. PB08 is a whole number, so one text serves for both showing and
    // writing.
    const Case cases[] = {
        {1500, "0,05", "1000", "0,1", "0.1"},
        {0.5, "2000", "1", "1000", "1000"},
        {56, "12,34", "56", "12,3", "12.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vic);
        Result(2.5, 100, 800, 50, c.vic);
        RobustResult.robust_PG2_start = c.pg2;
        // Forgets the messages of the previous case and queues fresh answers; otherwise the 9733
        // of each round would add up in Shown().
        Answers();
        Log();
        Press(*w->Command3[0]);
        robust_paramet_frm* p = Params();
        ASSERT_NE(p, nullptr);
        for (int i = 1; i <= 6; ++i) EXPECT_TRUE(p->Label2[static_cast<std::size_t>(i)]->Visible()) << i;
        EXPECT_EQ(p->Label2[5]->Caption(), c.pg2Text);
        EXPECT_EQ(p->Label2[6]->Caption(), c.vicShown);
        EXPECT_EQ(LayoutFindings(*p), std::vector<std::string>{});
        Press(*p->Command1[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9733"});
        // PB08 and PB10 each get a group write of their own after the PE block, so a failure can
        // fall between them.
        EXPECT_EQ(GroupWrites(Log()),
                  (std::vector<std::string>{"4: 27=0064 28=0002 29=0003 30=0004 31=0032 32=0028 33=0320",
                                            std::string("1: 8=") + c.pg2Text, std::string("1: 10=") + c.vicWritten}));
    }
}

TEST_F(RobustParamWindowsTest, WhatWasShownIsWrittenAfterARecomputeOrASwitchInTheTuningWindow) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    // Mode 2 is needed because the window opens in mode 1, where the WL box is disabled.
    Choose(*w->Option1[2]);
    Type(*w->Text1[1], "2.5");
    Key(*w->Text1[1], Qt::Key_Return);
    Type(*w->Text1[2], "1000");
    Key(*w->Text1[2], Qt::Key_Return);
    Press(*w->Command3[0]);
    robust_paramet_frm* p = Params();
    ASSERT_NE(p, nullptr);
    const std::vector<std::string> shown = Cells(*p);
    // 2.5 x 16 = 40 = 0028, and 1000 = 03E8.
    EXPECT_EQ(shown[5], "0028");
    EXPECT_EQ(shown[6], "03E8");
    // Recomputed and switched on behind the filled window.
    Raise(*w);
    Type(*w->Text1[1], "4");
    Key(*w->Text1[1], Qt::Key_Return);
    // 4 x 16 = 64 = 0040 shows that the record really has moved on, so the old word in the cells
    // below is the window's own copy.
    EXPECT_EQ(RobustResult.robust_para_kvg, "0040");
    // Set in the record alone, without writing PE17. A window that looked at the state again at OK
    // would now add the PB writes.
    RobustResult.RobustStateOn = true;
    Raise(*p);
    EXPECT_EQ(Cells(*p), shown);  // an activation again does not refresh the cells
    EXPECT_TRUE(p->Command1[0]->Enabled());
    Log();
    Answers();
    Press(*p->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9733"});
    const std::vector<std::string> writes = GroupWrites(Log());
    ASSERT_EQ(writes.size(), 1u);  // the PB rows were hidden when it was filled
    EXPECT_NE(writes[0].find("32=0028 33=03E8"), std::string::npos) << writes[0];
    EXPECT_EQ(Amplifier("4", "32"), "0028");
}

TEST_F(RobustParamWindowsTest, TheListModeAndAFileModeWithoutAFileWriteNothing) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    const std::string path = WriteMachineFile("machine.hgf");
    // The path goes in before the file mode is chosen, because choosing that mode computes from
    // the file named in this label.
    w->Label6->SetCaption(path);
    Choose(*w->Option1[0]);
    Log();
    // This button opens the same form as a mere list. Its one remaining button closes it without a
    // write and without the 9733 message.
    Press(*w->Command3[3]);
    robust_paramet_frm* p = Params();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), w->texts[23]);
    EXPECT_FALSE(p->Command1[1]->Visible());
    EXPECT_EQ(p->Label1[0]->Caption(), p->texts[16]);
    EXPECT_EQ(p->Label1[1]->Caption(), path);
    EXPECT_EQ(LayoutFindings(*p), std::vector<std::string>{});
    Press(*p->Command1[0]);
    EXPECT_FALSE(Loaded("robust_paramet_frm"));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(GroupWrites(Log()), std::vector<std::string>{});

    // The file mode without a file: nothing to show or write.
    w->Label6->SetCaption("");
    Press(*w->Command3[0]);
    p = Params();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Cells(*p), std::vector<std::string>(7, "----"));
    EXPECT_FALSE(p->Command1[0]->Enabled());
    // A click on a disabled button does nothing, so the window must still be there afterwards.
    Press(*p->Command1[0]);
    EXPECT_TRUE(Loaded("robust_paramet_frm"));
    // Nor with the compensation on and no compensated VIC (kgv 0).
    Press(*p->Command1[1]);
    EXPECT_FALSE(Loaded("robust_paramet_frm"));
    Choose(*w->Option1[2]);
    // The state and the empty VIC are set after the mode is chosen, so that nothing the choice
    // computes can replace them.
    RobustResult.RobustStateOn = true;
    RobustResult.robust_para_VIC = "";
    Press(*w->Command3[0]);
    p = Params();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Label2[6]->Caption(), "----");
    // One missing value blocks the whole write, including the PE words that could have been sent.
    EXPECT_FALSE(p->Command1[0]->Enabled());
    EXPECT_EQ(GroupWrites(Log()), std::vector<std::string>{});
}

TEST_F(RobustParamWindowsTest, AFailedWriteStopsTheWritesAndClosesTheWindowOnlyWhenTheLinkWentDown) {
    // With the compensation on, OK has three group writes to make, which leaves later ones to be
    // stopped.
    Poke(4, 17, u"0010");
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    Result(2, 10, 500, 20, "8.9");
    Press(*w->Command3[0]);
    robust_paramet_frm* p = Params();
    ASSERT_NE(p, nullptr);
    // The PE block stops on an error with the link up: no PB write follows, the window stays.
    ASSERT_EQ(control->FailCommand(u"Parameter_Write2", E_FAIL, 0, 1), S_OK);
    Log();
    Press(*p->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(Loaded("robust_paramet_frm"));
    EXPECT_TRUE(app::IsOnline);
    // The one entry is the failed PE block itself; PB08 and PB10 were never tried.
    EXPECT_EQ(GroupWrites(Log()).size(), 1u);
    // A warning counts as written.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0x00000004), S_OK);
    Answers();
    Press(*p->Command1[0]);
    // Code 0 takes the refusal off again, so the next writes answer normally.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9733"});
    EXPECT_EQ(GroupWrites(Log()).size(), 3u);
    // A refused PB08 takes the link down: PB10 is not written and the window closes.
    Raise(*w);
    // The successful write closed the window, so it is opened anew and p fetched again before use.
    Press(*w->Command3[0]);
    p = Params();
    ASSERT_NE(p, nullptr);
    // One write is let through, the PE block; the refusal then meets PB08.
    ASSERT_EQ(control->RefuseCommandAfter(u"Parameter_Write2", static_cast<LONG>(0x80010014), 1), S_OK);
    Answers();
    Press(*p->Command1[0]);
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
    EXPECT_FALSE(Loaded("robust_paramet_frm"));
    EXPECT_FALSE(app::IsOnline);
    const std::vector<std::string> writes = GroupWrites(Log());
    ASSERT_FALSE(writes.empty());
    // 56 is the PB08 value read at the opening, which Result leaves alone. Had PB10 been tried,
    // its entry would stand last.
    EXPECT_EQ(writes.back(), "1: 8=56");
}

// ---- the on/off confirmation

TEST_F(RobustParamWindowsTest, SwitchingOnAndOffWritesTheParametersShownAndTheAmplifierTakesThem) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    Choose(*w->Option1[2]);
    Type(*w->Text1[1], "2.5");
    Key(*w->Text1[1], Qt::Key_Return);
    Type(*w->Text1[2], "1000");
    Key(*w->Text1[2], Qt::Key_Return);
    EXPECT_EQ(RobustResult.robust_para_VIC, "7.1");  // VIC 17.8 / 2.5
    Press(*w->Command2[1]);
    robust_flg_frm* s = Switch();
    ASSERT_NE(s, nullptr);
    Answers();
    EXPECT_EQ(RobustWindowName, "robust_flg_frm");
    EXPECT_EQ(LayoutFindings(*s), std::vector<std::string>{});
    EXPECT_EQ(s->Label2[6]->Caption(), "56");
    EXPECT_EQ(s->Label2[7]->Caption(), "7.1");
    EXPECT_EQ(s->Label2[8]->Caption(), "0010");
    EXPECT_TRUE(s->Label3[19]->Visible());
    EXPECT_EQ(s->Label3[19]->Caption(), "0028");
    EXPECT_EQ(s->Label3[20]->Caption(), "03E8");
    Log();
    Press(*s->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9736"});
    EXPECT_FALSE(Loaded("robust_flg_frm"));
    const std::vector<std::string> on = GroupWrites(Log());
    // PE block, PE17, PB08 and PB10. The words are in the amplifier before PE17 turns the
    // compensation on. Only the head of the block is compared, since most of its words come from
    // the computation.
    ASSERT_EQ(on.size(), 4u);
    EXPECT_EQ(on[0].rfind("4: 27=", 0), 0u) << on[0];
    EXPECT_EQ(std::vector<std::string>(on.begin() + 1, on.end()),
              (std::vector<std::string>{"4: 17=0010", "1: 8=56", "1: 10=7.1"}));
    EXPECT_TRUE(RobustResult.RobustStateOn);
    EXPECT_EQ(w->Command2[1]->BackColor(), kRobustStateColor);
    EXPECT_EQ(w->Command2[0]->BackColor(), kRobustOtherColor);
    EXPECT_EQ(Amplifier("4", "17"), "0010");
    EXPECT_EQ(Amplifier("4", "32"), "0028");
    EXPECT_EQ(Amplifier("1", "10"), "7.1");

    // Off: PE17, PB08 and PB10 only, VIC back as the amplifier ran it without the compensation.
    Answers();
    Raise(*w);
    Press(*w->Command2[0]);
    s = Switch();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Label3[19]->Visible());
    EXPECT_EQ(s->Label2[7]->Caption(), "17.8");
    EXPECT_EQ(LayoutFindings(*s), std::vector<std::string>{});
    Log();
    Press(*s->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9736"});
    EXPECT_EQ(GroupWrites(Log()), (std::vector<std::string>{"4: 17=0000", "1: 8=56", "1: 10=17.8"}));
    EXPECT_FALSE(RobustResult.RobustStateOn);
    EXPECT_EQ(w->Command2[0]->BackColor(), kRobustStateColor);

    // Reopened on the compensation switched on, the tuning window takes VIC back from PB10 x kvg.
    Raise(*w);
    Press(*w->Command2[1]);
    ASSERT_NE(Switch(), nullptr);
    Press(*Switch()->Command1[0]);
    Raise(*w);
    Press(*w->Command3[2]);
    Answers();
    w = OpenTuning();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(RobustResult.RobustStateOn);
    // The value comes back as 7.1 x 2.5 = 17.75 and not 17.8, because 17.8 / 2.5 = 7.12 was
    // written with one decimal.
    EXPECT_DOUBLE_EQ(RobustResult.robust_VIC_start, 7.1 * 2.5);
}

TEST_F(RobustParamWindowsTest, CancelWritesNothingAndAFailedWriteLeavesTheStateTheAmplifierIsIn) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    Press(*w->Command2[1]);
    ASSERT_NE(Switch(), nullptr);
    Log();
    Press(*Switch()->Command1[1]);
    EXPECT_FALSE(Loaded("robust_flg_frm"));
    EXPECT_EQ(GroupWrites(Log()), std::vector<std::string>{});
    EXPECT_FALSE(RobustResult.RobustStateOn);
    EXPECT_EQ(w->Command2[0]->BackColor(), kRobustStateColor);

    // Stopped at PE17 or at PB08 with the link up: the state follows PE17.
    struct Case {
        const char* name;
        LONG skip;  // group writes let through: PE block, PE17, PB08
        bool stateAfter;
    };
    const Case cases[] = {{"PE17", 1, false}, {"PB08", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The PB08 case ends with the state on. Without this reset the on button would only
        // prepare the amplifier in a following round and open no confirmation, so Switch() would
        // give null.
        RobustResult.RobustStateOn = false;
        w->ShowSwitchState();
        Raise(*w);
        Press(*w->Command2[1]);
        robust_flg_frm* s = Switch();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(control->FailCommand(u"Parameter_Write2", E_FAIL, c.skip, 1), S_OK);
        Answers();
        Log();
        Press(*s->Command1[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_TRUE(Loaded("robust_flg_frm"));
        // The writes let through plus the failed one, which the log lists too.
        EXPECT_EQ(GroupWrites(Log()).size(), static_cast<std::size_t>(c.skip + 1));
        // A failure at PE17 leaves the compensation off. At PB08 the switch has already been
        // written, so the state must read on although the sequence did not finish.
        EXPECT_EQ(RobustResult.RobustStateOn, c.stateAfter);
        EXPECT_EQ(w->Command2[1]->BackColor(), c.stateAfter ? kRobustStateColor : kRobustOtherColor);
        // The window stays open after a failure with the link up, and an open window keeps its old
        // plan; it is unloaded so that the next round starts with a new one.
        s->Unload();
    }
    // PE17 refused: the link goes down with the window, the state stays off.
    RobustResult.RobustStateOn = false;
    w->ShowSwitchState();
    Raise(*w);
    Press(*w->Command2[1]);
    ASSERT_NE(Switch(), nullptr);
    // The PE block passes and PE17 is the write refused.
    ASSERT_EQ(control->RefuseCommandAfter(u"Parameter_Write2", static_cast<LONG>(0x80010014), 1), S_OK);
    Answers();
    Press(*Switch()->Command1[0]);
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
    EXPECT_FALSE(Loaded("robust_flg_frm"));
    EXPECT_FALSE(RobustResult.RobustStateOn);
    EXPECT_EQ(w->Command2[0]->BackColor(), kRobustStateColor);
}

TEST_F(RobustParamWindowsTest, ThePlanOfTheLoadHoldsWhenTheWindowIsShownAgainOrPe17CouldNotBeRead) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    Press(*w->Command2[1]);
    robust_flg_frm* s = Switch();
    ASSERT_NE(s, nullptr);
    // Shown again for switching off while it is open: it still switches on, throughout.
    RobustResult.robust_flg = 0;
    // Showing a loaded form gives back the same window, so the plan made at its load is what OK
    // must follow, whatever robust_flg says now.
    forms::ShowForm("robust_flg_frm")->Activate();
    EXPECT_EQ(Switch(), s);
    Log();
    Press(*s->Command1[0]);
    const std::vector<std::string> writes = GroupWrites(Log());
    // The count tells the plans apart: switching on makes four writes, switching off three,
    // starting with PE17 = 0000.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[1], "4: 17=0010");
    EXPECT_TRUE(RobustResult.RobustStateOn);

    // A PE17 read that stopped on a run-time error brought no value: nothing can be written.
    Raise(*w);
    Press(*w->Command3[2]);
    // The amplifier was just switched on; PE17 is put back so that the tuning window reopens with
    // the compensation off.
    Poke(4, 17, u"0000");
    Answers();
    w = OpenTuning();
    ASSERT_NE(w, nullptr);
    // Armed only after the tuning window is open, because its opening reads parameters too and
    // would use up the single failure.
    ASSERT_EQ(control->FailCommand(u"Parameter_GetData2", E_FAIL, 0, 1), S_OK);
    Answers();
    // The request is set by hand and the form shown by name, so the window's own PE17 read is the
    // one that meets the failure.
    RobustResult.robust_flg = 1;
    forms::ShowForm("robust_flg_frm");
    s = Switch();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Shown().empty());
    EXPECT_FALSE(s->Command1[0]->Enabled());
    EXPECT_EQ(s->Label2[8]->Caption(), "----");
    Log();
    Press(*s->Command1[0]);
    EXPECT_EQ(GroupWrites(Log()), std::vector<std::string>{});
    EXPECT_TRUE(Loaded("robust_flg_frm"));
}

}  // namespace robust_param_windows_test
}  // namespace twr::tuning
