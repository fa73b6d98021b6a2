// The menu sets of the earlier amplifier types 1 to 15: single items and whole top menus switched
// on or off by array and index. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>

namespace twr::mainwin {

class mdimain_frm;

// Sets the enabled state of one menu item: array 0 is the top menus ("mainmenu"), arrays 1 to 11
// the item arrays "submenu1" to "submenu11". An item the loaded menu does not have is skipped.
using MenuItemSwitch = std::function<void(int array, int index, bool enabled)>;

// Types 1, 2, 3, 8 and type 4: only disable.
void BuildMenuForTypes1to8(const MenuItemSwitch& item);
void BuildMenuForType4(const MenuItemSwitch& item);
// Types 5 to 7 and 9 to 15: enable the set of the older layout, then disable the type's set.
void BuildMenuForOlderTypes(const MenuItemSwitch& item);

// The set of AmplifierType (1 to 15); other types are left as they are. True when a set ran.
bool ApplyOlderMenuSet(const MenuItemSwitch& item);
// The same on the main window's menu.
bool ApplyOlderMenuSet(mdimain_frm& window);

}  // namespace twr::mainwin
