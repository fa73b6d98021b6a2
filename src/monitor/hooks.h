// What the monitoring folder reaches of higher folders: the check of the advanced gain search
// family's windows, and the placing of a window under the tuning window. Each higher folder's
// Wire() fills its part; a hook left empty writes one log line naming itself when it is called,
// and the caller goes on as noted. ResetFolderState clears every member.
#pragma once
#include <cstdint>
#include <functional>

namespace twr::forms {
class Form;
}  // namespace twr::forms

namespace twr::monitor {

struct Hooks {
    // IsHeaFormOpen(kind, answer): answer -1 when the window of that kind is loaded (0 the
    // machine analyzer window, 1 the graph window, 10 the advanced gain-search window), else 0.
    // Empty: for the alarm-time waveform the window counts as open, so it sends nothing; the gain
    // search's first page reports a run-time error and counts it as not open.
    std::function<void(std::int16_t, std::int16_t&)> isHeaFormOpen;
    // FitTuningWindow(window): places the window at the left edge just below the tuning window.
    // Empty: the window stays where it is (the multi-axis monitor's selection window is centred).
    std::function<void(forms::Form&)> fitTuningWindow;
};
Hooks& Hooks();

}  // namespace twr::monitor
