// Checks of the tuning and gain-search family that look at the loaded windows before the menus
// open another one. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::tuning {

// True when a program-operation, program-edit or automatic-operation window is loaded.
bool IsOperationWindowOpen();

// Kind 3 (the machine analyzer): false after message "0336" while the robust-compensation graph
// is loaded, or the robust-compensation window is loaded with its first option chosen; true
// otherwise (and for other kinds).
bool ChkAnalyzerWindowBusy(std::int16_t kind);

}  // namespace twr::tuning
