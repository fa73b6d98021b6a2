// A host start on station 0, as a person sees it: the sample project of three stations (21/0, 22,
// 21/1) comes up with the multi-axis parameter window open, one column per station with the
// values of the host's shared file, the description columns following the kind of the column
// entered; the Parameters menu focuses it again and OK closes it and rebuilds the project tree.
#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/host_link.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "main_window_fixture.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "outside/hosttool/host_files.h"
#include "params/gui/paramlt_frm.h"
#include "params/host_words.h"
#include "params/multi_axis.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_string.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

class HostMultiAxisWalkTest : public test::HostWalkFixture {
protected:
    params::ParaMlt_frm* StartOnStationZero() {
        std::ifstream sample(std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/host_zm48d.json");
        std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
        const std::filesystem::path description = tempDir / "host system.json";
        std::ofstream(description) << text;
        host = hosttool::WriteHostFiles(description.string(), (tempDir / "host tool").string());
        setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
        if (control->ResetAmplifier() != S_OK) return nullptr;
        if (params::LoadParamFileIndex() != -1) return nullptr;
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        app::CommandLineText = host.commandLine;
        app::Main();
        return dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
    }
    hosttool::HostStart host;
};

TEST_F(HostMultiAxisWalkTest, TheHostsStationZeroOpensTheMultiAxisWindow) {
    params::ParaMlt_frm* window = StartOnStationZero();
    mdimain_frm* main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(app::HostEditWindowCount, 1);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    ASSERT_EQ(grid.Cols(), 8);
    EXPECT_EQ(grid.TextMatrix(0, 5), "Axis1");
    EXPECT_EQ(grid.TextMatrix(0, 7), "Axis3");
    // The tabs of the block in use, PA on the first.
    EXPECT_EQ(window->TabStrip1->TabCaption(0), "Basic setting");
    EXPECT_FALSE(window->TabStrip1->TabCaption(5).empty());
    // Each station's own values of the shared file, PA19 its block.
    EXPECT_EQ(text::Trim(grid.TextMatrix(1, 0)), "PA01");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(grid.TextMatrix(19, 5 + k), text::Trim(params::MultiAxisParamTable.At(k, 0, 18))) << k;
        EXPECT_FALSE(grid.TextMatrix(19, 5 + k).empty()) << k;
        EXPECT_EQ(params::AxisGroupEnabled[0][k], 1) << k;
    }

    // Entering the type-22 column shows its kind's names; back on station 1 its own again.
    const std::string nameOn1 = grid.TextMatrix(1, 2);
    grid.SetCol(6);
    EXPECT_EQ(window->Definitions.ShownAmplifierType, 22);
    EXPECT_NE(window->Label2[1]->Caption().find("2"), std::string::npos);
    const std::string nameOn2 = grid.TextMatrix(1, 2);
    EXPECT_FALSE(nameOn2.empty());
    grid.SetCol(5);
    EXPECT_EQ(window->Definitions.ShownAmplifierType, 21);
    EXPECT_EQ(grid.TextMatrix(1, 2), text::Trim(nameOn1));

    // Parameters > the multi-axis entry brings the same window forward.
    ui.Clear();
    main->submenu7_Click(MenuIndexTable[6][7]);
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), window);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];

    // OK without changes: no question, the window closes, the count goes back.
    ui.Clear();
    window->Command2[0]->PerformClick();
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(app::HostEditWindowCount, 0);
    EXPECT_FALSE(params::TreeRefreshing);
}

TEST_F(HostMultiAxisWalkTest, TheHostsCloseWithPendingEditsRunsTheWindowsOk) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    // An edited value of station 3, then the host closes the program.
    ASSERT_NE(text::Trim(params::MultiAxisParamTable.At(2, 0, 0)), "0007");
    params::MultiAxisParamTable.At(2, 0, 0) = "0007";
    params::MltParamChanged = true;
    app::ParamsEdited = true;
    app::ClosedByHost = true;
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    int cancel = 0;
    main->MDIForm_QueryUnload(cancel, 0);
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    EXPECT_FALSE(app::ParamsEdited);
    EXPECT_FALSE(params::MltParamChanged);
    // Station 3's block of the shared file holds the value now: it loads back as written.
    params::MultiAxisParamTable.At(2, 0, 0) = "";
    std::int16_t position = 2;
    ASSERT_EQ(params::SelectParamWordTable(position), -1);
    ASSERT_EQ(params::LoadStationParams(3), -1);
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(2, 0, 0)), "0007");
}

TEST_F(HostMultiAxisWalkTest, OkAndTheCloseBoxSaveAskOrRefuseAsThePendingEditsNeed) {
    struct Case {
        const char* what;
        std::int16_t hostToolKind;
        bool byCloseBox;
        bool writeBusy;
        std::vector<int> answers;
        std::vector<std::string> shown;
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {"OK, Cancel at the question", 0, false, false, {2}, {"0307"}, true, false},
        {"OK, OK at the question", 0, false, false, {1}, {"0307"}, true, true},
        {"OK of a host tool that saves without asking", 2, false, false, {}, {}, true, true},
        {"close box, host tool 0: as OK", 0, true, false, {1}, {"0307"}, true, true},
        {"close box, host tool 2: asked, Cancel keeps it", 2, true, false, {2}, {"0365"}, false, false},
        {"close box, host tool 2: asked, OK closes unsaved", 2, true, false, {1}, {"0365"}, true, false},
        {"close while writing all", 0, true, true, {1}, {"9602"}, false, false},
    };
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
        if (!window) {
            ui.Clear();
            main->submenu7_Click(MenuIndexTable[6][7]);
            window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
        }
        ASSERT_NE(window, nullptr);
        // A host tool of a later generation hands its image over in memory.
        app::HostToolKind = c.hostToolKind;
        if (c.hostToolKind != 0) {
            std::ifstream in(host.parameterFile, std::ios::binary);
            app::HostParamImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::int16_t position = 0;
        ASSERT_EQ(params::SelectParamWordTable(position), -1);
        ASSERT_EQ(params::LoadStationParams(1), -1);
        const std::string before = text::Trim(params::MultiAxisParamTable.At(0, 0, 0));
        const std::string edited = before == "0005" ? "0006" : "0005";
        params::MultiAxisParamTable.At(0, 0, 0) = edited;
        params::MltParamChanged = true;
        app::ParamsEdited = true;
        params::ParamWriteBusy = c.writeBusy;
        ui.Clear();
        for (int a : c.answers) ui.PushButton(a);
        if (c.byCloseBox) {
            window->Unload(forms::vbFormControlMenu);
        } else {
            window->Command2[0]->PerformClick();
        }
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm") == nullptr, c.closed);
        params::ParamWriteBusy = false;
        params::MultiAxisParamTable.At(0, 0, 0) = "";
        ASSERT_EQ(params::SelectParamWordTable(position), -1);
        ASSERT_EQ(params::LoadStationParams(1), -1);
        EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(0, 0, 0)), c.saved ? edited : before);
        app::HostToolKind = 0;
        if (c.closed) {
            EXPECT_FALSE(app::ParamsEdited);
            EXPECT_EQ(app::HostEditWindowCount, 0);
        }
    }
}

TEST_F(HostMultiAxisWalkTest, ASharedFileCutShortKeepsTheWindowAndItsFlags) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    params::MultiAxisParamTable.At(0, 0, 0) = "0005";
    params::MltParamChanged = true;
    app::ParamsEdited = true;
    // The file ends within station 2's block.
    std::filesystem::resize_file(host.parameterFile, 480 + 100);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    window->Command2[0]->PerformClick();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "0307");
    EXPECT_EQ(shown[1], "0012");
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), window);
    EXPECT_TRUE(params::MltParamChanged);
    EXPECT_TRUE(app::ParamsEdited);
    std::ifstream in(host.parameterFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 580u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x05);  // station 1's PA01, saved
}

TEST_F(HostMultiAxisWalkTest, OfflineTheTransfersAreOffAndALockedTabStays) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    ui.Clear();
    window->Command2[1]->PerformClick();  // Cancel closes
    ASSERT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    app::IsOnline = false;
    ui.Clear();
    ui.PushButton(1);
    main->submenu7_Click(MenuIndexTable[6][7]);
    window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    for (int i = 0; i <= 3; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
    EXPECT_TRUE(window->Command1[4]->Enabled());
    EXPECT_TRUE(window->Command2[0]->Enabled());
    // A second activation does not tell again.
    ui.Clear();
    main->Activate();
    window->Activate();
    EXPECT_TRUE(Shown().empty());

    // A rejected cell entry holds the tab.
    window->TabLocked = true;
    window->TabStrip1->SetTab(2);
    EXPECT_EQ(window->SelectedTab(), 1);
    window->TabLocked = false;
    window->TabStrip1->SetTab(2);
    EXPECT_EQ(window->SelectedTab(), 3);
    EXPECT_EQ(window->CurrentTab, 3);
}

TEST_F(HostMultiAxisWalkTest, WithoutAxesOnlyCancelCloses) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    window->Command2[1]->PerformClick();
    ASSERT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    app::HostStationList.assign(app::HostStationList.size(), "");
    ui.Clear();
    main->submenu7_Click(MenuIndexTable[6][7]);
    window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(window->VSFlexGrid1->Cols(), 5);
    EXPECT_FALSE(window->Command1[4]->Enabled());
    EXPECT_FALSE(window->Command1[5]->Enabled());
    EXPECT_FALSE(window->Command2[0]->Enabled());
    EXPECT_FALSE(window->TabStrip1->Enabled());
    EXPECT_TRUE(window->Command2[1]->Enabled());
    window->Command2[1]->PerformClick();
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
}

// The window's own objects, one per station kind: opened at the first activation, each axis
// reached on its kind's object at its own address, closed when the link goes and opened again.
TEST_F(HostMultiAxisWalkTest, EachAxisIsReachedOnItsKindsOwnObject) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
    ASSERT_EQ(control->PokeStationParameter(1, 0, 2, u"0022"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);
    struct Case {
        int axis;
        const char* word;
    };
    for (const Case& c : {Case{1, "0022"}, Case{2, "0033"}}) {
        ASSERT_TRUE(window->SelectAxis(c.axis));
        ASSERT_NE(window->Stations.current.Get(), nullptr);
        // Station 2 is of type 22 (kind 2), station 3 of type 21/1 (kind 3).
        EXPECT_EQ(window->Stations.current.Get(), window->Stations.Kind(c.axis == 1 ? 2 : 3).Peek());
        std::vector<std::string> words;
        LONG raw = 0;
        EXPECT_EQ(comm::ReadParameterMT(0, {2}, words, 1, raw, window->Stations.current), -1);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0], c.word);
    }
    // No special set on the axis: the type check passes without asking the amplifier.
    std::int16_t flag = 7;
    EXPECT_TRUE(window->GetAmpTypeSp(flag));
    EXPECT_EQ(flag, -1);

    window->CloseTsParaMlt();
    EXPECT_EQ(window->Stations.current.Get(), nullptr);
    window->OpenTsParaMlt();
    ASSERT_TRUE(window->SelectAxis(1));
    std::vector<std::string> words;
    LONG raw = 0;
    EXPECT_EQ(comm::ReadParameterMT(0, {2}, words, 1, raw, window->Stations.current), -1);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
}

TEST_F(HostMultiAxisWalkTest, ReadAllReplacesTheAxisValuesFromItsAmplifier) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(0, 0, 2, u"0011"), S_OK);
    const std::string station1 = params::MultiAxisParamTable.At(0, 0, 1);
    std::string expected;
    std::int32_t format = 0;
    std::int16_t position = 2;
    ASSERT_EQ(params::SelectParamWordTable(position), -1);
    ASSERT_EQ(params::WordToParamText(0, 2, "0033", expected, format), -1);
    ASSERT_NE(text::Trim(params::MultiAxisParamTable.At(2, 0, 1)), expected);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    grid.SetCol(7);
    ui.Clear();
    window->Command1[3]->PerformClick();
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(2, 0, 1)), expected);
    EXPECT_EQ(grid.TextMatrix(2, 7), expected);
    // Only the axis read changes.
    EXPECT_EQ(params::MultiAxisParamTable.At(0, 0, 1), station1);
    EXPECT_TRUE(params::MltParamChanged);
    EXPECT_TRUE(app::ParamsEdited);
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
    EXPECT_EQ(app::StationBlockSettings[2], text::Trim(params::MultiAxisParamTable.At(2, 0, 18)));

    // A link that drops during the read: the axis keeps its values, the transfers go off.
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0044"), S_OK);
    ASSERT_EQ(control->DropLink(), S_OK);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    window->Command1[3]->PerformClick();
    EXPECT_FALSE(Shown().empty());
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(2, 0, 1)), expected);
    for (int i = 0; i <= 3; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
    EXPECT_TRUE(window->Command1[4]->Enabled());
}

TEST_F(HostMultiAxisWalkTest, VerifyListsTheParametersThatDifferFromTheAmplifier) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    grid.SetCol(7);
    // Read first, so that the grid holds what the amplifier holds.
    ui.Clear();
    window->Command1[3]->PerformClick();
    ASSERT_TRUE(Shown().empty()) << Shown()[0];
    ui.PushButton(1);
    window->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0020"});

    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(0, 0, 2, u"0011"), S_OK);  // another station's
    params::MultiAxisParamTable.At(2, 0, 2) = "---";                   // passed over
    ui.Clear();
    ui.PushButton(1);
    window->Command1[2]->PerformClick();
    ASSERT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_NE(ui.Requests()[0].text.find("PA02 "), std::string::npos) << ui.Requests()[0].text;
    EXPECT_EQ(ui.Requests()[0].text.find("PA03 "), std::string::npos) << ui.Requests()[0].text;
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
}

}  // namespace
