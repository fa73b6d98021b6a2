#include "app/wiring.h"

#include <functional>

#include "app/gui/setup_frm.h"
#include "app/hooks.h"
#include "platform/forms/form.h"

namespace twr::app {

void Wire() {
    auto& hooks = Hooks();
    hooks.showSplash = [] { ShowSplash(); };
    hooks.timedWait = [](double seconds, const std::function<bool()>& done) { return TimedWait(seconds, done); };
    hooks.processEvents = [] { forms::DoEvents(); };
}

}  // namespace twr::app
