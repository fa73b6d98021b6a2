// What the three device windows (the device list, the device setting and the device check
// window) share when one of them is closed: one question for all three.
#pragma once
#include <cstdint>

namespace twr::forms {
class Form;
}

namespace twr::io {

// The windows' names.
inline constexpr const char* kDeviceListWindow = "DidoDevLst_frm";
inline constexpr const char* kDeviceSettingWindow = "DidoDevSet_frm";
inline constexpr const char* kDeviceCheckWindow = "DidoDevChk_frm";

// Whether `window` may close. Without a question (allow set) while the close requests since the
// last question (DevQueryCnt) are not exactly 1, or while the program closes all its windows
// before a project or system change. Otherwise message "0181" (OK and Cancel, Cancel the
// default): OK unloads the other device windows that are loaded (the window itself goes on
// closing) and gives the main window the focus; Cancel leaves allow 0.
void ConfirmCloseDeviceWindows(forms::Form& window, std::int16_t& allow);

}  // namespace twr::io
