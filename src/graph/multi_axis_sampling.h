// One measurement of the multi-axis graph window without Qt: every axis row in use and the
// trigger axis set up by raw commands from the model's command table and started (the trigger
// axis last, once every other axis waits for it), then each axis awaited and read into the
// per-axis sample store; and the Stop that stops exactly the stations that were started. The
// window shows what happens through a MultiAxisSamplingView and lends its state record, whose
// station objects carry every call. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"

namespace twr::graph {

// What the measurement shows and asks of its window.
class MultiAxisSamplingView {
public:
    virtual ~MultiAxisSamplingView() = default;
    // lblMsg made visible with this caption; an empty caption clears it.
    virtual void Message(const std::string& caption) = 0;
    // lblSampling(2): the sample spacing.
    virtual void SamplingCaption(const std::string& caption) = 0;
    // ProgressBar1: range 0..max and value; its value advanced by one; set to its maximum.
    virtual void Progress1Range(int max, int value) = 0;
    virtual void Progress1Step() = 0;
    virtual void Progress1Full() = 0;
    // ProgressBar2 shown with range 0..max and value, or hidden.
    virtual void Progress2(bool visible, int max, int value) = 0;
    virtual void Progress2Value(int value) = 0;
    // The hourglass (true) or the normal pointer.
    virtual void BusyPointer(bool busy) = 0;
    // Measuring: Start shows "start on", Stop "stop off", CmbXDiv disabled; idle: the reverse,
    // both bars at 0 and ProgressBar2 hidden.
    virtual void Measuring(bool on) = 0;
    // The texts of CmbXDiv and CmbXDivUsb.
    virtual std::string DivisionText() = 0;
    virtual std::string UsbDivisionText() = 0;
    // Lets pending window events run (the Stop button, the unload).
    virtual void PassEvents() = 0;
    // Whether the window is still open as the host start sees it.
    virtual bool StillOpen() = 0;
    // The window's display routines: NotDtDsp, DspDmyMltAx(1), DspSetChDt(-1) with
    // DspSetTrgDt(-1).
    virtual void NoData() = 0;
    virtual void Placeholders() = 0;
    virtual void ShowRowsAndTrigger() = 0;
};

// The samples of one axis row: per point the three analog channels in display units, the four
// digital channels (1 on, 0 off) and the time in ms from the first point.
struct AxisSamples {
    std::vector<std::array<double, 3>> SmplAna;
    std::vector<std::array<double, 4>> SmplDig;
    std::vector<double> SmplTime;
};
// The sample store of the ten axis rows; a record keeps its data until its axis is set up again.
extern std::array<AxisSamples, kAxChSelRows> AxSmplDt;

// What one measurement keeps besides the store: the sample spacing, the motor names and ids of
// the rows, the slot table (0-9 stations, 10 the trigger station, 11-20 and 21 their rows) and
// the trigger axis's analog definition table.
struct MultiAxisRunState {
    double SmplPeriod = 0;
    std::array<std::string, kAxChSelRows> AxMotNm, AxMotId;
    std::array<std::int16_t, 22> SmplSlot{};
    std::array<std::string, 11> frames;
    AnaDefTable TrgAnaDef{};
};
extern MultiAxisRunState MultiAxisRun;

// The Start button: refusals, set-up of every axis (trigger last), waits and reads, completion
// and clean-up.
void StartMultiAxisSampling(MultiAxisGraphState& s, MultiAxisSamplingView& view);
// The Stop button: every started station stopped (Monitor_Stop on stations that can be
// addressed), the flags cleared, StopReq set, the window idle.
void StopMultiAxisSampling(MultiAxisGraphState& s, MultiAxisSamplingView& view);

// Polls the current axis's monitor state: pass 3 returns at state 1, others at state 0. False
// on a closed window, a lost link, a failed call or a recording stuck in state 2 past the
// time-out ("9702", SmplCnt(row) 0); true on a stop or unload.
bool WaitSamplingEnd(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t pass, std::int16_t station,
                     std::int16_t row);
// Reads the current axis's SmplCnt(row) points into AxSmplDt(row).
bool ReadMultiAxisSamples(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t row);
// Sets up and starts one axis (pass 1) or awaits and reads it (pass 2). `frame` is the slot's
// channel frame, completed here.
bool SetupMultiAxisSampling(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t row, std::int16_t station,
                            std::int16_t pass, std::string& frame, std::int16_t kind);
// The interval count for the division box's text (sent as entry 6 unless on a USB link), or -1
// when a command failed; SmplPeriod set.
std::int32_t SetMultiAxisInterval(MultiAxisGraphState& s, MultiAxisSamplingView& view, std::int16_t kind);
// The interval count and spacing of a division text with base periods pA and pB.
std::int32_t MultiAxisIntervalCount(const std::string& divisionText, double pA, double pB);

// The channel frame of axis row `row` (14 characters: digital 1-4, analog CH1-CH3).
std::string MultiAxisChannelFrame(std::int16_t row);

// The motor type name and id of `object`; both unchanged when the call fails.
void GetMotTpForMltG(IDispTsSvCommunication* object, std::string& motNM, std::string& motID);

// The store and the run state back to their start.
void ResetMultiAxisSampling();

}  // namespace twr::graph
