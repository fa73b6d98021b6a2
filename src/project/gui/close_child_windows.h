// Closing the feature windows before a project or system change. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::project {

// Closes every window but the main window, its hidden helper windows (commun_frm, cmddialo_frm),
// the notice window RebMes_frm and, in mode 1, the system settings window sysset_frm. Refuses
// with "9603" while the parameter window or the multi-axis parameter window writes all
// parameters. Mode 1 asks "0165" first and refuses on Cancel; another mode maximises a minimised
// main window and shows the notice window RebMes_frm (when there is one) instead. Sets
// ChildWindowsClosed once it goes ahead. Result 0 when every collected window closed, 1
// when refused, cancelled, or a window stayed open.
std::int16_t CloseChildWindows(std::int16_t mode);

}  // namespace twr::project
