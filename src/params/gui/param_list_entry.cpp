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

namespace {

std::string RangeWithoutHexMark(const std::string& range) {
    return IsHexRangeText(range) ? range.substr(0, range.size() - 1) : range;
}

}  // namespace

bool IsHexRangeText(const std::string& range) { return !range.empty() && range.back() == 'h'; }

std::int16_t InputChk(const std::string& range, const std::string& text) {
    const app::RangeParts parts = app::SplitRangeText(RangeWithoutHexMark(range), '/');
    const auto length = static_cast<std::int16_t>(text::Len(text));
    if (IsHexRangeText(range)) {
        if (app::HasBadHexChar(text, length) != 0) return 0;
        if (!app::RangeCheckOff && app::IsOutOfHexRange(parts.extra, parts.min, parts.max, text) != 0) return 0;
        return 1;
    }
    const std::string symbol = text::LocaleDecimalSymbol();
    const bool negative = text::Left(text, 1) == "-";
    if (!negative) {
        if (text::InStr(text, symbol) == 0) {
            if (app::HasNonDigit(text, length) != 0) return 0;
        } else {
            const std::string digits = text::Replace(text, symbol, "", 1, 1);
            if (digits.empty() || app::HasNonDigit(digits, static_cast<std::int16_t>(text::Len(digits))) != 0) return 0;
        }
    } else if (!vb::IsNumeric(text)) {
        return 0;
    }
    if (app::RangeCheckOff) return 1;
    const double value = vb::CDbl(text);
    if (parts.hasExtra && !parts.extra.empty() && value == vb::CDbl(parts.extra)) return 1;
    if (value < vb::CDbl(parts.min) || value > vb::CDbl(parts.max)) return 0;
    return 1;
}

EntryShape NormaliseEntry(const std::string& stored, const std::string& range, std::string& entry) {
    entry = text::UCase(entry);
    const std::string symbol = text::LocaleDecimalSymbol();
    const int dOld = text::InStr(stored, symbol);
    const int dNew = text::InStr(entry, symbol);
    if (dOld == 0 && dNew != 0) return EntryShape::DecimalNotAllowed;
    if (dOld != 0) {
        const int decOld = text::Len(stored) - dOld;
        const int decNew = text::Len(entry) - dNew;
        if (dNew != 0 && decNew > decOld) entry = text::Left(entry, dNew + decOld);
        // The pattern's "." is the decimal placeholder, shown as the locale's symbol.
        const std::string pattern = text::String(dOld > 2 ? dOld - 2 : 0, "#") + "0." + text::String(decOld, "0");
        entry = vb::Format(entry, pattern);
    }
    if (IsHexRangeText(range)) {
        const int width = text::Len(stored);
        if (text::Len(entry) < width)
            entry = text::String(width - text::Len(entry), "0") + entry;
        else
            entry = text::Left(entry, width);
    }
    return EntryShape::Ready;
}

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
    if (groupIndex >= 0 && groupIndex <= 3) {
        base = 2000 + 100 * groupIndex;
    } else if (groupIndex == 4) {
        if ((type == 21 && subKind == 1) || type == 25) base = 2400;
    } else if (groupIndex == 9) {
        if (type == 23) base = 2500;
    } else if (groupIndex == 10) {
        if (type == 21 && (subKind == 2 || subKind == 3)) base = 2600;
    }
    return base == general ? general : base + row;
}

std::array<std::string, 13> TabCaptionTexts(const std::vector<std::string>& formTexts, int groupCount) {
    auto item = [&](std::size_t i) { return i < formTexts.size() ? formTexts[i] : std::string(); };
    std::array<std::string, 13> captions;
    for (std::size_t i = 0; i <= 10; ++i) captions[i] = item(i + 2);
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
        if (j >= static_cast<int>(groups.size())) vb::RaiseVbError(vb::VbErrSubscript);
        const std::string code = text::Trim(groups[static_cast<std::size_t>(j)]);
        list += GroupTitle(static_cast<int>(vb::CLng(vb::Val("&H" + code + "&"))));
    }
    return list;
}

}  // namespace twr::params
