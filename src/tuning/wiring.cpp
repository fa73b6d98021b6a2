#include "tuning/wiring.h"

#include "app/hooks.h"
#include "params/hooks.h"
#include "tuning/gui/sim_level_picture.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

void Wire() {
    app::Hooks().resetWindowState.Add([](bool) { TuningWindowMode = 0; });
    params::Hooks().loadSimLevelPicture = [] { LoadSimLevelPicture(); };
}

}  // namespace twr::tuning
