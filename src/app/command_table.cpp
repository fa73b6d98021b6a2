#include "app/command_table.h"

#include <string_view>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "platform/text/fixed_record.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"

namespace twr::app {

std::string CommandTablePath() { return DataFolder + ModelCommonFile; }

void ReadCommandBlock(const std::string& path, const std::string& key, std::vector<std::string>& entries) {
    const std::string bytes = text::ReadFileBytes(path);
    const std::string_view all(bytes);
    const std::size_t records = (all.size() + kCommandRecordLength - 1) / kCommandRecordLength;
    auto recordAt = [&](std::size_t i) { return all.substr(i * kCommandRecordLength, kCommandRecordLength); };
    auto keyOf = [](std::string_view record) { return std::string(record.substr(0, 4)); };

    std::size_t r = 0;
    while (r < records && keyOf(recordAt(r)) != key) ++r;
    if (r == records) return;
    const std::string block = key.substr(0, 2);
    for (std::size_t i = 0; r < records && keyOf(recordAt(r)).compare(0, 2, block) == 0; ++i, ++r) {
        if (i >= entries.size()) throw vb::VbError(vb::VbErrSubscript);
        std::string entry = text::RecordField(recordAt(r), 6, kCommandRecordLength - 5);
        while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r' || entry.back() == ' '))
            entry.pop_back();
        entries[i] = entry;
    }
}

}  // namespace twr::app
