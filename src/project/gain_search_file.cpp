#include "project/gain_search_file.h"

#include <cmath>
#include <memory>

#include "app/hooks.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::project {

GainSearchRecord GainSearchData;

void ResetGainSearchData() { GainSearchData = {}; }

namespace {

// Six full maps and four full records take about 120 KB; anything far longer is no gain search
// file.
constexpr std::int64_t kLargestGanFile = 1 << 20;

// The texts of lines 1 to 4, 7, 8 and 11 to 14, in the file's order.
std::array<std::string*, 24> FileTexts(GainSearchRecord& d) {
    return {&d.SettleMin, &d.SettleMax, &d.SettleThreshold, &d.OvershootMin, &d.OvershootMax, &d.OvershootThreshold,
            &d.EvalMin,   &d.EvalMax,   &d.EvalThreshold,   &d.ExtMin,       &d.ExtMax,       &d.ExtThreshold,
            &d.LevelLow,  &d.LevelHigh, &d.PercentLow,      &d.PercentHigh,  &d.PG1Low,       &d.PG1High,
            &d.PG2Low,    &d.PG2High,   &d.VG2Low,          &d.VG2High,      &d.VICLow,       &d.VICHigh};
}

// The six matrices and the four gain records, in the file's order.
std::array<GainArray*, 6> FileMatrices(GainSearchRecord& d) {
    return {&d.SettleMap, &d.PassValue10, &d.PassValue14, &d.OvershootMap, &d.InpBreakMap, &d.EvalMap};
}
std::array<GainArray*, 4> FileRecords(GainSearchRecord& d) {
    return {&d.PG1Points, &d.PG2Points, &d.VG2Points, &d.VICPoints};
}

// A count of the file: a whole number from 0 to `most` (9 otherwise: it would index past the
// array).
int CountOf(double value, int most) {
    if (!(value >= 0 && value <= most) || value != std::floor(value)) vb::RaiseVbError(vb::VbErrSubscript);
    return static_cast<int>(value);
}

// The values a matrix header names: rows x columns, at most the 401 the array holds.
int MatrixValues(double rows, double cols) {
    const int n = CountOf(rows, kGainMatrixMaxValues) * CountOf(cols, kGainMatrixMaxValues);
    if (n > kGainMatrixMaxValues) vb::RaiseVbError(vb::VbErrSubscript);
    return n;
}

// A value's text in the file: the general text of up to 15 significant digits with "." as the
// point, more digits where 15 would not read back to the value (the largest Double). A value
// that is not finite has no text (6).
std::string FileNumberText(double value) { return vb::ExactNumberText(value); }

void WriteMatrix(int file, const GainArray& m) {
    const int n = MatrixValues(m[0], m[1]);
    vb::WriteLine(file, {m[0]});
    vb::WriteLine(file, {m[1]});
    for (int i = 0; i < n; ++i) vb::WriteLine(file, {FileNumberText(m[2 + static_cast<std::size_t>(i)])});
}

void GainSearchFileWriteRecord(int file, const GainArray& r) {
    const int n = CountOf(r[0], kGainRecordMaxValues);
    vb::WriteLine(file, {r[0]});
    for (int i = 1; i <= n; ++i) vb::WriteLine(file, {FileNumberText(r[static_cast<std::size_t>(i)])});
}

// A matrix of the file replaces the held one whole: its header, its values, zeros after them.
void ReadMatrix(int file, GainArray& m) {
    GainArray read{};
    read[0] = vb::InputStrictNumber(file);
    read[1] = vb::InputStrictNumber(file);
    const int n = MatrixValues(read[0], read[1]);
    for (int i = 0; i < n; ++i) read[2 + static_cast<std::size_t>(i)] = vb::StrictNumber(vb::InputItem(file));
    m = read;
}

void ReadRecord(int file, GainArray& r) {
    GainArray read{};
    read[0] = vb::InputStrictNumber(file);
    const int n = CountOf(read[0], kGainRecordMaxValues);
    for (int i = 1; i <= n; ++i) read[static_cast<std::size_t>(i)] = vb::StrictNumber(vb::InputItem(file));
    r = read;
}

void WriteGainSearchFile(int file, GainSearchRecord& d) {
    const auto texts = FileTexts(d);
    auto line = [&](std::size_t first, std::size_t count) {
        if (count == 3)
            vb::WriteLine(file, {*texts[first], *texts[first + 1], *texts[first + 2]});
        else
            vb::WriteLine(file, {*texts[first], *texts[first + 1]});
    };
    for (std::size_t l = 0; l < 4; ++l) line(3 * l, 3);
    vb::WriteLine(file, {static_cast<int>(d.SearchItem)});
    vb::WriteLine(file, {static_cast<int>(d.BaseKind)});
    line(12, 2);
    line(14, 2);
    vb::WriteLine(file, {static_cast<int>(d.GridChoice)});
    vb::WriteLine(file, {static_cast<int>(d.AverageCount)});
    for (std::size_t l = 0; l < 4; ++l) line(16 + 2 * l, 2);
    for (GainArray* m : FileMatrices(d)) WriteMatrix(file, *m);
    for (GainArray* r : FileRecords(d)) GainSearchFileWriteRecord(file, *r);
    vb::WriteLine(file, {static_cast<int>(d.MarkCol), static_cast<int>(d.MarkRow)});
}

void ReadGainSearchFile(int file, GainSearchRecord& d) {
    const auto texts = FileTexts(d);
    auto read = [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) *texts[i] = vb::InputItem(file);
    };
    read(0, 12);
    d.SearchItem = vb::InputInteger(file);
    d.BaseKind = vb::InputInteger(file);
    read(12, 4);
    d.GridChoice = vb::InputInteger(file);
    if (const std::int16_t points = GridPointsOfChoice(d.GridChoice)) d.GridPoints = points;
    d.AverageCount = vb::InputInteger(file);
    read(16, 8);
    for (GainArray* m : FileMatrices(d)) ReadMatrix(file, *m);
    for (GainArray* r : FileRecords(d)) ReadRecord(file, *r);
    d.MarkCol = vb::InputInteger(file);
    d.MarkRow = vb::InputInteger(file);
}

}  // namespace

std::int16_t GridPointsOfChoice(std::int16_t gridChoice) {
    switch (gridChoice) {
    case 0: return 5;
    case 1: return 10;
    case 2: return 20;
    default: return 0;
    }
}

void GanDecimalFix(std::int16_t direction, GainSearchRecord& data) {
    if (direction != 0 && direction != 1) return;
    for (std::string* text : FileTexts(data)) {
        if (direction == 1)
            app::ToPointDecimal(*text);
        else
            app::ToLocaleDecimal(*text);
    }
}

bool GanFileLoad() {
    int file = 0;
    try {
        vb::CheckChosenFile(app::SelectedFilePath, kLargestGanFile);
        file = vb::FreeFile();
        vb::Open(app::SelectedFilePath, vb::OpenMode::Input, file);
        // Read into a copy: a file that stops early or does not fit changes nothing.
        auto work = std::make_unique<GainSearchRecord>(GainSearchData);
        ReadGainSearchFile(file, *work);
        vb::Close(file);
        file = 0;
        GanDecimalFix(0, *work);
        work->ResultValid = true;
        GainSearchData = std::move(*work);
        return true;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
        return false;
    }
}

bool GanFileSave() {
    try {
        // The texts go to the file with "." in a copy; the held ones keep the locale's symbol.
        auto written = std::make_unique<GainSearchRecord>(GainSearchData);
        GanDecimalFix(1, *written);
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Output, 0,
                               [&](int file) { WriteGainSearchFile(file, *written); });
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

void ClearGainSearchLevels() {
    GainSearchData.LevelLow.clear();
    GainSearchData.LevelHigh.clear();
    GainSearchData.PercentLow.clear();
    GainSearchData.PercentHigh.clear();
}

void WireGainSearchData() {
    app::Hooks().resetWindowState.Add([](bool) { ClearGainSearchLevels(); });
}

}  // namespace twr::project
