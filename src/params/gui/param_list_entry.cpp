/*
 * Works out help topics, tab captions and group titles from the model tables and the texts passed
 * in. ListHelpTopic and TabCaptionTexts follow fixed rules, the first also depending on the
 * selected amplifier type and sub-kind. BlockGroupTitles joins the titles that GroupTitle takes
 * from ParamGroupTable; both raise a subscript error for an index outside their table.
 */
#include "params/gui/param_list_entry.h"

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "app/value_text.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

std::int32_t ListHelpTopic(std::int32_t groupIndex, std::int32_t row, const std::string& name,
                           const std::array<std::string, 2>& generalNames) {
    constexpr std::int32_t general = 400;
    const std::string trimmed = text::Trim(name);
    const std::int16_t type = app::AmplifierType;
    const std::int16_t subKind = app::AmplifierSubKind;
    if (trimmed.empty() || trimmed == text::Trim(generalNames[0]) || trimmed == text::Trim(generalNames[1]) ||
        (type == 20 && (subKind == 1 || subKind == 2))) {
        return general;
    }
    // Bases of groups 0 to 3 are common; groups 4, 9 and 10 depend on the model.
    std::int32_t base = general;
    // These groups lie 100 apart: row 7 of group 2 gives 2000 + 200 + 7 = 2207.
    if (groupIndex >= 0 && groupIndex <= 3) {
        base = 2000 + 100 * groupIndex;
    } else if (groupIndex == 4) {
        if ((type == 21 && subKind == 1) || type == 25) base = 2400;
    } else if (groupIndex == 9) {
        if (type == 23) base = 2500;
    } else if (groupIndex == 10) {
        if (type == 21 && (subKind == 2 || subKind == 3)) base = 2600;
    }
    // A group without a base for this model keeps the general topic, and the row is not added to
    // it.
    return base == general ? general : base + row;
}

std::array<std::string, 13> TabCaptionTexts(const std::vector<std::string>& formTexts, int groupCount) {
    auto item = [&](std::size_t i) { return i < formTexts.size() ? formTexts[i] : std::string(); };
    std::array<std::string, 13> captions;
    for (std::size_t i = 0; i <= 10; ++i) captions[i] = item(i + 2);
    // Text 13 goes to the place after the last group, groupCount + 1: caption 11 for ten groups,
    // 10 for nine, and 12 in the last branch, which fits eleven.
    if (groupCount == 10) {
        captions[11] = item(13);
    } else if (groupCount == 9) {
        captions[6] = item(9);
        captions[7] = item(10);
        captions[8] = item(11);
        captions[9] = item(24);
        captions[10] = item(13);
    } else {
        captions[11] = item(24);
        captions[12] = item(13);
    }
    return captions;
}

std::string GroupTitle(int groupIndex) {
    if (groupIndex < 0 || groupIndex >= app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
    return text::Trim(text::FromCodePage(app::ParamGroupTable[static_cast<std::size_t>(groupIndex)].TitleBytes));
}

std::string BlockGroupTitles(const std::array<std::string, 11>& groups, int count) {
    std::string list;
    for (int j = 0; j < count; ++j) {
        if (j > 0) list += (j % 4 == 0) ? "\r\n" : " ";
        // Tested inside the loop, so a count above 11 raises the error at the twelfth entry.
        if (j >= static_cast<int>(groups.size())) vb::RaiseVbError(vb::VbErrSubscript);
        const std::string code = text::Trim(groups[static_cast<std::size_t>(j)]);
        // The closing "&" makes Val read the digits as a Long: &HFFFF would be -1, &HFFFF& is
        // 65535.
        list += GroupTitle(static_cast<int>(vb::CLng(vb::Val("&H" + code + "&"))));
    }
    return list;
}

}  // namespace twr::params
