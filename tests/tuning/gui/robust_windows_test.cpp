// The robust compensation's start page and tuning window, used as a person uses them against the
// simulated amplifier: clicks, keys and focus changes, the amplifier's gains and compensation
// words read through the real communication path, and machine-analyzer files written in the
// analyzer's layout.
#include <gtest/gtest.h>

#include "robust_windows_fixture.h"

namespace twr::tuning {
namespace {

using robust_test::RobustStandIn;
using robust_test::RobustWindowsTest;

TEST_F(RobustWindowsTest, NextOpensTheTuningWindowWithTheAmplifiersGainsAndTheStartValues) {
    if (forms::Form* page = forms::ShowForm("robustwiz_frm")) page->Activate();
    QApplication::processEvents();
    auto* page = dynamic_cast<robustwiz_frm*>(forms::FindLoadedForm("robustwiz_frm"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(RobustWindowName, "robustwiz_frm");
    EXPECT_FALSE(page->Picture2->ShownPicture().IsNull());
    EXPECT_EQ(LayoutFindings(*page), std::vector<std::string>{});
    Log();
    Press(*page->Command1);
    EXPECT_NE(Log().find("Parameter_GetData2(1, 0, 19)"), std::string::npos);  // the block check
    EXPECT_FALSE(Loaded("robustwiz_frm"));
    auto* w = dynamic_cast<robust_frm*>(forms::FindLoadedForm("robust_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(RobustWindowName, "robust_frm");
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
    EXPECT_EQ(w->Label5->Caption(), "1");
    EXPECT_EQ(w->Text1[1]->Text(), "1.0");
    EXPECT_TRUE(w->Option1[1]->Value());
    // Mode 1 at VG2 1798, GD2 7: WL = 2 sqrt 2 x 1798 / 8, and the last computation used it.
    EXPECT_EQ(w->Text1[2]->Text(), "635");
    EXPECT_DOUBLE_EQ(RobustResult.robust_WL, 635);
    EXPECT_DOUBLE_EQ(RobustResult.robust_kgv, 1);
    EXPECT_EQ(w->Label4[0]->Caption(), "1798");
    EXPECT_EQ(w->Label4[1]->Caption(), "1798");
    EXPECT_DOUBLE_EQ(RobustResult.robust_PG2_start, 56);
    EXPECT_DOUBLE_EQ(RobustResult.robust_VIC_start, 17.8);
    EXPECT_TRUE(w->Text1[1]->Enabled());
    EXPECT_FALSE(w->Text1[2]->Enabled());
    EXPECT_FALSE(w->Command1->Enabled());
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(w->Command3[static_cast<std::size_t>(i)]->Enabled()) << i;
    // The compensation is off: the off button shows the state in force.
    EXPECT_EQ(w->Command2[0]->BackColor(), kRobustStateColor);
    EXPECT_EQ(w->Command2[1]->BackColor(), kRobustOtherColor);
}

TEST_F(RobustWindowsTest, OfflineTheWindowShowsDashesAndComputesNothing) {
    app::IsOnline = false;
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(Log().find("Parameter_GetData2"), std::string::npos);  // not even the block check
    EXPECT_EQ(w->Label4[0]->Caption(), "----");
    EXPECT_EQ(w->Label4[1]->Caption(), "----");
    for (auto& b : w->Command2) EXPECT_FALSE(b->Enabled());
    for (int i : {0, 1, 3, 4}) EXPECT_FALSE(w->Command3[static_cast<std::size_t>(i)]->Enabled()) << i;
    EXPECT_TRUE(w->Command3[2]->Enabled());
    Choose(*w->Option1[1]);
    EXPECT_EQ(w->Text1[2]->Text(), "100");
    EXPECT_EQ(RobustResult.robust_kgv, 0);
    Press(*w->Command3[2]);
    EXPECT_FALSE(Loaded("robust_frm"));
}

TEST_F(RobustWindowsTest, TheSpinButtonsStopAtTheirLimits) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    Choose(*w->Option1[2]);
    struct Case {
        int index;
        const char* start;
        bool up;
        const char* after;
    };
    const Case cases[] = {
        {1, "10.0", true, "10.0"}, {1, "1.0", false, "1.0"},  {1, "2.4", true, "2.5"},
        {2, "50", false, "50"},    {2, "5000", true, "5000"}, {2, "700.7", true, "701"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.start);
        Type(*w->Text1[static_cast<std::size_t>(c.index)], c.start);
        Spin(*w->UpDown1[static_cast<std::size_t>(c.index)], c.up);
        EXPECT_EQ(w->Text1[static_cast<std::size_t>(c.index)]->Text(), c.after);
    }
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_DOUBLE_EQ(RobustResult.robust_WL, 701);
    // RD_kr, in mode 0 with a file.
    w->Label6->SetCaption(WriteMachineFile("m.hgf"));
    Choose(*w->Option1[0]);
    w->Label5->SetCaption("50");
    Spin(*w->UpDown1[0], true);
    EXPECT_EQ(w->Label5->Caption(), "50");
    w->Label5->SetCaption("1");
    Spin(*w->UpDown1[0], false);
    EXPECT_EQ(w->Label5->Caption(), "1");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(RobustWindowsTest, AKvgOutOfRangeIsRefusedOnEnterAndKeepsTheWindowOpen) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    const double wl = RobustResult.robust_WL;
    Type(*w->Text1[1], "10.5");
    Key(*w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_EQ(Detail(0, "9300"), "RD_kvg : ( 1.0 - 10.0 )");
    EXPECT_EQ(w->Text1[1]->SelLength(), 4);
    EXPECT_EQ(QApplication::focusWidget(), w->Text1[1]->Widget());
    EXPECT_DOUBLE_EQ(RobustResult.robust_WL, wl);
    // Clicking another control of the window is refused too; the close box is refused.
    Answers();
    Choose(*w->Option1[2]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_TRUE(w->Option1[1]->Value());
    Answers();
    EXPECT_FALSE(w->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_TRUE(Loaded("robust_frm"));
    // While another window is the active one the box is not checked.
    forms::RegisterFormType("macana_frm", [] { return std::make_unique<RobustStandIn>("macana_frm"); });
    forms::Form* other = forms::ShowForm("macana_frm");
    ASSERT_NE(other, nullptr);
    other->Activate();
    QApplication::processEvents();
    Answers();
    bool cancel = false;
    w->Text1_Validate(1, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(ui.Requests().empty());
    // A valid kvg typed and entered: shown with one decimal, WL follows.
    w->Activate();
    Type(*w->Text1[1], "2");
    Key(*w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(w->Text1[1]->Text(), "2.0");
    EXPECT_EQ(w->Text1[2]->Text(), "1271");
    // The invalid text of before was not saved; the closing keeps the valid one.
    Press(*w->Command3[2]);
    EXPECT_EQ(RobustSavedState.KvgText, "2.0");
}

TEST_F(RobustWindowsTest, ModeZeroNeedsAFileAndTheAnalyzerWindowClosed) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    Choose(*w->Option1[0]);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(w->Label4[1]->Caption(), "----");
    EXPECT_TRUE(w->Command1->Enabled());
    EXPECT_FALSE(w->Text1[1]->Enabled());
    EXPECT_DOUBLE_EQ(RobustResult.robust_kgv, 1);  // nothing computed
    // A file given: the computation from the measured machine.
    w->Label6->SetCaption(WriteMachineFile("m.hgf"));
    Choose(*w->Option1[1]);
    Choose(*w->Option1[0]);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_GE(RobustResult.robust_kgv, 1);
    EXPECT_EQ(w->Text1[1]->Text(), vb::Format(std::floor(RobustResult.robust_kgv * 10) / 10, "#0.0"));
    // With the analyzer window open mode 0 is refused and the previous mode comes back.
    Choose(*w->Option1[2]);
    forms::RegisterFormType("macana_frm", [] { return std::make_unique<RobustStandIn>("macana_frm"); });
    forms::ShowForm("macana_frm");
    w->Activate();
    Answers();
    Choose(*w->Option1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0335"});
    EXPECT_TRUE(w->Option1[2]->Value());
}

TEST_F(RobustWindowsTest, ReadShowsTheAmplifiersWordsAndVerifyComparesThemWithTheResult) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    const std::pair<int, std::u16string> words[] = {{27, u"0100"}, {28, u"FFF0"}, {29, u"0200"}, {30, u"2D41"},
                                                    {31, u"0CCD"}, {32, u"0028"}, {33, u"0320"}};
    for (const auto& [number, value] : words) Poke(4, number, value);
    Press(*w->Command3[4]);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(w->Text1[1]->Text(), "2.5");
    EXPECT_EQ(w->Text1[2]->Text(), "800");
    EXPECT_EQ(w->Label4[1]->Caption(), "4495");  // 1798 x 2.5
    EXPECT_DOUBLE_EQ(RobustResult.robust_H2, -16);
    EXPECT_EQ(RobustResult.robust_para_H2, "FFF0");
    Press(*w->Command3[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9728"});

    // Words the compensation cannot run with are shown as the slowest setting, and then differ.
    Poke(4, 32, u"0008");
    Poke(4, 33, u"0000");
    Answers();
    Press(*w->Command3[4]);
    EXPECT_EQ(w->Text1[1]->Text(), "1.0");
    EXPECT_EQ(w->Text1[2]->Text(), "100");
    Press(*w->Command3[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_EQ(Detail(0, "0010"), "PE32 PE33 ");
}

TEST_F(RobustWindowsTest, ACompensationAlreadyOnIsShownAndItsOnButtonOnlyPreparesTheAmplifier) {
    Poke(4, 17, u"0010");
    Poke(4, 32, u"0020");
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(RobustResult.RobustStateOn);
    EXPECT_EQ(w->Command2[1]->BackColor(), kRobustStateColor);
    EXPECT_EQ(w->Command2[0]->BackColor(), kRobustOtherColor);
    // VIC as the amplifier runs it without the compensation's multiplier: PB10 x PE32 / 16.
    EXPECT_DOUBLE_EQ(RobustResult.robust_VIC_start, 17.8 * 2);
    Log();
    Press(*w->Command2[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9735"});  // the filter mode asked for
    const std::string calls = Log();
    EXPECT_NE(calls.find("Parameter_GetData2(1, 0, 19)"), std::string::npos);
    EXPECT_NE(calls.find("Parameter_SetData2(0, 8, "), std::string::npos);
    EXPECT_EQ(RobustResult.robust_flg, 0);
    // Off asks the confirmation window for the switch; nothing is written before its OK.
    Answers();
    Press(*w->Command2[0]);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_TRUE(Loaded("robust_flg_frm"));
    EXPECT_EQ(RobustResult.robust_flg, 0);
    EXPECT_EQ(Log().find("Parameter_SetData2(4, 17"), std::string::npos);
}

TEST_F(RobustWindowsTest, AFailedReadAtTheFirstActivationClosesTheWindowAndKeepsTheSavedState) {
    RobustSavedState.KvgText = "4.0";
    RobustSavedState.Vg2Caption = "1000";
    ASSERT_EQ(control->SetDataResult(4, 32, static_cast<LONG>(0x80010014)), S_OK);
    OpenTuning();
    EXPECT_FALSE(Loaded("robust_frm"));
    EXPECT_FALSE(Shown().empty());  // the result checker's report
    EXPECT_EQ(RobustSavedState.KvgText, "4.0");
    EXPECT_EQ(RobustSavedState.Vg2Caption, "1000");
}

TEST_F(RobustWindowsTest, ReopeningShowsTheLastFileModeInputsAndGains) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    const std::string path = WriteMachineFile("machine.hgf");
    Choose(*w->Option1[0]);
    ui.Clear();
    ui.PushPath(path);
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    Press(*w->Command1);
    EXPECT_EQ(w->Label6->Caption(), path);
    EXPECT_TRUE(Shown().empty());
    EXPECT_GE(RobustResult.robust_kgv, 1);  // computed from the file
    Choose(*w->Option1[2]);
    Type(*w->Text1[1], "3");
    Key(*w->Text1[1], Qt::Key_Return);
    Type(*w->Text1[2], "700");
    Key(*w->Text1[2], Qt::Key_Return);
    EXPECT_EQ(w->Label4[1]->Caption(), "5394");
    Press(*w->Command3[2]);
    EXPECT_FALSE(Loaded("robust_frm"));
    EXPECT_EQ(RobustSavedState.Mode, 2);

    Answers();
    w = OpenTuning();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_TRUE(w->Option1[2]->Value());
    EXPECT_EQ(w->Label6->Caption(), path);
    EXPECT_EQ(w->Text1[1]->Text(), "3.0");
    EXPECT_EQ(w->Text1[2]->Text(), "700");
    EXPECT_EQ(w->Label4[0]->Caption(), "1798");
    EXPECT_EQ(w->Label4[1]->Caption(), "5394");
    EXPECT_DOUBLE_EQ(RobustResult.robust_WL, 700);

    // A WL refused at the moment the windows are all closed is not kept.
    Type(*w->Text1[2], "20");
    Key(*w->Text1[2], Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    project::ClosingWindows = true;
    EXPECT_TRUE(w->Unload());
    project::ClosingWindows = false;
    EXPECT_EQ(RobustSavedState.WlText, "700");
}

TEST_F(RobustWindowsTest, TheHiddenChordOpensTheBodeGraphOnlyFromAFile) {
    robust_frm* w = OpenTuning();
    ASSERT_NE(w, nullptr);
    Key(*w->Option1[1], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(Loaded("graphRobust_frm"));
    w->Label6->SetCaption(WriteMachineFile("machine.hgf"));
    Choose(*w->Option1[0]);
    Key(*w->Option1[0], Qt::Key_K, Qt::ControlModifier);  // without the Win key: nothing
    EXPECT_FALSE(Loaded("graphRobust_frm"));
    Key(*w->Option1[0], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(Loaded("graphRobust_frm"));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(AnalyzerPointCount, 500);  // the file was read for the graph
    EXPECT_GT(AnalyzerFreq[1], 0);
    // Closing the tuning window closes its graph.
    Raise(*w);
    Press(*w->Command3[2]);
    EXPECT_FALSE(Loaded("graphRobust_frm"));
}

TEST_F(RobustWindowsTest, TheStartPageStopsWhereTheAmplifierOrTheAnalyzerRefuses) {
    auto next = [this] {
        if (forms::Form* page = forms::ShowForm("robustwiz_frm")) page->Activate();
        QApplication::processEvents();
        auto* page = dynamic_cast<robustwiz_frm*>(forms::FindLoadedForm("robustwiz_frm"));
        if (page != nullptr) Press(*page->Command1);
    };
    // The analyzer window is open and the last opening was from a file.
    forms::RegisterFormType("macana_frm", [] { return std::make_unique<RobustStandIn>("macana_frm"); });
    forms::ShowForm("macana_frm");
    RobustSavedState.Mode = 0;
    next();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0335"});
    EXPECT_TRUE(Loaded("robustwiz_frm"));
    EXPECT_FALSE(Loaded("robust_frm"));
    forms::FindLoadedForm("robustwiz_frm")->Unload();
    forms::FindLoadedForm("macana_frm")->Unload();

    // The parameter block refuses the tool.
    RobustSavedState.Mode = 1;
    Poke(0, 19, u"0000");
    Answers();
    next();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0171"});
    EXPECT_FALSE(Loaded("robustwiz_frm"));
    EXPECT_FALSE(Loaded("robust_frm"));

    // A block read that fails was reported; the tuning window opens all the same.
    ASSERT_EQ(control->SetDataResult(0, 19, static_cast<LONG>(0x80010014)), S_OK);
    Answers();
    next();
    EXPECT_FALSE(Shown().empty());
    EXPECT_FALSE(Loaded("robustwiz_frm"));
    EXPECT_TRUE(Loaded("robust_frm"));
}

TEST_F(RobustWindowsTest, WithoutItsPictureTheStartPageReportsAndCloses) {
    const auto folder = tempDir / "no picture";
    std::filesystem::create_directories(folder);
    for (const char* name : {"dispchr.dat", "dispchr.idx", "message.dat", "message.idx"})
        std::filesystem::copy_file(dataDir / name, folder / name);
    app::DataFolder = folder.string() + "/";
    if (forms::Form* page = forms::ShowForm("robustwiz_frm")) page->Activate();
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(Loaded("robustwiz_frm"));
}

}  // namespace
}  // namespace twr::tuning
