/*
 * Loads the list file into two tables indexed by column and row, builds one column's selection
 * items from them, and turns stored value texts into digits and numbers. ReadBasicSettingsList has
 * to fill the tables before BasicColumnItems can find anything in them; the value reads depend on
 * neither and keep no state. A short file or a bad code in a coded column raises a run-time error,
 * whereas a malformed value text just reads as 0.
 */
#include "params/basic_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "platform/text/hex_digit.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {
constexpr int kInvalidPropertyArrayIndex = 381;

// A character that is no hexadecimal digit counts as 0.
int HexValue(char c) { return std::max(0, text::HexDigitValue(c)); }
}  // namespace

void ReadBasicSettingsList(const std::string& path, BasicItemTable& itemText, BasicItemTable& itemCode) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) vb::RaiseVbError(vb::VbErrFileNotFound);
    const std::vector<std::string> lines = text::ReadAllLines(path);
    // Checked before the tables are cleared, so a missing or short file leaves their earlier
    // contents intact.
    if (static_cast<int>(lines.size()) < kBasicColumns * kBasicFileRows) vb::RaiseVbError(vb::VbErrInputPastEnd);
    for (auto& column : itemText) column.fill(std::string());
    for (auto& column : itemCode) column.fill(std::string());
    for (int c = 0; c < kBasicColumns; ++c) {
        for (int r = 0; r < kBasicFileRows; ++r) {
            // Counting from 0, column 2 row 3 is at index 2 * 20 + 3 = 43.
            const std::string& line = lines[static_cast<std::size_t>(c * kBasicFileRows + r)];
            if (text::Trim(line).empty()) continue;
            itemCode[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = text::Trim(text::Left(line, 2));
            itemText[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = text::Mid(line, 4);
        }
    }
}

std::vector<BasicListItem> BasicColumnItems(const BasicItemTable& itemText, const BasicItemTable& itemCode, int column,
                                            bool coded) {
    if (column < 0 || column >= kBasicColumns) vb::RaiseVbError(vb::VbErrSubscript);
    std::vector<BasicListItem> items;
    const auto& texts = itemText[static_cast<std::size_t>(column)];
    const auto& codes = itemCode[static_cast<std::size_t>(column)];
    for (int r = 0; r < kBasicFileRows; ++r) {
        const std::string& code = codes[static_cast<std::size_t>(r)];
        if (code.empty() && texts[static_cast<std::size_t>(r)].empty()) continue;
        // A coded item's data goes to the list position of its row: that position must exist.
        if (coded && r != static_cast<int>(items.size())) vb::RaiseVbError(kInvalidPropertyArrayIndex);
        BasicListItem item;
        item.text = texts[static_cast<std::size_t>(r)];
        if (coded) {
            for (char ch : code) {
                if (!std::isxdigit(static_cast<unsigned char>(ch))) vb::RaiseVbError(vb::VbErrTypeMismatch);
                // "1A" gives 1 * 16 + 10 = 26; a row with text but no code keeps 0.
                item.code = item.code * 16 + HexValue(ch);
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

bool IsBlankValue(const std::string& value) { return text::Trim(value) == "---"; }

int HexDigitAt(const std::string& value, int k) {
    // A position past the end reads 0, so HexPairAt on the last character still shifts it: "3F" at
    // 2 gives 15 * 16 + 0 = 240.
    if (k < 1 || k > static_cast<int>(value.size())) return 0;
    return HexValue(value[static_cast<std::size_t>(k - 1)]);
}

int HexPairAt(const std::string& value, int k) { return HexDigitAt(value, k) * 16 + HexDigitAt(value, k + 1); }

int LastHexDigit(const std::string& value) {
    const std::string trimmed = text::Trim(value);
    return trimmed.empty() ? 0 : HexValue(trimmed.back());
}

long DecimalValue(const std::string& value) {
    const double v = vb::Val(text::Trim(value));
    if (!std::isfinite(v)) return 0;
    // The fraction is dropped towards zero ("-12.9" gives -12), and the clamp comes before the
    // cast so that the result fits even a 32-bit long.
    return static_cast<long>(std::clamp(std::trunc(v), -1e9, 1e9));
}

int ResponseLevelCount(const std::string& maximum) {
    const long n = DecimalValue(maximum);
    return static_cast<int>(std::clamp<long>(n, 0, 999));
}

}  // namespace twr::params
