// Entry points of the shared library TesselPc, and the module's start and exit at its load and
// unload.
#include "platform/com/server.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/state/state_resets.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/tesselpc_server.h"

using namespace twr::plcmw;

namespace {

std::string ThisModulePath() { return twr::com::ModulePath(reinterpret_cast<const void*>(&ThisModulePath)); }

// Module start at the library's load (the communication library binding and the module's own
// state; the class table is data), module exit at its unload (the helper-process handles closed,
// the binding deleted, the library staying loaded; this library's own connection to the registry
// closed, and its own process layer's reaper thread ended and its record freed, which its objects
// opened). Defined after the module state's declarations, so it is initialised after them.
struct ModuleLifetime {
    ModuleLifetime() { ModuleStart(); }
    ~ModuleLifetime() {
        ModuleExit();
        twr::reg::CloseStore();
        twr::process::ReleaseUnusedProcessState();
    }
} moduleLifetime;

// The state resets that the library's folders added to the process's list as it was loaded leave
// the list again as the library is unloaded.
struct StateResetRemoval {
    ~StateResetRemoval() { twr::state::RemoveStateResetsOf(reinterpret_cast<const void*>(&ThisModulePath)); }
} stateResetRemoval;

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return TesselPcGetClassObject(rclsid, riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() { return TesselPcModule().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() { return TesselPcRegister(ThisModulePath()); }

extern "C" HRESULT DllUnregisterServer() { return TesselPcUnregister(ThisModulePath()); }
