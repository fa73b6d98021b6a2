#include "graph/gui/graph_mlt_ax_frm.h"

#include <cmath>
#include <vector>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/station_selection.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/multi_axis_file.h"
#include "graph/signal_tables.h"
#include "graph/time_base.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr const char* kSelectionDialog = "graphMltAxSel_frm";

int GraphMltAxTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
void GraphMltAxPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(GraphMltAxTw(left), GraphMltAxTw(top), GraphMltAxTw(width), GraphMltAxTw(height));
}

template <class T>
std::unique_ptr<T> GraphMltAxMake(forms::Form& f, const char* name, int index, double left, double top, double width,
                                  double height) {
    auto c = std::make_unique<T>(f, name, index);
    GraphMltAxPlace(*c, left, top, width, height);
    return c;
}

// Row geometry in pixels: a row is tall enough for a two-line channel caption.
constexpr double kGraphMltAxRowTop = 8, kGraphMltAxRowStep = 34, kRowHeight = 30;
constexpr double kRowsBottom = kGraphMltAxRowTop + kAxChSelRows * kGraphMltAxRowStep;

void Missing(const char* what) { app::ShowMessage("9900", what, app::kStyleExclamation, 0); }

}  // namespace

graphMltAx_frm::graphMltAx_frm() : forms::Form("graphMltAx_frm", forms::FormKind::MdiChild) { Layout(); }

graphMltAx_frm::~graphMltAx_frm() {
    if (LoadedMultiAxisGraph() == &state) SetMultiAxisGraph(nullptr);
}

void graphMltAx_frm::Layout() {
    using namespace forms;
    Form& f = *this;
    for (int r = 0; r < kAxChSelRows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        const double y = kGraphMltAxRowTop + r * kGraphMltAxRowStep;
        Label1[i] = GraphMltAxMake<Label>(f, "Label1", r, 8, y, 60, kRowHeight);
        lblCH1[i] = GraphMltAxMake<Label>(f, "lblCH1", r, 72, y, 30, 14);
        LblCh_1[i] = GraphMltAxMake<Label>(f, "LblCh_1", r, 104, y, 88, kRowHeight);
        lblCH2[i] = GraphMltAxMake<Label>(f, "lblCH2", r, 196, y, 30, 14);
        LblCh_2[i] = GraphMltAxMake<Label>(f, "LblCh_2", r, 228, y, 88, kRowHeight);
        lblCH3[i] = GraphMltAxMake<Label>(f, "lblCH3", r, 320, y, 30, 14);
        LblCh_3[i] = GraphMltAxMake<Label>(f, "LblCh_3", r, 352, y, 88, kRowHeight);
        for (auto* l : {LblCh_1[i].get(), LblCh_2[i].get(), LblCh_3[i].get()}) {
            l->SetWordWrap(true);
            l->Click = [this] { BtnWave_Click(); };
        }
        lblDig[i] = GraphMltAxMake<Label>(f, "lblDig", r, 446, y, 44, 14);
        static constexpr const char* kDigital[4] = {"LblDigital_1", "LblDigital_2", "LblDigital_3", "LblDigital_4"};
        for (std::size_t d = 0; d < 4; ++d) {
            LblDigital[d][i] = GraphMltAxMake<Label>(f, kDigital[d], r, 492 + 60.0 * static_cast<double>(d), y, 56, 14);
            LblDigital[d][i]->Click = [this] { BtnWave_Click(); };
        }
        Label1[i]->Click = [this] { BtnWave_Click(); };
        // The black grid: a line under each row and the column separators.
        Label2[i] = GraphMltAxMake<Label>(f, "Label2", r, 8, y + kRowHeight + 1, 724, 2);
        const double separators[3] = {193, 317, 442};
        for (std::size_t s = 0; s < 3; ++s)
            Label2[10 + 3 * i + s] =
                GraphMltAxMake<Label>(f, "Label2", 10 + 3 * r + static_cast<int>(s), separators[s], y, 2, kRowHeight);
    }
    // Trigger.
    double y = kRowsBottom + 8;
    lblTrigg = GraphMltAxMake<Label>(f, "lblTrigg", -1, 8, y, 60, 14);
    LblTrgJK = GraphMltAxMake<Label>(f, "LblTrgJK", -1, 72, y, 60, 14);
    picTrig = GraphMltAxMake<PictureBox>(f, "picTrig", -1, 136, y - 4, 24, 24);
    lblTrig[0] = GraphMltAxMake<Label>(f, "lblTrig", 0, 164, y, 120, 30);
    lblTrig[0]->SetWordWrap(true);
    lblTrig[1] = GraphMltAxMake<Label>(f, "lblTrig", 1, 288, y, 120, 14);
    for (auto* l : {LblTrgJK.get(), lblTrig[0].get(), lblTrig[1].get()}) l->Click = [this] { BtnTrigger_Click(); };
    Label2[40] = GraphMltAxMake<Label>(f, "Label2", 40, 8, y + 32, 400, 2);
    // Time base and sampling period.
    y += 40;
    lblMsDev = GraphMltAxMake<Label>(f, "lblMsDev", -1, 8, y + 3, 96, 14);
    CmbXDiv = std::make_unique<ComboBox>(f, "CmbXDiv", -1, nullptr, 0);
    GraphMltAxPlace(*CmbXDiv, 106, y, 84, 22);
    lblMsDivUsb = GraphMltAxMake<Label>(f, "lblMsDivUsb", -1, 196, y + 3, 96, 14);
    // A list of the one value: nothing else can be chosen or typed.
    CmbXDivUsb = std::make_unique<ComboBox>(f, "CmbXDivUsb", -1, nullptr, 2);
    GraphMltAxPlace(*CmbXDivUsb, 294, y, 64, 22);
    lblSampling[0] = GraphMltAxMake<Label>(f, "lblSampling", 0, 370, y + 3, 80, 14);
    lblSampling[2] = GraphMltAxMake<Label>(f, "lblSampling", 2, 452, y + 3, 80, 14);
    lblSampling[1] = GraphMltAxMake<Label>(f, "lblSampling", 1, 534, y + 3, 40, 14);
    // Progress, message and file.
    y += 30;
    ProgressBar1 = GraphMltAxMake<ProgressBar>(f, "ProgressBar1", -1, 8, y, 360, 16);
    ProgressBar2 = GraphMltAxMake<ProgressBar>(f, "ProgressBar2", -1, 372, y, 360, 16);
    y += 22;
    lblMsg = GraphMltAxMake<Label>(f, "lblMsg", -1, 8, y, 724, 14);
    y += 20;
    Label4 = GraphMltAxMake<Label>(f, "Label4", -1, 8, y, 90, 14);
    lblFileName = GraphMltAxMake<Label>(f, "lblFileName", -1, 100, y, 632, 14);
    // Buttons.
    y += 24;
    BtnStart = GraphMltAxMake<CommandButton>(f, "BtnStart", -1, 8, y, 40, 28);
    BtnStop = GraphMltAxMake<CommandButton>(f, "BtnStop", -1, 52, y, 40, 28);
    BtnWave = GraphMltAxMake<CommandButton>(f, "BtnWave", -1, 100, y, 90, 28);
    BtnTrigger = GraphMltAxMake<CommandButton>(f, "BtnTrigger", -1, 194, y, 90, 28);
    BtnDtCpy = GraphMltAxMake<CommandButton>(f, "BtnDtCpy", -1, 288, y, 120, 28);
    BtnFlRd = GraphMltAxMake<CommandButton>(f, "BtnFlRd", -1, 412, y, 90, 28);
    BtnFlSv = GraphMltAxMake<CommandButton>(f, "BtnFlSv", -1, 506, y, 90, 28);
    BtnQuit = GraphMltAxMake<CommandButton>(f, "BtnQuit", -1, 642, y, 90, 28);
    BtnStart->Click = [this] { BtnStart_Click(); };
    BtnStop->Click = [this] { BtnStop_Click(); };
    BtnWave->Click = [this] { BtnWave_Click(); };
    BtnTrigger->Click = [this] { BtnTrigger_Click(); };
    BtnDtCpy->Click = [this] { BtnDtCpy_Click(); };
    BtnFlRd->Click = [this] { ReadMultiAxisCsv(); };
    BtnFlSv->Click = [this] { WriteMultiAxisCsv(); };
    BtnQuit->Click = [this] { BtnQuit_Click(); };
    CmbXDiv->KeyPress = [this](int& key) {
        key = DigitKeyFilter(key);
        if (key == 13) {
            key = 0;
            CmbXDiv_Check();
        }
    };
    CmbXDiv->LostFocus = [this] { CmbXDiv_Check(); };
    Move(0, 0, GraphMltAxTw(748), GraphMltAxTw(y + 28 + 8 + 30));
}

std::string graphMltAx_frm::TriggerAxisLabel() const { return LblTrgJK->Caption(); }

void graphMltAx_frm::RunTimeError(int number) {
    app::ShowMessage("0039", std::to_string(number), app::kStyleExclamation, 0);
    forms::SetMousePointer(forms::vbDefault);
    state.SmplStop = true;
}

void graphMltAx_frm::Form_Load() {
    MultiAxisGraphState& s = state;
    s.ActFlg = s.SmplStop = s.QuitFlg = false;
    s.LoadFlg = true;
    s.UnloadFlg = false;
    AxTblSet = false;
    TrigTablesChosen = false;
    GraphMltAxOpen = true;
    SetMultiAxisGraph(&s);
    s.MltStnList = MultiAxisStations(GraphMltMode);
    s.StnStarted.assign(s.MltStnList.size(), false);
    s.SmplBusy = false;
    s.StopReq = false;
    TrigDlgCaller = 1;
    app::ApplyFormLook(*this, -1);
    std::vector<std::string> texts(kMltTextCount);
    if (app::LoadFormTexts(texts, "E101") == 0) {
        BtnQuit_Click();
        return;
    }
    for (std::size_t i = 0; i < kMltTextCount; ++i) s.MltTxt[i] = texts[i];
    for (std::size_t i = 1; i <= 12; ++i) s.MltMsgTxt[i] = s.MltTxt[15 + i];
    s.MltMsgTxt[13] = s.MltTxt[45];
    s.MltMsgTxt[14] = s.MltTxt[47];
    try {
        s.MltCmdTbl.assign(kMltCommandCount, std::string());
        app::ReadCommandBlock(app::CommandTablePath(), "6101", s.MltCmdTbl);
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
        return;
    }
    SetChr();
    std::int16_t previous = 0;
    app::ShellSetMainMenuEnabled(1, 0, previous);
    menu11Locked_ = app::HostStartMode == 2 && app::GraphMultiAxisRequest;
    if (menu11Locked_) app::ShellSetMainMenuEnabled(11, 0, previous);
    CmbXDiv->Clear();
    if (const Graph2Window* g = LoadedGraph2Window())
        for (const std::string& item : g->Captions().CmbXDiv0) CmbXDiv->AddItem(item);
    CmbXDiv->SetText("50");
    CmbXDivUsb->Clear();
    CmbXDivUsb->AddItem("10");
    CmbXDivUsb->SetListIndexQuiet(0);
    CmbXDivUsb->SetBackColor(kMltGrey);
    ChgCsvRd(false, "");
}

void graphMltAx_frm::SetChr() {
    const auto& t = state.MltTxt;
    SetCaption(t[1]);
    BtnWave->SetCaption(t[2]);
    BtnTrigger->SetCaption(t[3]);
    BtnDtCpy->SetCaption(t[4]);
    lblTrigg->SetCaption(t[8]);
    for (int r = 0; r < kAxChSelRows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        lblCH1[i]->SetCaption(t[5]);
        lblCH2[i]->SetCaption(t[6]);
        lblCH3[i]->SetCaption(t[7]);
        lblDig[i]->SetCaption(t[9]);
        // The row's axis, channels and signals in yellow or grey on the black grid.
        Label1[i]->SetBackColor(forms::vbBlack);
        for (auto* l : {LblCh_1[i].get(), LblCh_2[i].get(), LblCh_3[i].get()}) l->SetBackColor(forms::vbBlack);
        for (auto& d : LblDigital) d[i]->SetBackColor(forms::vbBlack);
    }
    for (auto* l : {LblTrgJK.get(), lblTrig[0].get(), lblTrig[1].get()}) l->SetBackColor(forms::vbBlack);
    for (auto& l : Label2) l->SetBackColor(forms::vbBlack);
    lblMsDivUsb->SetCaption(t[15]);
    lblMsDev->SetCaption(t[12]);
    lblSampling[0]->SetCaption(t[13]);
    lblSampling[1]->SetCaption(t[14]);
    lblSampling[2]->SetCaption("");
    Label4->SetCaption(t[46]);
    BtnFlSv->SetCaption(t[30]);
    BtnFlRd->SetCaption(t[44]);
    BtnQuit->SetCaption(app::CommonButtonTexts[3]);
    static constexpr std::pair<int, const char*> kPictures[] = {
        {0, "GraphUpOn.bmp"},     {1, "GraphUpOff.bmp"},     {2, "GraphDwnOn.bmp"},   {3, "GraphDwnOff.bmp"},
        {10, "graphStartOn.bmp"}, {11, "graphStartOff.bmp"}, {12, "graphStopOn.bmp"}, {13, "graphStopOff.bmp"}};
    for (const auto& [slot, file] : kPictures)
        MltPic[static_cast<std::size_t>(slot)] = forms::LoadPicture(app::DataFolder + file);
    BtnStart->SetPicture(MltPic[11]);
    BtnStop->SetPicture(MltPic[12]);
    ProgressBar2->SetVisible(false);
}

void graphMltAx_frm::Form_Activate() {
    if (state.ActFlg) return;
    state.ActFlg = true;
    FirstActivation();
}

void graphMltAx_frm::FirstActivation() {
    MultiAxisGraphState& s = state;
    DspDmyMltAx(2);
    if (!app::IsOnline) {
        for (MltAxChSelRec& row : AxChSel) row.inUse = 0;
        TriggerSetting.set = 0;
        DspDmyMltAx(0);
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
    }
    if (!comm::CurrentStationKey.empty() && app::IsOnline) {
        if (!comm::OpenStations(s.stations)) {
            DspDmyMltAx(0);
            return;
        }
        // The current station's object; a key not in the list keeps the program's current one.
        const int i = s.MltStnList.IndexOf(static_cast<std::int16_t>(vb::Val(comm::CurrentStationKey)));
        if (i >= 0 &&
            text::Trim(s.MltStnList.StnNo[static_cast<std::size_t>(i)]) == text::Trim(comm::CurrentStationKey))
            comm::SelectStation(static_cast<std::int16_t>(i), s.stations, false);
        else
            s.stations.current = comm::CurrentComm;
    } else {
        s.stations.current = comm::CurrentComm;
    }
    LoadMltAnaTbl(s);
    LoadMltDigTbl();
    ChSelChg = true;
    TrgSelChg = true;
    s.SmplCnt.fill(0);
    ClrAxChSel(AxChSel, false, s.MltTxt[11]);
    ClrTrgSet(0, s.MltTxt[11]);
    DspSetChDt(0);
    DspSetTrgDt(0);
}

void graphMltAx_frm::DspSetChDt(std::int16_t rLdFlg) {
    try {
        if (rLdFlg == -1) CompleteAxisRows(state.MltStnList, state.MltTxt[11]);
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
    }
    for (int r = 0; r < kAxChSelRows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        const MltAxChSelRec& row = AxChSel[i];
        const bool station = row.axis != 0;
        const forms::VbColor color = station ? kMltYellow : kMltGrey;
        Label1[i]->SetCaption(station ? state.MltTxt[29] + std::to_string(row.axis) : state.MltTxt[28]);
        Label1[i]->SetForeColor(color);
        forms::Label* channels[3] = {LblCh_1[i].get(), LblCh_2[i].get(), LblCh_3[i].get()};
        for (std::size_t c = 0; c < 3; ++c) {
            channels[c]->SetCaption(row.AChCap[c]);
            channels[c]->SetForeColor(color);
        }
        for (std::size_t d = 0; d < 4; ++d) {
            LblDigital[d][i]->SetCaption(row.dChName[d]);
            LblDigital[d][i]->SetForeColor(color);
        }
    }
}

void graphMltAx_frm::DspSetTrgDt(std::int16_t rLdFlg) {
    MultiAxisTriggerView v;
    BuildMultiAxisTrigger(state, rLdFlg == -1, v);
    LblTrgJK->SetCaption(v.axisLabel);
    if (TriggerSetting.set == 1)
        picTrig->SetPicture(v.picture >= 0 ? MltPic[static_cast<std::size_t>(v.picture)] : forms::Picture());
    lblTrig[0]->SetCaption(v.source);
    lblTrig[1]->SetCaption(v.level);
    for (auto* l : {lblTrig[0].get(), lblTrig[1].get(), LblTrgJK.get()}) l->SetForeColor(v.color);
}

void graphMltAx_frm::DspDmyMltAx(std::int16_t comFlg) {
    if (comFlg != 2)
        for (auto* b : {BtnWave.get(), BtnTrigger.get(), BtnStop.get(), BtnStart.get(), BtnDtCpy.get()})
            b->SetEnabled(false);
    if (comFlg != 1) {
        const std::string& noAxis = state.MltTxt[28];
        const std::string& none = state.MltTxt[11];
        for (int r = 0; r < kAxChSelRows; ++r) {
            const std::size_t i = static_cast<std::size_t>(r);
            Label1[i]->SetCaption(noAxis);
            Label1[i]->SetForeColor(kMltGrey);
            for (auto* l : {LblCh_1[i].get(), LblCh_2[i].get(), LblCh_3[i].get()}) {
                l->SetCaption(none);
                l->SetForeColor(kMltGrey);
            }
            for (std::size_t d = 0; d < 4; ++d) {
                LblDigital[d][i]->SetCaption(none);
                LblDigital[d][i]->SetForeColor(kMltGrey);
            }
        }
        LblTrgJK->SetCaption(noAxis);
        lblTrig[0]->SetCaption(none);
        lblTrig[1]->SetCaption(none);
        for (auto* l : {lblTrig[0].get(), lblTrig[1].get(), LblTrgJK.get()}) l->SetForeColor(kMltGrey);
    }
    NotDtDsp();
}

void graphMltAx_frm::NotDtDsp() {
    if (!GraphMltAxOpen) return;
    lblSampling[2]->SetCaption("");
    state.SmplCnt.fill(0);
    lblMsg->SetCaption("");
    ProgressBar1->SetValue(0);
    ProgressBar2->SetValue(0);
    ProgressBar2->SetVisible(false);
    state.DataValid = false;
}

void graphMltAx_frm::ChgCsvRd(bool fromFile, const std::string& fileName) {
    state.CsvRdFlg = fromFile;
    lblFileName->SetCaption(fileName);
}

bool graphMltAx_frm::StillOpen() const { return app::HostStartMode == 0 || GraphMltAxOpen; }

void graphMltAx_frm::CloseLinks() {
    // The current reference may be the program's own object: released, never closed here.
    state.stations.current = nullptr;
    comm::CloseStations(state.stations);
}

void graphMltAx_frm::BtnWave_Click() { ShowChSelDsp(); }

void graphMltAx_frm::BtnTrigger_Click() {
    TrigDlgCaller = 1;
    ShowTrgSelDsp();
}

void graphMltAx_frm::ShowChSelDsp() {
    if (!BtnWave->Enabled() || state.SmplBusy || !app::IsOnline) return;
    app::CommLost = false;
    if (!CheckMultiAxisLink(state)) {
        app::ShowMessage("0357", "", app::kStyleInformation, 0);
    } else {
        forms::Form* dialog = forms::FormInstance(kSelectionDialog);
        if (!dialog) {
            Missing(kSelectionDialog);
            return;
        }
        dialog->Show(forms::vbModal);
        if (!StillOpen()) return;
        if (app::IsOnline) {
            DspSetChDt(0);
            if (ChSelChg) {
                NotDtDsp();
                ChgCsvRd(false, "");
            }
            return;
        }
    }
    CloseLinks();
    DspDmyMltAx(1);
}

void graphMltAx_frm::ShowTrgSelDsp() {
    if (!BtnTrigger->Enabled() || state.SmplBusy || !app::IsOnline) return;
    app::CommLost = false;
    if (!CheckMultiAxisLink(state)) {
        app::ShowMessage("0357", "", app::kStyleInformation, 0);
    } else {
        // The trigger dialog lists the graph's current analog table: the first kind's when empty.
        if (text::Trim(StandardSignals.ana[0].name).empty()) {
            StandardSignals.ana = MltAnaInf;
            StandardSignals.def = MltAnaDef;
        }
        for (std::size_t i = 0; i < 4; ++i) GraphBtnPicture[i] = MltPic[i];
        {
            graph2Trigger_frm dialog(static_cast<const TriggerDialogCaller&>(*this));
            dialog.Show(forms::vbModal);
        }
        if (!StillOpen()) return;
        if (app::IsOnline) {
            DspSetTrgDt(0);
            if (TrgSelChg) {
                NotDtDsp();
                ChgCsvRd(false, "");
            }
            return;
        }
    }
    CloseLinks();
    DspDmyMltAx(1);
}

std::int16_t graphMltAx_frm::ChgAllDt() { return CopyFirstRowSettings(state, state.MltTxt[11]); }

void graphMltAx_frm::BtnDtCpy_Click() {
    if (state.SmplBusy) return;
    if (app::ShowMessage("0341", "", app::kStyleOkCancelExclamation, 0) != forms::vbOK) return;
    if (ChgAllDt() != -1) return;
    DspSetChDt(0);
    ChSelChg = true;
    NotDtDsp();
    ChgCsvRd(false, "");
}

void graphMltAx_frm::CmbXDiv_Check() {
    const std::string checked = CheckedTimeDivision(CmbXDiv->Text());
    if (checked != CmbXDiv->Text()) CmbXDiv->SetText(checked);
}

namespace {

// The window as the multi-axis graph file sees it.
class MultiAxisFileAdapter final : public MultiAxisFileWindow {
public:
    explicit MultiAxisFileAdapter(graphMltAx_frm& f) : f_(f) {}
    MultiAxisGraphState& State() override { return f_.state; }
    MultiAxisFileView ShownTexts() const override {
        MultiAxisFileView v;
        for (std::size_t r = 0; r < kAxChSelRows; ++r) {
            v.axisLabel[r] = f_.Label1[r]->Caption();
            v.aCaption[r] = {f_.LblCh_1[r]->Caption(), f_.LblCh_2[r]->Caption(), f_.LblCh_3[r]->Caption()};
            for (std::size_t d = 0; d < 4; ++d) v.dCaption[r][d] = f_.LblDigital[d][r]->Caption();
        }
        v.trigAxisLabel = f_.LblTrgJK->Caption();
        v.trigSource = f_.lblTrig[0]->Caption();
        v.trigLevel = f_.lblTrig[1]->Caption();
        v.sampling = f_.lblSampling[2]->Caption();
        return v;
    }
    void ChgCsvRd(bool fromFile, const std::string& fileName) override { f_.ChgCsvRd(fromFile, fileName); }
    void DspSetChDt(std::int16_t rLdFlg) override { f_.DspSetChDt(rLdFlg); }
    void DspSetTrgDt(std::int16_t rLdFlg) override { f_.DspSetTrgDt(rLdFlg); }
    void SetFileNameCaption(const std::string& caption) override { f_.lblFileName->SetCaption(caption); }
    std::string FileNameCaption() const override { return f_.lblFileName->Caption(); }

private:
    graphMltAx_frm& f_;
};

}  // namespace

void graphMltAx_frm::ReadMultiAxisCsv() {
    if (state.SmplBusy) return;
    MultiAxisFileAdapter w(*this);
    graph::ReadMultiAxisCsv(w);
}
void graphMltAx_frm::WriteMultiAxisCsv() {
    if (state.SmplBusy) return;
    MultiAxisFileAdapter w(*this);
    if (graph::WriteMultiAxisCsv(w) == 0) app::ShowMessage("0294", "", app::kStyleOk, 0);
}

void graphMltAx_frm::BtnQuit_Click() {
    state.QuitFlg = true;
    Unload();
}

void graphMltAx_frm::Form_Unload(int& cancel) {
    (void)cancel;
    MultiAxisGraphState& s = state;
    s.QuitFlg = true;
    GraphMltAxOpen = false;
    std::int16_t previous = 0;
    if (GraphMltMode != 1 && !Graph2Open) {
        app::ShellSetMainMenuEnabled(1, -1, previous);
        app::ShellSetMainMenuEnabled(11, -1, previous);
    }
    TrigDlgCaller = 0;
    s.StopReq = true;
    s.LoadFlg = false;
    s.UnloadFlg = true;
    CloseLinks();
    MltPic.fill(forms::Picture());
    app::ShellSetMenuState(0, 0);
    SetMultiAxisGraph(nullptr);
}

void RegisterMultiAxisGraphWindow() {
    forms::RegisterFormType("graphMltAx_frm", [] { return std::make_unique<graphMltAx_frm>(); });
}

}  // namespace twr::graph
