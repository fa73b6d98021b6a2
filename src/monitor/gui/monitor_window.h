// The window pattern every window of the monitoring subsystem follows: the flags it keeps, its
// load (link-loss flag cleared, the common look, texts by block key, a failed load unloads at the
// first activation), the first activation done once (offline: "0221" and the window's dummy
// display; online: its polling timer), a tick that tests the link-loss flag first, a failure that
// the result checker reports sets it and unloads, every procedure's run-time errors reported with
// "0039", and the empty unload hook.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/wintypes.h"

namespace twr::vb {
struct VbError;
}
namespace twr::forms {
class Timer;
}

namespace twr::monitor {

class MonitorWindow : public forms::Form {
public:
    // The polling timer keeps the name `Timer1`: the graph window slows it while it records.
    std::unique_ptr<forms::Timer> Timer1;

    // The window's flags: the load failed (the next activation unloads), the first activation's
    // work is done, and the window is to close (a running loop stops at its next check).
    bool UnloadRequested = false;
    bool Activated = false;
    bool CloseRequested = false;
    std::vector<std::string> texts;  // the window's text block, element 1 first

protected:
    MonitorWindow(std::string name, std::string textKey, int textCount, std::int16_t lookSize);

    // Load: flags cleared, CommLost cleared, the common look, the texts; false (the window unloads
    // at its activation) when the texts could not be read.
    bool LoadPattern();
    // Activation: unloads a window whose load failed; true when this is the first activation and
    // its work is to be done now (the window then sets Activated).
    bool FirstActivation();
    // Start of a tick: unloads the window when another window lost the link; true to go on.
    bool TickMayRun();
    // An amplifier call's result: true when the caller may go on; otherwise the result checker
    // reported the failure (its message shown).
    static bool Checked(LONG code);
    // A failure in a tick: CommLost set (every other window closes at its next tick) and unload.
    void LoseLink();
    // A run-time error trapped in a procedure: "0039" with its text.
    static void Trap(const vb::VbError& error);
    // Unload: polling stops, a running loop ends at its next check, the empty unload hook.
    void UnloadPattern();

    void StartTimer(int milliseconds);
    void StopTimer();

private:
    std::string textKey_;
    std::int16_t lookSize_;
};

}  // namespace twr::monitor
