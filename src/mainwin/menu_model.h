// The menu model of the main window: the eleven top menus and their item arrays, the table that
// names every menu command by (column, row), and the reader of the menu caption file
// menuinf.dat. Plain data, no widgets: the main window applies what the reader returns.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "app/app_state.h"

namespace twr::mainwin {

constexpr int kTopMenuCount = 11;
constexpr int kMenuColumns = 11;
constexpr int kMenuRows = 11;

// Size of item array N ("submenuN", N = 1 to 11), index N - 1.
constexpr std::array<int, kTopMenuCount> kMenuArraySizes = {13, 3, 3, 7, 3, 9, 8, 6, 5, 2, 2};

// Names of the item arrays in column order (the Help menu is column 9, the Data menu column 10).
extern std::array<std::string, kMenuColumns> MenuColumnNames;
// Item index of each menu function, addressed MenuIndexTable[column][row]; unused cells hold 0.
extern std::array<std::array<std::int16_t, kMenuRows>, kMenuColumns> MenuIndexTable;
// Item count of each top menu as menuinf.dat gives it (0 to 10 after a load, empty before).
extern std::vector<std::int16_t> MenuItemCounts;
// The title texts of menuinf.dat live with the start-up state (the version window reads them).
using app::TitleText;

// Fills MenuColumnNames and MenuIndexTable with their fixed values.
void BuildMenuIndex();

// Array number (1 to 11) of a column of MenuIndexTable, and the column of an array number.
int ArrayNumberOfColumn(int column);
int ColumnOfArrayNumber(int arrayNumber);
// The row of `column` whose entry is `index`, compared row by row; -1 when no row has it (the
// File menu's separators and its item 9).
int RowOfItem(int column, int index);
// Number of rows a column uses.
int RowCount(int column);

// What menuinf.dat holds, in file order.
struct MenuBlock {
    std::string caption;             // caption of top menu k (the k-th header)
    std::int16_t arrayNumber = 0;    // N of the header
    std::int16_t itemCount = 0;      // C of the header
    std::vector<std::string> items;  // the item captions read (empty when C <= 0 or N outside 1-11)
};
struct MenuFile {
    std::string title1;
    std::string title2;
    std::vector<MenuBlock> blocks;  // at most eleven
};

// Reads DataFolder-relative `path` by the rules of the menu caption file. Raises VbError for a
// missing file (53), fewer than two lines or a file ending inside a block of items (62), a
// header line without a blank (5), a twelfth header or more items than the receiving array
// holds (9).
MenuFile ReadMenuFile(const std::string& path);

void ResetMenuModel();

}  // namespace twr::mainwin
