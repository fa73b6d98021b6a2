#include "support/process_state.h"

#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/state/state_resets.h"

namespace twr::test {
namespace {

// Every server object of the process reaches the one simulated amplifier, so any new one resets
// it.
HRESULT ResetSimulatedAmplifier() {
    com::ComPtr<svcomm::ISvSimControl> control;
    if (FAILED(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER, svcomm::ISvSimControl::kIid,
                                control.OutVoid()))) {
        return S_FALSE;
    }
    return control->ResetAmplifier();
}

}  // namespace

HRESULT ResetProcessState() {
    // The list runs in the order of TWR_FOLDERS in the top CMakeLists.txt: the platform and the
    // outside libraries, the simulated amplifier with them, then every folder and its windows.
    state::RunStateResets(0, state::kRankApp);
    const HRESULT amplifier = ResetSimulatedAmplifier();
    state::RunStateResets(state::kRankApp);
    return amplifier;
}

}  // namespace twr::test
