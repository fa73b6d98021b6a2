/*
 * Sizes, clears, writes and reads the evaluation results of a gain search, one cell per position
 * and command. A result's index in its cell stands for one gain set, whose digits come from the
 * record, so a section has to be read with the same gain grid it was written with. WriteSection
 * and ReadResultSection share one item order and must be changed together. The writing and
 * clearing routines run inside RunEngineStep, while the reader catches its own errors and answers
 * false.
 */
#include "advgs/engine/result_table.h"

#include "advgs/engine/engine_errors.h"
#include "advgs/engine/gain_grid.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::advgs {

namespace {

void ClearResult(GsResult& r) {
    for (GsValueTriple* v : {&r.SettlingTime, &r.InPosBreak, &r.Overshoot, &r.SimCheck1, &r.SimCheck2}) {
        v->Dir1 = -1.0;
        v->Dir2 = -1.0;
    }
    r.RunJudgement = -1;
    r.GraphFileName = "-1";
}

void WriteSection(const HeaData& record, const std::vector<GsResult>& results, int fileNumber) {
    vb::PrintLine(fileNumber, kResultSectionStart);
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The digits lead the row so that the reader can tell whether row i still belongs to gain
        // set i.
        const GainGridDigits digits = GainSetDigits(record, static_cast<std::int32_t>(i));
        const GsResult& r = results[i];
        // SimCheck2 is written before SimCheck1; the reader expects this order.
        vb::WriteLine(fileNumber,
                      {DigitsText(digits), r.GraphFileName, r.InPosBreak.Dir1, r.InPosBreak.Dir2, r.Overshoot.Dir1,
                       r.Overshoot.Dir2, r.SettlingTime.Dir1, r.SettlingTime.Dir2, r.SimCheck2.Dir1, r.SimCheck2.Dir2,
                       r.SimCheck1.Dir1, r.SimCheck1.Dir2, static_cast<int>(r.RunJudgement)});
    }
    vb::PrintLine(fileNumber, kResultSectionEnd);
}

}  // namespace

bool InitResultArray(GsResultTable& table, const HeaData& record) {
    return RunEngineStep([&] {
        const std::int32_t size = GainGridSize(record);
        table.Resize(record.PositionCount, record.CommandCount, size);
        // Both loops include 0 and the count itself: 2 positions and 3 commands give 3 x 4 = 12
        // cells.
        for (int p = 0; p <= record.PositionCount; ++p) {
            for (int c = 0; c <= record.CommandCount; ++c) {
                for (GsResult& r : table.Cell(p, c)) ClearResult(r);
            }
        }
    });
}

bool ClearResultCell(GsResultTable& table, const HeaData& /*record*/, std::int16_t position, std::int16_t command) {
    return RunEngineStep([&] {
        for (GsResult& r : table.Cell(position, command)) ClearResult(r);
    });
}

bool SaveResultFile(const HeaData& record, const std::vector<GsResult>& results, const std::string& path) {
    return RunEngineStep([&] {
        vb::WriteFileReplacing(path, vb::OpenMode::Output, 0,
                               [&](int fileNumber) { WriteSection(record, results, fileNumber); });
    });
}

bool WriteResultSection(const HeaData& record, const std::vector<GsResult>& results, int fileNumber) {
    return RunEngineStep([&] { WriteSection(record, results, fileNumber); });
}

bool ReadResultSection(const HeaData& record, GsResultTable& table, std::int16_t position, std::int16_t command,
                       int fileNumber) {
    try {
        std::vector<GsResult>& cell = table.Cell(position, command);
        // Items ahead of the start mark are skipped, so the section may follow other content.
        while (vb::InputItem(fileNumber) != kResultSectionStart) {
        }
        const std::int32_t size = GainGridSize(record);
        // The cell must already have been sized for this record, as InitResultArray does.
        if (static_cast<std::int32_t>(cell.size()) != size) return false;
        for (std::int32_t i = 0;; ++i) {
            const std::string first = vb::InputItem(fileNumber);
            // With a grid of 3, an end mark after two rows gives false, and a fourth row fails on
            // the next test.
            if (first == kResultSectionEnd) return i == size;
            if (i >= size) return false;
            if (first != DigitsText(GainSetDigits(record, i))) return false;
            // The row is filled in a copy, so an error halfway leaves the stored result whole, and
            // members that the file does not hold keep their values.
            GsResult r = cell[static_cast<std::size_t>(i)];
            r.GraphFileName = vb::InputItem(fileNumber);
            r.InPosBreak.Dir1 = vb::InputStrictNumber(fileNumber);
            r.InPosBreak.Dir2 = vb::InputStrictNumber(fileNumber);
            r.Overshoot.Dir1 = vb::InputStrictNumber(fileNumber);
            r.Overshoot.Dir2 = vb::InputStrictNumber(fileNumber);
            r.SettlingTime.Dir1 = vb::InputStrictNumber(fileNumber);
            r.SettlingTime.Dir2 = vb::InputStrictNumber(fileNumber);
            r.SimCheck2.Dir1 = vb::InputStrictNumber(fileNumber);
            r.SimCheck2.Dir2 = vb::InputStrictNumber(fileNumber);
            r.SimCheck1.Dir1 = vb::InputStrictNumber(fileNumber);
            r.SimCheck1.Dir2 = vb::InputStrictNumber(fileNumber);
            r.RunJudgement = vb::InputInteger(fileNumber);
            cell[static_cast<std::size_t>(i)] = std::move(r);
        }
    } catch (const vb::VbError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace twr::advgs
