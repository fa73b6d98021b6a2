// CTlCompiler: the compiler library's services for a client: compiling PLC program units in a
// compile session, linking them and reading the linked P-code, the compiler's state saved and
// loaded, and addresses converted and checked between IEC notation and device notation. Three flags
// order the calls (initialised by ChangeInit, compiling from CompileStart to CompileEnd, converter
// by InitializeAddressConverter); each method hands its arguments to the library entry of its name.
#pragma once
#include <memory>

#include "plc_middleware/db_binders.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

class CTlCompiler final : public com::ObjectBase, public ICTlCompiler {
public:
    explicit CTlCompiler(IUnknown* outer);
    ~CTlCompiler() override;
    TESSELPC_OUTER_IUNKNOWN
#define TL_COMPILER_DECLARE(name, params) HRESULT name params override;
    ICTlCompiler_METHODS(TL_COMPILER_DECLARE)
#undef TL_COMPILER_DECLARE

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    std::unique_ptr<CompilerBinder> binder_;
    bool initialised_ = false;
    bool compiling_ = false;
    bool converter_ = false;
};

}  // namespace twr::plcmw
