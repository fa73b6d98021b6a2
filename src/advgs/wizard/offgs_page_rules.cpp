/*
 * Carries the chosen off-line gains into the on-line record and turns stored values into list and
 * label texts, reaching the window through the view interfaces it is given. Taking gains is a
 * fixed sequence: settle the choice, get consent to discard later pages, load the gains into the
 * off-line record, then copy that record. The other functions keep no state and work on their
 * arguments alone.
 */
#include "advgs/wizard/offgs_page_rules.h"

#include <array>
#include <cctype>

#include "advgs/display/result_marks.h"
#include "advgs/engine/engine_errors.h"
#include "advgs/engine/offline_runs.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/value_ranges.h"
#include "app/message_service.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace offgs_page_rules {
namespace {

// A switch parameter's hexadecimal text in four upper-case digits; a text that is no hexadecimal
// number is shown as it stands.
std::string FourHexDigits(const std::string& value) {
    // "1a" becomes "001A". An empty text stays empty and one longer than four characters is
    // returned trimmed, without padding.
    std::string digits = text::Trim(value);
    if (digits.empty() || digits.size() > 4) return digits;
    for (char& c : digits) {
        // Trims the argument again because earlier characters of the working copy may already be
        // upper-cased: "a-1" must not come back as "A-1".
        if (!std::isxdigit(static_cast<unsigned char>(c))) return text::Trim(value);
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return std::string(4 - digits.size(), '0') + digits;
}

}  // namespace
}  // namespace offgs_page_rules

OffGsTakeOutcome TakeOffGsGains(WizardState& s, WizardPageView& pages, OffGsPageView& page,
                                std::int16_t positionListIndex, std::int16_t commandListIndex) {
    // Without a choice and without a recommendation there are no gains to take: the record would
    // otherwise adopt an arbitrary gain set.
    if (s.OffGsHea.UserResult < 0 && s.OffGsHea.RecommendedResult < 0) {
        app::ShowMessage("0481", "", app::kStyleExclamation, 0);
        return OffGsTakeOutcome::NothingChosen;
    }
    // Asked before this function writes to either record, so a refusal leaves the selection and
    // both sets of gains as they were.
    if (!CheckEraseProduct(s, pages, 5)) return OffGsTakeOutcome::Declined;
    std::int32_t chosen = -1;
    GetChosenResultIndex(chosen, s.OffGsHea);
    // Stored first because SetGainsOfResult below takes its index from this field.
    s.OffGsHea.SelectedResult = chosen;
    std::int16_t position = 0, command = 0;
    GetSelectedPosCmd(positionListIndex, commandListIndex, position, command, s.OffGsHea);
    TakeSelectedResult(s.OffGsHea, position, command, s.OffGsResultTable);
    SetGainsOfResult(s.OffGsHea, s.OffGsHea.SelectedResult);
    page.RefreshOffGsGrid();
    // The whole record is replaced, so the copy has to follow the loading of the gains. The ranges
    // are then reset on the copy, and the off-line record keeps the ones it was searched with.
    s.OnGsHea = s.OffGsHea;
    ResetSearchRanges(s.OnGsHea);
    std::int16_t listChanged = -1;
    page.ShowOffGsResult(listChanged);
    return OffGsTakeOutcome::Taken;
}

bool OffGsGraphNeedsChoice(int positionListIndex, int commandListIndex) {
    return positionListIndex <= 0 || commandListIndex <= 0;
}

bool ResultOfListRow(const std::string& firstCell, std::int32_t& result) {
    if (text::Trim(firstCell).empty()) return false;
    // The list counts from 1 and the results from 0, so "12" gives 11.
    result = static_cast<std::int32_t>(vb::Val(firstCell)) - 1;
    return true;
}

std::vector<std::pair<int, std::string>> HeaResultLabels(const HeaData& onGs) {
    using namespace offgs_page_rules;
    std::vector<std::pair<int, std::string>> labels = {
        {10, onGs.Target.Overshoot},
        {11, onGs.Target.InPosition.Value},
        {24, onGs.Outcome.SettlingTime},
        {25, onGs.Outcome.Overshoot},
        {26, NumberOfSetting(onGs.Outcome.InPosition.Value) != 0.0 ? "NG" : "OK"},
    };
    static constexpr std::array<const char*, 15> kShown = {"GD2",  "PG1", "PG2",  "VG2", "VIC",  "FILT", "VRFT", "NH1",
                                                           "NHQ1", "NH2", "NHQ2", "LPF", "VRF1", "VRF2", "VFBF"};
    // The place in kShown fixes the label: PG1 at 1 goes to label 32, VFBF at 14 to label 58.
    // Inserting a name in the middle would shift all the labels after it.
    for (std::size_t k = 0; k < kShown.size(); ++k) {
        const std::string abbrev = kShown[k];
        const HeaParamRow* found = nullptr;
        // The loops don't stop at a match, so with duplicate names the last row wins, and a later
        // table overrides an earlier one.
        for (const auto* table : {&onGs.GainRows, &onGs.FilterRows, &onGs.VibSupRows})
            for (const HeaParamRow& row : *table)
                if (row.Abbrev == abbrev) found = &row;
        if (!found) continue;
        const bool hex =
            abbrev == "FILT" || abbrev == "VRFT" || abbrev == "NHQ1" || abbrev == "NHQ2" || abbrev == "VFBF";
        labels.emplace_back(30 + 2 * static_cast<int>(k),
                            hex ? FourHexDigits(found->Value) : vb::CStr(NumberOfSetting(found->Value)));
    }
    return labels;
}

}  // namespace twr::advgs
