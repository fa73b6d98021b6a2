#include "comm/wiring.h"

#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_opening.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"

namespace twr::comm {

void WireStartupHooks() {
    // S_FALSE when the thread had started COM already; both are fine.
    CoInitialize(nullptr);
    auto& hooks = app::Hooks();
    hooks.openLinks = [] { return OpenLinksAtStartup(); };
    hooks.selectCurrentConnection = [] { SelectCurrentConnection(); };
}

void ResetCommState() {
    ResetCommObjects();
    ResetResultChecker();
    ResetLinkOpening();
    ResetParamIo();
}

}  // namespace twr::comm
