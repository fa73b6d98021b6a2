// The velocity-loop simulation on the analyzer's measured machine: the speed loop the amplifier
// would run with a chosen VG2, VIC and up to three filters (notch 1, notch 2, the low-pass), as
// its open loop with the gain and phase margins and as its closed loop, computed by the math
// library with the laws the amplifier runs. Also the gain tables that turn a response level and
// a load-inertia ratio into VG2 and VIC, and the entry checks. Nothing is sent to the amplifier.
// The window reaches the computation through VloopView. GUI thread only (the analyzer result).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::analyzer {

// The speed-loop period of the computation (s): 1/18000 to ten significant digits.
inline constexpr double kVloopSamplePeriod = 5.555555555e-05;

// The filter settings of the velocity-loop window, which the filter dialog edits. The notch
// codes are positions in the notch tables: a1 the width (NotchATable), a2 the depth
// (NotchDbTable). lpf_flg 0: the cut-off follows VG2 and GD2; otherwise lpf_freq (rad/s) is
// used and lpf_flg is the library's mode.
struct VloopFilters {
    double fil1_freq = 0;
    std::int32_t fil1_a1 = 0;
    std::int32_t fil1_a2 = 0;
    double fil2_freq = 0;
    std::int32_t fil2_a1 = 0;
    std::int32_t fil2_a2 = 0;
    double lpf_freq = 0;
    std::int16_t lpf_flg = 0;
};

// The filter settings the analyzer result was measured with: the frequencies from the notch
// and low-pass texts, the codes from the 2nd and 3rd digits of the notch forms, the low-pass
// mode from the 3rd digit of the filter selection. A text that is not a number or a digit that
// is missing raises the run-time error.
VloopFilters FiltersOfAnalyzerResult();

// The response-level gain tables: SvRespTable(level - 1); SvGainVg2Table[row][group] with the
// inertia row 63.5 log10(1 + GD2), rounded, and the response group (level - 1) \ 4;
// SvGainVicTable[row].
struct VloopGainTables {
    std::vector<std::int32_t> SvRespTable;
    std::vector<std::array<std::int32_t, 8>> SvGainVg2Table;
    std::vector<std::int32_t> SvGainVicTable;
};

// Reads "svresptbl.dat" (one number a line) and then "svgaintbl.dat" (nine comma-separated
// numbers a line: the VIC factor and the eight VG2 factors) of `folder`, each number rounded
// half to even to a 32-bit integer. A missing file raises 53, a line that is not numbers 13, a
// number beyond 32 bits 6; `tables` is then left as it was.
void ReadVloopGainTables(const std::string& folder, VloopGainTables& tables);

// 3 when the text holds a character other than a digit and the decimal symbol or is not a
// number; else 1 below `mindata`, 2 above `maxdata`, 0 inside (both limits included).
std::int16_t DblDataChk(const std::string& datastr, double mindata, double maxdata);

// The load-inertia ratio of the analyzer result: (total / motor inertia, one decimal, halves
// to even) - 1, not below 0; 0 without a motor inertia. `motorInertia` is in 10^-4 of the unit
// of `inertia`.
double DefaultLoadInertiaRatio(double motorInertia, double inertia);

// VG2 (rad/s) and VIC (ms, one decimal) of a response level for a load-inertia ratio, each held
// within its tuning-table range. A table index that does not exist raises 9, a product beyond 32
// bits 6, a division by zero 11.
struct LevelGains {
    std::int32_t vg2 = 0;
    double vic = 0;
};
LevelGains GainsOfLevel(const VloopGainTables& tables, std::int16_t level, double gd2, double vg2Min, double vg2Max,
                        double vicMin, double vicMax);

// The low-pass cut-off (rad/s) and mode the computation hands the library.
struct VloopLowPass {
    double w = 0;
    std::int32_t mode = 0;
};
VloopLowPass LowPassOfLoop(const VloopFilters& filters, double vg2, double gd2);

// The captions of the filter dialog from its screen texts (texts[n] is text n) and the tuning
// table's symbols (column 5) and abbreviations (column 6) of rows 9-11 and 26-28: a notch's two
// parts joined by "," in the Japanese setting and by a line break otherwise; the low-pass
// caption always with a comma.
struct VloopFilterCaptions {
    std::string check1, check2, check3;
    std::array<std::string, 3> label2, label3;
};
VloopFilterCaptions FilterDialogCaptions(const std::vector<std::string>& texts, const std::string& languageCode);

// The velocity-loop window as the computation reaches it.
class VloopView {
public:
    virtual ~VloopView() = default;
    // The entries: 0 level, 1 VG2, 2 VIC, 3 GD2.
    virtual std::string EntryText(int entry) const = 0;
    virtual void SetEntryText(int entry, const std::string& text) = 0;
    // The whole text selected and the focus on the entry.
    virtual void SelectEntry(int entry) = 0;
    // Whether switch 2 (notch 1), 3 (notch 2) or 4 (low-pass) is ticked.
    virtual bool SwitchTicked(int index) const = 0;
    // 0 the open-loop page, 1 the closed-loop page.
    virtual int Page() const = 0;
    // A margin value ("#0.0"): 0 gain-crossover frequency (Hz), 1 phase margin, 2 phase-crossover
    // frequency (Hz), 3 gain margin; `negative` marks a margin below 0.
    virtual void SetMargin(int item, const std::string& text, bool negative) = 0;
    // The computation reached its end: the graphs drawn from the result arrays.
    virtual void Redraw() = 0;
};

enum class VloopOutcome {
    Drawn,          // the result arrays hold the page's loop and the window redrew
    Stopped,        // an entry was empty: nothing reported
    EntryRefused,   // "0014" was shown and the entry selected
    LibraryFailed,  // "9745" was shown with the library's status
};

// The computation: the result arrays VloopRespGain/Phase/Freq cleared, then the velocity open
// loop around the analyzer's machine with the switched filters, its margins and, on the
// closed-loop page, the closed loop through the one-period detection delay.
VloopOutcome ComputeVelocityLoop(VloopView& view, const VloopFilters& filters);

}  // namespace twr::analyzer
