/*
 * Brings a typed entry to the shape of the stored value and checks it against the row's range
 * text. NormaliseEntry comes before InputChk, because it supplies the upper case and the full
 * hexadecimal width that the check works on. FinishMltEdit first settles the edits that the cell's
 * own state decides, then sends the rest through both steps. The outcome also depends on the
 * shared RangeCheckOff flag and the locale's decimal symbol.
 */
#include "params/entry_rules.h"

#include "app/shared_tables.h"
#include "app/value_text.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

std::string RangeWithoutHexMark(const std::string& range) {
    return IsHexRangeText(range) ? range.substr(0, range.size() - 1) : range;
}

}  // namespace

// The mark is a lower-case "h" in the very last place; a trailing blank after it would make the
// range count as decimal.
bool IsHexRangeText(const std::string& range) { return !range.empty() && range.back() == 'h'; }

std::int16_t InputChk(const std::string& range, const std::string& text) {
    // A range of blanks, or of "h" alone, refuses every entry, even while RangeCheckOff is set.
    if (text::Trim(RangeWithoutHexMark(text::Trim(range))).empty()) return 0;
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
            // Only the first symbol is removed, so with "." as the symbol "1.2.3" becomes "12.3"
            // and fails the digit test.
            const std::string digits = text::Replace(text, symbol, "", 1, 1);
            if (digits.empty() || app::HasNonDigit(digits, static_cast<std::int16_t>(text::Len(digits))) != 0) return 0;
        }
    } else if (!vb::IsNumeric(text)) {
        return 0;
    }
    if (app::RangeCheckOff) return 1;
    const double value = vb::CDbl(text);
    // Tested before the bounds because the extra value may lie outside them: with "0/10-100" the
    // entry 0 passes and 5 does not.
    if (parts.hasExtra && !parts.extra.empty() && value == vb::CDbl(parts.extra)) return 1;
    if (value < vb::CDbl(parts.min) || value > vb::CDbl(parts.max)) return 0;
    return 1;
}

EntryShape NormaliseEntry(const std::string& stored, const std::string& range, std::string& entry,
                          SurplusDecimals surplus) {
    entry = text::UCase(entry);
    const std::string symbol = text::LocaleDecimalSymbol();
    const int dOld = text::InStr(stored, symbol);
    const int dNew = text::InStr(entry, symbol);
    if (dOld == 0 && dNew != 0) return EntryShape::DecimalNotAllowed;
    if (dOld != 0) {
        const int decOld = text::Len(stored) - dOld;
        const int decNew = text::Len(entry) - dNew;
        // For stored "12.50" decOld is 2, so "3.456" is cut to its first 2 + 2 characters, "3.45".
        // Without a symbol in the entry decNew is its whole length, hence the dNew test.
        if (surplus == SurplusDecimals::Cut && dNew != 0 && decNew > decOld) entry = text::Left(entry, dNew + decOld);
        // The decimal symbol alone is no number: it stays as typed for the check to refuse.
        const std::string digits = dNew != 0 ? text::Replace(entry, symbol, "", 1, 1) : entry;
        if (!digits.empty() && vb::IsNumeric(entry)) {
            // The pattern's "." is the decimal placeholder, shown as the locale's symbol.
            const std::string pattern = text::String(dOld > 2 ? dOld - 2 : 0, "#") + "0." + text::String(decOld, "0");
            entry = vb::Format(entry, pattern);
        }
    }
    if (IsHexRangeText(range)) {
        // With stored "00FF" the entry "1f" becomes "001F" and "12345" becomes "1234". An empty
        // stored value has width 0 and empties the entry.
        const int width = text::Len(stored);
        if (text::Len(entry) < width)
            entry = text::String(width - text::Len(entry), "0") + entry;
        else
            entry = text::Left(entry, width);
    }
    return EntryShape::Ready;
}

MltEditOutcome FinishMltEdit(const MltEditCell& cell) {
    MltEditOutcome out;
    out.entry = cell.entry;
    const bool entryEmpty = text::Trim(cell.entry).empty();
    // Comes before the group test, so an entry typed into an empty cell is dropped without a
    // rejection, even in a closed group.
    if (text::Trim(cell.cellText).empty()) {
        out.entry.clear();
        return out;
    }
    if (!cell.groupOpen) {
        if (entryEmpty) {
            out.entry.clear();
            return out;
        }
        out.verdict = MltEditVerdict::Rejected;
        return out;
    }
    if (text::Trim(cell.blockSetting) == "000A" && cell.tab == 1 && cell.row != 19) {
        if (entryEmpty) {
            out.entry.clear();
            return out;
        }
        out.verdict = MltEditVerdict::Rejected;
        return out;
    }
    if (entryEmpty) {
        out.verdict = MltEditVerdict::Rejected;
        return out;
    }
    std::string entry = cell.entry;
    // The stored text is trimmed because its length sets the hexadecimal width: with its blanks,
    // entries would be padded to ten digits.
    if (NormaliseEntry(text::Trim(cell.stored), cell.range, entry, SurplusDecimals::Round) ==
        EntryShape::DecimalNotAllowed) {
        out.entry = entry;
        out.verdict = MltEditVerdict::Rejected;
        return out;
    }
    out.entry = entry;
    const std::string value = text::Trim(entry);
    // The width limit also keeps the number of padding blanks below from going negative.
    if (text::Len(value) > kMltValueWidth || InputChk(cell.range, entry) != 1) {
        out.verdict = MltEditVerdict::Rejected;
        return out;
    }
    // An entry that normalises to what the cell already showed is accepted with `changed` false,
    // so the table is not written.
    if (value != text::Trim(cell.cellText)) {
        out.changed = true;
        out.tableValue = value + text::String(kMltValueWidth - text::Len(value), " ");
    }
    return out;
}

std::int32_t MltHelpTopic(std::int16_t type, std::int16_t subKind, int tab, int row, const std::string& name,
                          const std::string& generalName1, const std::string& generalName2) {
    constexpr std::int32_t general = 400;
    if (text::Trim(name).empty() || name == generalName1 || name == generalName2) return general;
    const bool firstFour = tab >= 1 && tab <= 4;
    // Tab 3, row 7 gives 2000 + 200 + 7 = 2207.
    const std::int32_t common = 2000 + 100 * (tab - 1) + row;
    if ((type == 21 && subKind == 0) || type == 22) return firstFour ? common : general;
    if (type == 21 && subKind == 1) return firstFour || tab == 5 ? common : general;
    if (type == 21 && (subKind == 2 || subKind == 3)) {
        if (firstFour) return common;
        // Tab 8 has its own base, 2600, where the common formula would give 2700.
        return tab == 8 ? 2600 + row : general;
    }
    return row;
}

}  // namespace twr::params
