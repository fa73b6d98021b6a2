// The project tree's events on the loaded main window: clicks on nodes with the keys the tree's
// build gives (stand-in windows record being opened, windows this build lacks give the notice),
// the drag between stations' parameter nodes, and the parameter copy it ends in over a shared
// parameter file of three stations and over the host tool's image. Also the Help menu's topics
// by active window and an older amplifier type's menu set on the standard menu.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "advgs/gui/wizard_page.h"
#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/hooks.h"
#include "app/host_link.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "main_window_fixture.h"
#include "mainwin/help_menu.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/project_tree_pane.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/winmsg/winmsg.h"
#include "project/project_state.h"
#include "project/project_tree.h"
#include "project/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

using Log = std::vector<std::string>;
std::vector<std::string> treeEventLog;

// Takes the place of a real window under its name and records only that it was loaded and
// activated, in that order. A click can then be checked without the real window's own start-up
// work.
class TreeStandIn final : public forms::Form {
public:
    explicit TreeStandIn(const std::string& name) : Form(name, forms::FormKind::MdiChild) {}

protected:
    void Form_Load() override { treeEventLog.push_back("load " + Name()); }
    void Form_Activate() override { treeEventLog.push_back("focus " + Name()); }
};

// The inner lambda holds its own copy of the name because it runs later, when the form is shown,
// after the caller's string may be gone.
void RegisterTreeStandIn(const std::string& name) {
    forms::RegisterFormType(name, [name] { return std::make_unique<TreeStandIn>(name); });
}

class ProjectTreeTest : public test::MainWindowFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        treeEventLog.clear();
        PrepareMainWindow();
        project::Wire();
        tuning::Wire();
        Wire();
        ShowMainWindow();
        for (const char* name : {"sysset_frm", "ParaMlt_frm", "TunAuto_frm", "TunMnul_frm", "ParaCopy_frm",
                                 "PointDt_frm", "prgope2_frm", "sysMklist_frm", "moniMlt_frm"})
            RegisterTreeStandIn(name);
        BuildTree();
        treeEventLog.clear();
    }

    // The tree of a project with stations "1", "2", "3" on the characters "0", "1", "2": station
    // items 1 to 5, the parameter item's group leaves (".10" the basic page, ".11" to ".13" the
    // block's groups, ".110" the block page) and the system-settings leaf (".00").
    void BuildTree() {
        // Clearing first lets a test call this again for a fresh tree. It also sets the station
        // models anew, so a test that needs a different model for one station must set it after
        // this call.
        ProjectTreePane& pane = window->TreePane();
        pane.Clear();
        // A station's place in this string links its number to its key character: station 1 is at
        // place 0, character "0", node "P20". The string has 32 characters and no lower-case
        // letters.
        project::StationChars = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
        pane.AddRoot("P1", "Project", 1);
        for (const char* item : {"P10", "P11", "P12", "P13"}) pane.AddChild("P1", item, item, 2);
        for (char s : std::string("012")) {
            const std::string station = std::string("P2") + s;
            pane.AddChild("P1", station, std::string("(Axis ") + static_cast<char>(s + 1) + ")", 3);
            for (char d : std::string("12345")) pane.AddChild(station, station + d, station + d, 4);
            // The leaves hang under the parameter item, for example "P201", but their keys go on
            // from the station with "5", giving "P205100" and "P205110". The parent therefore
            // cannot be read off a leaf's key by cutting its end.
            pane.AddChild(station + "1", station + "5100", "System", 5);
            for (const char* g : {"10", "11", "12", "13", "110"})
                pane.AddChild(station + "1", station + "51" + g, g, 5);
        }
        app::HostStationList = {"1", "2", "3"};
        app::HostStationModels = {"MODEL-A", "MODEL-A", "MODEL-A"};
        // This makes "P20" the current station's node. Clicks on items below "P21" or "P22" thus
        // address a station that is not current.
        comm::CurrentStationKey = "1";
    }
    void Click(const std::string& key) { window->tv_NodeClick(key); }
    // The windows' events, then the messages shown; the "not in this build" notice "9900" as
    // "notice <its detail>".
    Log Events() const {
        // Window events come first and messages after them, whatever their real order, so an
        // expected list must be written that way. The index i is the message's place in the shown
        // list, which Detail needs to find the right text.
        std::vector<std::string> log = treeEventLog;
        const std::vector<std::string> shown = Shown();
        for (std::size_t i = 0; i < shown.size(); ++i)
            log.push_back(shown[i] == "9900" ? "notice " + Detail(i, "9900") : "message " + shown[i]);
        return log;
    }
    params::paramet_frm* ParamWindow() const {
        return dynamic_cast<params::paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    }
    // A node inside a collapsed parent has no visible rectangle, so the tree must be expanded
    // before this point is used for a press.
    QPoint CenterOf(const std::string& key) const {
        return window->tv()->visualItemRect(window->TreePane().Node(key)).center();
    }

    // As a member it is constructed with the fixture, so the Qt application exists before SetUp
    // builds the main window.
    test::QtApp qt;
};

TEST_F(ProjectTreeTest, NodeClicksOpenTheWindowsOfTheirMenuFunctions) {
    struct Case {
        const char* name;
        std::int16_t mode;
        std::int16_t type;
        std::vector<const char*> loaded;  // stand-ins loaded before the click
        const char* key;
        Log expected;
    };
    // The same node can lead to different windows: "P12" opens nothing in mode 0, ParaMlt_frm in
    // mode 1 and sysset_frm in mode 2. "P214" is item 4 of the station on character "1", which is
    // not current, hence "0301". In "P2a4" the character "a" is not in StationChars, so nothing
    // happens.
    const Case cases[] = {
        {"station node in a normal start", 0, 20, {}, "P20", {}},
        {"project item in a normal start", 0, 20, {}, "P12", {}},
        {"project item 0", 1, 20, {}, "P10", {"load sysMklist_frm", "focus sysMklist_frm"}},
        {"project item 1", 1, 20, {}, "P11", {"load moniMlt_frm", "focus moniMlt_frm"}},
        {"project item 2, mode 1", 1, 20, {}, "P12", {"load ParaMlt_frm", "focus ParaMlt_frm"}},
        {"project item 2, tuning loaded (guard A)", 1, 20, {"TunAuto_frm"}, "P12", {"message 0320"}},
        {"project item 2, mode 2", 2, 20, {}, "P12", {"load sysset_frm", "focus sysset_frm"}},
        {"project item 3", 2, 20, {}, "P13", {"load sysset_frm", "focus sysset_frm"}},
        {"tuning item, multi-axis window loaded (guard B)", 1, 20, {"ParaMlt_frm"}, "P202", {"message 0320"}},
        {"item 3 of type 25", 0, 25, {}, "P203", {"load PointDt_frm", "focus PointDt_frm"}},
        {"item 4 of type 25", 0, 25, {}, "P204", {"load prgope2_frm", "focus prgope2_frm"}},
        {"item 4 of type 20", 0, 20, {}, "P204", {"load ParaCopy_frm", "focus ParaCopy_frm"}},
        {"item 5", 0, 20, {}, "P205", {"load PointDt_frm", "focus PointDt_frm"}},
        {"system-settings leaf", 1, 20, {}, "P205100", {"load sysset_frm", "focus sysset_frm"}},
        {"item of a station that is not current", 1, 20, {}, "P214", {"message 0301"}},
        {"group leaf of a station that is not current", 2, 20, {}, "P225110", {"message 0301"}},
        {"group leaf, multi-axis window loaded (guard C)", 1, 20, {"ParaMlt_frm"}, "P205110", {"message 0320"}},
        {"the parameter item itself", 1, 20, {}, "P201", {}},
        {"the parameter item itself, normal start", 0, 20, {}, "P211", {}},
        {"a station character outside the table", 1, 20, {}, "P2a4", {}},
        {"a leaf of no page", 0, 20, {}, "P20511B", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::HostStartMode = c.mode;
        app::AmplifierType = c.type;
        // These windows are shown before the log is cleared, so their own load and focus entries
        // do not count as results of the click.
        for (const char* name : c.loaded) forms::ShowForm(name);
        treeEventLog.clear();
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        Click(c.key);
        EXPECT_EQ(Events(), c.expected);
        // The guards look at which windows are loaded, so a window left from one row would change
        // the outcome of the next. The main window must stay because it owns the tree.
        for (forms::Form* form : forms::LoadedForms()) {
            if (form->Name() != "mdimain_frm") form->Unload();
        }
    }
}

TEST_F(ProjectTreeTest, ItemTwoOfTheCurrentStationRunsTuningWithOnlyATuningWindowLoaded) {
    app::HostStartMode = 1;
    app::IsOnline = false;
    forms::ShowForm("TunAuto_frm");
    // The codes are emptied first, so the values 3 and 2 checked at the end can only come from
    // this click.
    tuning::TuningModeCodes = {};
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    Click("P202");
    // Guard B does not list the tuning windows: the tuning item ran (it set the mode codes of the
    // current types).
    for (const std::string& n : Shown()) EXPECT_NE(n, "0320");
    EXPECT_EQ(tuning::TuningModeCodes.Manual, 3);
    EXPECT_EQ(tuning::TuningModeCodes.Auto2, 2);
}

TEST_F(ProjectTreeTest, TheProjectNodeSavesAnOpenProjectOrOffersANewOne) {
    ui.PushButton(1);
    Click("P1");
    // Without an open project the node offers a new one.
    EXPECT_EQ(Events(), Log{});
    forms::Form* newProject = forms::FindLoadedForm("ProNewMake_frm");
    ASSERT_NE(newProject, nullptr);
    newProject->Unload();
    treeEventLog.clear();
    ui.Clear();
    project::ProjectOpen = true;
    Click("P1");
    EXPECT_NE(forms::FindLoadedForm("MakePro_frm"), nullptr);
    EXPECT_EQ(project::ProjectDialogMode, 3);
    // In a host start the project node does nothing.
    forms::FindLoadedForm("MakePro_frm")->Unload();
    // Puts the mode back from 3 and leaves the project open, so the host start mode is what now
    // keeps the dialog from appearing.
    project::ProjectDialogMode = 0;
    app::HostStartMode = 1;
    treeEventLog.clear();
    Click("P1");
    EXPECT_EQ(Events(), Log{});
    EXPECT_EQ(forms::FindLoadedForm("MakePro_frm"), nullptr);
}

TEST_F(ProjectTreeTest, GroupLeavesOpenTheParameterWindowOnTheirPage) {
    // Registers the real parameter window, because the test needs its tabs.
    params::RegisterWindows();
    // Leaf ".13" takes its group from entry 3 of the current block. With group 3 there, the
    // expected tab is 3 + 2 = 5; the basic page is tab 1, and the block page comes at
    // ParamGroupCount + 2.
    project::CurrentParamBlock.BlockGroups[3] = "3";
    struct Case {
        const char* key;
        int tab;  // counted from 1
    };
    const Case cases[] = {{"P205110", 1}, {"P2051110", app::ParamGroupCount + 2}, {"P205113", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        Click(c.key);
        params::paramet_frm* w = ParamWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->SelectedTab(), c.tab);
    }
    // A page past the window's tabs does nothing.
    ParamWindow()->TabStrip1->SetTab(1);
    // SetTab counts from 0 and SelectedTab from 1, so SetTab(1) above reads back as 2. Group "7F"
    // asks for a page far beyond the last tab, and the unchanged 2 shows that the click was
    // ignored.
    project::CurrentParamBlock.BlockGroups[2] = "7F";
    Click("P205112");
    EXPECT_EQ(ParamWindow()->SelectedTab(), 2);
}

// The edit flag alone stands for the pending edit. After the message is answered, the current
// station key must still be "1" although the node of the second station was clicked.
TEST_F(ProjectTreeTest, AStationChangeWaitsForAPendingEdit) {
    app::HostStartMode = 1;
    app::HostToolKind = 1;
    app::ParamsEdited = true;
    ui.PushButton(1);
    Click("P21");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0367"});
    EXPECT_EQ(comm::CurrentStationKey, "1");
    app::ParamsEdited = false;
    app::HostToolKind = 0;
}

TEST_F(ProjectTreeTest, TheHiddenChordEnablesTheParameterItemsInHostModeTwoOnly) {
    forms::MenuItem* setting = window->SubMenu(7, MenuIndexTable[6][0]);
    for (std::int16_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        app::HostStartMode = mode;
        // Switched off again in each round, so the result comes from this round's key press and
        // not from an earlier one.
        setting->SetEnabled(false);
        window->tv()->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        QCoreApplication::sendEvent(window->tv(), &press);
        EXPECT_EQ(setting->Enabled(), mode == 2);
    }
    // Without the Windows key nothing happens.
    setting->SetEnabled(false);
    // The host mode is still 2 from the last round, the mode in which the full chord works, so
    // only the missing key can keep the item off.
    window->tv_KeyDown('K', 2);
    EXPECT_FALSE(setting->Enabled());
}

TEST_F(ProjectTreeTest, APressArmsTheDragOnlyOnAStationsParameterNode) {
    app::HostStartMode = 1;
    // All parents are opened so that the parameter nodes have rectangles on screen and CenterOf
    // returns points that hit them.
    window->tv()->expandAll();
    std::vector<bool> drags;  // whether the icon was the data folder's picture
    // Replaces the real drag with a recorder, so the test does not enter a drag loop that waits
    // for the mouse. Each entry in the list is one drag start.
    window->StartTreeDrag = [&drags](const QPixmap& icon) { drags.push_back(!icon.isNull()); };
    QPoint p = CenterOf("P201");
    window->tv_MouseDown(1, 0, p.x(), p.y());
    EXPECT_TRUE(window->DragArmed);
    EXPECT_EQ(window->DragSourceNode, "P201");
    EXPECT_EQ(window->TreePane().DropHighlight(), "P201");
    window->tv_MouseMove(2, 0, p.x(), p.y() + 5);  // not the left button alone
    // Only this move may start the drag. The one before it, with another button, must leave the
    // list empty, which the single entry checked next confirms.
    window->tv_MouseMove(1, 0, p.x(), p.y() + 5);
    EXPECT_EQ(drags, std::vector<bool>{true});
    // A press on another node disarms: no drag.
    p = CenterOf("P202");
    window->tv_MouseDown(1, 0, p.x(), p.y());
    EXPECT_FALSE(window->DragArmed);
    EXPECT_EQ(window->TreePane().DropHighlight(), "P202");
    window->tv_MouseMove(1, 0, p.x(), p.y() + 5);
    EXPECT_EQ(drags.size(), 1u);
    // Without para.ico the drag starts with the default icon.
    std::filesystem::remove(dataDir / "para.ico");
    p = CenterOf("P211");
    window->tv_MouseDown(1, 0, p.x(), p.y());
    window->tv_MouseMove(1, 0, p.x(), p.y() + 5);
    EXPECT_EQ(drags, (std::vector<bool>{true, false}));
    // In a normal start a press arms nothing.
    app::HostStartMode = 0;
    // Cleared by hand, since the earlier press may have left it set. The point is still that of
    // "P211", which armed the drag in mode 1, so the start mode alone makes the difference.
    window->DragArmed = false;
    window->tv_MouseDown(1, 0, p.x(), p.y());
    EXPECT_FALSE(window->DragArmed);
}

}  // namespace

namespace {

// The parameter copy over a shared parameter file of three stations: groups 1 to 3 of twenty
// words from word 0, group 8 of ten words at word 60 (start 61), group 10 ("A") of ten words at
// word 80 (start 206), group 4 without a start index and group 9 reaching past the station's
// 239 parameter words.
class ParameterCopyTest : public ProjectTreeTest {
protected:
    void SetUp() override {
        ProjectTreeTest::SetUp();
        // The tool code is also the name of the folder under the log folder that holds the shared
        // file, so both must agree with SharedFile below.
        app::HostToolCode = "HT";
        std::filesystem::create_directories(logDir / "HT");
        SetTables();
    }
    void TearDown() override {
        // The handle stays 0 unless a test made a reply window. The global handle is cleared as
        // well, so that no later test sends to a window that no longer exists.
        if (replyWindow != 0) winmsg::DestroyWindow(replyWindow);
        app::HostReplyWindow = 0;
        app::HostToolKind = 0;
        ProjectTreeTest::TearDown();
    }
    static void SetTables() {
        // A start index leads to a word by one of two offsets: group 8 with start 61 lies at 61 -
        // 1 = 60, group 10 with start 206 at 206 - 126 = 80. Group 9 with start 361 runs out of
        // the station's words either way: 360 is past the end, and 235 plus ten words reaches 244.
        const std::vector<std::array<const char*, 3>> groups = {
            {" 1", "   1", "  20"}, {" 2", "  21", "  20"}, {" 3", "  41", "  20"}, {" 8", "  61", "  10"},
            {"10", " 206", "  10"}, {" 4", "    ", "  10"}, {" 9", " 361", "  10"}};
        // Emptying the table first leaves the rows after the list blank and lets the tests call
        // this before each case without remains of the last one.
        app::ParamGroupTable.fill({});
        for (std::size_t i = 0; i < groups.size(); ++i) {
            app::ParamGroupTable[i].GroupNo = groups[i][0];
            app::ParamGroupTable[i].DefStart = groups[i][1];
            app::ParamGroupTable[i].ParamCount = groups[i][2];
        }
        // Each block lists its groups by their one-character codes, "A" for group 10, and the
        // count is taken from the list so that the two agree. A copy is expected only for groups
        // in both blocks: 000B and 000C share 1 and 3.
        const std::vector<std::pair<const char*, std::vector<const char*>>> blocks = {
            {"0000", {"1"}},      {"000B", {"1", "2", "3"}}, {"000C", {"1", "3"}},
            {"000D", {"8", "A"}}, {"000E", {"1", "4"}},      {"000F", {"9"}}};
        app::ParamBlockTable.fill({});
        for (std::size_t r = 0; r < blocks.size(); ++r) {
            app::ParamBlockTable[r].BlockCode = blocks[r].first;
            app::ParamBlockTable[r].GroupCountInBlock = std::to_string(blocks[r].second.size());
            for (std::size_t g = 0; g < blocks[r].second.size(); ++g)
                app::ParamBlockTable[r].BlockGroups[g] = blocks[r].second[g];
        }
        // Block 0010 has a blank group count: its block check fails.
        app::ParamBlockTable[blocks.size()].BlockCode = "0010";
        app::ParamBlockTable[blocks.size()].GroupCountInBlock = "  ";
    }
    // Station k's region: word w holds k * 16 + its high byte and w's low byte; the block code's
    // two bytes at offset 36.
    static std::string Region(int k, unsigned block) {
        // 480 bytes make 240 words, high byte first. For station 2, word 20 holds the bytes 0x20
        // and 0x14, so each copied word shows both its station and its place. Offset 36 is word
        // 18, inside group 1 (words 0 to 19), so copying group 1 carries the block code along.
        std::string r(480, '\0');
        for (int w = 0; w < 240; ++w) {
            r[static_cast<std::size_t>(2 * w)] = static_cast<char>(k * 16 + (w >> 8));
            r[static_cast<std::size_t>(2 * w + 1)] = static_cast<char>(w & 0xFF);
        }
        r[36] = static_cast<char>(block >> 8);
        r[37] = static_cast<char>(block & 0xFF);
        return r;
    }
    std::filesystem::path SharedFile() const { return logDir / "HT" / "svparaH.bin"; }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a copy opens it. Binary mode matters because the regions contain the byte 0x0A, which
    // text mode would expand on Windows.
    void WriteShared(const std::string& bytes) const { std::ofstream(SharedFile(), std::ios::binary) << bytes; }
    std::string ReadShared() const {
        // A missing file reads as an empty string.
        std::ifstream in(SharedFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    winmsg::HWND replyWindow = 0;
};

// Counted in words, with from in the source station and to in the destination station; the test
// doubles them to get byte offsets.
struct Range {
    int from, to, words;
};

TEST_F(ParameterCopyTest, CopiesTheGroupsBothBlocksListAndNothingElse) {
    struct Case {
        const char* name;
        unsigned sourceBlock, destBlock;
        std::int16_t source, destination;
        std::vector<Range> copied;  // word ranges of the source in the destination
        bool wordOnly;
    };
    // In the first row both blocks list groups 1 and 3, so words 0 to 19 and 40 to 59 are copied
    // and group 2's words 20 to 39 keep the destination's values. The rows marked wordOnly expect
    // just the two bytes of the block code to change.
    const Case cases[] = {
        {"groups 1, 2, 3 onto groups 1, 3", 0x000B, 0x000C, 1, 2, {{0, 0, 20}, {40, 40, 20}}, false},
        {"source 000A", 0x000A, 0x000C, 1, 2, {}, true},
        {"destination 100B", 0x000B, 0x100B, 1, 2, {}, true},
        {"destination ending in A", 0x000B, 0x001A, 1, 2, {}, true},
        {"group 8 by start - 1, group A by start - 126", 0x000D, 0x000D, 1, 3, {{60, 60, 10}, {80, 80, 10}}, false},
        {"onto a lower station", 0x000C, 0x000B, 3, 1, {{0, 0, 20}, {40, 40, 20}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTables();
        std::string regions[3] = {Region(1, 0x000B), Region(2, 0x000C), Region(3, 0x000D)};
        // The row's two stations get its block codes, and the third keeps its default region.
        // Stations count from 1 and the array from 0.
        regions[c.source - 1] = Region(c.source, c.sourceBlock);
        regions[c.destination - 1] = Region(c.destination, c.destBlock);
        WriteShared(regions[0] + regions[1] + regions[2]);
        std::string expected[3] = {regions[0], regions[1], regions[2]};
        std::string& to = expected[c.destination - 1];
        const std::string& from = regions[c.source - 1];
        if (c.wordOnly) to.replace(36, 2, from, 36, 2);
        for (const Range& r : c.copied)
            to.replace(static_cast<std::size_t>(2 * r.to), static_cast<std::size_t>(2 * r.words), from,
                       static_cast<std::size_t>(2 * r.from), static_cast<std::size_t>(2 * r.words));
        ui.Clear();
        EXPECT_TRUE(window->TvPrCpy(c.source, c.destination));
        EXPECT_TRUE(Shown().empty());
        // Comparing the whole file also catches writes into the uninvolved station and into words
        // between the groups.
        EXPECT_EQ(ReadShared(), expected[0] + expected[1] + expected[2]);
        EXPECT_FALSE(app::HostTransferBusy);
    }
}

TEST_F(ParameterCopyTest, AFailedCopyWritesNothing) {
    struct Case {
        const char* name;
        unsigned block;
        std::int16_t destination;
        const char* detail;  // of "0039"
    };
    // Block 000E lists group 1, which could be copied, before group 4, whose blank start ends in
    // error 13. The file must still be unchanged, so no part of a failed copy may reach it.
    // Destination 4 is beyond the three regions in the file, and 33 beyond the 32 stations.
    const Case cases[] = {
        {"a group without start index", 0x000E, 2, "13"}, {"a group past the station's words", 0x000F, 2, "9"},
        {"a station past the file", 0x000B, 4, "9"},      {"a station past the shared data", 0x000B, 33, "9"},
        {"a block check that fails", 0x0010, 2, "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTables();
        // All stations get the same block, so each listed group is in both blocks and the faulty
        // one cannot be skipped as not shared.
        const std::string bytes = Region(1, c.block) + Region(2, c.block) + Region(3, c.block);
        WriteShared(bytes);
        ui.Clear();
        ui.PushButton(1);
        EXPECT_FALSE(window->TvPrCpy(1, c.destination));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_EQ(Detail(0, "0039"), c.detail);
        EXPECT_EQ(ReadShared(), bytes);
        EXPECT_FALSE(app::HostTransferBusy);
    }
    // No file: the run-time error of the missing file, and no file made.
    std::filesystem::remove(SharedFile());
    ui.Clear();
    ui.PushButton(1);
    EXPECT_FALSE(window->TvPrCpy(1, 2));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Detail(0, "0039"), "53");
    EXPECT_FALSE(std::filesystem::exists(SharedFile()));
}

// A block check that fails shows its own message, and the drop then reports the copy as failed.
TEST_F(ParameterCopyTest, ADropWhoseBlockCheckFailsEndsAsAFailure) {
    app::HostStartMode = 1;
    std::string bytes = Region(1, 0x0010) + Region(2, 0x000C) + Region(3, 0x000C);
    // Fills the file up to 32 regions of 480 bytes, 15360 in all; the stations after the third are
    // zero.
    bytes.resize(32 * 480, '\0');
    BuildTree();
    // Has to follow BuildTree, which sets all three models to the same name. The first two stay
    // equal, so the drop gets past the model comparison and reaches the copy.
    app::HostStationModels = {"MODEL-A", "MODEL-A", "MODEL-B"};
    WriteShared(bytes);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    // These three settings are the state that a press on the source and a drag over the target
    // leave behind. The drop takes its target from the highlight, so the coordinates can be 0.
    window->DragArmed = true;
    window->DragSourceNode = "P201";
    window->TreePane().SetDropHighlight("P211");
    window->tv_DragDrop(0, 0);
    // The order tells the course of the drop: the question, then the error shown by the copy
    // itself, then the report of the failed drop.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0303", "0039", "0305"}));
    EXPECT_EQ(ReadShared(), bytes);
    EXPECT_FALSE(app::HostTransferBusy);
}

TEST_F(ParameterCopyTest, TheHostToolsImageIsChangedAndSentBack) {
    std::vector<std::string> received;
    // Takes the place of the host tool's window and notes each data message as its number, a colon
    // and its bytes. The bytes are copied at once because the sender's memory is valid only while
    // the message is being handled.
    replyWindow = winmsg::CreateWindow(
        "host tool stand-in", [&received](winmsg::HWND, UINT message, winmsg::WPARAM, winmsg::LPARAM data) {
            if (message == winmsg::WM_COPYDATA) {
                const auto* record = reinterpret_cast<const winmsg::COPYDATASTRUCT*>(data);
                received.push_back(std::to_string(record->dwData) + ":" +
                                   std::string(static_cast<const char*>(record->lpData), record->cbData));
            }
            return winmsg::LRESULT{1};
        });
    app::HostReplyWindow = replyWindow;
    app::HostIdBlock = "ID";
    app::HostToolKind = 1;
    // The file differs from the image in the block codes of stations 2 and 3, so work done on the
    // wrong one of the two would show.
    const std::string file = Region(1, 0x000B) + Region(2, 0x000B) + Region(3, 0x000B);
    WriteShared(file);
    app::HostParamImage = Region(1, 0x000B) + Region(2, 0x000C) + Region(3, 0x000D);
    std::string expected = app::HostParamImage;
    // Station 2 begins at byte 480 of the image. Group 1 is 20 words, so 40 bytes from offset 0;
    // group 3 starts at word 40, so at byte 80. Group 2 is not in block 000C and stays as it was.
    expected.replace(480, 40, app::HostParamImage, 0, 40);
    expected.replace(480 + 80, 40, app::HostParamImage, 80, 40);
    EXPECT_TRUE(window->TvPrCpy(1, 2));
    EXPECT_EQ(app::HostParamImage, expected);
    EXPECT_EQ(ReadShared(), file);
    // One message is expected, carrying the identification block followed by the whole changed
    // image, not just the copied groups.
    EXPECT_EQ(received, std::vector<std::string>{"510:ID" + expected});
}

TEST_F(ParameterCopyTest, TheDropAsksAndRefuses) {
    app::HostStartMode = 1;
    app::HostStationModels = {"MODEL-A", "MODEL-A", "MODEL-B"};
    // The host tool's file holds all 32 station blocks: the tree's rebuild after a copy surveys them all.
    std::string bytes = Region(1, 0x000B) + Region(2, 0x000C) + Region(3, 0x000C);
    bytes.resize(32 * 480, '\0');
    struct Case {
        const char* name;
        const char* target;
        int editWindows;
        bool busy;
        bool specialDiffers;
        int answer;  // to "0303"
        std::vector<std::string> messages;
        bool copied;
    };
    // The refusals with "0308" and "9740" come in place of the question "0303", so the answer
    // given in those rows is not used for it. Only the last row, where the question is answered
    // with 1, may change the file.
    const Case cases[] = {
        {"dropped on itself", "P201", 0, 0, false, 1, {}, false},
        {"dropped on a station item", "P212", 0, 0, false, 1, {}, false},
        {"a parameter window is loaded", "P211", 1, 0, false, 1, {"0308"}, false},
        {"a transfer runs", "P211", 0, 1, false, 1, {"0308"}, false},
        {"another amplifier type", "P221", 0, 0, false, 1, {"9740"}, false},
        {"another special set", "P211", 0, 0, true, 1, {"9740"}, false},
        {"cancelled", "P211", 0, 0, false, 2, {"0303"}, false},
        {"confirmed", "P211", 0, 0, false, 1, {"0303"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTables();
        BuildTree();
        // BuildTree has just made all models equal, so the third station's different model must be
        // set again here.
        app::HostStationModels = {"MODEL-A", "MODEL-A", "MODEL-B"};
        WriteShared(bytes);
        app::HostEditWindowCount = c.editWindows;
        app::HostTransferBusy = c.busy;
        app::SpecialSetActive = c.specialDiffers;
        // When the special set is active, station 2 gets the value 2 against station 1's 0. The
        // models are equal in that row, so this difference alone causes the refusal.
        app::SpecialStationTable = {{"1", "", 0}, {"2", "", std::int16_t(c.specialDiffers ? 2 : 0)}, {"3", "", 0}};
        ui.Clear();
        // The row's answer is queued first because "0303" is the first box of a drop that asks.
        // The four others serve any later boxes.
        ui.PushButton(c.answer);
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        window->DragArmed = true;
        window->DragSourceNode = "P201";
        window->TreePane().SetDropHighlight(c.target);
        window->tv_DragDrop(0, 0);
        EXPECT_EQ(Shown(), c.messages);
        if (!c.messages.empty() && c.messages[0] != "0308") {
            // The third character of the key is the station's character, and the caption counts
            // one higher: "P221" has "2" there and gives "(Axis 3)".
            const char targetAxis = static_cast<char>(c.target[2] + 1);
            EXPECT_EQ(Detail(0, c.messages[0]), std::string("(Axis 1) -> (Axis ") + targetAxis + ")");
        }
        EXPECT_EQ(ReadShared() != bytes, c.copied);
        // The highlight must be gone after each drop, whether refused, cancelled or carried out,
        // or the tree would go on showing a target.
        EXPECT_EQ(window->TreePane().DropHighlight(), "");
    }
    app::HostEditWindowCount = 0;
    app::HostTransferBusy = false;
}

}  // namespace

namespace {

// Keeps the path and topic of each request instead of opening a help window, and answers true as
// if the topic had been shown.
class RecordingHelpViewer final : public app::HelpViewer {
public:
    bool ShowTopic(const std::string& path, std::int32_t topic) override {
        shown.emplace_back(path, topic);
        return true;
    }
    void CloseAll(const std::string&) override {}
    std::vector<std::pair<std::string, std::int32_t>> shown;
};

// A 31-byte record of syshelp.idx.
std::string HelpRecord(const std::string& key, const std::string& file) {
    // The key is padded to 9 characters and the file name fills the next 20, up to 29; the line
    // end makes 31. A longer key or name would be cut by resize, which keeps the record length
    // fixed.
    std::string r = key;
    r.resize(9, ' ');
    r += file;
    r.resize(29, ' ');
    return r + "\r\n";
}

class HelpMenuTest : public ProjectTreeTest {
protected:
    void SetUp() override {
        ProjectTreeTest::SetUp();
        // The program keeps a pointer to this fixture's member, so TearDown must take it back
        // before the fixture is destroyed.
        app::SetHelpViewer(&viewer);
        advgs::ClearWizardFrameIndex();
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::BufferFlag = false;
        // The two records with the key of type 20 stand around one of type 21. This shows both
        // that another model's record is passed over and that the search does not stop at the
        // first match.
        std::ofstream(dataDir / "syshelp.idx", std::ios::binary) << HelpRecord("20 0 0", "first.htm") +
                                                                        HelpRecord("21 0 0", "other.htm") +
                                                                        HelpRecord("20 0 0", "later.htm");
    }
    void TearDown() override {
        app::SetHelpViewer(nullptr);
        advgs::ClearWizardFrameIndex();
        ProjectTreeTest::TearDown();
    }
    void ChooseHelp() { window->submenu11_Click(MenuIndexTable[9][0]); }

    RecordingHelpViewer viewer;
};

TEST_F(HelpMenuTest, HelpOpensTheTopicOfTheActiveWindow) {
    for (const char* name :
         {"graph2_frm", "graph2Sel_frm", "version_frm", "graphMltAx_frm", "DivoDevUDE_frm", "HeaGS_frm", "paramet_frm"})
        RegisterTreeStandIn(name);
    struct Case {
        const char* active;  // "" the main window alone
        std::int16_t wizardPage;
        std::int32_t topic;
    };
    // For DivoDevUDE_frm and HeaGS_frm the wizard page chooses the topic: page 3 gives 736 for
    // both, while page 7 and no page at all fall back to 730. The graphMltAx_frm row expects 10,
    // the same topic as the main window alone.
    const Case cases[] = {
        {"", advgs::kNoWizardPage, 10}, {"graph2_frm", advgs::kNoWizardPage, 220},
        {"graph2Sel_frm", 0, 222},      {"version_frm", 0, 200},
        {"graphMltAx_frm", 0, 10},      {"paramet_frm", 0, 254},
        {"DivoDevUDE_frm", 3, 736},     {"HeaGS_frm", 3, 736},
        {"DivoDevUDE_frm", 0, 732},     {"DivoDevUDE_frm", 6, 739},
        {"DivoDevUDE_frm", 7, 730},     {"HeaGS_frm", advgs::kNoWizardPage, 730},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.active) + " page " + std::to_string(c.wizardPage));
        for (forms::Form* form : forms::LoadedForms()) {
            if (form->Name() != "mdimain_frm") form->Unload();
        }
        if (*c.active)
            forms::ShowForm(c.active);
        else
            window->Activate();
        advgs::SetWizardFrameIndex(c.wizardPage);
        viewer.shown.clear();
        ChooseHelp();
        // An assertion that stops the test is needed here, because the next lines read the first
        // entry.
        ASSERT_EQ(viewer.shown.size(), 1u);
        EXPECT_EQ(viewer.shown[0].second, c.topic);
        // Of two records of the model the later one names the file.
        EXPECT_EQ(viewer.shown[0].first, (dataDir / "later.htm").string());
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(HelpTopicOfWindow("", advgs::kNoWizardPage), 10);
    // Page 3 would select 736 for a wizard window; for the main window it must have no effect.
    EXPECT_EQ(HelpTopicOfWindow("mdimain_frm", 3), 10);
}

TEST_F(HelpMenuTest, TheVersionItemOpensTheVersionWindow) {
    ui.PushButton(1);
    window->submenu11_Click(MenuIndexTable[9][1]);
    const Log events = Events();
    ASSERT_EQ(events.size(), 1u);
    // With start position 0, rfind matches only at the beginning, so this tests that the entry
    // starts with "notice ".
    EXPECT_EQ(events[0].rfind("notice ", 0), 0u);
    EXPECT_NE(events[0].find("(version_frm)"), std::string::npos);
    RegisterTreeStandIn("version_frm");
    treeEventLog.clear();
    ui.Clear();
    window->submenu11_Click(MenuIndexTable[9][1]);
    EXPECT_EQ(treeEventLog, (Log{"load version_frm", "focus version_frm"}));
    EXPECT_TRUE(viewer.shown.empty());
}

// The standard menu lacks most items of the older layout: an older type still gets its menu set
// on the items the menu has, without an error.
TEST_F(ProjectTreeTest, AnOlderTypeKeepsTheMainWindowUsable) {
    // (type, whether the test-operation menu ends enabled)
    for (const auto& [type, testMenu] :
         {std::pair<std::int16_t, bool>{1, false}, {4, false}, {5, false}, {12, false}, {14, true}}) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        ui.Clear();
        // Runs the type's menu set on the real main window, whose menu lacks many of the items the
        // set names. Those must be passed over without a message, which the next check confirms.
        ApplySystemToMainWindow(*window);
        EXPECT_TRUE(Shown().empty());
        // This is the item written "M7" in the item lists of the older types: types 1, 4 and 5
        // have it in their disabled sets and type 14 does not, so only type 14 ends with it
        // enabled here.
        EXPECT_EQ(window->MainMenu(7)->Enabled(), testMenu);
    }
}

}  // namespace
