// The high-speed monitor and its item selection as a person uses them, against the simulated
// amplifier through the real COM layer on its stepped clock: the choice made in the modal list by
// clicks, remembered per model and per special data set entry, polled by the window's timer.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "comm/comm_objects.h"
#include "comm/identity_checks.h"
#include "monitor/gui/highmoni_frm.h"
#include "monitor/gui/highsel_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "monitor/high_monitor.h"
#include "params/gui/paramet_frm.h"
#include "platform/forms/controls.h"
#include "project/project_state.h"

namespace twr::monitor {
namespace {

// The tests choose items in a modal list and check how the monitor window shows, polls and
// remembers them. HighPad fills or cuts a text to a fixed width for WriteItemFile, which builds an
// item list of any length. Use must run before Open, since it links the amplifier and names the
// item file; Choose then works the modal list from a callback queued before the button is pressed.
// A confirmed choice goes to HighMonitorNumbers and HighMonitorListIndexes and to the project's
// remembered tables, where a reopened window finds it. Ticks are fired by hand and judged by
// captions and logged calls.
std::string HighPad(const std::string& text, std::size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
}

// An item file of `count` shown items "Item 1", "Item 2", ... with the amplifier's codes.
void WriteItemFile(const std::filesystem::path& path, int count) {
    // Binary mode keeps the line ends exactly as the two characters written below, on every
    // platform.
    std::ofstream out(path, std::ios::binary);
    char code[16];
    for (int n = 0; n < count; ++n) {
        std::snprintf(code, sizeof code, "%02X", n);
        // Each record is 3 + 35 + 6 + 1 = 45 characters plus the line end. For n = 31 it starts
        // with "1F " followed by "Item 32": codes count from 0, names from 1.
        out << HighPad(code, 3) + HighPad("Item " + std::to_string(n + 1), 35) + HighPad("V", 6) + "0\r\n";
    }
}

class HighMonitorTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        // The position is the state's code: "Running" at index 1 is what the type 22 test expects
        // to see.
        comm::MonitorCodeTexts = {"Servo off or ready", "Running", "Text 3", "Text 4", "Text 5", "Other"};
        params::ParamWindowActive = false;
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    // The flag is global and one test leaves it set; clearing it here works even when an assertion
    // ends the test early.
    void TearDown() override {
        params::ParamWindowActive = false;
        MonitorGuiFixture::TearDown();
    }
    void Use(int type) {
        OpenLinksAs(type);
        // The name follows the type, so type 22 reads "MoniItm22_0.dat". Tests that need another
        // list overwrite it after Use.
        app::MonitorItemFile = "MoniItm" + std::to_string(type) + "_0.dat";
        // The same 13 is the list position that the type 22 test clicks to get the amplifier's
        // state.
        app::SpecialMonitorIndex22 = 13;
    }
    highmoni_frm& Open() {
        auto* w = dynamic_cast<highmoni_frm*>(forms::ShowForm("highmoni_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Matches by the given text, so "Monitor_" counts the monitor calls together and a full call
    // counts just that one.
    int Count(const std::string& start) { return static_cast<int>(Log(start).size()); }
    static void ClickEntry(highsel_frm& d, int j) {
        auto* list = static_cast<QListWidget*>(d.List1->Widget());
        // An entry outside the visible part has no place where a click could reach it, so the list
        // is scrolled before the rectangle is taken.
        list->scrollToItem(list->item(j));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(j)).center());
    }
    // Opens the selection window with the select button and, while it is shown, clicks these
    // entries in this order, looks at it and presses confirm (or cancel); `after` looks at a
    // window that stayed after its confirm.
    void Choose(highmoni_frm& w, const std::vector<int>& clicks, bool confirm = true,
                const std::function<void(highsel_frm&)>& look = {},
                const std::function<void(highsel_frm&)>& after = {}) {
        bool shown = false;
        // The click on the select button does not return while the modal window is open. The
        // callback is therefore queued first and runs inside that window's event loop.
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<highsel_frm*>(forms::FindLoadedForm("highsel_frm"));
            // With no window open `shown` stays false, and the expectation after the click fails
            // the test.
            if (!d) return;
            shown = true;
            // A click toggles an entry, so clicking one that is already selected takes it away.
            for (int j : clicks) ClickEntry(*d, j);
            if (look) look(*d);
            Click(*d->Command1[confirm ? 0 : 1]);
            if (!d->IsLoaded()) return;
            if (after) after(*d);
            // Without this the modal window would stay open and the click that opened it would
            // never return.
            Click(*d->Command1[1]);  // a refused choice is given up
        });
        Click(*w.Command1[0]);
        EXPECT_TRUE(shown);
    }
    static std::vector<std::string> Names(const highmoni_frm& w) {
        std::vector<std::string> names;
        for (const auto& l : w.Label2) names.push_back(l->Caption());
        return names;
    }
};

TEST_F(HighMonitorTest, NothingChosenPollsNothingUntilAnEmptyChoiceIsConfirmed) {
    Use(20);
    highmoni_frm& w = Open();
    EXPECT_EQ(w.Caption(), "High-speed monitor");
    EXPECT_EQ(w.Left(), 0);
    EXPECT_EQ(w.Top(), 0);
    // With no remembered choice the window waits; polling starts when the selection window has
    // closed, here after an empty choice.
    EXPECT_FALSE(w.Timer1->Running());
    EXPECT_FALSE(w.Command1[1]->Enabled());
    Choose(w, {});
    EXPECT_TRUE(w.Timer1->Running());
    EXPECT_EQ(w.Timer1->Interval(), 100);
    ClearLog();
    w.Timer1->Fire();
    // The block read happens even with no item chosen; reads of single items come on top of it,
    // one for each chosen item.
    EXPECT_EQ(Count("Monitor_Read(0, 0, 22)"), 1);  // the block of every item
    EXPECT_EQ(Count("Monitor_GetMonitorData("), 0);
    EXPECT_TRUE(w.Command1[1]->Enabled());
}

TEST_F(HighMonitorTest, TheChoiceFollowsListOrderIsPreselectedAgainAndIsPolled) {
    Use(20);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(1000000, 1000, 100, 500), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    highmoni_frm& w = Open();
    Choose(w, {3, 0, 2, 1});  // clicked in the order 4, 1, 3, 2
    EXPECT_EQ(Names(w), (std::vector<std::string>{"Cumulative feedback pulses", "Servo motor speed", "Droop pulses",
                                                  "Cumulative command pulses"}));
    // Indexes count from 0 and numbers from 1, both kept as text; the order is the list's, not
    // that of the clicks.
    EXPECT_EQ(HighMonitorListIndexes, (std::array<std::string, 4>{"0", "1", "2", "3"}));
    EXPECT_EQ(HighMonitorNumbers, (std::array<std::string, 4>{"1", "2", "3", "4"}));
    EXPECT_EQ(w.Label4[1]->Caption(), "r/min");

    // Reopened: the four are selected by position; one is taken away.
    std::vector<bool> preselected;
    Choose(w, {1}, true, [&](highsel_frm& d) {
        // This look comes after the click on entry 1 has toggled it. Comparing with (j == 1) turns
        // that entry back, so the vector holds the state before the click: for j = 1, false !=
        // true gives true.
        for (int j = 0; j < 6; ++j) preselected.push_back(d.List1->Selected(j) != (j == 1));
    });
    EXPECT_EQ(preselected, (std::vector<bool>{true, true, true, true, false, false}));
    // The remaining items close up, leaving the last place empty.
    EXPECT_EQ(Names(w), (std::vector<std::string>{"Cumulative feedback pulses", "Droop pulses",
                                                  "Cumulative command pulses", ""}));
    ASSERT_EQ(control->AdvanceClock(300), S_OK);
    ClearLog();
    w.Timer1->Fire();
    // The codes are those of the chosen entries, 0, 2 and 3. The empty fourth place makes no call.
    EXPECT_EQ(Log("Monitor_GetMonitorData("),
              (std::vector<std::string>{"Monitor_GetMonitorData(0)", "Monitor_GetMonitorData(2)",
                                        "Monitor_GetMonitorData(3)"}));
    EXPECT_NE(w.Label3[2]->Caption(), "");  // the command pulses counted, unformatted
    EXPECT_EQ(w.Label3[3]->Caption(), "");
    Click(*w.Command1[1]);
    // Clearing makes one call for each chosen item, so three here.
    EXPECT_EQ(Count("Monitor_MonitorDataClear("), 3);
}

TEST_F(HighMonitorTest, MoreThanFourAreRefusedAndCancelStillRestartsThePolling) {
    Use(20);
    highmoni_frm& w = Open();
    Answer(1);
    int selected = 0;
    bool stayed = false;
    // Five entries are one more than allowed. The second callback runs because the window stays
    // open after the refused confirm, with its five entries still selected.
    Choose(w, {0, 1, 2, 3, 4}, true, {}, [&](highsel_frm& d) {
        stayed = true;
        selected = d.List1->SelCount();
    });
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0034"}));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(selected, 5);
    EXPECT_EQ(HighMonitorNumbers[0], "");  // the refused choice was never taken
    // Nothing was chosen, yet the polling runs: leaving the selection window by cancel starts it
    // just as confirm does.
    EXPECT_TRUE(w.Timer1->Running());
}

TEST_F(HighMonitorTest, TheChoiceIsRememberedPerModelAndPerSpecialEntry) {
    Use(20);
    Choose(Open(), {1, 4});
    forms::FindLoadedForm("highmoni_frm")->Unload();
    // The fields are the number from 1, the list index from 0, the name, the value's placeholder
    // and the unit. Type 20 uses row 8, and the second index is the place in the window.
    EXPECT_EQ(project::HighMonitorSelections[8][0],
              (std::array<std::string, 5>{"2", "1", "Servo motor speed", "----", "r/min"}));

    highmoni_frm& again = Open();
    EXPECT_EQ(Names(again)[1], "Command pulse frequency");
    // The remembered choice brings back name and unit but no old value; the placeholder stands
    // until a tick reads one.
    EXPECT_EQ(again.Label3[0]->Caption(), "----");
    EXPECT_TRUE(again.Timer1->Running());
    again.Unload();

    Use(22);  // a model not used in this run
    highmoni_frm& other = Open();
    EXPECT_EQ(Names(other), (std::vector<std::string>(4)));
    EXPECT_FALSE(other.Timer1->Running());
    other.Unload();

    Use(20);
    app::SpecialFlag = 1;
    // Resized to three rows before entry 2 is used, so that the entry has a record, still empty.
    project::SpecialHighMonitorSelections.resize(3);
    app::SpecialEntryIndex = 2;
    highmoni_frm& special = Open();
    EXPECT_EQ(Names(special)[0], "");  // the entry's own record, not the model's
    Choose(special, {2});
    special.Unload();
    // Entry 2 is stored in row 1, one below its number; field 2 is the name, as in the model's
    // record.
    EXPECT_EQ(project::SpecialHighMonitorSelections[1][2], "Droop pulses");
    EXPECT_EQ(project::HighMonitorSelections[8][0][2], "Servo motor speed");
    app::SpecialFlag = 0;
    EXPECT_EQ(Names(Open())[0], "Servo motor speed");
}

TEST_F(HighMonitorTest, ValuesFreezeWhileTheParameterWindowIsActive) {
    Use(20);
    highmoni_frm& w = Open();
    Choose(w, {1});
    params::ParamWindowActive = true;
    // Disabled by hand so that its return proves the tick did run and skipped just the reading.
    w.Command1[1]->SetEnabled(false);
    ClearLog();
    w.Timer1->Fire();
    EXPECT_EQ(Count("Monitor_"), 0);
    EXPECT_TRUE(w.Command1[1]->Enabled());
}

TEST_F(HighMonitorTest, AStationChangeOfType13EmptiesTheChoiceOnce) {
    Use(20);
    // The links are opened as type 20 and the global type alone is changed, so the window follows
    // the rules of type 13 while the amplifier stays the same.
    app::AmplifierType = 13;
    app::MonitorItemFileI = app::MonitorItemFile;  // station 0's own list
    app::SelectedStationNumber = 0;
    app::StationChar = "0";
    highmoni_frm& w = Open();
    Choose(w, {1});
    EXPECT_FALSE(w.Command1[1]->Enabled());  // no clear at station 0
    w.Timer1->Fire();
    EXPECT_FALSE(w.Command1[1]->Enabled());
    EXPECT_EQ(w.Label2[0]->Caption(), "Servo motor speed");
    app::SelectedStationNumber = 1;
    app::StationChar = "1";
    Answer(1);
    // The tick notices the new station, reports it, empties names and numbers and stops the timer.
    w.Timer1->Fire();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0154"}));
    EXPECT_EQ(Names(w), (std::vector<std::string>(4)));
    EXPECT_EQ(HighMonitorNumbers[0], "");
    EXPECT_FALSE(w.Timer1->Running());
    w.Timer1->Fire();
    // Still the one message from before: with the choice already emptied, a further tick reports
    // nothing.
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(HighMonitorTest, OfflineTheRememberedChoiceShowsPlaceholdersAndNothingIsRead) {
    Use(20);
    // Written by hand in the layout the window stores itself, so the choice exists without having
    // been made online.
    project::HighMonitorSelections[8][0] = {"2", "1", "Servo motor speed", "----", "r/min"};
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    ClearLog();
    Answer(1);
    highmoni_frm& w = Open();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_EQ(w.Label3[0]->Caption(), "----");
    EXPECT_EQ(w.Label4[0]->Caption(), "r/min");
    EXPECT_FALSE(w.Timer1->Running());

    // The list still fills from the item file after "0221".
    ui.Clear();
    // The selection window reports "0221" again when it fills its list, so it needs an answer of
    // its own.
    Answer(1);
    Choose(w, {2});  // the remembered one is selected already
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_EQ(w.Label2[1]->Caption(), "Droop pulses");
    EXPECT_EQ(w.Label3[1]->Caption(), "----");
    EXPECT_FALSE(w.Command1[1]->Enabled());
    EXPECT_FALSE(w.Timer1->Running());
    EXPECT_EQ(Count("Monitor_"), 0);
}

TEST_F(HighMonitorTest, TheStateItemOfType22ShowsItsStateName) {
    Use(22);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    highmoni_frm& w = Open();
    // Clicked in reverse; list order puts entry 1 in the first place and the state item, entry 13,
    // in the second.
    Choose(w, {13, 1});
    ASSERT_EQ(w.Label2[1]->Caption(), "Amplifier state");
    ASSERT_EQ(control->AdvanceClock(300), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.Label3[1]->Caption(), "Running");
    // The translation into a state name belongs to the state item; the other place keeps its plain
    // value.
    EXPECT_NE(w.Label3[0]->Caption(), "Running");
}

TEST_F(HighMonitorTest, AListOfMoreThan31ShownItemsFailsTheSelection) {
    Use(20);
    // 32 items are one over the limit, and the amplifier's item count is set to the same 32 so
    // that file and amplifier agree.
    WriteItemFile(dataDir / "own_items.dat", 32);
    app::MonitorItemFile = "own_items.dat";
    ASSERT_EQ(control->SetMonitorItemCount(32), S_OK);
    highmoni_frm& w = Open();
    Answer(1);
    // Clicked directly and not through Choose, which expects a selection window to appear.
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039"}));
    EXPECT_EQ(forms::FindLoadedForm("highsel_frm"), nullptr);
    EXPECT_TRUE(w.Timer1->Running());
}

TEST_F(HighMonitorTest, AFirstStartEmptiesTheRememberedRowsZeroToNine) {
    project::HighMonitorSelections[8][0][2] = "Servo motor speed";
    project::HighMonitorSelections[14][0][2] = "Droop pulses";
    // Runs the registered start hook itself, without a window. Row 8 lies within 0 to 9 and is
    // emptied, row 14 is kept.
    app::Hooks().initRememberedTables.Run("app::Hooks().initRememberedTables");
    EXPECT_EQ(project::HighMonitorSelections[8][0][2], "");
    EXPECT_EQ(project::HighMonitorSelections[14][0][2], "Droop pulses");
}

}  // namespace
}  // namespace twr::monitor
