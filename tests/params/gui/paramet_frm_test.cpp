// The parameter setting window over a small model of five groups: tabs and their captions, the
// list and block pages, the list editor's entry rules, button and menu states, the close guards
// and the key chord that switches the range check off.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "params/gui/param_list_entry.h"
#include "params/gui/paramet_frm.h"
#include "params/hooks.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "support/host_image.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

class RecordingShell final : public app::MainShell {
public:
    std::vector<int> menuStates;
    // The second argument is dropped, so the tests compare state codes alone; back() is the state
    // in force.
    void SetMenuState(std::int16_t code, std::int16_t) override { menuStates.push_back(code); }
    void SetToolbarButton(std::int16_t, std::int16_t) override {}
    std::string Caption() const override { return {}; }
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    std::string ActiveChildName() const override { return {}; }
    std::vector<std::pair<int, int>> menuItems;
    // Stored as item first, then the switch: {8, -1} is item 8 switched on and {8, 0} the same
    // item switched off. The reference argument is left as the caller passed it.
    void SetMainMenuEnabled(std::int16_t item, std::int16_t on, std::int16_t&) override {
        menuItems.push_back({item, on});
    }
};

// Builds a table row whose value is padded with blanks to ten characters, the width the tests
// expect after a store: "5" becomes "5" and nine blanks. A longer value would be cut to ten.
app::ParamRecord Record(const std::string& symbol, const std::string& value, const std::string& range) {
    app::ParamRecord r;
    r.Symbol = symbol;
    r.Abbrev = "AB" + symbol;
    r.Name = "Name of " + symbol;
    r.Unit = "unit";
    r.Range = range;
    r.Value = value;
    r.Value.resize(10, ' ');
    return r;
}

// One record of a host word table: symbol, decimal flag, no decimals, unsigned.
std::string Word(const std::string& symbol, char decimal) {
    // The symbol is filled up to four characters so that the decimal flag stands at the same place
    // in each record, even for a shorter symbol.
    std::string r = symbol;
    r.resize(4, ' ');
    return r + " " + decimal + " 0 0 note      \r\n";
}

// The count is passed apart from the group list and nothing compares the two, so the caller keeps
// them in step. The list must fit into BlockGroups, and entries past its end keep their default.
app::ParamBlockRecord Block(const std::string& code, const std::string& offered, const std::string& count,
                            std::vector<std::string> groups) {
    app::ParamBlockRecord b;
    b.BlockCode = code;
    b.Offered = offered;
    b.GroupCountInBlock = count;
    for (std::size_t i = 0; i < groups.size(); ++i) b.BlockGroups[i] = groups[i];
    return b;
}

// Looks for the text in the requests gathered so far, not just in the latest one. A test that asks
// again after another step therefore clears the script first, or an old box would answer for the
// new step.
bool Shown(const forms::ScriptedUi& ui, const std::string& part) {
    for (const auto& request : ui.Requests()) {
        if (request.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// Five groups PA (19 parameters), PB (3), PC (2), PD (1), PE (1); blocks 000A (restricted, PA),
// 000B (PA, PB), 000C (PA, PB, PC), 000E (offered, no group), 000F (known, not offered), 000D
// (five groups).
class ParametFrmTest : public test::TwrFixture {
protected:
    // Qt allows one application object per process and holds on to argc and argv for its whole
    // life. Hence the static variables, and the check for an instance that another suite has
    // already created.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // The application keeps its state in globals, so whatever a former test left is reset before
    // the model is set up. The resets must stay in front of the assignments, which they would
    // otherwise wipe out.
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetSelectionState();
        app::ResetMessageService();
        app::ResetScreenTextService();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetSharedTables();
        app::ResetSharedParamFile();
        ResetParamTables();
        ResetHostWords();
        // RegisterWindows installs this hook in some tests; cleared here, a double click in a
        // later test doesn't reach a viewer that is long gone.
        Hooks().openHelpTopic = nullptr;
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        app::AmplifierType = 22;
        app::BasicSettingsFile = "PrmBase22.txt";
        app::ParamDefFile = "PrmDef22.dat";
        app::SpecialWorkFolder = app::DataFolder;
        // The loaders return -1 for success, the Visual Basic True. The text index is read after
        // the data folder and the language are set.
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        // From here on message boxes go to the script, which answers them with the buttons pushed
        // beforehand. It has to be in place before a window opens, since loading can already raise
        // a box.
        scoped = std::make_unique<forms::ScopedUi>(ui);
        app::SetShell(&shell);

        const char* names[] = {" PA", " PB", " PC", " PD", " PE"};
        const char* titles[] = {"Basic", "Gain", "Extension", "I/O", "Extension 2"};
        const char* counts[] = {"19  ", "3   ", "2   ", "1   ", "1   "};
        for (std::size_t g = 0; g < 5; ++g) {
            // The group table counts from 0 while the parameter table and GroupEnabled count from
            // 1: PB is row 1 here, but column 2 there.
            app::ParamGroupTable[g] = {std::to_string(g), names[g], "1   ", counts[g], titles[g]};
            GroupEnabled[g + 1] = 1;
        }
        app::ParamGroupCount = 5;
        // A block names its groups by their row in the group table, as two digits: "02" is PC. Row
        // order matters as well, since the block page lists the offered rows in this order and
        // leaves out 000F, which puts 000D on option 4 though it is row 5 here.
        app::ParamBlockTable[0] = Block("000A", "1", " 1", {"00"});
        app::ParamBlockTable[1] = Block("000B", "1", " 2", {"00", "01"});
        app::ParamBlockTable[2] = Block("000C", "1", " 3", {"00", "01", "02"});
        app::ParamBlockTable[3] = Block("000E", "1", " 0", {});
        app::ParamBlockTable[4] = Block("000F", "0", " 1", {"00"});
        app::ParamBlockTable[5] = Block("000D", "1", " 5", {"00", "01", "02", "03", "04"});

        for (int p = 1; p <= 19; ++p) {
            const std::string symbol = std::string("PA") + (p < 10 ? "0" : "") + std::to_string(p);
            Table(p, 1) = Record(symbol, "10", "0-100");
        }
        // PA19 holds the code of the parameter block, a hexadecimal word, so the plain decimal
        // record from the loop is replaced. The h at the end of the range marks it as hexadecimal.
        Table(19, 1) = Record("PA19", "000C", "0000-FFFFh");
        for (int p = 1; p <= 3; ++p) Table(p, 2) = Record("PB0" + std::to_string(p), "5", "0-9");
        for (int p = 1; p <= 2; ++p) Table(p, 3) = Record("PC0" + std::to_string(p), "1", "0-9");
        Table(1, 4) = Record("PD01", "2", "0-9");
        Table(1, 5) = Record("PE01", "3", "0-9");
        // The block in force agrees with PA19, data counts as loaded and the program is online.
        // With this start a window opens without the offline notice; tests that change it push an
        // answer first.
        CurrentBlockValue = "000C";
        app::ParamDataLoaded = true;
        app::IsOnline = true;
    }
    // The busy flag and host mode are cleared before Unload because both can make the window
    // refuse to close or ask a question nobody answers. The window goes before the shell and the
    // script, as it still reports its menu state to the shell while unloading.
    void TearDown() override {
        if (window && window->IsLoaded()) {
            WindowBusyFlags[0] = false;
            app::HostStartMode = 0;
            window->Unload();
        }
        window.reset();
        app::SetShell(nullptr);
        scoped.reset();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }

    // Parameter first, group second, both counted from 1: Table(2, 3) is PC02.
    static app::ParamRecord& Table(int p, int g) {
        return app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)];
    }

    // Show loads and activates the window before it returns, so globals and message-box answers
    // must be set beforehand. Calling it again replaces the former window object; the tests that
    // loop unload that one first.
    paramet_frm& Open() {
        window = std::make_unique<paramet_frm>();
        window->Show();
        return *window;
    }
    // Selects tab t (counted from 1), as a click on it does.
    void SelectTab(int t) { window->TabStrip1->SetTab(t - 1); }
    // In order: write all, write the selected parameter, verify, read all, initial values. Buttons
    // 5 and 6, which show Close and OK in host mode, are left out.
    std::vector<bool> Buttons() const {
        std::vector<bool> enabled;
        for (int i = 0; i <= 4; ++i) enabled.push_back(window->Command1[i]->Enabled());
        return enabled;
    }

    // Members are destroyed in reverse order, so the window goes first and the scope that uses the
    // script goes before the script itself. Keep this order when adding members.
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    RecordingShell shell;
    std::unique_ptr<paramet_frm> window;
};

// The strip has one tab for the basic page, one for each group and one for the block page, hence
// the groups plus two. The last tab shows text 13 whatever the count: with five groups it is tab
// 6, while TabCaptions[6] holds text 8, so that caption is not simply taken by position.
TEST_F(ParametFrmTest, TabCaptionsFollowTheGroupCount) {
    std::vector<std::string> texts(101);
    ASSERT_EQ(app::LoadFormTexts(texts, "B501"), -1);
    struct Case {
        int groups;
        std::vector<int> items;  // screen-text item of TabCaptions 0, 1, ...
    };
    // Nine groups skip text 8, so TabCaptions[6] is text 9, and text 24 takes the place before the
    // last. Ten groups use 2 to 13 in a row. Five groups keep 2 to 12 and add 24 and 13, which
    // makes thirteen entries for seven tabs.
    const std::vector<Case> cases = {
        {9, {2, 3, 4, 5, 6, 7, 9, 10, 11, 24, 13}},
        {10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {5, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        app::ParamGroupCount = static_cast<std::int16_t>(c.groups);
        Open();
        EXPECT_EQ(window->TabStrip1->Tabs(), c.groups + 2);
        EXPECT_EQ(window->TabStrip1->TabCaption(c.groups + 1), texts[13]);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(TabCaptions[i], texts[static_cast<std::size_t>(c.items[i])]) << "TabCaptions " << i;
        }
        window->Unload();
    }
}

// Nothing read, loaded or chosen yet: the block of PA19 in the table (000C: PA, PB, PC) names the
// tabs from the start.
TEST_F(ParametFrmTest, BeforeAFirstReadTheTablesBlockNamesTheTabs) {
    // Without a block in force the window has to fall back on the word in PA19, which the fixture
    // set to 000C. Tabs 1 to 3 are its groups PA, PB and PC.
    CurrentBlockValue.clear();
    app::ParamDataLoaded = false;
    Open();
    for (int t = 0; t <= 3; ++t) EXPECT_FALSE(text::Trim(window->TabStrip1->TabCaption(t)).empty()) << t;
    EXPECT_EQ(window->TabStrip1->TabCaption(1), TabCaptions[1]);
    EXPECT_EQ(window->TabStrip1->TabCaption(3), TabCaptions[3]);
    EXPECT_EQ(window->TabStrip1->TabCaption(4), "");  // PD is not in the block
}

// Started offline, the table holds no block word yet: the model's default block names the tabs.
TEST_F(ParametFrmTest, WithNoBlockWordTheModelsDefaultBlockNamesTheTabs) {
    CurrentBlockValue.clear();
    app::ParamDataLoaded = false;
    // Ten blanks are an empty value at full width, so the fallback on PA19 finds nothing and the
    // default block is the last source left.
    Table(19, 1).Value = std::string(10, ' ');
    app::DefaultBlockSetting = "000C";
    Open();
    EXPECT_EQ(window->TabStrip1->TabCaption(1), TabCaptions[1]);
    EXPECT_EQ(window->TabStrip1->TabCaption(2), TabCaptions[2]);
    EXPECT_EQ(window->TabStrip1->TabCaption(3), TabCaptions[3]);
    EXPECT_EQ(window->TabStrip1->TabCaption(4), "");  // PD is not in the block
    window->Unload();
}

TEST_F(ParametFrmTest, OpensWithTheInstallationsFontAtSizeNine) {
    // Set before the window is created, because the font is taken over while it opens.
    app::UiFontName = "Installed Face";
    Open();
    EXPECT_EQ(window->Label1->FontName(), "Installed Face");
    EXPECT_DOUBLE_EQ(window->Label1->FontSize(), 9);
    EXPECT_EQ(window->TabStrip1->FontName(), "Installed Face");
    window->Unload();
}

TEST_F(ParametFrmTest, ListPageShowsTheGroupAndTheBlockNamesItsTabs) {
    Table(4, 2) = Record("PC09", "1", "0-9");  // the next group's symbol ends the list
    Open();
    EXPECT_EQ(window->Caption(), "Parameter Setting");
    // Block 000C has no PD and PE, yet their tabs stay in the strip with empty captions. The
    // positions therefore don't shift, and tab t shows column t - 1 of the parameter table
    // whatever the block.
    const std::vector<std::string> captions = {
        "Basic setting", "Basic (PA)", "Gain/filter (PB)", "Extension (PC)", "", "", "Parameter block"};
    for (int t = 0; t < 7; ++t) EXPECT_EQ(window->TabStrip1->TabCaption(t), captions[static_cast<std::size_t>(t)]) << t;

    SelectTab(3);
    const forms::FlexGrid& grid = *window->MSFlexGrid1;
    EXPECT_EQ(window->CurrentTabIndex, 3);
    // The header and the three parameters of PB. The PC09 record planted in the fourth place must
    // not appear.
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(0, 3), "Value");
    EXPECT_EQ(grid.TextMatrix(2, 0), "PB02");
    EXPECT_EQ(grid.TextMatrix(2, 3), "5");  // trimmed
    EXPECT_EQ(grid.TextMatrix(2, 5), "0-9");
    EXPECT_TRUE(window->Text1->Visible());
    EXPECT_EQ(window->Text1->Text(), "5");
    EXPECT_FALSE(window->Frame1[0]->Visible());
    EXPECT_TRUE(window->Frame1[1]->Visible());

    // The shared row selection reaches this grid while the window is loaded.
    window->MSFlexGrid1->SetCol(3);
    // Called from outside the window through the shared grid pointer: the selection goes back to
    // column 0 and spans to column 5. Unload must clear that pointer, or the shared code would go
    // on to use a grid that no longer exists.
    app::SelectParamGridRow();
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.ColSel(), 5);
    window->Unload();
    EXPECT_EQ(app::ParamGridSelection, nullptr);
}

// In block 000A the list keeps its length, a header and 19 rows, and rows 1 to 18 stay blank. Row
// numbers thus still equal parameter numbers, which the editor relies on when it stores into row
// 19.
TEST_F(ParametFrmTest, RestrictedBlockListsOnlyTheBlockParameter) {
    CurrentBlockValue = "000A";
    Table(19, 1).Value = "000A      ";
    Open();
    SelectTab(2);
    const forms::FlexGrid& grid = *window->MSFlexGrid1;
    ASSERT_EQ(grid.Rows(), 20);
    EXPECT_EQ(grid.TextMatrix(19, 0), "PA19");
    EXPECT_EQ(grid.TextMatrix(19, 3), "000A");
    for (int r = 1; r <= 18; ++r) EXPECT_EQ(grid.TextMatrix(r, 0), "") << r;

    SelectTab(3);
    for (int r = 1; r < grid.Rows(); ++r) EXPECT_EQ(grid.TextMatrix(r, 0), "") << r;
    EXPECT_EQ(window->TabStrip1->TabCaption(0), "");
    EXPECT_EQ(window->TabStrip1->TabCaption(1), "Basic (PA)");
    EXPECT_FALSE(window->Combo2[0]->Enabled());
    EXPECT_FALSE(window->Command3->Enabled());
    // State 2 is also what an online window without data reports; with data and an ordinary block
    // it is 3.
    EXPECT_EQ(shell.menuStates.back(), 2);
}

TEST_F(ParametFrmTest, BlockPageOffersTheBlocksAndWritesTheChoiceIntoPA19) {
    Open();
    // Rows: 000A, 000B, 000C, 000E (no group: hidden), 000D.
    EXPECT_EQ(window->Label22[2]->Caption(), "000C");
    EXPECT_TRUE(window->Option1[2]->Visible());
    EXPECT_FALSE(window->Option1[3]->Visible());
    EXPECT_TRUE(window->Option1[4]->Visible());
    EXPECT_EQ(window->Label23[2]->Caption(), "Basic Gain Extension");
    // Titles are joined with blanks; in this block of five groups the fifth title moves to a
    // second line.
    EXPECT_EQ(window->Label23[4]->Caption(), "Basic Gain Extension I/O\r\nExtension 2");

    SelectTab(7);
    EXPECT_TRUE(window->Option1[2]->Value());
    EXPECT_TRUE(window->Option1[2]->Enabled());
    // Choosing an option rewrites PA19 at once, padded to ten characters, but leaves the block in
    // force alone, so the tabs don't change yet.
    window->Option1[1]->SetValue(true);
    EXPECT_EQ(Table(19, 1).Value, "000B      ");
    EXPECT_EQ(CurrentBlockValue, "000C");  // the block takes effect at the next transfer

    struct Case {
        std::string pa19;
        int option;
        std::string after;
    };
    // 000F is known but not offered and selects option 12. The unknown 0123 falls back to option
    // 0, and 000D is found on option 4. Showing a block must not count as choosing it: if it did,
    // option 0 would overwrite 0123 with 000A.
    for (const Case& c : std::vector<Case>{{"000F", 12, "000F"}, {"0123", 0, "0123"}, {"000D", 4, "000D"}}) {
        SCOPED_TRACE(c.pa19);
        Table(19, 1).Value = c.pa19;
        window->BlkDsp();
        EXPECT_TRUE(window->Option1[static_cast<std::size_t>(c.option)]->Value());
        EXPECT_EQ(text::Trim(Table(19, 1).Value), c.after);
    }
}

TEST_F(ParametFrmTest, TwelveOfferedBlocksEndTheBlockPageWithItsReport) {
    // Row 0 keeps 000A, so together with these twelve the table offers thirteen blocks. Filling
    // the page then ends with error 9, Visual Basic's "Subscript out of range", which is reported
    // in one box while the window stays loaded.
    for (std::size_t i = 1; i <= 12; ++i) {
        app::ParamBlockTable[i] = Block("00" + std::string(i < 10 ? "0" : "") + std::to_string(i), "1", " 1", {"00"});
    }
    ui.PushButton(forms::IDOK);
    Open();
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_TRUE(Shown(ui, "run-time error"));
    EXPECT_NE(ui.Requests()[0].text.find("9"), std::string::npos);
    EXPECT_TRUE(window->IsLoaded());
}

// One editor case: the row's stored value and range, what is typed, and what is stored (empty:
// refused with "0014", the stored value back in the editor).
struct EntryCase {
    std::string stored;
    std::string range;
    std::string entry;
    // Lifts the limits of the range but not the checks on the form of the entry.
    bool rangeCheckOff;
    std::string result;
};

TEST_F(ParametFrmTest, ListEditorNormalisesChecksAndStoresEntries) {
    // The stored value sets the decimals: beside "1.00" the entry 1.239 is cut, not rounded, to
    // 1.23, and beside "2.5" a 3 becomes 3.0. Hexadecimal entries are put in capitals, filled to
    // four digits and cut after the fourth. "0/1000-50000" allows 0 or 1000 to 50000, so 500
    // fails. In "-100-100" the first minus is a sign. A lone "-" is no number and fails even with
    // the check off.
    const std::vector<EntryCase> cases = {
        {"1.00", "0.00-10.00", "1.239", false, "1.23"},
        {"2.5", "0.0-10.0", "3", false, "3.0"},
        {"12.34", "0.00-99.99", "5.5", false, "5.50"},
        {"100", "0-1000", "1.5", false, ""},
        {"0A1B", "0000-FFFFh", "1b", false, "001B"},
        {"0A1B", "0000-FFFFh", "12345", false, "1234"},
        {"0000", "0000-2113h", "2114", false, ""},
        {"0000", "0000-2113h", "1013", false, "1013"},
        {"0000", "0000-2113h", "3000", false, ""},
        {"0000", "0000-2113h", "3000", true, "3000"},
        {"4000", "0/1000-50000", "0", false, "0"},
        {"4000", "0/1000-50000", "500", false, ""},
        {"4000", "0/1000-50000", "50000", false, "50000"},
        {"4000", "0/1000-50000", "60000", false, ""},
        {"4000", "0/1000-50000", "60000", true, "60000"},
        {"0", "-100-100", "-50", false, "-50"},
        {"0", "-100-100", "100", false, "100"},
        {"0", "-100-100", "-101", false, ""},
        {"0", "-100-100", "-101", true, "-101"},
        {"0", "-100-100", "-", true, ""},
    };
    Open();
    SelectTab(3);  // group PB
    forms::FlexGrid& grid = *window->MSFlexGrid1;
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.stored + " | " + c.range + " | " + c.entry + (c.rangeCheckOff ? " | off" : ""));
        app::RangeCheckOff = c.rangeCheckOff ? 1 : 0;
        Table(2, 2).Value = c.stored;
        Table(2, 2).Range = c.range;
        // The record was changed behind the grid's back, so the list is drawn again before the
        // editor opens on the row.
        window->DispDataSet();
        grid.SetRow(2);
        window->MSFlexGrid1_Click();
        ui.Clear();
        // An answer is pushed just for the entries that should be refused, so an unexpected box
        // finds no answer waiting.
        if (c.result.empty()) ui.PushButton(forms::IDOK);
        window->Text1->SetText(c.entry);
        bool cancel = false;
        // Called directly, so the verdict can be read from cancel without moving the focus.
        window->Text1_Validate(cancel);
        EXPECT_EQ(cancel, c.result.empty());
        if (c.result.empty()) {
            ASSERT_EQ(ui.Requests().size(), 1u);
            EXPECT_EQ(ui.Requests()[0].title, "Entry");
            EXPECT_EQ(window->Text1->Text(), c.stored);
            EXPECT_EQ(text::Trim(Table(2, 2).Value), c.stored);
        } else {
            EXPECT_TRUE(ui.Requests().empty());
            EXPECT_EQ(grid.TextMatrix(2, 3), c.result);
            EXPECT_EQ(Table(2, 2).Value, (c.result + "          ").substr(0, 10));
        }
    }
}

// Validation runs when the editor loses the focus, in the middle of the tab change. The entry must
// be stored by the tab it was typed on: 8 goes to PB01, while PC01 in the same row of the next tab
// keeps its 1.
TEST_F(ParametFrmTest, SwitchingTabsStoresTheEntryInTheGroupItWasTypedFor) {
    Open();
    // Without an active window Qt gives no control the focus, and the entry would never be
    // validated by the tab change.
    QApplication::setActiveWindow(window->Window());
    SelectTab(3);
    window->MSFlexGrid1->SetRow(1);
    window->MSFlexGrid1_Click();
    ASSERT_TRUE(window->Text1->Widget()->hasFocus());
    window->Text1->SetText("8");
    SelectTab(4);
    EXPECT_EQ(text::Trim(Table(1, 2).Value), "8");
    EXPECT_EQ(text::Trim(Table(1, 3).Value), "1");
    EXPECT_EQ(window->MSFlexGrid1->TextMatrix(1, 0), "PC01");
}

TEST_F(ParametFrmTest, EditorRefusesSilentlyWithoutStoredValueOrRange) {
    Open();
    SelectTab(3);
    // With no range there is nothing to check against, so the entry is refused. No box comes up,
    // which is why no answer is pushed.
    Table(2, 2).Range = "";
    window->DispDataSet();
    window->MSFlexGrid1->SetRow(2);
    window->MSFlexGrid1_Click();
    window->Text1->SetText("7");
    bool cancel = false;
    window->Text1_Validate(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(text::Trim(Table(2, 2).Value), "5");
}

// InputChk returns 1 for an accepted entry and 0 for a refused one. With the check off 60000
// passes above a limit of 50000, but a letter in a decimal row, a G in a hexadecimal one and a
// point without a digit still fail.
TEST_F(ParametFrmTest, CharacterChecksStayWhenTheRangeCheckIsOff) {
    app::RangeCheckOff = true;
    EXPECT_EQ(InputChk("0/1000-50000", "60000"), 1);
    EXPECT_EQ(InputChk("0/1000-50000", "6A"), 0);
    EXPECT_EQ(InputChk("0000-2113h", "2G00"), 0);
    EXPECT_EQ(InputChk("0-10", ".5"), 1);
    EXPECT_EQ(InputChk("0-10", "."), 0);
}

TEST_F(ParametFrmTest, TypingKeepsOnlyTheCharactersOfTheRow) {
    Table(2, 2) = Record("PB02", "0A1B", "0000-FFFFh");
    Table(3, 2) = Record("PB03", "1.5", "0.0-9.9");
    Open();
    SelectTab(3);
    forms::FlexGrid& grid = *window->MSFlexGrid1;
    grid.SetRow(2);
    window->MSFlexGrid1_Click();
    // A hexadecimal row keeps digits and A to F, in capitals: the minus, x, point and z drop out
    // and 1B9 is left.
    window->Text1->SetText("1b-x.z9");
    EXPECT_EQ(window->Text1->Text(), "1B9");
    grid.SetRow(3);
    // The filter goes by the grid's current row, with no click in between. A decimal row keeps a
    // minus at the front and the first point, so "a-1.2.3-" ends as "-1.23".
    window->Text1->SetText("a-1.2.3-");
    EXPECT_EQ(window->Text1->Text(), "-1.23");
}

TEST_F(ParametFrmTest, DoubleClickOpensTheRowsHelpTopic) {
    std::vector<std::int32_t> topics;
    Hooks().openHelpTopic = [&](std::int32_t topic) {
        topics.push_back(topic);
        return true;
    };
    Open();
    SelectTab(2);
    window->MSFlexGrid1->SetRow(5);
    window->MSFlexGrid1_DblClick();
    app::AmplifierType = 20;
    app::AmplifierSubKind = 1;
    window->MSFlexGrid1_DblClick();
    // Topic 2005 is 2000 plus 100 times the group, here 0 for PA, plus row 5. Type 20 with
    // sub-kind 1 gets the general topic 400 instead.
    EXPECT_EQ(topics, (std::vector<std::int32_t>{2005, 400}));

    // With no hook installed the window itself tells the user about the help.
    Hooks().openHelpTopic = nullptr;
    ui.PushButton(forms::IDOK);
    window->MSFlexGrid1_DblClick();
    EXPECT_TRUE(Shown(ui, "help"));
}

// The viewer the help service asks, recording what it was asked to show.
class RecordingHelpViewer final : public app::HelpViewer {
public:
    // What ShowTopic returns; false plays a viewer that could not show the page.
    bool answer = true;
    std::vector<std::pair<std::string, std::int32_t>> shown;
    bool ShowTopic(const std::string& path, std::int32_t topic) override {
        shown.emplace_back(path, topic);
        return answer;
    }
    void CloseAll(const std::string&) override {}
};

TEST_F(ParametFrmTest, DoubleClickReachesTheHelpViewerThroughTheRegisteredHook) {
    RecordingHelpViewer viewer;
    app::SetHelpViewer(&viewer);
    // The viewer is a local object, so its registration has to end with the test, also when an
    // ASSERT leaves early. Declared after the viewer, this guard is destroyed before it.
    struct Forget {
        ~Forget() { app::ResetHelpTopics(); }
    } forget;
    RegisterWindows();
    Open();
    SelectTab(2);
    window->MSFlexGrid1->SetRow(5);
    window->MSFlexGrid1_DblClick();
    const std::string helpFile = app::DataFolder + "help22.htm";
    ASSERT_EQ(viewer.shown, (std::vector<std::pair<std::string, std::int32_t>>{{helpFile, 2005}}));
    EXPECT_NE(text::ReadFileBytes(helpFile).find("name=\"2005\""), std::string::npos);
    EXPECT_TRUE(ui.Requests().empty());

    // The failures are reported once, by the help service.
    viewer.answer = false;
    ui.PushButton(forms::IDOK);
    window->MSFlexGrid1_DblClick();
    // Exactly one box: the window must not add a message of its own when the help service has
    // already reported.
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_TRUE(Shown(ui, "help"));
    // Without the index the help file can't be looked up, so the failure comes before the viewer
    // is asked and its record stays at two entries.
    std::filesystem::remove(dataDir / "syshelp.idx");
    ui.PushButton(forms::IDOK);
    window->MSFlexGrid1_DblClick();
    ASSERT_EQ(ui.Requests().size(), 2u);
    EXPECT_EQ(ui.Requests()[1].title, "Error");
    EXPECT_EQ(text::Right(ui.Requests()[1].text, 2), "53");
    EXPECT_EQ(viewer.shown.size(), 2u);
}

TEST_F(ParametFrmTest, HelpTopicsByModelAndGroup) {
    struct Case {
        int type, subKind, group;
        std::string name;
        std::int32_t topic;
    };
    const std::array<std::string, 2> general = {"For manufacturer setting", "Manufacturer setting"};
    // Row 5 throughout, so type 22 in group 3 gives 2000 + 300 + 5 = 2305. Groups 9 and 10 count
    // as 5 and 6, which gives 2505 and 2605, and a group the model has no pages for gives 400. An
    // empty name or one of the two general names also gives 400; blanks around the name don't
    // matter.
    const std::vector<Case> cases = {
        {22, 0, 0, "Control mode", 2005}, {22, 0, 3, "Gain", 2305}, {22, 0, 4, "Gain", 400},
        {21, 1, 4, "Gain", 2405},         {21, 2, 4, "Gain", 400},  {21, 3, 10, "Gain", 2605},
        {25, 0, 4, "Gain", 2405},         {23, 0, 9, "Gain", 2505}, {23, 0, 10, "Gain", 400},
        {20, 2, 0, "Gain", 400},          {22, 0, 0, "", 400},      {22, 0, 1, " Manufacturer setting ", 400},
    };
    for (const Case& c : cases) {
        app::AmplifierType = static_cast<std::int16_t>(c.type);
        app::AmplifierSubKind = static_cast<std::int16_t>(c.subKind);
        EXPECT_EQ(ListHelpTopic(c.group, 5, c.name, general), c.topic)
            << c.type << "/" << c.subKind << " group " << c.group;
    }
}

TEST_F(ParametFrmTest, FirstActivationSetsButtonsAndMenuState) {
    struct Case {
        bool online;
        bool loaded;
        std::vector<bool> buttons;  // Command1(0) to Command1(4)
        int menuState;
    };
    // Offline, just the initial values stay usable even though data is loaded. Online without
    // data, reading all is possible too, but writing and verifying have nothing to work on. The
    // menu state follows the data, not the link.
    const std::vector<Case> cases = {
        {1, 1, {true, true, true, true, true}, 3},
        {1, 0, {false, false, false, true, true}, 2},
        {0, 1, {false, false, false, false, true}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.online) + "/" + std::to_string(c.loaded));
        app::IsOnline = c.online;
        app::ParamDataLoaded = c.loaded;
        ui.Clear();
        if (!c.online) ui.PushButton(forms::IDOK);
        Open();
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_EQ(shell.menuStates.back(), c.menuState);
        EXPECT_TRUE(ParamWindowActive);
        EXPECT_EQ(Shown(ui, "offline"), !c.online);
        window->Unload();
        EXPECT_EQ(shell.menuStates.back(), 0);
        EXPECT_FALSE(ParamWindowActive);
    }
}

TEST_F(ParametFrmTest, OfflineNoticeOncePerLoad) {
    app::IsOnline = false;
    ui.PushButton(forms::IDOK);
    Open();
    // Showing a second form deactivates the window, and Activate brings it back. The notice
    // belongs to the load, so a second activation must not repeat it.
    forms::Form other("other_frm", forms::FormKind::TopLevel);
    other.Show();
    EXPECT_EQ(shell.menuStates.back(), 0);  // deactivated
    EXPECT_FALSE(ParamWindowActive);
    window->Activate();
    EXPECT_EQ(ui.Requests().size(), 1u);
    EXPECT_TRUE(ParamWindowActive);
    EXPECT_EQ(shell.menuStates.back(), 3);
    other.Unload();
}

TEST_F(ParametFrmTest, ButtonProceduresFollowTheirTruthTable) {
    Open();
    // Enabled by hand, so the last checks can tell that it is still enabled after these calls and
    // yet hidden, as the window was not opened in host mode.
    window->Command1[6]->SetEnabled(true);
    window->BtnEnable(0);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_FALSE(window->ButtonsEnabled);
    // Switches buttons 0 to 3 and leaves the initial values as they were, off after BtnEnable(0).
    // BotanSet below touches just 0 to 2, so reading all stays on.
    window->CommandDsp(-1);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true, true, false}));
    window->BotanSet(0);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, true, false}));
    window->BtnEnable(-1);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_TRUE(window->ButtonsEnabled);
    EXPECT_TRUE(window->Command1[5]->Enabled());
    EXPECT_TRUE(window->Command1[6]->Enabled());
    EXPECT_FALSE(window->Command1[6]->Visible());
}

TEST_F(ParametFrmTest, CloseIsRefusedWhileAllParametersAreWritten) {
    Open();
    WindowBusyFlags[0] = true;
    ui.PushButton(forms::IDOK);
    EXPECT_FALSE(window->Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(window->IsLoaded());
    EXPECT_TRUE(Shown(ui, "being written"));
    // A refused close must take the flag back, as the window goes on working and can be closed
    // later.
    EXPECT_FALSE(window->Closing);
    WindowBusyFlags[0] = false;
    EXPECT_TRUE(window->Unload(forms::vbFormControlMenu));
}

TEST_F(ParametFrmTest, HostEditsPendingAtCloseAreAskedFor) {
    std::vector<std::pair<int, int>>& menuItems = shell.menuItems;
    // Opened outside host mode: the station data a host-mode load reads is not what this checks.
    auto reopen = [&] {
        app::HostStartMode = 0;
        window->Show();
        // Host mode is switched on once the window is up, so the close sees it although the load
        // did not.
        app::HostStartMode = 1;
    };
    Open();
    app::HostStartMode = 1;
    comm::CurrentStationKey = "1";

    // A host tool attached: "0365"; Cancel keeps the window, OK closes without committing.
    app::HostToolKind = 1;
    app::ParamsEdited = true;
    ui.PushButton(forms::IDCANCEL);
    EXPECT_FALSE(window->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(ui.Requests().back().title, "Confirmation");
    ui.PushButton(forms::IDOK);
    EXPECT_TRUE(window->Unload(forms::vbFormControlMenu));
    EXPECT_FALSE(app::ParamsEdited);
    // The close in host mode switches these three menu items on again. No entries with 0 come
    // before them, since the window was opened outside host mode.
    EXPECT_EQ(menuItems, (std::vector<std::pair<int, int>>{{8, -1}, {9, -1}, {12, -1}}));

    // No host tool: the OK command asks "0307"; Cancel drops the edits and the window closes.
    app::HostToolKind = 0;
    app::ParamsEdited = true;
    reopen();
    ui.Clear();
    ui.PushButton(forms::IDCANCEL);
    EXPECT_TRUE(window->Unload(forms::vbFormControlMenu));
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("Commit"), std::string::npos);
    EXPECT_FALSE(app::ParamsEdited);
    EXPECT_EQ(window->CloseCommand, 1);

    // OK at "0307" with the shared file missing: the write reports, the window stays open.
    app::WorkFolder = tempDir.string() + "/work/";
    app::HostToolCode = "KT1P";
    std::string words;
    // The order of the records gives each parameter its place in the station's block, two bytes a
    // word: PA19 is the 19th word and starts at byte 36, PB02 at 40, PB03 at 42. PA19 has flag 0
    // because its value is hexadecimal.
    for (int p = 1; p <= 18; ++p) words += Word(std::string("PA") + (p < 10 ? "0" : "") + std::to_string(p), '1');
    words += Word("PA19", '0') + Word("PB01", '1') + Word("PB02", '1') + Word("PB03", '1') + Word("PC01", '1') +
             Word("PC02", '1') + Word("PD01", '1') + Word("PE01", '1');
    std::ofstream(dataDir / "Wrd.dat", std::ios::binary) << words;
    ASSERT_EQ(LoadParamWordTable("Wrd.dat", "1"), -1);
    app::ParamsEdited = true;
    reopen();
    ui.Clear();
    // The first OK answers the commit question, the second the report of the failed write. The
    // edits must stay marked, or the next close would lose them without asking.
    ui.PushButton(forms::IDOK);
    ui.PushButton(forms::IDOK);
    EXPECT_FALSE(window->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(ui.Requests().size(), 2u);
    EXPECT_TRUE(app::ParamsEdited);
    EXPECT_TRUE(window->IsLoaded());

    // With the shared file there, OK commits the station's values and the window closes; a value
    // marked missing keeps the station's word.
    const std::filesystem::path shared = tempDir / "work" / "KT1P" / "svparaH.bin";
    std::filesystem::create_directories(shared.parent_path());
    // 32 station blocks of 480 bytes; station 1 is the first. Words are stored high byte first, so
    // byte 43 is the low half of PB03 and makes its word 5.
    std::string image(32 * 480, '\0');
    image[43] = '\x05';  // PB03
    std::ofstream(shared, std::ios::binary) << image;
    Table(2, 2).Value = "7         ";
    // The dashes mark a value that was not read. Committing skips it, so the 5 already in the file
    // stays.
    Table(3, 2).Value = "----      ";
    ui.Clear();
    ui.PushButton(forms::IDOK);
    EXPECT_TRUE(window->Unload(forms::vbFormControlMenu));
    EXPECT_FALSE(app::ParamsEdited);
    std::ifstream in(shared, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 32u * 480u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x00\x0A", 2));   // PA01 10
    EXPECT_EQ(bytes.substr(36, 2), std::string("\x00\x0C", 2));  // PA19 000C
    EXPECT_EQ(bytes.substr(40, 2), std::string("\x00\x07", 2));  // PB02, the edit
    EXPECT_EQ(bytes.substr(42, 2), std::string("\x00\x05", 2));  // PB03, kept
    // The indexes are station, group and parameter, each counted from 0: station 1, PB, PB02.
    EXPECT_EQ(MultiAxisParamTable.At(0, 1, 1), "7         ");
}

TEST_F(ParametFrmTest, HostModeEditsAStationAndCommitsItWithOk) {
    // Amplifier type 21 as the data-folder generator wrote it; its station 3 in the shared file.
    app::AmplifierType = 21;
    app::AmplifierSubKind = 0;
    app::BufferFlag = false;
    app::SpecialWorkFolder = app::DataFolder;
    app::DefaultBlockSetting = "000F";
    // The fixture's small model is dropped so that the tables hold nothing but what the type 21
    // files bring.
    app::ParamBlockTable = {};
    app::ParamGroupTable = {};
    ASSERT_NO_THROW(app::ReadParameterIndex(1));
    app::ClearParamTable();
    ASSERT_EQ(LoadParamDefaults(), -1);
    ASSERT_EQ(LoadParamFileIndex(), -1);
    app::HostStationList = {"3"};
    app::HostStationTypes = {"21"};
    app::HostStationSubKinds = {"0"};
    std::int16_t listIndex = 0;
    ASSERT_EQ(SelectParamWordTable(listIndex), -1);
    app::WorkFolder = tempDir.string() + "/work/";
    app::HostToolCode = "KT1P";
    test::PutHostImage();  // the host tool's file of 32 empty blocks
    // The copy takes the station's index from 0, the save its number from 1, so 2 and 3 mean the
    // same station. Saving writes what the copy put into the station table, so the copy comes
    // first.
    ASSERT_EQ(CopyParamTableToStation(2), -1);
    ASSERT_EQ(SaveStationParams(3), -1);
    // Emptied so that the values the window shows can come from nowhere but the shared file, read
    // while it opens in host mode.
    app::ClearParamTable();
    app::ParamDataLoaded = false;
    ASSERT_EQ(SelectParamBlockGroups(), -1);
    app::CommonButtonTexts = {"", "OK", "Close", "Close"};
    std::vector<std::pair<int, int>>& menuItems = shell.menuItems;
    app::HostStartMode = 1;
    app::HostToolKind = 0;
    comm::CurrentStationKey = "3";

    Open();
    EXPECT_TRUE(app::ParamDataLoaded);
    EXPECT_EQ(text::Trim(Table(19, 1).Value), "000F");
    EXPECT_TRUE(window->Command1[6]->Visible());
    EXPECT_EQ(window->Command1[6]->Caption(), "OK");
    EXPECT_EQ(window->Command1[5]->Caption(), "Close");
    EXPECT_TRUE(window->Command1[4]->Enabled());
    EXPECT_TRUE(window->Command1[6]->Enabled());
    EXPECT_EQ(menuItems, (std::vector<std::pair<int, int>>{{8, 0}, {9, 0}, {12, 0}}));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(app::HostEditWindowCount, 1) << "the host's busy query counts the window";

    // An unchanged entry is no edit; a changed one is, and the station table keeps the old value.
    SelectTab(2);
    window->MSFlexGrid1->SetRow(2);
    window->MSFlexGrid1_Click();
    const std::string old = window->MSFlexGrid1->TextMatrix(2, 3);
    const std::string range = window->MSFlexGrid1->TextMatrix(2, 5);
    bool cancel = false;
    // Typing the stored value again must leave the edit mark clear, or closing would ask about a
    // change nobody made.
    window->Text1->SetText(old);
    window->Text1_Validate(cancel);
    EXPECT_FALSE(app::ParamsEdited);
    // The h of a hexadecimal range is cut off before the split. The test then types whichever
    // limit differs from the present value, which is both in range and a real change.
    const app::RangeParts parts =
        app::SplitRangeText(range.back() == 'h' ? range.substr(0, range.size() - 1) : range, '/');
    const std::string entry = parts.max == old ? parts.min : parts.max;
    window->Text1->SetText(entry);
    window->Text1_Validate(cancel);
    ASSERT_FALSE(cancel);
    EXPECT_TRUE(app::ParamsEdited);
    // The edit lives in the parameter table until OK; the station table keeps the former value so
    // that the edit can still be dropped.
    EXPECT_EQ(text::Trim(MultiAxisParamTable.At(2, 0, 1)), old);
    const std::string stored = text::Trim(Table(2, 1).Value);

    ui.PushButton(forms::IDOK);  // "0307"
    window->Command1[6]->PerformClick();
    EXPECT_FALSE(window->IsLoaded());
    EXPECT_FALSE(app::ParamsEdited);
    EXPECT_EQ(app::HostEditWindowCount, 0);
    EXPECT_EQ(menuItems.back(), (std::pair<int, int>{12, -1}));
    // Emptied first, so the next load shows what was really written to the file. The comparison
    // goes by number, so blanks or another way of writing the value don't count.
    MultiAxisParamTable.Clear();
    ASSERT_EQ(LoadStationParams(3), -1);
    EXPECT_EQ(vb::Val(text::Trim(MultiAxisParamTable.At(2, 0, 1))), vb::Val(stored));
}

TEST_F(ParametFrmTest, KeyChordSwitchesTheRangeCheckOffWhileTheWindowIsOpen) {
    Open();
    // The keys go to the tab strip, not to the window, so the window has to catch the chord from a
    // child control. Ctrl+K without the Meta key must do nothing.
    QWidget* tabs = window->TabStrip1->Widget();
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QApplication::sendEvent(tabs, &plain);
    EXPECT_FALSE(app::RangeCheckOff);
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    QApplication::sendEvent(tabs, &chord);
    EXPECT_TRUE(app::RangeCheckOff);
    EXPECT_EQ(window->Caption(), "Parameter Setting  [Range check off]");
    window->Unload();
    // The switch is global and would outlive the window, so unloading takes it back and the next
    // window opens with the check on and a plain caption.
    EXPECT_FALSE(app::RangeCheckOff);
    Open();
    EXPECT_EQ(window->Caption(), "Parameter Setting");
}

TEST_F(ParametFrmTest, MenuOpensTheOneWindowByName) {
    RegisterWindows();
    forms::Form* first = forms::ShowForm("paramet_frm");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<paramet_frm*>(first), nullptr);
    EXPECT_EQ(forms::ShowForm("paramet_frm"), first);
    // This window belongs to the form registry and not to the fixture's pointer, so TearDown would
    // not remove it. The instance goes first, then the registered types, while the shell and the
    // script are still in place.
    forms::ResetForms();
    forms::ClearFormTypes();
}

}  // namespace
}  // namespace twr::params
