#include "app/wiring.h"

#include <functional>
#include <memory>

#include "app/gui/notice_windows.h"
#include "app/gui/printer_choice.h"
#include "app/gui/setup_frm.h"
#include "app/hooks.h"
#include "platform/forms/form.h"

namespace twr::app {

void Wire() {
    forms::RegisterFormType("RebMes_frm", [] { return std::make_unique<RebMes_frm>(); });
    forms::RegisterFormType("RDmsg_frm", [] { return std::make_unique<RDmsg_frm>(); });
    forms::RegisterFormType("cmddialo_frm", [] { return std::make_unique<cmddialo_frm>(); });
    auto& hooks = Hooks();
    hooks.showSplash = [] { ShowSplash(); };
    hooks.timedWait = [](double seconds, const std::function<bool()>& done) { return TimedWait(seconds, done); };
    hooks.processEvents = [] { forms::DoEvents(); };
}

}  // namespace twr::app
