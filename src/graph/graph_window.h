// The graph window as other windows and the graph's shared routines see it, without Qt: its
// public members, the controls the shared routines switch, the process-wide state the graph
// windows share, and those shared routines (measuring buttons by link state, the shared trigger
// record, the guard that keeps the two graph windows from measuring at once, the checked
// go-ahead command). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/cls_graph2.h"
#include "platform/forms/picture.h"
#include "platform/forms/twips.h"

namespace twr::graph {

// Buttons of the graph window that the shared routines switch.
enum class Graph2Button { BtnReread, BtnWave, BtnTrigger, BtnStart, BtnStop, BtnPilesup, BtnTune, BtnTorque, BtnFFT };

// A caption of the graph window with its text colour.
struct ColouredCaption {
    std::string text;
    forms::VbColor color = 0;
};

// What the windows that take over the graph's record read of its captions: channel names, axis
// labels and signal names of CH1 and CH2, the file and hardware names, the torque channel's
// Y-scale text, the time unit's caption and the time-division list.
struct Graph2Captions {
    ColouredCaption lblCH1, lblCH2;
    std::array<ColouredCaption, 2> lblCHJK, LblCh;
    std::string lblFileName, txtHardName, lblHardName2;
    std::string CmbYDiv1;      // the text of CmbYDiv(1)
    std::string LblChScl0;     // the caption of LblChScl(0)
    std::string CmbYDiv0;      // the text of CmbYDiv(0)
    std::string lblSampling2;  // the caption of lblSampling(2): the sampling period in ms
    // The Y-scale numbers lblCH1Zero(0..10) and lblCH2Zero(0..10), 0 at the top.
    std::array<std::array<std::string, 11>, 2> lblChZero;
    std::vector<std::string> CmbXDiv0;  // the items of CmbXDiv(0)'s list
};

// The graph window `graph2_frm`: its public members, and its controls as the shared routines use
// them. The window installs itself (SetGraph2Window) while it is loaded.
class Graph2Window {
public:
    virtual ~Graph2Window() = default;

    std::unique_ptr<clsGraph2> m_clsGraph2;
    bool m_bMonitor_start = false;  // the window started the amplifier's monitor
    double m_dSampTime = 0;         // sampling period of the data on display
    bool m_bWaveOK = false;         // a channel selection has been applied
    bool m_bAnaOK = false;          // the amplifier's identity and signal tables were read
    std::string m_sMotorTypeName;   // motor type of the sampled axis
    std::int16_t IsGrpTrueFlg = 0;  // last measurement for the gain search: 0, -1 data, 2 none
    bool ActGraphflg = false;       // a measurement is waiting or reading
    // The record handed to the FFT window: CH1 and CH2 in the math library's vector form, and
    // their sampling period.
    std::array<std::vector<double>, 2> FftSource;
    double FftSourcePeriod = 0;

    virtual bool ButtonEnabled(Graph2Button button) const = 0;
    virtual void SetButtonEnabled(Graph2Button button, bool enabled) = 0;
    virtual void SetPilesupPicture(const forms::Picture& picture) = 0;
    virtual void SetMsgCaption(const std::string& caption) = 0;
    // A measurement runs inside the handler of the window's Start button.
    virtual bool MeasurementRunning() const = 0;
    // The window's name box (txtHardName), and its re-read of the amplifier's sampling buffer
    // (BtnReread_Click), as the alarm history window uses them for the alarm-time waveform.
    virtual void SetHardName(const std::string& text) { (void)text; }
    virtual void Reread() {}
    // The captions the torque characteristic window takes over.
    virtual Graph2Captions Captions() const { return {}; }
};

// The loaded graph window, or nullptr.
Graph2Window* LoadedGraph2Window();
void SetGraph2Window(Graph2Window* window);

// ---- state the graph windows share
extern bool Graph2Open;               // true while the graph window is loaded
extern bool Graph2InUse;              // true while the graph window is loaded
extern bool GraphMltAxOpen;           // true while the multi-axis graph window is loaded
extern bool GraphOnlineReady;         // true: the measuring buttons were last set up online
extern bool GraphTunePending;         // the tuning pane takes the graph's data at activation
extern bool FftGraphPending;          // the FFT window takes the graph's data at activation
extern bool TorqueGraphPending;       // the torque window takes the graph's data at activation
extern bool SignalTablesReady;        // true: the model's signal tables and analog codes are read
extern bool GraphAmpDataReady;        // true: identity and signal tables read for the dialogs
extern std::int16_t AnalogCodeCount;  // analog data codes the amplifier offers (0 until read)
// True from a channel or trigger request of the graph window until its dialog has loaded (or the
// caller clears it): a second request meanwhile does nothing.
extern bool SelectionDialogBusy;
// Which window the trigger dialog serves: 1 the multi-axis graph, 0 the graph window.
extern std::int16_t TrigDlgCaller;
// True: the multi-axis graph's trigger changed since its last recording.
extern bool TrgSelChg;
// True: the multi-axis graph's channel settings changed since its last recording.
extern bool ChSelChg;
// The head of the last graph file read whose first line held a comma: its amplifier type (0
// after the graph window's set-up), the field after the second comma ("1" multi-axis) and the
// sub-kind of its last line.
struct GraphFileHeadRecord {
    std::int16_t ampType = 0;
    std::string extraText;
    std::int16_t subKind = 0;
};
extern GraphFileHeadRecord GraphFileHead;
// Axis labels of the channels and the trigger read from a multi-axis graph file.
extern std::vector<std::string> GraphFileAxisLabels;
// Texts of the graph windows (entry 10 no selection, 14 the text before an axis number) and of
// the trigger dialog.
extern std::array<std::string, 15> GraphUiText;
extern std::array<std::string, 9> TrigDlgText;
// Button and edge pictures of the graph windows: 0-3 edge marks, 10-13 start and stop.
extern std::array<forms::Picture, 14> GraphBtnPicture;

// ---- the shared trigger record of the trigger dialog and the multi-axis graph
struct TriggerSettingRecord {
    std::int16_t set = 0;
    std::int16_t axisNumber = 0;
    std::int16_t axisPosition = 0;
    std::string typeText = "0";
    std::string unitText = "0";
    std::int16_t source = -1;
    std::int16_t levelGiven = 0;
    double level = 0;
    std::int16_t edge = -1;
    std::int16_t position = -1;
    std::int16_t spare = 0;
    std::string commandText;
    std::string levelText;
    std::string sourceName;
    std::string sourceCaption;
    std::string sourceUnit;
};
extern TriggerSettingRecord TriggerSetting;
// With force -1, or while the record is not set, every field but `set` and the unit text gets its
// reset value; source name and caption get `text`.
void ClrTrgSet(std::int16_t force, const std::string& text);

// ---- the shared routines
// Measuring buttons of the loaded graph window by link state (nothing before it is loaded).
void GraphButtonEnable(std::int16_t disable);
// In multi-axis mode the tune and re-read buttons are off.
void MltModeButtonDisable();
// True when the graph window (which != 0) or the multi-axis graph window (0) is free to measure;
// otherwise shows "0345" and answers false.
bool ChkSmplBusy(std::int16_t which);
// Sends the raw command of `text` (code at characters 1-2, data number at 4-5) on the board
// link. False when the call failed (reported by the result checker); ok false when the board
// answered that recording may not start ("0326" shown).
bool SendCmdChk(std::int16_t& ok, const std::string& text);
// The channels allow the torque characteristic graph: CH1 code 0 or 128, CH2 code 1, 16 or 129,
// and in multi-axis mode both on one axis (their axis labels lblCHJK(0) and (1) show the same).
bool TorqueChannelsSelected(const clsGraph2& graph, const std::string& axisLabel1, const std::string& axisLabel2);
// The advanced gain search's presets into the window's record of AxGraphSet.
void HEA_iniSet(std::int16_t setNo, const std::string& firstTriggerMode);

// Puts this header's state back to its start (the settings tables too).
void ResetGraphWindowState();

}  // namespace twr::graph
