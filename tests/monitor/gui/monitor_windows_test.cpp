// The status display, the current alarm and the alarm history windows as a person uses them,
// against the simulated amplifier through the real COM layer (the stepped clock of its machine).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "graph/graph_window.h"
#include "monitor/gui/alarm_frm.h"
#include "monitor/gui/alarmhis_frm.h"
#include "monitor/gui/monidsp_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "monitor/transfer_clock.h"
#include "monitor/wiring.h"
#include "params/gui/paramet_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/multiline_text_box.h"
#include "platform/forms/twips.h"
#include "platform/forms/ui.h"
#include "support/form_layout.h"

namespace twr::monitor {
namespace {

std::string WindowPad(const std::string& text, std::size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
}

// A monitor item file of the given flags ("0" shown), items named "Item 1", "Item 2", ...
std::string ItemFile(const std::vector<std::string>& flags) {
    std::string bytes;
    for (std::size_t n = 1; n <= flags.size(); ++n)
        bytes += WindowPad(std::to_string(n), 3) + WindowPad("Item " + std::to_string(n), 35) + WindowPad("V", 6) +
                 flags[n - 1] + "\r\n";
    return bytes;
}

// A stand-in graph window: it records the name it is given and its re-reads, and reads the
// amplifier's sampling buffer as the real window's re-read does.
class FakeGraphWindow final : public forms::Form, public graph::Graph2Window {
public:
    FakeGraphWindow() : forms::Form("graph2_frm", forms::FormKind::MdiChild) {}
    bool ButtonEnabled(graph::Graph2Button) const override { return true; }
    void SetButtonEnabled(graph::Graph2Button, bool) override {}
    void SetPilesupPicture(const forms::Picture&) override {}
    void SetMsgCaption(const std::string&) override {}
    bool MeasurementRunning() const override { return false; }
    void SetHardName(const std::string& text) override { name = text; }
    void Reread() override {
        ++rereads;
        LONG size = 0, ret = 0;
        comm::CurrentComm->Monitor_GetSize(&size, &ret);
        recordSize = size;
        ret = 0;
        comm::CurrentComm->Monitor_Read(1, 0, std::min<LONG>(size, 20), &ret);
        readResult = ret;
    }
    std::string name;
    int rereads = 0;
    LONG readResult = -1;
    LONG recordSize = 0;

protected:
    void Form_Load() override { graph::SetGraph2Window(this); }
    void Form_Unload(int&) override { graph::SetGraph2Window(nullptr); }
};

class MonitorWindowsTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        comm::MonitorCodeTexts = {"Servo off or ready", "Running", "Text 3", "Text 4", "Text 5", "Other"};
        params::ParamWindowActive = false;
        advgs::Wire();
        forms::RegisterFormType("graph2_frm", [] { return std::make_unique<FakeGraphWindow>(); });
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        params::ParamWindowActive = false;
        MonitorGuiFixture::TearDown();
    }

    // The link to an amplifier of this type, with its monitor items and special indexes.
    void Use(int type) {
        OpenLinksAs(type);
        app::MonitorItemFile = "MoniItm" + std::to_string(type) + "_0.dat";
        app::SpecialMonitorIndex22 = 13;
        app::SpecialMonitorIndex24 = 6;
        app::SpecialMonitorIndex25 = 15;
    }
    void UseItemFile(const std::vector<std::string>& flags) {
        std::ofstream(dataDir / "own_items.dat", std::ios::binary) << ItemFile(flags);
        app::MonitorItemFile = "own_items.dat";
    }
    template <class W>
    W& Open(const char* name) {
        auto* w = dynamic_cast<W*>(forms::ShowForm(name));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    std::vector<std::string> Log() {
        BSTR text = nullptr;
        EXPECT_EQ(control->GetCallLog(&text), S_OK);
        std::istringstream in(com::BstrToUtf8(text));
        SysFreeString(text);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    int Count(const std::string& start) {
        const auto lines = Log();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
    }
    static void Click(forms::CommandButton& button) { QTest::mouseClick(button.Widget(), Qt::LeftButton); }
    int Row(monidsp_frm& w, const std::string& name) {
        for (int r = 0; r < kMonitorRows; ++r)
            if (w.Label1[static_cast<std::size_t>(r)]->Caption() == name) return r;
        ADD_FAILURE() << name;
        return 0;
    }
};

// ---- the status display

TEST_F(MonitorWindowsTest, StatusDisplayShowsTheShownItemsWithLiveValues) {
    Use(20);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(1000000, 1000, 100, 500), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    EXPECT_EQ(w.Caption(), "Status display");
    EXPECT_EQ(w.Command1[2]->Caption(), "Close");
    EXPECT_EQ(w.ItemCount, 16);  // the model's last two items are not counted
    EXPECT_EQ(w.Label1[1]->Caption(), "Servo motor speed");
    EXPECT_EQ(w.Label3[1]->Caption(), "r/min");
    EXPECT_TRUE(w.Timer1->Running());
    EXPECT_EQ(w.Timer1->Interval(), 100);

    control->ClearCallLog();
    ASSERT_EQ(control->AdvanceClock(200), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(Count("Monitor_Read(0, 0, 16)"), 1);
    EXPECT_EQ(Count("Monitor_GetMonitorData("), 16);
    const std::string first = w.Label2[1]->Caption();
    ASSERT_EQ(control->AdvanceClock(300), S_OK);
    w.Timer1->Fire();
    EXPECT_NE(w.Label2[1]->Caption(), first);  // the motor accelerates

    // Clear resets the held values: the cumulative count starts again from 0.
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    ASSERT_EQ(control->AdvanceClock(2000), S_OK);
    ASSERT_EQ(control->SetHeldValue(0, 500), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "500");
    Click(*w.Command1[1]);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "0");
}

// The special items as the shipped tables place them (not set by hand): the state code of types
// 22 and 25 is shown as a state name on its own row and the bus voltage stays a number; type 24's
// gated item is the analog torque limit.
TEST_F(MonitorWindowsTest, TheShippedSpecialItemsStandOnTheirOwnRows) {
    for (int type : {22, 24, 25}) {
        SCOPED_TRACE(type);
        Use(type);
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
        ASSERT_EQ(control->AdvanceClock(200), S_OK);
        w.Timer1->Fire();
        if (type == 24) {
            EXPECT_EQ(Row(w, "Analog torque limit voltage"), app::SpecialMonitorIndex24);
        } else {
            const std::string state = w.Label2[static_cast<std::size_t>(Row(w, "Amplifier state"))]->Caption();
            EXPECT_NE(std::find(comm::MonitorCodeTexts.begin(), comm::MonitorCodeTexts.end(), state),
                      comm::MonitorCodeTexts.end())
                << state;
            const std::string bus = w.Label2[static_cast<std::size_t>(Row(w, "Bus voltage"))]->Caption();
            EXPECT_FALSE(bus.empty());
            EXPECT_TRUE(std::all_of(bus.begin(), bus.end(), [](char c) { return std::isdigit(c) || c == '.'; })) << bus;
        }
        w.Unload();
    }
}

// Every item the status display shows, on the shipped machine of every type, reads what its
// source says of the same machine at the same moment: another window's reading (the
// absolute-position data, the load-inertia display and the analog input of the diagnosis items),
// the machine's own state (the move's speed and command pulses, the friction it turns against at
// that speed, the counts since Clear, the amplifier state), or the constant its description gives a
// reason for. An item without a case here fails. Clear moves only the counts and the peak.
TEST_F(MonitorWindowsTest, EveryStatusItemReadsWhatItsSourceSays) {
    constexpr double kCruiseRpm = 1000;
    for (int type = 20; type <= 25; ++type) {
        SCOPED_TRACE(type);
        Use(type);
        ASSERT_EQ(control->RestartMotion(), S_OK);  // the motor at rest again after the last type's move
        ASSERT_EQ(control->SetAbsolutePosition(0, 3.0 * 262144 + 12345), S_OK);
        ASSERT_EQ(control->SetLoadRatio(7.0), S_OK);
        ASSERT_EQ(control->SetAnalogInput(0, 0, 2.5), S_OK);
        ASSERT_EQ(control->SetAnalogInput(0, 1, -4.25), S_OK);
        ASSERT_EQ(control->SetMoveProfile(1e9, kCruiseRpm, 100, 500), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
        const auto diagnosis = [](LONG item) {
            std::string value;
            EXPECT_EQ(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), item, value), -1) << item;
            return value;
        };
        const auto shownItems = [&] {
            std::map<std::string, std::string> shown;
            for (int r = 0; r < w.ItemCount; ++r) {
                const auto k = static_cast<std::size_t>(r);
                if (w.Label1[k]->Visible() && !w.Label1[k]->Caption().empty())
                    shown[w.Label1[k]->Caption()] = w.Label2[k]->Caption();
            }
            return shown;
        };
        const double ppr = std::stod(diagnosis(21));
        // The absolute encoder's position as the absolute-position data reads it, in pulses.
        const auto absolute = [&] { return std::stod(diagnosis(7)) * ppr + std::stod(diagnosis(6)); };
        // At rest: Clear, then the move runs up to its cruise.
        ASSERT_EQ(control->AdvanceClock(200), S_OK);
        w.Timer1->Fire();
        Click(*w.Command1[1]);
        const double atClear = absolute();
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
        ASSERT_EQ(control->AdvanceClock(400), S_OK);
        w.Timer1->Fire();
        const auto shown = shownItems();
        const auto value = [&](const char* name) {
            const auto it = shown.find(name);
            return it == shown.end() ? std::nan("") : std::stod(it->second);
        };
        // The shipped motor's friction at the cruise speed, % of its rated torque.
        const double omega = kCruiseRpm * 2 * M_PI / 60;
        const double friction = (0.05 + 0.0002 * omega) / 1.3 * 100;
        using Check = std::function<void(const std::string&)>;
        const auto near = [](double expected, double tolerance) -> Check {
            return [=](const std::string& text) { EXPECT_NEAR(std::stod(text), expected, tolerance); };
        };
        const auto is = [](std::string expected) -> Check {
            return [=](const std::string& text) { EXPECT_EQ(text, expected); };
        };
        const std::map<std::string, Check> cases = {
            {"Cumulative feedback pulses", near(absolute() - atClear, 1.0)},
            {"Cumulative command pulses", near(value("Cumulative feedback pulses") + value("Droop pulses"), 1.0)},
            {"Droop pulses", near(value("Cumulative command pulses") - value("Cumulative feedback pulses"), 1.0)},
            {"Servo motor speed", near(kCruiseRpm, 0.01 * kCruiseRpm)},
            {"Command pulse frequency", near(kCruiseRpm * ppr / 60 / 1000, 0.005 * kCruiseRpm * ppr / 60 / 1000)},
            {"Analog speed command voltage", near(std::stod(diagnosis(18)) / 1000, 0.005)},
            {"Analog torque limit voltage", is("-4.25")},
            {"Regenerative load ratio", is("0")},
            {"Effective load ratio", near(friction, 1.0)},  // shown in whole %
            {"Instantaneous torque", near(friction, 1.0)},
            // The acceleration after Clear, between two reads: at least what motor and load (7
            // times the motor's inertia) need to reach the cruise speed in 100 ms, at most that
            // with the friction and the loops' overshoot.
            {"Peak load ratio",
             [&](const std::string& text) {
                 const double accelerating = 3.7e-5 * 8 * omega / 0.1 / 1.3 * 100;
                 EXPECT_GE(std::stod(text), accelerating);
                 EXPECT_LE(std::stod(text), accelerating + friction + 8);
             }},
            {"Position within one revolution", is(diagnosis(6))},
            {"ABS counter", is(diagnosis(7))},
            {"Load inertia moment ratio", is(diagnosis(12))},
            {"Bus voltage", is("283")},
            {"Internal temperature", is("25")},
            {"Amplifier state", is("Running")},  // the moving state's text
        };
        for (const auto& [name, text] : shown) {
            SCOPED_TRACE(name);
            const auto c = cases.find(name);
            if (c == cases.end()) {
                ADD_FAILURE() << "no source to compare with";
                continue;
            }
            c->second(text);
        }
        EXPECT_NE(value("Cumulative feedback pulses"), 0);
        // Clear: the counts start again, the absolute encoder and the load ratio stay.
        Click(*w.Command1[1]);
        w.Timer1->Fire();
        const auto cleared = shownItems();
        for (const char* name :
             {"Position within one revolution", "ABS counter", "Load inertia moment ratio", "Bus voltage"})
            if (shown.count(name)) EXPECT_EQ(cleared.at(name), shown.at(name)) << name;
        EXPECT_EQ(cleared.at("Cumulative feedback pulses"), "0");
        EXPECT_EQ(cleared.at("Cumulative command pulses"), "0");
        ASSERT_EQ(control->StartMoveProfile(0), S_OK);
        w.Unload();
    }
}

TEST_F(MonitorWindowsTest, HiddenItemsKeepTheRowsTogetherAndTheListPositions) {
    Use(20);
    UseItemFile({"0", "1", "0", "1", "1"});
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    EXPECT_EQ(w.ItemCount, 3);
    EXPECT_EQ(w.Label1[0]->Caption(), "Item 1");
    EXPECT_EQ(w.Label1[1]->Caption(), "Item 3");
    EXPECT_EQ(w.Label1[2]->Caption(), "");
    control->ClearCallLog();
    w.Timer1->Fire();
    EXPECT_EQ(Count("Monitor_Read(0, 0, 3)"), 1);
    EXPECT_EQ(Count("Monitor_GetMonitorData(2"), 1);
    EXPECT_EQ(Count("Monitor_GetMonitorData(1"), 0);
    Click(*w.Command1[1]);
    EXPECT_EQ(Count("Monitor_MonitorDataClear(2)"), 1);
    EXPECT_EQ(Count("Monitor_MonitorDataClear(1)"), 0);
}

TEST_F(MonitorWindowsTest, OfflineStatusDisplayShowsPlaceholdersAndCallsNothing) {
    Use(20);
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    control->ClearCallLog();
    Answer(1);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_EQ(w.Label2[0]->Caption(), "----");
    EXPECT_EQ(w.Label2[15]->Caption(), "----");
    EXPECT_FALSE(w.Command1[1]->Enabled());
    EXPECT_FALSE(w.Timer1->Running());
    w.Activate();
    EXPECT_EQ(Shown().size(), 1u);  // once
    EXPECT_EQ(Count("Monitor_"), 0);
}

// Opened offline after an online opening, the window shows no value of that opening while its
// offline notice is up (the rows are labelled at the first activation).
TEST_F(MonitorWindowsTest, ReopenedOfflineTheStatusDisplayShowsNoOldValues) {
    Use(20);
    monidsp_frm& online = Open<monidsp_frm>("monidsp_frm");
    ASSERT_EQ(control->AdvanceClock(200), S_OK);
    online.Timer1->Fire();
    ASSERT_NE(online.Label2[1]->Caption(), "");
    online.Unload();
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    // The box of the notice reports what the window shows behind it.
    struct Looking final : forms::Ui {
        forms::Ui& answers;
        std::vector<std::string> behind;
        explicit Looking(forms::Ui& a) : answers(a) {}
        int MsgBox(const std::string& text, int style, const std::string& title) override {
            if (auto* w = dynamic_cast<monidsp_frm*>(forms::FindLoadedForm("monidsp_frm")))
                for (const auto& l : w->Label2) behind.push_back(l->Caption());
            return answers.MsgBox(text, style, title);
        }
        std::optional<std::string> OpenFileDialog(const forms::FileDialogRequest& r) override {
            return answers.OpenFileDialog(r);
        }
        std::optional<std::string> SaveFileDialog(const forms::FileDialogRequest& r) override {
            return answers.SaveFileDialog(r);
        }
        std::optional<std::string> FolderDialog(const std::string& t, const std::string& f) override {
            return answers.FolderDialog(t, f);
        }
        std::optional<forms::PrinterSettings> PrintDialog(const forms::PrinterSettings& c, int f) override {
            return answers.PrintDialog(c, f);
        }
        std::optional<std::string> InputBox(const std::string& p, const std::string& t, const std::string& d) override {
            return answers.InputBox(p, t, d);
        }
    } looking(ui);
    forms::ScopedUi scoped(looking);
    Answer(1);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    ASSERT_FALSE(looking.behind.empty());
    for (const std::string& value : looking.behind) EXPECT_TRUE(value.empty() || value == "----") << value;
    EXPECT_EQ(w.Label2[1]->Caption(), "----");
}

TEST_F(MonitorWindowsTest, SpecialItemsOfTypes22And24) {
    Use(22);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    ASSERT_EQ(control->AdvanceClock(300), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[static_cast<std::size_t>(Row(w, "Amplifier state"))]->Caption(), "Running");
    w.Unload();

    const struct {
        const char* parameter;
        bool gated;
    } cases[] = {{"0001", true}, {"0000", false}};
    for (const auto& c : cases) {
        Use(24);
        ASSERT_EQ(control->PokeParameter(0, 2, std::u16string(c.parameter, c.parameter + 4).c_str()), S_OK);
        monidsp_frm& g = Open<monidsp_frm>("monidsp_frm");
        g.Timer1->Fire();
        const std::string shown = g.Label2[6]->Caption();
        EXPECT_EQ(shown == "----", c.gated) << c.parameter << " " << shown;
        g.Unload();
    }
}

TEST_F(MonitorWindowsTest, TwentyOneShownItemsEndInTheErrorTrap) {
    Use(20);
    UseItemFile(std::vector<std::string>(21, "0"));
    ASSERT_EQ(control->SetMonitorItemCount(21), S_OK);
    Answer(1);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(MonitorWindowsTest, CloseIsCarriedOutByTheNextTick) {
    struct Case {
        std::vector<std::string> flags;
        const char* what;
    };
    const Case cases[] = {{{"0", "0", "0"}, "polling"}, {{"1", "1"}, "no shown item"}};
    for (const Case& c : cases) {
        Use(20);
        UseItemFile(c.flags);
        monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
        w.Timer1->Fire();
        Click(*w.Command1[2]);
        EXPECT_TRUE(w.IsLoaded()) << c.what;
        w.Timer1->Fire();
        EXPECT_FALSE(w.IsLoaded()) << c.what;
    }
    // Before any tick the close is at once.
    Use(20);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    Click(*w.Command1[2]);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(MonitorWindowsTest, ValuesFreezeWhileTheParameterWindowIsActive) {
    Use(20);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    params::ParamWindowActive = true;
    control->ClearCallLog();
    w.Timer1->Fire();
    EXPECT_EQ(Count("Monitor_Read"), 0);
    params::ParamWindowActive = false;
    w.Timer1->Fire();
    EXPECT_EQ(Count("Monitor_Read"), 1);
}

TEST_F(MonitorWindowsTest, HelpAndTheCommandStatusButton) {
    Use(21);
    monidsp_frm& w = Open<monidsp_frm>("monidsp_frm");
    EXPECT_FALSE(w.Command2->Visible());
    QTest::keyClick(w.Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(w.Command2->Visible());
    ui.Clear();
    Click(*w.Command2);
    EXPECT_TRUE(Shown().empty());
    forms::Form* status = forms::FormInstance("moniCmdStt_frm");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->IsLoaded());  // the command and I/O status window, polling
    EXPECT_TRUE(dynamic_cast<MonitorWindow&>(*status).Timer1->Running());
    status->Unload();
    w.Unload();

    Use(20);
    monidsp_frm& other = Open<monidsp_frm>("monidsp_frm");
    QTest::keyClick(other.Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(other.Command2->Visible());  // not on this type
    Answer(1);
    Click(*other.Command1[0]);
    EXPECT_TRUE(other.Timer1->Running());  // polling goes on after the help
}

TEST_F(MonitorWindowsTest, ADroppedLinkClosesTheStatusDisplayAndThenTheAlarmWindow) {
    Use(20);
    monidsp_frm& monitor = Open<monidsp_frm>("monidsp_frm");
    alarm_frm& alarm = Open<alarm_frm>("alarm_frm");
    ASSERT_EQ(control->DropLink(), S_OK);
    for (int i = 0; i < 4; ++i) Answer(1);
    monitor.Timer1->Fire();
    EXPECT_FALSE(monitor.IsLoaded());
    EXPECT_TRUE(app::CommLost);
    alarm.Timer1->Fire();
    EXPECT_FALSE(alarm.IsLoaded());
}

// ---- the current alarm

TEST_F(MonitorWindowsTest, CurrentAlarmWithItsMessageLinesTimeAndReset) {
    Use(20);
    alarm_frm& w = Open<alarm_frm>("alarm_frm");
    EXPECT_EQ(w.Timer1->Interval(), 50);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "No alarm");
    EXPECT_EQ(w.Label5->Caption(), "");

    ASSERT_EQ(control->RaiseAlarm(u"32"), S_OK);
    Answer(1);  // the result checker reports the alarm once
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "AL32");
    EXPECT_EQ(w.Label2[1]->Caption(), "Overcurrent");
    EXPECT_EQ(w.Text11->Text(), "A current above the permitted value flowed.\r\nCheck the wiring of the motor.\r\n");
    const std::string firstMet = w.Label5->Caption();
    EXPECT_FALSE(firstMet.empty());
    w.Timer1->Fire();
    EXPECT_EQ(w.Label5->Caption(), firstMet);

    control->ClearCallLog();
    Answer(2);
    Click(*w.Command1[0]);
    EXPECT_EQ(Count("Alarm_ClearAlarm"), 0);
    Answer(1);
    Click(*w.Command1[0]);
    EXPECT_EQ(Count("Alarm_ClearAlarm"), 1);
    EXPECT_TRUE(w.IsLoaded());
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "No alarm");
    EXPECT_EQ(w.Text11->Text(), "");
    EXPECT_EQ(w.Label5->Caption(), "");
}

TEST_F(MonitorWindowsTest, AnOverloadOfTheMachineShowsAsAnAlarm) {
    Use(20);
    ASSERT_EQ(control->PokeParameter(0, 11, u"250.0"), S_OK);  // TLP: 250 % of the rated torque
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(50000000, 3000, 20, 0), S_OK);
    alarm_frm& w = Open<alarm_frm>("alarm_frm");
    ASSERT_EQ(control->SetLoadRatio(100), S_OK);  // the acceleration needs more than the rated torque
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(1500), S_OK);
    Answer(1);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2[0]->Caption(), "AL50");
}

TEST_F(MonitorWindowsTest, OfflineAlarmWindowOffersNoReset) {
    Use(20);
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    Answer(1);
    alarm_frm& w = Open<alarm_frm>("alarm_frm");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_FALSE(w.Command1[0]->Enabled());
    EXPECT_FALSE(w.Timer1->Running());
}

// ---- the alarm history

TEST_F(MonitorWindowsTest, HistoryRowsEmptyPlacesDetailAndClear) {
    Use(20);
    ASSERT_EQ(control->RaiseAlarmDetail(u"32", 26), S_OK);
    ASSERT_EQ(control->RaiseAlarm(u""), S_OK);
    ASSERT_EQ(control->RaiseAlarm(u"16"), S_OK);
    alarmhis_frm& w = Open<alarmhis_frm>("alarmhis_frm");
    EXPECT_EQ(w.Caption(), "Alarm history");
    EXPECT_FALSE(w.Command1[2]->Visible());
    EXPECT_EQ(w.Timer1->Interval(), 5000);
    ASSERT_EQ(w.Grid1->Rows(), 17);  // the depth of 16 and the header
    EXPECT_EQ(w.Grid1->TextMatrix(1, 1), "AL16");
    EXPECT_EQ(w.Grid1->TextMatrix(1, 4), "2");
    EXPECT_EQ(w.Grid1->TextMatrix(2, 1), "AL32");
    EXPECT_EQ(w.Grid1->TextMatrix(2, 2), "Overcurrent");
    EXPECT_EQ(w.Grid1->TextMatrix(2, 4), "1A");
    EXPECT_FALSE(w.Grid1->TextMatrix(2, 3).empty());
    EXPECT_EQ(w.Grid1->TextMatrix(3, 0), "2");
    EXPECT_EQ(w.Grid1->TextMatrix(3, 1), "(none)");
    EXPECT_EQ(w.Grid1->TextMatrix(3, 2), "");

    Answer(2);
    Click(*w.Command1[0]);
    EXPECT_EQ(Count("Alarm_ClearHistory"), 0);
    Answer(1);
    Click(*w.Command1[0]);
    EXPECT_EQ(Count("Alarm_ClearHistory"), 1);
    EXPECT_EQ(w.Grid1->TextMatrix(1, 1), "AL16");  // the grid follows at the next read
    w.Timer1->Fire();
    EXPECT_EQ(w.Grid1->TextMatrix(1, 1), "(none)");
}

// The columns fit beside the vertical scroll bar the sixteen rows need: the Detail value is drawn
// whole without scrolling sideways, and the longest alarm name of the shipped tables fits its column.
TEST_F(MonitorWindowsTest, TheHistoryColumnsFitTheGridWithItsScrollBar) {
    Use(20);
    ASSERT_EQ(control->RaiseAlarmDetail(u"32", 26), S_OK);
    alarmhis_frm& w = Open<alarmhis_frm>("alarmhis_frm");
    ASSERT_EQ(w.Grid1->TextMatrix(1, 4), "1A");
    QApplication::processEvents();
    auto* view = qobject_cast<QAbstractScrollArea*>(w.Grid1->Widget());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    int right = 0;
    for (int col = 0; col < w.Grid1->Cols(); ++col) right += w.Grid1->ColWidth(col);
    EXPECT_LE(forms::TwipsToPixels(right), view->viewport()->width());
    EXPECT_LE(w.Grid1->TextWidthTwips("Encoder initial communication error"), w.Grid1->ColWidth(2));
    EXPECT_LE(w.Grid1->TextWidthTwips("0000:00:00"), w.Grid1->ColWidth(3));
    EXPECT_EQ(twr::test::FormLayoutFindings(w), std::vector<std::string>{});
}

TEST_F(MonitorWindowsTest, Type25HidesTheDetailAndOffersTheWaveform) {
    Use(25);
    alarmhis_frm& w = Open<alarmhis_frm>("alarmhis_frm");
    EXPECT_TRUE(w.Command1[2]->Visible());
    EXPECT_LE(w.Grid1->ColWidth(4), 15);
    EXPECT_GT(w.Height(), 6000);
}

TEST_F(MonitorWindowsTest, AlarmTimeWaveform) {
    Use(25);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(300), S_OK);
    alarmhis_frm& w = Open<alarmhis_frm>("alarmhis_frm");

    // Nothing kept yet: one command, then "0391".
    control->ClearCallLog();
    Answer(1);
    Click(*w.Command1[2]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0391"}));
    EXPECT_EQ(Count("Generic_CommandData"), 1);

    ASSERT_EQ(control->RaiseAlarm(u"32"), S_OK);
    ASSERT_EQ(control->AdvanceClock(500), S_OK);

    // The transfer fails.
    ui.Clear();
    ASSERT_EQ(control->SetAlarmWaveTransfer(2), S_OK);
    for (int i = 0; i < 3; ++i) Answer(1);
    Click(*w.Command1[2]);
    EXPECT_EQ(Shown().back(), "0391");

    // A transfer that never ends gives up at the time-out.
    ui.Clear();
    double now = 0;
    SetTransferClock([&] { return now += 1000; });
    ASSERT_EQ(control->SetAlarmWaveTransfer(1), S_OK);
    for (int i = 0; i < 3; ++i) Answer(1);
    Click(*w.Command1[2]);
    EXPECT_EQ(Shown().back(), "0391");
    EXPECT_GT(now, 30000);

    // It ends after several running answers: the graph window shows the kept record.
    ui.Clear();
    for (int i = 0; i < 3; ++i) Answer(1);
    ASSERT_EQ(control->SetAlarmWaveTransfer(0), S_OK);
    control->ClearCallLog();
    Click(*w.Command1[2]);
    EXPECT_GT(Count(R"(Generic_CommandData("3A", "03")"), 3);
    EXPECT_EQ(Count(R"(Generic_CommandData("BA", "01", 4, "****")"), 1);  // the guard word never shows
    auto* graph = dynamic_cast<FakeGraphWindow*>(forms::FindLoadedForm("graph2_frm"));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->name, "32.2");
    EXPECT_EQ(graph->rereads, 1);
    EXPECT_GE(graph->readResult, 0);  // the alarm is still pending: a success with its mark
    EXPECT_GT(graph->recordSize, 0);

    // The graph window open: "0390", nothing sent.
    ui.Clear();
    control->ClearCallLog();
    Answer(1);
    Click(*w.Command1[2]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0390"}));
    EXPECT_EQ(Count("Generic_CommandData"), 0);
}

TEST_F(MonitorWindowsTest, ACommandTableWithoutItsBlockOrWithAFifthEntryFailsTheLoad) {
    Use(20);
    const std::string records[] = {
        "1201 3A 01         \r\n1202 3A 02         \r\n1203 BA 01         \r\n1204 3A 03         \r\n"
        "1205 3A 04         \r\n",
        "6101 35 00         \r\n",
    };
    for (const std::string& table : records) {
        std::ofstream(dataDir / "own_table.dat", std::ios::binary) << table;
        app::ModelCommonFile = "own_table.dat";
        ui.Clear();
        Answer(1);
        alarmhis_frm& w = Open<alarmhis_frm>("alarmhis_frm");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
        EXPECT_FALSE(w.IsLoaded());
    }
}

}  // namespace
}  // namespace twr::monitor
