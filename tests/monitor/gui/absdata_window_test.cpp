// The absolute-position data window as a person uses it, against the simulated amplifier through
// the real COM layer: opened from its name, polled by its timer on the amplifier's stepped clock,
// the service chord, the call log, and command tables written for the loader cases.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/command_table.h"
#include "comm/comm_objects.h"
#include "monitor/gui/absdata_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "platform/forms/controls.h"

namespace twr::monitor {
namespace {

constexpr int kPulsesPerRev = 262144;  // every shipped description's encoder

class AbsDataWindowTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    absdata_frm& Open(int type) {
        OpenLinksAs(type);
        ClearLog();
        return Show();
    }
    absdata_frm& Show() {
        auto* w = dynamic_cast<absdata_frm*>(forms::ShowForm("absdata_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::setActiveWindow(w->Window());
        QApplication::processEvents();
        return *w;
    }
    // A command table of these records (key and entry text), in place of the model's.
    void UseCommandTable(const std::vector<std::string>& records) {
        app::ModelCommonFile = "CommTblFixture.dat";
        std::ofstream out(app::CommandTablePath(), std::ios::binary);
        for (std::string r : records) {
            r.resize(app::kCommandRecordLength - 2, ' ');
            out << r << "\r\n";
        }
    }
    static void Chord(forms::Control& focused) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        QApplication::sendEvent(focused.Widget(), &k);
    }
    static bool Visible(const std::unique_ptr<forms::Label>& l) { return l->Visible(); }
};

TEST_F(AbsDataWindowTest, TheValuesFollowTheEncoderAsTheMotorTurnsAndBothViewsAgree) {
    ASSERT_EQ(control->SetAbsolutePosition(0, -3.0 * kPulsesPerRev + 100), S_OK);
    auto& w = Open(20);
    EXPECT_EQ(w.Caption(), "Absolute position data");
    EXPECT_EQ(w.Left(), 0);
    EXPECT_EQ(w.Top(), 0);
    ASSERT_TRUE(w.Timer1->Running());
    EXPECT_EQ(w.Timer1->Interval(), 100);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "-3");
    EXPECT_EQ(w.Label2[1]->Caption(), "100");
    EXPECT_EQ(w.Label2[2]->Caption(), "100");  // item 6
    EXPECT_EQ(w.Label2[4]->Caption(), "-3");   // item 7
    EXPECT_EQ(Log("Generic_CommandData("), (std::vector<std::string>{R"(Generic_CommandData("0E", "01", 0, "", 16))",
                                                                     R"(Generic_CommandData("0E", "02", 0, "", 16))"}));
    std::vector<std::string> items = Log("Diagnosis_GetData(");
    EXPECT_EQ(items, (std::vector<std::string>{"Diagnosis_GetData(6)", "Diagnosis_GetData(7)", "Diagnosis_GetData(8)",
                                               "Diagnosis_GetData(9)"}));
    // One revolution forward: the counter moves on by one, the position in the revolution stays.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(kPulsesPerRev, 3000, 50, 10000), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(2000), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "-2");
    EXPECT_EQ(w.Label2[1]->Caption(), "100");
    EXPECT_EQ(w.Label2[4]->Caption(), "-2");
    EXPECT_EQ(w.Label2[2]->Caption(), "100");
    EXPECT_FALSE(app::CommLost);
}

TEST_F(AbsDataWindowTest, ExtremePositionsShowAsSignedDecimals) {
    auto& w = Open(20);
    ASSERT_EQ(control->SetAbsolutePosition(0, -1), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "-1");
    EXPECT_EQ(w.Label2[1]->Caption(), std::to_string(kPulsesPerRev - 1));
    ASSERT_EQ(control->SetAbsolutePosition(0, 4294967296.0 * kPulsesPerRev), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "4294967296");
    EXPECT_EQ(w.Label2[1]->Caption(), "0");
}

TEST_F(AbsDataWindowTest, TheLabelsOfEachTypeAndTheItemsItReads) {
    struct Case {
        int type;
        bool commandValues;  // Label3 and items 23, 24
        bool serviceHidden;  // Label1(4) and the values of items 6 and 8
    } cases[] = {{20, false, false}, {21, true, true}, {22, true, true}, {23, false, false}, {24, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto& w = Open(c.type);
        w.Timer1->Fire();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Visible(w.Label3[i]), c.commandValues) << i;
        EXPECT_EQ(Visible(w.Label1[4]), !c.serviceHidden);
        EXPECT_EQ(Visible(w.Label2[2]), !c.serviceHidden);
        EXPECT_EQ(Log("Diagnosis_GetData(23)").size(), c.commandValues ? 1u : 0u);
        EXPECT_EQ(Log("Diagnosis_GetData(24)").size(), c.commandValues ? 1u : 0u);
        if (c.commandValues) {
            EXPECT_EQ(w.Label1[1]->Caption(), "Multi-revolution counter (CYC)");
            EXPECT_EQ(w.Label1[3]->Caption(), "Amplifier data");
            EXPECT_EQ(w.Label1[18]->Caption(), "");
            EXPECT_FALSE(w.Label3[2]->Caption().empty());
        } else {
            EXPECT_EQ(w.Label1[1]->Caption(), "Multi-revolution counter");
            EXPECT_EQ(w.Label1[3]->Caption(), "Amplifier data:");
        }
        w.Command1_Click();
        EXPECT_FALSE(w.IsLoaded());
    }
}

TEST_F(AbsDataWindowTest, TheChordShowsTheServiceLabelsAndMarksTheHeadingOnce) {
    auto& w = Open(21);
    w.Command1->SetFocus();
    Chord(*w.Command1);
    for (int i : {4, 5, 6, 12, 13, 18, 19}) EXPECT_TRUE(Visible(w.Label1[i])) << i;
    EXPECT_TRUE(Visible(w.Label2[2]));
    EXPECT_TRUE(Visible(w.Label2[3]));
    EXPECT_EQ(w.Label1[3]->Caption(), "Amplifier data *");
    Chord(*w.Command1);
    EXPECT_EQ(w.Label1[3]->Caption(), "Amplifier data *");
    // A plain Ctrl+K is not the chord; type 20 has nothing hidden and ignores it.
    w.Command1_Click();
    auto& plain = Open(20);
    Chord(*plain.Command1);
    EXPECT_EQ(plain.Label1[3]->Caption(), "Amplifier data:");
    // Type 20 shows no electronic-gear values, nor their units.
    for (const auto& l : plain.Label3) EXPECT_FALSE(l->Visible());
    EXPECT_FALSE(plain.Label1[18]->Visible());
    EXPECT_FALSE(plain.Label1[19]->Visible());
}

TEST_F(AbsDataWindowTest, OfflineTheValuesShowDashesAndNothingIsRead) {
    OpenLinksAs(21);
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    ClearLog();
    Answer(1);
    auto& w = Show();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    for (auto& l : w.Label2) EXPECT_EQ(l->Caption(), "----");
    EXPECT_EQ(w.Label3[2]->Caption(), "----");
    EXPECT_FALSE(w.Timer1->Running());
    w.Activate();
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(Log("Generic_CommandData(").empty());
    EXPECT_TRUE(Log("Diagnosis_GetData(").empty());
}

TEST_F(AbsDataWindowTest, ACommandTableTheWindowCannotUseClosesItAtItsActivation) {
    const std::vector<std::vector<std::string>> tables = {
        {"6101 35 00", "D201 0D 01"},                // no "6501": nothing unrelated is sent
        {"6501 0E 01", "6502 0E 02", "6503 0E 03"},  // a third entry
        {"D201 0D 01", "6502 0E 02"},                // the block without its first key
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.back());
        OpenLinksAs(20);
        UseCommandTable(table);
        ClearLog();
        ui.Clear();
        Answer(1);
        auto* w = forms::ShowForm("absdata_frm");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
        EXPECT_FALSE(w && w->IsLoaded());
        EXPECT_TRUE(Log("Generic_CommandData(").empty());
    }
    OpenLinksAs(20);
    std::filesystem::remove(dataDir / "CommTblFixture.dat");
    app::ModelCommonFile = "CommTblFixture.dat";
    ui.Clear();
    Answer(1);
    forms::ShowForm("absdata_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));  // a missing table
}

TEST_F(AbsDataWindowTest, ARefusedReadClosesTheWindowAndTellsTheOthers) {
    struct Case {
        const char16_t* member;
        LONG skip;
        std::size_t rawReads;
    } cases[] = {{u"Generic_CommandData", 1, 2}, {u"Diagnosis_GetData", 2, 2}};
    for (const Case& c : cases) {
        auto& w = Open(20);
        ASSERT_EQ(control->FailCommand(c.member, E_FAIL, c.skip, 1), S_OK);
        ui.Clear();
        Answer(1);
        w.Timer1->Fire();
        EXPECT_EQ(Shown().size(), 1u);  // the result checker's message
        EXPECT_TRUE(app::CommLost);
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_EQ(Log("Generic_CommandData(").size(), c.rawReads);
        ASSERT_EQ(control->FailCommand(c.member, S_OK, 0, 0), S_OK);
    }
}

TEST_F(AbsDataWindowTest, ALinkLostByAnotherWindowClosesItSilentlyAtItsNextTick) {
    auto& w = Open(20);
    app::CommLost = true;
    ui.Clear();
    w.Timer1->Fire();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Log("Generic_CommandData(").empty());
}

}  // namespace
}  // namespace twr::monitor
