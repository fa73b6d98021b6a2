#include "io/wiring.h"

#include <memory>

#include "app/window_files.h"
#include "io/gui/device_windows.h"
#include "io/gui/didodevchk_frm.h"
#include "io/gui/didodevlst_frm.h"
#include "io/gui/didodevset_frm.h"
#include "io/gui/didodsp_frm.h"
#include "io/gui/didofunc_frm.h"
#include "io/gui/didooption_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "project/device_file.h"
#include "project/hooks.h"

namespace twr::io {

namespace {
DidoDevSet_frm* WiringSettingWindow() {
    return dynamic_cast<DidoDevSet_frm*>(forms::FindLoadedForm(kDeviceSettingWindow));
}
// File > Print of the device windows: the check layout from the check window, the setting layout
// from the setting and the list window. The Open and Save registered before are kept.
void RegisterDeviceWindowPrint() {
    app::WindowFileOperations operations;
    if (const app::WindowFileOperations* existing = app::FindWindowFileOperations(project::kDeviceWindowKind))
        operations = *existing;
    operations.print = [] {
        forms::Form* active = forms::ActiveForm();
        if (active && active->Name() == kDeviceCheckWindow) {
            if (auto* check = dynamic_cast<DidoDevChk_frm*>(active)) return check->DioChkPrint();
        }
        DidoDevSet_frm* board = WiringSettingWindow();
        if (!board) vb::RaiseVbError(vb::VbErrObjectNotSet);
        board->DioDevPrint();
    };
    app::RegisterWindowFileOperations(project::kDeviceWindowKind, std::move(operations));
}
}  // namespace

void Wire() {
    RegisterDeviceWindowPrint();
    forms::RegisterFormType(kDeviceSettingWindow, [] { return std::make_unique<DidoDevSet_frm>(); });
    forms::RegisterFormType(kDeviceListWindow, [] { return std::make_unique<DidoDevLst_frm>(); });
    forms::RegisterFormType(kDeviceCheckWindow, [] { return std::make_unique<DidoDevChk_frm>(); });
    forms::RegisterFormType(kFunctionDisplayWindow, [] { return std::make_unique<DidoFunc_frm>(); });
    forms::RegisterFormType(kUnitDisplayWindow, [] { return std::make_unique<DidoOption_frm>(); });
    forms::RegisterFormType(kOptionCardDisplayWindow, [] { return std::make_unique<didodsp_frm>(); });
    project::Hooks().fileLabelCaption = []() -> std::string {
        DidoDevSet_frm* w = WiringSettingWindow();
        return w ? w->Label16->Caption() : std::string();
    };
    project::Hooks().setFileLabelCaption = [](const std::string& caption) {
        if (DidoDevSet_frm* w = WiringSettingWindow()) w->Label16->SetCaption(caption);
    };
    // A device file was loaded into the device-setting table: the board shows it, opened first
    // when it is not; the list loads again in place, and the check window redraws when it is the
    // active window.
    project::Hooks().refreshDeviceWindows = [] {
        if (auto* w = dynamic_cast<DidoDevSet_frm*>(forms::FormInstance(kDeviceSettingWindow))) w->Reload();
        if (auto* l = dynamic_cast<DidoDevLst_frm*>(forms::FindLoadedForm(kDeviceListWindow))) l->Reload();
        if (auto* c = dynamic_cast<DidoDevChk_frm*>(forms::ActiveForm()); c && c->Name() == kDeviceCheckWindow)
            c->Refresh();
    };
}

}  // namespace twr::io
