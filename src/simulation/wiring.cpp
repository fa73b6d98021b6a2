#include "simulation/wiring.h"

#include "params/hooks.h"
#include "platform/forms/controls.h"
#include "simulation/gui/msimu_frm.h"

namespace twr::simulation {

void Wire() {
    RegisterWindows();
    // A parameter file's gains go into the simulator's boxes.
    params::Hooks().setGainText = [](int k, const std::string& value) {
        auto* window = dynamic_cast<msimu_frm*>(forms::FindLoadedForm("msimu_frm"));
        if (!window || k < 0 || k > 3) return;
        window->Text1[static_cast<std::size_t>(k)]->SetText(value);
    };
}

}  // namespace twr::simulation
