#include "mainwin/older_menu_sets.h"

#include <initializer_list>
#include <string>

#include "app/app_state.h"
#include "app/selection_state.h"
#include "mainwin/mdimain_frm.h"
#include "platform/forms/controls.h"

namespace twr::mainwin {

namespace {

struct Ref {
    int array;  // 0 the top menus, 1 to 11 submenuN
    int index;
};
constexpr Ref M(int k) { return {0, k}; }
constexpr Ref S(int n, int i) { return {n, i}; }

void Off(const MenuItemSwitch& item, std::initializer_list<Ref> refs) {
    for (Ref r : refs) item(r.array, r.index, false);
}
void On(const MenuItemSwitch& item, std::initializer_list<Ref> refs) {
    for (Ref r : refs) item(r.array, r.index, true);
}

// The value of the station text: digits, then "A" for 10 and on; empty or anything else is 0.
int StationTextValue(const std::string& text) {
    if (text.empty()) return 0;
    const char c = text[0];
    if (c >= '0' && c <= '9') {
        int v = 0;
        for (char d : text) {
            if (d < '0' || d > '9') break;
            v = v * 10 + (d - '0');
        }
        return v;
    }
    if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
    if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
    return 0;
}

// Types 10 and 11: two independent tests on the sub-kind.
void SubKindRules(const MenuItemSwitch& item) {
    const std::int16_t subKind = app::AmplifierSubKind;
    if (subKind == 1)
        Off(item, {S(7, 2)});
    else
        Off(item, {S(5, 11)});
    if (subKind == 2)
        Off(item, {S(5, 5), S(7, 0), S(7, 2)});
    else
        Off(item, {S(5, 12)});
}

// Types 12 and 13: the station-dependent items, or the pair that stands for a station.
void StationRule(const MenuItemSwitch& item, bool withoutStation) {
    if (withoutStation) {
        Off(item, {M(7), S(2, 3), S(3, 3), S(5, 2), S(5, 5), S(5, 6), S(5, 7), S(5, 9), S(6, 1), S(7, 0), S(7, 1),
                   S(7, 2), S(7, 4)});
    } else {
        Off(item, {S(5, 0), S(7, 3)});
    }
}

void Type5Set(const MenuItemSwitch& item) {
    Off(item, {M(7), S(2, 1), S(3, 3), S(5, 1), S(5, 3), S(5, 6), S(5, 10), S(6, 1), S(6, 4)});
}

void Type10Set(const MenuItemSwitch& item) {
    Off(item, {M(8), M(9), S(2, 2), S(3, 2), S(5, 1), S(5, 10), S(6, 4), S(6, 5), S(6, 6), S(7, 5), S(7, 6)});
}

}  // namespace

void BuildMenuForTypes1to8(const MenuItemSwitch& item) {
    Off(item, {M(7), S(2, 1), S(3, 3), S(5, 1), S(5, 6), S(5, 9), S(5, 10), S(6, 1), S(6, 4)});
}

void BuildMenuForType4(const MenuItemSwitch& item) {
    Off(item, {M(7), M(8), S(2, 1), S(2, 2), S(3, 3), S(4, 2), S(5, 1), S(5, 2), S(5, 3), S(5, 4), S(5, 6), S(5, 8),
               S(5, 9), S(5, 10), S(6, 1), S(6, 4), S(7, 1), S(7, 2), S(7, 4)});
}

void BuildMenuForOlderTypes(const MenuItemSwitch& item) {
    // 1: everything of the older layout on (the File and Help menus are not touched).
    for (int i = 0; i <= 12; ++i) {
        item(5, i, true);
        if (i <= 10) item(0, i, true);
        if (i <= 6) item(7, i, true);
        if (i <= 5) item(6, i, true);
        if (i <= 4) item(2, i, true);
        if (i <= 3) item(3, i, true);
        if (i <= 2) {
            item(4, i, true);
            item(8, i, true);
        }
        if (i <= 1) item(10, i, true);
        if (i == 0) item(9, i, true);
    }
    // 2: the type's set.
    const std::int16_t stationFlag = app::StationFlag;
    switch (app::AmplifierType) {
    case 5: Type5Set(item); break;
    case 6:
        Type5Set(item);
        Off(item, {S(5, 9)});
        break;
    case 7:
        Off(item, {M(7), S(2, 3), S(3, 3), S(5, 1), S(5, 2), S(5, 3), S(5, 6), S(5, 9), S(5, 10), S(6, 1), S(6, 2),
                   S(6, 4), S(7, 4), S(8, 0), S(8, 1), S(8, 2)});
        break;
    case 9: Off(item, {M(7), M(8), S(3, 3), S(5, 1), S(5, 3), S(5, 10), S(6, 1), S(6, 4), S(7, 5)}); break;
    case 10:
        Type10Set(item);
        if (stationFlag == 0) Off(item, {S(2, 1)});
        SubKindRules(item);
        break;
    case 11:
        Type10Set(item);
        Off(item, {S(2, 1), S(5, 8)});
        SubKindRules(item);
        break;
    case 12:
        Off(item, {M(8), M(9), S(2, 2), S(5, 8), S(5, 11), S(5, 12), S(6, 0), S(7, 5), S(7, 6)});
        On(item, {S(6, 6)});
        StationRule(item, StationTextValue(app::StationChar) == app::SelectedStationNumber);
        break;
    case 13:
        Off(item, {M(8), M(9), S(2, 1), S(5, 1), S(5, 8), S(5, 11), S(5, 12), S(6, 0), S(6, 6), S(7, 5), S(7, 6)});
        StationRule(item, app::SelectedStationNumber == 0);
        break;
    case 14:
        Off(item, {S(2, 2), S(2, 3), S(3, 2), S(5, 8), S(5, 10), S(5, 11), S(5, 12), S(6, 4), S(6, 5), S(7, 4)});
        On(item, {S(6, 6)});
        if (stationFlag == 0) Off(item, {S(2, 1)});
        if (app::AmplifierSubKind == 1)
            Off(item, {M(8), S(7, 5)});
        else
            Off(item, {M(9), S(7, 6)});
        break;
    case 15:
        Off(item, {M(8), M(9), S(2, 2), S(3, 2), S(5, 1), S(5, 7), S(5, 8), S(5, 10), S(5, 11), S(5, 12), S(6, 4),
                   S(6, 5), S(6, 6), S(7, 5), S(7, 6)});
        if (stationFlag == 0) Off(item, {S(2, 1)});
        break;
    default: break;
    }
}

bool ApplyOlderMenuSet(const MenuItemSwitch& item) {
    switch (app::AmplifierType) {
    case 1:
    case 2:
    case 3:
    case 8: BuildMenuForTypes1to8(item); return true;
    case 4: BuildMenuForType4(item); return true;
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: BuildMenuForOlderTypes(item); return true;
    default: return false;
    }
}

bool ApplyOlderMenuSet(mdimain_frm& window) {
    return ApplyOlderMenuSet([&window](int array, int index, bool enabled) {
        forms::MenuItem* menuItem = array == 0 ? window.MainMenu(index) : window.SubMenu(array, index);
        if (menuItem) menuItem->SetEnabled(enabled);
    });
}

}  // namespace twr::mainwin
