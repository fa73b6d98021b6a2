// The waveform graph window `graph2_frm` (three analog and four digital channels): its controls,
// its window-level state and its set-up, and its cursor read-out window `graph2Cursor_frm`.
// The measuring side, the activation, the layout, the cursors and the graph files build on the
// state this window sets up.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/comm_objects.h"
#include "comm/station_selection.h"
#include "graph/graph_view.h"
#include "graph/graph_window.h"
#include "graph/gui/form_controls.h"
#include "graph/gui/graph2_cursor_frm.h"
#include "graph/gui/graph2_print_frm.h"
#include "graph/gui/graph_cursor_set.h"
#include "graph/gui/picture_box_surface.h"
#include "graph/run_slots.h"
#include "graph/selection_codes.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Control;
class ComboBox;
class Frame;
class Label;
class LineShape;
class OptionButton;
class PictureBox;
class ScrollBar;
class ShapeControl;
class TextBox;
}  // namespace twr::forms

namespace twr::graph {

// Registers the graph window and its cursor read-out window with the window factory.
void RegisterGraphWindows();
// The File menu's Open and Save of the graph window (window kind 11).
void RegisterGraphWindowFiles();
// The File menu's Print of the graph window (window kind 11).
void RegisterGraphWindowPrint();

class graph2_frm final : public forms::Form, public Graph2Window, public GraphWindowView, public GraphCursorOwner {
public:
    graph2_frm();
    ~graph2_frm() override;

    // ---- controls (the window's own names) ----
    // The graph picture "PicGraph" and the scale strip "PicScale" (the members carry a suffix: the
    // names are the drawing interface's).
    std::unique_ptr<forms::PictureBox> PicGraphBox, PicScaleBox, picTrigger, picTrig;
    // The measuring cursors; their controls go by the window's names below.
    GraphCursorSet m_Cursors;
    std::array<std::unique_ptr<forms::PictureBox>, 2>&PicCursorH = m_Cursors.PicCursorH,
                                                   &PicCursorV = m_Cursors.PicCursorV;
    std::array<std::unique_ptr<forms::ShapeControl>, 5> Shape1;
    std::array<std::unique_ptr<forms::Label>, 4> lblClick;
    std::unique_ptr<forms::Label> lblCH1, lblCH2, lblCH3;
    std::array<std::unique_ptr<forms::Label>, 3> LblCh, lblCHJK, lblChBar, LblChScl;
    std::array<std::unique_ptr<forms::LineShape>, 3> linChBar;
    std::array<std::unique_ptr<forms::CommandButton>, 4> BtnGraphUp, BtnGraphDown;
    std::unique_ptr<forms::Label> lblDig;
    std::array<std::unique_ptr<forms::Label>, 4> LblDigital, LblDigJK;
    std::array<std::unique_ptr<forms::Label>, 3> lblTrig;
    std::unique_ptr<forms::Label> LblTrgJK;
    std::array<std::unique_ptr<forms::Label>, 3> lblFile;
    std::unique_ptr<forms::Label> lblFileName, lblHardName2;
    std::unique_ptr<forms::TextBox> txtHardName;
    std::unique_ptr<forms::LineShape> Line1, Line2;
    std::unique_ptr<forms::Label> lblHistory, lblTimes;
    std::unique_ptr<forms::TextBox> txtHistory;
    std::array<std::unique_ptr<forms::CommandButton>, 2> btnPrevious;
    std::unique_ptr<forms::Label> lblTriggrPos, lblMsg;
    std::unique_ptr<forms::CommandButton> BtnWave, BtnTrigger, BtnStart, BtnStop, BtnCursor, BtnQuit;
    std::unique_ptr<forms::CommandButton> BtnYOptimaze, BtnTune, BtnTuning;
    std::unique_ptr<forms::CommandButton> BtnPilesup, BtnGray, BtnReread, BtnClipboard, BtnTorque, BtnFFT;
    std::unique_ptr<forms::ComboBox> CmbTrMode;
    std::array<std::unique_ptr<forms::TextBox>, 3> txtOffset;
    std::array<std::unique_ptr<forms::ComboBox>, 3> CmbYDiv;
    std::unique_ptr<forms::Label> lblOffset;
    std::unique_ptr<forms::ScrollBar> HScroll1;
    std::array<std::unique_ptr<forms::LineShape>, 12> linCh1, linCh2, linCh3;
    std::array<std::unique_ptr<forms::Label>, 11> lblCH1Zero, lblCH2Zero, lblCH3Zero;
    std::array<std::unique_ptr<forms::Label>, 6> lblmsec;
    std::unique_ptr<forms::Label> lblMsecUnit;
    std::array<std::unique_ptr<forms::Label>, 3> lblSampling;
    std::unique_ptr<forms::LineShape> lineSampling;
    std::array<std::unique_ptr<forms::ComboBox>, 2> CmbXDiv;
    std::unique_ptr<forms::ComboBox> CmbXDivUsb;
    std::unique_ptr<forms::Label> lblMsDev, lblMsDivUsb;
    std::array<std::unique_ptr<forms::Label>, 6> LblUnit;
    std::unique_ptr<forms::Frame> fraCursor1, fraCursor2, fraCursor3, fraCursor4, fraCursor5;
    std::array<std::unique_ptr<forms::OptionButton>, 2> optCursor;
    std::array<std::unique_ptr<forms::OptionButton>, 3> optCh;
    std::unique_ptr<forms::Label> lblA, lblB, lblA_B, lblAV, lblMax, lblMin;
    std::array<std::unique_ptr<forms::Label>, 3> Label1;

    // ---- window-level state ----
    graph2Cursor_frm* m_CursorFrm = nullptr;
    std::int16_t m_iSetNo = 0;
    std::int16_t m_iSpecial = 0;
    std::vector<std::string> m_AxStation, m_AxKind, m_AxUnit;
    std::vector<bool> m_bAxMoniOn;
    std::vector<std::string> m_sDspText;
    std::array<std::string, 31> m_sMoniCmd;
    std::array<std::string, 12> m_sStatusMsg;
    std::string m_sDivSuffix, m_sNoAxisLbl, m_sNoAxisKey;
    bool m_bMeasuring = false;
    bool m_bStopReq = false;
    bool m_bNoRestore = false;
    bool SamplingTimedOut = false;  // the wait of the last recording ended without data
    bool m_bUnloading = false;
    bool m_bTimersHeld = false;
    bool m_bTrigOK = false;
    bool m_iActivated = false;
    bool m_iFileLoaded = false;
    std::string m_sAmpName, m_sMotorID;
    std::string m_sTrigCmd, m_sTrigLevCmd, m_sWaveCmd;
    std::string m_sLastXDiv;
    std::array<std::string, 3> m_sLastYDiv;
    std::int16_t m_iLastXDivUsb = 0;
    std::string m_sAxisCode;
    // The set-up ran to its end (a failed step leaves it false).
    bool SetupComplete() const { return setupComplete_; }

    // ---- toolbar, lists and keys (graph2_toolbar.cpp) ----
    void BtnGraphUp_Click(int index);
    void BtnGraphDown_Click(int index);
    void BtnYOptimaze_Click();
    void BtnGray_Click();
    void BtnPilesup_Click();
    void btnPrevious_Click(int index);
    void CmbTrMode_Click();
    // The division-count list's Click and Validate.
    void CmbXDivUsb_Check();
    // Arrow keys on a time strip, a value strip and the graph picture: cursor A, or B with Alt alone.
    void PicCursorH_KeyDown(int keyCode, int shift);
    void PicCursorV_KeyDown(int keyCode, int shift);
    void PicGraph_KeyDown(int keyCode, int shift);
    void BtnTuning_Click();
    void BtnTorque_Click();
    // Alt+F9: the multi-axis graph, in multi-axis mode without special data sets.
    void Form_KeyDown(int& keyCode, int shift) override;
    // Leaving the window: the main window's menus for no active document window.
    void Form_Deactivate() override;

    // ---- the FFT button (graph2_fft.cpp) ----
    // The visible span of CH1 and CH2 to the FFT window ("0369" when it holds fewer than 4 samples).
    void BtnFFT_Click();

    // ---- pictures of the window (graph2_capture.cpp) ----
    // The capture panel's copies of the read-out's text boxes.
    std::unique_ptr<forms::TextBox> txtA, txtB, txtA_B, txtAVal, txtBVal, txtA_BVal, txtAV, txtMax, txtMin;
    // The read-out copied into the panel (or "-" with the cursors off) and the toolbar hidden.
    void graph2CursorPanelLayout();
    // The panel hidden and the toolbar shown again.
    void graph2CaptureLayout();
    // The client area, two pixels wider, onto the clipboard.
    void BtnClipboard_Click();
    // The client area as a JPEG file (the File menu's picture save); a failure is reported.
    void SaveJpeg(const std::string& path);

    // ---- the window's operations that the set-up uses ----
    void BtnCursor_Click() override;
    void BtnStop_Click();
    // The time-base check of box `index` (0 time per division, 1 type 25's whole width).
    void CmbXDiv_LostFocus(int index);
    // The Y-scale check of channel `index`'s box.
    void CmbYDiv_LostFocus(int index);
    void HScroll1_Change();
    // The time-base boxes of the amplifier type (and the division counts of a USB link) on or off.
    void EnableTimeBaseCombos(std::int16_t enabled);
    // Captions, Y-scale lists and channel buttons from the graph's channel choice.
    void BtnWave3();
    // Tune off; torque and FFT by the data held.
    void ClrBtnE();
    // -1 when the amplifier answers (its servo state could be read; in a host project, which of
    // its stations answer), else 0 with the measuring buttons set again and, with several axes,
    // the window's own objects closed.
    std::int16_t ChkMtPwON();

    // ---- the axes of a multi-axis system (graph2_stations.cpp) ----
    // The window's own objects of the station kinds; m_CurComm is the one of the axis in use, so
    // the set's own current reference stays empty.
    comm::StationObjectSet m_StationSet;
    // Opens the window's objects and makes the project's current station the window's axis (the
    // connection timer, after the host route came back).
    void OpenTsGraph2();
    // Lets go of the axis in use and closes the window's objects (the connection timer, after the
    // host route went away); the objects stay for OpenTsGraph2.
    void CloseTsGraph2();
    // m_CurComm onto the axis of CurrentStationKey (created and addressed). False, with nothing
    // changed, when that station is not in the axis list.
    bool SelectCurrentAxis();
    // Lets go of the axis in use, then closes and releases the window's objects.
    void CloseWindowStations();

    // 1 slows the open monitor windows' timers to 500 ms while a recording runs; any other value
    // puts their intervals back.
    void DwnMoniTmr(std::int16_t swFlg);
    // Opens the tuning pane with the tuning values of the record.
    void BtnTune_Click();
    std::vector<std::int32_t> m_lSavedInterval;
    std::vector<std::string> m_sSavedForm;
    // The amplifier's signal tables, analog codes, name and motor type, read through m_CurComm;
    // -1, or 0 after its report.
    std::int16_t ReadAmpIdentity();
    // The object through which the window talks to the axis in use (bound at the first activation).
    comm::CommPtr m_CurComm;
    void HistoryButtonEnable();
    void LoadTimeBaseTable(int index);
    void EnableFileDrop();
    // The file in SelectedFilePath, dropped on the graph: checked as a graph file, then read.
    void DropGraphFile();
    // The motor type and identification of the axis in use (empty when they cannot be read).
    void GetMotTpForMltG();

    // ---- channel and trigger choice: labels, code texts, first activation and layout ----
    // The channel and trigger buttons (and the labels that stand for them): their dialogs, then
    // the choice applied.
    void BtnWave_Click();
    void BtnTrigger_Click();
    // Form 0 shows the dialog first and applies an accepted choice; -1 applies what the graph and
    // the axis records hold.
    void ApplyChannelSelection(std::int16_t form);
    void ApplyTriggerSelection(std::int16_t form);
    // Labels, Y-scale lists and code texts rebuilt from the graph's choice (the restore of the
    // first activation).
    void reload_wave();
    void reload_trigger();
    void txtHardName_Change();
    // Enter or leaving an offset box: its value becomes the channel's trace offset.
    void txtOffset_LostFocus(int index);
    void Form_Resize() override;
    // The dialogs opened for a channel or trigger choice; tests may replace them (a dialog that
    // reports Cancel with true).
    std::function<bool()> showChannelDialog, showTriggerDialog;
    // ---- monitor programming and sample reading (graph2_monitor.cpp) ----
    // How ReadMonitorData fetches the recording: point by point through m_CurComm, or the whole
    // USB recording at once through CurrentComm.
    enum class MonitorTransfer { Standard, Fast };
    // Programs, starts, awaits and reads one recording of the axis (station: its number; phase 1
    // program and start only, 2 everything; for types 12 and 13 phase 2 only waits and reads).
    // -1 done or stopped, 0 failed (reported).
    std::int16_t SetupMonitor(std::int16_t& station, std::int16_t& phase);
    // Polls the monitor until the recording is complete: -1 complete, stopped or unloading (or,
    // in phase 3 with several axes, armed); 0 failed, link lost, timed out or a gain-search move
    // ended without a trigger. axis: shown in the caption in multi-axis mode (0 none).
    std::int16_t WaitMonitorReady(std::int16_t phase, std::int16_t axis);
    // Sends the sampling-time setting for the time base; mode: the axis's amplifier type on the
    // raw path (21 doubles the setting in multi-axis mode), 0 otherwise. The setting, or -1.
    std::int32_t SetSamplingTime(std::int16_t& mode);
    // Reads the finished recording into the graph: -1 read or stopped, 0 failed.
    std::int16_t ReadMonitorData(MonitorTransfer transfer);
    // Arms (phase 1) or awaits and reads (phase 2) one axis of a multi-axis recording with raw
    // frames on m_CurComm; outside multi-axis mode both in one call. codeText: the axis's 14
    // channel code digits; kind: its amplifier type. -1 done or stopped, 0 failed (reported).
    std::int16_t SetupMonitorRaw(std::int16_t& axis, std::int16_t& phase, const std::string& codeText,
                                 std::int16_t& kind);
    // The entry of m_bAxMoniOn that belongs to an axis number: the one entry of a single-axis
    // window, else the axis list's entry of that number; -1 when the list has none.
    int AxisFlagIndex(std::int16_t axis) const;

    // ---- the run of a recording (graph2_run.cpp) ----
    // Start: records once, or until Stop with a repeating trigger mode; returns when the
    // recording is finished, stopped or refused. A Start while one runs does nothing.
    void BtnStart_Click();

    // ---- re-reading the amplifier's recording (graph2_reread.cpp) ----
    // Reads again the recording the amplifier holds ("0221" offline): Stop, the notice, the
    // window disabled around the read; a channel choice must be applied again before the next
    // Start.
    void BtnReread_Click();
    // The amplifier's last recording, with the channels, trigger and sampling time that produced
    // it, as the newest history record: -1 read and drawn; 0 refused or failed (reported), ended
    // silently by a wrong amplifier type text, or the window closed during the read.
    std::int16_t RereadMonitorData();

    // ---- graph files and closing (graph2_files.cpp) ----
    // Reads the graph file at SelectedFilePath into the window ("0295" when it is not a graph
    // file, holds no samples or is broken; the window and its history then stay as they were).
    void Graph2Load();
    // Writes the window's record to SelectedFilePath ("0294" when it holds none); true when the
    // file was written.
    bool Graph2Save();
    void ReadGraphFileTexts(GraphFileTexts& texts) const override;
    void ShowGraphFileTexts(const GraphFileRecord& record) override;
    std::string FileNameCaption() const override;
    void SetFileNameCaption(const std::string& caption) override;
    void ShowLoadedYScale(int ch, bool inUse, const std::string& caption,
                          const std::vector<std::string>& choices) override;
    void SetDigitalGroupButtons(bool enabled) override;
    void ShowLoadedOffset(int ch, bool inUse, std::int16_t value) override;
    void EnableLoadedDataButtons() override;
    void HandLoadedRecordToFft(const clsGraph2& graph) override;
    void LoadedHistoryButtons() override { HistoryButtonEnable(); }

    // ---- Graph2Window ----
    bool ButtonEnabled(Graph2Button button) const override;
    void SetButtonEnabled(Graph2Button button, bool enabled) override;
    void SetPilesupPicture(const forms::Picture& picture) override;
    void SetMsgCaption(const std::string& caption) override;
    bool MeasurementRunning() const override { return m_bMeasuring; }
    void SetHardName(const std::string& text) override;
    void Reread() override { BtnReread_Click(); }
    Graph2Captions Captions() const override;

    // ---- GraphWindowView ----
    std::string CmbYDivText(int ch) const override;
    bool CmbYDivEnabled(int ch) const override;
    void SetCmbYDivText(int ch, const std::string& text) override;
    std::string CmbXDivUsbText() const override;
    std::string CmbXDivUsbFirstItem() const override;
    double TriggerMarkWidth() const override;
    void SetTriggerMarkLeft(double left) override;
    void SetTriggerMarkVisible(bool visible) override;
    void SetSamplingCaption(const std::string& caption) override;
    void SetTickCaption(int ch, int k, const std::string& caption) override;
    void SetTickBold(int ch, int k, bool bold) override;
    void SetTickLineColor(int ch, int n, VbColor color) override;
    void SetChannelLabelColor(ChannelLabel label, int index, VbColor color) override;
    void SetBtnClipboardEnabled(bool enabled) override;
    void SetBtnGrayEnabled(bool enabled) override;

    // ---- cursors and printing (graph2_cursors.cpp, graph2_print.cpp) ----
    std::array<std::unique_ptr<forms::Label>, 2>&LblABH = m_Cursors.LblABH, &LblABV = m_Cursors.LblABV;
    std::array<std::unique_ptr<forms::LineShape>, 3>&linChainH = m_Cursors.linChainH, &linChainV = m_Cursors.linChainV;
    std::unique_ptr<forms::CommandButton>&BtnChainH = m_Cursors.BtnChainH, &BtnChainV = m_Cursors.BtnChainV;
    // Shows the time (value) cursors and hides the other kind.
    void CursorH() override;
    void CursorV() override;
    // Lays out one kind's strips, labels, chain marks and chain button for the picture's size.
    void CursorHSetup();
    void CursorVSetup();
    // Moves time (value) cursor index (0 A, 1 B) by step pixels within the limits.
    void CursorHMove(std::int16_t index, float step) override;
    void CursorVMove(std::int16_t index, float step);
    void BtnChainH_Click();
    void BtnChainV_Click();
    // Mouse events of the strips PicCursorH(n) and PicCursorV(n), positions in the strip's pixels.
    void PicCursorH_MouseDown(int n, double x, double y);
    void PicCursorH_MouseMove(int n, double x);
    void PicCursorH_MouseUp(int n);
    void PicCursorV_MouseDown(int n, double x, double y);
    void PicCursorV_MouseMove(int n, double y);
    void PicCursorV_MouseUp(int n);
    // ---- GraphCursorOwner ----
    clsGraph2& Graph() override { return *m_clsGraph2; }
    std::string TimeLabelCaption(int i) const override;
    double GraphWidth() const override;
    double GraphScaleWidth() const override;
    double GraphScaleHeight() const override;
    // Prints the graph page (the File menu's Print); failures reach the caller.
    void Graph2Print();
    NamedControls* ControlsByName() override { return &namedControls_; }
    // The print window bound to the graph object.
    Graph2PrintPage& PrintPage() { return printPage_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    // Stop's multi-axis part: a stop to every axis this window armed.
    void StopArmedAxes();
    void StopEachArmedAxis(std::size_t count);
    std::array<comm::CommRef*, 6> StationKinds();
    DrawSurface& PicGraph() override { return *graphSurface_; }
    DrawSurface& PicScale() override { return *scaleSurface_; }
    forms::CommandButton& Button(Graph2Button button) const;
    forms::Label& ZeroLabel(int ch, int k) const;
    forms::LineShape& TickLine(int ch, int n) const;
    void Setup();
    void ReadCommandTable();
    void AssignTexts();
    void LoadPictures();
    void ApplySmallFonts();
    void ShowTimeLabels();
    void SelectWhole(forms::ComboBox& box);
    void PlaceControls();
    void WireSelectionControls();
    bool BeginSelection(std::int16_t form);
    void ApplyChannelChoice(std::int16_t form, const std::array<std::int16_t, 3>& before);
    void ApplyTriggerChoice(std::int16_t form);
    void ShowWaveLabels(const WaveCommand& w, bool captions);
    void ShowTriggerLabels(const TriggerCommand& t, bool captions);
    void Graph2NoOp() {}
    bool FirstActivation();
    void CreateCaptureControls();
    // The cursor strips and the graph picture take the focus, for their arrow keys.
    void EnableKeyFocus();
    std::array<forms::TextBox*, 9> PanelTextBoxes() const;
    std::vector<forms::Control*> CaptureHiddenControls() const;
    // Monitor programming: pending events, then a short pause; the sample loops' event pass.
    void MonitorWaitStep();
    void MonitorEventPass();
    void SetAxisFlag(std::int16_t axis, bool value);
    // One sample into the graph: the analog values converted on `obj` with their level factors
    // (channel 3 only in three-channel mode, unless everyChannel), the digital levels, the time.
    void StoreSample(IDispTsSvCommunication* obj, int n, const std::array<std::int32_t, 3>& raw,
                     const std::array<bool, 4>& digital, double time, bool everyChannel = false);
    std::int64_t lastEventPass_ = 0;

    // The run of a recording (graph2_run.cpp).
    struct RecordingRun {
        RunSlots axes;
        bool slotsMade = false;
        bool cleanUp = false;    // the start got past its re-entry check
        bool failed = false;     // a step of a recording over several axes failed
        bool recorded = false;   // this run put a record of its own on display
        bool closeMark = false;  // the gain search's wizard asked the window to close
    };
    bool StartRecording(RecordingRun& run);
    bool FirstStartIdentity();
    void RunLoop(RecordingRun& run);
    bool RunAxes(RecordingRun& run);
    bool AwaitArmedAxes(const RunSlots& armed, int triggerSlot);
    bool SelectUsableAxis(std::int16_t axis);
    void FinishRun(RecordingRun& run);
    void CleanUpRun(RecordingRun& run);
    AxisEntryInfo AxisEntryFor(std::int16_t axis) const;
    // The stored channel (false) or trigger (true) choice applied without its dialog.
    void ApplyChoiceForRun(bool trigger);
    void SetSelectionBusy(bool value);
    bool runActive_ = false;

    FormControls namedControls_{*this};
    Graph2PrintPage printPage_;
    std::unique_ptr<PictureBoxSurface> graphSurface_, scaleSurface_;
    std::unique_ptr<graph2Cursor_frm> cursorWindow_;
    bool setupComplete_ = false;
    bool slotChosen_ = false;       // the working table was taken: the unload copies it back
    bool menuLocked_ = false;       // the analyzer's menu item is locked by this window
    bool boardMenuLocked_ = false;  // the eighth top menu is locked by this window
};

}  // namespace twr::graph
