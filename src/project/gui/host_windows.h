// Disabling and enabling every window of the program for the host tool. GUI thread only.
#pragma once

namespace twr::project {

// Disables each loaded window and each visible top-level window that is enabled, and remembers
// exactly those.
void DisableAllWindows();
// Enables again exactly the windows DisableAllWindows disabled (those still there).
void EnableAllWindows();

}  // namespace twr::project
