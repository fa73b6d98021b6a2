/*
 * Drives one off-line search from an emptied work folder to a prepared on-line record. PG1 may
 * first be settled by a pre-search, because the grid run starts from that value; the grid's
 * results are then spread and ranked, and the recommended gains go into the off-line record before
 * it is copied. Each stage that ends the search sets a result code and asks for a fresh folder,
 * and the clean-up after the step acts on that request.
 */
#include "advgs/wizard/offgs_search.h"

#include "advgs/engine/best_result.h"
#include "advgs/engine/engine_errors.h"
#include "advgs/engine/offline_runs.h"
#include "advgs/io/command_file.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/search_values.h"
#include "advgs/records/value_ranges.h"
#include "advgs/records/work_folders.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace offgs_search {
namespace {

// The first PG1 row of the gain table, or none.
const HeaParamRow* FirstPg1Row(const HeaData& record) {
    // The pointer leads into the record's own rows and is valid only while GainRows stays
    // unchanged.
    for (const HeaParamRow& row : record.GainRows)
        if (row.Abbrev == "PG1") return &row;
    return nullptr;
}

}  // namespace
}  // namespace offgs_search

std::int32_t Pg1SearchLimit(const HeaData& fbTune) {
    const HeaParamRow* row = offgs_search::FirstPg1Row(fbTune);
    const double pg1 = row ? NumberOfSetting(row->Value) : 0.0;
    // A PG1 of 35 gives 52.5 and so 52, while 45 gives 67.5 and so 68. A missing row gives 0.
    return static_cast<std::int32_t>(vb::Round(1.5 * pg1));
}

std::int16_t OffGsProgressPercent(std::int32_t gsIndex, std::int32_t gsCount, std::int32_t cellIndex,
                                  std::int32_t cellCount) {
    // Computed in double so that large counts cannot overflow. In cell 1 of 4 with 5 gain sets,
    // index 2 is 7 of 20, or 35 percent.
    const double done = static_cast<double>(cellIndex) * gsCount + gsIndex;
    const double total = static_cast<double>(gsCount) * cellCount;
    // Also keeps an empty total away from the division below.
    if (done >= total) return 100;
    return static_cast<std::int16_t>(vb::Round(done / total * 100.0));
}

std::int32_t OffLineGainSeach(WizardState& s, OffGsPageView& view) {
    using namespace offgs_search;
    std::int32_t result = kOffGsDone;
    bool freshFolder = false;
    const bool ran = RunEngineStep([&] {
        HeaData& off = s.OffGsHea;
        // The grid run lets window events through, so the page's controls are disabled before it
        // starts.
        view.OffGsFrameEnable(false, false);
        // A failure from here on leaves page 4 unfinished with an empty work folder; a search
        // that could not start is no finished search.
        if (!MakeOffGsFolder()) {
            result = kOffGsFailed;
            freshFolder = true;
            return;
        }
        // Indices from an earlier search would point into a table that the grid run is about to
        // fill anew.
        off.SelectedResult = -1;
        off.RecommendedResult = -1;
        off.UserResult = -1;
        const std::vector<graph::GraphFileRecord> commandFiles = CommandGraphRecords(s.HeaCommandData);
        const std::int32_t limit = Pg1SearchLimit(s.FbTuneHea);
        if (off.PG1Search) {
            const HeaParamRow* pg1 = nullptr;
            if (RunOfflineSearch(off, s.HeaMachineData, s.HeaMotorConstants, commandFiles, limit) == -1)
                pg1 = FirstPg1Row(off);
            // A pre-search that succeeds must still leave a PG1 above zero; a missing row, zero or
            // a negative value ends the search as failed.
            if (!pg1 || !(NumberOfSetting(pg1->Value) > 0.0)) {
                result = kOffGsFailed;
                freshFolder = true;
                return;
            }
            const std::string value = pg1->Value;
            for (SearchParam& p : off.SearchParams)
                if (p.Row.Abbrev == "PG1") p.Row.Value = value;
            // Repeated because the PG1 value has just changed, and before the grid run reads the
            // point counts.
            CheckSearchParams(off.SearchParamCount, off.SearchParams);
        }
        // An automatic run passes false here and so writes neither cell files nor graph files.
        if (!ActOffGs(s, view, !off.AutoRun, s.HeaMachineData, s.HeaMotorConstants, commandFiles)) {
            result = kOffGsFailed;
            freshFolder = true;
            return;
        }
        // Two separate answers: a false return is a failure, while found staying false means the
        // ranking worked but no result qualified.
        bool found = false;
        if (!SpreadResults(off, s.OffGsResultTable) || !SelectBestResult(off, s.OffGsResultTable, found)) {
            result = kOffGsFailed;
            freshFolder = true;
            return;
        }
        if (!found) {
            result = kOffGsNoneFound;
            if (off.AutoRun) {
                freshFolder = true;
                return;
            }
        }
        // Must precede the two copies below, which would otherwise carry the gains from before the
        // search.
        SetGainsOfResult(off, off.RecommendedResult);
        view.RefreshOffGsGrid();
        HeaEditData = off;
        s.OnGsHea = off;
        ResetSearchRanges(s.OnGsHea);
        // The step-down check works on the recommended gains; without them there is nothing to
        // check, and the search keeps its code 3.
        if (found && off.TorqueVibration[2] != 0.0 &&
            RunOfflineSearchAll(s.OnGsHea, off, s.HeaMachineData, s.HeaMotorConstants, commandFiles) != -1) {
            // By hand this code does not stop the search: the results are still shown and the page
            // counts as done.
            result = kOffGsCheckFailed;
            if (off.AutoRun) {
                freshFolder = true;
                return;
            }
        }
        view.OffGsFrameEnable(true, true);
        HeaPageDone[4] = true;
        std::int16_t listChanged = -1;
        view.ShowOffGsResult(listChanged);
    });
    if (!ran) {
        result = kOffGsFailed;
        freshFolder = true;
    }
    // Runs after the step so that errors raised anywhere in it are covered, including one raised
    // after page 4 was already marked done.
    if (freshFolder) {
        HeaPageDone[4] = false;
        MakeOffGsFolder();
    }
    return result;
}

}  // namespace twr::advgs
