// The File menu's state: the kind of the active child window that the last File-menu click
// found, and the filter and default extension it prepared for the next Open or Save dialog (the
// accepted extensions are project::DialogExtensionList). GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::mainwin {

// 0 none; 2 parameter window, 5 program operation, 6 alarm-time monitor, 9 machine analyzer,
// 11 waveform graph, 12 machine simulator, 13 simulator input, 14 simulation graph, 16 I/O
// device windows, 17 point table, 18 program data, 20 FFT graph, 82 advanced gain search wizard,
// 101 gain search result, 111 torque characteristic graph.
extern std::int16_t WindowKind;
extern std::string DialogFilter;
extern std::string DialogDefaultExt;

// Sets WindowKind (and, for the windows that have files, DialogFilter, DialogDefaultExt and
// DialogExtensionList) from the active child window's name; `item` is the File-menu item
// clicked (6 Open file, 7 Save file), which some windows offer different files for.
void ClassifyActiveWindow(const std::string& activeWindow, int item);

// Unless ParamDataLoaded is set, disables the File-menu items Save file and Print.
void DisableIndexedMenus();

void ResetFileMenu();

}  // namespace twr::mainwin
