// The graph window's files: opening a graph file into the window, saving its record (graph file
// or CSV export), and what the graph object reads and sets of the window around them; the File
// menu's entries for the window.
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "graph/graph_file.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/gui/graph2_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// Null when no form of that name is loaded or when it is of another type, so each file operation
// below tests the result before using it.
graph2_frm* LoadedGraphWindow() { return dynamic_cast<graph2_frm*>(forms::FindLoadedForm("graph2_frm")); }

// The axis number of an axis label: the label without the text before axis numbers, when that
// is a number (unchanged otherwise).
void AxisNumberOf(const std::string& caption, std::int16_t& axis) {
    std::string rest = caption;
    const std::string& prefix = GraphUiText[14];
    // An empty prefix would be found at every position and erase nothing, so the loop would never
    // end. The search resumes at p, not after it, because the erased text has closed up: with a
    // prefix "J", "JJ3" becomes "J3" and then "3".
    if (!prefix.empty())
        for (std::size_t p = rest.find(prefix); p != std::string::npos; p = rest.find(prefix, p))
            rest.erase(p, prefix.size());
    if (vb::IsNumeric(rest)) axis = vb::CInt(rest);
}

// The trigger axis: the longest run of trailing characters that is a number (0 when the last
// character is not one).
std::int16_t TrailingNumber(const std::string& caption) {
    // The tail grows by one character for as long as it is still a number: for "T12" it tries "2",
    // "12" and "T12", stops at the last and gives 12. Testing length against the size first keeps
    // the substr position from wrapping below zero.
    std::size_t length = 0;
    while (length < caption.size() && vb::IsNumeric(caption.substr(caption.size() - length - 1))) ++length;
    return length == 0 ? 0 : vb::CInt(caption.substr(caption.size() - length));
}

}  // namespace

void RegisterGraphWindowFiles() {
    // Keeps what is registered already (Print).
    app::WindowFileOperations operations;
    if (const app::WindowFileOperations* existing = app::FindWindowFileOperations(11)) operations = *existing;
    // Answers 1 when the file was loaded and -1 when it was not or no graph window is there.
    // Graph2Load returns nothing, so the result comes back through the shared FileDataLoaded flag.
    operations.open = []() -> std::int16_t {
        graph2_frm* window = LoadedGraphWindow();
        if (!window) return -1;
        // The old name has to be saved before the next line overwrites the caption that holds it.
        PrevGraphFileName = window->lblFileName->Caption();
        window->lblFileName->SetCaption(app::SelectedFilePath);
        FileDataLoaded = false;
        window->Graph2Load();
        return FileDataLoaded ? 1 : -1;
    };
    operations.save = [] {
        if (graph2_frm* window = LoadedGraphWindow()) window->Graph2Save();
    };
    operations.saveJpeg = [](const std::string& path) {
        if (graph2_frm* window = LoadedGraphWindow()) window->SaveJpeg(path);
    };
    // Registers the whole set under 11, the entries copied from the earlier registration included.
    app::RegisterWindowFileOperations(11, std::move(operations));
}

// Loads the file through the graph object, which fills the window's controls, then derives the
// window's own state from those controls. The order matters: axis numbers, the torque button and
// the last divisions are read back from captions and lists that the load has to set first.
void graph2_frm::Graph2Load() {
    clsGraph2& g = *m_clsGraph2;
    FileDataLoaded = false;
    if (!g.GraphLoad()) {
        app::ShowMessage("0295", "", app::kStyleOk, 0);
        return;
    }
    // GraphLoad can succeed without any data having been loaded. That case ends here without a
    // message, and the history, cursors and flags below stay as they were.
    if (!FileDataLoaded) return;
    // The history and the cursors go only once the file has loaded.
    g.Clear_HistData();
    txtHistory->SetText("");
    // The flag is forced on before the toggle runs, so the outcome of the toggle does not depend
    // on whether the cursors were showing before the load.
    g.SetCursorBtn(true);
    BtnCursor_Click();
    if (GraphMltMode != 0 || app::AmplifierType == 12 || app::AmplifierType == 13) {
        // An empty key would be found in every caption and turn each channel into one without an
        // axis, so it counts as no match.
        auto noAxis = [&](const std::string& caption) {
            return !m_sNoAxisKey.empty() && caption.find(m_sNoAxisKey) != std::string::npos;
        };
        for (int k = 0; k < 3; ++k) {
            const std::string caption = lblCHJK[k]->Caption();
            if (noAxis(caption)) {
                // -1 stands for no axis. The channel's entry at 9 + k is then left alone;
                // otherwise entries 9 to 11 take the selection of channels 0 to 2.
                AnaChAxis[k] = -1;
            } else {
                AxisNumberOf(caption, AnaChAxis[k]);
                AnaChAxis[9 + k] = g.AChSel(k);
            }
        }
        for (int k = 0; k < 4; ++k) {
            const std::string caption = LblDigJK[k]->Caption();
            if (noAxis(caption))
                DigChAxis[k] = -1;
            else
                AxisNumberOf(caption, DigChAxis[k]);
        }
        const std::string trigger = LblTrgJK->Caption();
        // Unlike the channels, a trigger caption that ends in no number gives 0 here, where
        // AxisNumberOf would keep the previous axis.
        TrigAxis[0] = noAxis(trigger) ? -1 : TrailingNumber(trigger);
        if (GraphMltMode != 0 && app::IsOnline) SetFlMltDt(g, m_iSetNo);
    }
    for (int ch = 0; ch < 3; ++ch) m_sLastYDiv[ch] = CmbYDiv[ch]->Text();
    g.BefDataStr();
    // The trigger edge: none without a trigger, else the rising or falling edge mark.
    picTrig->Cls();
    const forms::Picture edge = g.TrigSrc() == -1 ? forms::Picture() : GraphBtnPicture[g.TrigUp() ? 0 : 2];
    if (!edge.IsNull()) picTrig->PaintPicture(edge.Image(), 0, 0, picTrig->ScaleWidth(), picTrig->ScaleHeight());
    // Runs the handler that a choice in the time list runs, for list 1 with amplifier type 25 and
    // for list 0 with the others.
    CmbXDiv_LostFocus(app::AmplifierType == 25 ? 1 : 0);
    m_bTrigOK = true;
    m_bWaveOK = true;
    m_bMeasuring = false;
    m_bAnaOK = false;
    m_bStopReq = false;
    m_iFileLoaded = true;
    // Torque needs data and also suitable axis captions on the first two channels, so it is
    // decided from the labels as the file has left them.
    BtnTorque->SetEnabled(g.GraphDataOK() && TorqueChannelsSelected(g, lblCHJK[0]->Caption(), lblCHJK[1]->Caption()));
    BtnFFT->SetEnabled(g.GraphDataOK());
    HistoryButtonEnable();
    // Settings kept for the connected amplifier are not restored from another amplifier's file.
    if (GraphFileMismatch != 0 && AxGraphSet.Contains(m_iSetNo)) {
        AxGraphSet.At(m_iSetNo).chValid = 0;
        AxGraphSet.At(m_iSetNo).trgValid = 0;
    }
}

// True only when the record was written. A record without samples is reported here; any other
// result gives false without a message from this method.
bool graph2_frm::Graph2Save() {
    const clsGraph2::SaveResult result = m_clsGraph2->GraphSave();
    if (result == clsGraph2::SaveResult::NoSamples) app::ShowMessage("0294", "", app::kStyleOk, 0);
    return result == clsGraph2::SaveResult::Written;
}

void graph2_frm::ReadGraphFileTexts(GraphFileTexts& t) const {
    t.machineName = txtHardName->Text();
    t.ampName = lblHardName2->Caption();
    for (int c = 0; c < 3; ++c) {
        t.chCaption[c] = LblCh[c]->Caption();
        t.chAxis[c] = lblCHJK[c]->Caption();
        t.scaleCaption[c] = LblChScl[c]->Caption();
        // The caller's structure may hold choices already, and push_back would add to them.
        t.scaleChoices[c].clear();
        for (int i = 0; i < CmbYDiv[c]->ListCount(); ++i) t.scaleChoices[c].push_back(CmbYDiv[c]->List(i));
    }
    for (int c = 0; c < 4; ++c) {
        t.digCaption[c] = LblDigital[c]->Caption();
        t.digAxis[c] = LblDigJK[c]->Caption();
    }
    t.trigCaption[0] = lblTrig[0]->Caption();
    t.trigCaption[1] = lblTrig[1]->Caption();
    t.trigAxis = LblTrgJK->Caption();
    t.motorTypeName = m_sMotorTypeName;
    t.samplingCaption = lblSampling[2]->Caption();
}

// The reverse of ReadGraphFileTexts, for records of two or three channels. Where the record has no
// axis labels, the captions on display stay. The scale captions and choices are not set here but
// in ShowLoadedYScale.
void graph2_frm::ShowGraphFileTexts(const GraphFileRecord& r) {
    const GraphFileTexts& t = r.texts;
    txtHardName->SetText(t.machineName);
    lblHardName2->SetCaption(t.ampName);
    for (int c = 0; c < r.AnalogChannelCount(); ++c) {
        LblCh[c]->SetCaption(t.chCaption[c]);
        if (r.axisLabels) lblCHJK[c]->SetCaption(t.chAxis[c]);
    }
    if (!r.ThreeChannels()) LblCh[2]->SetCaption(GraphUiText[10]);
    for (int c = 0; c < 4; ++c) {
        LblDigital[c]->SetCaption(t.digCaption[c]);
        if (r.axisLabels) LblDigJK[c]->SetCaption(t.digAxis[c]);
    }
    lblTrig[0]->SetCaption(t.trigCaption[0]);
    if (r.axisLabels) LblTrgJK->SetCaption(t.trigAxis);
    lblTrig[1]->SetCaption(t.trigCaption[1]);
    // Three cases: a two-channel record clears the name, a three-channel record with the cursor
    // group replaces it, and one without that group leaves the present name.
    if (!r.ThreeChannels())
        m_sMotorTypeName.clear();
    else if (r.hasCursorGroup)
        m_sMotorTypeName = t.motorTypeName;
}

std::string graph2_frm::FileNameCaption() const { return lblFileName->Caption(); }

void graph2_frm::SetFileNameCaption(const std::string& caption) { lblFileName->SetCaption(caption); }

void graph2_frm::ShowLoadedYScale(int ch, bool inUse, const std::string& caption,
                                  const std::vector<std::string>& choices) {
    // at() rejects a bad channel here, before the plain indexing further down uses it. A channel
    // not in use ends with an empty list, an empty caption and its controls disabled.
    forms::ComboBox& list = *CmbYDiv.at(static_cast<std::size_t>(ch));
    list.Clear();
    LblChScl[ch]->SetCaption(inUse ? caption : std::string());
    if (inUse) {
        for (const std::string& choice : choices) list.AddItem(choice);
        list.SetText(choices.empty() ? std::string() : choices.front());
    }
    list.SetEnabled(inUse);
    BtnGraphUp[ch]->SetEnabled(inUse);
    BtnGraphDown[ch]->SetEnabled(inUse);
}

void graph2_frm::SetDigitalGroupButtons(bool enabled) {
    // Element 3 of the up and down buttons moves the digital group; 0 to 2 belong to the analog
    // channels.
    BtnGraphUp[3]->SetEnabled(enabled);
    BtnGraphDown[3]->SetEnabled(enabled);
}

void graph2_frm::ShowLoadedOffset(int ch, bool inUse, std::int16_t value) {
    forms::TextBox& box = *txtOffset.at(static_cast<std::size_t>(ch));
    // A channel not in use keeps its old text and is only disabled.
    if (inUse) box.SetText(std::to_string(value));
    box.SetEnabled(inUse);
}

void graph2_frm::EnableLoadedDataButtons() {
    BtnYOptimaze->SetEnabled(true);
    if (GraphMltMode == 0) BtnTune->SetEnabled(true);
    BtnCursor->SetEnabled(true);
}

void graph2_frm::HandLoadedRecordToFft(const clsGraph2& graph) {
    // The sampling period is the step between the first two times: 0.0 and 0.2 give 0.2. With
    // fewer than two samples there is no step to take and the period is 0, which BtnFFT_Click
    // treats as too few samples.
    const double period = graph.BuffSize() >= 2 ? graph.TimeSum(1) - graph.TimeSum(0) : 0;
    HandRecordToFft(*this, graph, period);
}

}  // namespace twr::graph
