#include "tuning/wiring.h"

#include "app/hooks.h"
#include "monitor/hooks.h"
#include "params/hooks.h"
#include "tuning/gui/sim_level_picture.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"

namespace twr::tuning {

void Wire() {
    app::Hooks().resetWindowState.Add([](bool) { TuningWindowMode = 0; });
    params::Hooks().loadSimLevelPicture = [] { LoadSimLevelPicture(); };
    monitor::Hooks().fitTuningWindow = [](forms::Form& window) { FitTuningWindow(window); };
    Hooks().showSubWindow = [](const std::string& name) { ShowSubWindow(name); };
}

}  // namespace twr::tuning
