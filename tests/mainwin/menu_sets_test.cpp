// The menu set of amplifier types 20 to 25, the main-window caption, the menu locks of feature
// windows, and the View and Setup menus, on the loaded main window.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "project/project_state.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/host_image.h"
#include "support/window_fixture.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

class MenuSetsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::HostDataBlockCount = 1;
        app::LanguageCode = "US";
        app::WorkFolder = logDir.string() + "/";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        // The folders the main window needs wired, in layer order.
        project::Wire();
        tuning::Wire();
        simulation::Wire();
        Wire();
        BuildMenuIndex();
        project::ProjectOpen = true;  // the File menu's Close follows it
    }
    // The unloads the feature windows of a test note: they are unloaded in the tear-down too,
    // after the test's own frame is gone.
    int unloads = 0;
    // Opens the main window; the start-up loads the tables of a current model before it (the
    // window's load completes its parameter lists from them).
    mdimain_frm& Open() {
        if (app::AmplifierType >= 20 && app::AmplifierType <= 25) {
            app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
            std::int16_t error = 0;
            app::LoadModelTables(error, 1);
        }
        if (app::HostStartMode == 1) test::PutHostImage();
        mdimain_frm& w = MainWindow();
        w.Show();
        return w;
    }

    bool On(mdimain_frm& w, std::pair<int, int> cell) {
        return w.FindControl(MenuColumnNames[cell.first], MenuIndexTable[cell.first][cell.second])->Enabled();
    }
    void WriteKinds(const std::vector<std::tuple<int, int, std::string>>& rows) {
        std::ofstream out(dataDir / "kindsdsp.dat", std::ios::binary);
        for (const auto& [kind, sub, name] : rows) {
            std::ostringstream r;
            r << (kind < 10 ? " " : "") << kind << " " << sub << " " << name << std::string(48 - name.size(), ' ')
              << "\r\n";
            out << r.str();
        }
    }
};

// Every menu function, top menu and toolbar button that the menu set touches, by a short name.
struct Target {
    int kind;  // 0 item (column, row), 1 top menu, 2 toolbar button
    int a;
    int b;
};
const std::map<std::string, Target> kTargets = {
    {"New", {0, 0, 0}},         {"Open", {0, 0, 1}},      {"Close", {0, 0, 2}},       {"Save", {0, 0, 3}},
    {"SaveAs", {0, 0, 4}},      {"AutoOp", {0, 2, 1}},    {"Reconnect", {0, 2, 2}},   {"Graph", {0, 3, 3}},
    {"MultiMon", {0, 3, 4}},    {"Graph2", {0, 3, 5}},    {"IoSig", {0, 3, 6}},       {"AbsPos", {0, 5, 3}},
    {"Fc", {0, 5, 5}},          {"AmpDiag", {0, 5, 6}},   {"MultiList", {0, 5, 7}},   {"Re", {0, 5, 8}},
    {"ParamSet", {0, 6, 0}},    {"IoDev", {0, 6, 1}},     {"ParamList", {0, 6, 3}},   {"ParamHelp", {0, 6, 4}},
    {"Conv", {0, 6, 5}},        {"Copy", {0, 6, 6}},      {"MultiParams", {0, 6, 7}}, {"Jog", {0, 7, 0}},
    {"Positioning", {0, 7, 1}}, {"MotorLess", {0, 7, 2}}, {"Forced", {0, 7, 3}},      {"ProgOp", {0, 7, 4}},
    {"SingleStep", {0, 7, 5}},  {"Analyzer", {0, 8, 0}},  {"GainSearch", {0, 8, 1}},  {"Simulator", {0, 8, 2}},
    {"Robust", {0, 8, 3}},      {"AdvWizard", {0, 8, 4}}, {"PointTable", {0, 10, 0}}, {"ProgData", {0, 10, 1}},
    {"TestMenu", {1, 7, 0}},    {"AdvMenu", {1, 8, 0}},   {"DataMenu", {1, 9, 0}},    {"TB2", {2, 2, 0}},
    {"TB3", {2, 3, 0}},         {"TB4", {2, 4, 0}},       {"TB14", {2, 14, 0}},       {"TB18", {2, 18, 0}},
};

std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.insert(w);
    return words;
}

TEST_F(MenuSetsTest, MenuSetByTypeSubKindUnitAndStartMode) {
    // The functions off in every normal start without an extension unit.
    const std::string normal =
        "Reconnect MultiMon Graph2 IoSig MultiList MultiParams Fc Re DataMenu PointTable SingleStep ProgData ";
    const std::string hostCommon = "New Open Close Save SaveAs AutoOp Graph AmpDiag Conv Copy IoDev TB2 TB3 TB4 ";
    struct Case {
        std::int16_t type, sub;
        std::int32_t ext;
        std::int16_t mode;
        std::string off;   // every other target is on
        std::string back;  // on although listed above
    };
    const Case cases[] = {
        {20, 0, 0, 0, normal, ""},
        {20, 1, 0, 0, normal + "AmpDiag Conv Copy", "Fc"},
        {20, 2, 0, 0, normal + "AmpDiag Conv Copy Jog MotorLess", "Re"},
        {21, 0, 0, 0, normal + "MotorLess AmpDiag Conv Copy IoDev", ""},
        {21, 1, 0, 0, normal + "MotorLess AmpDiag Conv Copy IoDev", "Fc"},
        {21, 2, 0, 0, normal + "MotorLess Jog AmpDiag Conv Copy IoDev", "Re"},
        {22, 0, 0, 0, normal + "MotorLess Robust AmpDiag Conv Copy IoDev", ""},
        {24, 1, 0, 0, normal + "MotorLess Robust AmpDiag Conv Copy IoDev", ""},
        {23, 0, 0, 0, normal + "AmpDiag Conv", "DataMenu PointTable SingleStep"},
        {25, 0, 0, 0,
         normal + "AutoOp AbsPos AmpDiag IoDev Conv Copy AdvMenu Analyzer GainSearch Simulator Robust AdvWizard TB18",
         "DataMenu PointTable ProgData SingleStep"},
        // Sub-kind 3 takes the advanced wizard away; an extension unit brings the I/O signal display.
        {21, 3, 5, 0, normal + "MotorLess AmpDiag Conv Copy IoDev AdvWizard", "IoSig"},
        {23, 0, 0, 1,
         "Fc Re IoSig ProgData " + hostCommon +
             "Reconnect TestMenu Jog Positioning MotorLess Forced ProgOp AdvMenu Analyzer GainSearch Simulator Robust "
             "TB14 TB18",
         ""},
        {20, 1, 5, 2,
         "Re DataMenu PointTable SingleStep ProgData " + hostCommon +
             "ParamSet MultiParams ParamList ParamHelp Fc AdvWizard",
         ""},
        {25, 3, 0, 2, "Fc Re IoSig " + hostCommon + "ParamSet MultiParams ParamList ParamHelp AdvWizard", ""},
    };
    app::AmplifierType = 20;
    mdimain_frm& w = Open();
    // One window for every case: each run starts from what the one before left.
    for (const Case& c : cases) {
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.sub) + " unit " + std::to_string(c.ext) +
                         " mode " + std::to_string(c.mode) + " run " + std::to_string(run));
            app::AmplifierType = c.type;
            app::AmplifierSubKind = c.sub;
            app::ExtUnitType = c.ext;
            app::HostStartMode = c.mode;
            // The menu set switches buttons 2, 3, 4 and 14 only off; their base state is the toolbar's.
            for (std::int16_t b : {2, 3, 4, 14}) w.SetToolbarButton(b, -1);
            BuildMainMenu();
            std::set<std::string> off = Words(c.off);
            for (const std::string& on : Words(c.back)) off.erase(on);
            for (const auto& [name, t] : kTargets) {
                const bool on = t.kind == 0   ? On(w, {t.a, t.b})
                                : t.kind == 1 ? w.MainMenu(t.a)->Enabled()
                                              : w.ButtonEnabled(t.a);
                EXPECT_EQ(on, !off.count(name)) << name;
            }
        }
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(MenuSetsTest, AMissingMenuItemReports0039AndKeepsWhatWasSet) {
    mdimain_frm& w = Open();
    w.MainMenu(9)->SetEnabled(false);
    MenuItemCounts[10] = 40;  // more items than the Help menu has
    ui.PushButton(1);
    BuildMainMenu();
    ASSERT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(w.MainMenu(9)->Enabled());  // set by the first step before the failure
}

TEST_F(MenuSetsTest, Caption) {
    WriteKinds({{20, 0, "MODEL-A"}, {20, 0, "MODEL-DUP"}, {21, 1, "MODEL-B"}});
    app::CaptionTexts = {"", " St", "L2", "L3"};
    project::ProjectFolderName = "Proj";
    app::ProjectFolder = "/home/p/";
    app::BaudTable = {{1, 9600}, {2, 57600}};
    app::BaudIndex = 2;
    struct Case {
        std::int16_t type, sub, device, station;
        std::string tail;  // after " <title> - Proj - /home/p/"
        std::string stationChar;
    };
    const Case cases[] = {
        {20, 0, 1, 0, "    MODEL-A    USB", "0"},              // the first of two records names the model
        {20, 0, 0, 0, "    MODEL-A    57600bps", "0"},         // serial: the rate with "bps" directly
        {21, 1, 1, 10, "    [10 St]    MODEL-B    USB", "A"},  // type 21 always shows the station
        {21, 1, 1, 15, "    [15 St]    MODEL-B    USB", "F"},
        {21, 1, 1, 99, "    [ St]    MODEL-B    USB", "0"},  // a station beyond the table: empty part
        {12, 0, 2, 3, "    L2[ 3 St]    L3[ 3 St]", "3"},    // types 12 and 13; other devices add nothing
        {22, 0, 1, 0, "        USB", "0"},                   // a model the file lacks has no name
    };
    mdimain_frm& w = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " station " + std::to_string(c.station));
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.sub;
        app::ConnectDevice = {c.device, c.station};
        app::SavedStationNumber = c.station;
        app::StationFlag = 0;
        MultiDropStation = 7;
        ApplySystemToMainWindow();
        EXPECT_EQ(w.Caption(), " " + TitleText[2] + " - Proj - /home/p/" + c.tail);
        EXPECT_EQ(app::StationChar, c.stationChar);
        // Set only while the station is shown.
        EXPECT_EQ(MultiDropStation, c.type == 12 ? 3 : c.type == 21 ? 0 : 7);
    }
    // The extension unit's label and name follow two blanks, joined without a blank.
    app::AmplifierType = 20;
    app::AmplifierSubKind = 0;
    app::ConnectDevice = {1, 0};
    app::ExtUnitType = 5;
    app::CurrentUnitRecord.unitDisplayName = "  UNIT-X   ";
    ExtUnitLabel = "Unit:";
    ApplySystemToMainWindow();
    EXPECT_EQ(w.Caption(), " " + TitleText[2] + " - Proj - /home/p/    MODEL-A    USB  Unit:UNIT-X");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(MenuSetsTest, HostStartCaption) {
    // comdisp.dat of the data folder: rows 0 and 1 the serial and USB links, then the two
    // routes of controller ZM48D, the direct one ending in "USB".
    app::AmplifierType = 21;
    app::ConnectDevice = {1, 0};
    app::HostToolCode = "HT01";
    app::HostProjectName = "Line1";
    app::BoardUnit = "1";
    app::BoardHead = "2";
    app::HostStationList = {"1", "3", ""};
    app::HostStationModels = {"MODEL-1", "MODEL-3", ""};
    app::BoardAxisList.axisNumbers = {"3", "4"};
    app::BoardAxisList.models = {"BOARD-3", "BOARD-4"};
    comm::CurrentStationKey = "3";
    project::ProjectLabel = "Axis 3";
    project::ProjectFolderName = "Proj";
    BoardUnitLabel = "Unit";
    BoardHeadLabel = "Head";
    mdimain_frm& w = Open();
    struct Case {
        std::int16_t mode;
        std::string controller;
        std::int16_t route;
        std::string routeText, model;
    };
    const Case cases[] = {
        {1, "ZM48D", 4, "Via controller CPU", "MODEL-3"},
        {1, "ZM48D", 3, "Direct USB", "MODEL-3"},  // the direct route by its "USB" row
        {1, "ZM48D", 5, "Via controller CPU", "MODEL-3"},
        {1, "ZX99", 4, "", "MODEL-3"},  // a controller the file lacks has no route text
        {2, "ZM48D", 4, "Via controller CPU", "BOARD-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller + " route " + std::to_string(c.route) + " mode " + std::to_string(c.mode));
        app::HostStartMode = c.mode;
        app::HostControllerType = c.controller;
        app::ControllerRouteKind = c.route;
        comm::CurrentKindTypeText = "stale";
        ApplySystemToMainWindow();
        EXPECT_EQ(app::HostRouteText, c.routeText);
        EXPECT_EQ(comm::CurrentKindTypeText, c.model);
        // The host caption replaces the normal one.
        const std::string caption =
            c.mode == 1 ? TitleText[2] + " - HT01 - Line1 - [Axis 3:" + c.model + "]    " + c.routeText
                        : " " + TitleText[2] + " - [Unit1-Head2-Axis 3:" + c.model + "]    " + c.routeText;
        EXPECT_EQ(w.Caption(), caption);
    }
    EXPECT_EQ(project::ProjectFolderName, "Unit1-Head2");
    // The last station of a list is found too; a key the list lacks keeps the model text.
    app::HostStartMode = 1;
    comm::CurrentStationKey = "4";
    ApplySystemToMainWindow();
    EXPECT_EQ(comm::CurrentKindTypeText, "BOARD-3");
    app::HostStartMode = 2;
    ApplySystemToMainWindow();
    EXPECT_EQ(comm::CurrentKindTypeText, "BOARD-4");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(MenuSetsTest, LockCodesRestoreOnlyWhatTheirWindowSwitched) {
    app::AmplifierType = 20;
    mdimain_frm& w = Open();
    const std::pair<int, int> programOperation{7, 4};
    // Two windows lock the same item; whichever closes first, only the one that switched it
    // off switches it back on.
    for (bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst);
        std::int16_t first = 0, second = 0;
        SetMainMenuEnabled(2, 0, first);
        SetMainMenuEnabled(2, 0, second);
        EXPECT_EQ(first, -1);
        EXPECT_EQ(second, 0);
        EXPECT_FALSE(On(w, programOperation));
        auto close = [&](std::int16_t& field) {
            if (field == -1) SetMainMenuEnabled(2, -1, field);
        };
        if (firstClosesFirst) {
            close(first);
            EXPECT_EQ(first, 0);
            close(second);
        } else {
            close(second);
            EXPECT_FALSE(On(w, programOperation));
            close(first);
        }
        EXPECT_TRUE(On(w, programOperation));
    }
}

TEST_F(MenuSetsTest, FeatureCodes) {
    mdimain_frm& w = Open();
    struct Case {
        std::int16_t type, sub, mode, code, flag;
        std::int16_t startPrevious;
        std::vector<std::pair<int, int>> changed;  // items that end as the flag (all start the other way)
        std::vector<int> buttons;                  // buttons that end as the flag
        std::int16_t previous;                     // the field afterwards
        bool wizardStaysOff = false;
    };
    const Case cases[] = {
        {25, 0, 0, 1, -1, 7, {{8, 0}}, {}, 7},  // type 25: the analyzer button stays off
        {20, 0, 0, 1, -1, 7, {{8, 0}}, {18}, 7},
        {20, 0, 0, 5, 0, 0, {{3, 3}}, {16}, -1},
        {20, 0, 0, 6, -1, 5, {{3, 5}}, {16}, 0},
        {21, 1, 0, 7, 0, 7, {{6, 0}, {6, 3}, {6, 4}, {5, 5}}, {}, 7},
        {21, 3, 0, 7, 0, 7, {{6, 0}, {6, 3}, {6, 4}}, {}, 7},
        {20, 0, 0, 8, 0, 7, {{6, 2}}, {17}, 7},
        {21, 2, 1, 12, 0, 7, {{5, 8}}, {}, 7},
        {21, 2, 0, 12, 0, 7, {}, {}, 7},  // only in host-start mode 1
        {20, 0, 0, 13, 0, 7, {{8, 4}}, {}, -1},
        {20, 3, 0, 13, 0, 7, {}, {}, 7},  // sub-kind 3: nothing at all
        {20, 0, 2, 13, -1, 7, {}, {}, 0, true},
        {20, 0, 0, 0, 0, 7, {}, {}, 7},
        {20, 0, 0, 14, 0, 7, {}, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " type " + std::to_string(c.type) + "/" +
                     std::to_string(c.sub) + " mode " + std::to_string(c.mode));
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.sub;
        app::HostStartMode = c.mode;
        const bool want = c.flag != 0;
        // Every item and button of the codes starts opposite to the flag.
        for (int column : {3, 5, 6, 8}) {
            for (int row = 0; row < RowCount(column); ++row)
                w.FindControl(MenuColumnNames[column], MenuIndexTable[column][row])->SetEnabled(!want);
        }
        for (int b : {16, 17, 18}) w.SetToolbarButton(static_cast<std::int16_t>(b), want ? 0 : -1);
        std::int16_t previous = c.startPrevious;
        SetMainMenuEnabled(c.code, c.flag, previous);
        EXPECT_EQ(previous, c.previous);
        for (int column : {3, 5, 6, 8}) {
            for (int row = 0; row < RowCount(column); ++row) {
                const bool changed =
                    std::find(c.changed.begin(), c.changed.end(), std::pair{column, row}) != c.changed.end();
                EXPECT_EQ(On(w, {column, row}), changed ? want : !want) << column << "," << row;
            }
        }
        for (int b : {16, 17, 18}) {
            const bool changed = std::find(c.buttons.begin(), c.buttons.end(), b) != c.buttons.end();
            EXPECT_EQ(w.ButtonEnabled(b), changed ? want : (c.code == 1 && b == 18 ? false : !want)) << "button " << b;
        }
        if (c.wizardStaysOff) {
            EXPECT_FALSE(On(w, {8, 4}));
        }
    }
    // Code 5 on an item already as asked leaves the graph button alone; code 11 acts only for a
    // motion board.
    app::HostStartMode = 0;
    w.FindControl(MenuColumnNames[3], MenuIndexTable[3][3])->SetEnabled(false);
    w.SetToolbarButton(16, -1);
    std::int16_t field = 0;
    SetMainMenuEnabled(5, 0, field);
    EXPECT_TRUE(w.ButtonEnabled(16));
    EXPECT_EQ(field, 0);
    SetMainMenuEnabled(11, 0, field);
    EXPECT_TRUE(w.MainMenu(7)->Enabled());
    app::HostStartMode = 2;
    SetMainMenuEnabled(11, 0, field);
    EXPECT_FALSE(w.MainMenu(7)->Enabled());
    EXPECT_FALSE(w.ButtonEnabled(14));
}

TEST_F(MenuSetsTest, ParameterWindowLocksAndRestoresThroughTheShell) {
    params::RegisterWindows();
    app::AmplifierType = 21;
    app::AmplifierSubKind = 1;
    app::HostStartMode = 1;
    mdimain_frm& w = Open();
    for (auto cell : {std::pair{6, 2}, std::pair{6, 7}, std::pair{5, 5}})
        w.FindControl(MenuColumnNames[cell.first], MenuIndexTable[cell.first][cell.second])->SetEnabled(true);
    // The parameter window's locks reach the main window through the shell.
    std::int16_t scratch = 0;
    for (std::int16_t code : {8, 9, 12}) app::ShellSetMainMenuEnabled(code, 0, scratch);
    EXPECT_FALSE(On(w, {6, 2}) || On(w, {6, 7}) || On(w, {5, 5}) || w.ButtonEnabled(17));
    // And back.
    app::ShellSetMainMenuEnabled(8, -1, scratch);
    EXPECT_TRUE(On(w, {6, 2}) && w.ButtonEnabled(17));
}

// A feature window that notes its unloads.
class PlainWindow final : public forms::Form {
public:
    PlainWindow(const std::string& name, int& unloads) : Form(name, forms::FormKind::MdiChild), unloads_(unloads) {}

protected:
    void Form_Unload(int&) override { ++unloads_; }

private:
    int& unloads_;
};

TEST_F(MenuSetsTest, ViewItemsToggleTheirBarAndCheckMark) {
    mdimain_frm& w = Open();
    struct Case {
        int row;
        bool (mdimain_frm::*visible)() const;
    };
    for (const Case c : {Case{0, &mdimain_frm::ToolbarVisible}, Case{1, &mdimain_frm::StatusBarVisible},
                         Case{2, &mdimain_frm::SidePictureVisible}}) {
        SCOPED_TRACE(c.row);
        forms::MenuItem* item = w.SubMenu(2, MenuIndexTable[1][static_cast<std::size_t>(c.row)]);
        ASSERT_TRUE((w.*c.visible)());
        for (bool expected : {false, true}) {
            w.submenu2_Click(MenuIndexTable[1][static_cast<std::size_t>(c.row)]);
            EXPECT_EQ((w.*c.visible)(), expected);
            EXPECT_EQ(item->Checked(), expected);
        }
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(MenuSetsTest, SetupItemsShowOneModelessWindowEach) {
    forms::RegisterFormType("sysset_frm", [&] { return std::make_unique<PlainWindow>("sysset_frm", unloads); });
    mdimain_frm& w = Open();
    w.submenu3_Click(MenuIndexTable[2][0]);
    w.submenu3_Click(MenuIndexTable[2][0]);
    int count = 0;
    for (forms::Form* f : forms::LoadedForms()) count += f->Name() == "sysset_frm";
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(forms::FindLoadedForm("sysset_frm")->Visible());
    // A window this build lacks says so.
    ui.PushButton(1);
    w.submenu3_Click(MenuIndexTable[2][1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9900"});
}

TEST_F(MenuSetsTest, ReconnectOnlyForAMotionBoardAndOnlyWhenNothingRefuses) {
    forms::RegisterFormType("feature_frm", [&] { return std::make_unique<PlainWindow>("feature_frm", unloads); });
    int runs = 0;
    app::Hooks().resetWindowState.Add([&](bool) { ++runs; });
    mdimain_frm& w = Open();
    forms::FormInstance("feature_frm")->Show();
    const std::int16_t reconnect = MenuIndexTable[2][2];

    // Outside host-start mode 2 nothing happens, not even a question.
    w.submenu3_Click(reconnect);
    EXPECT_TRUE(ui.Requests().empty());

    // Refused: parameters being written ("9603"), or Cancel at the question ("0165").
    app::HostStartMode = 2;
    params::WindowBusyFlags[0] = true;
    ui.PushButton(1);
    w.submenu3_Click(reconnect);
    params::WindowBusyFlags[0] = false;
    ui.PushButton(2);
    w.submenu3_Click(reconnect);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9603", "0165"}));
    EXPECT_EQ(unloads, 0);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(app::RestartFlag);

    // Asked by the connection timer: no question; the windows close and the start-up runs again.
    ui.Clear();
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    comm::DeviceLinkOpened = true;
    w.TimerReconnect = true;
    w.submenu3_Click(reconnect);
    EXPECT_FALSE(w.TimerReconnect);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(forms::FindLoadedForm("feature_frm"), nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(app::RescanBoardFlag);
    for (const std::string& n : Shown()) EXPECT_NE(n, "0165");
}

}  // namespace
