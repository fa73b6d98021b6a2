// Checks of the tuning and gain-search family that look at the loaded windows before the menus
// open another one. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::tuning {

// True when a program-operation, program-edit or automatic-operation window is loaded.
bool IsOperationWindowOpen();

// Whether a loaded window excludes the one about to open. Kinds 1 (a robust-compensation mode
// change) and 2 (the robust-compensation window): refused while the machine analyzer is loaded,
// kind 2 only while the robust window's saved mode selection is 0 ("0335"). Kind 3 (the machine
// analyzer): refused while the robust-compensation graph is loaded, or the robust-compensation
// window is loaded with its first option chosen ("0336"). -1 free (also for other kinds); 0
// refused after the message.
std::int16_t ChkAnalyzerWindowBusy(std::int16_t kind);

}  // namespace twr::tuning
