// The amplifier diagnosis windows as a person uses them, against the simulated amplifier through
// the real COM layer: the start screen, the confirmation, the run window that diagnoses the
// amplifier in test mode 7 (its timer fired by the test on the amplifier's stepped clock), the
// stop notice and the pin details.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "monitor/amp_diagnosis.h"
#include "monitor/gui/ampchk_screens.h"
#include "monitor/gui/ampchkans_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "monitor/wiring.h"
#include "platform/forms/controls.h"

namespace twr::monitor {
namespace {

// Amplifier time after which the simulated amplifier's self-diagnosis has finished (it runs 2 s,
// outside/svcomm/README.md).
constexpr double kRunDoneMs = 2100;

// One pin-table record of 39 bytes.
std::string Record(int bit, const std::string& input, const std::string& output) {
    auto pad = [](std::string s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); };
    return pad(std::to_string(bit), 2) + std::string(7, ' ') + pad(input, 10) + std::string(8, ' ') + pad(output, 10) +
           "\r\n";
}

class AmpDiagnosisWindowsTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        for (int i = 0; i < 40; ++i) Answer(1);
        Use(21);
    }

    void Use(int type) { OpenLinksAs(type); }
    void GoOffline() {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
    template <class W>
    W* Loaded(const char* name) {
        return dynamic_cast<W*>(forms::FindLoadedForm(name));
    }
    AmpChkAns_frm& OpenRun() {
        auto* w = dynamic_cast<AmpChkAns_frm*>(forms::ShowForm("AmpChkAns_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    LONG Mode() {
        LONG mode = -1;
        EXPECT_EQ(control->GetTestMode(0, &mode), S_OK);
        return mode;
    }
    static void Click(forms::CommandButton& button) { QTest::mouseClick(button.Widget(), Qt::LeftButton); }
    static void Chord(forms::Form& w) {
        QTest::keyClick(w.Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    }
    // One run through the window: started, seen running, then finished on the amplifier's clock.
    void Run(AmpChkAns_frm& w) {
        Click(*w.Command2);
        w.Timer1->Fire();
        ASSERT_EQ(control->AdvanceClock(kRunDoneMs), S_OK);
        w.Timer1->Fire();
    }
    void WritePinTable(const char* name, const std::string& bytes) {
        std::ofstream(dataDir / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Texts(const std::string& key, int n) {
        std::vector<std::string> texts(30);
        EXPECT_EQ(app::LoadFormTexts(texts, key), -1);
        return texts[static_cast<std::size_t>(n)];
    }
};

TEST_F(AmpDiagnosisWindowsTest, TheRoadFromTheStartScreenToThePinDetails) {
    forms::ShowForm("AmpChk_frm");
    auto* start = Loaded<AmpChk_frm>("AmpChk_frm");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->ShownPicture, "AmpChk1.bmp");
    EXPECT_FALSE(start->Label1[4]->Visible());
    Click(*start->Command1);
    EXPECT_EQ(Loaded<AmpChk_frm>("AmpChk_frm"), nullptr);
    auto* confirm = Loaded<AmpChkRun_frm>("AmpChkRun_frm");
    ASSERT_NE(confirm, nullptr);
    Click(*confirm->Command1);
    EXPECT_EQ(Loaded<AmpChkRun_frm>("AmpChkRun_frm"), nullptr);
    auto* run = Loaded<AmpChkAns_frm>("AmpChkAns_frm");
    ASSERT_NE(run, nullptr);
    AmpChkAns_frm& w = *run;
    EXPECT_EQ(Mode(), 7);
    EXPECT_EQ(app::CurrentTestMode, 7);
    EXPECT_EQ(w.InputPinCount, 5);
    EXPECT_EQ(w.OutputPinCount, 4);
    EXPECT_EQ(w.Label2[0]->Caption(), "DI1");
    EXPECT_FALSE(w.Label2[5]->Visible());  // beyond the amplifier's five inputs
    EXPECT_FALSE(w.Label4[4]->Visible());
    EXPECT_FALSE(w.Line1[14]->Visible());
    EXPECT_EQ(w.Label6[8]->Caption(), Texts("B201", 14));  // PC22 "0000"

    // The chord before any result does nothing.
    Chord(w);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkDetl_frm"), nullptr);

    Click(*w.Command2);
    EXPECT_EQ(w.Label1[0]->Caption(), Texts("B201", 19));
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.Timer1->Interval(), 100);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label1[0]->Caption(), Texts("B201", 11));
    EXPECT_EQ(w.Label1[0]->BackColor(), AmpChkAns_frm::kRunningColor);
    EXPECT_FALSE(w.Command1->Enabled());
    EXPECT_FALSE(w.Command2->Enabled());
    // The inputs the amplifier sees while it finishes: DI3 (bit 2) on.
    ASSERT_EQ(control->SetInputBits(1 << 2), S_OK);
    ASSERT_EQ(control->AdvanceClock(kRunDoneMs), S_OK);
    ui.Clear();
    Answer(1);
    w.Timer1->Fire();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9711"}));
    EXPECT_EQ(w.Label1[0]->Caption(), Texts("B201", 12));
    EXPECT_EQ(w.Label1[0]->BackColor(), AmpChkAns_frm::kFinishedColor);
    for (std::size_t p = 0; p < 5; ++p) EXPECT_EQ(w.Label3[p]->Caption(), Texts("B201", 9)) << p;
    for (std::size_t p = 0; p < 4; ++p) EXPECT_EQ(w.Label5[p]->BackColor(), AmpChkAns_frm::kGoodColor) << p;
    EXPECT_EQ(w.Label7[8]->Caption(), Texts("B201", 9));
    EXPECT_EQ(w.BadCount, 0);
    EXPECT_TRUE(w.Command1->Enabled() && w.Command2->Enabled());
    EXPECT_EQ(AmpChkWord04, "0004");

    Chord(w);
    auto* detail = Loaded<AmpChkDetl_frm>("AmpChkDetl_frm");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->Label2[2]->Caption(), "DI3");
    EXPECT_EQ(detail->Label3[2]->Caption(), Texts("CB01", 5));
    EXPECT_EQ(detail->Label3[1]->Caption(), Texts("CB01", 4));
    EXPECT_FALSE(detail->Label2[6]->Visible());  // six named inputs at places 0-11
    EXPECT_TRUE(detail->Label2[5]->Visible());
    EXPECT_EQ(detail->Label6[0]->Caption(), "LSP");
    EXPECT_FALSE(detail->Label4[4]->Visible());

    // A new start closes the details; the amplifier stays in mode 7 when the window closes.
    Click(*w.Command2);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkDetl_frm"), nullptr);
    EXPECT_EQ(w.ResultShown, 0);
    EXPECT_EQ(w.Label3[0]->Caption(), "");
    Chord(w);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkDetl_frm"), nullptr);
    w.Unload();
    EXPECT_EQ(Mode(), 7);
}

TEST_F(AmpDiagnosisWindowsTest, ThePlacesOfTheFailedPinsAreBad) {
    struct Case {
        const char* what;
        std::vector<std::pair<LONG, LONG>> failed;  // direction, bit
        bool extraBad;
        const char* message;
        int badCount;
    };
    const Case cases[] = {
        {"nothing failed", {}, false, "9711", 0},
        {"bits 0 and 1 in both directions", {{1, 0}, {1, 1}, {2, 0}, {2, 1}}, false, "9709", 4},
        {"only a bit no record names", {{1, 9}}, false, "9711", 0},
        {"the extra item alone, judged with both words", {}, true, "9709", 2},
    };
    AmpChkAns_frm& w = OpenRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (LONG kind : {1, 2})
            for (LONG bit = 0; bit < 16; ++bit) ASSERT_EQ(control->MarkDiagnosisPin(kind, bit, 0), S_OK);
        for (const auto& [kind, bit] : c.failed) ASSERT_EQ(control->MarkDiagnosisPin(kind, bit, 1), S_OK);
        ASSERT_EQ(control->MarkDiagnosisExtraItem(c.extraBad ? 1 : 0), S_OK);
        ui.Clear();
        Answer(1);
        Run(w);
        EXPECT_EQ(Shown(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(w.BadCount, c.badCount);
        const bool placesBad = c.badCount == 4;
        for (std::size_t p : {0u, 1u}) {
            EXPECT_EQ(w.Label3[p]->Caption(), Texts("B201", placesBad ? 10 : 9)) << p;
            EXPECT_EQ(w.Label4[p]->BackColor(), placesBad ? AmpChkAns_frm::kBadColor : AmpChkAns_frm::kGoodColor);
        }
        EXPECT_EQ(w.Label3[2]->Caption(), Texts("B201", 9));
        EXPECT_EQ(w.Label7[8]->Caption(), Texts("B201", c.extraBad ? 10 : 9));
    }
}

TEST_F(AmpDiagnosisWindowsTest, ARecordWithoutAnInputNameIsNeverJudgedForItsInput) {
    WritePinTable("AmpChkPin.dat", Record(0, "DI1", "DO1") + Record(1, "", "DO2") + Record(2, "DI3", ""));
    ASSERT_EQ(control->MarkDiagnosisPin(1, 1, 1), S_OK);
    AmpChkAns_frm& w = OpenRun();
    ui.Clear();
    Answer(1);
    Run(w);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9711"}));
    EXPECT_EQ(w.Label3[1]->Caption(), "");
    EXPECT_EQ(w.Label5[1]->Caption(), Texts("B201", 9));
    EXPECT_EQ(w.Label5[2]->Caption(), "");
}

TEST_F(AmpDiagnosisWindowsTest, AStopOfTheAmplifierEndsTheRun) {
    AmpChkAns_frm& w = OpenRun();
    Click(*w.Command2);
    w.Timer1->Fire();
    ASSERT_EQ(control->StopSelfDiagnosis(), S_OK);
    ui.Clear();
    Answer(1);
    w.Timer1->Fire();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0272"}));
    EXPECT_EQ(w.Label1[0]->Caption(), Texts("B201", 13));
    EXPECT_EQ(w.Label1[0]->BackColor(), AmpChkAns_frm::kStoppedColor);
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_TRUE(w.Command1->Enabled() && w.Command2->Enabled());
    Chord(w);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkDetl_frm"), nullptr);
}

// Each run gets its own 300 running ticks: a first run of 250 ticks leaves the second its full
// count (a count kept from the first would stop the second after 50 ticks).
TEST_F(AmpDiagnosisWindowsTest, ARunTimesOutOnTheFirstRunningTickAfterThreeHundred) {
    AmpChkAns_frm& w = OpenRun();
    Click(*w.Command2);
    for (int t = 0; t < 250; ++t) w.Timer1->Fire();
    ASSERT_EQ(control->AdvanceClock(kRunDoneMs), S_OK);
    ui.Clear();
    Answer(1);
    w.Timer1->Fire();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9711"}));

    ui.Clear();
    Click(*w.Command2);
    for (int t = 0; t < 300; ++t) w.Timer1->Fire();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.Label1[0]->Caption(), Texts("B201", 11));
    Answer(1);
    w.Timer1->Fire();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0273"}));
    EXPECT_EQ(w.Label1[0]->Caption(), Texts("B201", 13));
    EXPECT_FALSE(w.Timer1->Enabled());
}

TEST_F(AmpDiagnosisWindowsTest, TheModeCheckAtOpeningAndAtStart) {
    // Another test mode on: its reason, and the window closes.
    ASSERT_EQ(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), 2), -1);
    forms::ShowForm("AmpChkAns_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0044"}));
    EXPECT_EQ(forms::FindLoadedForm("AmpChkAns_frm"), nullptr);
    EXPECT_EQ(app::CurrentTestMode, 2);
    ASSERT_EQ(control->DropTestMode(-1), S_OK);

    // The amplifier ignores the switch: the stop notice instead of the window.
    ASSERT_EQ(control->IgnoreNextModeSwitch(), S_OK);
    forms::ShowForm("AmpChkAns_frm");
    EXPECT_EQ(forms::FindLoadedForm("AmpChkAns_frm"), nullptr);
    auto* stop = Loaded<AmpChkStop_frm>("AmpChkStop_frm");
    ASSERT_NE(stop, nullptr);
    Click(*stop->Command1);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkStop_frm"), nullptr);

    // The amplifier left mode 7 before Start.
    ui.Clear();
    Answer(1);
    AmpChkAns_frm& w = OpenRun();
    ASSERT_EQ(control->DropTestMode(-1), S_OK);
    Click(*w.Command2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9713"}));
    EXPECT_EQ(forms::FindLoadedForm("AmpChkAns_frm"), nullptr);
}

TEST_F(AmpDiagnosisWindowsTest, ReopenedWhileTheAmplifierIsStillInModeSeven) {
    AmpChkAns_frm& w = OpenRun();
    Run(w);
    w.Unload();
    ui.Clear();
    Answer(1);
    forms::ShowForm("AmpChkAns_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0271"}));
    EXPECT_EQ(forms::FindLoadedForm("AmpChkAns_frm"), nullptr);
    // The amplifier leaves mode 7 by itself, its hold time after the last result read.
    ASSERT_EQ(control->AdvanceClock(10100), S_OK);
    EXPECT_EQ(Mode(), 0);
    forms::ShowForm("AmpChkAns_frm");
    EXPECT_NE(forms::FindLoadedForm("AmpChkAns_frm"), nullptr);
    EXPECT_EQ(Mode(), 7);
}

TEST_F(AmpDiagnosisWindowsTest, OfflineTheWindowsShowTheirDummyDisplay) {
    GoOffline();
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    AmpChkAns_frm& w = OpenRun();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_EQ(w.Label1[0]->Caption(), "----");
    EXPECT_EQ(w.Label3[0]->Caption(), "----");
    EXPECT_EQ(w.Label9[7]->Caption(), "----");
    EXPECT_FALSE(w.Command2->Enabled());
    EXPECT_EQ(w.ExtraItemMask, 0);
    EXPECT_EQ(w.Label6[8]->Caption(), Texts("B201", 14));
    Chord(w);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkDetl_frm"), nullptr);
    w.Unload();
    EXPECT_EQ(Mode(), 0);

    // The start screen: its first picture, and "0221" at every activation.
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    forms::ShowForm("AmpChk_frm");
    auto* start = Loaded<AmpChk_frm>("AmpChk_frm");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->ShownPicture, "AmpChk1.bmp");
    forms::ShowForm("AmpChkStop_frm");
    start->Activate();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221", "0221"}));
}

TEST_F(AmpDiagnosisWindowsTest, TheStartScreenPictureFollowsTheStartWord) {
    ASSERT_EQ(control->FitDiagnosisCable(1), S_OK);
    forms::ShowForm("AmpChk_frm");
    auto* start = Loaded<AmpChk_frm>("AmpChk_frm");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->ShownPicture, "AmpChk2.bmp");
    start->Unload();

    // A picture that cannot be loaded: "0039", and the window opens without it.
    std::filesystem::remove(dataDir / "AmpChk2.bmp");
    ui.Clear();
    Answer(1);
    forms::ShowForm("AmpChk_frm");
    start = Loaded<AmpChk_frm>("AmpChk_frm");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->ShownPicture, "");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));

    // The confirmation's second button only closes it.
    Click(*start->Command1);
    auto* confirm = Loaded<AmpChkRun_frm>("AmpChkRun_frm");
    ASSERT_NE(confirm, nullptr);
    Click(*confirm->Command2);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkRun_frm"), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("AmpChkAns_frm"), nullptr);
    EXPECT_EQ(Mode(), 0);
}

TEST_F(AmpDiagnosisWindowsTest, ABadPinTableClosesItsWindow) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* window;
    };
    std::string six;
    for (int p = 0; p < 12; ++p) six += Record(p, "", "");
    for (int k = 0; k < 6; ++k) six += Record(8 + k, "IN" + std::to_string(k), "");
    const Case cases[] = {
        {"AmpChkPin.dat", "", "AmpChkAns_frm"},
        {"AmpChkPin.dat", Record(1, "DI1", "") + " x7      DI2" + std::string(27, ' ') + "\r\n", "AmpChkAns_frm"},
        {"AmpChkDetl.dat", six, "AmpChkDetl_frm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto saved = dataDir / (std::string(c.file) + ".saved");
        std::filesystem::copy_file(dataDir / c.file, saved, std::filesystem::copy_options::overwrite_existing);
        WritePinTable(c.file, c.bytes);
        ui.Clear();
        for (int i = 0; i < 4; ++i) Answer(1);
        forms::ShowForm(c.window);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
        EXPECT_EQ(forms::FindLoadedForm(c.window), nullptr);
        std::filesystem::rename(saved, dataDir / c.file);
        ASSERT_EQ(control->DropTestMode(-1), S_OK);
    }
}

}  // namespace
}  // namespace twr::monitor
