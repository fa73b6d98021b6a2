// The F/B tuning settings dialog and the cursor read-out as a person uses them, over the wizard on
// the shipped type-20 model: lists picked, boxes typed and left, OK and Cancel; the digits of the
// filter words that OK writes; the read-out's values and its closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/HeaFBSet_frm.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace fb_settings_test {

namespace fs = std::filesystem;

// Drives HeaFBSet_frm through its record: each test adjusts `record`, WithDialog copies it to the
// global HeaEditData and shows the dialog modally, and the test's body works the controls from
// inside the dialog's event loop. The dialog edits its own WorkCopy; OK passes the result to
// HeaEditData and to the wizard's FbTuneHea, while Cancel or a declined discard leaves HeaEditData
// as it was. The last test turns to the cursor read-out, which works on the wizard's two F/B
// charts.
class FbSettingsTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        Wire();
        forms::Form* form = forms::ShowForm("DivoDevUDE_frm");
        ASSERT_NE(form, nullptr);
        QApplication::processEvents();
        w = dynamic_cast<DivoDevUDE_frm*>(form);
        ASSERT_NE(w, nullptr);
        // The reply is queued before the click because the message is answered while the click is
        // still being handled.
        Answer(1);
        test::ClickInWindow(w->CommandSerectPrm[2]->Widget());
        ASSERT_EQ(Shown(), std::vector<std::string>{"0404"});
        // Forgets the set-up's message, so that Shown() in a test lists only what the dialog
        // raised.
        ui.Clear();
        // The F/B page's record as the page hands it over, with known filter words.
        w->FrameIndex = 3;
        w->FbTuneHea = w->ConditionsHea;
        // Copied before the Set calls, which change `record` alone. The page's FbTuneHea keeps the
        // plain values until OK hands over new ones.
        record = w->FbTuneHea;
        Set("FILT", "0002");
        Set("NHQ1", "0120");
        Set("NHQ2", "0121");
        Set("VFBF", "0100");
        Set("VRFT", "0000");
        Set("NH1", "4500");
        record.Notch1Mode = 2;
        record.Notch2Mode = 2;
        record.VibSupMode = 2;
        record.LowPassMode = 0;
        record.InertiaMode = 1;
        // Halfway between two one-decimal values on purpose; the estimate test expects 3.3.
        record.AmpIdent.InertiaRatio = 3.25;
    }

    // Fetches a copy of the row, changes its value and stores it back by its abbreviation. A row
    // left empty means the abbreviation was not found; the assertion then ends this helper only,
    // not the calling test.
    void Set(const std::string& abbrev, const std::string& value) {
        HeaParamRow row;
        GetHeaParam(row, record, abbrev);
        ASSERT_FALSE(row.Abbrev.empty()) << abbrev;
        row.Value = value;
        SetHeaParam(row, record, abbrev);
    }
    static std::string Value(const HeaData& h, const std::string& abbrev) {
        HeaParamRow row;
        GetHeaParam(row, h, abbrev);
        return row.Value;
    }
    // Shows the dialog on `record` and runs `body` on it; the body closes it.
    void WithDialog(const std::function<void(HeaFBSet_frm&)>& body) {
        HeaEditData = record;
        bool ran = false;
        // Queued before the modal Show, which does not return until the dialog is closed; the
        // timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<HeaFBSet_frm*>(forms::FindLoadedForm("HeaFBSet_frm"));
            ASSERT_NE(d, nullptr);
            ran = true;
            QApplication::processEvents();
            body(*d);
            // A body that leaves the dialog open would otherwise keep Show from returning and hang
            // the test.
            if (d->IsLoaded()) d->Unload();
        });
        forms::FormInstance("HeaFBSet_frm")->Show(forms::vbModal);
        // Without this check a body that never ran would pass unnoticed.
        EXPECT_TRUE(ran);
    }
    static void Pick(forms::ComboBox& list, int index) { list.SetListIndex(index); }
    static void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    // Typed into the box, then the focus goes to another box.
    static void TypeAndLeave(forms::TextBox& box, forms::TextBox& next, const std::string& text) {
        box.SetFocus();
        QApplication::processEvents();
        box.SetText(text);
        next.SetFocus();
        QApplication::processEvents();
    }

    DivoDevUDE_frm* w = nullptr;
    HeaData record;
};

TEST_F(FbSettingsTest, OpensOnTheRecordAndCancelChangesNothing) {
    WithDialog([&](HeaFBSet_frm& d) {
        EXPECT_EQ(d.Caption(), "F/B tuning settings");
        // From NHQ1 = "0120": the second digit, 1, is the width index and the third, 2, the depth
        // index.
        EXPECT_EQ(d.ComboNHWidth[0]->ListIndex(), 1);
        EXPECT_EQ(d.ComboNHDeep[0]->ListIndex(), 2);
        EXPECT_EQ(d.TextNHFrq[0]->Text(), "4500");
        EXPECT_TRUE(d.TextNHFrq[0]->Enabled());
        EXPECT_FALSE(d.TextLPF->Enabled()) << "low-pass mode 0";
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
        Pick(*d.ComboNH[0], 0);
        EXPECT_FALSE(d.TextNHFrq[0]->Enabled());
        Pick(*d.ComboVFBF, 1);
        Click(*d.Command1[1]);
        EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_EQ(HeaEditData.Notch1Mode, 2);
    EXPECT_EQ(Value(HeaEditData, "FILT"), "0002");
    EXPECT_EQ(w->FbTuneHea.LowPassMode, record.LowPassMode);
    EXPECT_TRUE(Shown().empty());
}

// The digits OK writes into the filter words, by the lists' state.
TEST_F(FbSettingsTest, OkWritesTheModesAndIndicesIntoTheirDigits) {
    // Each case starts afresh, since WithDialog copies the unchanged filter words of `record`
    // again. An expected word therefore differs from its SetUp value only in the digits the choice
    // owns: notch 1 with width 3 and depth 1 turns "0120" into "0310", and switching notch 2 off
    // turns "0121" into "0120".
    struct Case {
        const char* name;
        std::function<void(HeaFBSet_frm&)> choose;
        const char* abbrev;
        const char* written;
    };
    const Case cases[] = {
        {"notch 1 off", [](HeaFBSet_frm& d) { Pick(*d.ComboNH[0], 0); }, "FILT", "0000"},
        {"notch 1 width 3, depth 1",
         [](HeaFBSet_frm& d) {
             Pick(*d.ComboNHWidth[0], 3);
             Pick(*d.ComboNHDeep[0], 1);
         },
         "NHQ1", "0310"},
        {"notch 2 off", [](HeaFBSet_frm& d) { Pick(*d.ComboNH[1], 0); }, "NHQ2", "0120"},
        {"notch 2 by hand", [](HeaFBSet_frm& d) { Pick(*d.ComboNH[1], 2); }, "NHQ2", "0121"},
        {"notch 2 tuned",
         [](HeaFBSet_frm& d) {
             Pick(*d.ComboNH[1], 1);
             Pick(*d.ComboNHWidth[1], 3);
         },
         "NHQ2", "0121"},
        {"low-pass by hand", [](HeaFBSet_frm& d) { Pick(*d.ComboVFBF, 1); }, "VFBF", "0110"},
        {"vibration suppression by hand", [](HeaFBSet_frm& d) { Pick(*d.ComboVRFT, 2); }, "VRFT", "0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "notch 2 off") record.Notch2Mode = 2;
        WithDialog([&](HeaFBSet_frm& d) {
            c.choose(d);
            Click(*d.Command1[0]);
        });
        EXPECT_EQ(Value(HeaEditData, c.abbrev), c.written);
        EXPECT_EQ(Value(w->FbTuneHea, c.abbrev), c.written) << "handed to the page";
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FbSettingsTest, BoxesStoreOnLeavingAndATunedNotchKeepsItsWords) {
    WithDialog([&](HeaFBSet_frm& d) {
        Pick(*d.ComboNH[0], 1);
        d.TextNHFrq[0]->SetEnabled(true);  // typed before the mode was changed
        TypeAndLeave(*d.TextNHFrq[0], *d.TextGD2, "1200");
        // Leaving the box fills the dialog's working copy; HeaEditData gets the value with OK.
        EXPECT_EQ(Value(d.WorkCopy, "NH1"), "1200");
        // An entry outside the row's range: the previous text back, no message.
        d.TextNHFrq[1]->SetEnabled(true);
        const std::string before = d.TextNHFrq[1]->Text();
        TypeAndLeave(*d.TextNHFrq[1], *d.TextGD2, "999999");
        EXPECT_EQ(d.TextNHFrq[1]->Text(), before);
        Pick(*d.ComboNHWidth[0], 3);
        Click(*d.Command1[0]);
    });
    // With notch 1 tuned, neither its mode nor the picked width 3 goes into the words, but the
    // frequency typed earlier is still handed over.
    EXPECT_EQ(Value(HeaEditData, "FILT"), "0002");
    EXPECT_EQ(Value(HeaEditData, "NHQ1"), "0120");
    EXPECT_EQ(Value(HeaEditData, "NH1"), "1200");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FbSettingsTest, TheModelEstimateReplacesAHandSetRatio) {
    Set("GD2", "7.0");
    WithDialog([&](HeaFBSet_frm& d) {
        EXPECT_EQ(d.TextGD2->Text(), "7.0");
        // Index 0 takes the ratio from AmpIdent.InertiaRatio and locks the box. 3.25 is exact in
        // binary, so the expected 3.3 fixes that halves round up; rounding to even would show 3.2.
        Pick(*d.ComboGD2, 0);
        EXPECT_EQ(d.TextGD2->Text(), "3.3");
        EXPECT_FALSE(d.TextGD2->Enabled());
        Click(*d.Command1[0]);
    });
    EXPECT_EQ(Value(HeaEditData, "GD2"), "3.3");
    EXPECT_EQ(HeaEditData.InertiaMode, 0);
}

TEST_F(FbSettingsTest, ADeclinedDiscardClosesWithoutWriting) {
    // A finished page 3 is what makes OK ask the discard question, 0420; the reply 2 declines it.
    // The dialog closes all the same, and the page keeps its results.
    HeaPageDone[3] = true;
    const HeaData before = HeaEditData = record;
    WithDialog([&](HeaFBSet_frm& d) {
        Pick(*d.ComboNH[0], 0);
        Answer(2);
        Click(*d.Command1[0]);
        EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(Value(HeaEditData, "FILT"), "0002");
    EXPECT_EQ(HeaEditData.Notch1Mode, 2);
    EXPECT_TRUE(HeaPageDone[3]);
}

TEST_F(FbSettingsTest, AStoredDigitBeyondItsListStopsTheLoadingWithTheWindowOpen) {
    // The width digit 5 has no entry in its list. The fault arises while the dialog loads, so the
    // reply to message 0039 is queued before it opens.
    Set("NHQ1", "0520");
    Answer(1);
    WithDialog([&](HeaFBSet_frm& d) {
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_TRUE(d.IsLoaded());
        EXPECT_TRUE(d.Loaded);
        EXPECT_EQ(d.ComboGD2->ListCount(), 2) << "filled before the fault";
        // The depth digit of the same word was still taken over, so depth is loaded before width.
        EXPECT_EQ(d.ComboNHDeep[0]->ListIndex(), 2);
        EXPECT_EQ(d.ComboVRFT->ListCount(), 0) << "not reached";
        Click(*d.Command1[1]);
    });
}

TEST_F(FbSettingsTest, TheReadOutShowsTheCursorValuesAndSwitchesTheCursorsOffWhenClosed) {
    // The page's two charts with their cursors on.
    forms::Chart& gain = *w->TChartFBtune[0];
    forms::Chart& phase = *w->TChartFBtune[1];
    // The F/B page is brought to the front first, because the test checks that the cursor lines
    // are really visible.
    w->ShowPageFrame(0, false);
    w->ShowPageFrame(3, true);
    for (forms::Chart* c : {&gain, &phase}) {
        c->AddSeries(forms::ChartSeriesKind::Line);
        c->AddXY(0, 1.0, 0.0);
        c->AddXY(0, 100.0, 1.0);
        c->SetCursorActive(true);
        c->SetCursorX(10.0);
    }
    QApplication::processEvents();
    EXPECT_TRUE(gain.CursorLineVisible());
    forms::Form* form = forms::ShowForm("HeaFBCursor_frm");
    auto* readOut = dynamic_cast<HeaFBCursor_frm*>(form);
    ASSERT_NE(readOut, nullptr);
    // Both cursors are already on, yet the read-out shows dashes until it is given values.
    EXPECT_EQ(readOut->Label1[3]->Caption(), "---");
    EXPECT_EQ(readOut->Label1[0]->Caption(), "Gain");
    // The values are not in label order: the first goes to label 5, the second to label 3 beside
    // "Gain" and the third to label 4, each rounded to two decimals, so 9.999 becomes 10.00.
    readOut->UpData({1.234, 5.678, 9.999});
    EXPECT_EQ(readOut->Label1[3]->Caption(), "5.68");
    EXPECT_EQ(readOut->Label1[4]->Caption(), "10.00");
    EXPECT_EQ(readOut->Label1[5]->Caption(), "1.23");
    EXPECT_EQ(test::FormLayoutFindings(*readOut), std::vector<std::string>{});
    // Unloads with the reason a form gets when the user closes it from its window menu or close
    // box; this has to switch off the cursors of both charts.
    readOut->Unload(forms::vbFormControlMenu);
    EXPECT_FALSE(gain.CursorActive());
    EXPECT_FALSE(phase.CursorActive());
    EXPECT_FALSE(gain.CursorLineVisible());
}

}  // namespace fb_settings_test
}  // namespace twr::advgs
