// The graph window's set-up (its load), its unload, and the window operations the set-up runs.
#include <QWidget>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "graph/amp_identity.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph2_sel_frm.h"
#include "graph/gui/graph2_trigger_frm.h"
#include "graph/gui/scroll_bar_color.h"
#include "graph/hooks.h"
#include "graph/multi_axis_sampling.h"
#include "graph/signal_tables.h"
#include "graph/time_base.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/file_dialogs.h"

namespace twr::graph {

namespace {

constexpr VbColor kHistoryBack = forms::RGB(224, 224, 224);
constexpr VbColor kGraph2SetupScrollBarCyan = forms::RGB(0, 255, 255);

// Message 0039 receives the error number as its text; the handlers in this code that call this
// function catch only vb::VbError, so other exception types pass through them.
void Graph2SetupReportRunTimeError(const vb::VbError& e) {
    app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
}

// Counts the table entries whose special number is not zero. Setup uses the result as the size of
// SpecialSetSignals.
int HostSpecialAxisCount() {
    int n = 0;
    for (const app::SpecialStationEntry& s : app::SpecialStationTable)
        if (s.specialNumber != 0) ++n;
    return n;
}

// True when channels are labelled by axis: in either multi-axis mode, and for amplifier types 12
// and 13 even with a single axis. Setup and AssignTexts both ask this, so label colours, the
// no-axis text and the hidden file labels stay in step.
bool AxisLabelMode() { return GraphMltMode != 0 || app::AmplifierType == 12 || app::AmplifierType == 13; }

std::string RemoveAll(std::string text, const std::string& part) {
    // An empty part would be found at the same position again and again with nothing erased, so
    // the loop below would not end. The search goes on from the place of the cut and does not look
    // back: taking "ab" out of "aabb" leaves "ab".
    if (part.empty()) return text;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p)) text.erase(p, part.size());
    return text;
}

// The folder and the file name are joined as they stand, so DataFolder has to end with its
// separator.
forms::Picture GraphPicture(const char* file) { return forms::LoadPicture(app::DataFolder + file); }

// A text from an out-parameter of the server, cut at its first NUL.
std::string UntilNul(std::string s) {
    // A text without a NUL comes back unchanged.
    if (const std::size_t nul = s.find('\0'); nul != std::string::npos) s.erase(nul);
    return s;
}

}  // namespace

void RegisterGraphWindows() {
    forms::RegisterFormType("graph2_frm", [] { return std::make_unique<graph2_frm>(); });
    // The channel and trigger dialogs belong to an open graph window (the window itself makes one
    // for each use); by name they can be made only while it is loaded.
    forms::RegisterFormType("graph2Sel_frm", []() -> std::unique_ptr<forms::Form> {
        // The cast gives null both when no such window is loaded and when the form found has
        // another type, so the one test below covers both cases.
        auto* owner = dynamic_cast<graph2_frm*>(forms::FindLoadedForm("graph2_frm"));
        if (!owner) return nullptr;
        return std::make_unique<graph2Sel_frm>(*owner);
    });
    forms::RegisterFormType("graph2Trigger_frm", []() -> std::unique_ptr<forms::Form> {
        auto* owner = dynamic_cast<graph2_frm*>(forms::FindLoadedForm("graph2_frm"));
        if (!owner) return nullptr;
        return std::make_unique<graph2Trigger_frm>(owner);
    });
}

// Runs Setup and turns a run-time error into a message. setupComplete_ goes down first and is
// raised by the last statement of Setup, so it stays false after an error and also after the early
// return for missing texts.
void graph2_frm::Form_Load() {
    setupComplete_ = false;
    try {
        Setup();
    } catch (const vb::VbError& e) {
        // Setup may have failed while the hourglass was showing.
        forms::SetMousePointer(forms::vbDefault);
        Graph2SetupReportRunTimeError(e);
    }
}

// Brings a reused window instance to its idle state. The order matters: the settings slot and the
// axis mode come first, then the graph object and its cursor window, then the axis lists, pictures
// and texts, and last the steps that run the window's own handlers (stop, time base), which need
// all of these in place. Errors leave as vb::VbError and end in Form_Load.
void graph2_frm::Setup() {
    // Every member back to its value before the set-up: the window's instance is reused.
    for (forms::TextBox* readOut : {txtA.get(), txtB.get(), txtA_B.get(), txtAVal.get(), txtBVal.get(), txtA_BVal.get(),
                                    txtAV.get(), txtMax.get(), txtMin.get()})
        readOut->SetText("");  // the cursor read-outs of an earlier opening
    // While this pointer is null, the handlers that recalculate the cursors skip that step. It is
    // set again once the new cursor window exists.
    m_CursorFrm = nullptr;
    m_iSetNo = 0;
    // Form_Unload writes the settings back only when this flag is up, so an opening that fails
    // before a slot is chosen leaves the persistent table as it was.
    slotChosen_ = false;
    // The two lock flags record which shell menus this opening has disabled; Form_Unload enables
    // just those.
    menuLocked_ = false;
    boardMenuLocked_ = false;
    m_AxStation.clear();
    m_AxKind.clear();
    m_AxUnit.clear();
    m_bAxMoniOn.clear();
    m_sMoniCmd.fill(std::string());
    m_sStatusMsg.fill(std::string());
    m_sDivSuffix.clear();
    m_sNoAxisLbl.clear();
    m_sNoAxisKey.clear();
    m_bMeasuring = false;
    m_bStopReq = false;
    m_bNoRestore = false;
    SamplingTimedOut = false;
    m_bUnloading = false;
    m_bTimersHeld = false;
    m_bTrigOK = false;
    m_iActivated = false;
    m_iFileLoaded = false;
    m_sAmpName.clear();
    m_sMotorID.clear();
    m_sTrigCmd.clear();
    m_sTrigLevCmd.clear();
    m_sWaveCmd.clear();
    m_Cursors.Reset();
    m_sLastXDiv.clear();
    m_sLastYDiv.fill(std::string());
    m_sAxisCode.clear();
    m_bMonitor_start = false;
    m_dSampTime = 0;
    m_bWaveOK = false;
    m_bAnaOK = false;
    m_sMotorTypeName.clear();
    IsGrpTrueFlg = 0;
    ActGraphflg = false;
    FftSource = {};
    FftSourcePeriod = 0;

    // 1.
    m_sDspText.assign(301, std::string());
    EnableFileDrop();
    // 2. The settings slot and the working copy of its table.
    m_iSpecial = app::SpecialFlag;
    // When no slot fits, the set-up ends with a subscript error while slotChosen_ is still false.
    if (!ChooseGraphSettingsSlot(m_iSpecial, app::AmplifierType, app::AmplifierSubKind, app::SpecialEntryIndex,
                                 m_iSetNo))
        throw vb::VbError(vb::VbErrSubscript);
    // From here on the window edits this copy. The persistent table of the same kind gets the
    // whole copy back in Form_Unload.
    AxGraphSet = PersistentGraphSet(m_iSpecial);
    slotChosen_ = true;
    // 3. Single- or multi-axis mode.
    Graph2InUse = true;
    GraphMltMode = 0;
    // Start mode 2 counts as multi-axis only if the request flag is set. Mode 1 gives GraphMltMode
    // 1, mode 2 with a request gives 2, and mode 2 without one stays at 0, which is single-axis.
    if (app::HostStartMode != 0 && !(app::HostStartMode == 2 && app::GraphMultiAxisRequest == 0)) {
        GraphMltMode = app::HostStartMode;
        if (app::SpecialSetActive != 0) {
            // Sized before MapAxSysList runs, with one element for each station that has a special
            // number.
            SpecialSetSignals.resize(static_cast<std::size_t>(HostSpecialAxisCount()));
            MapAxSysList();
        }
    }
    if (GraphMltMode != 0) GraphFileAxisLabels.clear();
    // 4.
    Graph2Open = true;
    GraphFileHead.ampType = 0;
    SetGraph2Window(this);
    // 5.
    InstallScrollBarColor(*this);
    AddScrollBarColor(*this, *HScroll1, kGraph2SetupScrollBarCyan);
    // 6. The graph object and a new cursor read-out window, hidden.
    m_clsGraph2 = std::make_unique<clsGraph2>();
    // The cursor window of an earlier opening is unloaded before its owner variable takes the new
    // one.
    if (cursorWindow_ && cursorWindow_->IsLoaded()) cursorWindow_->Unload();
    cursorWindow_ = NewCursorWindow(*this, 3);
    // A plain pointer to the window held by cursorWindow_; it has to be cleared whenever that
    // window goes, as Form_Unload does.
    m_CursorFrm = cursorWindow_.get();
    for (int i = 0; i < 2; ++i) {
        PicCursorH[i]->SetBackColor(forms::vbWhite);
        PicCursorV[i]->SetBackColor(forms::vbWhite);
    }
    txtHistory->SetBackColor(kHistoryBack);
    // 7.
    m_clsGraph2->Init(this, &printPage_, m_CursorFrm, kGraph2Kind, 0);
    // 8, 9.
    SetWidth(forms::PixelsToTwips(735));
    SetHeight(forms::PixelsToTwips(500));
    app::ApplyFormLook(*this, -1);
    // 10. The axis lists.
    if (GraphMltMode == 1) {
        // The three lists run in parallel: one index means the same axis in each of them.
        m_AxStation = app::HostStationList;
        m_AxKind = app::HostStationTypes;
        m_AxUnit = app::HostStationSubKinds;
    } else if (GraphMltMode == 2) {
        m_AxStation = app::BoardAxisList.axisNumbers;
        m_AxKind = app::BoardAxisList.types;
        m_AxUnit = app::BoardAxisList.subKinds;
    }
    // Single-axis mode fills no list, and a multi-axis list may be empty too. One blank entry in
    // each keeps index 0 valid and gives m_bAxMoniOn, which is sized from m_AxStation further
    // down, at least one element.
    if (m_AxStation.empty()) {
        m_AxStation.assign(1, std::string());
        m_AxKind.assign(1, std::string());
        m_AxUnit.assign(1, std::string());
    }
    // 11, 12.
    ApplySmallFonts();
    forms::SetMousePointer(forms::vbHourglass);
    app::ApplyFormLook(*this, 0);
    Move(0, 0);
    // Repeated after the second ApplyFormLook, so that the 8-point sizes are the last ones set.
    ApplySmallFonts();
    // 13.
    m_bMeasuring = false;
    for (int c = 0; c < 3; ++c) AnaChAxis[static_cast<std::size_t>(c)] = -1;
    // -1 stands for no axis; BtnWave3 shows the no-axis text for a digital channel with this
    // value.
    for (int c = 0; c < 4; ++c) DigChAxis[static_cast<std::size_t>(c)] = -1;
    TrigAxis[0] = -1;
    // 14. Pixels; the scale strip and the trigger strip follow the graph picture.
    for (forms::PictureBox* p : {PicGraphBox.get(), PicScaleBox.get(), picTrigger.get(), PicCursorH[0].get(),
                                 PicCursorH[1].get(), PicCursorV[0].get(), PicCursorV[1].get()})
        p->SetScaleMode(forms::vbPixels);
    PicGraphBox->SetBackColor(forms::vbBlack);
    PicScaleBox->SetBackColor(BackColor());
    // Takes top and height from the graph picture, so that the scale stays level with the graph;
    // the trigger strip below takes left and width in the same way.
    PicScaleBox->Move(PicScaleBox->Left(), PicGraphBox->Top(), PicScaleBox->Width(), PicGraphBox->Height());
    picTrigger->SetBackColor(BackColor());
    picTrigger->Move(PicGraphBox->Left(), picTrigger->Top(), PicGraphBox->Width(), picTrigger->Height());
    // 15, 16.
    m_bAnaOK = false;
    m_bTrigOK = false;
    m_bWaveOK = false;
    m_clsGraph2->SetGraphDataOK(false);
    SampledXDiv = 0;
    // Needs the final length of m_AxStation, so it comes after the blank entry has been added.
    m_bAxMoniOn.assign(m_AxStation.size(), false);
    AnalogCodeCount = 0;
    // 17, 18.
    m_clsGraph2->DrawGraph();
    m_sAmpName.clear();
    m_sMotorTypeName.clear();
    m_sMotorID.clear();
    // 19. Channel colours.
    for (int c = 0; c < 3; ++c) {
        // lblCH and LblCh are two different label sets whose names differ in letter case alone;
        // both get the colour of the channel.
        SetChannelLabelColor(ChannelLabel::lblCH, c, m_clsGraph2->AChColorRGB(c));
        SetChannelLabelColor(ChannelLabel::LblCh, c, m_clsGraph2->AChColorRGB(c));
        if (AxisLabelMode()) SetChannelLabelColor(ChannelLabel::lblCHJK, c, m_clsGraph2->AChColorRGB(c));
    }
    for (int c = 0; c < 4; ++c) {
        SetChannelLabelColor(ChannelLabel::LblDigital, c, m_clsGraph2->DChColorRGB(c));
        if (AxisLabelMode()) SetChannelLabelColor(ChannelLabel::LblDigJK, c, m_clsGraph2->DChColorRGB(c));
    }
    lblTriggrPos->SetVisible(false);
    // 20.
    LoadPictures();
    // 21.
    for (int c = 0; c < 3; ++c) {
        txtOffset[c]->SetText("0");
        m_clsGraph2->SetAOffset(c, 0);
    }
    // 22. Toggle and plain buttons.
    const char* toggles[2][2] = {{"GraphPilesupOn.bmp", "GraphPilesupOff.bmp"},
                                 {"GraphGrayOn.bmp", "GraphGrayOff.bmp"}};
    forms::CommandButton* toggleButtons[2] = {BtnPilesup.get(), BtnGray.get()};
    // The index t is the button's number inside the graph object as well as its row in both
    // arrays: 0 for BtnPilesup, 1 for BtnGray. Each mode is set to off before the picture is
    // fetched, so the button starts with its off picture.
    for (int t = 0; t < 2; ++t) {
        m_clsGraph2->SetButtonImgData(t, true, GraphPicture(toggles[t][0]));
        m_clsGraph2->SetButtonImgData(t, false, GraphPicture(toggles[t][1]));
        m_clsGraph2->SetButtonMode(t, false);
        toggleButtons[t]->SetCaption("");
        toggleButtons[t]->SetPicture(m_clsGraph2->ButtonImgData(t, m_clsGraph2->ButtonMode(t)));
    }
    const std::pair<forms::CommandButton*, const char*> plain[] = {{BtnReread.get(), "GraphReLoad.bmp"},
                                                                   {BtnClipboard.get(), "GraphClip.bmp"},
                                                                   {BtnTorque.get(), "GraphTorque.bmp"},
                                                                   {BtnFFT.get(), "GraphFFT.bmp"}};
    for (const auto& [button, file] : plain) {
        button->SetCaption("");
        button->SetPicture(GraphPicture(file));
    }
    // 23, 24.
    ReadCommandTable();
    // Without its texts the window closes itself. The shell menus are not locked yet at this
    // point, so Form_Unload has none to enable, and setupComplete_ stays false.
    if (app::LoadFormTexts(m_sDspText, "6101") == 0) {
        forms::SetMousePointer(forms::vbDefault);
        Unload();
        return;
    }
    // 25, 26.
    AssignTexts();
    // Entries 0 to 2 belong to the analog channels and entry 3 is shared by the digital ones.
    // BtnWave3 enables them once a channel has a signal.
    for (int i = 0; i < 4; ++i) {
        BtnGraphUp[i]->SetEnabled(false);
        BtnGraphDown[i]->SetEnabled(false);
    }
    BtnYOptimaze->SetEnabled(false);
    BtnTune->SetEnabled(false);
    for (int c = 0; c < 3; ++c) {
        CmbYDiv[c]->Clear();
        CmbYDiv[c]->SetEnabled(false);
        txtOffset[c]->SetEnabled(false);
    }
    // An empty range, because there is no data to scroll; CmbXDiv_LostFocus sets the real range.
    HScroll1->SetMin(0);
    HScroll1->SetMax(0);
    HScroll1->SetValue(0);
    HScroll1->SetEnabled(false);
    // 27. Cursors off.
    m_clsGraph2->SetCursorBtn(true);
    BtnCursor_Click();
    // 28. Idle: the stop command with nothing to restore.
    m_bStopReq = false;
    // Without this flag the stop below would call BefDataSet, since SamplingTimedOut was cleared
    // at the start of the set-up. BtnStop_Click takes the flag down again, so it covers one stop.
    m_bNoRestore = true;
    // Runs the complete handler, which works on the controls only while Graph2Open is true; that
    // flag was raised in step 4. It leaves m_bStopReq set.
    BtnStop_Click();
    // 29, 30.
    m_clsGraph2->SetGraphDataOK(false);
    // Set after the stop, because BtnStop_Click ends by deriving the menus from the data. Save,
    // print and JPEG go off here and loading stays possible.
    m_clsGraph2->SetSaveMenu(false);
    m_clsGraph2->SetPrintMenu(false);
    m_clsGraph2->SetJpegMenu(false);
    m_clsGraph2->SetLoadMenu(true);
    for (std::int16_t c = 0; c < 3; ++c) m_clsGraph2->BtnGraph(c);
    // 31. Time per division.
    const bool type25 = app::AmplifierType == 25;
    // Box 1 serves amplifier type 25 and box 0 the other types; they swap, so one of them is
    // visible and enabled at a time.
    CmbXDiv[0]->SetVisible(!type25);
    CmbXDiv[0]->SetEnabled(!type25);
    CmbXDiv[1]->SetVisible(type25);
    CmbXDiv[1]->SetEnabled(type25);
    // Fills just the box in use. AssignTexts has emptied both, so the hidden one has no entries.
    LoadTimeBaseTable(type25 ? 1 : 0);
    // 32. A measurement the advanced gain search waits for.
    if (app::HeaAwaitMeasure && app::HeaMeasureRequest[0]) {
        // The hook answers with -1 for true. In that case HEA_iniSet prepares the slot and the
        // flag is put back to 0, so that it serves one opening.
        if (app::CallHook(Hooks().heaGpfFlg, "graph::Hooks().heaGpfFlg", std::int16_t{0}) == -1) {
            HEA_iniSet(m_iSetNo, m_sDspText[42]);
            app::CallHook(Hooks().setHeaGpfFlg, "graph::Hooks().setHeaGpfFlg", std::int16_t{0});
        } else {
            m_iActivated = false;
            // With no prepared settings, the channel and trigger parts of the slot are marked as
            // not valid. This changes the working copy; the persistent table follows at unload.
            GraphSetRecord& r = AxGraphSet.At(m_iSetNo);
            r.chValid = 0;
            r.trgValid = 0;
        }
    }
    // 33. Division counts.
    CmbXDivUsb->Clear();
    for (const char* item : {"10", "20", "50", "100", "200", "500"}) CmbXDivUsb->AddItem(item);
    CmbXDivUsb->SetListIndexQuiet(0);
    if (app::MonitorExMode == 1) {
        CmbXDivUsb->SetEnabled(true);
        // Matches the list index 0 chosen just above, which is the entry "10".
        m_iLastXDivUsb = 0;
    } else {
        CmbXDivUsb->SetEnabled(false);
    }
    CmbXDivUsb->SetVisible(!type25);
    lblMsDivUsb->SetVisible(!type25);
    // Called directly to apply the time base just loaded: it sets the graph's time per division,
    // the scroll range and the time labels, and redraws. It needs the filled list, the graph
    // object and Graph2Open. With no active form, or with the channel or trigger dialog active, it
    // returns without doing any of this.
    CmbXDiv_LostFocus(type25 ? 1 : 0);
    // 34. Menu locks, file menu, measuring buttons.
    forms::SetMousePointer(forms::vbDefault);
    std::int16_t previous = 0;
    // Menu 1 of the shell is disabled while the window is open. The former state comes back in
    // previous, but the unlocking relies on menuLocked_ instead.
    app::ShellSetMainMenuEnabled(1, 0, previous);
    menuLocked_ = true;
    // The same condition that led to GraphMltMode 2; in that mode menu 11 is locked as well.
    if (app::HostStartMode == 2 && app::GraphMultiAxisRequest != 0) {
        app::ShellSetMainMenuEnabled(11, 0, previous);
        boardMenuLocked_ = true;
    }
    m_clsGraph2->MenuSetting();
    // Where channels are labelled by axis, the third file label, the second hardware name and
    // their line are hidden.
    if (AxisLabelMode()) {
        lblFile[2]->SetVisible(false);
        lblHardName2->SetVisible(false);
        Line2->SetVisible(false);
    } else {
        lblFile[2]->SetVisible(true);
        lblHardName2->SetVisible(true);
        Line2->SetVisible(true);
    }
    m_iActivated = false;
    m_iFileLoaded = false;
    // The channel test runs only when there is data, because && stops at the first false.
    BtnTorque->SetEnabled(m_clsGraph2->GraphDataOK() &&
                          TorqueChannelsSelected(*m_clsGraph2, lblCHJK[0]->Caption(), lblCHJK[1]->Caption()));
    BtnFFT->SetEnabled(m_clsGraph2->GraphDataOK());
    GraphButtonEnable(0);
    HistoryButtonEnable();
    // 35. Cursor captions.
    const clsGraph2& g = *m_clsGraph2;
    // The capture panel's first frame stands for the read-out window in a picture: its title.
    fraCursor1->SetCaption(g.CursorCaption(0));
    SetCursorCaptions(g, {{optCursor[0].get(), optCursor[1].get()},
                          fraCursor2.get(),
                          {optCh[0].get(), optCh[1].get(), optCh[2].get()},
                          {lblA.get(), lblB.get(), lblA_B.get()},
                          {lblAV.get(), lblMax.get(), lblMin.get()},
                          {Label1[0].get(), Label1[1].get(), Label1[2].get()}});
    // 36.
    GraphTunePending = false;
    FftGraphPending = false;
    TorqueGraphPending = false;
    ActGraphflg = false;
    setupComplete_ = true;
}

// Sets 8 points on the zero-line labels (11 for each of 3 channels), the time labels and the scale
// and offset boxes. With language code "JP" the sizes stay as they are.
void graph2_frm::ApplySmallFonts() {
    if (app::LanguageCode == "JP") return;
    for (int k = 0; k < 11; ++k)
        for (int c = 0; c < 3; ++c) ZeroLabel(c, k).SetFontSize(8);
    for (auto& l : lblmsec) l->SetFontSize(8);
    for (int c = 0; c < 3; ++c) {
        CmbYDiv[c]->SetFontSize(8);
        txtOffset[c]->SetFontSize(8);
    }
}

// Fills GraphBtnPicture at fixed entries, and callers use the numbers directly: BtnStop_Click
// shows 11 (start, off) and 12 (stop, on). Entries 4 to 9 are not filled here.
void graph2_frm::LoadPictures() {
    static constexpr std::pair<int, const char*> kButtons[] = {
        {0, "GraphUpOn.bmp"},     {1, "GraphUpOff.bmp"},     {2, "GraphDwnOn.bmp"},   {3, "GraphDwnOff.bmp"},
        {10, "graphStartOn.bmp"}, {11, "graphStartOff.bmp"}, {12, "graphStopOn.bmp"}, {13, "graphStopOff.bmp"}};
    for (const auto& [entry, file] : kButtons) GraphBtnPicture[static_cast<std::size_t>(entry)] = GraphPicture(file);
    static constexpr const char* kCursor[] = {"graphChainHOn.bmp",  "graphChainHOff.bmp", "graphChainVOn.bmp",
                                              "graphChainVOff.bmp", "graphCurOn.bmp",     "graphCurOff.bmp"};
    // The position in kCursor is the picture number inside the graph object, so the order of the
    // names must not change.
    for (int i = 0; i < 6; ++i) m_clsGraph2->SetCurImgData(i, GraphPicture(kCursor[i]));
}

// Reads the command block through a vector of the same length and copies it into the fixed array.
// ReadAmpIdentity later takes a data code out of entry 1.
void graph2_frm::ReadCommandTable() {
    std::vector<std::string> entries(m_sMoniCmd.size());
    app::ReadCommandBlock(app::CommandTablePath(), "6101", entries);
    for (std::size_t i = 0; i < m_sMoniCmd.size(); ++i) m_sMoniCmd[i] = entries[i];
}

// Spreads the loaded texts over the controls and shared text tables by fixed text number. The
// highest number used is 139, within the 301 entries Setup allocates. The order matters in one
// place: m_sNoAxisLbl and GraphUiText[14] must be set before m_sNoAxisKey is built from them.
void graph2_frm::AssignTexts() {
    const std::vector<std::string>& t = m_sDspText;
    const auto& common = app::CommonButtonTexts;
    SetCaption(t[1]);
    lblHistory->SetCaption(t[134]);
    lblTimes->SetCaption(t[135]);
    lblCH1->SetCaption(t[4]);
    lblChBar[0]->SetCaption(t[4]);
    lblCH2->SetCaption(t[5]);
    lblChBar[1]->SetCaption(t[5]);
    lblCH3->SetCaption(t[55]);
    lblChBar[2]->SetCaption(t[55]);
    BtnTune->SetCaption(t[127]);
    BtnTuning->SetCaption(t[14]);
    // The zero-line and history buttons name their direction.
    for (auto& b : BtnGraphUp) b->SetCaption("\u25B2");
    for (auto& b : BtnGraphDown) b->SetCaption("\u25BC");
    btnPrevious[0]->SetCaption("\u25C0");
    btnPrevious[1]->SetCaption("\u25B6");
    m_sStatusMsg[1] = t[23];
    m_sStatusMsg[2] = t[24];
    m_sStatusMsg[3] = t[25];
    m_sStatusMsg[11] = t[139];
    lblFile[0]->SetCaption(t[6]);
    lblFile[0]->SetVisible(false);
    lblFile[1]->SetCaption(t[32]);
    lblFile[2]->SetCaption(t[33]);
    lblDig->SetCaption(t[34]);
    BtnYOptimaze->SetCaption(t[37]);
    lblMsDev->SetCaption(t[38]);
    lblSampling[0]->SetCaption(t[39]);
    lblSampling[1]->SetCaption(t[40]);
    lblMsecUnit->SetCaption(t[40]);
    m_sDivSuffix = t[41];
    CmbTrMode->Clear();
    // The texts 42, 43 and 92 become modes 0, 1 and 2. Form_Unload stores the chosen text, not its
    // index, as the trigger mode of the slot.
    for (int n : {42, 43, 92}) CmbTrMode->AddItem(t[static_cast<std::size_t>(n)]);
    CmbTrMode->SetListIndexQuiet(0);
    GraphUiText[10] = t[44];
    lblTrig[0]->SetCaption(t[44]);
    lblTrig[1]->SetCaption(t[44]);
    for (auto& l : LblCh) l->SetCaption(t[44]);
    for (auto& l : LblDigital) l->SetCaption(t[44]);
    m_sStatusMsg[4] = t[45];
    m_sStatusMsg[5] = t[46];
    m_sStatusMsg[6] = t[47];
    // Entry i takes text 48 + i, so entry 7 is text 55, the caption of channel 3. Entries 10 to 14
    // are set one by one elsewhere in this method.
    for (int i = 0; i < 10; ++i) GraphUiText[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(48 + i)];
    GraphUiText[13] = t[86];
    GraphUiText[14] = t[88];
    for (int i = 0; i < 7; ++i) TrigDlgText[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(58 + i)];
    // Captions 0 to 13 come from texts 65 to 78. Caption 14 is a common text, 15 is text 55, and
    // 16 to 18 are texts 136 to 138.
    for (int i = 0; i < 14; ++i) m_clsGraph2->SetCursorCaption(i, t[static_cast<std::size_t>(65 + i)]);
    m_sStatusMsg[7] = t[79];
    m_sStatusMsg[8] = t[80];
    lblTrig[2]->SetCaption(t[83]);
    m_sStatusMsg[9] = t[84];
    m_sStatusMsg[10] = t[85];
    m_sNoAxisLbl = AxisLabelMode() ? t[89] : std::string();
    m_clsGraph2->SetCursorCaption(15, t[55]);
    for (int i = 0; i < 3; ++i) m_clsGraph2->SetCursorCaption(16 + i, t[static_cast<std::size_t>(136 + i)]);
    // The common texts.
    BtnQuit->SetCaption(common[3]);
    GraphUiText[11] = common[1];
    GraphUiText[12] = common[3];
    TrigDlgText[7] = common[1];
    TrigDlgText[8] = common[3];
    m_clsGraph2->SetCursorCaption(14, common[3]);
    // Emptied by the set-up.
    for (auto& l : LblChScl) l->SetCaption("");
    txtHardName->SetText("");
    lblHardName2->SetCaption("");
    lblSampling[2]->SetCaption("");
    for (int i = 3; i < 6; ++i) lblmsec[i]->SetCaption("");
    for (auto& l : LblUnit) l->SetCaption("");
    // Axis labels.
    m_sNoAxisKey = AxisLabelMode() ? RemoveAll(m_sNoAxisLbl, GraphUiText[14]) : std::string();
    // Outside axis label mode m_sNoAxisLbl is empty, so these labels become blank.
    for (auto& l : lblCHJK) l->SetCaption(m_sNoAxisLbl);
    for (auto& l : LblDigJK) l->SetCaption(m_sNoAxisLbl);
    LblTrgJK->SetCaption(m_sNoAxisLbl);
    // The channel bars, hidden.
    for (int i = 0; i < 3; ++i) {
        lblChBar[i]->SetVisible(false);
        // The line is laid through the middle of its label: a top of 100 and a height of 20 give y
        // = 110. The line's width, 1 to 3, tells the channels apart.
        const int y = lblChBar[i]->Top() + lblChBar[i]->Height() / 2;
        linChBar[i]->SetBorderWidth(i + 1);
        linChBar[i]->SetPoints(linChBar[i]->X1(), y, linChBar[i]->X2(), y);
        linChBar[i]->SetVisible(false);
    }
    // Both lists are emptied here, so LoadTimeBaseTable has to run after this method.
    for (int c = 0; c < 2; ++c) CmbXDiv[c]->Clear();
    // The channel and trigger buttons of the design carry the texts of their dialogs.
    BtnWave->SetCaption(t[11]);
    BtnTrigger->SetCaption(t[12]);
    for (forms::Frame* frame :
         {fraCursor1.get(), fraCursor2.get(), fraCursor3.get(), fraCursor4.get(), fraCursor5.get()})
        frame->SetVisible(false);
    lblMsg->SetCaption("");
    lblMsg->SetVisible(false);
}

// Stops the work in progress, releases what the window holds, returns the menus and the settings,
// and closes the dependent windows. It must also cope with a set-up that ended halfway, hence the
// tests on slotChosen_, the lock flags and cursorWindow_. The cancel argument is ignored, so the
// unload is not refused here.
void graph2_frm::Form_Unload(int& /*cancel*/) {
    // A running measurement stops; its waiting loops end and no stop is sent to the amplifier.
    Graph2Open = false;
    m_bStopReq = true;
    m_bUnloading = true;
    // The window's own objects of a multi-axis system are closed.
    if (GraphMltMode != 0) CloseWindowStations();
    RemoveScrollBarColor(*this);
    GraphBtnPicture.fill(forms::Picture());
    app::SelectedFilePath.clear();
    if (cursorWindow_ && cursorWindow_->IsLoaded()) cursorWindow_->Unload();
    // In GraphMltMode 1, or while GraphMltAxOpen is set, the menus stay disabled; the lock flags
    // are cleared below in either case.
    if (!(GraphMltMode == 1 || GraphMltAxOpen)) {
        std::int16_t previous = 0;
        if (menuLocked_) app::ShellSetMainMenuEnabled(1, -1, previous);
        if (boardMenuLocked_) app::ShellSetMainMenuEnabled(11, -1, previous);
    }
    menuLocked_ = boardMenuLocked_ = false;
    m_CursorFrm = nullptr;
    // The slot must have been chosen and must exist in the copy before At is used. An opening that
    // failed earlier would otherwise overwrite the persistent table with a copy that was not taken
    // from it.
    if (slotChosen_ && AxGraphSet.Contains(m_iSetNo)) {
        AxGraphSet.At(m_iSetNo).trgMode = CmbTrMode->Text();
        PersistentGraphSet(m_iSpecial) = AxGraphSet;
    }
    app::ShellSetMenuState(0, 0);
    // The windows that show this window's data close with it.
    for (const char* dependent : {"graph3_frm", "graphFFT_frm", "graph2Tune_frm"}) {
        // An error while one window closes is swallowed, so that the others still close and the
        // shared flags below are still reset.
        try {
            if (forms::Form* window = forms::FindLoadedForm(dependent)) window->Unload();
        } catch (...) {
        }
    }
    Graph2InUse = false;
    // Cleared so that the next opening does not take this request for its own in step 32.
    app::HeaMeasureRequest[0] = false;
    // The pointer is cleared only if it still refers to this window; a registration by another one
    // stays.
    if (LoadedGraph2Window() == this) SetGraph2Window(nullptr);
}

// ---- operations of the window that the set-up runs

void graph2_frm::EnableFileDrop() { PicGraphBox->SetDropEnabled(true); }

void graph2_frm::DropGraphFile() {
    // Loading goes on only when the check answers -1, for true. The flag ActGraphflg is passed in
    // the same -1 or 0 form.
    if (project::CheckFilePath("gpf", ActGraphflg ? -1 : 0) != -1) return;
    Graph2Load();
}

// Both names are emptied first, so that a read that delivers nothing leaves no names of another
// axis behind.
void graph2_frm::GetMotTpForMltG() {
    m_sMotorTypeName.clear();
    m_sMotorID.clear();
    // The graph:: prefix is needed: without it the name would mean this member, which hides the
    // free function.
    graph::GetMotTpForMltG(m_CurComm.Get(), m_sMotorTypeName, m_sMotorID);
}

// Ends a recording in two parts. The first three statements run even when the window is closed, so
// that armed axes are stopped and the stop request is set; the rest touches controls and needs
// Graph2Open. Earlier data come back before the buttons are set, because the buttons depend on
// GraphDataOK.
void graph2_frm::BtnStop_Click() {
    m_bMeasuring = false;
    StopArmedAxes();
    m_bStopReq = true;
    if (!Graph2Open) return;
    BtnStart->SetPicture(GraphBtnPicture[11]);
    BtnStop->SetPicture(GraphBtnPicture[12]);
    // The data kept before the recording come back, unless the wait ended without data or this
    // is the set-up's own stop (which holds for that stop only).
    if (m_bNoRestore)
        m_bNoRestore = false;
    else if (!SamplingTimedOut)
        m_clsGraph2->BefDataSet();
    if (m_clsGraph2->GraphDataOK()) {
        // Scale optimising is offered for history entry 0 and not for the others.
        BtnYOptimaze->SetEnabled(m_clsGraph2->HistCurrent() == 0);
        BtnTune->SetEnabled(true);
        HistoryButtonEnable();
    }
    // The -1 means true, as in the other flags of type std::int16_t.
    EnableTimeBaseCombos(-1);
    MltModeButtonDisable();
    m_clsGraph2->MenusFromData();
    lblMsg->SetVisible(false);
}

// Enables the time boxes that fit the amplifier; a non-zero argument means on. For type 25 and -1,
// CmbXDiv[1] goes on and CmbXDiv[0] off. The division-count box needs MonitorExMode 1 as well.
// With 0 all three are off.
void graph2_frm::EnableTimeBaseCombos(std::int16_t enabled) {
    const bool on = enabled != 0;
    CmbXDivUsb->SetEnabled(app::MonitorExMode == 1 && on);
    const bool type25 = app::AmplifierType == 25;
    CmbXDiv[1]->SetEnabled(type25 && on);
    CmbXDiv[0]->SetEnabled(!type25 && on);
}

// Used after a refused entry, so that the next typing replaces the restored text.
void graph2_frm::SelectWhole(forms::ComboBox& box) {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
}

// The order of the values differs from that of the labels: value 0 goes to label 2, value 1 to
// label 0 and value 2 to label 1.
void graph2_frm::ShowTimeLabels() {
    const auto t = TimeLabelValues(m_clsGraph2->TimeDev(), m_clsGraph2->GrapgXPos());
    lblmsec[2]->SetCaption(std::to_string(t[0]));
    lblmsec[0]->SetCaption(std::to_string(t[1]));
    lblmsec[1]->SetCaption(std::to_string(t[2]));
}

void graph2_frm::HScroll1_Change() {
    // The bar may change before the graph object exists or after the unload has begun.
    if (!m_clsGraph2 || !Graph2Open) return;
    m_clsGraph2->SetGrapgXPos(static_cast<std::int16_t>(HScroll1->Value()));
    ShowTimeLabels();
    m_clsGraph2->SetKeyInput(0, false);
    m_clsGraph2->SetKeyInput(1, false);
    m_clsGraph2->DrawGraph();
    // Done after the redraw, and only while the cursors are on and their window exists.
    if (m_clsGraph2->CursorBtn() && m_CursorFrm) m_CursorFrm->CursorRecalc(2);
}

// Applies the time per division in box index. The text is checked, clamped and, if the data would
// need too many divisions, widened; then it goes to the graph, the scroll range follows, and the
// graph is redrawn. Run-time errors are reported here, so Setup can call it directly.
void graph2_frm::CmbXDiv_LostFocus(int index) {
    if (!m_clsGraph2 || !Graph2Open) return;
    try {
        // Focus moving to the channel or trigger dialog changes nothing.
        const forms::Form* active = forms::ActiveForm();
        if (!active || active->Name() == "graph2Trigger_frm" || active->Name() == "graph2Sel_frm") return;
        forms::ComboBox& box = *CmbXDiv.at(static_cast<std::size_t>(index));
        const std::string typed = box.Text();
        // Box 0 is checked for non-digits. A refused entry brings back the last accepted text with
        // the focus, and the graph keeps its present time base.
        if (index == 0 && app::HasNonDigit(typed, static_cast<std::int16_t>(typed.size())) == 1) {
            box.SetText(m_sLastXDiv);
            SelectWhole(box);
            box.SetFocus();
            return;
        }
        const std::string clamped = ClampTimeBaseText(typed, app::AmplifierType);
        if (clamped != typed) box.SetText(clamped);
        clsGraph2& g = *m_clsGraph2;
        // With an empty buffer there is no last sample, and the index below would be -1.
        if (g.BuffSize() > 0) {
            const double last = g.TimeSum(g.BuffSize() - 1);
            const double value = vb::Val(box.Text());
            if (app::AmplifierType == 25) {
                // For type 25 the list figure is ten times the time per division, so 50 counts as
                // 5. If the data would then need more than kMaxDivisions, the next list entry is
                // taken. The test for a value above 0 prevents a division by zero.
                if (value > 0 && last / (value / 10) > kMaxDivisions) box.SetListIndexQuiet(box.ListIndex() + 1);
            } else if (const std::string wider = TimeBaseForDivisionLimit(value, last); !wider.empty()) {
                // An empty result means that the value already fits, and the text is left alone.
                box.SetText(wider);
            }
        }
        // A text that yields no number counts as 0 and is replaced by 1, both in the box and for
        // the graph.
        std::int32_t v = vb::CLng(vb::Val(box.Text()));
        if (v < 1) {
            box.SetText("1");
            v = 1;
        }
        // The same factor of ten as above: 50 in the list becomes 5 for the graph.
        if (app::AmplifierType == 25) v = vb::CLng(v / 10.0);
        g.SetTimeDev(v);
        // The scroll bar covers the data held.
        const std::int16_t maximum = vb::CInt(g.HScrollMax());
        HScroll1->SetMin(0);
        // Below 1 everything fits into the picture, so the view returns to the start and the bar
        // is switched off and hidden.
        if (maximum < 1) {
            g.SetGrapgXPos(0);
            HScroll1->SetMax(0);
            HScroll1->SetEnabled(false);
            HScroll1->SetVisible(false);
            HScroll1->SetValue(g.GrapgXPos());
        } else {
            HScroll1->SetMax(maximum);
            HScroll1->SetEnabled(true);
            HScroll1->SetVisible(true);
            // A position that is still in range is kept. With a new maximum of 25, position 10
            // stays, while 40 is drawn back to 25 in both the graph and the bar.
            if (g.GrapgXPos() > maximum) {
                g.SetGrapgXPos(maximum);
                HScroll1->SetValue(maximum);
            }
        }
        ShowTimeLabels();
        g.DrawGraph();
        if (g.CursorBtn()) {
            g.SetKeyInput(0, false);
            g.SetKeyInput(1, false);
            if (m_CursorFrm) m_CursorFrm->CursorRecalc(2);
        }
        // Stored only after the text has been applied; this is the text a later refused entry
        // falls back to.
        m_sLastXDiv = box.Text();
    } catch (const vb::VbError& e) {
        Graph2SetupReportRunTimeError(e);
    }
}

// Applies the vertical scale of one channel. The digit check and the clamp run when this window is
// active and the box is enabled; otherwise the text goes on to the graph as it stands. A refused
// entry restores the last text and returns before the graph is touched.
void graph2_frm::CmbYDiv_LostFocus(int index) {
    if (!Enabled() || !m_clsGraph2) return;
    forms::ComboBox& box = *CmbYDiv.at(static_cast<std::size_t>(index));
    box.SetSelLength(0);
    if (forms::ActiveForm() == this && box.Enabled()) {
        const std::string typed = box.Text();
        if (app::HasNonDigit(typed, static_cast<std::int16_t>(typed.size())) == 1) {
            box.SetText(m_sLastYDiv.at(static_cast<std::size_t>(index)));
            SelectWhole(box);
            box.SetFocus();
            return;
        }
        const std::string clamped = ClampYScaleText(typed);
        if (clamped != typed) box.SetText(clamped);
    }
    ForwardGraphBtn(*m_clsGraph2, static_cast<std::int16_t>(index));
    m_clsGraph2->DrawGraph();
    if (m_clsGraph2->CursorBtn() && m_CursorFrm) m_CursorFrm->CursorRecalc(2);
    m_sLastYDiv.at(static_cast<std::size_t>(index)) = box.Text();
}

// Resets the buttons that depend on data: tuning goes off, the FFT button follows GraphDataOK, and
// the torque button also needs suitable channels, judged with the first two axis labels.
void graph2_frm::ClrBtnE() {
    BtnTune->SetEnabled(false);
    const bool data = m_clsGraph2->GraphDataOK();
    BtnTorque->SetEnabled(data && TorqueChannelsSelected(*m_clsGraph2, lblCHJK[0]->Caption(), lblCHJK[1]->Caption()));
    BtnFFT->SetEnabled(data);
}

namespace {

// The monitor windows that poll the amplifier with their Timer1.
constexpr const char* kPollingWindows[] = {"highmoni_frm",  "monidsp_frm",  "DidoFunc_frm",     "absdata_frm",
                                           "inertia_frm",   "alarm_frm",    "TunAmpPrMoni_frm", "moniMlt_frm",
                                           "sysMklist_frm", "closedfc_frm", "closedre_frm"};

bool IsPollingWindow(const std::string& name) {
    for (const char* n : kPollingWindows)
        if (name == n) return true;
    return false;
}

// A fully closed loop window whose polling lamp Label8(0) is white does not poll: its timer is
// left alone.
bool TimerLeftAlone(forms::Form& window) {
    if (window.Name() != "closedfc_frm" && window.Name() != "closedre_frm") return false;
    // Without a Label8(0) the function answers false, and the window is treated as polling.
    forms::Control* label = window.FindControl("Label8", 0);
    return label && label->BackColor() == forms::vbWhite;
}

// Null when the window has no Timer1 or the control is of another type; both callers test for it.
forms::Timer* Timer1Of(forms::Form& window) { return dynamic_cast<forms::Timer*>(window.FindControl("Timer1")); }

}  // namespace

// With swFlg 1 the polling windows are slowed to an interval of 500; with another value they get
// their own intervals back. m_bTimersHeld pairs the two calls: an interval of 100 becomes 500 and
// then 100 again, even if the slowing is requested twice.
void graph2_frm::DwnMoniTmr(std::int16_t swFlg) {
    const std::vector<forms::Form*> open = forms::LoadedForms();
    if (swFlg == 1) {
        // A second suspend keeps the intervals remembered by the first.
        if (open.empty() || !app::IsOnline || m_bTimersHeld) return;
        // The two lists run parallel to the windows open now. An empty name marks a window whose
        // timer was not touched.
        m_lSavedInterval.assign(open.size(), 0);
        m_sSavedForm.assign(open.size(), std::string());
        m_bTimersHeld = true;
        for (std::size_t i = 0; i < open.size(); ++i) {
            forms::Form& w = *open[i];
            if (!IsPollingWindow(w.Name()) || TimerLeftAlone(w)) continue;
            forms::Timer* timer = Timer1Of(w);
            if (!timer) continue;
            m_sSavedForm[i] = w.Name();
            m_lSavedInterval[i] = timer->Interval();
            timer->SetEnabled(false);
            timer->SetInterval(500);
            timer->SetEnabled(true);
        }
        return;
    }
    // The restore also runs offline: no monitor window stays slowed once the recording is over.
    if (!m_bTimersHeld) return;
    m_bTimersHeld = false;
    // Windows are matched by name, not by position, because some may have opened or closed since.
    // One without a saved name keeps its interval.
    for (forms::Form* w : open) {
        for (std::size_t i = 0; i < m_sSavedForm.size(); ++i) {
            if (m_sSavedForm[i].empty() || m_sSavedForm[i] != w->Name()) continue;
            // The lamp is tested again, since it may have changed during the recording; a window
            // that no longer polls is left as it is.
            if (!TimerLeftAlone(*w))
                if (forms::Timer* timer = Timer1Of(*w)) timer->SetInterval(m_lSavedInterval[i]);
            break;
        }
    }
}

// Brings labels, scale boxes and buttons in line with the signals chosen for the four digital and
// three analog channels. A code of -1 means that the channel is unused. Any other code must lie
// within the signal table, or a subscript error is thrown, with the channels before it already
// updated.
void graph2_frm::BtnWave3() {
    m_bWaveOK = false;
    clsGraph2& g = *m_clsGraph2;
    bool anyDigital = false;
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // The axis label is set before the signal code is looked at, so an unused channel gets one
        // too. Axis 2 shows GraphUiText[14] followed by "2".
        LblDigJK[i]->SetCaption(DigChAxis[i] == -1 ? m_sNoAxisLbl : GraphUiText[14] + std::to_string(DigChAxis[i]));
        const std::int16_t code = g.DChSel(k);
        if (code == -1) {
            LblDigital[i]->SetCaption(GraphUiText[10]);
            continue;
        }
        // Codes from 1000 up point into the second table: 1003 is entry 3 of dig2, while 3 is
        // entry 3 of dig1.
        const DigSigTable& list = code >= 1000 ? StandardSignals.dig2 : StandardSignals.dig1;
        const int entry = code >= 1000 ? code - 1000 : code;
        if (entry < 0 || entry >= kSignalEntries) throw vb::VbError(vb::VbErrSubscript);
        LblDigital[i]->SetCaption(list[static_cast<std::size_t>(entry)].name);
        m_bWaveOK = true;
        anyDigital = true;
    }
    for (int ch = 0; ch < 3; ++ch) {
        const auto i = static_cast<std::size_t>(ch);
        CmbYDiv[i]->Clear();
        const std::int16_t code = g.AChSel(ch);
        bool on = false;
        if (code == -1) {
            LblChScl[i]->SetCaption("");
        } else {
            if (code < 0 || code >= kSignalEntries) throw vb::VbError(vb::VbErrSubscript);
            const AnaSigEntry& e = StandardSignals.ana[static_cast<std::size_t>(code)];
            LblChScl[i]->SetCaption(e.unit + m_sDivSuffix);
            std::size_t from = 0;
            // Cuts the list at its tabs. The last piece is added only if it has text, so a closing
            // tab makes no blank entry: both "1, tab, 2" and "1, tab, 2, tab" give two entries. An
            // empty list gives none.
            for (std::size_t tab = e.yScaleList.find('\t');; tab = e.yScaleList.find('\t', from)) {
                const std::string piece =
                    e.yScaleList.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
                if (tab == std::string::npos) {
                    if (!piece.empty()) CmbYDiv[i]->AddItem(piece);
                    break;
                }
                CmbYDiv[i]->AddItem(piece);
                from = tab + 1;
            }
            // Set after the list is filled, so that the box shows the signal's own scale.
            CmbYDiv[i]->SetText(e.yScale);
            on = true;
            g.SetGraphZeroPos(ch, 5);
        }
        CmbYDiv[i]->SetEnabled(on);
        // An unused channel has its scale box, zero-line buttons and offset box switched off
        // together.
        BtnGraphUp[i]->SetEnabled(on);
        BtnGraphDown[i]->SetEnabled(on);
        txtOffset[i]->SetEnabled(on);
        g.BtnGraph(static_cast<std::int16_t>(ch));
    }
    if (anyDigital) {
        // The digital channels share zero position 3 and the button pair 3, so one chosen digital
        // signal is enough to enable them.
        g.SetGraphZeroPos(3, 1);
        BtnGraphUp[3]->SetEnabled(true);
        BtnGraphDown[3]->SetEnabled(true);
    }
}

void graph2_frm::BtnTune_Click() {
    // Raised before ShowForm, so the flag is already set while the tuning window loads.
    GraphTunePending = true;
    if (forms::Form* pane = forms::ShowForm("graph2Tune_frm")) {
        pane->Activate();
        return;
    }
    // Not in this build: the menus' notice, naming the window.
    app::ShowMessage("9900", "graph2Tune_frm", app::kStyleExclamation, 0);
}

// Reads the analog data codes, then the amplifier name and the motor type and identifier, over the
// current connection. Returns -1 on success and 0 on failure. The names are stored as they arrive,
// so a failure at the motor step leaves the new amplifier name in place.
std::int16_t graph2_frm::ReadAmpIdentity() {
    try {
        forms::SetMousePointer(forms::vbHourglass);
        // Amplifier types from 10 up need their signal tables loaded before the data codes are
        // read.
        if (app::AmplifierType >= 10 && LoadSignalTables() == 0) {
            forms::SetMousePointer(forms::vbDefault);
            return 0;
        }
        // Down until the codes have been read, so that a failed read does not leave the tables
        // marked as ready.
        SignalTablesReady = false;
        // Characters 4 and 5 of command 1 are two hexadecimal digits; "1F" becomes "&H1F", which
        // is 31.
        const std::int16_t first = static_cast<std::int16_t>(vb::Val("&H" + text::Mid(m_sMoniCmd[1], 4, 2)));
        if (!m_CurComm) throw vb::VbError(vb::VbErrObjectNotSet);
        if (ReadAnalogDataCodes(m_CurComm.Get(), first) == 0) {
            // The window may have been closed during the read; the pointer is then left alone.
            if (Graph2Open) forms::SetMousePointer(forms::vbDefault);
            return 0;
        }
        SignalTablesReady = true;
        std::string name;
        LONG ret = comm::device::System_GetAmplifierName(m_CurComm.Get(), name);
        // A result of -1 is success and skips the check. For other results CheckComResult decides,
        // and 0 from it ends the reading.
        if (ret != -1 && comm::CheckComResult(ret, "", m_CurComm.Get(), nullptr, nullptr, 0) == 0) return 0;
        m_sAmpName = UntilNul(name);
        std::string type, id;
        ret = comm::device::System_GetServoMotorType(m_CurComm.Get(), type, id);
        if (ret != -1 && comm::CheckComResult(ret, "", m_CurComm.Get(), nullptr, nullptr, 0) == 0) return 0;
        m_sMotorTypeName = UntilNul(type);
        m_sMotorID = UntilNul(id);
        forms::SetMousePointer(forms::vbDefault);
        return -1;
    } catch (const vb::VbError& e) {
        forms::SetMousePointer(forms::vbDefault);
        Graph2SetupReportRunTimeError(e);
        return 0;
    }
}

// The text of txtHistory is the position in the history. With three entries, position 0 enables
// only button 0, position 1 both, and position 2 only button 1. A blank box disables both, and
// without a graph object the count is 0.
void graph2_frm::HistoryButtonEnable() {
    const std::string box = text::Trim(txtHistory->Text());
    const double n = box.empty() ? 0 : vb::Val(box);
    const std::int16_t count = m_clsGraph2 ? m_clsGraph2->HistCount() : 0;
    btnPrevious[0]->SetEnabled(!box.empty() && n < count - 1);
    btnPrevious[1]->SetEnabled(!box.empty() && n > 0);
}

// Fills one time box from its data file, a line for each entry, and selects the starting entry.
// Errors are reported here and do not reach Setup, which goes on with the list as it then is.
void graph2_frm::LoadTimeBaseTable(int index) {
    try {
        if (index != 0 && index != 1) throw vb::VbError(vb::VbErrSubscript);
        forms::ComboBox& list = *CmbXDiv[static_cast<std::size_t>(index)];
        list.Clear();
        const auto lines = text::ReadAllLines(app::DataFolder + (index == 0 ? "GraCmbX_KC.dat" : "GraCmbX_KD.dat"));
        for (const std::string& line : lines) list.AddItem(line);
        const int selected = index == 0 ? 3 : 5;
        // The starting entry must exist: box 0 needs at least 4 lines and box 1 at least 6. With
        // fewer, the error is reported and no entry is selected here.
        if (list.ListCount() <= selected) throw vb::VbError(vb::VbErrInvalidPropertyValue);
        list.SetListIndexQuiet(selected);
    } catch (const vb::VbError& e) {
        Graph2SetupReportRunTimeError(e);
    }
}

}  // namespace twr::graph
