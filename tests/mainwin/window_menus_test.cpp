// The window menus through their real handlers: stand-in windows registered in the window
// factory record being loaded, activated and unloaded; the main window loads the generated data
// folder of the type-20 model and talks to the simulated amplifier through the automation server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/direct_serial.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "main_window_fixture.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

std::vector<std::string> eventLog;

// A feature window this build does not have yet, standing in for it: it records its load,
// activation and unload; a load error number makes its load fail.
class MenuStandIn final : public forms::Form {
public:
    explicit MenuStandIn(const std::string& name, int loadError = 0)
        : Form(name, forms::FormKind::MdiChild), loadError_(loadError) {
        if (name == "robust_frm") option_ = std::make_unique<forms::OptionButton>(*this, "Option1", 0);
    }
    forms::OptionButton* Option() { return option_.get(); }

protected:
    void Form_Load() override {
        eventLog.push_back("load " + Name());
        if (loadError_ != 0) vb::RaiseVbError(loadError_);
    }
    void Form_Activate() override { eventLog.push_back("focus " + Name()); }
    void Form_Unload(int&) override { eventLog.push_back("unload " + Name()); }

private:
    int loadError_;
    std::unique_ptr<forms::OptionButton> option_;
};

void RegisterStandIn(const std::string& name, int loadError = 0) {
    forms::RegisterFormType(name, [name, loadError] { return std::make_unique<MenuStandIn>(name, loadError); });
}

class WindowMenusTest : public test::MainWindowFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        eventLog.clear();
        PrepareMainWindow();
        // The folders the main window needs wired, in layer order.
        project::Wire();
        tuning::Wire();
        simulation::Wire();
        Wire();
        ShowMainWindow();
        ASSERT_EQ(app::TuningParamTable.size(), 42u);
        eventLog.clear();
    }
    // The item index of a function (column, row of the menu table).
    static int Item(int column, int row) { return MenuIndexTable[column][row]; }
    void Poke(int group, int number, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(group, number, value.c_str()), S_OK);
    }
    // Closes the feature windows, the main window staying.
    static void CloseFeatureWindows() {
        for (forms::Form* form : forms::LoadedForms()) {
            if (form->Name() != "mdimain_frm") form->Unload();
        }
    }
    std::string Active() const {
        forms::Form* active = forms::ActiveForm();
        return active ? active->Name() : "";
    }

    test::QtApp qt;
};

TEST_F(WindowMenusTest, AnIndexWithoutAFunctionDoesNothing) {
    window->submenu4_Click(7);
    window->submenu5_Click(5);
    EXPECT_TRUE(eventLog.empty());
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(WindowMenusTest, PlainItemsOpenTheirWindowOnceAndBringItForward) {
    RegisterStandIn("alarmhis_frm");
    window->submenu5_Click(Item(4, 1));
    window->submenu5_Click(Item(4, 1));
    EXPECT_EQ(eventLog, (std::vector<std::string>{"load alarmhis_frm", "focus alarmhis_frm"}));
    // A window this build does not have: the notice names the item and the window.
    ui.PushButton(1);
    window->submenu10_Click(Item(10, 1));
    ASSERT_EQ(Shown(), std::vector<std::string>{"9900"});
    EXPECT_EQ(Detail(0, "9900"), "Program data (prgope2_frm)");
}

TEST_F(WindowMenusTest, GraphItems) {
    RegisterStandIn("graph2_frm");
    // Host-start mode 2: the graph open for a single axis refuses the multi-axis graph.
    app::HostStartMode = 2;
    window->submenu4_Click(Item(3, 3));
    ASSERT_FALSE(app::GraphMultiAxisRequest);
    eventLog.clear();
    ui.PushButton(1);
    window->submenu4_Click(Item(3, 5));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0328"});
    EXPECT_EQ(Active(), "graph2_frm");
    EXPECT_FALSE(app::GraphMultiAxisRequest);
    // A loaded but disabled graph window: the graph item does nothing.
    forms::FindLoadedForm("graph2_frm")->SetEnabled(false);
    eventLog.clear();
    window->submenu4_Click(Item(3, 3));
    EXPECT_TRUE(eventLog.empty());
    // Host-start mode 0: the multi-axis item sets the flag and brings the window forward.
    app::HostStartMode = 0;
    forms::FindLoadedForm("graph2_frm")->SetEnabled(true);
    window->submenu4_Click(Item(3, 5));
    EXPECT_TRUE(app::GraphMultiAxisRequest);
}

// The graph window itself, opened from the Monitor menu: the analyzer's item and toolbar button
// are locked while it is loaded and unlocked when it closes; opening it again gives the same idle
// window.
TEST_F(WindowMenusTest, GraphWindowLocksTheAnalyzerWhileOpen) {
    graph::RegisterGraphWindows();
    graph::InitRememberedGraphSettings();
    app::LoadCommonTexts();
    forms::MenuItem* analyzer = window->SubMenu(9, Item(8, 0));
    ASSERT_NE(analyzer, nullptr);
    ASSERT_TRUE(analyzer->Enabled());
    for (int round = 0; round < 2; ++round) {
        window->submenu4_Click(Item(3, 3));
        auto* graph = dynamic_cast<graph::graph2_frm*>(forms::FindLoadedForm("graph2_frm"));
        ASSERT_NE(graph, nullptr);
        EXPECT_TRUE(graph->SetupComplete());
        EXPECT_EQ(graph->Caption(), "Graph");
        EXPECT_TRUE(graph->BtnStart->Enabled());  // online
        EXPECT_FALSE(analyzer->Enabled());
        EXPECT_FALSE(window->ButtonEnabled(18));
        EXPECT_TRUE(graph::Graph2InUse);
        if (round == 1) {
            // Tune opens the tuning pane beside the graph.
            ui.PushButton(1);
            graph->BtnTune_Click();
            EXPECT_NE(forms::FindLoadedForm("graph2Tune_frm"), nullptr);
            EXPECT_EQ(Shown(), std::vector<std::string>{});
            ui.Clear();
        }
        graph->Unload();
        EXPECT_TRUE(analyzer->Enabled());
        EXPECT_TRUE(window->ButtonEnabled(18));
        EXPECT_FALSE(graph::Graph2InUse);
    }
}

// The number of pages of a PDF file.
int PdfPages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// File > Print with the graph window in front prints its page on the chosen printer (a PDF file);
// a print that fails is reported with its printer message and leaves no print page behind.
TEST_F(WindowMenusTest, FilePrintPrintsTheGraphPage) {
    graph::RegisterGraphWindows();
    graph::RegisterGraphWindowPrint();
    graph::InitRememberedGraphSettings();
    app::LoadCommonTexts();
    window->submenu4_Click(Item(3, 3));
    auto* graph = dynamic_cast<graph::graph2_frm*>(forms::FindLoadedForm("graph2_frm"));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(window->ActiveChildName(), "graph2_frm");
    constexpr int kPrint = 10;
    forms::PrinterSettings pdf;
    pdf.outputFile = (tempDir / "graph page.pdf").string();
    ui.PushPrinter(pdf);
    window->submenu1_Click(kPrint);
    EXPECT_TRUE(Shown().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf.outputFile));
    EXPECT_EQ(PdfPages(pdf.outputFile), 1);
    EXPECT_EQ(graph->PrintPage().Page(), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("graph2Print_frm"), nullptr);

    ui.Clear();
    forms::PrinterSettings unwritable;
    unwritable.outputFile = (tempDir / "graph page.pdf" / "x.pdf").string();
    ui.PushPrinter(unwritable);
    ui.PushButton(1);
    window->submenu1_Click(kPrint);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0284"});
    EXPECT_EQ(graph->PrintPage().Page(), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("graph2Print_frm"), nullptr);
    // The next print is complete.
    ui.Clear();
    std::filesystem::remove(pdf.outputFile);
    ui.PushPrinter(pdf);
    window->submenu1_Click(kPrint);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(PdfPages(pdf.outputFile), 1);
}

TEST_F(WindowMenusTest, ParameterSettingOpensTheTabOfTheBlockSetting) {
    params::RegisterWindows();
    app::IsOnline = false;
    struct Case {
        const char* block;
        int tab;
    };
    // The block page follows the basic page and the six group pages.
    for (const Case& c :
         {Case{"000B", 1}, Case{"000A", app::ParamGroupCount + 2}, Case{"00A", app::ParamGroupCount + 2}}) {
        SCOPED_TRACE(c.block);
        params::CurrentBlockValue = c.block;
        for (int i = 0; i < 3; ++i) ui.PushButton(1);  // the window's own offline notice
        window->submenu7_Click(Item(6, 0));
        auto* parameters = dynamic_cast<params::paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
        ASSERT_NE(parameters, nullptr);
        EXPECT_EQ(parameters->SelectedTab(), c.tab);
    }
    const auto shown = Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "0039"), 0);
}

TEST_F(WindowMenusTest, DeviceSettingByTypeAndBlock) {
    RegisterStandIn("DidoDevSet_frm");
    RegisterStandIn("DidoDevLst_frm");
    // Type 20 online with the block setting that does not allow it: "0171", no window.
    Poke(0, 19, u"000A");
    ui.PushButton(1);
    window->submenu7_Click(Item(6, 1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0171"});
    EXPECT_TRUE(eventLog.empty());
    EXPECT_FALSE(app::DevSetClosed);
    // Accepted: both windows, the settings window focused last.
    Poke(0, 19, u"000C");
    window->submenu7_Click(Item(6, 1));
    EXPECT_EQ(Active(), "DidoDevSet_frm");
    ASSERT_NE(forms::FindLoadedForm("DidoDevLst_frm"), nullptr);
    // Type 12: the flag only; type 22: nothing at all.
    CloseFeatureWindows();
    eventLog.clear();
    app::AmplifierType = 12;
    app::DevSetClosed = true;
    window->submenu7_Click(Item(6, 1));
    EXPECT_FALSE(app::DevSetClosed);
    app::AmplifierType = 22;
    app::DevSetClosed = true;
    window->submenu7_Click(Item(6, 1));
    EXPECT_TRUE(app::DevSetClosed);
    EXPECT_TRUE(eventLog.empty());
}

TEST_F(WindowMenusTest, DeviceSettingWithoutTheListWindowOpensTheBoardAndNamesTheListWindow) {
    RegisterStandIn("DidoDevSet_frm");
    Poke(0, 19, u"000C");
    ui.PushButton(1);
    window->submenu7_Click(Item(6, 1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9900"});
    EXPECT_NE(ui.Requests().back().text.find("DidoDevLst_frm"), std::string::npos) << ui.Requests().back().text;
    EXPECT_NE(forms::FindLoadedForm("DidoDevSet_frm"), nullptr);
}

TEST_F(WindowMenusTest, AmplifierDiagnosisWhileARunIsOpen) {
    RegisterStandIn("AmpChkRun_frm");
    RegisterStandIn("AmpChk_frm");
    forms::FormInstance("AmpChkRun_frm")->Show();
    ui.PushButton(1);
    window->submenu6_Click(Item(5, 6));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9712"});
    EXPECT_EQ(Active(), "AmpChkRun_frm");
    EXPECT_EQ(forms::FindLoadedForm("AmpChk_frm"), nullptr);
}

TEST_F(WindowMenusTest, GainSearchAndRobustWizardRefuseWhileTheirWindowsAreOpen) {
    RegisterStandIn("prgope_frm");
    RegisterStandIn("gain_frm");
    RegisterStandIn("gainsearchwiz1_frm");
    RegisterStandIn("robust_frm");
    RegisterStandIn("robustwiz_frm");
    forms::FormInstance("prgope_frm")->Show();
    ui.PushButton(1);
    window->submenu9_Click(Item(8, 1));
    EXPECT_EQ(Shown().back(), "0318");
    forms::FindLoadedForm("prgope_frm")->Unload();
    // The window named last is closed: the wizard's first page is asked for.
    tuning::GainSearchWindowName = "gain_frm";
    tuning::GainRunCloseRequest = true;
    window->submenu9_Click(Item(8, 1));
    EXPECT_NE(forms::FindLoadedForm("gainsearchwiz1_frm"), nullptr);
    EXPECT_FALSE(tuning::GainRunCloseRequest);
    // ... and open: "0158", that window forward.
    forms::FormInstance("gain_frm")->Show();
    window->Activate();
    ui.PushButton(1);
    window->submenu9_Click(Item(8, 1));
    EXPECT_EQ(Shown().back(), "0158");
    EXPECT_EQ(Active(), "gain_frm");
    // The robust wizard while a robust-compensation window is open.
    tuning::RobustWindowName = "robust_frm";
    forms::FormInstance("robust_frm")->Show();
    ui.PushButton(1);
    window->submenu9_Click(Item(8, 3));
    EXPECT_EQ(Shown().back(), "9734");
    EXPECT_EQ(forms::FindLoadedForm("robustwiz_frm"), nullptr);
}

TEST_F(WindowMenusTest, AnalyzerRefusedWhileTheRobustWindowUsesIt) {
    RegisterStandIn("robust_frm");
    RegisterStandIn("macana_frm");
    auto* robust = dynamic_cast<MenuStandIn*>(forms::FormInstance("robust_frm"));
    robust->Show();
    robust->Option()->SetValue(true);
    ui.PushButton(1);
    window->submenu9_Click(Item(8, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0336"});
    EXPECT_EQ(forms::FindLoadedForm("macana_frm"), nullptr);
    robust->Option()->SetValue(false);
    window->submenu9_Click(Item(8, 0));
    EXPECT_NE(forms::FindLoadedForm("macana_frm"), nullptr);
}

TEST_F(WindowMenusTest, TestWindowsThatFailToOpenAreReported) {
    RegisterStandIn("jogope_frm", 68);
    RegisterStandIn("posope_frm", 5);
    RegisterStandIn("motor_frm");
    ui.PushButton(1);
    window->submenu8_Click(Item(7, 0));
    EXPECT_EQ(Shown().back(), "0003");
    ui.PushButton(1);
    window->submenu8_Click(Item(7, 1));
    EXPECT_EQ(Shown().back(), "0039");
    EXPECT_EQ(Detail(ui.Requests().size() - 1, "0039"), "5");
    // The menu stays usable.
    window->submenu8_Click(Item(7, 2));
    EXPECT_EQ(Active(), "motor_frm");
}

TEST_F(WindowMenusTest, TuningOpensTheWindowOfTheAmplifiersTuningMode) {
    RegisterStandIn("TunAuto_frm");
    RegisterStandIn("TunMnul_frm");
    // The generated lists: row 1 PA19, row 2 PA08, row 24 PA01, row 41 a readable parameter.
    EXPECT_EQ(app::TuningParamTable[1][5], "PA19");
    EXPECT_EQ(app::TuningParamTable[2][5], "PA08");
    EXPECT_EQ(app::TuningParamTable[24][5], "PA01");
    struct Case {
        const char* name;
        bool online;
        const char* mode;   // PA08 on the amplifier
        const char* block;  // PA19
        bool autoOpen;      // the auto window is open before
        std::vector<std::string> messages;
        const char* window;  // the window open afterwards ("" none)
        std::int16_t windowMode;
    };
    const Case cases[] = {
        {"auto", 1, "0001", "000B", false, {}, "TunAuto_frm", 1},
        {"auto 2", 1, "0002", "000B", false, {}, "TunAuto_frm", 2},
        {"manual closes auto", 1, "0003", "000B", true, {}, "TunMnul_frm", 3},
        {"off", 1, "0000", "000B", true, {"0258"}, "", 0},
        {"other digit", 1, "0004", "000B", false, {}, "", 0},
        {"refused block", 1, "0003", "000A", false, {"0171"}, "", 0},
        {"offline: the initial value", 0, "0003", "000A", false, {}, "TunAuto_frm", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseFeatureWindows();
        ui.Clear();
        for (std::size_t i = 0; i < c.messages.size(); ++i) ui.PushButton(1);
        tuning::TuningWindowMode = 0;
        if (c.autoOpen) {
            forms::FormInstance("TunAuto_frm")->Show();
            tuning::TuningWindowMode = 1;
        }
        app::IsOnline = c.online;
        Poke(0, 8, std::u16string(c.mode, c.mode + 4));
        Poke(0, 19, std::u16string(c.block, c.block + 4));
        const LONG readsBefore = Calls(u"Parameter_GetData2");
        window->submenu7_Click(Item(6, 2));
        EXPECT_EQ(Shown(), c.messages);
        const bool autoLoaded = forms::FindLoadedForm("TunAuto_frm") != nullptr;
        const bool manualLoaded = forms::FindLoadedForm("TunMnul_frm") != nullptr;
        EXPECT_EQ(autoLoaded, std::string(c.window) == "TunAuto_frm");
        EXPECT_EQ(manualLoaded, std::string(c.window) == "TunMnul_frm");
        EXPECT_EQ(tuning::TuningWindowMode, c.windowMode);
        if (std::string(c.name) == "refused block") {
            EXPECT_EQ(Calls(u"Parameter_GetData2"), readsBefore + 1);
        }
    }
    EXPECT_EQ(tuning::TuningModeCodes.Manual2, 3);
}

TEST_F(WindowMenusTest, EveryRunOfTheStartUpForgetsTheOpenTuningWindow) {
    tuning::TuningWindowMode = 3;
    ASSERT_FALSE(app::Hooks().resetWindowState.empty());
    app::Hooks().resetWindowState.Run("resetWindowState", false);
    EXPECT_EQ(tuning::TuningWindowMode, 0);
}

TEST_F(WindowMenusTest, TuningReportsAFailedRead) {
    RegisterStandIn("TunAuto_frm");
    ASSERT_EQ(control->DropLink(), S_OK);
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    window->submenu7_Click(Item(6, 2));
    EXPECT_FALSE(ui.Requests().empty());
    EXPECT_EQ(forms::FindLoadedForm("TunAuto_frm"), nullptr);
}

TEST_F(WindowMenusTest, TuningOfTheOlderTypesOverTheDirectSerialLink) {
    RegisterStandIn("TunAuto_frm");
    RegisterStandIn("TunMnul_frm");
    // The older types' list: numbers only.
    app::TuningParamTable.assign(42, app::ParamListRow{});
    app::TuningParamTable[1][1] = "19";
    app::TuningParamTable[2][1] = "8";
    app::TuningParamTable[24][1] = "1";
    struct Case {
        std::int16_t type;
        const char* block;
        const char* mode;
        std::vector<std::string> messages;
        const char* window;
    };
    const Case cases[] = {
        {11, "000E", "0002", {}, ""},  // Manual2 of types 11 and 13: nothing at all
        {11, "0010", "0004", {}, "TunMnul_frm"},
        {12, "0010", "0100", {"0076"}, ""},       // a block setting these types do not accept
        {12, "000F", "0100", {}, "TunAuto_frm"},  // the digit stands at position 2
        {14, "", "0100", {}, ""},                 // no answer on the link
        {15, "000E", "0000", {"0123"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.block + " " + c.mode);
        CloseFeatureWindows();
        ui.Clear();
        for (std::size_t i = 0; i < c.messages.size(); ++i) ui.PushButton(1);
        app::AmplifierType = c.type;
        tuning::TuningModeDigitPos = (c.type == 11 || c.type == 13) ? 4 : 2;
        std::vector<std::string> asked;
        comm::DirectSerialLink().transfer = [&](const std::string& command, const std::string& data) -> std::string {
            asked.push_back(command + data);
            if (data == "13") return c.block;
            if (data == "08") return c.mode;
            return "0005";
        };
        window->submenu7_Click(Item(6, 2));
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(forms::FindLoadedForm("TunAuto_frm") != nullptr, std::string(c.window) == "TunAuto_frm");
        EXPECT_EQ(forms::FindLoadedForm("TunMnul_frm") != nullptr, std::string(c.window) == "TunMnul_frm");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), "0513");
    }
}

TEST_F(WindowMenusTest, FullyClosedLoopNeedsItsBlockSettingOnline) {
    RegisterStandIn("closedfc_frm");
    RegisterStandIn("closedre_frm");
    Poke(0, 19, u"000B");
    ui.PushButton(1);
    window->submenu6_Click(Item(5, 5));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0171"});
    EXPECT_EQ(Detail(0, "0171"), "000F");
    EXPECT_EQ(forms::FindLoadedForm("closedfc_frm"), nullptr);
    // A failed read refuses as well.
    ASSERT_EQ(control->DropLink(), S_OK);
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    window->submenu6_Click(Item(5, 5));
    EXPECT_EQ(forms::FindLoadedForm("closedfc_frm"), nullptr);
    // Offline the window opens without the check.
    app::IsOnline = false;
    window->submenu6_Click(Item(5, 5));
    window->submenu6_Click(Item(5, 8));
    EXPECT_NE(forms::FindLoadedForm("closedfc_frm"), nullptr);
    EXPECT_NE(forms::FindLoadedForm("closedre_frm"), nullptr);
}

class RecordingViewer final : public app::HelpViewer {
public:
    std::vector<std::int32_t> topics;
    bool ShowTopic(const std::string&, std::int32_t topic) override {
        topics.push_back(topic);
        return true;
    }
    void CloseAll(const std::string&) override {}
};

TEST_F(WindowMenusTest, ParameterListAndItsHelpTopicFollowTheStation) {
    // Help files for the older types 12 and 13.
    std::ofstream(dataDir / "syshelp.idx", std::ios::app | std::ios::binary)
        << "12 0 0   help12.htm          \r\n13 0 0   help13.htm          \r\n";
    RecordingViewer viewer;
    app::SetHelpViewer(&viewer);
    struct Case {
        std::int16_t type;
        const char* stationChar;
        std::int32_t topic;
    };
    for (const Case& c :
         {Case{12, "A", 401}, Case{12, "0", 402}, Case{13, "0", 402}, Case{13, "3", 401}, Case{20, "A", 400}}) {
        app::AmplifierType = c.type;
        app::StationChar = c.stationChar;
        window->submenu7_Click(Item(6, 4));
    }
    app::SetHelpViewer(nullptr);
    EXPECT_EQ(viewer.topics, (std::vector<std::int32_t>{401, 402, 402, 401, 400}));
    EXPECT_TRUE(ui.Requests().empty());
    // The parameter list of type 12 takes the station of the saved settings, read again.
    RegisterStandIn("paralist2_frm");
    ASSERT_TRUE(app::SaveSystemSettings({"12", "00", "00", "00", "01", "00", "07", "00", "00", "00", "00"}));
    app::AmplifierType = 12;
    window->submenu7_Click(Item(6, 3));
    EXPECT_EQ(app::ParamListStation, "7");
    EXPECT_NE(forms::FindLoadedForm("paralist2_frm"), nullptr);
    // Other types leave it as Main set it.
    app::ParamListStation = "-1";
    app::AmplifierType = 20;
    window->submenu7_Click(Item(6, 3));
    EXPECT_EQ(app::ParamListStation, "-1");
}

}  // namespace
