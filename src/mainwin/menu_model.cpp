#include "mainwin/menu_model.h"

#include <cmath>

#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::mainwin {

std::array<std::string, kMenuColumns> MenuColumnNames;
std::array<std::array<std::int16_t, kMenuRows>, kMenuColumns> MenuIndexTable{};
std::vector<std::int16_t> MenuItemCounts;

namespace {

// Item index of each used row, per column; rows not listed keep 0.
const std::vector<std::int16_t> kColumnEntries[kMenuColumns] = {
    {0, 1, 2, 3, 4, 6, 7, 8, 10, 12},  // File
    {0, 1, 2},                         // View
    {0, 1, 2},                         // Setup
    {0, 2, 4, 5, 1, 6, 3},             // Monitor
    {0, 1, 2},                         // Alarm
    {0, 1, 2, 3, 5, 7, 6, 4, 8},       // Diagnosis
    {0, 2, 3, 4, 5, 6, 7, 1},          // Parameters
    {0, 1, 2, 3, 4, 5},                // Test operation
    {0, 1, 2, 3, 4},                   // Advanced
    {0, 1},                            // Help
    {0, 1},                            // Data
};

// The numeric value of a short text: leading number, rounded to a 16-bit whole number, half to even.
std::int16_t NumberOf(const std::string& text) { return vb::CInt(vb::Val(text)); }

}  // namespace

void BuildMenuIndex() {
    MenuColumnNames = {"submenu1", "submenu2", "submenu3", "submenu4",  "submenu5", "submenu6",
                       "submenu7", "submenu8", "submenu9", "submenu11", "submenu10"};
    for (int column = 0; column < kMenuColumns; ++column) {
        const auto& entries = kColumnEntries[column];
        for (std::size_t row = 0; row < entries.size(); ++row) MenuIndexTable[column][row] = entries[row];
    }
}

int ArrayNumberOfColumn(int column) {
    if (column == 9) return 11;
    if (column == 10) return 10;
    return column + 1;
}

int ColumnOfArrayNumber(int arrayNumber) {
    if (arrayNumber == 11) return 9;
    if (arrayNumber == 10) return 10;
    return arrayNumber - 1;
}

int RowCount(int column) { return static_cast<int>(kColumnEntries[column].size()); }

int RowOfItem(int column, int index) {
    for (int row = 0; row < RowCount(column); ++row) {
        if (MenuIndexTable[column][row] == index) return row;
    }
    return -1;
}

MenuFile ReadMenuFile(const std::string& path) {
    const std::vector<std::string> lines = text::ReadAllLines(path);
    std::size_t at = 0;
    auto next = [&]() -> const std::string& {
        if (at >= lines.size()) throw vb::VbError(vb::VbErrInputPastEnd);
        return lines[at++];
    };
    MenuFile file;
    file.title1 = next();
    file.title2 = next();
    while (at < lines.size()) {
        const std::string& header = next();
        const int blank = text::InStr(header, " ");
        // A header without a blank would give its caption a negative length.
        if (blank == 0) throw vb::VbError(vb::VbErrInvalidCall);
        if (file.blocks.size() == kTopMenuCount) throw vb::VbError(vb::VbErrSubscript);
        MenuBlock block;
        block.caption = text::Left(header, blank - 1);
        block.arrayNumber = NumberOf(text::Mid(header, blank + 1, 2));
        const int comma = text::InStr(blank, header, ",");
        block.itemCount = NumberOf(text::Mid(header, comma + 1, 2));
        if (block.itemCount > 0 && block.arrayNumber >= 1 && block.arrayNumber <= kTopMenuCount) {
            if (block.itemCount > kMenuArraySizes[static_cast<std::size_t>(block.arrayNumber - 1)]) {
                throw vb::VbError(vb::VbErrSubscript);
            }
            for (int j = 0; j < block.itemCount; ++j) block.items.push_back(next());
        }
        file.blocks.push_back(std::move(block));
    }
    return file;
}

void ResetMenuModel() {
    MenuColumnNames = {};
    MenuIndexTable = {};
    MenuItemCounts.clear();
    TitleText = {};  // the start-up state's reset clears it too
}

}  // namespace twr::mainwin
