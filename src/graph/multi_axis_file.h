// The multi-axis graph file ("GRAPH_MLT_AXES", *.csv): a finished measurement of up to ten axes
// written for spreadsheets with its axis settings, captions, trigger, counts, sampling period,
// four header lines and the samples of all axes side by side; and the settings part read back
// into the window's shared settings (AxChSel, TriggerSetting) so that the same set-up can be
// measured again. The separator and the decimal symbol follow the locale of the machine that
// writes or reads. Works on the window through MultiAxisFileWindow, without Qt. GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph/multi_axis_graph.h"
#include "graph/multi_axis_sampling.h"
#include "graph/signal_tables.h"

namespace twr::graph {

// The samples and motor names written come from the sampling's store (AxSmplDt, MultiAxisRun).

// What the window shows and the file carries as text.
struct MultiAxisFileView {
    std::array<std::string, kAxChSelRows> axisLabel;                // Label1
    std::array<std::array<std::string, 3>, kAxChSelRows> aCaption;  // LblCh_1 .. LblCh_3
    std::array<std::array<std::string, 4>, kAxChSelRows> dCaption;  // LblDigital_1 .. 4
    std::string trigAxisLabel;                                      // LblTrgJK
    std::string trigSource;                                         // lblTrig(0)
    std::string trigLevel;                                          // lblTrig(1)
    std::string sampling;                                           // lblSampling(2)
};

// The window the file operations work on.
class MultiAxisFileWindow {
public:
    virtual ~MultiAxisFileWindow() = default;
    virtual MultiAxisGraphState& State() = 0;
    virtual MultiAxisFileView ShownTexts() const = 0;
    virtual void ChgCsvRd(bool fromFile, const std::string& fileName) = 0;
    virtual void DspSetChDt(std::int16_t rLdFlg) = 0;
    virtual void DspSetTrgDt(std::int16_t rLdFlg) = 0;
    virtual void SetFileNameCaption(const std::string& caption) = 0;
    // The file name the window shows (lblFileName).
    virtual std::string FileNameCaption() const = 0;
};

inline constexpr std::string_view kMultiAxisFileId = "GRAPH_MLT_AXES";
inline constexpr int kMultiAxisHeaderLines = 50;

// The separator of the machine's locale: "," where the decimal symbol is ".", else ";".
char MultiAxisSeparator();
// The 1-based positions of `sep` in `line`, in order.
std::vector<std::size_t> GetCmaNum(std::string_view line, char sep);

// Writes the whole file under an open file number: lines 1-50 and the data rows.
void WriteMultiAxisFileBody(int file, const MultiAxisGraphState& s, const MultiAxisFileView& view);

// The evaluation selections the channel dialog offers (the lengths of its two lists).
struct MultiAxisEvaluationLists {
    int settle = 0;
    int over = 0;
};
// From texts 17 and 27 of the channel dialog's screen texts; 0 each where not present.
MultiAxisEvaluationLists EvaluationListLengths();

// The longest file the reader takes: the header lines and the rows of the longest recording.
std::int64_t LargestMultiAxisFileBytes();

// The save button: -1 saved, 0 nothing to save (no counts, channels or trigger changed since the
// measurement, no valid data), 1 cancelled or failed (a failure reported). The file replaces an
// older one only when complete.
std::int16_t WriteMultiAxisCsv(MultiAxisFileWindow& w);
// The read button: -1 the settings read, 1 cancelled or refused (reported); a refusal puts back
// the counts, the rows, the trigger and the file name shown, and redraws them.
std::int16_t ReadMultiAxisCsv(MultiAxisFileWindow& w);

}  // namespace twr::graph
