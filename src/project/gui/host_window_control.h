// Every window of the program disabled while the host engineering tool asks for it (host command
// 7) and enabled again afterwards (command 8), restoring exactly what was changed. GUI thread
// only.
#pragma once
#include <cstdint>

class QWidget;

namespace twr::forms {
class Form;
}

namespace twr::project {

// 1 between DisableAllWindows and EnableAllWindows.
extern bool WindowsDisabled;

// Disables every loaded window that is enabled; for a window that is already disabled, the
// visible, enabled top-level window it owns (when there is one) is disabled instead. Nothing
// while WindowsDisabled is set. The windows are remembered themselves, so windows opened or closed
// before EnableAllWindows change nothing of what is restored.
void DisableAllWindows();
// Enables again exactly what DisableAllWindows disabled (windows closed since are passed over).
void EnableAllWindows();
// The visible, enabled top-level window whose parent chain reaches owner's window: the window of
// the chain just below the owner. nullptr when there is none.
QWidget* FindOwnedWindow(const forms::Form& owner);

void ResetHostWindowControl();

}  // namespace twr::project
