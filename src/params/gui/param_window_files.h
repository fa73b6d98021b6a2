// The parameter window's document for the main window's File menu: opening and saving parameter
// files and printing the parameter list (window kind 2), and the simulation window's gains from
// a parameter file as the simulation-settings reader fills them.
#pragma once
#include <cstdint>

namespace twr::params {

constexpr std::int16_t kParamWindowKind = 2;

// Registers the parameter window's file operations with the File menu and the simulation
// window's text boxes with the simulation-settings reader.
void RegisterParamWindowFiles();

}  // namespace twr::params
