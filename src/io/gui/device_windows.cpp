#include "io/gui/device_windows.h"

#include <QWidget>

#include "app/message_service.h"
#include "io/device_setting.h"
#include "platform/forms/form.h"
#include "project/project_state.h"

namespace twr::io {

namespace {
// OK and Cancel with the information icon, Cancel the default button.
constexpr std::int16_t kStyleCloseQuestion = 321;
}  // namespace

void ConfirmCloseDeviceWindows(forms::Form& window, std::int16_t& allow) {
    allow = 0;
    if (DevQueryCnt != 1 || project::ClosingWindows) {
        allow = -1;
        return;
    }
    if (app::ShowMessage("0181", "", kStyleCloseQuestion, 0) != app::kButtonOk) return;
    for (const char* name : {kDeviceListWindow, kDeviceSettingWindow, kDeviceCheckWindow}) {
        forms::Form* other = forms::FindLoadedForm(name);
        if (other && other != &window && !other->IsUnloading()) other->Unload();
    }
    allow = -1;
    if (forms::Form* main = forms::FindLoadedForm("mdimain_frm")) main->Window()->activateWindow();
}

}  // namespace twr::io
