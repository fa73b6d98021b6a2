// The system settings dialog on the program as it starts: the lists filled from the table files
// and the saved settings, the hidden key chords, the chains of its click handlers, Cancel, and OK
// saving the choices and restarting the program on them with the simulated amplifier.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <map>

#include "app/help_topics.h"
#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "comm/wiring.h"
#include "main_window_fixture.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/syssetSp_frm.h"
#include "mainwin/sysset_frm.h"
#include "mainwin/system_tables.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/hooks.h"
#include "params/host_words.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "platform/com/oleauto.h"
#include "platform/forms/flex_grid.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/line_file.h"
#include "project/gui/close_child_windows.h"
#include "project/project_state.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/window_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

// The eleven SysFix texts in their order.
using Settings = std::vector<std::string>;
//                     KindsFlg Bolate Port  Buffer StaFlg KindsSub Station ComDev Special ExUnit Range
const Settings kUsb20 = {"20", "00", "10", "00", "01", "00", "01", "01", "0", "00", "00"};

// The settings come in by value, so kUsb20 itself stays unchanged. A slot is the position in the
// SysFix order, from 0 for KindsFlg to 10 for RangeFlg, and isn't range-checked. For example
// With(kUsb20, {{0, "21"}, {5, "01"}}) gives type 21, sub-kind 1, and leaves the other nine texts
// alone.
Settings With(Settings s, std::initializer_list<std::pair<int, std::string>> changes) {
    for (const auto& [slot, value] : changes) s[static_cast<std::size_t>(slot)] = value;
    return s;
}

// Records which help files the program asks to close.
struct SyssetHelpViewer final : app::HelpViewer {
    bool ShowTopic(const std::string&, std::int32_t) override { return true; }
    // The paths are kept in call order, so a test can compare the whole list and also notice a
    // second or unexpected closing.
    void CloseAll(const std::string& path) override { closed.push_back(path); }
    std::vector<std::string> closed;
};

// A feature window that may refuse to close.
class FeatureWindow final : public forms::Form {
public:
    explicit FeatureWindow(const std::string& name) : Form(name, forms::FormKind::MdiChild) {}
    // A test that sets this has to clear it again before it can unload the window, because the
    // query below answers from it each time.
    bool refuse = false;

protected:
    // A non-zero cancel makes the form stay loaded, which is how a window with unsaved work stops
    // the closing of all windows.
    void Form_QueryUnload(int& cancel, int) override { cancel = refuse ? 1 : 0; }
};

// Fixture for the settings dialog. A test calls Start first, which saves settings and runs the
// start-up on them, then Open, which goes through the main window's menu. What the dialog did is
// read back from the message requests, the saved settings, the program's globals and mainRuns.
class SystemSettingsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::LanguageCode = "US";
        // The viewer is a member of the fixture, so TearDown has to take it out again before the
        // fixture is destroyed.
        app::SetHelpViewer(&help);
        // The program's wiring.
        test::WireMainWindowFolders();
        // The start-up runs this hook once, so the counter tells how often the program was
        // started. Start sets it back to 0 afterwards, which leaves just the restarts made by the
        // dialog.
        app::Hooks().resetWindowState.Add([this](bool) { ++mainRuns; });
    }
    void TearDown() override {
        ui.Clear();
        // Answers are queued before the forms are unloaded, so that a question asked during
        // closing finds a reply.
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        forms::ResetForms();
        ResetMainState();
        ResetMenuSets();
        project::ResetProjectState();
        app::SetHelpViewer(nullptr);
        params::ResetParamServices();
        kinemath::test::Reset();
        // The amplifier object is shared state outside the forms: a test that switches it to type
        // 25 would otherwise hand that model to the next test. The pointer may be null when the
        // set-up did not get that far.
        if (control) control->SelectModel(20);  // the simulated amplifier's own model again
        WindowFixture::TearDown();
    }

    // Starts the program on these saved settings, as a fresh run would.
    void Start(const Settings& settings) {
        // The settings have to be in the store before app::Main runs, since the start-up reads
        // them from there. A failed ASSERT leaves this function but not the calling test.
        ASSERT_TRUE(app::SaveSystemSettings(settings));
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        app::Main();
        ASSERT_NE(LoadedMainWindow(), nullptr);
        // Messages and unused answers of the start-up are dropped here, so a test sees the
        // requests made after it.
        ui.Clear();
        mainRuns = 0;
    }
    // Setup > System settings.
    sysset_frm& Open() {
        // The dialog is opened through the main window's menu handler and not constructed
        // directly, so the menu's own path is tested with it.
        LoadedMainWindow()->submenu3_Click(MenuIndexTable[2][0]);
        auto* dialog = dynamic_cast<sysset_frm*>(forms::FindLoadedForm("sysset_frm"));
        // ASSERT macros need a function that returns void, so a missing dialog is reported by an
        // exception, which gtest turns into a failure of the test.
        if (!dialog) throw std::runtime_error("the dialog did not open");
        return *dialog;
    }
    // The name of a model in the installed kindsdsp.dat.
    static std::string Model(int kind, int subKind) {
        // The name is looked up by kind and sub-kind, so the tests don't depend on the wording in
        // the installed table. An unknown pair records a failure and yields an empty text, and the
        // test goes on.
        for (const KindRow& row : ReadKindRows()) {
            if (row.kindCode == kind && row.subKind == subKind) return row.name;
        }
        ADD_FAILURE() << "no model " << kind << "/" << subKind;
        return {};
    }
    static void Chord(sysset_frm& d, int key) {
        // The event goes to the widget of the model list, where the focus would be. sendEvent
        // delivers it before returning and doesn't take ownership, so the event may live on the
        // stack and the effect can be checked on the next line.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier | Qt::MetaModifier);
        QApplication::sendEvent(d.Combo1(1).Widget(), &press);
    }
    static void ChooseModel(sysset_frm& d, const std::string& name) {
        for (int i = 0; i < d.Combo1(1).ListCount(); ++i) {
            // The list shows the text that ListName makes of a model name, so the name has to be
            // converted before comparing.
            if (d.Combo1(1).List(i) == sysset_frm::ListName(name)) {
                // Setting the index also runs the list's click handler, and with it the chain that
                // refills the connection, baud and port lists.
                d.Combo1(1).SetListIndex(i);
                return;
            }
        }
        ADD_FAILURE() << name << " is not listed";
    }
    static bool Listed(sysset_frm& d, const std::string& name) {
        for (int i = 0; i < d.Combo1(1).ListCount(); ++i) {
            if (d.Combo1(1).List(i) == sysset_frm::ListName(name)) return true;
        }
        return false;
    }
    static std::vector<std::string> Items(forms::ComboBox& list) {
        std::vector<std::string> items;
        for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
        return items;
    }
    // The default "(none)" keeps a missing value apart from one saved as an empty text, which
    // matters for StationFlg.
    static std::string Saved(const std::string& key) {
        return reg::GetSetting(install::SettingsApp, install::SysFixSection, key, "(none)");
    }
    // Presses OK answering the "0165" question with `button`.
    void PressOk(sysset_frm& d, int button = 1) {
        // Clearing drops the answers left over from an earlier press. Without it, PressOk(d, 2)
        // after a PressOk(d) would be answered by a leftover 1 instead of the 2.
        ui.Clear();
        ui.PushButton(button);
        // The further answers serve messages that follow the first one, such as those of the
        // restart.
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        d.Command1(0).PerformClick();
    }

    SyssetHelpViewer help;
    // Counts runs of the start-up since the last Start: 1 after an accepted OK, 0 after Cancel or
    // a refusal.
    int mainRuns = 0;
};

// ---- loading

TEST_F(SystemSettingsTest, OpensWithTheCurrentModelConnectionAndStationChosen) {
    // Slot 6 is the station, so the program starts on station 3. The dialog shows it padded with a
    // space to two places.
    Start(With(kUsb20, {{6, "03"}}));
    sysset_frm& d = Open();
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(d.Caption(), "System settings");
    EXPECT_EQ(d.Combo1(1).Text(), sysset_frm::ListName(Model(20, 0)));
    // The restricted models are not offered; the others and the sample special set are, and every
    // row is kept.
    EXPECT_EQ(d.Combo1(1).ListCount(), 10);
    // KindRows keeps the rows that the list leaves out: 15 rows against 10 entries. A list index
    // is therefore not an index into KindRows.
    EXPECT_EQ(d.KindRows.size(), 15u);
    EXPECT_TRUE(Listed(d, "VX-RK-20B-S105"));
    EXPECT_FALSE(Listed(d, Model(22, 0)) || Listed(d, Model(24, 0)) || Listed(d, Model(20, 1)));
    EXPECT_EQ(Items(d.Combo1(3)), (std::vector<std::string>{"Serial (RS-232C)", "USB"}));
    EXPECT_EQ(d.Combo1(3).Text(), "USB");
    EXPECT_EQ(d.Combo1(2).Text(), " 3");
    // USB: the port list on its "try each port" row and the baud list on the code-0 row, both off.
    EXPECT_EQ(d.Combo1(5).ListIndex(), 10);
    EXPECT_FALSE(d.Combo1(5).Enabled() || d.Combo1(4).Enabled());
    EXPECT_EQ(d.Combo1(4).Text(), "0");
    EXPECT_TRUE(d.Option3(0).Value());
    EXPECT_FALSE(d.Frame5.Visible());
    EXPECT_EQ(d.Combo3.ListCount(), static_cast<int>(app::UnitTypeTable.size()));
}

TEST_F(SystemSettingsTest, RestrictedModelsAndTheirChords) {
    // A saved restricted model is listed and chosen without a chord.
    Start(With(kUsb20, {{0, "24"}, {7, "00"}, {2, "00"}, {1, "02"}}));
    sysset_frm& d = Open();
    EXPECT_EQ(d.Combo1(1).Text(), sysset_frm::ListName(Model(24, 0)));
    // A type-24 model has no USB connection, so the list holds one entry, unlike the two of type
    // 20.
    EXPECT_EQ(Items(d.Combo1(3)), std::vector<std::string>{"Serial (RS-232C)"});
    EXPECT_FALSE(Listed(d, Model(22, 0)));

    // Ctrl+Win+P lists the type-22 model for the rest of the run; the chord never reaches the list.
    Chord(d, Qt::Key_P);
    EXPECT_TRUE(Listed(d, Model(22, 0)));
    // Adding the type-22 row must not move the choice: the model that was selected before the
    // chord is still selected by name, whatever its index is now.
    EXPECT_EQ(d.Combo1(1).Text(), sysset_frm::ListName(Model(24, 0)));
    d.Command1(1).PerformClick();
    EXPECT_FALSE(d.IsLoaded());
    sysset_frm& again = Open();
    // The dialog was unloaded in between, so what the chord revealed is remembered outside the
    // closed window.
    EXPECT_TRUE(Listed(again, Model(22, 0)));
    // Each chord reveals its own model: P has no effect on the 20/1 row, which needs Ctrl+Win+T.
    EXPECT_FALSE(Listed(again, Model(20, 1)));
    Chord(again, Qt::Key_T);
    EXPECT_TRUE(Listed(again, Model(20, 1)));
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(SystemSettingsTest, ConnectionStationAndAxisByModel) {
    struct Case {
        // The settings the program starts on. Slot 4, the station flag, decides between the two
        // options for type 22: "03" sets Option2(1) and "00" sets Option2(0).
        Settings saved;
        std::vector<std::string> connections;
        bool option1;      // Option2(1) set
        bool axisOffered;  // Check2 enabled
    };
    // Type 21 shows how the sub-kind decides on the axis choice: 21/0 offers it and 21/1 does not,
    // although both are on USB and have the same station flag.
    const Case cases[] = {
        {With(kUsb20, {{0, "21"}}), {"USB"}, true, true},
        {With(kUsb20, {{0, "21"}, {5, "01"}}), {"USB"}, true, false},
        {With(kUsb20, {{0, "22"}, {7, "00"}, {2, "00"}, {1, "02"}, {4, "03"}}), {"Serial (RS-232C)"}, true, false},
        {With(kUsb20, {{0, "22"}, {7, "00"}, {2, "00"}, {1, "02"}, {4, "00"}}), {"Serial (RS-232C)"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved[0] + "/" + c.saved[5] + " flag " + c.saved[4]);
        // Each case needs a fresh main window, so the forms of the previous case are unloaded
        // first. The answers are queued for questions asked on the way.
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        forms::ResetForms();
        Start(c.saved);
        // Two different values that are neither 0 nor equal, set after the start-up, so that a
        // write to either element while the dialog opens would show.
        app::AccessTmpShift = {1, 2};
        sysset_frm& d = Open();
        EXPECT_EQ(Items(d.Combo1(3)), c.connections);
        EXPECT_EQ(d.Option2(1).Value(), c.option1);
        EXPECT_EQ(d.Option2(0).Value(), !c.option1);
        EXPECT_EQ(d.Check2.Enabled(), c.axisOffered);
        // The choice is held in the dialog's own DialogChoices. The check box and this value have
        // to agree, while the program's AccessTmpShift stays untouched.
        EXPECT_EQ(d.DialogChoices().axisSelectOn, c.axisOffered ? 1 : 0);
        EXPECT_EQ(d.Check2.Value(), c.axisOffered ? 1 : 0);
        // Opening changes no program value.
        EXPECT_EQ(app::AccessTmpShift, (std::array<std::int16_t, 2>{1, 2}));
        d.Command1(1).PerformClick();
    }
}

TEST_F(SystemSettingsTest, ParityAndStationChords) {
    Start(kUsb20);
    sysset_frm& d = Open();
    // USB: the parity marker chord does nothing.
    Chord(d, Qt::Key_H);
    EXPECT_FALSE(d.Label2.Visible());
    // Row 0 is the serial connection and row 1 is USB for this model. The parity marker belongs to
    // the serial link, so the chord works from here on.
    d.Combo1(3).SetListIndex(0);
    Chord(d, Qt::Key_H);
    EXPECT_TRUE(d.Label2.Visible());
    EXPECT_TRUE(d.ParityFlagShown);
    // The chord toggles: a second press hides the marker again.
    Chord(d, Qt::Key_H);
    EXPECT_FALSE(d.Label2.Visible());
    // A type-21 model disables the station list; Ctrl+Win+K enables it again.
    ChooseModel(d, Model(21, 0));
    EXPECT_FALSE(d.Combo1(2).Enabled());
    // What Ctrl+Win+K does depends on the chosen model: here it unlocks the station list, and
    // further down, for type 20, it shows a hidden frame.
    Chord(d, Qt::Key_K);
    EXPECT_TRUE(d.Combo1(2).Enabled());
    // Type 20: Ctrl+Win+K shows the hidden station numbering.
    ChooseModel(d, Model(20, 0));
    EXPECT_FALSE(d.Frame2.Visible());
    Chord(d, Qt::Key_K);
    EXPECT_TRUE(d.Frame2.Visible() && d.Option2(0).Visible());
}

TEST_F(SystemSettingsTest, SpecialModelOfTheCatalogueIsChosenOverTheOrdinaryRow) {
    text::WriteFileBytes((dataDir / "KINDSDSP_TOKU.dat").string(), "20,0,VX-RJ-40A-SP7,7,entry,,,,,,,,,,,/sp/set7/\r\n",
                         false);
    // The catalogue file is written before the start-up, so it is already in the data folder when
    // the program reads its tables.
    Start(kUsb20);
    EXPECT_FALSE(app::SpecialKindsUnreadable);
    // The special number is saved after the start, so the running program doesn't know it yet.
    // That the dialog still selects the special row shows that it reads the saved settings itself
    // when it opens.
    ASSERT_TRUE(app::SaveSystemSettings(With(kUsb20, {{8, "7"}})));
    sysset_frm& d = Open();
    EXPECT_EQ(d.Combo1(1).Text(), sysset_frm::ListName("VX-RJ-40A-SP7"));
    // The catalogue's rows are appended after the ordinary ones, so the single special row is the
    // last entry.
    EXPECT_EQ(d.KindSpecialNo.back(), "7");
    // A special model swaps two controls compared with the ordinary type 20: Check1 is hidden and
    // the unit list Combo3 is enabled.
    EXPECT_FALSE(d.Check1.Visible());
    EXPECT_TRUE(d.Combo3.Enabled());
    // An unreadable catalogue offers no special rows.
    d.Command1(1).PerformClick();
    // The flag is set by hand, in place of spoiling the file.
    app::SpecialKindsUnreadable = true;
    sysset_frm& plain = Open();
    EXPECT_FALSE(Listed(plain, "VX-RJ-40A-SP7"));
    // Number 7 is still saved, but without a matching row the choice falls back to the ordinary
    // row of the same kind and sub-kind.
    EXPECT_EQ(plain.Combo1(1).Text(), sysset_frm::ListName(Model(20, 0)));
}

TEST_F(SystemSettingsTest, HostStartLayout) {
    Start(kUsb20);
    // The host values are set after an ordinary start-up, so the dialog alone sees the host mode.
    app::HostStartMode = 1;
    app::HostControllerType = "ZM48D";
    app::ControllerRouteKind = 3;
    sysset_frm& d = Open();
    EXPECT_FALSE(d.Frame4.Visible() || d.Frame6.Visible() || d.Check1.Visible() || d.Check2.Visible());
    EXPECT_TRUE(d.Frame5.Visible());
    // Frame5 takes over the place of the hidden Frame4, so both corners have to match.
    EXPECT_EQ(d.Frame5.Left(), d.Frame4.Left());
    EXPECT_EQ(d.Frame5.Top(), d.Frame4.Top());
    EXPECT_FALSE(d.Combo2(0).Visible() || d.Combo2(1).Visible());
    EXPECT_EQ(Items(d.Combo2(3)), (std::vector<std::string>{"Via controller CPU", "Direct USB"}));
    // Route kind 3 stands on row 1, "Direct USB". Kind 4 belongs to row 0, as the route test
    // further down shows.
    EXPECT_EQ(d.Combo2(3).ListIndex(), 1);
    const int listed = d.Combo1(1).ListCount();
    Chord(d, Qt::Key_P);
    // In host mode the chord is ignored altogether: the list keeps its length and the ShowModel22
    // flag stays down.
    EXPECT_EQ(d.Combo1(1).ListCount(), listed);
    EXPECT_FALSE(d.ShowModel22);
    app::HostStartMode = 0;
}

TEST_F(SystemSettingsTest, ABadSavedPortOpensTheDialogAndOkWaitsForAPort) {
    // Type 22 on the serial link with port 14 saved, the port table having 11 rows.
    Start(With(kUsb20, {{0, "22"}, {7, "00"}, {2, "03"}, {1, "02"}}));
    // The program is started with a valid port, and the bad one is saved afterwards, so it is the
    // dialog and not the start-up that meets it.
    ASSERT_TRUE(app::SaveSystemSettings(With(kUsb20, {{0, "22"}, {7, "00"}, {2, "14"}, {1, "02"}})));
    sysset_frm& d = Open();
    EXPECT_TRUE(d.IsLoaded());
    EXPECT_TRUE(ui.Requests().empty());
    // Port 14 is beyond the last index, 10, of the eleven rows. The list is left without a choice
    // instead of moving to some other port.
    EXPECT_EQ(d.Combo1(5).ListIndex(), -1);
    PressOk(d);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(d.IsLoaded());
    // The check for a port comes before anything is saved or restarted, so the store still holds
    // the old text and the start-up has not run.
    EXPECT_EQ(Saved("SirealPort"), "14");
    EXPECT_EQ(mainRuns, 0);
    d.Combo1(5).SetListIndex(2);
    PressOk(d);
    EXPECT_FALSE(d.IsLoaded());
    // The row index is saved with two digits: row 2 becomes "02".
    EXPECT_EQ(Saved("SirealPort"), "02");
    EXPECT_EQ(mainRuns, 1);
}

TEST_F(SystemSettingsTest, CancelLeavesEveryValueAsItWas) {
    Start(With(kUsb20, {{0, "21"}}));
    // The start-up dropped a special set: the saved value says 5, the program runs without it.
    reg::SaveSetting(install::SettingsApp, install::SysFixSection, "SpecialFlg", "5");
    app::AccessTmpShift = {0, 0};
    // Collects the numeric globals that OK would replace, so that one comparison covers them all.
    // A global added to what OK applies should be added here too.
    const auto snapshot = [] {
        return std::vector<long>{app::AmplifierType,      app::AmplifierSubKind,
                                 app::BaudIndex,          app::BufferFlag,
                                 app::StationFlag,        app::SpecialFlag,
                                 app::ExtUnitNumber,      app::RangeFlag,
                                 app::SavedStationNumber, app::AccessTmpShift[0],
                                 app::AccessTmpShift[1],  app::IsOnline,
                                 app::NoParityMode,       app::SpecialSettingsAccepted};
    };
    const auto before = snapshot();
    // The two texts don't fit into the list of numbers, so they are kept beside it.
    const std::string block = app::DefaultBlockSetting, suffix = app::BufferSuffix;
    sysset_frm& d = Open();
    d.Check2.SetValue(1);
    d.Combo1(8).SetListIndex(2);
    d.Option3(1).SetValue(true);
    // Proves that the clicks above did reach the dialog's own choices. Without this, the test
    // would also pass if the controls had done nothing.
    EXPECT_EQ(d.DialogChoices().axisSelectIndex, 2);
    d.Command1(1).PerformClick();
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(app::SpecialFlag, 0);
    EXPECT_EQ(app::DefaultBlockSetting, block);
    EXPECT_EQ(app::BufferSuffix, suffix);
    EXPECT_EQ(mainRuns, 0);
}

TEST_F(SystemSettingsTest, AFailedLoadReports0039AndTheDialogCloses) {
    Start(kUsb20);
    // The file is removed after the start-up, so the failure comes from the dialog's own loading.
    std::filesystem::remove(dataDir / "stadisp.dat");
    ui.PushButton(1);
    // The menu handler is called directly because Open would throw here: no dialog is left to
    // return.
    LoadedMainWindow()->submenu3_Click(MenuIndexTable[2][0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Detail(0, "0039"), "53");
    EXPECT_EQ(forms::FindLoadedForm("sysset_frm"), nullptr);
}

// ---- chains

TEST_F(SystemSettingsTest, ModelChoiceChainsByKindAndConnection) {
    struct Case {
        std::string model;
        // A plain C string, so its first character tells whether it is empty. An empty one leaves
        // the connection that the model's click handler selected.
        const char* connection;  // "" keeps the one the model chooses
        bool baudEnabled;
        std::string baud;
        // The expected index in the port list, not a port number.
        int port;
        bool check1Visible;
        bool unitEnabled;
    };
    const Case cases[] = {
        {Model(20, 0), "", false, "0", 10, true, false},
        // Saved baud code 0: the code-1 rate; the port stays on the row the USB choice left.
        {Model(20, 0), "Serial (RS-232C)", true, "9600", 10, true, false},
        {Model(21, 0), "", false, "0", 10, true, false},
        {Model(23, 0), "", false, "0", 10, true, true},
        {Model(25, 0), "", false, "0", 10, true, false},
        {"VX-RJ-40A-SP7", "", false, "0", 10, false, true},
    };
    text::WriteFileBytes((dataDir / "KINDSDSP_TOKU.dat").string(), "20,0,VX-RJ-40A-SP7,7,entry,,,,,,,,,,,/sp/set7/\r\n",
                         false);
    // The saved port is 1, yet each case expects row 10: choosing USB moves the list there, and
    // switching to serial afterwards does not bring the saved port back.
    Start(With(kUsb20, {{2, "01"}}));
    app::SpecialKindsUnreadable = false;
    sysset_frm& d = Open();
    std::map<std::string, int> calls;
    auto record = [&](std::function<void()>& click, const std::string& name) {
        // The old handler is copied into the lambda before the new one is assigned. Calling click
        // itself from inside would call the wrapper again without end.
        click = [&calls, name, original = click] {
            ++calls[name];
            original();
        };
    };
    // The handlers are wrapped after the dialog has opened, so the clicks made while loading are
    // not counted.
    for (int i : {0, 1, 3, 4, 5, 8}) record(d.Combo1(i).Click, "Combo1(" + std::to_string(i) + ")");
    record(d.Check2.Click, "Check2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + " " + c.connection);
        // Taking the choice away first makes the next choice a real change, even when the case
        // names the model that is already selected. The counters are cleared after it, so that
        // this step doesn't count.
        d.Combo1(1).SetListIndex(-1);
        calls.clear();
        ChooseModel(d, c.model);
        if (*c.connection) {
            for (int i = 0; i < d.Combo1(3).ListCount(); ++i) {
                if (d.Combo1(3).List(i) == c.connection) d.Combo1(3).SetListIndex(i);
            }
        }
        EXPECT_EQ(calls["Combo1(1)"], 1);
        // One click comes from the model's chain, which selects a connection. A second comes from
        // the test when the case names one. A higher number would mean that the chain runs into
        // itself.
        EXPECT_EQ(calls["Combo1(3)"], *c.connection ? 2 : 1);
        // A handler that did not run has no entry in the map, and the lookup then yields 0, which
        // is allowed here.
        EXPECT_LE(calls["Combo1(0)"], 1);
        EXPECT_EQ(d.Combo1(4).Enabled(), c.baudEnabled);
        EXPECT_EQ(d.Combo1(4).Text(), c.baud);
        EXPECT_EQ(d.Combo1(5).ListIndex(), c.port);
        // The port list and the baud list go together: both are enabled on serial and disabled on
        // USB.
        EXPECT_EQ(d.Combo1(5).Enabled(), c.baudEnabled);
        EXPECT_TRUE(d.Option2(1).Value());
        EXPECT_EQ(d.Check1.Visible(), c.check1Visible);
        EXPECT_EQ(d.Combo3.Enabled(), c.unitEnabled);
        if (*c.connection) {
            // The serial connection lists every rate but the USB one.
            EXPECT_EQ(d.Combo1(4).ListCount(), static_cast<int>(app::BaudTable.size()) - 1);
        }
    }
}

// ---- OK

TEST_F(SystemSettingsTest, OkWritesTheChosenValues) {
    struct Case {
        std::string name;
        // Makes the user's choices in the open dialog. OK is pressed afterwards by the loop, in
        // the same way for each case.
        std::function<void(sysset_frm&)> choose;
        // Key and expected text of the saved settings. An empty text means that the value is there
        // but empty, not that it is missing.
        std::vector<std::pair<std::string, std::string>> written;
    };
    const std::vector<Case> cases = {
        {"kind 20 sub-kind 1",
         [](sysset_frm& d) {
             // The 20/1 row is not listed until the chord was pressed, so the order of these two
             // lines matters.
             Chord(d, Qt::Key_T);
             ChooseModel(d, Model(20, 1));
         },
         {{"KindsFlg", "20"}, {"KindsSub", "01"}, {"ComDev", "01"}}},
        {"USB",
         [](sysset_frm& d) { d.Combo1(3).SetListIndex(1); },
         {{"ComDev", "01"}, {"SirealPort", "10"}, {"Bolate", "00"}, {"StationFlg", "01"}}},
        {"serial at a rate of the table",
         [](sysset_frm& d) {
             d.Combo1(3).SetListIndex(0);
             // The serial list leaves out the code-0 rate, so the code is the row plus one: row 0
             // is code 1, and row 2 is saved as "03".
             d.Combo1(4).SetListIndex(2);
         },
         {{"ComDev", "00"}, {"Bolate", "03"}, {"SirealPort", "10"}}},
        {"range flag, no station numbering",
         [](sysset_frm& d) {
             d.Combo1(3).SetListIndex(0);
             d.Check1.SetValue(1);
             // With both options off there is no station flag to save, and OK writes StationFlg as
             // an empty text instead of a number.
             d.Option2(0).SetValue(false);
             d.Option2(1).SetValue(false);
         },
         {{"RangeFlg", "01"}, {"StationFlg", ""}, {"SpecialFlg", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the same saved settings, so what the previous OK wrote does
        // not carry over. The saved port "01" differs from the expected "10", which shows that OK
        // wrote it.
        Start(With(kUsb20, {{2, "01"}}));
        sysset_frm& d = Open();
        c.choose(d);
        PressOk(d);
        EXPECT_FALSE(d.IsLoaded());
        EXPECT_EQ(mainRuns, 1);
        for (const auto& [key, value] : c.written) EXPECT_EQ(Saved(key), value) << key;
    }
}

TEST_F(SystemSettingsTest, OkRestartsTheProgramOnTheNewModel) {
    Start(kUsb20);
    // The project state is set directly, without opening a project from disk. That is enough for
    // the File menu to ask about saving and for the restart to have something to forget.
    project::ProjectOpen = true;
    project::ProjectHasFolder = true;
    project::ProjectLabel = "Line 3";
    project::ProjectFolderName = "line3";
    app::ParamDataLoaded = true;
    FeatureWindow feature("feature_frm");
    feature.Show();
    // Clears the call counters, so that an Open counted below belongs to the restart and not to
    // the first start-up.
    ASSERT_EQ(control->ResetCounts(), S_OK);
    sysset_frm& d = Open();
    ChooseModel(d, Model(25, 0));
    // The File menu's Save project asks "0206" (Yes saves), then the dialog asks "0165".
    ui.Clear();
    // The questions come in a fixed order and the answers are taken in that order, so Yes has to
    // be first. PressOk is not used because its first answer is meant for "0165".
    ui.PushButton(forms::IDYES);
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    d.Command1(0).PerformClick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0206", "0165"}));
    // The open project was saved through the File menu (it has no location here, so nothing is
    // written; no "not in this build" notice came up), then forgotten.
    EXPECT_FALSE(project::ProjectOpen);
    EXPECT_FALSE(project::ProjectHasFolder);
    // Without a project the tree names the default project of the data folder's Projeinf.dat.
    EXPECT_EQ(project::ProjectFolderName, "New project");
    EXPECT_EQ(project::ProjectLabel, "Axis 1");
    // The parameter data belonged to the old model, so the restart must not leave it marked as
    // loaded.
    EXPECT_FALSE(app::ParamDataLoaded);
    EXPECT_FALSE(feature.IsLoaded());
    EXPECT_FALSE(d.IsLoaded());
    // The program runs on the new model: settings, tables, caption, help, link.
    EXPECT_EQ(Saved("KindsFlg"), "25");
    EXPECT_EQ(app::AmplifierType, 25);
    EXPECT_EQ(mainRuns, 1);
    // The definition file's name follows the amplifier type: type 25 gives PrmDef25.dat.
    EXPECT_EQ(app::ParamDefFile, "PrmDef25.dat");
    EXPECT_NE(LoadedMainWindow()->Caption().find(Model(25, 0)), std::string::npos) << LoadedMainWindow()->Caption();
    // The file closed is that of the old model, type 20. The new model's help is not touched.
    EXPECT_EQ(help.closed, std::vector<std::string>{app::DataFolder + "help20.htm"});
    EXPECT_EQ(app::MonitorExMode, 1);
    EXPECT_GE(Calls(u"Open"), 1);
    // Both flags steer the restart and have to be down again when it is over, or a later start-up
    // would find them still raised.
    EXPECT_FALSE(app::RestartFlag);
    EXPECT_FALSE(app::ReloadMainWindow);

    // The parameter window reads that model's parameters from the simulated amplifier, set here
    // to play the type-25 amplifier now connected.
    ASSERT_EQ(control->SelectModel(25), S_OK);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    auto* parameters = dynamic_cast<params::paramet_frm*>(forms::FormInstance("paramet_frm"));
    ASSERT_NE(parameters, nullptr);
    parameters->Show();
    parameters->Command1_Click(3);
    // An empty list means that the window loaded and ran its command without a message.
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    parameters->Unload();

    // The same model again keeps its help windows.
    help.closed.clear();
    sysset_frm& again = Open();
    PressOk(again);
    EXPECT_TRUE(help.closed.empty());
    EXPECT_EQ(app::AmplifierType, 25);
}

TEST_F(SystemSettingsTest, RefusedClosingOrFailedSaveKeepsTheDialogAndAppliesNothing) {
    Start(kUsb20);
    sysset_frm& d = Open();
    // A different model and a check mark are chosen so that each refused OK below has something it
    // could wrongly save or apply.
    ChooseModel(d, Model(25, 0));
    d.Check1.SetValue(1);

    // Parameters being written: "9603".
    params::WindowBusyFlags[0] = true;
    PressOk(d);
    params::WindowBusyFlags[0] = false;
    EXPECT_EQ(Shown(), std::vector<std::string>{"9603"});
    // Cancel at the question.
    PressOk(d, 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0165"});
    // A window that refuses to close.
    FeatureWindow stubborn("stubborn_frm");
    stubborn.refuse = true;
    stubborn.Show();
    PressOk(d);
    EXPECT_TRUE(stubborn.IsLoaded());
    // The window has to agree to close before it can be unloaded, and it must be gone so that the
    // next step fails for its own reason.
    stubborn.refuse = false;
    stubborn.Unload();
    EXPECT_TRUE(d.IsLoaded());
    // Checked once for all three refusals: had any of them saved or restarted, one of these values
    // would differ.
    EXPECT_EQ(Saved("KindsFlg"), "20");
    EXPECT_EQ(mainRuns, 0);
    EXPECT_FALSE(app::SpecialSettingsAccepted);

    // The settings cannot be written: the store lies under a regular file. The save's message
    // only (after the open project's own "Save the project?", answered No): no question about
    // the windows, the project stays open, the feature window stays, nothing is applied.
    FeatureWindow feature("feature_frm");
    feature.Show();
    project::SetProjectOpen(true);
    project::ProjectLabel = "Line 3";
    project::ProjectFolderName = "line3";
    // A path below a regular file cannot be opened or created, even with full rights. Taking away
    // write permission would not stop a privileged user.
    const std::filesystem::path blocker = tempDir / "blocker";
    text::WriteFileBytes(blocker.string(), "x", false);
    // The text is copied because setenv may invalidate the pointer that getenv returned. The
    // variable has to be set by the fixture, since a null pointer cannot be turned into a string.
    const std::string store = std::getenv("TWR_REGISTRY");
    // The open store has to be closed first: the new path takes effect when the store is next
    // opened.
    reg::CloseStore();
    setenv("TWR_REGISTRY", (blocker / "registry.db").c_str(), 1);
    ui.Clear();
    ui.PushButton(forms::IDNO);
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    d.Command1(0).PerformClick();
    // The failed store is closed and the path put back before the checks, so that Saved reads the
    // real settings again.
    reg::CloseStore();
    setenv("TWR_REGISTRY", store.c_str(), 1);
    // The order shows where OK stops: the project question comes first, then the save fails.
    // "0165" would follow a successful save, so its absence means no window was asked to close.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0206", "0039"}));
    EXPECT_TRUE(d.IsLoaded());
    EXPECT_TRUE(feature.IsLoaded());
    EXPECT_TRUE(project::ProjectOpen);
    EXPECT_EQ(project::ProjectLabel, "Line 3");
    EXPECT_EQ(project::ProjectFolderName, "line3");
    EXPECT_EQ(app::AmplifierType, 20);
    EXPECT_FALSE(app::RangeFlag);
    EXPECT_EQ(mainRuns, 0);
    EXPECT_EQ(Saved("KindsFlg"), "20");
    feature.Unload();
}

TEST_F(SystemSettingsTest, HostStartedOkSavesNothingAndRunsTheStartUp) {
    Start(kUsb20);
    app::HostStartMode = 2;
    // Replaces the opening of the links by one that succeeds, so the start-up in host mode can run
    // to its end without a host.
    app::Hooks().openLinks = [] { return true; };
    // No station is listed: the station selection composes the caption only, without a model.
    comm::CurrentKindTypeText = "before";
    std::vector<std::string> captions;
    // Takes the place of the function that builds the caption and records its calls, so the test
    // can tell that it ran exactly once.
    params::Hooks().buildProjectCaption = [&](const std::string& block, std::int16_t, const std::string&) {
        captions.push_back(block);
    };
    sysset_frm& d = Open();
    ChooseModel(d, Model(25, 0));
    // Puts a known value into the store just before OK, so a "25" found afterwards could have been
    // written by OK alone.
    reg::SaveSetting(install::SettingsApp, install::SysFixSection, "KindsFlg", "20");
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    d.Command1(0).PerformClick();
    app::HostStartMode = 0;
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(Saved("KindsFlg"), "20");
    EXPECT_EQ(mainRuns, 1);
    // The text "before" is replaced by an empty one, which shows that the station selection ran
    // and found no model.
    EXPECT_EQ(comm::CurrentKindTypeText, "");
    EXPECT_EQ(captions.size(), 1u);
}

// ---- closing the feature windows

TEST_F(SystemSettingsTest, CloseChildWindowsKeepsTheDialogOnlyInMode1) {
    Start(kUsb20);
    // The two modes run on the same program: mode 1 leaves the dialog open, and mode 0 closes it
    // as well.
    for (std::int16_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        sysset_frm& d = Open();
        FeatureWindow feature("feature_frm");
        feature.Show();
        ui.Clear();
        ui.PushButton(1);
        // The return value is 0 when the windows were closed and 1 when the closing was refused or
        // cancelled.
        EXPECT_EQ(project::CloseChildWindows(mode), 0);
        EXPECT_FALSE(feature.IsLoaded());
        EXPECT_EQ(d.IsLoaded(), mode == 1);
        EXPECT_NE(LoadedMainWindow(), nullptr);
        EXPECT_TRUE(app::ChildWindowsClosed);
        // This flag marks the time during which windows are being closed, so it has to be down
        // again on return. ChildWindowsClosed stays up as the result.
        EXPECT_FALSE(project::ClosingWindows);
        // Mode 1 asks before it closes the windows; mode 0 closes them without a question.
        EXPECT_EQ(Shown(), mode == 1 ? std::vector<std::string>{"0165"} : std::vector<std::string>{});
        // Lowered by hand, so that the second pass cannot succeed on the first one's result.
        app::ChildWindowsClosed = false;
    }
    FeatureWindow stubborn("stubborn_frm");
    stubborn.refuse = true;
    stubborn.Show();
    EXPECT_EQ(project::CloseChildWindows(0), 1);
    stubborn.refuse = false;
}

TEST_F(SystemSettingsTest, CloseChildWindowsRefusesWhileParametersAreWritten) {
    Start(kUsb20);
    FeatureWindow feature("feature_frm");
    feature.Show();
    // Either flag alone must stop the closing, so they are raised one at a time and lowered at the
    // end of each pass.
    for (bool* busy : {&params::WindowBusyFlags[0], &params::ParamWriteBusy}) {
        *busy = 1;
        ui.Clear();
        ui.PushButton(1);
        EXPECT_EQ(project::CloseChildWindows(1), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9603"});
        EXPECT_TRUE(feature.IsLoaded());
        *busy = 0;
    }
    // "0165" Cancel keeps every window.
    ui.Clear();
    // The same queue also served the refusals above, so it is cleared first and Cancel is the
    // first answer taken.
    ui.PushButton(forms::IDCANCEL);
    EXPECT_EQ(project::CloseChildWindows(1), 1);
    EXPECT_TRUE(feature.IsLoaded());
    // The other mode brings a minimised main window back, maximised, before it closes windows.
    LoadedMainWindow()->SetWindowState(forms::vbMinimized);
    EXPECT_EQ(project::CloseChildWindows(0), 0);
    EXPECT_EQ(LoadedMainWindow()->WindowState(), forms::vbMaximized);
    EXPECT_FALSE(feature.IsLoaded());
}

// ---- host start: the board, station and route lists

class HostListsTest : public SystemSettingsTest {
protected:
    // An environment variable belongs to the whole process and would reach later tests. It is
    // removed and the host mode ended before the base class unloads the forms.
    void TearDown() override {
        unsetenv("TWR_SVCOMM_SYSTEM");
        app::HostStartMode = 0;
        SystemSettingsTest::TearDown();
    }
    // A board at unit 2, head 3 with stations 1 and 3 behind it; the program started for it.
    void StartForBoard(const std::string& unit, const std::string& head) {
        Start(kUsb20);
        const auto file = tempDir / "system.json";
        // The stream is a temporary object, so the file is written out and closed at the end of
        // this statement, before anything is pointed to it.
        std::ofstream(file) << R"({"controller": "ZC6XX", "board": {"unit": 2, "head": 3}, "stations": [)"
                            << R"({"number": 1, "type": 21, "subKind": 0}, {"number": 3, "type": 21, "subKind": 0}]})";
        setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        app::HostStartMode = 2;
        app::BoardUnit = unit;
        app::BoardHead = head;
        // The key of the station to preselect. With stations 1 and 3 listed it stands on row 1,
        // not row 3.
        comm::CurrentStationKey = "3";
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
    }
    // Taken before and after opening the dialog: equal counts mean that the object created for the
    // probe was released.
    LONG Sessions() {
        LONG n = 0;
        EXPECT_EQ(control->GetSessionCount(&n), S_OK);
        return n;
    }
    // This name hides the base class's Listed(dialog, name) in this class and in the classes
    // derived from it.
    static std::vector<std::string> Listed(forms::ComboBox& list) { return Items(list); }
};

TEST_F(HostListsTest, TheBoardProbeListsWhatAnswers) {
    struct Case {
        const char* unit;
        const char* head;
        std::vector<std::string> units;
        int unitRow;
        std::vector<std::string> heads;
        int headRow;
        std::vector<std::string> stations;
        int stationRow;
        // A lower limit for the calls of SetSimpleBoard, not an exact count. With 0, no call at
        // all may be made.
        int boardCalls;
    };
    // The board answers at unit 2, head 3. Asking for 1/3 still lists unit 2 but selects nothing,
    // so the heads and stations stay empty. Head "0" or an empty unit is not a usable address, and
    // the dialog does not probe.
    const Case cases[] = {
        {"2", "3", {"2"}, 0, {"3"}, 0, {"1", "3"}, 1, 16},
        {"1", "3", {"2"}, -1, {}, -1, {}, -1, 16},
        {"2", "0", {}, -1, {}, -1, {}, -1, 0},
        {"", "3", {}, -1, {}, -1, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + "/" + c.head);
        StartForBoard(c.unit, c.head);
        // Starting the program may have used the board already, so the counters are cleared just
        // before the dialog opens.
        ASSERT_EQ(control->ResetCounts(), S_OK);
        const LONG before = Sessions();
        sysset_frm& d = Open();
        if (c.boardCalls == 0) {
            EXPECT_EQ(Calls(u"SetSimpleBoard"), 0);
        } else {
            EXPECT_GE(Calls(u"SetSimpleBoard"), c.boardCalls);
        }
        EXPECT_EQ(Listed(d.Combo2(0)), c.units);
        EXPECT_EQ(d.Combo2(0).ListIndex(), c.unitRow);
        // A list is enabled exactly when it has a chosen row: in the 1/3 case the unit list shows
        // "2" but stays disabled.
        EXPECT_EQ(d.Combo2(0).Enabled(), c.unitRow >= 0);
        EXPECT_EQ(Listed(d.Combo2(1)), c.heads);
        EXPECT_EQ(d.Combo2(1).ListIndex(), c.headRow);
        EXPECT_EQ(d.Combo2(1).Enabled(), c.headRow >= 0);
        EXPECT_EQ(Listed(d.Combo2(2)), c.stations);
        EXPECT_EQ(d.Combo2(2).ListIndex(), c.stationRow);
        EXPECT_EQ(d.Combo2(2).Enabled(), c.stationRow >= 0);
        if (c.boardCalls == 0) {
            EXPECT_FALSE(d.Combo2(3).Enabled());
        }
        // The probe must put the pointer back, whether it found something or not.
        EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
        EXPECT_EQ(Sessions(), before);  // the probe's own object is gone
        d.Command1(1).PerformClick();
    }
}

TEST_F(HostListsTest, ChoosingTheUnitProbesAgainAndOkCarriesItToTheStartUp) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        StartForBoard("1", "3");
        sysset_frm& d = Open();
        ASSERT_EQ(Listed(d.Combo2(0)), std::vector<std::string>{"2"});
        // Choosing unit 2 makes the dialog probe again, and this time the saved head 3 answers, so
        // the head and station lists are filled as well.
        d.Combo2(0).SetListIndex(0);  // the user's choice
        EXPECT_EQ(d.BoardUnitText, "2");
        EXPECT_EQ(Listed(d.Combo2(0)), std::vector<std::string>{"2"});
        EXPECT_EQ(d.Combo2(0).ListIndex(), 0);
        EXPECT_EQ(Listed(d.Combo2(1)), std::vector<std::string>{"3"});
        EXPECT_EQ(Listed(d.Combo2(2)), (std::vector<std::string>{"1", "3"}));
        // Until OK, the choice lives in the dialog's BoardUnitText, and the program still has the
        // old unit.
        EXPECT_EQ(app::BoardUnit, "1");
        std::string unitAtStart = "(not run)";
        app::Hooks().openLinks = [&unitAtStart] {
            // The unit is read at the moment the links are opened. Checking it after OK alone
            // would not show that it was passed on in time for the start-up.
            unitAtStart = app::BoardUnit;
            return true;
        };
        ui.Clear();
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        d.Command1(ok ? 0 : 1).PerformClick();
        EXPECT_FALSE(d.IsLoaded());
        EXPECT_EQ(unitAtStart, ok ? "2" : "(not run)");
        EXPECT_EQ(app::BoardUnit, ok ? "2" : "1");
        EXPECT_EQ(app::BoardHead, "3");
        // The hook refers to a variable of this pass, so it has to be removed before that variable
        // goes out of scope.
        app::Hooks().openLinks = nullptr;
    }
}

TEST_F(HostListsTest, AFailingProbeDisablesTheListsAndLeavesNoObject) {
    StartForBoard("2", "3");
    const LONG before = Sessions();
    // The cast is needed because the value does not fit a positive HRESULT. The failure is set up
    // after the start-up, so it hits the Open made by the dialog's probe.
    ASSERT_EQ(control->FailCommand(u"Open", static_cast<HRESULT>(0x80004005), 0, 1), S_OK);
    sysset_frm& d = Open();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(d.Combo2(i).Enabled()) << i;
    EXPECT_EQ(d.Combo2(0).ListCount(), 0);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    EXPECT_EQ(Sessions(), before);
    d.Command1(1).PerformClick();
}

TEST_F(HostListsTest, HostProjectStationsAndRouteCodes) {
    Start(kUsb20);
    app::HostStartMode = 1;
    app::HostControllerType = "ZM48D";
    app::ControllerRouteKind = 4;
    // The empty entry is left out of the list, so rows and positions here differ: station 5 is the
    // fourth entry but stands on row 2.
    app::HostStationList = {"1", "", "3", "5"};
    struct Case {
        const char* key;
        bool viaBoard;
        int row;
        int chosenStation;
        std::int16_t route;
    };
    // Without the motion board, row 0 gives route 4 and row 1 gives route 3. Through the board
    // both rows give 5. Key "7" is not among the stations, so no station is chosen.
    const Case cases[] = {{"3", false, 0, 1, 4}, {"3", false, 1, 1, 3}, {"7", true, 0, -1, 5}, {"5", true, 1, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.viaBoard ? " board" : "") + std::to_string(c.row));
        comm::CurrentStationKey = c.key;
        app::ViaMotionBoard = c.viaBoard;
        sysset_frm& d = Open();
        EXPECT_EQ(Listed(d.Combo2(2)), (std::vector<std::string>{"1", "3", "5"}));
        EXPECT_EQ(d.Combo2(2).ListIndex(), c.chosenStation);
        // The other row is chosen first, so that choosing the wanted row is a real change and its
        // handler has to set the route.
        d.Combo2(3).SetListIndex(1 - c.row);
        d.Combo2(3).SetListIndex(c.row);
        EXPECT_EQ(app::ControllerRouteKind, c.route);
        EXPECT_EQ(app::HostRouteText, d.Combo2(3).List(c.row));
        d.Command1(1).PerformClick();
    }
    app::ViaMotionBoard = false;
}

// ---- the special settings dialog

// A catalogue row: kind, sub-kind, name, number as written, folder; the folder gets its version
// file when `present`.
struct SpecialSet {
    const char* kind;
    const char* subKind;
    const char* name;
    // Kept as text because the number of digits in the file is part of the test: "123" has to be
    // understood as 0123.
    const char* number;
    const char* folder;
    bool present;
};

class SpecialSettingsTest : public HostListsTest {
protected:
    void SetUp() override {
        HostListsTest::SetUp();
        app::HostToolCode = "HT";
        std::filesystem::create_directories(logDir / "HT");
        // A shared file of 15360 zero bytes, so that a write to it would show as a difference.
        std::string bytes(32 * 480, '\0');
        std::ofstream(SharedFile(), std::ios::binary) << bytes;
    }
    void TearDown() override {
        // The special dialog is unloaded while the host mode is still set, as the base class ends
        // that mode first.
        if (auto* d = forms::FindLoadedForm("syssetSp_frm")) d->Unload();
        HostListsTest::TearDown();
    }
    std::filesystem::path SharedFile() const { return logDir / "HT" / "svparaH.bin"; }
    std::string ReadShared() const {
        std::ifstream in(SharedFile(), std::ios::binary);
        // Reads the bytes unchanged, zeros and line ends included. A file that cannot be opened
        // gives an empty text.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Catalogue(const std::vector<SpecialSet>& sets) {
        std::ofstream out(dataDir / "KINDSDSP_TOKU.dat", std::ios::binary);
        for (const SpecialSet& s : sets) {
            out << s.kind << "," << s.subKind << "," << s.name << "," << s.number << ",E";
            // Five fields are written before this loop. Its eleven commas make the folder the
            // sixteenth field.
            for (int i = 5; i < 16; ++i) out << ",";
            out << s.folder << "\r\n";
            // The folder is made in either case, so a set counted as missing lacks its version
            // file and not the folder.
            std::filesystem::create_directories(dataDir / s.folder);
            if (s.present) std::ofstream(dataDir / s.folder / "VERSION_TOKU.dat") << "v";
        }
    }
    // Host stations 1..n of kind 21/0 except station 2 (22/0); station 1 runs set 0123.
    void Stations(int n) {
        // These lists run in parallel: station i is at index i - 1 in each. They have to be
        // cleared and filled together.
        app::HostStationList.clear();
        app::HostStationModels.clear();
        app::HostStationTypes.clear();
        app::HostStationSubKinds.clear();
        app::SpecialStationTable.clear();
        for (int i = 1; i <= n; ++i) {
            app::HostStationList.push_back(std::to_string(i));
            app::HostStationModels.push_back(i == 2 ? "MODEL-22" : "MODEL-21");
            app::HostStationTypes.push_back(i == 2 ? "22" : "21");
            app::HostStationSubKinds.push_back("0");
            if (i == 1) {
                // The set number is held here as the number 123, while the dialog works with the
                // four-digit text "0123".
                app::SpecialStationTable.emplace_back("1", "", std::int16_t{123}, "SPECIAL-A");
            } else {
                app::SpecialStationTable.emplace_back(std::to_string(i), "");
            }
        }
    }
    // Catalogue and Stations have to be called first, because the dialogs read both while they
    // load.
    syssetSp_frm& OpenSpecial() {
        Start(kUsb20);
        app::HostStartMode = 1;
        app::HostControllerType = "ZM48D";
        comm::CurrentStationKey = "1";
        // Cleared before the dialogs open, so the messages seen by a test are those of the
        // dialogs, such as "0347" for missing sets.
        ui.Clear();
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        sysset_frm& d = Open();
        d.Command1_Click(2);
        auto* special = dynamic_cast<syssetSp_frm*>(forms::FindLoadedForm("syssetSp_frm"));
        if (!special) throw std::runtime_error("the special dialog did not open");
        return *special;
    }
};

const std::vector<SpecialSet> kSets = {
    {"21", "0", "SPECIAL-A", "123", "set a", true},    // written with three digits
    {"21", "0", "SPECIAL-B", "0200", "set b", true},   // same kind and sub-kind
    {"21", "0", "SPECIAL-C", "0300", "set c", false},  // its version file is missing
    {"24", "0", "SPECIAL-D", "0400", "set d", false},  // no station of this kind
    {"22", "1", "SPECIAL-E", "0500", "set e", false},  // kind 22, but no station of sub-kind 1
};

TEST_F(SpecialSettingsTest, TheGridTheListAndTheMissingSets) {
    Catalogue(kSets);
    Stations(3);
    syssetSp_frm& s = OpenSpecial();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0347"});
    EXPECT_NE(ui.Requests().at(0).text.find("0300"), std::string::npos) << ui.Requests().at(0).text;
    // Sets 0400 and 0500 have no version file either, but no station could use them, so the
    // message leaves them out. For 0500 the kind fits and the sub-kind does not.
    EXPECT_EQ(ui.Requests().at(0).text.find("0400"), std::string::npos) << ui.Requests().at(0).text;
    EXPECT_EQ(ui.Requests().at(0).text.find("0500"), std::string::npos) << ui.Requests().at(0).text;
    EXPECT_EQ(s.Caption(), "Special settings");
    // One heading row and three stations. Station i is therefore on row i, while its StationChoice
    // is at index i - 1.
    ASSERT_EQ(s.MSFlexGrid1.Rows(), 4);
    EXPECT_EQ(s.MSFlexGrid1.TextMatrix(1, 0), "1");
    EXPECT_EQ(s.MSFlexGrid1.TextMatrix(2, 1), "MODEL-22");
    EXPECT_EQ(s.MSFlexGrid1.TextMatrix(1, 2), "SPECIAL-A");
    EXPECT_EQ(s.MSFlexGrid1.TextMatrix(2, 2), "Standard");
    EXPECT_EQ(s.StationChoice, (std::vector<std::string>{"0123", "0000", "0000"}));
    // Row 1: both usable sets of 21/0 in file order, and the station's set chosen.
    EXPECT_TRUE(s.Combo1.Visible());
    EXPECT_EQ(Items(s.Combo1), (std::vector<std::string>{"Standard", "SPECIAL-A", "SPECIAL-B"}));
    // ListCodes runs parallel to the list: the station's code 0123 is at index 1, which is the row
    // selected.
    EXPECT_EQ(s.ListCodes, (std::vector<std::string>{"0000", "0123", "0200"}));
    EXPECT_EQ(s.Combo1.ListIndex(), 1);
    // Row 2 (kind 22/0): only the standard model.
    s.Action_Combo(2);
    EXPECT_EQ(Items(s.Combo1), std::vector<std::string>{"Standard"});
    EXPECT_EQ(s.Combo1.ListIndex(), 0);
    // Row 3: choosing a set writes the cell and the choice.
    s.Action_Combo(3);
    // Index 2 is SPECIAL-B with code 0200. The handler writes the name into the grid's row 3 and
    // the code into StationChoice[2].
    s.Combo1.SetListIndex(2);
    EXPECT_EQ(s.MSFlexGrid1.TextMatrix(3, 2), "SPECIAL-B");
    EXPECT_EQ(s.StationChoice[2], "0200");
}

// OK with a real host start is walked in host_station_walk_test.cpp.
TEST_F(SpecialSettingsTest, CancelHandsNothingOnAndWritesNothing) {
    Catalogue(kSets);
    Stations(3);
    syssetSp_frm& s = OpenSpecial();
    s.Action_Combo(3);
    // A set is chosen first, so Cancel has a change to throw away.
    s.Combo1.SetListIndex(2);
    const std::string before = ReadShared();
    s.Command1(1).PerformClick();
    EXPECT_FALSE(app::SpecialSettingsAccepted);
    EXPECT_EQ(ReadShared(), before);
    EXPECT_FALSE(forms::FindLoadedForm("syssetSp_frm"));
    // Cancel closes the special dialog and returns to the settings dialog, which stays open.
    EXPECT_TRUE(forms::FindLoadedForm("sysset_frm"));
}

TEST_F(SpecialSettingsTest, TheListFollowsTheScrollRule) {
    Catalogue(kSets);
    Stations(12);
    syssetSp_frm& s = OpenSpecial();
    struct Case {
        int current, top, expected;
    };
    // Inside the eight visible rows the list stays; above them it goes to the first visible
    // row, below them to the eighth.
    const Case cases[] = {{3, 1, 3}, {2, 4, 4}, {12, 3, 10}, {9, 2, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        s.Action_Combo(c.current);
        s.MSFlexGrid1.SetTopRow(c.top);
        // The handler is called directly after the top row is set, so the result does not depend
        // on a scroll event arriving.
        s.MSFlexGrid1_Scroll();
        EXPECT_EQ(s.MSFlexGrid1.Row(), c.expected);
        // CellTop is relative to the grid, so the grid's own position is added to place the list
        // over the cell.
        EXPECT_EQ(s.Combo1.Top(), s.MSFlexGrid1.Top() + s.MSFlexGrid1.CellTop());
    }
}

TEST(SpecialSettingsText, FindAndCodes) {
    // Spaces around either text don't count, but the whole text has to match: "2" is not found in
    // "21". An empty list contains nothing, not even an empty text.
    EXPECT_TRUE(find_I({" 21", "22"}, "21 "));
    EXPECT_FALSE(find_I({"21", ""}, "2"));
    EXPECT_FALSE(find_I({}, ""));
    // The code is the number padded with zeros to four digits. Zero gives "0000", the code of the
    // standard model.
    EXPECT_EQ(SpecialCode(123), "0123");
    EXPECT_EQ(SpecialCode(0), "0000");
}

}  // namespace
