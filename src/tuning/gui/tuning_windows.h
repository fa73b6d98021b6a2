// The tuning routines that open, place, focus and close windows: the openers of the tuning
// sub-windows (by name, through the window factory; a window already open is only brought
// forward), the load inertia ratio box, the offline display of the tuning windows, the placing of
// a sub-window under its tuning window, and the closing of the sub-windows. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace twr::forms {
class Form;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

// Shows the window modeless and gives it the focus.
void ShowSubWindow(const std::string& name);

// Each checks the link first (the servo-on state; a failure is reported and nothing is shown).
// The write window and the read-back monitor may close themselves while loading: false then.
bool OpenTuningWriteWindow();
bool OpenParamMonitorWindow();
bool OpenGainSwitchWindow();
bool OpenVibrationWindow();  // message "0253" before the window
bool OpenNotchFilterWindow();
bool OpenOvershootWindow();
// Reads the control mode (no link check) and shows the position and/or speed command filter
// window its digit calls for.
bool OpenCommandFilterWindow();

// The tuning window's load inertia ratio box: checks, keeps (and in continuous-write mode writes)
// the text; a refused text is selected and keeps the focus.
bool WriteInertiaRatio(forms::TextBox& box);
// Runs `action` once the focus that left the box has gone to another window (not a message box
// over this one). The tuning windows then show again in the box the value they hold: an entry
// left for another window is neither checked nor taken.
void WhenLeftForAnotherWindow(forms::Form& window, forms::TextBox& box, std::function<void()> action);

// Every open tuning window shows its offline display.
void ShowTuningWindowsOffline();

// Places the window at the left edge just below the tuning window, or higher when its bottom
// would leave the main window's client area.
void FitTuningWindow(forms::Form& window);

// The notch-filter detail dialog's instance, made without loading it.
inline constexpr const char* kNotchDetailFormName = "TunFltrMnDtl_frm";
void CreateNotchDetailForm();
// The instance, or nullptr when none was made (or no such window is registered).
forms::Form* NotchDetailForm();

// Unloads every tuning sub-window that is open, in a fixed order.
void UnloadTuningSubWindows();

// After a failed continuous write (continuousWrite 1, writeFailed -1): the focus goes to the
// named control (index -1: not in an array), which makes the input box lose it; the box's
// lost-focus handler then closes the dialog.
void FocusAfterFailedWrite(forms::Form& dialog, const std::string& controlName, std::int16_t index,
                           std::int16_t continuousWrite, std::int16_t writeFailed);
void CloseAfterFailedWrite(forms::Form& dialog, std::int16_t continuousWrite, std::int16_t& writeFailed);

}  // namespace twr::tuning
