// The project tree's build over a recording tree, a small Projeinf.dat and parameter-block file
// of the test's own: root, project items, station nodes by start mode, group nodes and
// parameter-block leaves with the keys the tree's click handler decodes, the caption rewrite, and
// the faults of the data files.
#include <filesystem>
#include <fstream>
#include <map>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_error.h"
#include "project/hooks.h"
#include "project/host_caption.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "project/project_tree.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

struct Node {
    std::string parent, key, text;
    int image = 0;
    bool expanded = false;
};

class RecordingTree final : public ProjectTreeView {
public:
    std::vector<Node> nodes;
    std::string label;
    int loadedWindows = 2;
    void Clear() override { nodes.clear(); }
    void AddRoot(const std::string& key, const std::string& text, int image) override {
        nodes.push_back({"", key, text, image});
    }
    void AddChild(const std::string& parent, const std::string& key, const std::string& text, int image) override {
        ASSERT_NE(Find(parent), nullptr) << parent;
        nodes.push_back({parent, key, text, image});
    }
    void SetExpanded(const std::string& key, bool expanded) override { Find(key)->expanded = expanded; }
    int NodeCount() const override { return static_cast<int>(nodes.size()); }
    std::string NodeKey(int i) const override { return nodes[static_cast<std::size_t>(i)].key; }
    std::string NodeText(int i) const override { return nodes[static_cast<std::size_t>(i)].text; }
    void SetNodeBackColor(int, std::int32_t) override {}
    void SetLabelCaption(const std::string& caption) override { label = caption; }
    int LoadedWindowCount() const override { return loadedWindows; }
    Node* Find(const std::string& key) {
        for (Node& n : nodes) {
            if (n.key == key) return &n;
        }
        return nullptr;
    }
    // Key -> text of the children of a node.
    std::vector<std::pair<std::string, std::string>> Children(const std::string& parent) const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Node& n : nodes) {
            if (n.parent == parent) out.emplace_back(n.key, n.text);
        }
        return out;
    }
};

class CaptionShell final : public app::MainShell {
public:
    std::string caption;
    std::string HostCaption() override { return BuildHostCaption({"T1", "Second title", "", ""}); }
    void SetMenuState(std::int16_t, std::int16_t) override {}
    void SetToolbarButton(std::int16_t, std::int16_t) override {}
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& c) override { caption = c; }
    void SetStatusText(const std::string&) override {}
    std::string ActiveChildName() const override { return {}; }
};

using Entries = std::vector<std::pair<std::string, int>>;  // text, start-mode bits

// The entries of the standard test file.
Entries Standard() {
    Entries e = {{"Default name", 7}, {"Default label", 1}, {"(Ax  )", 6},     {"Unused", 7},   {"Item A", 7},
                 {"Item B", 1},       {"Current *", 7},     {"Group0 #01", 7}, {"G0 child", 7}, {"Params #10", 7}};
    for (const char* p : {"PA", "PB", "PC", "PD", "PE", "PF", "PG", "PH", "PI"}) e.push_back({p, 7});
    for (const std::pair<std::string, int>& x : Entries{{"Block", 7}, {"Other #02", 7}, {"O1", 7}, {"O2", 7}})
        e.push_back(x);
    return e;
}

std::string BlockRecord(const std::string& code, const std::vector<std::string>& groups) {
    std::string r = code + "1  " + (groups.size() < 10 ? " " : "") + std::to_string(groups.size());
    for (const std::string& g : groups) r += g;
    r.resize(33, ' ');
    return r;
}

class ProjectTreeTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetSharedParamFile();
        app::ResetModelTables();
        comm::CurrentStationKey.clear();
        ResetProjectState();
        ResetProjectFolderState();
        ResetProjectTreeState();
        data = tempDir / "tree data";
        fs::create_directories(data);
        app::DataFolder = data.string() + "/";
        app::AmplifierType = 20;
        app::ParamBlockFile = "blocks.dat";
        WriteEntries(Standard());
        WriteBlocks({BlockRecord("000B", {"00", "01", "03"}), BlockRecord("000C", {"00", "01"})});
        SetTreeView(&tree);
        app::SetShell(&shell);
        Hooks().selectTreeStation = [this](std::int16_t position) { selected.push_back(position); };
        // A host of generation 1 whose image gives every station the block setting 000B.
        app::HostToolKind = 1;
        app::HostParamImage.assign(32 * 480, '\0');
        for (std::size_t station = 0; station < 32; ++station) app::HostParamImage[station * 480 + 37] = 0x0B;
    }
    void TearDown() override {
        SetTreeView(nullptr);
        app::SetShell(nullptr);
        ResetProjectFolderState();
        ResetProjectTreeState();
        app::ResetSharedParamFile();
        app::ResetStartState();
        comm::CurrentStationKey.clear();
        ResetProjectState();
        TwrFixture::TearDown();
    }
    void WriteEntries(const Entries& entries, const std::string& extraLine = "") {
        std::ofstream out(data / "Projeinf.dat", std::ios::binary);
        out << "Tree label $\r\nunused$\r\n";
        for (const auto& [text, bits] : entries) {
            out << text << "$";
            for (int k = 0; k < 7; ++k) out << (bits < 10 ? " " : "") << bits << " ";
            out << "\r\n";
        }
        out << extraLine;
    }
    void WriteBlocks(const std::vector<std::string>& records) {
        std::ofstream out(data / "blocks.dat", std::ios::binary);
        for (const std::string& r : records) out << r;
    }
    void Build(const std::string& name, const std::string& setting, std::int16_t use = 0, const std::string& key = "") {
        BuildProjectCaption(ProjectLabel, name, setting, use, key);
    }

    fs::path data;
    RecordingTree tree;
    CaptionShell shell;
    std::vector<std::int16_t> selected;
};

TEST_F(ProjectTreeTest, NormalStartWithoutProjectTakesTheDefaultsAndRewritesTheCaption) {
    shell.caption = "Title A - old name - old folder    [St 1]    Model";
    Build("", "000B");
    EXPECT_EQ(tree.label, "Tree label");
    EXPECT_EQ(ProjectFolderName, "Default name");
    EXPECT_EQ(ProjectLabel, "Default label");
    EXPECT_EQ(shell.caption, "Title A - Default name - Default label    [St 1]    Model");
    ASSERT_NE(tree.Find("P1"), nullptr);
    EXPECT_EQ(tree.Find("P1")->text, "Default name");
    EXPECT_EQ(tree.Find("P1")->image, 5);
    // Items: "*" needs a current station; item B is for normal starts.
    EXPECT_EQ(tree.Children("P1"), (std::vector<std::pair<std::string, std::string>>{
                                       {"P10", "Item A"}, {"P11", "Item B"}, {"P20", "Default label"}}));
    EXPECT_EQ(tree.Find("P11")->image, 7);
    // Groups and leaves of the station: the block file has 2 records, so R is 3.
    EXPECT_EQ(tree.Children("P20"), (std::vector<std::pair<std::string, std::string>>{
                                        {"P200", "Group0"}, {"P201", "Params"}, {"P202", "Other"}}));
    EXPECT_EQ(tree.Children("P200"), (std::vector<std::pair<std::string, std::string>>{{"P20300", "G0 child"}}));
    EXPECT_EQ(tree.Children("P201"), (std::vector<std::pair<std::string, std::string>>{
                                         {"P20310", "PA"}, {"P20311", "PB"}, {"P20312", "PD"}, {"P203110", "Block"}}));
    EXPECT_TRUE(tree.Children("P202").empty());
    EXPECT_EQ(tree.Find("P200")->image, 2);
    EXPECT_EQ(tree.Find("P201")->image, 2);
    EXPECT_EQ(tree.Find("P202")->image, 8);
    EXPECT_EQ(tree.Find("P20312")->image, 3);
    EXPECT_EQ(CurrentParamBlock.BlockCode, "000B");
    EXPECT_TRUE(selected.empty());

    // A block setting that matches no block: the first and the last child entry.
    Build("", "0007");
    EXPECT_EQ(tree.Children("P201"),
              (std::vector<std::pair<std::string, std::string>>{{"P20310", "PA"}, {"P203110", "Block"}}));
    // With a project name the root shows it and the station keeps its own caption; the project's
    // text goes to the "*" item, which needs a station.
    ProjectLabel = "My text";
    comm::CurrentStationKey = "1";
    Build("My project", "000B");
    EXPECT_EQ(tree.Find("P1")->text, "My project");
    EXPECT_EQ(tree.Find("P12")->text, "Current[My text]");
    EXPECT_EQ(tree.Find("P20")->text, "Default label");
    // A project without a descriptive text still has its station and groups.
    ProjectLabel.clear();
    Build("My project", "000B");
    ASSERT_NE(tree.Find("P20"), nullptr);
    EXPECT_EQ(tree.Find("P20")->text, "Default label");
    EXPECT_EQ(tree.Children("P20").size(), 3u);
}

TEST_F(ProjectTreeTest, GroupsAndKeysFollowTheChildCountsAndTheBlockFile) {
    // A second group of nine children is no parameter group: suffix 2, second image, no leaves.
    Entries e = {{"N", 7}, {"L", 7}, {"U", 7}, {"G0 #01", 7}, {"c", 7}, {"Nine #09", 7}};
    for (int i = 0; i < 9; ++i) e.push_back({"n" + std::to_string(i), 7});
    e.push_back({"Next #01", 7});
    e.push_back({"x", 7});
    WriteEntries(e);
    ProjectLabel = "Station";
    Build("Proj", "000B");
    EXPECT_EQ(tree.Children("P20"),
              (std::vector<std::pair<std::string, std::string>>{{"P200", "G0"}, {"P202", "Nine"}, {"P203", "Next"}}));
    EXPECT_EQ(tree.Find("P202")->image, 8);
    EXPECT_EQ(tree.Find("P203")->image, 4);
    EXPECT_TRUE(tree.Children("P202").empty());

    // A block file of 17 records: R is 18.
    WriteEntries(Standard());
    std::vector<std::string> records(16, BlockRecord("FFFF", {"00"}));
    records.push_back(BlockRecord("000B", {"00", "01", "03"}));
    WriteBlocks(records);
    Build("Proj", "000B");
    EXPECT_EQ(tree.Children("P200").at(0).first, "P201800");
    EXPECT_EQ(tree.Children("P201"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"P201810", "PA"}, {"P201811", "PB"}, {"P201812", "PD"}, {"P2018110", "Block"}}));
}

TEST_F(ProjectTreeTest, HostStartListsTheStationsWithTheirOwnBlocks) {
    app::HostStartMode = 1;
    app::HostStationList = {"1", "2", "3", ""};
    app::HostStationLabels = {"L1", "L2", "L3", ""};
    app::StationBlockSettings[0] = "000C";
    app::StationBlockSettings[1] = "000C";
    app::StationBlockSettings[2] = "000C";
    comm::CurrentStationKey = "2";
    // The host's image holds other settings (000B): with a station key it is not read.
    // Only the third station takes the passed setting.
    Build("Host project", "000B", -1, "3");
    EXPECT_EQ(ProjectLabel, "Ax 2");
    EXPECT_EQ(tree.Children("P1"), (std::vector<std::pair<std::string, std::string>>{{"P10", "Item A"},
                                                                                     {"P11", "Current[Ax 2]"},
                                                                                     {"P20", "Ax 1 :L1"},
                                                                                     {"P21", "Ax 2 :L2"},
                                                                                     {"P22", "Ax 3 :L3"}}));
    EXPECT_EQ(tree.Children("P201").size(), 3u);  // 000C: two leaves and the last
    EXPECT_EQ(tree.Children("P211").size(), 3u);
    EXPECT_EQ(tree.Children("P221").size(), 4u);  // 000B
    EXPECT_EQ(app::HostStationIndex, 1);
    EXPECT_EQ(CurrentParamBlock.BlockCode, "000C");  // the current station's block
    EXPECT_TRUE(tree.Find("P21")->expanded);
    EXPECT_FALSE(tree.Find("P20")->expanded);
    EXPECT_EQ(selected, std::vector<std::int16_t>{1});

    // Without a station key the settings are read again from the image (word 18 of each block)...
    app::HostParamImage[37] = 0x0C;
    Build("Host project", "000B");
    EXPECT_EQ(app::StationBlockSettings[0], "000C");
    EXPECT_EQ(app::StationBlockSettings[1], "000B");
    EXPECT_EQ(tree.Children("P201").size(), 3u);
    EXPECT_EQ(tree.Children("P211").size(), 4u);
    // ...and when that fails ("0012": an image shorter than its 32 blocks) every station takes
    // the passed setting.
    app::HostParamImage.resize(31 * 480);
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    for (int shown = 0; shown < 3; ++shown) ui.PushButton(1);
    Build("Host project", "000B");
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("62"), std::string::npos) << ui.Requests()[0].text;
    EXPECT_EQ(tree.Children("P201").size(), 4u);
    EXPECT_EQ(tree.Children("P211").size(), 4u);
    // A current key that is not listed selects position 0.
    comm::CurrentStationKey = "9";
    selected.clear();
    Build("Host project", "000B");
    EXPECT_EQ(selected, std::vector<std::int16_t>{0});
    // No station listed: none is selected, the caption only.
    app::HostStationList.clear();
    selected.clear();
    Build("Host project", "000B");
    EXPECT_EQ(selected, std::vector<std::int16_t>{-1});
}

TEST_F(ProjectTreeTest, FaultsOfTheFilesStopTheBuildWithARunTimeError) {
    auto number = [&](const std::function<void()>& build) {
        try {
            build();
        } catch (const vb::VbError& e) {
            return e.number;
        }
        return 0;
    };
    ProjectLabel = "Station";
    // 19 block records: nothing is read past the table; the nodes before the station's groups stay.
    WriteBlocks(std::vector<std::string>(19, BlockRecord("000B", {"00"})));
    EXPECT_EQ(number([&] { Build("Proj", "000B"); }), vb::VbErrSubscript);
    EXPECT_NE(tree.Find("P20"), nullptr);
    EXPECT_EQ(tree.Find("P200"), nullptr);
    WriteBlocks({BlockRecord("000B", {"00"})});

    // A group count above 11 in the matching block.
    WriteBlocks({"000B1  12000102030405060708090A0B  "});
    EXPECT_EQ(number([&] { Build("Proj", "000B"); }), vb::VbErrSubscript);
    WriteBlocks({BlockRecord("000B", {"00"})});

    // A host station key outside 1 to 32.
    app::HostStartMode = 1;
    app::HostStationList = {"33"};
    app::HostStationLabels = {"L"};
    comm::CurrentStationKey = "33";
    EXPECT_EQ(number([&] { Build("Proj", "000B"); }), vb::VbErrSubscript);
    app::HostStartMode = 0;

    // A line without "$", and more than four project items.
    WriteEntries(Standard(), "no dollar\r\n");
    EXPECT_EQ(number([&] { Build("Proj", "000B"); }), vb::VbErrInvalidCall);
    EXPECT_TRUE(tree.nodes.empty());
    Entries many = {{"N", 7}, {"L", 7}, {"U", 7}, {"1", 7},     {"2", 7},
                    {"3", 7}, {"4", 7}, {"5", 7}, {"G #01", 7}, {"c", 7}};
    WriteEntries(many);
    EXPECT_EQ(number([&] { Build("Proj", "000B"); }), vb::VbErrSubscript);
    EXPECT_EQ(tree.Children("P1").size(), 4u);
}

}  // namespace
}  // namespace twr::project

namespace twr::project {
namespace {

TEST_F(ProjectTreeTest, AHostProjectPathNamesTheTreeAndTheCaption) {
    app::HostStartMode = 1;
    app::HostStationList = {"1"};
    app::HostStationLabels = {"L1"};
    app::StationBlockSettings[0] = "000B";
    app::HostToolCode = "TOOL";
    // A generation-0 host: the image is its file svparaH.bin.
    app::HostToolKind = 0;
    app::WorkFolder = tempDir.string() + "/";
    fs::create_directories(tempDir / "TOOL");
    std::ofstream(app::SharedParameterFilePath(), std::ios::binary) << app::HostParamImage;
    for (std::string path : {std::string("/host/projects/Line 3/"), std::string("C:\\host\\Line 3\\")}) {
        SCOPED_TRACE(path);
        SetHostProjectName(path);
        EXPECT_EQ(path.back(), '3');
        EXPECT_EQ(app::HostProjectName, "Line 3");
        EXPECT_EQ(tree.Find("P1")->text, "Line 3");
        EXPECT_EQ(shell.caption.rfind("Second title - TOOL - Line 3", 0), 0u) << shell.caption;
    }
}

}  // namespace
}  // namespace twr::project
