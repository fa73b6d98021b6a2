// The parameter window's basic-settings page over the generated data folder of each amplifier
// type: the layout after load, the display of ParamTable's values, the highlight, the hidden chord
// and the help double-clicks.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <fstream>
#include <map>

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "params/basic_settings.h"
#include "params/gui/param_window_files.h"
#include "params/gui/paramet_frm.h"
#include "params/hooks.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

// Opens the parameter window on its basic tab for a chosen amplifier type and checks what its
// controls show for given table values. Open fills the PA entries of ParamTable and shows a
// window; a test then changes entries with Set, has them decoded again with Redisplay, and reads
// the controls. The table, the model and the current block value are process-wide, so SetUp resets
// them for each test, and the window reads them rather than taking arguments. Messages go to the
// scripted ui and help requests to topics, which the tests inspect.
class BasicPageTest : public test::TwrFixture {
protected:
    // QApplication keeps references to argc and argv for its whole life, hence the statics. The
    // instance check lets several suites share one process, as a second QApplication may not be
    // created.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetMessageService();
        app::ResetScreenTextService();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetSelectionState();
        ResetParamTables();
        ResetParamDefinitions();
        // Help requests are recorded as topic numbers instead of opening a page, which lets the
        // double-click test compare them in order.
        Hooks().openHelpTopic = [this](std::int32_t topic) {
            topics.push_back(topic);
            return true;
        };
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        // The loader reports success as -1. A failed assertion here skips the test body but still
        // runs TearDown, so TearDown has to cope with a window and a scoped ui that were never
        // created.
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        // The window goes first, while the scripted ui is still installed, so that a message
        // raised by unloading reaches the script. The IsLoaded check matters for the test whose
        // load fails on purpose.
        if (window && window->IsLoaded()) window->Unload();
        window.reset();
        scoped.reset();
        text::ResetDecimalSymbolState();
        app::ResetParamTableState();
        TwrFixture::TearDown();
    }
    // The model of a type and sub-kind, its table of group PA filled with `values` (PAnn by
    // number; the others the initial-looking defaults below), and the window open on the basic tab.
    paramet_frm& Open(int type, int sub, std::map<int, std::string> values = {}) {
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = static_cast<std::int16_t>(sub);
        app::ReadParameterIndex(1);
        // Type 25 gets three-character defaults for PA01, PA02 and PA04 only; PA08 and PA13 keep
        // four characters unless a test passes its own.
        const bool three = type == 25;
        std::map<int, std::string> v = {{1, three ? "000" : "0000"},
                                        {2, three ? "000" : "0000"},
                                        {3, "0000"},
                                        {4, three ? "000" : "0000"},
                                        {5, "10000"},
                                        {6, "1"},
                                        {7, "1"},
                                        {8, "0001"},
                                        {9, "16"},
                                        {10, "100"},
                                        {11, "100.0"},
                                        {12, "100.0"},
                                        {13, "0100"},
                                        {14, "0"},
                                        {15, "4000"}};
        // The caller's entries replace the defaults or add to them, so {9, "1"} turns the default
        // "16" of PA09 into "1" and leaves the rest alone.
        for (auto& [k, text] : values) v[k] = text;
        for (int p = 1; p <= 19; ++p) {
            app::ParamRecord& r = Table(p);
            r.Symbol = std::string("PA") + (p < 10 ? "0" : "") + std::to_string(p);
            r.Value = v.count(p) ? v[p] : "0";
            // Table values have a fixed width of ten characters: "16" is stored as "16" and eight
            // spaces.
            app::PadRight(10, r.Value);
        }
        // This runs after the loop, so an entry for 19 in values has no effect. A test that needs
        // another block sets PA19 and CurrentBlockValue itself once the window is open, and must
        // keep the two in step.
        Table(19).Value = three ? "00B       " : "000B      ";
        CurrentBlockValue = text::Trim(Table(19).Value);
        app::ParamDataLoaded = true;
        app::IsOnline = true;
        window = std::make_unique<paramet_frm>();
        // The table and both flags are in place before the window is shown, because loading
        // already displays them. The returned reference is good only until window is reset or Open
        // is called again.
        window->Show();
        return *window;
    }
    static app::ParamRecord& Table(int p) { return app::ParamTable[static_cast<std::size_t>(p)][1]; }
    // Changes the table alone; the controls keep their old display until Redisplay runs.
    void Set(int p, const std::string& value) {
        Table(p).Value = value;
        app::PadRight(10, Table(p).Value);
    }
    // Decodes the table again as the redisplay does.
    void Redisplay() {
        window->BaseDsp(-1);
        window->BasePDataSet();
    }
    // Replaces the items of a combo box (a list file of another shape), keeping codes in order.
    static void Items(forms::ComboBox& combo, std::vector<long> codes) {
        combo.Clear();
        for (long c : codes) {
            combo.AddItem("item " + std::to_string(c));
            // The code is attached to the item just added, so {0, 2, 4} puts code 2 at index 1.
            // That difference between code and index is what the lookup tests rely on.
            combo.SetItemData(combo.ListCount() - 1, c);
        }
    }
    // The next control of the window in the Tab chain after `from` (Qt's inner widgets skipped).
    forms::Control* NextInTabChain(forms::Control& from) const {
        QWidget* at = from.Widget()->nextInFocusChain();
        // Qt's focus chain is a ring, so the walk ends when it is back at the start; the guard
        // bounds it should the start never come round again. Null then means that no control of
        // the window follows.
        for (int guard = 0; at && at != from.Widget() && guard < 2000; ++guard, at = at->nextInFocusChain()) {
            if (!(at->focusPolicy() & Qt::TabFocus)) continue;
            for (forms::Control* c : window->Controls()) {
                if (c->Widget() == at) return c;
            }
        }
        return nullptr;
    }
    // Indexes are listed in ascending order as text, so the expected lists in the layout cases
    // must be ascending too.
    std::vector<std::string> ShownFrames() const {
        std::vector<std::string> shown;
        for (int i = 0; i < 16; ++i) {
            if (window->Frame2[i]->Visible()) shown.push_back(std::to_string(i));
        }
        return shown;
    }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::unique_ptr<paramet_frm> window;
    std::vector<std::int32_t> topics;
};

TEST_F(BasicPageTest, LayoutPerTypeAfterLoad) {
    struct Case {
        int type, sub;
        std::vector<std::string> frames;
        std::vector<std::string> firstRow, secondRow;  // control-mode frame's combo boxes
    };
    const std::vector<Case> cases = {
        {20, 0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {"Combo2(0)"}, {"Combo2(2)"}},
        {20, 1, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {"Combo2(1)"}, {"Combo2(2)"}},
        {21, 0, {"0", "1", "2", "5", "8", "9", "10", "12"}, {"Combo2(2)"}, {}},
        {22, 0, {"1", "5", "8", "10", "12"}, {}, {}},
        {23, 0, {"0", "1", "2", "4", "5", "6", "8", "9", "10", "11", "13"}, {"Combo2(0)"}, {"Combo2(1)"}},
        {25, 0, {"1", "4", "5", "6", "7", "8", "9", "10", "14", "15"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.sub));
        paramet_frm& w = Open(c.type, c.sub);
        ASSERT_TRUE(w.IsLoaded());
        EXPECT_TRUE(ui.Requests().empty());
        EXPECT_EQ(ShownFrames(), c.frames);
        std::vector<std::string> first, second;
        for (auto& combo : w.Combo2) {
            // The row is told from the position: a visible combo box less than 400 twips from the
            // top belongs to the first row, the others to the second.
            if (!combo->Visible()) continue;
            (combo->Top() < 400 ? first : second).push_back(combo->QualifiedName());
        }
        // Types 22 and 25 do not show frame 0, so their empty row lists are not compared.
        if (w.Frame2[0]->Visible()) {
            EXPECT_EQ(first, c.firstRow);
            EXPECT_EQ(second, c.secondRow);
        }
        if (c.type == 22) {
            // The forced-stop frame stands where the absolute-position frame would.
            EXPECT_EQ(w.Frame2[12]->Left(), 0);
            EXPECT_LT(w.Frame2[1]->Top(), w.Frame2[12]->Top());
            EXPECT_LT(w.Frame2[12]->Top(), w.Frame2[10]->Top());
            EXPECT_EQ(w.Combo3->TabIndex(), 1);
            EXPECT_EQ(w.Combo14->TabIndex(), 2);
            // The tab index is only a number on the control; this checks that Qt's real focus
            // order follows it.
            EXPECT_EQ(NextInTabChain(*w.Combo3), w.Combo14.get());
        }
        if (c.type == 25) {
            EXPECT_TRUE(w.Combo8[0]->Visible());
            EXPECT_FALSE(w.Combo8[1]->Visible());
            EXPECT_TRUE(w.Combo6->Visible());
            // Left column stacked from the control mode down, right column from the torque limits.
            EXPECT_EQ(w.Frame2[7]->Left(), 0);
            EXPECT_LT(w.Frame2[14]->Top(), w.Frame2[7]->Top());
            EXPECT_LT(w.Frame2[7]->Top(), w.Frame2[8]->Top());
            EXPECT_LT(w.Frame2[1]->Top(), w.Frame2[4]->Top());
            EXPECT_EQ(w.Frame2[6]->Top(), 0);
            EXPECT_GT(w.Frame2[15]->Top(), w.Frame2[10]->Top());
            // The right column: 5880 twips are 392 pixels at 15 twips each.
            EXPECT_GE(w.Frame2[15]->Left(), 5880);
            EXPECT_EQ(w.Combo8[0]->TabIndex(), 1);
            EXPECT_EQ(w.Combo9[2]->TabIndex(), 17);
        }
        if (c.type == 23) {
            EXPECT_FALSE(w.Label6[0]->Visible());  // the gear in two rows
            EXPECT_EQ(NextInTabChain(*w.Combo2[0]), w.Combo2[1].get());
        }
        // Generated lists: coded items carry their codes, the response levels count to PA09's maximum.
        EXPECT_GT(w.Combo3->ListCount(), 1);
        EXPECT_EQ(w.Combo3->ItemData(1), 1);
        // Item 0 reads "1", so level n stands at index n - 1 and the item count equals the highest
        // level, 16 for type 25 and 32 for the others.
        EXPECT_EQ(w.Combo7[1]->ListCount(), c.type == 25 ? 16 : 32);
        EXPECT_EQ(w.Combo7[1]->List(0), "1");
        EXPECT_EQ(w.Frame2[0]->Caption(), "Control mode selection (STY)");
        // The window is unloaded before the next case changes the type, and the requests are
        // cleared so that the next check for an empty list sees only its own window's messages.
        window->Unload();
        window.reset();
        ui.Clear();
    }
}

TEST_F(BasicPageTest, DecodingShowsTheTableWithoutChangingItOrClicking) {
    // Values that do not decode normally: dashes of both lengths, hexadecimal digits beyond the
    // lists, letters that are no digits, and a text longer than four characters.
    const std::vector<std::string> odd = {"---", "----", "FFFF", "zz", "99999"};
    for (int type : {20, 21, 22, 23, 24, 25}) {
        for (const std::string& value : odd) {
            SCOPED_TRACE(std::to_string(type) + " " + value);
            std::map<int, std::string> all;
            for (int p = 1; p <= 15; ++p) all[p] = value;
            paramet_frm& w = Open(type, type == 21 || type == 20 ? 1 : 0, all);
            int clicks = 0;
            for (forms::Control* c : w.Controls()) {
                // The counters replace the window's own Click handlers after the load, so they see
                // clicks raised by the redisplay and the tab changes. A click here would mean that
                // decoding acts like a user's selection, which stores a value.
                if (auto* combo = dynamic_cast<forms::ComboBox*>(c)) combo->Click = [&] { ++clicks; };
                if (auto* check = dynamic_cast<forms::CheckBox*>(c)) check->Click = [&] { ++clicks; };
            }
            const auto before = app::ParamTable;
            Redisplay();
            window->TabStrip1->SetTab(1);
            window->TabStrip1->SetTab(0);
            EXPECT_EQ(clicks, 0);
            for (int p = 1; p <= 19; ++p)
                EXPECT_EQ(app::ParamTable[static_cast<std::size_t>(p)][1].Value,
                          before[static_cast<std::size_t>(p)][1].Value);
            EXPECT_TRUE(ui.Requests().empty());
            // The handlers refer to the local clicks, so the window has to go before this pass
            // ends.
            window->Unload();
            window.reset();
        }
    }
}

TEST_F(BasicPageTest, RegenerativeOptionByCode) {
    paramet_frm& w = Open(20, 0, {{2, "---"}});
    // The frame is enabled by hand so that the next checks rest on the combo box and the label
    // themselves. Dashes disable the combo box and select item 0 but leave the label enabled; an
    // unknown code, as in the next step, disables label and frame as well.
    w.Frame2[1]->SetEnabled(true);
    EXPECT_FALSE(w.Combo3->Enabled());
    EXPECT_EQ(w.Combo3->ListIndex(), 0);
    EXPECT_TRUE(w.Label3->Enabled());
    Set(2, "0077");  // no item has code 77
    Redisplay();
    EXPECT_FALSE(w.Combo3->Enabled());
    EXPECT_FALSE(w.Label3->Enabled());
    EXPECT_FALSE(w.Frame2[1]->Enabled());
    Set(2, "0002");
    Redisplay();
    EXPECT_TRUE(w.Combo3->Enabled() && w.Label3->Enabled() && w.Frame2[1]->Enabled());
    EXPECT_EQ(w.Combo3->ListIndex(), 2);
    // The digits are read as hexadecimal and matched against item codes: "00A5" is 0xA5, found at
    // index 1. A decimal reading, or using the number as an index, would fail here.
    Items(*w.Combo3, {0, 0xA5});
    Set(2, "00A5");
    Redisplay();
    EXPECT_EQ(w.Combo3->ListIndex(), 1);
}

TEST_F(BasicPageTest, Type25ReadsItsThreeDigitValues) {
    paramet_frm& w = Open(25, 0, {{2, "0A5"}, {4, "021"}, {1, "102"}, {13, "012"}});
    // The list is replaced after the load, which filled it from the file, and clearing it loses
    // the selection; the redisplay selects again, finding "0A5" by its last two digits at index 1.
    Items(*w.Combo3, {0, 0xA5});
    Redisplay();
    EXPECT_EQ(w.Combo3->ListIndex(), 1);
    // Digits are counted from the right: "021" gives 1, 2 and 0 to the three Combo9 boxes. In the
    // same way PA01 "102" gives 2 to Combo8(0) and 1 to Combo8(2).
    EXPECT_EQ(w.Combo9[0]->ListIndex(), 1);
    EXPECT_EQ(w.Combo9[1]->ListIndex(), 2);
    EXPECT_EQ(w.Combo9[2]->ListIndex(), 0);
    EXPECT_TRUE(w.Frame2[15]->Enabled());
    EXPECT_EQ(w.Combo8[0]->ListIndex(), 2);
    EXPECT_EQ(w.Combo8[2]->ListIndex(), 1);
    EXPECT_EQ(w.Label10[2]->Caption(), "A/B phase pulse train");
    EXPECT_EQ(w.Label10[3]->Caption(), "Negative logic");
    EXPECT_EQ(w.Combo6->ListIndex(), 0);
    // Each digit 9 is past its list, so all three boxes are disabled and their frame with them.
    Set(4, "999");
    Redisplay();
    EXPECT_FALSE(w.Combo9[0]->Enabled() || w.Combo9[1]->Enabled() || w.Combo9[2]->Enabled());
    EXPECT_FALSE(w.Frame2[15]->Enabled());
    Set(13, "---");
    Redisplay();
    EXPECT_EQ(w.Label10[2]->Caption(), "Forward/reverse pulse train");
    EXPECT_FALSE(w.Combo6->Enabled());
}

TEST_F(BasicPageTest, AutoTuningAndResponseLevel) {
    paramet_frm& w = Open(22, 0, {{8, "0012"}, {9, "1"}});
    EXPECT_EQ(w.Combo7[0]->ListIndex(), 2);
    EXPECT_EQ(w.Combo7[1]->ListIndex(), 0);
    // Level 0 becomes index -1, which means no selection. It is not treated as an index past the
    // list, so the box stays enabled and a level can still be chosen.
    Set(9, "0");
    Redisplay();
    EXPECT_EQ(w.Combo7[1]->ListIndex(), -1);
    EXPECT_TRUE(w.Combo7[1]->Enabled());
}

TEST_F(BasicPageTest, ForcedStopInputIsABoundedIndex) {
    // The second character of PA04 is the index, here 1.
    paramet_frm& w = Open(22, 0, {{4, "2103"}});
    EXPECT_EQ(w.Combo14->ListIndex(), 1);
    EXPECT_TRUE(w.Frame2[12]->Enabled());
    // With one item left, index 1 is out of range: the box falls back to item 0 and is disabled
    // together with its label and frame.
    w.Combo14->Clear();
    w.Combo14->AddItem("only");
    Redisplay();
    EXPECT_EQ(w.Combo14->ListIndex(), 0);
    EXPECT_FALSE(w.Combo14->Enabled() || w.Label14->Enabled() || w.Frame2[12]->Enabled());
}

TEST_F(BasicPageTest, ControlModeOfType23FollowsTheSecondSelection) {
    // The first character of PA01 selects item 1 of Combo2(1), which greys the first selection and
    // frame 11.
    paramet_frm& w = Open(23, 0, {{1, "1000"}});
    EXPECT_EQ(w.Combo2[1]->ListIndex(), 1);
    EXPECT_FALSE(w.Frame2[11]->Enabled());
    EXPECT_FALSE(w.Combo2[0]->Enabled());
    // Index 1 no longer exists, so Combo2(1) shows item 0 and is disabled. The dependent editors
    // follow the selection shown, 0, and not the digit 1 still in the table, so they are enabled
    // again.
    w.Combo2[1]->Clear();
    w.Combo2[1]->AddItem("only");
    Redisplay();
    EXPECT_FALSE(w.Combo2[1]->Enabled());
    EXPECT_EQ(w.Combo2[1]->ListIndex(), 0);
    EXPECT_TRUE(w.Frame2[11]->Enabled());
    EXPECT_TRUE(w.Combo2[0]->Enabled());
}

TEST_F(BasicPageTest, SecondControlModeOfSubKindOneByCode) {
    paramet_frm& w = Open(20, 1, {{1, "0020"}});
    // The third digit, 2, is a code: it is found at index 1 of {0, 2, 4}. In {0, 1, 4} no item has
    // code 2, and although an index 2 exists it is not taken; item 0 is shown and the editor
    // disabled.
    Items(*w.Combo2[1], {0, 2, 4});
    Redisplay();
    EXPECT_EQ(w.Combo2[1]->ListIndex(), 1);
    EXPECT_TRUE(w.Frame2[0]->Enabled());
    Items(*w.Combo2[1], {0, 1, 4});
    Redisplay();
    EXPECT_EQ(w.Combo2[1]->ListIndex(), 0);
    EXPECT_FALSE(w.Frame2[0]->Enabled());
    EXPECT_FALSE(w.Label2[1]->Enabled());
}

TEST_F(BasicPageTest, PulseTextsAndInPositionShowTheirTexts) {
    paramet_frm& w = Open(20, 0, {{13, "---"}, {10, "---"}});
    EXPECT_EQ(w.Label10[2]->Caption(), "Forward/reverse pulse train");
    EXPECT_EQ(w.Label10[3]->Caption(), "Positive logic");
    EXPECT_EQ(w.Text8->Text(), "---");
}

// An index the list cannot show disables that editor only; the later editors still show the
// new table (a stale value there would be written back by a click).
TEST_F(BasicPageTest, AnIndexPastTheListDisablesItsEditorAndDecodingGoesOn) {
    paramet_frm& w = Open(20, 0);
    // PA03 is out of range on purpose while the entries after it are valid and differ from the
    // defaults, so an editor left undecoded would show its old value. PA09 "25" must appear at
    // index 24.
    Set(3, "0009");
    Set(9, "25");
    Set(10, "321");
    Set(15, "2000");
    Set(4, "0003");
    Redisplay();
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_FALSE(w.Combo4->Enabled());
    EXPECT_FALSE(w.Label4->Enabled());
    EXPECT_EQ(w.Combo4->ListIndex(), 0);
    EXPECT_EQ(w.Combo7[1]->ListIndex(), 24);
    EXPECT_EQ(w.Text8->Text(), "321");
    EXPECT_EQ(w.Text12->Text(), "2000");
    EXPECT_FALSE(w.Check5->Enabled());
    EXPECT_EQ(w.Check5->Value(), 0);
    // A valid value enables the editor again, so one bad value does not lock it for the life of
    // the window.
    Set(3, "0001");
    Redisplay();
    EXPECT_TRUE(w.Combo4->Enabled() && w.Label4->Enabled());
}

TEST_F(BasicPageTest, HighlightAndRestrictedBlock) {
    paramet_frm& w = Open(20, 0);
    // Leaving the tab and coming back runs the page's entry, which makes editor 1 the entering one
    // and highlights frame 0.
    window->TabStrip1->SetTab(1);
    window->TabStrip1->SetTab(0);
    EXPECT_EQ(w.EnteringEditorNo, 1);
    EXPECT_EQ(w.Frame2[0]->BackColor(), w.HighlightColor);
    // Editor 13 has no frame on show for type 20, so no further frame may change colour. The loop
    // starts at 1 because frame 0 is still highlighted; the call after it removes that highlight
    // for the second half.
    w.BaseDspChg(13, w.HighlightColor);
    for (int i = 1; i < 16; ++i) EXPECT_NE(w.Frame2[i]->BackColor(), w.HighlightColor) << i;
    w.BaseDspChg(1, w.NormalColor);

    // Set to 0 by hand, so that a 0 after the tab change proves that entering the page under block
    // "000A" chose no editor.
    w.EnteringEditorNo = 0;
    Set(19, "000A");
    CurrentBlockValue = "000A";
    window->TabStrip1->SetTab(1);
    window->TabStrip1->SetTab(0);
    EXPECT_EQ(w.EnteringEditorNo, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NE(w.Frame2[i]->BackColor(), w.HighlightColor) << i;
}

TEST_F(BasicPageTest, HiddenChordRevealsTheGearAndTorqueFrames) {
    const int chord = forms::vbCtrlMask | forms::kShiftMeta;
    paramet_frm& w = Open(22, 0);
    w.BaseHide(74, forms::vbCtrlMask);  // Win missing
    EXPECT_FALSE(w.Frame2[6]->Visible());
    for (int i = 0; i < 2; ++i) {  // repeatable; from a selection box or a numeric box
        // The first pass sends a Qt key event, which also covers the translation of key and
        // modifiers into 74 and the mask; the second calls the handler with those values directly.
        if (i == 0) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier | Qt::MetaModifier);
            QApplication::sendEvent(w.Combo14->Widget(), &press);
        } else {
            int key = 74;
            w.Text8->KeyDown(key, chord);
        }
        EXPECT_TRUE(w.Frame2[6]->Visible());
        // Twips go through whole pixels: within one pixel (15 twips) of the place.
        EXPECT_NEAR(w.Frame2[6]->Left(), 0, 15);
        EXPECT_NEAR(w.Frame2[6]->Top(), 4200, 15);
        EXPECT_NEAR(w.Frame2[4]->Left(), 6000, 15);
        EXPECT_NEAR(w.Frame2[4]->Top(), 100, 15);
        EXPECT_EQ(w.Text9[0]->Text(), "100.0");
    }
    window->Unload();
    // Type 20 shows these frames from the start, so the chord must leave them where the load put
    // them.
    paramet_frm& other = Open(20, 0);
    const int left = other.Frame2[6]->Left(), top = other.Frame2[6]->Top();
    other.BaseHide(74, chord);
    EXPECT_EQ(other.Frame2[6]->Left(), left);
    EXPECT_EQ(other.Frame2[6]->Top(), top);
}

TEST_F(BasicPageTest, DoubleClicksOpenTheParametersHelpTopic) {
    struct Case {
        int type, sub;
        // The handlers are called directly, so a case can also click frames its type does not
        // show, such as frame 3 on type 22. The same control may lead to different topics:
        // Frame2(4) gives 2006 on type 23 and 2005 on type 21, and Frame1(2) gives 400 with
        // sub-kind 2 but 2019 with sub-kind 0.
        std::function<void(paramet_frm&)> click;
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        {23,
         0,
         [](paramet_frm& w) {
             w.Frame2[4]->DblClick();
             w.Label6[1]->DblClick();
         },
         {2006, 2006}},
        {21,
         0,
         [](paramet_frm& w) {
             w.Frame2[4]->DblClick();
             w.Label6[4]->DblClick();
         },
         {2005, 2005}},
        {25,
         0,
         [](paramet_frm& w) {
             w.Frame2[0]->DblClick();
             w.Frame2[14]->DblClick();
             w.Label17[2]->DblClick();
         },
         {2001, 2001, 2001}},
        {22,
         0,
         [](paramet_frm& w) {
             for (int f : {3, 12, 13, 15}) w.Frame2[f]->DblClick();
             w.Label15->DblClick();
         },
         {2004, 2004, 2004, 2004, 2004}},
        {20,
         2,
         [](paramet_frm& w) {
             w.Frame2[7]->DblClick();
             w.Label11->DblClick();
             w.Frame1[2]->DblClick();
         },
         {400, 400, 400}},
        {20,
         0,
         [](paramet_frm& w) {
             w.Frame1[2]->DblClick();
             w.Label23[3]->DblClick();
             w.Frame2[10]->DblClick();
         },
         {2019, 2019, 2008}},
        {20,
         0,
         [](paramet_frm& w) {
             // An unset handler is empty, and calling it would fail, so it is tested first; either
             // way no topic may be recorded.
             if (w.Frame1[0]->DblClick) w.Frame1[0]->DblClick();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.sub));
        topics.clear();
        c.click(Open(c.type, c.sub));
        EXPECT_EQ(topics, c.expected);
        window->Unload();
        window.reset();
    }
}

TEST_F(BasicPageTest, ACodedListWithAGapFailsTheLoad) {
    app::AmplifierType = 20;
    app::ReadParameterIndex(1);
    // The list file holds 20 lines for each column, so 280 lines cover columns 0 to 13. Column 2
    // gets rows 0 and 2 while row 1 stays empty, which is the gap.
    std::vector<std::string> lines(280, "");
    lines[2 * 20 + 0] = "00 first";
    lines[2 * 20 + 2] = "02 after a gap";
    std::ofstream out(app::DataFolder + app::BasicSettingsFile, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
    // Closing writes out what is buffered; the window opened below reads this file while it loads.
    out.close();
    ui.Clear();
    // More answers than one message needs, so that the load does not run out of them if it reports
    // more than once.
    for (int i = 0; i < 5; ++i) ui.PushButton(app::kButtonOk);
    Open(20, 0);
    ASSERT_FALSE(ui.Requests().empty());
    EXPECT_NE(ui.Requests().front().text.find("381"), std::string::npos);
    EXPECT_FALSE(window->IsLoaded());
}

// A parameter file opened into the window shows on the basic tab through the file reader.
TEST_F(BasicPageTest, OpenedParameterFileShowsOnTheBasicTab) {
    paramet_frm& w = Open(20, 0, {{9, "12"}, {2, "0001"}});
    app::SelectedFilePath = (tempDir / "basic values.prm").string();
    ASSERT_TRUE(PrmFileSave());
    // The table moves away from the saved values, and the disabled Combo3 proves that the page
    // shows the change. Only reading the file can then bring back level 12 and code 1.
    Set(9, "3");
    Set(2, "0077");
    Redisplay();
    EXPECT_FALSE(w.Combo3->Enabled());
    ui.Clear();
    for (int i = 0; i < 5; ++i) ui.PushButton(app::kButtonOk);
    RegisterParamWindowFiles();
    const app::WindowFileOperations* files = app::FindWindowFileOperations(kParamWindowKind);
    ASSERT_TRUE(files && files->open);
    // The file is found through SelectedFilePath, still set from the save, and success is reported
    // as 1.
    ASSERT_EQ(files->open(), 1);
    EXPECT_EQ(w.Combo7[1]->Text(), "12");
    EXPECT_TRUE(w.Combo3->Enabled());
    EXPECT_EQ(w.Combo3->ListIndex(), 1);
    EXPECT_EQ(w.EnteringEditorNo, 1);
}

// The generated list files read back with the window's reader and carry what the page needs.
TEST_F(BasicPageTest, GeneratedListFilesReadBackForEveryType) {
    for (int type = 20; type <= 25; ++type) {
        SCOPED_TRACE(type);
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::ReadParameterIndex(1);
        BasicItemTable text, code;
        ReadBasicSettingsList(app::DataFolder + app::BasicSettingsFile, text, code);
        // A coded column with a gap makes this call throw, as such a gap fails the window's load.
        for (int column : {1, 2, 4, 5, 13}) EXPECT_NO_THROW(BasicColumnItems(text, code, column, true));
        const auto modes = BasicColumnItems(text, code, 1, true);
        // Control-mode codes run 0, 1, 2 without a break, so code and index are the same in this
        // column.
        for (std::size_t k = 0; k < modes.size(); ++k) EXPECT_EQ(modes[k].code, static_cast<long>(k));
        EXPECT_FALSE(text[6][0].empty());
        EXPECT_FALSE(text[7][0].empty());
        // The local variable text does not get in the way here: a name before :: is looked up
        // among namespaces and types only.
        const std::string page =
            text::ReadFileBytes(app::DataFolder + app::FindHelpFileName(static_cast<std::int16_t>(type), 0, 0));
        for (int topic : {400, 2001, 2002, 2003, 2004, 2005, 2006, 2008, 2010, 2011, 2013, 2014, 2015, 2019}) {
            // The closing quote is part of the search, so an anchor that merely begins with the
            // number does not count.
            EXPECT_NE(page.find("<a name=\"" + std::to_string(topic) + "\">"), std::string::npos) << topic;
        }
    }
}

}  // namespace
}  // namespace twr::params
