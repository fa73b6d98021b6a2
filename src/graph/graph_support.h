// Support routines of the graph window without Qt: its settings record from the graph's choice,
// the tuning values read with a recording, the names of a special data set's signal files and the
// hand-over of a record to the FFT window.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::graph {

class clsGraph2;
class Graph2Window;

// The tuning values that produced the record on display (items 0-14), "--" when not read.
extern std::array<std::string, 15> GraphTuneData;
// The FFT window takes the graph window's FftSource at its next activation (1).
extern bool fft_data_flg;

// Stores the graph's channels, the axis tables, the evaluation and the trigger into record
// `setNo` of AxGraphSet (the stored flags, colours, trigger axis position and mode stay).
void SetFlMltDt(const clsGraph2& graph, std::int16_t setNo);

// Reads the fifteen tuning parameters of TuningParamTable into GraphTuneData: -1 when both lists
// were read, else 0 with every item "--" (a failing read reported by the result checker, a
// run-time error with "0039").
std::int16_t GetTuneData();

// The file name of table kind `callNm` (1 difmap, 2 dofmap, 3 ANAINF2, 4 GraphAna, 5 GraphAnaMlt)
// for special data set `spcnt` (index into SpecialSetList): the kind's file of the set's model
// slot (21 with unit 0-3, 22, 24). Another kind or unit leaves the name; a table kind outside
// 1-5 empties it. VbError 9 for a set outside the list.
void GetSpFileName(int spcnt, int callNm, std::string& flName);

// The CSV print form of a number: the locale's decimal symbol, no zero before it, a blank
// before a value that is not negative and one after every value.
std::string PrintForm(double value, const std::string& symbol);

// The record on display as the FFT window's source: both arrays in the math library's vector
// form (1.0, count, samples of CH1 / CH2), sized to the record; the period is the window's
// sampling period; the FFT window is told to take them.
void GetGrfFftDt(Graph2Window& window);
// The same for a record `graph` with its sampling period (a loaded graph file's).
void HandRecordToFft(Graph2Window& window, const clsGraph2& graph, double period);

}  // namespace twr::graph
