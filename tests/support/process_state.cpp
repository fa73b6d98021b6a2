#include "support/process_state.h"

#include "app/folder_state.h"
#include "comm/wiring.h"
#include "graph/folder_state.h"
#include "outside/kinemath/kinemath_client.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "params/folder_state.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"
#include "project/folder_state.h"
#include "testrun/folder_state.h"
#include "tuning/folder_state.h"
#ifdef TWR_HAVE_GUI_FOLDERS
#include "mainwin/folder_state.h"
#include "platform/forms/form.h"
#include "program/folder_state.h"
#endif

namespace twr::test {
namespace {

// The platform folder: open files, the text conversions, the windows and the registry store.
void ResetPlatformState() {
#ifdef TWR_HAVE_GUI_FOLDERS
    forms::ResetForms();
#endif
    vb::ResetFileState();
    text::ResetCodePageState();
    text::ResetDecimalSymbolState();
    reg::CloseStore();
}

// The outside folder: the kinematics library is unloaded; every server object of the process
// reaches the one simulated amplifier, so any new one resets it.
HRESULT ResetOutsideState() {
    kinemath::ResetKinemath();
    com::ComPtr<svcomm::ISvSimControl> control;
    if (FAILED(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER, svcomm::ISvSimControl::kIid,
                                control.OutVoid()))) {
        return S_FALSE;
    }
    return control->ResetAmplifier();
}

}  // namespace

HRESULT ResetProcessState() {
    // The order of TWR_FOLDERS in the top CMakeLists.txt.
    ResetPlatformState();
    const HRESULT amplifier = ResetOutsideState();
    app::ResetFolderState();
    comm::ResetCommState();
    params::ResetFolderState();
    project::ResetFolderState();
    graph::ResetFolderState();
    testrun::ResetFolderState();
    tuning::ResetFolderState();
#ifdef TWR_HAVE_GUI_FOLDERS
    mainwin::ResetFolderState();
    program::ResetFolderState();
#endif
    return amplifier;
}

}  // namespace twr::test
