/*
 * Moves graph data between the graph object, the shared tables and the windows that use it next.
 * The channel, evaluation and trigger choice goes into a settings record, the tuning values come
 * in through the parameter reader, and a record's samples go out to the FFT buffers. The routines
 * for these jobs do not depend on one another; their results stay behind in AxGraphSet,
 * GraphTuneData, the window's FftSource and fft_data_flg.
 */
#include "graph/graph_support.h"

#include <vector>

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "graph/cls_graph2.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

// The items are empty strings, not "--", until the first GetTuneData and again after
// ResetGraphWindowState.
std::array<std::string, 15> GraphTuneData;
bool fft_data_flg = false;

std::string PrintForm(double value, const std::string& symbol) {
    std::string text = vb::Str(value);
    // Str writes a decimal point whatever the locale, so the point is swapped afterwards: 0.5 with
    // symbol "," goes from " .5" to " ,5" and is returned as " ,5 ".
    if (symbol != ".")
        if (const std::size_t p = text.find('.'); p != std::string::npos) text.replace(p, 1, symbol);
    return text + " ";
}

void SetFlMltDt(const clsGraph2& graph, std::int16_t setNo) {
    GraphSetRecord& r = AxGraphSet.At(setNo);
    for (int c = 0; c < 3; ++c) {
        const auto i = static_cast<std::size_t>(c);
        r.aChAxis[i] = std::to_string(AnaChAxis[i]);
        // The axis tables are flat, block after block: analog blocks are 3 words long, digital
        // ones 4. Analog channel 2 thus has its axis in word 2 and its position in word 5; digital
        // channel 3 uses words 3 and 7.
        r.aChAxisPos[i] = std::to_string(AnaChAxis[3 + i]);
        r.aChSel[i] = graph.AChSel(c);
    }
    for (int c = 0; c < 4; ++c) {
        const auto i = static_cast<std::size_t>(c);
        r.dChAxis[i] = std::to_string(DigChAxis[i]);
        r.dChAxisPos[i] = std::to_string(DigChAxis[4 + i]);
        r.dChSel[i] = graph.DChSel(c);
    }
    r.seiteiNo = graph.SeiteiNo();
    r.seiteiP = graph.SeiteiP();
    r.seiteiV = graph.SeiteiV();
    r.overSNo = graph.OverSNo();
    r.overST = graph.OverST();
    r.trgAxis = std::to_string(TrigAxis[0]);
    r.trgSrc = std::to_string(graph.TrigSrc());
    r.trgLevFlag = graph.TrigLev() ? -1 : 0;
    r.trgLevel = graph.TrigLevVal();
    r.trgPos = std::to_string(graph.TrigPos());
    r.trgEdge = graph.TrigUp() ? -1 : 0;
}

namespace {

// One list of tuning rows read in one go: true when it counts as good; `failed` the routine's
// result when it does not.
bool ReadTuningRows(const std::vector<int>& rows, std::vector<std::string>& values, LONG& failed) {
    // The group is looked up for the first row alone, so the rows of one list must belong to the
    // same group.
    const std::string group = app::ParamListCell(app::TuningParamTable, rows.front(), 4);
    std::vector<std::string> numbers;
    for (int row : rows) numbers.push_back(app::ParamListCell(app::TuningParamTable, row, 1));
    std::vector<LONG> types;
    std::int16_t typeZero = 0;
    std::string warning;
    const LONG r =
        comm::ReadParameterList(group, numbers, types, typeZero, values, warning, static_cast<LONG>(numbers.size()));
    // A result of -1 or above 0 passes unless typeZero came back as 1; in that case `failed` can
    // hold such a code too.
    if ((r == -1 || r > 0) && typeZero != 1) return true;
    failed = r;
    return false;
}

}  // namespace

std::int16_t GetTuneData() {
    GraphTuneData.fill("--");
    try {
        std::vector<std::string> a, b;
        LONG failed = 0;
        bool good = ReadTuningRows({2, 25}, a, failed);
        // Skipped after a failed first list, so `failed` keeps that list's code. The order of the
        // rows fixes the item numbers: row 8, third here, lands in item 4.
        if (good) good = ReadTuningRows({29, 30, 8, 3, 4, 6, 7, 9, 26, 10, 27, 32, 33}, b, failed);
        // Nothing is copied until both lists are complete, so read values and "--" do not mix. A
        // list that comes back too short gives 0 without a report, because `failed` is still 0.
        if (good && a.size() >= 2 && b.size() >= 13) {
            for (std::size_t i = 0; i < 2; ++i) GraphTuneData[i] = a[i];
            for (std::size_t i = 0; i < 13; ++i) GraphTuneData[2 + i] = b[i];
            return -1;
        }
        if (failed != 0) comm::CheckComResult(failed, "", nullptr, nullptr, nullptr, 0);
        return 0;
    } catch (const vb::VbError& e) {
        GraphTuneData.fill("--");
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        return 0;
    }
}

void GetSpFileName(int spcnt, int callNm, std::string& flName) {
    if (spcnt < 0 || spcnt >= static_cast<int>(app::SpecialSetList.size())) throw vb::VbError(vb::VbErrSubscript);
    const app::SpecialSetEntry& set = app::SpecialSetList[static_cast<std::size_t>(spcnt)];
    int slot = -1;
    // The unit counts for type "21" alone; "22" and "24" have one slot whatever their unit.
    if (set.typeText == "21") {
        if (set.unitText == "0")
            slot = 0;
        else if (set.unitText == "1")
            slot = 1;
        else if (set.unitText == "2")
            slot = 2;
        else if (set.unitText == "3")
            slot = 3;
    } else if (set.typeText == "22") {
        slot = 4;
    } else if (set.typeText == "24") {
        slot = 5;
    }
    // Returns before the switch, so without a slot even a table kind outside 1-5 keeps the
    // caller's name.
    if (slot < 0) return;
    const auto s = static_cast<std::size_t>(slot);
    switch (callNm) {
    case 1: flName = app::DifMapSlotFiles[s]; break;
    case 2: flName = app::DofMapSlotFiles[s]; break;
    case 3: flName = app::AnaInfSlotFiles[s]; break;
    case 4: flName = app::GraphAnaSlotFiles[s]; break;
    case 5: flName = app::GraphAnaMltSlotFiles[s]; break;
    default: flName.clear(); break;
    }
}

void GetGrfFftDt(Graph2Window& window) { HandRecordToFft(window, *window.m_clsGraph2, window.m_dSampTime); }

void HandRecordToFft(Graph2Window& window, const clsGraph2& g, double period) {
    const std::int32_t count = g.BuffSize() > 0 ? g.BuffSize() : 0;
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<double>& v = window.FftSource[static_cast<std::size_t>(ch)];
        // Also wipes what an earlier, longer record left. Three samples give five elements: 1.0,
        // 3, s0, s1, s2; an empty record gives 1.0, 0.
        v.assign(static_cast<std::size_t>(count) + 2, 0.0);
        v[0] = 1.0;
        v[1] = count;
        for (std::int32_t n = 0; n < count; ++n) v[static_cast<std::size_t>(n) + 2] = g.ACh(ch, n);
    }
    window.FftSourcePeriod = period;
    // Raised last, once both arrays and the period belong to the same record.
    fft_data_flg = true;
}

}  // namespace twr::graph
