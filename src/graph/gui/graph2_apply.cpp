// The graph window's channel and trigger choice: the buttons and labels that open the dialogs,
// the choice applied to the labels, Y-scale lists, edge picture and the code texts the monitor
// set-up sends, the restore of the first activation, and the small text boxes around the labels.
#include <QApplication>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph2_sel_frm.h"
#include "graph/gui/graph2_trigger_frm.h"
#include "graph/offset_entry.h"
#include "graph/signal_tables.h"
#include "graph/time_base.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/code_page.h"
#include "platform/text/vb_error.h"

namespace twr::graph {

namespace {

// Tells whether ShowWaveLabels also gives the axis labels the colour of their channel.
bool Graph2ApplyAxisMode() { return GraphMltMode != 0 || app::AmplifierType == 12 || app::AmplifierType == 13; }

void ReportError(const vb::VbError& e) {
    app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
}

// The run-time error of a level divided by a factor of 0.
constexpr int kDivisionByZero = vb::VbErrDivisionByZero;

}  // namespace

// The labels act as larger click areas for the two buttons. They call the buttons' own handlers,
// so the Enabled check there also covers a click on a label.
void graph2_frm::WireSelectionControls() {
    BtnWave->Click = [this] { BtnWave_Click(); };
    BtnTrigger->Click = [this] { BtnTrigger_Click(); };
    for (forms::Label* l : {lblCH1.get(), lblCH2.get(), lblCH3.get(), lblDig.get()})
        l->Click = [this] { BtnWave_Click(); };
    for (int i = 0; i < 3; ++i) {
        LblCh[i]->Click = [this] { BtnWave_Click(); };
        lblCHJK[i]->Click = [this] { BtnWave_Click(); };
        lblTrig[i]->Click = [this] { BtnTrigger_Click(); };
    }
    for (int i = 0; i < 4; ++i) {
        LblDigital[i]->Click = [this] { BtnWave_Click(); };
        LblDigJK[i]->Click = [this] { BtnWave_Click(); };
        // The index is captured by value because the handler runs long after the loop has ended.
        // Labels 0 to 2 open the channel choice, label 3 the trigger choice.
        lblClick[i]->Click = [this, i] {
            if (i == 3)
                BtnTrigger_Click();
            else
                BtnWave_Click();
        };
    }
    LblTrgJK->Click = [this] { BtnTrigger_Click(); };
    picTrig->Click = [this] { BtnTrigger_Click(); };
    txtHardName->Change = [this] { txtHardName_Change(); };
    // With the whole name selected, the first key typed replaces it.
    txtHardName->GotFocus = [this] {
        txtHardName->SetSelStart(0);
        txtHardName->SetSelLength(static_cast<int>(txtHardName->Text().size()));
    };
    // The history box only shows the index the history commands write.
    txtHistory->KeyPress = [](int& key) { key = 0; };
    for (int i = 0; i < 3; ++i) {
        txtOffset[i]->KeyPress = [this, i](int& key) {
            // The test for Enter reads the filtered key, so it depends on the filter letting 13
            // through. Enter applies the offset without leaving the box, and setting the key to 0
            // swallows it.
            key = SignedDigitKeyFilter(key);
            if (key == 13) {
                key = 0;
                txtOffset_LostFocus(i);
            }
        };
        txtOffset[i]->LostFocus = [this, i] { txtOffset_LostFocus(i); };
    }
}

// ---------------------------------------------------------------- the two requests

void graph2_frm::BtnWave_Click() {
    // Tested here and not left to the button, since label clicks call this method directly.
    if (!BtnWave->Enabled()) return;
    try {
        // Argument 0 asks for the dialog; other values apply the choice the graph object already
        // holds.
        ApplyChannelSelection(0);
    } catch (const vb::VbError& e) {
        // The next channel, trigger or Start request must not find the window busy.
        SelectionDialogBusy = false;
        forms::SetMousePointer(forms::vbDefault);
        ReportError(e);
    }
}

void graph2_frm::BtnTrigger_Click() {
    if (!BtnTrigger->Enabled()) return;
    try {
        TrigDlgCaller = 0;
        ApplyTriggerSelection(0);
    } catch (const vb::VbError& e) {
        SelectionDialogBusy = false;
        forms::SetMousePointer(forms::vbDefault);
        ReportError(e);
    }
}

// Common entry check of both requests. True means the window is claimed: SelectionDialogBusy is
// set, and the cursors and the measurement have been dealt with. On false, this call leaves no
// claim of its own, so the caller can simply return.
bool graph2_frm::BeginSelection(std::int16_t form) {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        GraphButtonEnable(0);
        return false;
    }
    if (!Graph2Open) return false;
    // A second click while a dialog is open ends here, because the first request still holds the
    // flag.
    if (ChkMtPwON() == 0 || SelectionDialogBusy) return false;
    SelectionDialogBusy = true;
    // Marking the cursor button as pressed first means its click handler starts from the same
    // state whether the cursors were on or off.
    m_clsGraph2->SetCursorBtn(true);
    BtnCursor_Click();
    BtnStop_Click();
    // The amplifier is asked for its identity only before the channel or trigger dialog, and only
    // until it has answered once. After a failure m_bAnaOK stays false, so the next request asks
    // again.
    if (form == 0 && !m_bAnaOK) {
        if (ReadAmpIdentity() == 0) {
            SelectionDialogBusy = false;
            GraphButtonEnable(0);
            if (GraphMltMode != 0) CloseWindowStations();
            return false;
        }
        m_bAnaOK = true;
        if (!m_sAmpName.empty()) lblHardName2->SetCaption(m_sAmpName);
    }
    return true;
}

void graph2_frm::ApplyChannelSelection(std::int16_t form) {
    // Copied before the dialog can change the selection in the graph object. ApplyChannelChoice
    // compares against these values to find the channels that changed.
    const std::array<std::int16_t, 3> before = {m_clsGraph2->AChSel(0), m_clsGraph2->AChSel(1), m_clsGraph2->AChSel(2)};
    if (!BeginSelection(form)) return;
    bool cancelled = false;
    if (form == 0) {
        // A function set in showChannelDialog takes the place of the modal window; like m_bCancel,
        // its result is true when the user cancelled.
        if (showChannelDialog) {
            cancelled = showChannelDialog();
        } else {
            graph2Sel_frm dialog(*this);
            // The modal call returns when the dialog is done. The result is read before Unload,
            // which is needed only if the dialog is still loaded.
            dialog.Show(forms::vbModal);
            cancelled = dialog.m_bCancel;
            if (dialog.IsLoaded()) dialog.Unload();
        }
        // The window closed while the dialog was open: nothing to apply to.
        if (!Graph2Open || !m_clsGraph2) {
            m_bWaveOK = false;
            return;
        }
        // Runs after a cancelled dialog too, unlike the call that applies the choice.
        for (std::int16_t c = 0; c < 3; ++c) m_clsGraph2->BtnGraph(c);
    }
    if (form != 0 || !cancelled) ApplyChannelChoice(form, before);
    Graph2NoOp();
    // Taken last, so that the remembered scale texts include those FillYScale may just have set.
    for (int ch = 0; ch < 3; ++ch) m_sLastYDiv[static_cast<std::size_t>(ch)] = CmbYDiv[ch]->Text();
}

// Follows the same path as the channel request, but needs no copy of the old selection, since the
// trigger choice refills no Y-scale list.
void graph2_frm::ApplyTriggerSelection(std::int16_t form) {
    if (!BeginSelection(form)) return;
    bool cancelled = false;
    if (form == 0) {
        if (showTriggerDialog) {
            cancelled = showTriggerDialog();
        } else {
            graph2Trigger_frm dialog(this);
            dialog.Show(forms::vbModal);
            cancelled = dialog.m_bCancel;
            if (dialog.IsLoaded()) dialog.Unload();
        }
        // The modal dialog processes events, so the graph window can be gone by the time it
        // returns. The graph object must not be touched before this test.
        if (!Graph2Open || !m_clsGraph2) {
            m_bTrigOK = false;
            return;
        }
        for (std::int16_t c = 0; c < 3; ++c) m_clsGraph2->BtnGraph(c);
    }
    if (form != 0 || !cancelled) ApplyTriggerChoice(form);
    Graph2NoOp();
}

// ---------------------------------------------------------------- labels and code texts

void graph2_frm::ShowWaveLabels(const WaveCommand& w, bool captions) {
    clsGraph2& g = *m_clsGraph2;
    for (int d = 0; d < 4; ++d) {
        const auto i = static_cast<std::size_t>(d);
        LblDigJK[i]->SetCaption(AxisLabelText(DigChAxis[i], m_sNoAxisLbl));
        // A selection of -1 means that no signal is chosen, and the label then shows the fixed
        // text instead of a name.
        LblDigital[i]->SetCaption(g.DChSel(d) == -1 ? GraphUiText[10] : w.digitalName[i]);
    }
    for (int ch = 0; ch < 3; ++ch) {
        const auto i = static_cast<std::size_t>(ch);
        lblCHJK[i]->SetCaption(AxisLabelText(AnaChAxis[i], m_sNoAxisLbl));
        // The unselected case is decided before the captions flag. With a signal, true shows its
        // caption and false its name; the digital labels have only a name.
        LblCh[i]->SetCaption(g.AChSel(ch) == -1 ? GraphUiText[10] : captions ? w.analogCaption[i] : w.analogName[i]);
    }
    forms::Label* heads[3] = {lblCH1.get(), lblCH2.get(), lblCH3.get()};
    for (int ch = 0; ch < 3; ++ch) {
        heads[ch]->SetForeColor(g.AChColorRGB(ch));
        LblCh[ch]->SetForeColor(g.AChColorRGB(ch));
        if (Graph2ApplyAxisMode()) lblCHJK[ch]->SetForeColor(g.AChColorRGB(ch));
    }
    for (int d = 0; d < 4; ++d) {
        LblDigital[d]->SetForeColor(g.DChColorRGB(d));
        if (Graph2ApplyAxisMode()) LblDigJK[d]->SetForeColor(g.DChColorRGB(d));
    }
}

void graph2_frm::ShowTriggerLabels(const TriggerCommand& t, bool captions) {
    LblTrgJK->SetCaption(AxisLabelText(TrigAxis[0], m_sNoAxisLbl));
    // The sign is tested before the cast: -1 converted to std::size_t would be a huge index.
    picTrig->SetPicture(t.edgePicture < 0 ? forms::Picture()
                                          : GraphBtnPicture[static_cast<std::size_t>(t.edgePicture)]);
    // The text for no trigger comes before both forms of the source name.
    lblTrig[0]->SetCaption(t.noTrigger ? TrigDlgText[6] : captions ? t.sourceCaption : t.sourceName);
    lblTrig[1]->SetCaption(t.levelCaption);
}

namespace {

// A channel's Y-scale box and buttons: off, or on with the signal's unit, list and default.
void FillYScale(graph2_frm& w, int ch, bool on) {
    const auto i = static_cast<std::size_t>(ch);
    clsGraph2& g = *w.m_clsGraph2;
    // Emptied for both cases, so a refill never adds to the list of the previous signal.
    w.CmbYDiv[i]->Clear();
    if (!on) {
        w.CmbYDiv[i]->SetEnabled(false);
        w.LblChScl[i]->SetCaption("");
    } else {
        // Field 1 is the unit, field 2 the list as one tab-separated text, field 3 the default
        // entry.
        const auto field = [&](std::int16_t f) {
            return GetAnaSigName(g, static_cast<std::int16_t>(ch), -1, 0, 0, "", f);
        };
        w.LblChScl[i]->SetCaption(field(1) + w.m_sDivSuffix);
        for (const std::string& item : SplitTabList(field(2))) w.CmbYDiv[i]->AddItem(item);
        w.CmbYDiv[i]->SetText(field(3));
        w.CmbYDiv[i]->SetEnabled(true);
        g.SetGraphZeroPos(ch, 5);
    }
    w.BtnGraphUp[i]->SetEnabled(on);
    w.BtnGraphDown[i]->SetEnabled(on);
    w.txtOffset[i]->SetEnabled(on);
}

}  // namespace

void graph2_frm::ApplyChannelChoice(std::int16_t form, const std::array<std::int16_t, 3>& before) {
    clsGraph2& g = *m_clsGraph2;
    // Stored history belongs to the old choice, so it goes before anything is rebuilt.
    g.Clear_HistData();
    txtHistory->SetText("");
    HistoryButtonEnable();
    // The old command is cleared before the new one is built. If building throws, the window is
    // left with an empty text and m_bWaveOK false, not with a command for the previous channels.
    m_sWaveCmd.clear();
    m_bWaveOK = false;
    const WaveCommand w = BuildWaveCommand(g);
    m_sWaveCmd = w.text;
    m_bWaveOK = w.waveOK;
    ShowWaveLabels(w, true);
    // Only a channel whose signal changed gets its Y-scale list again: the others keep the scale
    // the user set.
    for (int ch = 0; ch < 3; ++ch) {
        // With {1, -1, 2} before and {1, 3, 2} now, only channel 1 is refilled.
        if (g.AChSel(ch) == before[static_cast<std::size_t>(ch)]) continue;
        FillYScale(*this, ch, g.AChSel(ch) != -1);
        ForwardGraphBtn(g, static_cast<std::int16_t>(ch));
    }
    bool anyDigital = false;
    // The digital channels share one strip, index 3 after the three analog ones, so a single
    // selected channel is enough to enable its buttons.
    for (int d = 0; d < 4; ++d) anyDigital = anyDigital || g.DChSel(d) != -1;
    if (anyDigital) g.SetGraphZeroPos(3, 1);
    BtnGraphUp[3]->SetEnabled(anyDigital);
    BtnGraphDown[3]->SetEnabled(anyDigital);
    // After the dialog, the sampled data no longer belongs to the selection, so it is marked
    // invalid. When a stored choice is applied with another form value, the data is left as it is.
    if (form == 0) {
        BtnStop_Click();
        g.SetGraphDataOK(false);
        SampledXDiv = 0;
        GraphSelectionChanged = true;
        ClrBtnE();
    }
    g.DrawGraph();
    // A new choice leaves gray display (strips, labels and legends back to their normal colours).
    if (g.ButtonMode(1)) BtnGray_Click();
}

void graph2_frm::ApplyTriggerChoice(std::int16_t form) {
    clsGraph2& g = *m_clsGraph2;
    g.Clear_HistData();
    txtHistory->SetText("");
    HistoryButtonEnable();
    m_sTrigCmd.clear();
    m_sTrigLevCmd.clear();
    // The labels are filled from the result even when the level can't be computed, so the user
    // sees which trigger the message is about.
    const TriggerCommand t = BuildTriggerCommand(g);
    ShowTriggerLabels(t, true);
    // The command texts were cleared above and stay empty in this case; the method still goes on
    // to redraw.
    if (t.levelFactorZero) {
        m_bTrigOK = false;
        app::ShowMessage("0039", std::to_string(kDivisionByZero), app::kStyleExclamation, 0);
    } else {
        m_sTrigCmd = t.text;
        m_sTrigLevCmd = t.levelText;
        m_bTrigOK = t.trigOK;
    }
    if (form == 0) {
        BtnStop_Click();
        g.SetGraphDataOK(false);
        SampledXDiv = 0;
        GraphSelectionChanged = true;
        ClrBtnE();
    }
    g.DrawGraph();
    // A new choice leaves gray display (strips, labels and legends back to their normal colours).
    if (g.ButtonMode(1)) BtnGray_Click();
}

void graph2_frm::reload_wave() {
    // Cleared before the window test, so that without an open window no old command remains.
    m_sWaveCmd.clear();
    m_bWaveOK = false;
    if (!Graph2Open || !m_clsGraph2) return;
    clsGraph2& g = *m_clsGraph2;
    const WaveCommand w = BuildWaveCommand(g);
    m_sWaveCmd = w.text;
    m_bWaveOK = w.waveOK;
    ShowWaveLabels(w, false);
    // There is no earlier selection to compare with, so each channel gets its list and default
    // scale again.
    for (int ch = 0; ch < 3; ++ch) {
        FillYScale(*this, ch, g.AChSel(ch) != -1);
        g.BtnGraph(static_cast<std::int16_t>(ch));
    }
    // One selected digital channel settles the shared strip, so the loop stops at the first.
    for (int d = 0; d < 4; ++d) {
        if (g.DChSel(d) == -1) continue;
        g.SetGraphZeroPos(3, 6);
        BtnGraphUp[3]->SetEnabled(true);
        BtnGraphDown[3]->SetEnabled(true);
        break;
    }
    for (int ch = 0; ch < 3; ++ch) m_sLastYDiv[static_cast<std::size_t>(ch)] = CmbYDiv[ch]->Text();
}

void graph2_frm::reload_trigger() {
    m_sTrigCmd.clear();
    m_sTrigLevCmd.clear();
    if (!Graph2Open || !m_clsGraph2) return;
    const TriggerCommand t = BuildTriggerCommand(*m_clsGraph2);
    ShowTriggerLabels(t, false);
    // Returns with both texts empty and m_bTrigOK false, so a level that can't be computed leaves
    // no trigger command behind.
    if (t.levelFactorZero) {
        m_bTrigOK = false;
        app::ShowMessage("0039", std::to_string(kDivisionByZero), app::kStyleExclamation, 0);
        return;
    }
    m_sTrigCmd = t.text;
    m_sTrigLevCmd = t.levelText;
    m_bTrigOK = t.trigOK;
}

// ---------------------------------------------------------------- the small boxes

void graph2_frm::txtHardName_Change() {
    const std::string textNow = txtHardName->Text();
    // The limit counts bytes in the code page, not characters or UTF-8 bytes: where a character
    // takes two bytes, it uses up two of kHardNameBytes.
    if (text::ToCodePage(textNow).size() <= kHardNameBytes) return;
    QApplication::beep();
    // Removing the last character is itself a change: a longer text is cut one character at a time.
    txtHardName->SetText(QString::fromStdString(textNow).chopped(1).toStdString());
    txtHardName->SetSelStart(static_cast<int>(QString::fromStdString(txtHardName->Text()).size()));
}

// Reached both when the box loses the focus and when Enter is pressed in it. The text is read
// against the current offset, and the box is rewritten only if the resulting text differs.
void graph2_frm::txtOffset_LostFocus(int index) {
    if (!m_clsGraph2) return;
    const auto i = static_cast<std::size_t>(index);
    forms::TextBox& box = *txtOffset.at(i);
    const OffsetEntry entry = ReadOffsetEntry(box.Text(), m_clsGraph2->AOffset(index));
    if (entry.text != box.Text()) box.SetText(entry.text);
    // Without a change of value the graph keeps its offset and no redraw is needed.
    if (!entry.changed) return;
    m_clsGraph2->SetAOffset(index, entry.value);
    m_clsGraph2->DrawGraph();
    // The cursor read-out is worked out again because the offset has moved the curve under the
    // value cursors.
    if (m_CursorFrm) m_CursorFrm->CursorRecalc(2);
}

}  // namespace twr::graph
