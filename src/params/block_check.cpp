/*
 * Resolves a block code to its groups by two lookups in the shared tables: the block record
 * supplies the group entries, and each entry is then matched by number to a group record that
 * supplies start and count. The three output lists run in parallel, so index k describes the same
 * group in each. A VbError raised on the way is caught in MTPrBlkChk and becomes a report and a
 * false result.
 */
#include "params/block_check.h"

#include "app/message_service.h"
#include "app/model_tables.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {
constexpr std::size_t kSearchedBlockRecords = 17;

bool IsWholeNumber(const std::string& text) {
    // The whole text is tested because Val alone would read a leading number and ignore what
    // follows, taking "3x" as 3.
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// The value of a hexadecimal group entry ("A", "0A"); -1 for an empty or malformed one.
long BlockCheckHexValue(const std::string& text) {
    if (text.empty() || text.size() > 4) return -1;
    long value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}
}  // namespace

bool MTPrBlkChk(const std::string& code, std::vector<std::string>& groupNumbers, std::vector<std::string>& starts,
                std::vector<std::string>& counts) {
    groupNumbers.clear();
    starts.clear();
    counts.clear();
    try {
        std::size_t row = 0;
        const std::string wanted = text::Trim(code);
        for (std::size_t r = 0; r < kSearchedBlockRecords && r < app::ParamBlockTable.size(); ++r) {
            // An empty code is never compared, so it stays on record 0 instead of matching a
            // record whose code is blank.
            if (!wanted.empty() && text::Trim(app::ParamBlockTable[r].BlockCode) == wanted) {
                row = r;
                break;
            }
        }
        const app::ParamBlockRecord& block = app::ParamBlockTable[row];
        const std::string countText = text::Trim(block.GroupCountInBlock);
        if (!IsWholeNumber(countText)) throw vb::VbError(vb::VbErrTypeMismatch, "Type mismatch");
        // A negative count becomes 0, which gives three empty lists and a true result.
        const long n = std::max<long>(0, vb::CLng(vb::Val(countText)));
        groupNumbers.assign(static_cast<std::size_t>(n), "");
        starts.assign(static_cast<std::size_t>(n), "");
        counts.assign(static_cast<std::size_t>(n), "");
        for (std::size_t j = 0; j < groupNumbers.size(); ++j) {
            // A count beyond the record's places fails here, when the earlier group numbers are
            // set but no start or count is.
            if (j >= block.BlockGroups.size()) throw vb::VbError(vb::VbErrSubscript, "Subscript out of range");
            groupNumbers[j] = text::Trim(block.BlockGroups[j]);
        }
        // A group entry names its group by value: the tables write it with one or two digits.
        for (std::size_t k = 0; k < groupNumbers.size(); ++k) {
            const long wanted = BlockCheckHexValue(groupNumbers[k]);
            for (const app::ParamGroupRecord& group : app::ParamGroupTable) {
                const std::string number = text::Trim(group.GroupNo);
                if (wanted < 0 || number.empty() || !IsWholeNumber(number)) continue;
                // The block's entry is hexadecimal and GroupNo decimal, so entry "0A" finds group
                // "10". The first matching record wins.
                if (vb::CLng(vb::Val(number)) == wanted) {
                    starts[k] = text::Trim(group.DefStart);
                    counts[k] = text::Trim(group.ParamCount);
                    break;
                }
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
    return true;
}

}  // namespace twr::params
