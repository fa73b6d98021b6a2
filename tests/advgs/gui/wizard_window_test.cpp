// The advanced gain search wizard as a person uses it: opened through the window factory on the
// shipped type-20 model and the simulated amplifier, driven by clicks and keys, checked on its
// pages, its flow chart as drawn, its messages and its work folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/gui/wizard_page.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "graph/graph_window.h"
#include "graph/hooks.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_string.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace wizard_window_test {

namespace fs = std::filesystem;

// A window that stands for the on-line run window while the wizard closes.
class StandInRunWindow final : public forms::Form {
public:
    // The finish test registers its factory under this same name and looks the window up by it, so
    // the three must agree. The menu test uses the class merely as another window that takes the
    // activation.
    StandInRunWindow() : Form("HeaGS_frm", forms::FormKind::TopLevel) {}
};

// A window that stands for the graph window: its busy message and its two measuring flags.
class StandInGraphWindow final : public forms::Form, public graph::Graph2Window {
public:
    // The label starts hidden because the graph test first expects a result file to be accepted,
    // and only then shows the label to bring on the busy refusal. The Form base is built before
    // the member, so the label can attach itself to it here.
    StandInGraphWindow() : Form("graph2_frm", forms::FormKind::TopLevel), lblMsg(*this, "lblMsg") {
        lblMsg.SetVisible(false);
    }
    // This and the next four overrides only satisfy the interface. MeasurementRunning stays false,
    // so the measuring refusal in the graph test can come only from the two flags the test sets
    // itself.
    bool ButtonEnabled(graph::Graph2Button) const override { return true; }
    void SetButtonEnabled(graph::Graph2Button, bool) override {}
    void SetPilesupPicture(const forms::Picture&) override {}
    void SetMsgCaption(const std::string&) override {}
    bool MeasurementRunning() const override { return false; }
    forms::Label lblMsg;
};

// Records the menu states the windows ask of the main window.
class MenuStateShell final : public app::MainShell {
public:
    // Only the code is kept, because the menu test compares which states were asked for and in
    // what order.
    void SetMenuState(std::int16_t code, std::int16_t flag) override {
        (void)flag;
        codes.push_back(code);
    }
    // Oldest call first and never cleared, so comparing the whole list also shows that no
    // additional call was made.
    std::vector<std::int16_t> codes;
};

// A window that stands for the machine analyzer.
class StandInAnalyzer final : public forms::Form {
public:
    StandInAnalyzer() : Form("macana_frm", forms::FormKind::TopLevel) {}
};

// Opens the real wizard through the form factory and drives it by widget events. Answers to
// message boxes are queued before the action that raises them, and Shown() then gives the message
// numbers. Tests call ui.Clear() between steps so that each comparison sees only its own messages.
class WizardWindowTest : public test::AdvgsWizardFixture {
protected:
    // The base comes first: it creates the work folder, sets app::WorkFolder to it and fills the
    // tables. workDir names that same folder for the path checks.
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        workDir = tempDir / "work";
        Wire();
    }

    // Events are processed before the cast so that queued show and activation work has run when a
    // test reads the pages. The checks are EXPECT because the ASSERT macros return without a value
    // and cannot stand in a function that returns a reference. A second call gives the window
    // already loaded.
    DivoDevUDE_frm& Open() {
        forms::Form* form = forms::ShowForm("DivoDevUDE_frm");
        EXPECT_NE(form, nullptr);
        QApplication::processEvents();
        auto* w = dynamic_cast<DivoDevUDE_frm*>(form);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Looks the wizard up without loading it and gives null when it is closed. Tests that expect
    // it gone use this, since Open would bring it back.
    DivoDevUDE_frm* Loaded() const { return dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm")); }

    static void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    // A check box takes a click on its box.
    static void Tick(forms::CheckBox& c) { test::ClickInWindow(c.Widget(), QPoint(8, c.Widget()->height() / 2)); }
    // Typing as a person does: the box emptied, each character, then Enter.
    static void Type(forms::TextBox& box, const std::string& text) {
        // Focus comes first and the old text goes, so the characters replace the entry instead of
        // adding to it. sendEvent is synchronous: each key is handled before the next is sent.
        box.SetFocus();
        box.SetText("");
        for (char c : text) {
            // The key code follows the character: '7' gives Key_0 + 7, 'c' gives Key_A + 2. A
            // character outside digits, small letters and the point keeps Key_unknown and is
            // carried by the event's text alone.
            int key = Qt::Key_unknown;
            if (c >= '0' && c <= '9') key = Qt::Key_0 + (c - '0');
            if (c >= 'a' && c <= 'z') key = Qt::Key_A + (c - 'a');
            if (c == '.') key = Qt::Key_Period;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(box.Widget(), &press);
        }
        // Enter completes the entry; the tests read the stored value straight after this call, so
        // the events still queued are worked off here as well.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(box.Widget(), &enter);
        QApplication::processEvents();
    }
    // Pending moves and visibility changes are settled before the controls are measured. An empty
    // list means that nothing was found.
    std::vector<std::string> Layout(DivoDevUDE_frm& w) {
        QApplication::processEvents();
        return test::FormLayoutFindings(w);
    }
    // The colour drawn at the middle of a control.
    static QColor MiddleColour(forms::Control& c) {
        // The middle is taken from the image's own size, not the control's, so a display scale
        // factor does not shift the sampled point.
        const QImage image = c.Widget()->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // Takes the factory values on page 0 ("0404" answered).
    void TakeFactoryValues(DivoDevUDE_frm& w) {
        // The answer is queued first because the question comes up while the click is still
        // running. Clearing at the end leaves the caller an empty message list. A failed ASSERT
        // here leaves only this helper, not the calling test.
        Answer(1);
        Click(*w.CommandSerectPrm[2]);
        ASSERT_EQ(Shown(), std::vector<std::string>{"0404"});
        ui.Clear();
    }

    fs::path workDir;
};

// Checks the first sight of the wizard: page 0 alone visible, the shortened flow chart, the work
// folders and the reuse of the window on a second opening.
TEST_F(WizardWindowTest, OpensOnTheConditionsPageWithTheFlowOfTheCombinedRun) {
    DivoDevUDE_frm& w = Open();
    EXPECT_EQ(w.Caption(), "Advanced gain search");
    EXPECT_TRUE(w.FrameHEA[0]->Widget()->isVisible());
    // There are eight page frames, 0 to 7, but only seven nodes in the flow chart, hence the
    // different loop bounds below.
    for (int p = 1; p < 8; ++p) EXPECT_FALSE(w.FrameHEA[p]->Widget()->isVisible()) << p;
    EXPECT_TRUE(w.CommandNextFrame->Widget()->isVisible());
    EXPECT_FALSE(w.CommandBackFrame->Widget()->isVisible());
    EXPECT_FALSE(w.CommandLastFrame->Widget()->isVisible());
    EXPECT_EQ(w.CommandNextFrame->Caption(), "Next >");
    EXPECT_EQ(w.CommandLastFrame->Caption(), "Finish");
    EXPECT_EQ(w.FrameHEA[4]->Caption(), "Off-line gain search (simulation)");
    // Five nodes, 1000 twips apart; F/B tuning and off-line search run inside the combined step.
    const int tops[7] = {200, 1200, 2200, -1, -1, 3200, 4200};
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        // A top of -1 marks a node that must be hidden. The visible nodes close up: node 5 stands
        // at 3200, directly under node 2 at 2200, and not at 5200.
        EXPECT_EQ(w.Image_F[p]->Widget()->isVisible(), tops[p] > 0);
        if (tops[p] > 0) {
            EXPECT_NEAR(w.Image_F[p]->Top(), tops[p], 15);  // twips on whole pixels
        }
    }
    EXPECT_TRUE(w.Label_F3[1]->Widget()->isVisible());
    // The tolerance of 15 twips is one pixel at 96 dpi, the most that rounding to whole pixels can
    // move a control.
    EXPECT_NEAR(w.Label_F3[1]->Top(), w.Label_F2[1]->Top() + 180, 15);
    // The current page's node is drawn orange, the others in the plain box colour.
    EXPECT_EQ(MiddleColour(*w.Image_F[0]), QColor(255, 220, 160));
    EXPECT_EQ(MiddleColour(*w.Image_F[1]), QColor(232, 238, 246));
    // Its own work set exists from the first activation.
    EXPECT_TRUE(fs::is_directory(OffGsFolder));
    // The wizard makes its own folder directly under the work folder; the closing tests check that
    // this base is removed again.
    EXPECT_EQ(fs::path(HeaWorkBase).parent_path(), workDir);
    EXPECT_EQ(WizardFrameIndex(), 0);
    EXPECT_EQ(Layout(w), std::vector<std::string>{});
    // The menu's second click shows the same window.
    EXPECT_EQ(&Open(), &w);
    // One loaded form after two openings shows that the second did not build another wizard.
    EXPECT_EQ(forms::LoadedForms().size(), 1u);
}

// Walks the gate between pages: both Next and a click on a later node are refused until page 0 is
// done, and page 1 in turn holds until a machine file is registered.
TEST_F(WizardWindowTest, NextNeedsATakenParameterSetAndShowsTheNextPage) {
    DivoDevUDE_frm& w = Open();
    Answer(1);
    Click(*w.CommandNextFrame);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0470"});
    EXPECT_EQ(w.FrameIndex, 0);
    ui.Clear();
    Answer(1);
    Click(*w.Label_F2[5]);  // a node further down
    EXPECT_EQ(Shown(), std::vector<std::string>{"0470"});
    ui.Clear();

    TakeFactoryValues(w);
    EXPECT_TRUE(HeaPageDone[0]);
    Click(*w.CommandNextFrame);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.FrameIndex, 1);
    EXPECT_EQ(WizardFrameIndex(), 1);
    EXPECT_TRUE(w.FrameHEA[1]->Widget()->isVisible());
    EXPECT_FALSE(w.FrameHEA[0]->Widget()->isVisible());
    EXPECT_TRUE(w.CommandBackFrame->Widget()->isVisible());
    // The two colours have changed places against the opening state, so the marker has moved from
    // node 0 to node 1 and the old node was redrawn.
    EXPECT_EQ(MiddleColour(*w.Image_F[1]), QColor(255, 220, 160));
    EXPECT_EQ(MiddleColour(*w.Image_F[0]), QColor(232, 238, 246));
    EXPECT_EQ(Layout(w), std::vector<std::string>{});

    // Page 2 needs the machine files checked: none registered, the row is named.
    Answer(1);
    Click(*w.CommandNextFrame);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0414"});
    // The message text ends in the number of the row without a file. Only the last character is
    // compared, which is enough for row 1.
    EXPECT_EQ(ui.Requests().back().text.substr(ui.Requests().back().text.size() - 1), "1");
    EXPECT_EQ(w.FrameIndex, 1);
    ui.Clear();
    Click(*w.CommandBackFrame);
    EXPECT_EQ(w.FrameIndex, 0);
    EXPECT_TRUE(w.FrameHEA[0]->Widget()->isVisible());
}

// Covers the amplifier and file sources of the initial parameters, with the success, the offline
// refusal and the cancelled dialog. A failed or cancelled take must leave the record, the page
// flag and the mouse pointer as they were.
TEST_F(WizardWindowTest, TheInitialParametersComeFromTheAmplifierOrNotAtAll) {
    DivoDevUDE_frm& w = Open();
    // Read from the simulated amplifier.
    Answer(1);
    // The three buttons choose the source: 0 opens a parameter file, 1 reads the amplifier, 2
    // takes the factory values.
    Click(*w.CommandSerectPrm[1]);
    ASSERT_EQ(Shown(), std::vector<std::string>{"0404"});
    EXPECT_TRUE(HeaPageDone[0]);
    EXPECT_FALSE(w.ConditionsHea.Target.InPosition.Value.empty());
    EXPECT_EQ(w.TextSetSystem[2]->Text(), w.ConditionsHea.Target.InPosition.Value);
    // The unit captions, the final page's among them, follow the set's COP3.
    std::int32_t unitFlag = -1;
    // The flag is the last character of the row's value: a value ending in 1 gives 1 and the
    // caption "pulse", one ending in 0 gives 0 and "command pulse". An empty value or an absent
    // row leaves -1, which also means "command pulse".
    for (const HeaParamRow& row : w.ConditionsHea.SystemRows)
        if (row.Abbrev == "COP3") unitFlag = row.Value.empty() ? -1 : row.Value.back() - '0';
    const std::string unit = unitFlag == 1 ? "pulse" : "command pulse";
    EXPECT_EQ(w.LblSetSystem_Unit[0]->Caption(), unit);
    EXPECT_EQ(w.LabelLast_Unit[2]->Caption(), unit);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    // A full copy, so that the offline attempt below can be compared with the values as they stood
    // before it.
    const HeaData taken = w.ConditionsHea;

    // Offline: "0221", no hourglass left, nothing changed.
    ui.Clear();
    // Cleared by hand, because the successful read above set it; otherwise the check after the
    // offline attempt could not tell whether that attempt had set it.
    HeaPageDone[0] = false;
    app::IsOnline = false;
    Answer(1);
    Click(*w.CommandSerectPrm[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    EXPECT_FALSE(HeaPageDone[0]);
    EXPECT_EQ(w.ConditionsHea.Target.InPosition.Value, taken.Target.InPosition.Value);

    // A cancelled file dialog: nothing at all.
    ui.Clear();
    ui.PushCancel();
    Click(*w.CommandSerectPrm[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app::SelectedFilePath.empty());
}

// Writes a real parameter file with the program's own writer and then offers it to the wizard. The
// refusal shows two messages in turn and leaves the record and the page flag untouched.
TEST_F(WizardWindowTest, AParameterFileWhoseWriteInhibitIsTooLowIsRefused) {
    DivoDevUDE_frm& w = Open();
    // A parameter file of the model saved with its write inhibit BLK at 000A.
    app::ParamDefLoaded = false;
    app::ReadParameterIndex(1);
    params::ResetParamDefinitions();
    app::DefaultBlockSetting = "000A";
    ASSERT_EQ(params::LoadParamDefaults(), -1);
    params::TableModelName = "MODEL-X";
    params::TableModelCode = "CODE-1";
    // Each record with this abbreviation is changed, in every entry of the table, so the file
    // holds one value throughout. Trim lets a name padded with blanks match as well.
    for (auto& entry : app::ParamTable)
        for (app::ParamRecord& r : entry)
            if (text::Trim(r.Abbrev) == "BLK") r.Value = "000A";
    const std::string path = (tempDir / "inhibited.prm").string();
    app::SelectedFilePath = path;
    // PrmFileSave takes no path of its own; the target is the selected file path set just before.
    ASSERT_TRUE(params::PrmFileSave());
    const std::string before = w.ConditionsHea.Target.InPosition.Value;
    struct Case {
        std::int16_t subKind;
        const char* message;
    };
    for (const Case& c : {Case{0, "0403"}}) {
        SCOPED_TRACE(c.message);
        ui.Clear();
        app::AmplifierSubKind = c.subKind;
        // The path answers the file dialog, and the two answers after it serve the two message
        // boxes, the reason first and 0405 second.
        ui.PushPath(path);
        Answer(1);
        Answer(1);
        Click(*w.CommandSerectPrm[0]);
        EXPECT_EQ(Shown(), (std::vector<std::string>{c.message, "0405"}));
        EXPECT_FALSE(HeaPageDone[0]);
        EXPECT_EQ(w.ConditionsHea.Target.InPosition.Value, before);
        // The path was set by the save above, so finding it empty shows that the wizard clears the
        // selection after a refusal too.
        EXPECT_TRUE(app::SelectedFilePath.empty());
    }
}

// The overshoot follows the in-position width at 70 percent, 1000 giving 700, unless the manual
// check box is set.
TEST_F(WizardWindowTest, TheTargetBoxesTakeOnlyValidChanges) {
    DivoDevUDE_frm& w = Open();
    TakeFactoryValues(w);
    struct Case {
        const char* typed;
        bool manual;
        std::string inPosition, overshoot;
    };
    // The rows build on one another and must stay in this order. The third keeps the overshoot 10
    // left by the second because the manual box is ticked; the fourth unticks it, so 700 is
    // derived from the 1000 still stored.
    const Case cases[] = {
        {"1000", false, "1000", "700"},
        {"15", false, "15", "10"},  // 10.5 to the even neighbour
        {"1000", true, "1000", "10"},
        // Not a number: the stored value back; the cleared check box derives the overshoot again.
        {"abc", false, "1000", "700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A click toggles the box, so it is clicked only when its state differs from the one the
        // row needs.
        if ((w.CheckOvsManual->Value() == 1) != c.manual) Tick(*w.CheckOvsManual);
        Type(*w.TextSetSystem[2], c.typed);
        w.TextSetSystem[2]->SetFocus();
        EXPECT_EQ(w.ConditionsHea.Target.InPosition.Value, c.inPosition);
        EXPECT_EQ(w.TextSetSystem[2]->Text(), c.inPosition);
        EXPECT_EQ(w.ConditionsHea.Target.Overshoot, c.overshoot);
        EXPECT_EQ(w.TextSetSystem[1]->Text(), c.overshoot);
    }
}

// A change of a target value makes later results stale, so it must ask before dropping them. An
// entry that changes nothing must neither ask nor drop.
TEST_F(WizardWindowTest, AnUnchangedOrInvalidEntryDiscardsNoResults) {
    DivoDevUDE_frm& w = Open();
    TakeFactoryValues(w);
    // Pages 0 to 4 are marked done by hand, which gives the change something to discard without
    // running a search.
    HeaPageDone = {true, true, true, true, true, false, false};
    const std::string stored = w.ConditionsHea.Target.InPosition.Value;
    // Three kinds of entry that must count as no change: not a number, a number that is refused,
    // and the value already stored. The explicit std::string gives all the elements of the list
    // one type, which the loop needs.
    for (const std::string& typed : {std::string("abc"), std::string("70000"), stored}) {
        SCOPED_TRACE(typed);
        Type(*w.TextSetSystem[2], typed);
        // Moving the focus away takes the box through its leaving step after Enter, so both ways
        // of ending an entry are covered.
        w.TextSetSystem[5]->SetFocus();
        QApplication::processEvents();
        EXPECT_TRUE(ui.Requests().empty());
        EXPECT_EQ(w.TextSetSystem[2]->Text(), stored);
        EXPECT_TRUE(HeaPageDone[4]);
    }
    // A valid change asks first; Cancel keeps the box, the record and the flags.
    Answer(2);
    Type(*w.TextSetSystem[2], "500");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(w.TextSetSystem[2]->Text(), stored);
    EXPECT_EQ(w.ConditionsHea.Target.InPosition.Value, stored);
    EXPECT_TRUE(HeaPageDone[3] && HeaPageDone[4]);
    // OK discards them.
    ui.Clear();
    Answer(1);
    Type(*w.TextSetSystem[2], "500");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(w.ConditionsHea.Target.InPosition.Value, "500");
    // The taken parameter set stays valid, so page 0 keeps its flag while the later pages lose
    // theirs.
    EXPECT_TRUE(HeaPageDone[0]);
    EXPECT_FALSE(HeaPageDone[1] || HeaPageDone[3] || HeaPageDone[4]);
}

// The list shows a preset when the stored margin pair matches one, and a third entry with two open
// boxes when it does not. The test goes through both directions and then through the question
// asked when later results exist.
TEST_F(WizardWindowTest, TheTuningLevelSwitchesBetweenItsPresetsAndShowsTypedPairs) {
    DivoDevUDE_frm& w = Open();
    EXPECT_EQ(w.ComboFixMargin->ListIndex(), 1);
    EXPECT_EQ(w.ComboFixMargin->ListCount(), 2);
    EXPECT_FALSE(w.TextSetSystem[4]->Widget()->isVisible());
    // The picture stands here while the margin boxes are hidden; it moves left to 840 once a user
    // pair shows them.
    EXPECT_EQ(w.PictureAccount[0]->Left(), 2760);
    w.ComboFixMargin->SetListIndex(0);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(w.ConditionsHea.Margins.GainMargin.Value, "7.0");
    EXPECT_EQ(w.ConditionsHea.Margins.PhaseMargin.Value, "30.0");
    // A pair that is no preset: the third entry and the two boxes.
    w.ConditionsHea.Margins.GainMargin.Value = "10.0";
    w.ConditionsHea.Margins.PhaseMargin.Value = "40.0";
    // Writing the record directly raises no event, so the display has to be brought into line by
    // this call.
    w.SetDispFixMargin();
    QApplication::processEvents();
    EXPECT_EQ(w.ComboFixMargin->ListIndex(), 2);
    EXPECT_EQ(w.ComboFixMargin->List(2), "User values");
    EXPECT_TRUE(w.TextSetSystem[4]->Widget()->isVisible());
    EXPECT_TRUE(w.LabelSetSystem[23]->Widget()->isVisible());
    EXPECT_EQ(w.PictureAccount[0]->Left(), 840);
    EXPECT_EQ(Layout(w), std::vector<std::string>{});
    // A typed gain margin is stored with one decimal; with phase 45.0 it is the normal preset.
    Type(*w.TextSetSystem[4], "12");
    EXPECT_EQ(w.ConditionsHea.Margins.GainMargin.Value, "12.0");
    EXPECT_EQ(w.TextSetSystem[4]->Text(), "12.0");
    // With 12.0 already stored, 45 completes the pair of entry 1, so the next display update
    // returns the list from the user values to that preset.
    Type(*w.TextSetSystem[5], "45");
    w.SetDispFixMargin();
    EXPECT_EQ(w.ComboFixMargin->ListIndex(), 1);
    // Choosing the preset that already holds asks nothing, even with later results.
    HeaPageDone = {true, true, true, true, false, false, false};
    // The list already stands on entry 1, so the handler is called by hand to be sure that it runs
    // with the choice unchanged.
    w.ComboFixMargin->SetListIndexQuiet(1);
    w.ComboFixMargin_Click();
    EXPECT_TRUE(ui.Requests().empty());
    // Another preset asks first; declined, the values and the list stay.
    Answer(2);
    w.ComboFixMargin->SetListIndex(0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(w.ConditionsHea.Margins.GainMargin.Value, "12.0");
    // The list had moved to entry 0 before the question came, so declining must put it back as
    // well as keep the values.
    EXPECT_EQ(w.ComboFixMargin->ListIndex(), 1);
}

// One count drives the position list, the grid and the choice lists on other pages. They must
// change together, and rows that remain must keep their files.
TEST_F(WizardWindowTest, TheCountsResizeTheListsAndTheChoiceListsFollow) {
    DivoDevUDE_frm& w = Open();
    TakeFactoryValues(w);
    Click(*w.CommandNextFrame);
    ASSERT_EQ(w.FrameIndex, 1);
    Tick(*w.CheckSomePointSetting);
    EXPECT_TRUE(w.TextTotalPointNum->Enabled());
    const fs::path first = tempDir / "first.hgf";
    // The content is no real machine file; this test looks only at names, paths and counts.
    std::ofstream(first) << "machine";
    w.ConditionsHea.Positions[0].FilePath = first.string();
    Type(*w.TextTotalPointNum, "4");
    EXPECT_EQ(w.ConditionsHea.PositionCount, 4);
    // Four positions and one heading row.
    ASSERT_EQ(w.MSFlexGridMachine->Rows(), 5);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(w.MSFlexGridMachine->TextMatrix(r, 0), std::to_string(r));
    // The grid shows the bare file name, while the record below keeps the full path.
    EXPECT_EQ(w.MSFlexGridMachine->TextMatrix(1, 2), "first.hgf");
    EXPECT_EQ(w.ConditionsHea.Positions[0].FilePath, first.string());
    EXPECT_EQ(w.ConditionsHea.MarginResults.size(), 4u);
    EXPECT_FALSE(HeaPageDone[1]);
    // This list has an "All" entry before the four positions, so position n stands at index n.
    // List 0 has no such entry and holds four.
    ASSERT_EQ(w.ComboSetPosition[1]->ListCount(), 5);
    EXPECT_EQ(w.ComboSetPosition[1]->List(0), "All");
    EXPECT_EQ(w.ComboSetPosition[1]->List(4), "Position 4");
    EXPECT_EQ(w.ComboSetPosition[0]->ListCount(), 4);
    EXPECT_EQ(Layout(w), std::vector<std::string>{});
    // Six digits leave the last five, out of range: the stored count back, nothing reset.
    HeaPageDone[1] = true;
    Type(*w.TextTotalPointNum, "123456");
    EXPECT_EQ(w.TextTotalPointNum->Text(), "4");
    EXPECT_TRUE(HeaPageDone[1]);
    EXPECT_TRUE(ui.Requests().empty());
    // Unchecking while later results exist, the question declined: checked again, count kept.
    HeaPageDone = {true, true, true, true, false, false, false};
    // The click has already cleared the box when the question comes, so declining it has to set
    // the box again.
    Answer(2);
    Tick(*w.CheckSomePointSetting);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(w.CheckSomePointSetting->Value(), 1);
    EXPECT_EQ(w.ConditionsHea.PositionCount, 4);
    // Accepted: one position, its file kept.
    ui.Clear();
    Answer(1);
    Tick(*w.CheckSomePointSetting);
    // Going from four positions to one cuts the list from the end, so the first row and its file
    // survive.
    EXPECT_EQ(w.ConditionsHea.PositionCount, 1);
    ASSERT_EQ(w.ConditionsHea.Positions.size(), 1u);
    EXPECT_EQ(w.ConditionsHea.Positions[0].FilePath, first.string());
    EXPECT_EQ(w.ComboSetPosition[2]->ListCount(), 2);
}

// A machine file is accepted only while page 1 shows and a command file only on its own page. The
// test also covers the copy into the work folder and the shortening of long names.
TEST_F(WizardWindowTest, AFileTakesItsPlaceOnlyOnItsOwnPage) {
    DivoDevUDE_frm& w = Open();
    // 26 letters that make a name of exactly 30 characters once ".hgf" is added, the longest shown
    // in full.
    const std::string thirty(26, 'a');
    EXPECT_FALSE(w.InputHgfFileName("/x/" + thirty + ".hgf"));  // page 0 shows
    TakeFactoryValues(w);
    Click(*w.CommandNextFrame);
    const fs::path file = tempDir / (thirty + ".hgf");
    std::ofstream(file) << "machine";
    ASSERT_TRUE(w.InputHgfFileName(file.string()));
    EXPECT_EQ(w.MSFlexGridMachine->TextMatrix(1, 2), thirty + ".hgf");
    EXPECT_EQ(w.ConditionsHea.Positions[0].FilePath, file.string());
    // The file is copied into the work set under folder 0 for the first position, while the record
    // goes on naming the original.
    EXPECT_TRUE(fs::exists(fs::path(HgfFileFolder) / "0" / file.filename()));
    std::string name;
    // With one letter more the name has 31 characters: the first 30, ending in "b.hg", are kept
    // and three dots follow.
    ASSERT_TRUE(w.ChangeFileNameForAdGs(name, "/x/" + thirty + "b.hgf"));
    EXPECT_EQ(name, thirty + "b.hg...");
    EXPECT_FALSE(w.InputGpfFileName(file.string()));
}

// Cancel must leave the wizard loaded; OK must close it together with the run window and remove
// its work folders.
TEST_F(WizardWindowTest, FinishAsksAndClosesWithItsRunWindowAndWorkFolders) {
    forms::RegisterFormType("HeaGS_frm", [] { return std::make_unique<StandInRunWindow>(); });
    DivoDevUDE_frm& w = Open();
    // Copied now, so that the folder can still be checked by its path after the wizard has closed.
    const std::string base = HeaWorkBase;
    ASSERT_TRUE(fs::is_directory(base));
    // Page 6 reached with its results there.
    HeaPageDone = {true, true, true, true, true, true, true};
    w.OnGsHea.RecommendedResult = 2;
    // With every page marked done, a click on the last node goes straight there without passing
    // the pages between.
    Click(*w.Label_F2[6]);
    ASSERT_EQ(w.FrameIndex, 6);
    EXPECT_TRUE(w.CommandLastFrame->Widget()->isVisible());
    EXPECT_FALSE(w.CommandNextFrame->Widget()->isVisible());
    forms::ShowForm("HeaGS_frm");
    Answer(2);
    Click(*w.CommandLastFrame);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0472"});
    ASSERT_NE(Loaded(), nullptr);
    ui.Clear();
    Answer(1);
    Click(*w.CommandLastFrame);
    // From here the windows are looked up by name and not through w, whose form is no longer
    // loaded.
    EXPECT_EQ(Loaded(), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("HeaGS_frm"), nullptr);
    EXPECT_FALSE(fs::exists(base));
    EXPECT_EQ(WizardFrameIndex(), kNoWizardPage);
}

// Closing depends on removing the work set. When that is refused, Unload returns false, the
// message is shown and the window stays; once the folder is back, the same call succeeds.
TEST_F(WizardWindowTest, AWorkSetThatCannotBeRemovedKeepsTheWindowOpen) {
    DivoDevUDE_frm& w = Open();
    const fs::path base = HeaWorkBase;
    const fs::path kept = tempDir / "kept";
    // The base swapped for a link to another folder: not this run's folder, never removed.
    fs::rename(base, kept);
    // The base path now exists again, but as a link to the moved folder. Deleting through it would
    // empty a folder elsewhere, which the check on HEAFolder below would show.
    fs::create_directory_symlink(kept, base);
    Answer(1);
    EXPECT_FALSE(w.Unload());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_NE(Loaded(), nullptr);
    EXPECT_TRUE(fs::exists(kept / "HEAFolder"));
    // fs::remove on a link takes away the link and not its target, so the folder can then move
    // back to its old name.
    fs::remove(base);
    fs::rename(kept, base);
    ui.Clear();
    EXPECT_TRUE(w.Unload());
    EXPECT_FALSE(fs::exists(base));
}

TEST_F(WizardWindowTest, WithoutAWorkBaseTheWindowDoesNotOpen) {
    const fs::path file = tempDir / "plain file";
    std::ofstream(file) << "x";
    // A folder cannot be created beneath a plain file, so making the work base must fail. The path
    // has to be set before the window is opened.
    app::WorkFolder = (file / "below").string() + "/";
    Answer(1);
    // ShowForm is called directly because Open treats a wizard that is not there as a failure.
    forms::ShowForm("DivoDevUDE_frm");
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Loaded(), nullptr);
}

// Other parts reach the wizard through form numbers and hooks and not through its class. Both must
// answer sensibly whether or not it is loaded.
TEST_F(WizardWindowTest, TheRegistryAnswersByTheLoadedWindows) {
    bool open = true;
    // The return value says that the number was answered, and the state comes back in the
    // argument. It starts as true so that the false is seen to be written.
    EXPECT_TRUE(IsHeaFormOpen(11, open));
    EXPECT_FALSE(open);
    // Unloading a window that is not loaded counts as success.
    EXPECT_TRUE(UnloadHeaForm(11));
    DivoDevUDE_frm& w = Open();
    EXPECT_TRUE(IsHeaFormOpen(10, open));
    EXPECT_TRUE(open);
    // The graph window reads and clears the wizard's preset request through its hooks.
    w.HeaGpfFlg = true;
    // The hooks speak in numbers: -1 stands for true and 0 for false.
    EXPECT_EQ(graph::Hooks().heaGpfFlg(), -1);
    graph::Hooks().setHeaGpfFlg(0);
    EXPECT_FALSE(w.HeaGpfFlg);
    // A result's graph file: named, then checked.
    std::string path;
    Answer(1);
    Answer(1);
    // The path is filled in even when the call fails, because the name is built before the file is
    // looked for. Each of the two missing files uses up one queued answer.
    EXPECT_FALSE(OpenResultGraph(path, 5, 0, 2, 1, 0));
    EXPECT_EQ(path, OnGsFolder + "/2_1_0_0.gpf");
    EXPECT_FALSE(OpenResultGraph(path, 4, 0, 2, 1, 0));
    EXPECT_EQ(path, OffGsFolder + "/OffGSResult2-1-0.gpf");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0407", "0407"}));
    std::ofstream(path) << "graph";
    // The same arguments as the failed call succeed now that a file exists under that name.
    EXPECT_TRUE(OpenResultGraph(path, 4, 0, 2, 1, 0));
    // Number 3 is refused whatever files exist; 4 and 5 are the ones shown here to give a graph
    // path.
    EXPECT_FALSE(OpenResultGraph(path, 3, 0, 2, 1, 0));
    EXPECT_TRUE(UnloadHeaForm(10));
    // The hook has to answer 0 by itself once there is no wizard left to ask.
    EXPECT_EQ(graph::Hooks().heaGpfFlg(), 0);
}

// The command page's counterpart to the position count: three commands resize the grid and the
// lists of this page and of the result pages.
TEST_F(WizardWindowTest, TheCommandPageFollowsItsCount) {
    DivoDevUDE_frm& w = Open();
    TakeFactoryValues(w);
    HeaPageDone[1] = true;  // the machine files passed their check
    // Clicked from page 0, this node skips page 1, which is allowed because that page counts as
    // done.
    Click(*w.Label_F[2]);
    ASSERT_EQ(w.FrameIndex, 2);
    EXPECT_TRUE(w.FrameHEA[2]->Widget()->isVisible());
    Tick(*w.CheckSomeCommandSetting);
    Type(*w.TextInstructNum, "3");
    EXPECT_EQ(w.ConditionsHea.CommandCount, 3);
    EXPECT_EQ(w.MSFlexGridInstruct->Rows(), 4);
    ASSERT_EQ(w.ComboSetCommand[2]->ListCount(), 4);
    EXPECT_EQ(w.ComboSetCommand[2]->List(3), "Command 3");
    EXPECT_EQ(w.ComboSetCcwOrCw->ListCount(), 3);
    EXPECT_EQ(w.ComboSelectResultOff[0]->ListIndex(), 3);
    EXPECT_EQ(w.ComboSelectResultOff[0]->ListCount(), 6);
    EXPECT_EQ(w.ComboSelectResult[0]->ListCount(), 4);
    EXPECT_FALSE(HeaPageDone[2]);
    EXPECT_EQ(Layout(w), std::vector<std::string>{});
}

// The detail settings hand their result back in HeaEditData, and ReflectHeaData carries it into
// the wizard's records according to the page shown. Page 0 reaches all four records, the final
// page none.
TEST_F(WizardWindowTest, AnEditedRecordReachesTheCurrentAndLaterPages) {
    DivoDevUDE_frm& w = Open();
    // From page 0: every record, and the flow without the combined run shows seven nodes.
    HeaEditData = w.ConditionsHea;
    HeaEditData.AutoRun = false;
    HeaEditData.Target.Overshoot = "321";
    ASSERT_TRUE(w.ReflectHeaData());
    for (const HeaData* r : {&w.ConditionsHea, &w.FbTuneHea, &w.OffGsHea, &w.OnGsHea}) {
        EXPECT_EQ(r->Target.Overshoot, "321");
        EXPECT_FALSE(r->AutoRun);
    }
    EXPECT_EQ(w.TextSetSystem[1]->Text(), "321");
    for (int p = 0; p < 7; ++p) {
        EXPECT_TRUE(w.Image_F[p]->Widget()->isVisible()) << p;
        // Without the combined run no gap is closed, so node 6 stands at 6200 instead of 4200.
        EXPECT_NEAR(w.Image_F[p]->Top(), 200 + 1000 * p, 15) << p;
    }
    EXPECT_EQ(Layout(w), std::vector<std::string>{});
    // From the final page nothing changes.
    w.FrameIndex = 6;
    HeaEditData.Target.Overshoot = "9";
    ASSERT_TRUE(w.ReflectHeaData());
    // ReflectHeaData still returns true on this page; unchanged records are not a failure.
    EXPECT_EQ(w.OnGsHea.Target.Overshoot, "321");
    EXPECT_EQ(w.ConditionsHea.Target.Overshoot, "321");
}

// A loaded project can claim pages as done whose files are gone. The claim must be withdrawn and
// the wizard put back on page 0.
TEST_F(WizardWindowTest, ALoadedProjectWhoseFilesCannotBeCheckedReturnsToPageZero) {
    DivoDevUDE_frm& w = Open();
    TakeFactoryValues(w);
    HeaPageDone[1] = true;
    // Page 2 is shown first, so that the later return to page 0 is a real change.
    Click(*w.Label_F[2]);
    ASSERT_EQ(w.FrameIndex, 2);
    // The project's command file has vanished.
    HeaPageDone[1] = false;
    // Set as a project would bring it, so that its clearing below comes from the failed file
    // check.
    HeaPageDone[2] = true;
    w.ConditionsHea.Commands[0].FilePath = (tempDir / "vanished.gpf").string();
    Answer(1);
    EXPECT_FALSE(w.SetHeaDataToWindow(1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0419"});
    EXPECT_FALSE(HeaPageDone[2]);
    EXPECT_EQ(w.FrameIndex, 0);
    EXPECT_TRUE(w.FrameHEA[0]->Widget()->isVisible());
}

TEST_F(WizardWindowTest, TheGraphChecksLookAtTheLoadedGraphWindow) {
    EXPECT_TRUE(CheckGraphWindowsClosed());
    EXPECT_TRUE(CheckGraphNotMeasuring());
    StandInGraphWindow graph;
    graph.Load();
    // The registered pointer refers to a local object, so it is taken back at the end, before the
    // window is unloaded and goes out of scope.
    graph::SetGraph2Window(&graph);
    Answer(1);
    EXPECT_FALSE(CheckGraphWindowsClosed());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0410"});
    ui.Clear();
    graph.m_bMonitor_start = true;  // one flag alone: not measuring
    EXPECT_TRUE(CheckGraphNotMeasuring());
    graph.ActGraphflg = true;
    Answer(1);
    EXPECT_FALSE(CheckGraphNotMeasuring());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0455"});
    // A result graph while the graph window shows its busy message, then with the analyzer open.
    const fs::path file = tempDir / "result.gpf";
    std::ofstream(file) << "graph";
    // -1 means the file may be opened. The other results name the obstacle: 1 for no such file, 2
    // for a folder, 3 for the analyzer and 4 for the busy message.
    EXPECT_EQ(CanOpenResultGraph(file.string()), -1);
    graph.lblMsg.SetVisible(true);
    EXPECT_EQ(CanOpenResultGraph(file.string()), 4);
    StandInAnalyzer analyzer;
    analyzer.Load();
    // The busy label is still visible here, so the analyzer is reported ahead of it. The next two
    // calls keep both states and still give 1 and 2, so the path is judged before the windows.
    EXPECT_EQ(CanOpenResultGraph(file.string()), 3);
    EXPECT_EQ(CanOpenResultGraph((tempDir / "none.gpf").string()), 1);
    EXPECT_EQ(CanOpenResultGraph(tempDir.string()), 2);
    analyzer.Unload();
    graph::SetGraph2Window(nullptr);
    graph.Unload();
}

// The legend has its own colours in the active state and one common grey in the other. The first
// picture is passed but its colour is not checked.
TEST_F(WizardWindowTest, TheLegendPicturesFollowTheirState) {
    forms::Form page("legend_frm", forms::FormKind::TopLevel);
    forms::PictureBox first(page, "Image2", 10), second(page, "Image2", 12), third(page, "Image2", 11),
        fourth(page, "Image2", 1);
    for (forms::PictureBox* p : {&first, &second, &third, &fourth}) p->Move(0, 0, 240, 240);
    page.Show();
    // Reads the picture assigned to the box and not the drawn widget, so scaling or a border
    // cannot affect the colour.
    auto middle = [](forms::PictureBox& p) {
        const QImage image = p.ShownPicture().Image();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    ASSERT_TRUE(SetGsFrameButtonImages(first, second, third, fourth, true));
    EXPECT_EQ(middle(second), QColor(0, 176, 80));
    EXPECT_EQ(middle(third), QColor(255, 128, 192));
    EXPECT_EQ(middle(fourth), QColor(255, 160, 0));
    ASSERT_TRUE(SetGsFrameButtonImages(first, second, third, fourth, false));
    for (forms::PictureBox* p : {&second, &third, &fourth}) EXPECT_EQ(middle(*p), QColor(128, 128, 128));
    // The same call passed a moment ago, so the false result shows that a missing picture file is
    // noticed on a later call too. This has to come last, since the grey state needs the file.
    fs::remove(fs::path(app::DataFolder) / "HEAdark.bmp");
    EXPECT_FALSE(SetGsFrameButtonImages(first, second, third, fourth, false));
    page.Unload();
}

// The dialog works on HeaEditData, with a second copy of the conditions beside it. Both must hold
// the wizard's values when it opens and still hold them after it closes.
TEST_F(WizardWindowTest, TheDetailSettingsGetTheConditionsRecord) {
    DivoDevUDE_frm& w = Open();
    w.ConditionsHea.Target.Overshoot = "55";
    // The dialog opens on both records handed over; Cancel closes it.
    bool opened = false;
    // Queued before the click because the click does not return until the modal dialog closes; the
    // timer fires inside the dialog's own event loop. Unloading there ends that loop, and
    // capturing by reference works because the locals outlive it.
    QTimer::singleShot(0, [&] {
        opened = forms::FindLoadedForm("HEASetting_frm") != nullptr;
        EXPECT_EQ(HeaEditData.Target.Overshoot, "55");
        if (auto* d = forms::FindLoadedForm("HEASetting_frm")) d->Unload();
    });
    Click(*w.CommandSetDetail[0]);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(HeaEditData.Target.Overshoot, "55");
    EXPECT_EQ(HeaConditionsCopy.Target.Overshoot, "55");
}

// The wizard asks for menu state 13 when it becomes active and 0 when another window takes over or
// it closes.
TEST_F(WizardWindowTest, TheMenusFollowTheWizardsActivation) {
    MenuStateShell shell;
    app::SetShell(&shell);
    // Locals are destroyed in reverse order, so this guard takes the shell pointer back before the
    // shell itself goes, also when the test ends early.
    struct Uninstall {
        ~Uninstall() { app::SetShell(nullptr); }
    } uninstall;
    DivoDevUDE_frm& w = Open();
    // Comparing the whole list shows that opening asks exactly once.
    EXPECT_EQ(shell.codes, std::vector<std::int16_t>{13});
    StandInRunWindow other;
    other.Show();
    QApplication::processEvents();
    EXPECT_EQ(shell.codes, (std::vector<std::int16_t>{13, 0}));
    w.Activate();
    EXPECT_EQ(shell.codes.back(), 13);
    other.Unload();
    w.Unload();
    EXPECT_EQ(shell.codes.back(), 0);
}

}  // namespace wizard_window_test
}  // namespace twr::advgs
