// The sums and code texts of the amplifier's sampling monitor as the graph window programs it:
// sampling-time settings, the time limit of the wait, the recording size of a USB link, the
// trigger mapping of the standard and USB forms, the channel and trigger texts of the raw frames,
// and the one clock and pause of the graph's waits. Without Qt; the window runs the sequences
// (graph/gui/graph2_monitor.cpp). GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace twr::graph {

// ---- the clock of the graph's waits
// The waits read time from one clock and pause between their polls; tests replace both to step
// time themselves. Empty members: the steady clock and a pause of a few milliseconds.
struct MonitorClock {
    std::function<std::int64_t()> nowMs;
    std::function<void()> pause;
};
MonitorClock& GraphMonitorClock();
std::int64_t MonitorNowMs();
void MonitorPause();
// The per-sample event passes of the sample reads run at most once per this many milliseconds.
inline constexpr std::int64_t kEventPassMs = 5;

// ---- the gain search's side of the wait (the advanced gain search writes them)
// -1 while the on-line gain search has the graph window record a move.
extern bool HeaGraphRunFlag;
// The move pattern of that recording; 1 mirrors the analog trigger.
extern std::int16_t HeaGraphRunPattern;
// -1 while a station of the running multi-axis recording has amplifier type 22.
extern bool Type22InRun;

// Multiplier of a four-character scale code ("0000" 1, "0001" 2 ... "FFFB" 0.03125; others 1).
double ScaleCodeToFactor(const std::string& code);

// Hex4: x in upper-case hexadecimal, the last four digits with leading zeros.
std::string Hex4(std::int32_t x);

// A period value from a four-digit reply: (reply + 1) x 1000 / 4500, truncated to six decimals.
double PeriodFromReply(const std::string& reply);

// The sampling-time setting c for the total time 10 x timeDev (at most 240000) with base
// periods p1 and p2, limited to 0-65535; type 25 takes the time in whole seconds.
std::int32_t SamplingSetting(std::int32_t timeDev, double p1, double p2, std::int16_t ampType);

// The time limit of the wait in whole seconds: `tenDivisionsMs` is the time of the window's ten
// divisions (type 25: its whole width), `usbDivisions` the number in the USB time-base box.
// EX form: the USB multiplier scales it. Both forms give seconds.
std::int32_t MonitorWaitLimit(double tenDivisionsMs, double usbDivisions, bool exForm);

// The multiplier of the recorded size on a USB link: the USB time-base entry / 10 rounded (halves
// to even); type 25 from its whole width `xDiv1` and the monitor's size.
std::int32_t UsbSizeMultiplier(std::int16_t ampType, double usbDivisions, double xDiv1, std::int32_t size);

// One trigger setting in the standard or USB form.
struct MonitorTrigger {
    bool analog = false;
    std::int32_t signal = -1;
    std::int32_t source = 0;
    bool condition = false;
    std::int32_t position = 108;
    std::string level;
};
// From the trigger code text (position digit, edge digit, two hex digits of code), the trigger
// source of the graph, the level text, the trigger-mode list index and the gain search's flags.
MonitorTrigger MapMonitorTrigger(const std::string& trigCmd, std::int16_t trigSrc, const std::string& levelText,
                                 int trModeIndex, bool heaRunFlag, std::int16_t heaRunPattern);

// The channel code text with "FFFF" appended, cut to 16 characters with three analog channels,
// else to 12.
std::string CutChannelCodes(const std::string& codes, std::int16_t numChMode);

// The analog part of a raw channel frame from the cut code text.
std::string RawAnalogPart(const std::string& codes);

// The first character of the raw trigger text: the last digit of 108 - p.
std::string RawTriggerPositionDigit(const std::string& trigCmd);

// The raw trigger level: levelText / (a / b) to the nearest 32-bit integer (halves to even), then
// to 16 bits (VbError 6 when it does not fit), as four hex digits.
std::string RawTriggerLevel(const std::string& levelText, const std::string& a, const std::string& b);

// The four arrays of a USB recording (digital word, analog channels 1-3) hold one element per
// sample each; arrays of differing lengths raise VbError 9 before any is read.
void CheckRecordArrays(std::size_t digital, std::size_t analog1, std::size_t analog2, std::size_t analog3);

// Resets the clock and the gain search's flags.
void ResetMonitorSetup();

}  // namespace twr::graph
