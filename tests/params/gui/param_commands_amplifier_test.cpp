// The window's transfer buttons against the simulated amplifier (type 20) through the automation
// server: read all into the list, write an edited value, verify, the initial values, and what the
// buttons do once the link is gone.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

// Tabs of the type-20 model: 2 is group PA, 3 group PB.
constexpr int kTabPA = 2;
constexpr int kTabPB = 3;

class ParamCommandsAmplifierTest : public test::CommFixture {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        // Manual tuning: the gains written here stay as written (no auto tuning replaces them).
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
        app::ResetModelTables();
        app::ResetParamTableState();
        ResetParamTables();
        ResetParamDefinitions();
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::ParamDefFile = "PrmDef20.dat";
        app::DefaultBlockSetting = "000B";
        app::ResetScreenTextService();
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        LoadGroupsAndBlocks();
    }
    void TearDown() override {
        if (window && window->IsLoaded()) {
            WindowBusyFlags[0] = false;
            window->Unload();
        }
        window.reset();
        text::ResetDecimalSymbolState();
        ResetParamTables();
        app::ResetParamTableState();
        CommFixture::TearDown();
    }

    // The model's group and block files, read by the model-table loader's own reader.
    void LoadGroupsAndBlocks() {
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::ReadParameterIndex(1);
        ASSERT_EQ(app::ParamGroupCount, 6);
    }

    paramet_frm& Open() {
        window = std::make_unique<paramet_frm>();
        window->Show();
        return *window;
    }
    void SelectTab(int t) { window->TabStrip1->SetTab(t - 1); }
    void Click(int index) { window->Command1[static_cast<std::size_t>(index)]->PerformClick(); }
    // Message-box answers in order; OK for every box after them.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 40; ++i) ui.PushButton(app::kButtonOk);
    }
    // Types a value into the list editor on a row of a group tab, as a person does.
    void Edit(int tab, int row, const std::string& value) {
        SelectTab(tab);
        window->MSFlexGrid1->SetRow(row);
        window->MSFlexGrid1_Click();
        window->Text1->SetText(value);
        bool cancel = false;
        window->Text1_Validate(cancel);
        ASSERT_FALSE(cancel) << value;
    }
    std::string Shown(int tab, int row, int col = 3) {
        SelectTab(tab);
        return window->MSFlexGrid1->TextMatrix(row, col);
    }
    std::vector<bool> Buttons() const {
        std::vector<bool> enabled;
        for (int i = 0; i <= 4; ++i) enabled.push_back(window->Command1[static_cast<std::size_t>(i)]->Enabled());
        return enabled;
    }
    std::string Amplifier(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return value;
    }
    using CommFixture::Shown;

    std::unique_ptr<paramet_frm> window;
};

const std::vector<bool> kAllButtons{true, true, true, true, true};
const std::vector<bool> kOnlyInitialValues{false, false, false, false, true};

TEST_F(ParamCommandsAmplifierTest, ReadAllFillsTheListFromTheAmplifierAndDropsTheFileName) {
    ASSERT_EQ(control->PokeParameter(0, 9, u"30"), S_OK);  // PA09
    ASSERT_EQ(control->PokeParameter(1, 7, u"44"), S_OK);  // PB07
    Open();
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, true, true}));
    window->SetCaption(window->Caption() + "   old.prm");
    app::SelectedFilePath = "/tmp/old.prm";
    SelectTab(kTabPA);

    Answers({});
    Click(3);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(text::Trim(window->MSFlexGrid1->TextMatrix(9, 0)), "PA09");
    EXPECT_EQ(window->MSFlexGrid1->TextMatrix(9, 3), "30");
    EXPECT_EQ(window->MSFlexGrid1->TextMatrix(9, 5), "1-32");
    EXPECT_EQ(Shown(kTabPB, 7), "44");
    EXPECT_EQ(window->Caption(), "Parameter Setting ");
    EXPECT_EQ(app::SelectedFilePath, "");
    EXPECT_EQ(Buttons(), kAllButtons);
    EXPECT_FALSE(window->ReadBusy);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    EXPECT_EQ(window->Label16[1]->Caption(), TableModelName);
}

TEST_F(ParamCommandsAmplifierTest, BasicTabShowsWhatReadAllBroughtAndLaterEdits) {
    ASSERT_EQ(control->PokeParameter(0, 9, u"30"), S_OK);    // PA09: response level 30
    ASSERT_EQ(control->PokeParameter(0, 2, u"0003"), S_OK);  // PA02: regenerative option code 03
    Open();
    EXPECT_FALSE(window->Combo3->Enabled());  // nothing read yet
    Answers({});
    Click(3);  // read all with the basic tab in front
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_TRUE(window->Combo3->Enabled());
    EXPECT_EQ(window->Combo3->ItemData(window->Combo3->ListIndex()), 3);
    EXPECT_EQ(window->Combo7[1]->Text(), "30");
    EXPECT_EQ(window->Text8->Text(), text::Trim(Shown(kTabPA, 10)));

    Edit(kTabPA, 9, "25");
    SelectTab(1);
    EXPECT_EQ(window->Combo7[1]->Text(), "25");
    Edit(kTabPA, 2, "0077");  // a code the list does not carry
    SelectTab(1);
    EXPECT_FALSE(window->Combo3->Enabled());
    EXPECT_EQ(window->Combo3->ListIndex(), 0);
}

TEST_F(ParamCommandsAmplifierTest, EditedValueReachesTheAmplifierAndSurvivesAReadAll) {
    Open();
    Click(3);
    EXPECT_EQ(window->Caption(), "Parameter Setting");  // no file name: the caption stays whole
    struct Case {
        int button;
        int tab;
        int row;
        std::string group;
        std::string value;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {1, kTabPA, 9, "0", "25", {"0022"}},          // write the selected parameter
        {0, kTabPB, 7, "1", "40", {"0064", "0021"}},  // write all
    };
    for (const Case& c : cases) {
        Edit(c.tab, c.row, c.value);
        Answers({});
        Click(c.button);
        EXPECT_EQ(Shown(), c.messages) << c.button;
        EXPECT_EQ(Amplifier(c.group, std::to_string(c.row)), c.value) << c.button;
        EXPECT_EQ(Buttons(), kAllButtons) << c.button;
        EXPECT_FALSE(WindowBusyFlags[0]);
    }

    // A fresh read shows what the amplifier now holds.
    app::ParamTable[9][1].Value = "1         ";
    Click(3);
    EXPECT_EQ(Shown(kTabPA, 9), "25");
    EXPECT_EQ(Shown(kTabPB, 7), "40");
}

// The basic-settings page opens with no editor holding the focus: Write single has nothing to
// write, says so, and neither calls the amplifier nor takes the program offline.
TEST_F(ParamCommandsAmplifierTest, WriteSingleOnTheBasicPageWithoutAnEditorOnlySaysSo) {
    Open();
    Click(3);
    ASSERT_EQ(Buttons(), kAllButtons);
    SelectTab(1);
    ASSERT_EQ(control->ResetCounts(), S_OK);
    Answers({});
    Click(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0009"});
    EXPECT_EQ(Calls(u"Parameter_SetData2") + Calls(u"Parameter_Write2") + Calls(u"System_GetAmplifierType"), 0);
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(comm::CurrentComm.Get(), comm::OnlineComm.Peek());
    EXPECT_EQ(Buttons(), kAllButtons);
}

// On the basic page the write button validates the editor that has the focus first: tabbing from
// an edited INP into the regenerative option and writing sends PA02's own value; the torque
// limits travel together.
TEST_F(ParamCommandsAmplifierTest, WriteSingleOnTheBasicPageSendsTheFocusedEditorsValue) {
    Open();
    Click(3);
    SelectTab(1);
    QApplication::setActiveWindow(window->Window()->window());
    const std::string pa02 = Amplifier("0", "2"), pa10 = Amplifier("0", "10");
    ASSERT_NE(pa10, "250");
    window->Text8->SetFocus();
    window->Text8->SetText("250");
    window->Combo3->SetFocus();  // Text8 loses the focus: its entry is checked and stored
    ASSERT_TRUE(window->Combo3->Widget()->hasFocus());
    EXPECT_EQ(text::Trim(app::ParamTable[10][1].Value), "250");
    Answers({});
    Click(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0022"});
    EXPECT_EQ(Amplifier("0", "2"), pa02);
    EXPECT_EQ(Amplifier("0", "10"), pa10);  // INP is written by its own editor's write

    window->Text9[0]->SetFocus();
    window->Text9[0]->SetText("60");
    window->Text9[1]->SetText("70");
    Answers({});
    Click(1);
    EXPECT_EQ(Amplifier("0", "11"), "60.0");
    EXPECT_EQ(Amplifier("0", "12"), "70.0");
}

TEST_F(ParamCommandsAmplifierTest, VerifyListsWhatChangedBehindTheProgramsBack) {
    Open();
    Click(3);
    Answers({});
    Click(2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0020"});

    ASSERT_EQ(control->PokeParameter(1, 7, u"44"), S_OK);  // PB07
    Answers({});
    Click(2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_EQ(Detail(0, "0010"), "PB07 ");
    EXPECT_NE(Shown(kTabPB, 7), "44");
    EXPECT_EQ(Buttons(), kAllButtons);
}

TEST_F(ParamCommandsAmplifierTest, InitialValuesReplaceTheListOnlyWhenConfirmed) {
    ASSERT_EQ(control->PokeParameter(0, 9, u"30"), S_OK);
    Open();
    SelectTab(kTabPA);
    Click(3);

    Answers({app::kButtonCancel});
    Click(4);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0040"});
    EXPECT_EQ(window->MSFlexGrid1->TextMatrix(9, 3), "30");

    window->SetCaption(window->Caption() + "   old.prm");
    Answers({app::kButtonOk});
    Click(4);
    EXPECT_EQ(window->MSFlexGrid1->TextMatrix(9, 3), "16");
    EXPECT_EQ(window->Caption(), "Parameter Setting ");
    EXPECT_FALSE(window->Label16[0]->Visible());
    EXPECT_EQ(window->Label16[1]->Caption(), "");
    EXPECT_EQ(Amplifier("0", "9"), "30");  // nothing written
}

TEST_F(ParamCommandsAmplifierTest, AfterTheLinkIsLostTheTransfersOnlyTellSo) {
    Open();
    Click(3);
    Edit(kTabPA, 9, "31");
    ASSERT_EQ(control->DropLink(), S_OK);

    // The failed read keeps the list; only the initial values stay usable.
    Answers({});
    Click(3);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "0221");
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(Shown(kTabPA, 9), "31");
    EXPECT_EQ(Buttons(), kOnlyInitialValues);

    // Any transfer the handler is asked for now says the program is offline and reaches no
    // amplifier.
    const LONG calls = Calls(u"System_GetAmplifierType");
    for (int index : {0, 1, 2, 3}) {
        window->BtnEnable(-1);
        Answers({});
        window->Command1_Click(index);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0221"}) << index;
        EXPECT_EQ(Buttons(), kOnlyInitialValues) << index;
    }
    EXPECT_EQ(Calls(u"System_GetAmplifierType"), calls);
}

// The buttons go ahead for the amplifier of the selected type and refuse another series.
TEST_F(ParamCommandsAmplifierTest, AnotherSeriesIsRefusedWith9738) {
    // Verify, write all (after its question), read all; each in a window that read the amplifier
    // of the selected type first.
    const std::pair<int, std::vector<std::string>> clicks[] = {{2, {"9738"}}, {0, {"0064", "9738"}}, {3, {"9738"}}};
    for (const auto& [index, shown] : clicks) {
        SCOPED_TRACE(index);
        if (window) window->Unload();
        app::AmplifierType = 20;
        Open();
        SelectTab(kTabPA);
        Answers({});
        Click(3);  // type 20 and "VX-RJ-40A": it goes ahead
        EXPECT_TRUE(ui.Requests().empty());
        ASSERT_TRUE(window->Command1[static_cast<std::size_t>(index)]->Enabled());

        app::AmplifierType = 21;  // the saved type names another series than the amplifier's
        Answers({});
        Click(index);
        EXPECT_EQ(Shown(), shown);
    }
    EXPECT_EQ(Amplifier("0", "9"), "16");  // nothing written
}

}  // namespace
}  // namespace twr::params
