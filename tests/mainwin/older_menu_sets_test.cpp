// The menu sets of the older amplifier types 1 to 15 on a menu of the full older layout (larger
// item arrays than the current menu): exactly the items each type, station flag, sub-kind and
// station case switches.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/selection_state.h"
#include "mainwin/older_menu_sets.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

using Item = std::pair<int, int>;  // (array, index); array 0 the top menus

// The older layout: item counts of the top menus (array 0) and of submenu1 to submenu11.
const int kOlderLayout[12] = {11, 13, 5, 4, 7, 13, 9, 8, 6, 5, 2, 2};

// "M7" is mainmenu(7), "S5.10" is submenu5(10).
std::set<Item> Items(const std::string& list) {
    // Words are split at blanks, so lists can be joined with + as long as a blank stays between
    // them. In "S5.10" the dot is at position 2: the digits before it give array 5 and the rest
    // index 10, so the item is {5, 10}, while "M7" gives {0, 7}. A name listed twice counts once.
    std::set<Item> items;
    std::istringstream in(list);
    for (std::string word; in >> word;) {
        if (word[0] == 'M') {
            items.insert({0, std::stoi(word.substr(1))});
        } else {
            const std::size_t dot = word.find('.');
            items.insert({std::stoi(word.substr(1, dot - 1)), std::stoi(word.substr(dot + 1))});
        }
    }
    return items;
}

// The starting state decides what a test can see: on a menu started on, an item that ends off was
// switched off; on one started off, an item that ends on was switched on.
struct OlderMenu {
    std::map<Item, bool> enabled;
    std::set<Item> missingTouched;
    explicit OlderMenu(bool initial) {
        for (int a = 0; a < 12; ++a) {
            for (int i = 0; i < kOlderLayout[a]; ++i) enabled[{a, i}] = initial;
        }
    }
    // The returned function keeps a pointer to this object, so it must not be called once the menu
    // is gone. It looks the item up with find because operator[] would add an item the layout
    // lacks and so hide the wrong call.
    MenuItemSwitch Switch() {
        return [this](int array, int index, bool on) {
            auto it = enabled.find({array, index});
            if (it == enabled.end())
                missingTouched.insert({array, index});
            else
                it->second = on;
        };
    }
    // Only the final state counts, so on a menu started off this also returns the items nobody
    // touched.
    std::set<Item> Disabled() const {
        std::set<Item> off;
        for (const auto& [item, on] : enabled) {
            if (!on) off.insert(item);
        }
        return off;
    }
};

// Step 1 of the older types: what they switch on.
std::set<Item> EnabledFirst() {
    std::set<Item> items;
    // The limits are inclusive, and submenu5 with its 13 items sets the length of the loop.
    // Submenu6 stops at 5 although the layout goes to 8, and submenu7 at 6 although it goes to 7.
    // Arrays 1 and 11 do not occur at all.
    for (int i = 0; i <= 12; ++i) {
        items.insert({5, i});
        if (i <= 10) items.insert({0, i});
        if (i <= 6) items.insert({7, i});
        if (i <= 5) items.insert({6, i});
        if (i <= 4) items.insert({2, i});
        if (i <= 3) items.insert({3, i});
        if (i <= 2) {
            items.insert({4, i});
            items.insert({8, i});
        }
        if (i <= 1) items.insert({10, i});
    }
    items.insert({9, 0});
    return items;
}

class OlderMenuSetsTest : public ::testing::Test {
protected:
    // The type, flag and station variables are global, so they are cleared before and after each
    // test to keep one test's station from choosing another test's set.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        app::AmplifierType = 0;
        app::AmplifierSubKind = 0;
        app::StationFlag = 0;
        app::StationChar = "0";
        app::SelectedStationNumber = 0;
    }
};

TEST_F(OlderMenuSetsTest, TheEarliestTypesOnlyDisableTheirSets) {
    const std::string types1to8 = "M7 S2.1 S3.3 S5.1 S5.6 S5.9 S5.10 S6.1 S6.4";
    const std::pair<std::int16_t, std::string> cases[] = {
        {1, types1to8},
        {2, types1to8},
        {3, types1to8},
        {8, types1to8},
        {4, "M7 M8 S2.1 S2.2 S3.3 S4.2 S5.1 S5.2 S5.3 S5.4 S5.6 S5.8 S5.9 S5.10 S6.1 S6.4 S7.1 S7.2 S7.4"},
    };
    for (const auto& [type, disabled] : cases) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        // With everything on at the start, the comparison below is exact: an item switched off
        // beyond the list fails as surely as one left on.
        OlderMenu menu(true);
        EXPECT_TRUE(ApplyOlderMenuSet(menu.Switch()));
        EXPECT_EQ(menu.Disabled(), Items(disabled));
    }
}

TEST_F(OlderMenuSetsTest, TheOlderTypesEnableTheirLayoutThenDisableTheirSet) {
    // The blank at the end of these pieces matters: without it, adding the next piece would fuse
    // two names into one word.
    const std::string type10 = "M8 M9 S2.2 S3.2 S5.1 S5.10 S6.4 S6.5 S7.5 S7.6 ";
    const std::string base12 = "M8 M9 S2.2 S5.8 S5.11 S5.12 S6.0 S7.5 S7.6 ";
    const std::string base13 = "M8 M9 S2.1 S5.1 S5.8 S5.11 S5.12 S6.0 S7.5 S7.6 ";
    const std::string withoutStation = "M7 S2.3 S3.3 S5.2 S5.5 S5.6 S5.7 S5.9 S6.1 S7.0 S7.1 S7.2 S7.4";
    const std::string base14 = "S2.2 S2.3 S3.2 S5.8 S5.10 S5.11 S5.12 S6.4 S6.5 S7.4 ";
    struct Case {
        std::int16_t type;
        std::int32_t stationFlag;
        std::int16_t subKind;
        const char* stationChar;
        std::int16_t station;  // SelectedStationNumber
        std::string disabled;  // within the items of step 1
        bool item66Enabled;    // submenu6(6)
    };
    // For type 12, character "A" with station number 3 expects S5.0 and S7.3 off, while "3" with 3
    // and "A" with 10 expect the withoutStation list. For type 13, "3" with 3 already expects S5.0
    // and S7.3.
    const Case cases[] = {
        {5, 1, 0, "0", 0, "M7 S2.1 S3.3 S5.1 S5.3 S5.6 S5.10 S6.1 S6.4", false},
        {6, 1, 0, "0", 0, "M7 S2.1 S3.3 S5.1 S5.3 S5.6 S5.9 S5.10 S6.1 S6.4", false},
        {7, 1, 0, "0", 0, "M7 S2.3 S3.3 S5.1 S5.2 S5.3 S5.6 S5.9 S5.10 S6.1 S6.2 S6.4 S7.4 S8.0 S8.1 S8.2", false},
        {9, 1, 0, "0", 0, "M7 M8 S3.3 S5.1 S5.3 S5.10 S6.1 S6.4 S7.5", false},
        {10, 1, 0, "0", 0, type10 + "S5.11 S5.12", false},
        {10, 0, 1, "0", 0, type10 + "S2.1 S7.2 S5.12", false},
        {10, 1, 2, "0", 0, type10 + "S5.11 S5.5 S7.0 S7.2", false},
        {11, 1, 0, "0", 0, type10 + "S2.1 S5.8 S5.11 S5.12", false},
        {12, 1, 0, "3", 3, base12 + withoutStation, true},
        {12, 1, 0, "A", 3, base12 + "S5.0 S7.3", true},
        {12, 1, 0, "A", 10, base12 + withoutStation, true},
        {12, 0, 0, "", 0, base12 + withoutStation, true},
        {13, 1, 0, "0", 0, base13 + withoutStation, false},
        {13, 1, 0, "3", 3, base13 + "S5.0 S7.3", false},
        {14, 1, 1, "0", 0, base14 + "M8 S7.5", true},
        {14, 0, 0, "0", 0, base14 + "S2.1 M9 S7.6", true},
        {15, 0, 0, "0", 0, "M8 M9 S2.2 S3.2 S5.1 S5.7 S5.8 S5.10 S5.11 S5.12 S6.4 S6.5 S7.5 S7.6 S2.1", false},
        {15, 1, 0, "0", 0, "M8 M9 S2.2 S3.2 S5.1 S5.7 S5.8 S5.10 S5.11 S5.12 S6.4 S6.5 S7.5 S7.6", false},
    };
    const std::set<Item> first = EnabledFirst();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " flag " + std::to_string(c.stationFlag) + " sub-kind " +
                     std::to_string(c.subKind) + " station " + c.stationChar + "/" + std::to_string(c.station));
        app::AmplifierType = c.type;
        app::StationFlag = c.stationFlag;
        app::AmplifierSubKind = c.subKind;
        app::StationChar = c.stationChar;
        app::SelectedStationNumber = c.station;
        OlderMenu menu(false);  // everything off, so step 1 shows what it enables
        EXPECT_TRUE(ApplyOlderMenuSet(menu.Switch()));
        EXPECT_TRUE(menu.missingTouched.empty());
        std::set<Item> disabled;
        // The menu started off, so items outside step 1, such as submenu1(0), are off without
        // having been switched. Only items of step 1 are compared; one that step 1 failed to
        // enable would turn up here as an extra entry.
        for (const Item& item : menu.Disabled()) {
            if (first.count(item)) disabled.insert(item);
        }
        EXPECT_EQ(disabled, Items(c.disabled));
        EXPECT_EQ(menu.enabled.at({6, 6}), c.item66Enabled);
        // The File and Help menus and the items past step 1 stay as they were.
        for (const auto& [item, on] : menu.enabled) {
            // Submenu6(6) lies outside step 1 but some types switch it on, so it has its own check
            // above and is left out here.
            if (!first.count(item) && item != Item{6, 6}) {
                EXPECT_FALSE(on) << item.first << "." << item.second;
            }
        }
    }
}

TEST_F(OlderMenuSetsTest, OtherTypesKeepTheMenuAsLoaded) {
    for (std::int16_t type : {0, 16, 17, 18, 19, 20, 25}) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        OlderMenu menu(true);
        EXPECT_FALSE(ApplyOlderMenuSet(menu.Switch()));
        EXPECT_TRUE(menu.Disabled().empty());
    }
}

}  // namespace
