// The menu set of the selected amplifier, the main-window caption, and the menu locks that
// feature windows take while they are open. GUI thread only; everything acts on the loaded main
// window and does nothing without it.
#pragma once
#include <cstdint>
#include <string>

namespace twr::mainwin {

class mdimain_frm;

// Values the caption composition derives for other windows (it also writes app::StationChar and
// app::SelectedStationNumber).
extern std::int16_t MultiDropStation;          // the station for types 12 and 13, else 0

// Enables (flag -1) or disables (flag 0) the main-menu items of one feature code (1 to 13).
// The lock codes 2 to 6 and 13 change an item only when it is not yet as asked and then write
// the state they found into `previous` (-1 when an enabled item was switched off), so the
// window that really switched the item off is the one that switches it back on. Other codes
// never touch `previous`. A missing menu item raises VbError to the caller.
void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous);
void SetMainMenuEnabled(mdimain_frm& window, std::int16_t code, std::int16_t flag, std::int16_t& previous);

// The enabled states of menus, items and toolbar buttons for amplifier types 20 to 25 from the
// type, its sub-kind, the extension unit and the host-start mode. Errors show "0039".
void BuildMainMenu();
void BuildMainMenu(mdimain_frm& window);

// Composes the main window's caption from the settings and the system table files and applies
// the menu set of the selected amplifier type. In host-start modes 1 and 2 it also sets
// app::HostRouteText and comm::CurrentKindTypeText, and the caption is the host caption. A
// missing comdisp.dat (or stadisp.dat when the station is shown) raises VbError to the caller.
void ApplySystemToMainWindow();
void ApplySystemToMainWindow(mdimain_frm& window);

// The caption alone, as ApplySystemToMainWindow composes it (also sets the derived values).
std::string ComposeMainCaption();

void ResetMenuSets();

}  // namespace twr::mainwin
