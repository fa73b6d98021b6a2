// CTlSystem: what the installed middleware supports (the registry's lists of CPU types, units,
// packet types and protocols) and where it is installed; the run and stop of the PLC simulator
// for a CPU type with the shared-memory server it needs; and the small entry-list files its
// clients keep in the install folder (entry_list_file.h). Releasing the object stops what it
// started.
#pragma once
#include <cstdint>

#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

#define TL_SYSTEM_METHOD(name, params) HRESULT name params override;

class CTlSystem final : public com::ObjectBase, public ICTlSystem {
public:
    explicit CTlSystem(IUnknown* outer);
    ~CTlSystem() override;
    TESSELPC_OUTER_IUNKNOWN
    ICTlSystem_METHODS(TL_SYSTEM_METHOD)

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    bool simulatorRunning_ = false;
    bool serverStarted_ = false;
    std::int32_t simulatedCpuType_ = 0;
};

#undef TL_SYSTEM_METHOD

}  // namespace twr::plcmw
