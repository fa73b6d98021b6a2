// The no-rotation reasons, amplifier name, load-inertia and live diagnosis value windows as a
// person uses them, against the simulated amplifier through the real COM layer: clicks, typed
// entries, focus moves, the timers' ticks on the amplifier's stepped clock and its call log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/app_state.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "monitor/gui/inertia_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "monitor/gui/name_frm.h"
#include "monitor/gui/rotrea_frm.h"
#include "monitor/gui/vcauto_frm.h"
#include "platform/forms/controls.h"
#include "platform/text/utf.h"

namespace twr::monitor {
namespace {

// Four windows run here on one fixture. Open links the simulated amplifier as a given type,
// empties the call log and shows the window, so the log holds the calls from the showing onward. A
// test prepares the amplifier through `control`, acts by clicks, typing or Timer1->Fire(), then
// compares captions, message numbers and logged calls. Answers to messages are queued with Answer
// before the action that raises them, and global state such as app::IsOnline and app::CommLost is
// set or checked directly.
class DiagnosisValueWindowsTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        // The Log() expectations of the tests rest on this log, so it is switched on before a
        // window is opened.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        // Row 1 of the tuning list names the control-mode parameter (PA19).
        app::TuningParamTable.assign(2, app::ParamListRow{});
        // Column 1 holds the parameter number as text, the same 19 that the control-mode test
        // pokes with PokeParameter(0, 19, ...). The assign above makes rows 0 and 1, so row 1 is
        // the last one.
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
    }
    // The form is found by its name and cast to W, so the two must belong together. The links are
    // opened anew at each call, which lets one test go through several amplifier types.
    template <class W>
    W& Open(const char* name, int type = 20) {
        OpenLinksAs(type);
        // Emptied after linking and before showing: the calls of the linking are not counted,
        // those the window makes while it loads are.
        ClearLog();
        auto* w = dynamic_cast<W*>(forms::ShowForm(name));
        EXPECT_NE(w, nullptr);
        // The window system makes the window it shows the active one.
        QApplication::setActiveWindow(w->Window());
        // Lets the pending activation events run first, since the tests below depend on the focus
        // moving between the controls of an active window.
        QApplication::processEvents();
        return *w;
    }
    // Copies the rows in list order, so that one comparison checks number, order and text
    // together.
    static std::vector<std::string> Items(const forms::ListBox& list) {
        std::vector<std::string> items;
        for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
        return items;
    }
    // Called after OpenLinksAs, so the amplifier and its log are there: an empty log then means
    // that the windows made no call, not that nothing could be called.
    void Offline() {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
};

// ---- no-rotation reasons

TEST_F(DiagnosisValueWindowsTest, TheReasonsAreListedWithoutTrailingBlanksAndReadAgainReplacesThem) {
    auto& w = Open<rotrea_frm>("rotrea_frm");
    EXPECT_EQ(w.Caption(), "No-rotation reasons");
    EXPECT_EQ(w.Command1->Caption(), "Close");
    // The simulated amplifier's text "Servo-on (SON) is off.  " keeps its blanks on the link.
    EXPECT_EQ(Items(*w.List1), (std::vector<std::string>{"Servo-on (SON) is off."}));
    // The open parenthesis belongs to the search text; without it the calls of
    // Diagnosis_GetRotReasonSize would be counted too.
    EXPECT_EQ(Log("Diagnosis_GetRotReason(").size(), 1u);

    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(20), S_OK);
    // Command2 reads again. One row in the list afterwards shows that the old reason was removed
    // and the new one not merely added.
    Click(*w.Command2);
    EXPECT_EQ(Items(*w.List1), (std::vector<std::string>{"No command is given while the servo is on."}));

    // While the motor turns there is no reason, and no reason is read.
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(150), S_OK);
    ClearLog();
    Click(*w.Command2);
    EXPECT_TRUE(Items(*w.List1).empty());
    // The size is still asked once; with no reason reported, the read of the text is skipped.
    EXPECT_EQ(Log("Diagnosis_GetRotReasonSize(").size(), 1u);
    EXPECT_TRUE(Log("Diagnosis_GetRotReason(").empty());
    Click(*w.Command1);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(DiagnosisValueWindowsTest, ARefusedReasonIsReportedAndTheWindowCloses) {
    // Refusal and answer are both set before Open, because the reasons are read while the window
    // is being shown.
    ASSERT_EQ(control->RefuseCommand(u"Diagnosis_GetRotReason", static_cast<LONG>(0x80A00102)), S_OK);
    Answer(1);
    auto& w = Open<rotrea_frm>("rotrea_frm");
    EXPECT_EQ(Shown().size(), 1u);  // the result checker's message
    // The form object outlives its unloading, so the reference from Open can still be asked
    // whether it is loaded.
    EXPECT_FALSE(w.IsLoaded());
}

// ---- amplifier name

TEST_F(DiagnosisValueWindowsTest, ANameIsWrittenFilledWithBlanksAndKeptAcrossARestart) {
    const std::filesystem::path state = tempDir / "amp-state.json";
    // The state file is named before the first name is written, so that the writes below reach it
    // and the second half of the test can read them back.
    ASSERT_EQ(control->SetStateFile(text::Utf8ToUtf16(state.string()).c_str()), S_OK);
    auto& w = Open<name_frm>("name_frm");
    EXPECT_EQ(w.Label2->Caption(), "A1  ");  // the description's name
    EXPECT_EQ(w.Command1[0]->Caption(), "OK");
    struct Case {
        const char* entry;
        const char* written;
    };
    // Names are filled to four characters: "AB" gets two blanks and the empty entry becomes four.
    // "1-f" shows that a digit, a hyphen and a small letter pass, with the letter left small.
    for (const Case& c : {Case{"AB", "AB  "}, Case{"", "    "}, Case{"1-f", "1-f "}}) {
        SCOPED_TRACE(c.entry);
        ClearLog();
        ClickThroughTheWindow(*w.Text1);
        // The last argument false leaves Enter out, so the check comes from the focus change
        // alone.
        Type(*w.Text1, c.entry, false);
        ClickThroughTheWindow(*w.Command1[0]);  // the focus leaves the entry: it is checked, then written
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(Log("System_SetAmplifierName("),
                  (std::vector<std::string>{"System_SetAmplifierName(\"" + std::string(c.written) + "\")"}));
        EXPECT_EQ(w.Label2->Caption(), c.written);
    }
    // The loop ended with "1-f ", so "AB" is written once more; it also differs from the
    // description's "A1  ", which makes the source of the name visible after the restart.
    Type(*w.Text1, "AB", false);
    ClickThroughTheWindow(*w.Command1[0]);
    w.Unload();

    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    // Naming the same file again after the reset gives the amplifier its saved state back, from
    // which the reopened window reads "AB  ".
    ASSERT_EQ(control->SetStateFile(text::Utf8ToUtf16(state.string()).c_str()), S_OK);
    auto& again = Open<name_frm>("name_frm");
    EXPECT_EQ(again.Label2->Caption(), "AB  ");
}

TEST_F(DiagnosisValueWindowsTest, ABadNameIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        int type;
        const char* entry;
    };
    // "ABCDE" is longer than the four characters a name is filled to. "AB_" is short enough and
    // fails by its underscore. "ABCD" is refused for type 25, where the end of this test shows
    // three letters accepted.
    for (const Case& c : {Case{20, "ABCDE"}, Case{20, "ABCG"}, Case{25, "ABCD"}, Case{20, "AB_"}}) {
        SCOPED_TRACE(c.entry);
        auto& w = Open<name_frm>("name_frm", c.type);
        ui.Clear();
        Answer(1);
        ClickThroughTheWindow(*w.Text1);
        Type(*w.Text1, c.entry, false);
        ClickThroughTheWindow(*w.Command1[0]);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0394"}));
        EXPECT_TRUE(Log("System_SetAmplifierName(").empty());
        // A refused entry takes the focus back with its whole text selected, 5 characters for
        // "ABCDE", so that the next typing replaces it.
        EXPECT_TRUE(w.Text1->Widget()->hasFocus());
        EXPECT_EQ(w.Text1->SelLength(), static_cast<int>(std::string(c.entry).size()));
        // Enter checks it too.
        ui.Clear();
        // The first message used up the earlier answer; the check by Enter raises a second one.
        Answer(1);
        Type(*w.Text1, c.entry, true);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0394"}));
        w.Unload();
    }
    auto& w = Open<name_frm>("name_frm", 25);
    ui.Clear();
    ClickThroughTheWindow(*w.Text1);
    Type(*w.Text1, "ABC", false);
    ClickThroughTheWindow(*w.Command1[0]);
    EXPECT_TRUE(Shown().empty());
    // Three letters pass for type 25, and the name is still filled to four characters.
    EXPECT_EQ(w.Label2->Caption(), "ABC ");
}

TEST_F(DiagnosisValueWindowsTest, CloseWithABadEntryClosesWithoutTheMessage) {
    auto& w = Open<name_frm>("name_frm");
    ui.Clear();
    ClickThroughTheWindow(*w.Text1);
    Type(*w.Text1, "ABCDE", false);
    // Command1[1] is the close button. The click takes the focus from a bad entry just as OK does,
    // but must neither report it nor hold the window open.
    ClickThroughTheWindow(*w.Command1[1]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(Log("System_SetAmplifierName(").empty());
}

// ---- load inertia

TEST_F(DiagnosisValueWindowsTest, TheInertiaRatioApproachesTheMachinesTickByTick) {
    ASSERT_EQ(control->SetLoadRatio(15.0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    auto& w = Open<inertia_frm>("inertia_frm");
    ASSERT_TRUE(w.Timer1->Running());
    EXPECT_EQ(w.Timer1->Interval(), 50);
    // Fire runs the tick at once, without waiting the 50 ms; what the tick reads depends on the
    // amplifier's stepped clock.
    w.Timer1->Fire();
    EXPECT_EQ(w.Label5[0]->Caption(), "7.0");  // GD2 before the first move ends
    EXPECT_EQ(w.Label4[0]->Caption(), "times");
    EXPECT_EQ(w.Label6->Caption(), "Total inertia of motor and load");
    // The first caption is 7.0 and the machine's ratio 15.0, so the error starts at 8.0.
    double last = 8.0;
    for (int tick = 0; tick < 40; ++tick) {
        ASSERT_EQ(control->AdvanceClock(200), S_OK);
        w.Timer1->Fire();
        const double error = std::abs(std::stod(w.Label5[0]->Caption()) - 15.0);
        // The captions carry one decimal, so a rise of 0.1 is allowed. After an error of 3.0 a
        // tick may show 3.1, but not 3.2.
        EXPECT_LE(error, last + 0.1) << tick;
        last = error;
    }
    // After 40 steps of 200 the caption must lie between 14.0 and 16.0.
    EXPECT_LT(last, 1.0);
    EXPECT_EQ(w.Label5[1]->Caption(), "");  // row 1 has no item
    EXPECT_EQ(w.Label4[1]->Caption(), "");
    EXPECT_NE(w.Label5[3]->Caption(), "0.0");  // the last move's peak torque
    EXPECT_FALSE(app::CommLost);
}

TEST_F(DiagnosisValueWindowsTest, TheInertiaWindowNeedsAControlModeThatAllowsIt) {
    OpenLinksAs(20);
    // The parameter must change between linking and showing, which is why this test does not use
    // Open, where the two follow each other directly.
    ASSERT_EQ(control->PokeParameter(0, 19, u"000A"), S_OK);
    Answer(1);
    ClearLog();
    auto* w = forms::ShowForm("inertia_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0171"}));
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_TRUE(Log("Diagnosis_GetData(").empty());
}

TEST_F(DiagnosisValueWindowsTest, AFailedReadKeepsTheRowsOfThisTickBeforeItAndCloses) {
    auto& w = Open<inertia_frm>("inertia_frm");
    // The 2 lets two reads through and the 1 fails the one after them. Row 1 has no item and makes
    // no read, so the third read belongs to row 3.
    ASSERT_EQ(control->FailCommand(u"Diagnosis_GetData", E_FAIL, 2, 1), S_OK);  // the third read: item 15
    Answer(1);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label5[0]->Caption(), "7.0");
    EXPECT_EQ(w.Label5[2]->Caption(), "0.0");
    EXPECT_EQ(w.Label5[3]->Caption(), "");
    EXPECT_EQ(w.Label5[4]->Caption(), "");
    // The log was last emptied before the window was shown, so three in all also proves that
    // showing it reads no data.
    EXPECT_EQ(Log("Diagnosis_GetData(").size(), 3u);
    EXPECT_TRUE(app::CommLost);
    EXPECT_FALSE(w.IsLoaded());
}

// ---- live diagnosis values

TEST_F(DiagnosisValueWindowsTest, TheOffsetAdjustmentShowsOnlyAtTheNextPoll) {
    auto& w = Open<vcauto_frm>("vcauto_frm");
    EXPECT_EQ(w.Left(), 3000);
    // For type 20 both labels carry the same name; type 23 gives Label1[4] a text of its own, as
    // the next test shows.
    EXPECT_EQ(w.Label1[4]->Caption(), w.Label1[0]->Caption());
    ASSERT_EQ(control->SetAnalogInput(0, 0, 2.0), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "2000  mV");
    EXPECT_EQ(w.Label2[1]->Caption(), "0  mV");
    ClearLog();
    Click(*w.Command1);
    // The button makes one call and no reading after it, which is why the captions stay old until
    // the tick.
    EXPECT_EQ(Log("Diagnosis_GetData("), (std::vector<std::string>{"Diagnosis_GetData(20)"}));
    EXPECT_EQ(w.Label2[0]->Caption(), "2000  mV");  // unchanged until the next poll
    w.Timer1->Fire();
    // The input of 2000 mV becomes the offset, and 2000 - 2000 leaves 0 for the input.
    EXPECT_EQ(w.Label2[0]->Caption(), "0  mV");
    EXPECT_EQ(w.Label2[1]->Caption(), "2000  mV");
}

TEST_F(DiagnosisValueWindowsTest, TypeTwentyThreeNamesItsInputsItsOwnWay) {
    auto& w = Open<vcauto_frm>("vcauto_frm", 23);
    EXPECT_EQ(w.Label1[1]->Caption(), "Speed/limit input as read");
    EXPECT_EQ(w.Label1[3]->Caption(), "Adjusting sets the offset so that this input reads 0.");
    EXPECT_EQ(w.Label1[4]->Caption(), "Analog speed command");
}

// ---- every window offline, and the link lost

TEST_F(DiagnosisValueWindowsTest, OfflineEachWindowShowsItsDummyDisplayAndCallsNothing) {
    OpenLinksAs(20);
    Offline();
    const char* names[] = {"rotrea_frm", "name_frm", "inertia_frm", "vcauto_frm"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ui.Clear();
        Answer(1);
        ClearLog();
        forms::Form* w = forms::ShowForm(name);
        // Each window reports "0221" once while loading and still stays open, unlike a refused or
        // failed read, which closes it.
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_TRUE(Log("Diagnosis_").empty());
        EXPECT_TRUE(Log("System_").empty());
    }
    // The loop left the windows loaded; showing them again gives access to their own members.
    auto* rot = dynamic_cast<rotrea_frm*>(forms::ShowForm("rotrea_frm"));
    EXPECT_FALSE(rot->Command2->Enabled());
    auto* nam = dynamic_cast<name_frm*>(forms::ShowForm("name_frm"));
    EXPECT_EQ(nam->Text1->Text(), "----");
    EXPECT_FALSE(nam->Text1->Enabled());
    EXPECT_FALSE(nam->Command1[0]->Enabled());
    auto* ine = dynamic_cast<inertia_frm*>(forms::ShowForm("inertia_frm"));
    EXPECT_EQ(ine->Label5[0]->Caption(), "----");
    EXPECT_EQ(ine->Label4[0]->Caption(), "times");
    // Row 1 has no item and stays empty offline as well; the placeholder goes to rows with an
    // item.
    EXPECT_EQ(ine->Label5[1]->Caption(), "");
    EXPECT_EQ(ine->Label2->Caption(), "----");
    EXPECT_FALSE(ine->Timer1->Running());
    auto* vc = dynamic_cast<vcauto_frm*>(forms::ShowForm("vcauto_frm"));
    EXPECT_EQ(vc->Label2[0]->Caption(), "----  mV");
    EXPECT_FALSE(vc->Command1->Enabled());
}

TEST_F(DiagnosisValueWindowsTest, ALostLinkClosesTheLiveWindows) {
    auto& inertia = Open<inertia_frm>("inertia_frm");
    // Shown directly and not through Open, which would open the links again under the inertia
    // window.
    auto* live = dynamic_cast<vcauto_frm*>(forms::ShowForm("vcauto_frm"));
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(control->DropLink(), S_OK);
    // Queued in advance for the messages of both ticks; how many of them are used is not checked.
    for (int i = 0; i < 4; ++i) Answer(1);
    live->Timer1->Fire();
    EXPECT_FALSE(live->IsLoaded());
    EXPECT_TRUE(app::CommLost);
    // CommLost is already set by the other window's tick; this window still closes at its own
    // tick.
    inertia.Timer1->Fire();
    EXPECT_FALSE(inertia.IsLoaded());
}

}  // namespace
}  // namespace twr::monitor
