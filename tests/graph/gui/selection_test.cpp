// The graph window's channel and trigger choice against the simulated amplifier (type 20: a
// sparse analog list, codes 0, 1, 2, 4, 6, 8, 10, 12, 19, 20): the two dialogs driven as a person
// would, the choice applied to the labels and code texts, the restore of the first activation,
// the layout and the small boxes.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph2_sel_frm.h"
#include "graph/gui/graph2_trigger_frm.h"
#include "graph/selection_codes.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/ui.h"
#include "platform/text/code_page.h"
#include "platform/text/vb_error.h"

namespace twr::graph {
namespace {

class SelectionTest : public GraphWindowFixture {
protected:
    SelectionTest() : GraphWindowFixture({.signalFiles = true, .linkOpened = true}) {}
    void TearDown() override {
        GraphWindowFixture::TearDown();
        text::ResetCodePageState();
    }
    // Runs `act` on the dialog `name` once it is shown modally by `open`.
    template <class Dialog>
    void WithDialog(const char* name, const std::function<void(Dialog&)>& act, const std::function<void()>& open) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = dynamic_cast<Dialog*>(forms::FindLoadedForm(name))) {
                seen = true;
                act(*d);
            }
        });
        open();
        EXPECT_TRUE(seen) << name;
    }
    static int IndexOfData(const forms::ComboBox& list, long data) {
        for (int k = 0; k < list.ListCount(); ++k)
            if (list.ItemData(k) == data) return k;
        return -1;
    }
    std::unique_ptr<graph2_frm> window;
};

// OK stores the choice and the window shows it and builds its code text; Cancel and the close
// box keep it, stop nothing that was chosen and refresh the Y-scale texts.
TEST_F(SelectionTest, ChannelDialogOkCancelAndCloseBox) {
    graph2_frm& w = Open();
    WithDialog<graph2Sel_frm>(
        "graph2Sel_frm",
        [&](graph2Sel_frm& d) {
            // The sparse list: CH1 offers the named codes only, CH3 "none" first.
            EXPECT_EQ(d.CmbACh[0]->ListCount(), 10);
            EXPECT_EQ(d.CmbACh[2]->ItemData(0), -1);
            EXPECT_FALSE(d.Combo1[0]->Visible());  // no axis lists outside axis mode
            d.CmbACh[0]->SetListIndex(IndexOfData(*d.CmbACh[0], 4));
            d.CmbACh[1]->SetListIndex(IndexOfData(*d.CmbACh[1], 19));  // settling time
            d.CmbACh[2]->SetListIndex(0);
            EXPECT_TRUE(d.ComboSeitei->Enabled());
            EXPECT_FALSE(d.ComboOverS->Enabled());
            d.ComboSeitei->SetListIndex(1);
            d.txtSeiteiP->SetText("70000");
            d.CmbDCh[0]->SetListIndex(2);
            d.CmbAChColor[0]->SetListIndex(3);
            d.BtnOK->PerformClick();
        },
        [&] { w.BtnWave->PerformClick(); });
    clsGraph2& g = *w.m_clsGraph2;
    EXPECT_EQ(g.AChSel(0), 4);
    EXPECT_EQ(g.AChSel(1), 19);
    EXPECT_EQ(g.AChSel(2), -1);
    EXPECT_EQ(g.SeiteiNo(), 1);
    EXPECT_EQ(g.SeiteiP(), 65535);  // clamped at OK
    EXPECT_EQ(g.AChColor(0), 3);
    EXPECT_EQ(g.DChSel(0), 1);
    EXPECT_FALSE(SelectionDialogBusy);
    const GraphSetRecord& r = AxGraphSet.At(w.m_iSetNo);
    EXPECT_EQ(r.chValid, 1);
    EXPECT_EQ(r.aChSel[0], 4);
    EXPECT_EQ(r.seiteiNo, 1);
    EXPECT_EQ(r.overSNo, -1);
    // The code text: digital 1 by its position text, analog by data number - 17.
    const std::string d1 = StandardSignals.dig1[1].position;
    const std::string a1 = AnalogSignalCode(StandardSignals.ana[4].number);
    EXPECT_EQ(w.m_sWaveCmd, d1 + "FFFFFF" + a1 + AnalogSignalCode(StandardSignals.ana[19].number) + "FF");
    EXPECT_TRUE(w.m_bWaveOK);
    EXPECT_EQ(w.LblCh[0]->Caption(), StandardSignals.ana[4].caption);
    EXPECT_EQ(w.LblCh[2]->Caption(), GraphUiText[10]);
    EXPECT_EQ(w.LblDigital[0]->Caption(), StandardSignals.dig1[1].name);
    EXPECT_EQ(w.LblCh[0]->ForeColor(), g.AChColorRGB(0));
    EXPECT_TRUE(w.CmbYDiv[0]->Enabled());
    EXPECT_FALSE(w.CmbYDiv[2]->Enabled());
    EXPECT_TRUE(w.BtnGraphUp[3]->Enabled());
    EXPECT_EQ(w.m_sLastYDiv[0], w.CmbYDiv[0]->Text());

    // Cancel, then the close box: the choice stays, the Y-scale text typed meanwhile is kept.
    w.CmbYDiv[0]->SetText("777");
    const std::string cmd = w.m_sWaveCmd;
    WithDialog<graph2Sel_frm>(
        "graph2Sel_frm",
        [&](graph2Sel_frm& d) {
            d.CmbACh[0]->SetListIndex(IndexOfData(*d.CmbACh[0], 6));
            d.BtnCancel->PerformClick();
        },
        [&] { w.BtnWave->PerformClick(); });
    WithDialog<graph2Sel_frm>(
        "graph2Sel_frm",
        [&](graph2Sel_frm& d) {
            d.CmbACh[0]->SetListIndex(IndexOfData(*d.CmbACh[0], 6));
            d.Unload(forms::vbFormControlMenu);
        },
        [&] { w.BtnWave->PerformClick(); });
    EXPECT_EQ(g.AChSel(0), 4);
    EXPECT_EQ(w.m_sWaveCmd, cmd);
    EXPECT_EQ(w.m_sLastYDiv[0], "777");
    EXPECT_FALSE(SelectionDialogBusy);
}

// With a recording in the history OK asks first; Cancel there changes nothing. A type-12
// amplifier refuses a signal without an axis with "0183" and writes nothing.
// Each colour swatch is drawn in the colour its list names, when the dialog opens and after a
// choice in the list.
TEST_F(SelectionTest, TheColourSwatchesDrawTheirColours) {
    graph2_frm& w = Open();
    const auto drawn = [](forms::ShapeControl& swatch) {
        const QImage image = swatch.Widget()->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    WithDialog<graph2Sel_frm>(
        "graph2Sel_frm",
        [&](graph2Sel_frm& d) {
            QApplication::processEvents();
            clsGraph2& g = *w.m_clsGraph2;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(drawn(*d.ShapeAChColor[c]), forms::ToQColor(g.ColorRGB(g.AChColor(c)))) << c;
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(drawn(*d.ShapeDChColor[c]), forms::ToQColor(g.ColorRGB(g.DChColor(c)))) << c;
            d.CmbAChColor[0]->SetListIndex(3);
            QApplication::processEvents();
            EXPECT_EQ(drawn(*d.ShapeAChColor[0]), forms::ToQColor(g.ColorRGB(3)));
            EXPECT_NE(forms::ToQColor(g.ColorRGB(3)), QColor(Qt::black));
            d.BtnCancel->PerformClick();
        },
        [&] { w.BtnWave->PerformClick(); });
}

TEST_F(SelectionTest, ChannelDialogChecksBeforeItWrites) {
    graph2_frm& w = Open();
    ASSERT_EQ(w.ReadAmpIdentity(), -1);
    clsGraph2& g = *w.m_clsGraph2;
    g.SetAChSel(0, 0);
    g.SetAChSel(1, 1);
    app::AmplifierType = 12;
    {
        graph2Sel_frm d(w);
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(d.Combo1[0]->Visible());
            d.CmbACh[0]->SetListIndex(IndexOfData(*d.CmbACh[0], 4));
            ui.Clear();
            ui.PushButton(forms::vbOK);
            d.BtnOK->PerformClick();
            EXPECT_EQ(Shown(), std::vector<std::string>{"0183"});
            EXPECT_TRUE(d.IsLoaded());
            d.BtnCancel->PerformClick();
        });
        d.Show(forms::vbModal);
        EXPECT_TRUE(d.m_bCancel);
    }
    EXPECT_EQ(g.AChSel(0), 0);  // the refused choice was never stored
    EXPECT_EQ(AxGraphSet.At(w.m_iSetNo).chValid, 0);
    app::AmplifierType = 20;
}

// The trigger dialog for the graph window: the level checked on Enter without closing, refused
// with "0014", rounded by the lower limit; OK stores model and record; the edge and position go
// into the code text.
TEST_F(SelectionTest, TriggerDialogForTheGraphWindow) {
    graph2_frm& w = Open();
    WithDialog<graph2Trigger_frm>(
        "graph2Trigger_frm",
        [&](graph2Trigger_frm& d) {
            EXPECT_FALSE(d.Combo1->Visible());
            EXPECT_EQ(d.CmbPosition->ListCount(), 9);
            EXPECT_EQ(d.CmbSource->ItemData(0), -1);
            EXPECT_FALSE(d.CmbLevel->Enabled());  // no trigger yet
            d.CmbSource->SetListIndex(IndexOfData(*d.CmbSource, 0));
            EXPECT_TRUE(d.CmbLevel->Enabled());
            d.CmbLevel->SetText("abc");
            int enter = 13;
            ui.Clear();
            ui.PushButton(forms::vbOK);
            d.CmbLevel->KeyPress(enter);
            EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
            EXPECT_TRUE(d.IsLoaded());
            d.CmbLevel->SetText("100.4");
            EXPECT_TRUE(d.CmbLevel_LostFocus());
            EXPECT_EQ(d.CmbLevel->Text(), "100");  // a whole lower limit rounds to whole numbers
            d.cmdUpDown_Click(1);
            d.CmbPosition->SetListIndex(8);  // 90 %
            d.BtnOK->PerformClick();
        },
        [&] { w.BtnTrigger->PerformClick(); });
    clsGraph2& g = *w.m_clsGraph2;
    EXPECT_EQ(g.TrigSrc(), 0);
    EXPECT_EQ(g.TrigLevVal(), 100);
    EXPECT_FALSE(g.TrigUp());
    EXPECT_EQ(g.TrigPos(), 90);
    const GraphSetRecord& r = AxGraphSet.At(w.m_iSetNo);
    EXPECT_EQ(r.trgValid, 1);
    EXPECT_EQ(r.trgSrc, "0");
    EXPECT_EQ(r.trgEdge, 0);
    EXPECT_EQ(r.trgPos, "90");
    EXPECT_EQ(w.m_sTrigCmd, "81" + AnalogSignalCode(StandardSignals.ana[0].number));
    EXPECT_FALSE(w.m_sTrigLevCmd.empty());
    EXPECT_TRUE(w.m_bTrigOK);
    EXPECT_EQ(w.picTrig->ShownPicture(), GraphBtnPicture[2]);
    EXPECT_EQ(w.lblTrig[0]->Caption(), StandardSignals.ana[0].caption);
    // Cancel leaves the model and the record.
    WithDialog<graph2Trigger_frm>(
        "graph2Trigger_frm",
        [&](graph2Trigger_frm& d) {
            d.CmbSource->SetListIndex(0);
            d.BtnCancel->PerformClick();
        },
        [&] { w.BtnTrigger->PerformClick(); });
    EXPECT_EQ(g.TrigSrc(), 0);
    EXPECT_EQ(AxGraphSet.At(w.m_iSetNo).trgSrc, "0");
}

class FakeMultiAxisGraph final : public TriggerDialogCaller {
public:
    std::string TriggerAxisLabel() const override { return "---"; }
};

// For the multi-axis graph: no trigger gives "00FF" in the shared record, a digital source turns
// the level off, and the unload puts the trigger axis record back.
TEST_F(SelectionTest, TriggerDialogForTheMultiAxisGraph) {
    graph2_frm& w = Open();
    ASSERT_EQ(w.ReadAmpIdentity(), -1);
    // The multi-axis graph serves the host project's stations 1 and 2.
    GraphMltMode = 1;
    app::HostStationList = {"1", "2"};
    app::HostStationTypes = {"20", "20"};
    app::HostStationSubKinds = {"0", "0"};
    app::HostStationModels = {"M20", "M20"};
    ASSERT_EQ(control->SetStationAnswering(2, 0), S_OK);
    TrigAxis = {3, 1, 21, 0};
    TrigDlgCaller = 1;
    FakeMultiAxisGraph caller;
    {
        graph2Trigger_frm d(caller);
        QTimer::singleShot(0, [&] {
            d.CmbSource->SetListIndex(0);
            d.BtnOK->PerformClick();
        });
        d.Show(forms::vbModal);
    }
    EXPECT_EQ(TriggerSetting.set, 1);
    EXPECT_EQ(TriggerSetting.commandText, "00FF");
    EXPECT_EQ(TriggerSetting.position, -1);
    EXPECT_EQ(TriggerSetting.levelGiven, 0);
    EXPECT_EQ(TriggerSetting.sourceName, GraphUiText[10]);
    EXPECT_TRUE(TrgSelChg);
    EXPECT_EQ(TrigAxis, (std::array<std::int16_t, 4>{3, 1, 21, 0}));
    {
        graph2Trigger_frm d(caller);
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(d.Combo1->ListCount(), 2);  // the blank item and the station that answers
            d.Combo1->SetListIndex(1);
            d.CmbSource->SetListIndex(IndexOfData(*d.CmbSource, 1000));
            EXPECT_FALSE(d.CmbLevel->Enabled());
            d.CmbPosition->SetListIndex(4);
            d.cmdUpDown_Click(0);
            d.BtnOK->PerformClick();
        });
        d.Show(forms::vbModal);
    }
    EXPECT_EQ(TriggerSetting.commandText, "40" + StandardSignals.dig1[0].position);
    EXPECT_EQ(TriggerSetting.levelGiven, 0);
    EXPECT_EQ(TriggerSetting.axisNumber, 1);
    EXPECT_EQ(TriggerSetting.typeText, "20");
    EXPECT_EQ(TrigAxis, (std::array<std::int16_t, 4>{3, 1, 21, 0}));  // back after the unload
}

// A second request while a dialog is busy does nothing; a run-time error in a request leaves the
// next one working.
TEST_F(SelectionTest, BusyAndRunTimeErrors) {
    graph2_frm& w = Open();
    int shown = 0;
    w.showChannelDialog = [&] {
        ++shown;
        SelectionDialogBusy = false;
        return true;
    };
    SelectionDialogBusy = true;
    w.BtnWave->PerformClick();
    EXPECT_EQ(shown, 0);
    SelectionDialogBusy = false;
    w.showChannelDialog = [&]() -> bool { throw vb::VbError(vb::VbErrSubscript); };
    ui.Clear();
    ui.PushButton(forms::vbOK);
    w.BtnWave->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(SelectionDialogBusy);
    w.showChannelDialog = [&] {
        ++shown;
        SelectionDialogBusy = false;
        return true;
    };
    w.lblClick[1]->Click();
    EXPECT_EQ(shown, 1);
    // Offline: "0221" and no dialog.
    app::IsOnline = false;
    ui.Clear();
    ui.PushButton(forms::vbOK);
    w.BtnWave->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(shown, 1);
}

// The first activation restores the stored channels and a falling-edge trigger; offline it shows
// "0221" once and restores nothing; later activations restore nothing again.
TEST_F(SelectionTest, FirstActivationRestoresTheStoredChoice) {
    std::int16_t slot = 0;
    ASSERT_TRUE(ModelGraphSlot(20, 0, slot));
    GraphSetRecord& r = ModelGraphSet.At(slot);
    r.chValid = 1;
    r.aChSel = {4, 1, -1};
    r.aChColor = {2, 3, 4};
    r.dChSel = {-1, -1, -1, -1};
    r.dChColor = {0, 0, 0, 0};
    r.trgValid = 1;
    r.trgSrc = "0";
    r.trgLevFlag = -1;
    r.trgLevel = 50;
    r.trgEdge = 0;
    r.trgPos = "50";
    graph2_frm& w = Open();
    EXPECT_TRUE(w.m_iActivated);
    EXPECT_EQ(w.m_clsGraph2->AChSel(0), 4);
    EXPECT_EQ(w.m_clsGraph2->AChColor(1), 3);
    EXPECT_EQ(w.m_sWaveCmd.size(), 14u);
    EXPECT_TRUE(w.m_bWaveOK);
    EXPECT_EQ(w.LblCh[0]->Caption(), StandardSignals.ana[4].name);
    EXPECT_EQ(w.m_sTrigCmd.substr(0, 2), "41");
    EXPECT_EQ(w.picTrig->ShownPicture(), GraphBtnPicture[2]);
    EXPECT_TRUE(w.m_bTrigOK);
    EXPECT_EQ(w.m_sLastYDiv[0], w.CmbYDiv[0]->Text());
    // Offline: once "0221", nothing restored, and the record no longer offers it.
    w.Unload();
    window.reset();
    app::IsOnline = false;
    ui.Clear();
    ui.PushButton(forms::vbOK);
    graph2_frm& off = Open();
    off.Activate();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(off.m_sWaveCmd, "");
    EXPECT_EQ(AxGraphSet.At(off.m_iSetNo).chValid, 0);
}

// Codes not read: the restore waits for the next activation.
TEST_F(SelectionTest, RestoreRetriedWhileTheCodesCannotBeRead) {
    std::int16_t slot = 0;
    ASSERT_TRUE(ModelGraphSlot(20, 0, slot));
    ModelGraphSet.At(slot).chValid = 1;
    ModelGraphSet.At(slot).aChSel = {4, 1, -1};
    ASSERT_EQ(control->RefuseCommand(u"Monitor_GetAnalogDataSize", static_cast<LONG>(0x80A00102)), S_OK);
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    graph2_frm& w = Open();
    EXPECT_FALSE(w.m_iActivated);
    EXPECT_FALSE(w.m_bWaveOK);
    EXPECT_FALSE(w.m_bAnaOK);
}

// The layout: a small window springs back, the time cursors keep their place in proportion, the
// ticks sit at tenths of the graph.
TEST_F(SelectionTest, LayoutAtEverySize) {
    graph2_frm& w = Open();
    w.Move(0, 0, forms::PixelsToTwips(600), forms::PixelsToTwips(400));
    EXPECT_EQ(w.Width(), forms::PixelsToTwips(735));
    EXPECT_EQ(w.Height(), forms::PixelsToTwips(500));
    clsGraph2& g = *w.m_clsGraph2;
    const int oldWidth = forms::TwipsToPixels(w.PicGraphBox->Width());
    g.SetCursorBtn(true);
    g.SetCursorSelHV(0);
    g.SetCursorPosH(0, 100);
    g.SetCursorPosV(0, 33);
    w.Move(0, 0, w.Width() + forms::PixelsToTwips(oldWidth), w.Height() + forms::PixelsToTwips(100));
    const int newWidth = forms::TwipsToPixels(w.PicGraphBox->Width());
    EXPECT_EQ(newWidth, 2 * oldWidth);
    EXPECT_EQ(g.CursorPosH(0), 200);  // 100 of the old width is 200 of twice that width
    EXPECT_EQ(g.CursorPosV(0), 33);   // the value cursors are not the active pair
    EXPECT_EQ(g.GrpSizeW(), newWidth);
    // Ticks at tenths of the graph's height inside the scale strip.
    const double stripTop = w.PicScaleBox->Top() / static_cast<double>(forms::kTwipsPerPixel);
    const double inner = w.PicGraphBox->ScaleHeight();
    for (int i : {1, 6, 11})
        EXPECT_NEAR(w.linCh1[static_cast<std::size_t>(i)]->Y1() / static_cast<double>(forms::kTwipsPerPixel),
                    stripTop + std::nearbyint((i - 1) * inner / 10 + 10), 0.5);
    // The right column follows the edge.
    const int inner_w = forms::TwipsToPixels(w.ScaleWidth());
    EXPECT_EQ(forms::TwipsToPixels(w.BtnWave->Left() + w.BtnWave->Width()), inner_w - 2);
}

// The hardware name takes 18 bytes; the history box ignores typing; an offset box clamps.
TEST_F(SelectionTest, SmallBoxes) {
    graph2_frm& w = Open();
    w.txtHardName->SetText(std::string(20, 'A'));
    EXPECT_EQ(w.txtHardName->Text(), std::string(18, 'A'));
    text::SetCurrentCodePageFromLanguage("JP");
    w.txtHardName->SetText("");
    std::string kana;
    for (int i = 0; i < 10; ++i) kana += "\xE3\x81\x82";  // a double-byte character
    w.txtHardName->SetText(kana);
    EXPECT_EQ(w.txtHardName->Text(), kana.substr(0, 27));  // 9 characters, 18 bytes
    int key = 'x';
    w.txtHistory->KeyPress(key);
    EXPECT_EQ(key, 0);
    w.txtOffset[0]->SetText("40000");
    w.txtOffset_LostFocus(0);
    EXPECT_EQ(w.txtOffset[0]->Text(), "32767");
    EXPECT_EQ(w.m_clsGraph2->AOffset(0), 32767);
}

// The host project's stations for the multi-axis cases (types given per station).
void HostStations(const std::vector<std::string>& numbers, const std::vector<std::string>& types) {
    app::HostStationList = numbers;
    app::HostStationTypes = types;
    app::HostStationSubKinds.assign(numbers.size(), "0");
    app::HostStationModels.assign(numbers.size(), "M");
}

// The evaluation groups follow codes 19 and 20; the number boxes clamp; the axis list offers
// only the stations that answer.
TEST_F(SelectionTest, EvaluationsAndAnsweringStations) {
    graph2_frm& w = Open();
    ASSERT_EQ(w.ReadAmpIdentity(), -1);
    graph2Sel_frm d(w);
    QTimer::singleShot(0, [&] {
        const auto code = [&](int ch, long c) {
            d.CmbACh[static_cast<std::size_t>(ch)]->SetListIndex(
                IndexOfData(*d.CmbACh[static_cast<std::size_t>(ch)], c));
        };
        code(1, 19);
        code(2, 20);
        EXPECT_TRUE(d.ComboSeitei->Enabled());
        EXPECT_TRUE(d.ComboOverS->Enabled());
        EXPECT_EQ(d.txtOverST->Text(), "0");  // no overshoot evaluation held
        d.txtOverST->SetText("70000");
        d.ClampBox(*d.txtOverST);
        EXPECT_EQ(d.txtOverST->Text(), "65535");
        d.txtOverST->SetText("");
        d.ClampBox(*d.txtOverST);
        EXPECT_EQ(d.txtOverST->Text(), "");
        code(1, 4);
        EXPECT_FALSE(d.ComboSeitei->Enabled());
        d.BtnOK->PerformClick();
    });
    d.Show(forms::vbModal);
    EXPECT_EQ(w.m_clsGraph2->SeiteiNo(), -1);
    EXPECT_EQ(w.m_clsGraph2->OverSNo(), 0);
    EXPECT_EQ(w.m_clsGraph2->OverST(), 0);  // an empty box counts 0

    // Stations that do not answer are not offered.
    GraphMltMode = 1;
    HostStations({"1", "2"}, {"20", "20"});
    ASSERT_EQ(control->SetStationAnswering(2, 0), S_OK);
    graph2Trigger_frm t(&w);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(t.Combo1->ListCount(), 2);
        EXPECT_EQ(t.Combo1->ItemData(1), 1);
        // OK without an axis: "0149", the dialog stays and the model keeps its trigger.
        t.CmbSource->SetListIndex(IndexOfData(*t.CmbSource, 1000));
        ui.Clear();
        ui.PushButton(forms::vbOK);
        t.BtnOK->PerformClick();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0149"});
        EXPECT_TRUE(t.IsLoaded());
        t.BtnCancel->PerformClick();
    });
    t.Show(forms::vbModal);
    EXPECT_EQ(w.m_clsGraph2->TrigSrc(), -1);
    EXPECT_EQ(TrigAxis[0], -1);
}

// The window closed while its dialog is open (a host start) applies nothing.
TEST_F(SelectionTest, WindowClosedWhileTheDialogIsOpen) {
    graph2_frm& w = Open();
    w.showChannelDialog = [&] {
        SelectionDialogBusy = false;
        w.Unload();
        return false;
    };
    w.BtnWave->PerformClick();
    EXPECT_FALSE(Graph2Open);
    EXPECT_FALSE(w.m_bWaveOK);
    EXPECT_EQ(w.m_sWaveCmd, "");
}

// A current station that is not in the axis list binds nothing and leaves the first activation
// to be tried again.
TEST_F(SelectionTest, StationKeyNotInTheAxisList) {
    app::HostStartMode = 1;
    HostStations({"1", "2"}, {"20", "20"});
    comm::CurrentStationKey = "7";
    graph2_frm& w = Open();
    EXPECT_EQ(GraphMltMode, 1);
    EXPECT_FALSE(w.m_iActivated);
    app::HostStartMode = 0;
}

}  // namespace
}  // namespace twr::graph
