// What the tuning routines reach of the windows above this library: this folder's own window
// library and the analyzer window. Each higher Wire() fills its part; an empty hook writes a log
// line and the caller goes on as noted. tuning::ResetFolderState clears them all.
#pragma once
#include <functional>
#include <string>

namespace twr::tuning {

class HgfAnalyzerWindow;

struct Hooks {
    // Shows the named sub-window modeless and gives it the focus (the verification result).
    std::function<void(const std::string&)> showSubWindow;
    // The loaded analyzer window as the machine-analyzer file readers set it, or nullptr when it
    // is not loaded (it is never created for a file). Empty: no window.
    std::function<HgfAnalyzerWindow*()> analyzerFileWindow;
};
Hooks& Hooks();

}  // namespace twr::tuning
