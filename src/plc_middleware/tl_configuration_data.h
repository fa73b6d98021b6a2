// CTlConfigurationData: a client's query of the product catalogue through the product database:
// open it for a language, maker and unit class, extract a selection (its field names and types
// handed out), sort it, and read its records one by one as arrays of VARIANTs that the client then
// owns. Each object has a library instance of its own; without the library every method answers
// 0x03000004.
#pragma once
#include <cstdint>
#include <memory>

#include "plc_middleware/db_binders.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

// The configuration data interface shares method names (Open, Close) with the communication and
// monitoring objects: this class declares its five methods by a list of its own.
#define TL_CONFIGURATION_BUILT_Open ~, 1
#define TL_CONFIGURATION_BUILT_Close ~, 1
#define TL_CONFIGURATION_BUILT_Extract ~, 1
#define TL_CONFIGURATION_BUILT_Sort ~, 1
#define TL_CONFIGURATION_BUILT_GetData ~, 1
#define TL_CONFIGURATION_METHOD(name, params) \
    TESSELPC_CAT(TESSELPC_CHOOSE_, TESSELPC_PROBE_(TL_CONFIGURATION_BUILT_##name))(name, params)

class CTlConfigurationData final : public com::ObjectBase, public ICTlConfigurationData {
public:
    explicit CTlConfigurationData(IUnknown* outer);
    ~CTlConfigurationData() override;
    TESSELPC_OUTER_IUNKNOWN
    ICTlConfigurationData_METHODS(TL_CONFIGURATION_METHOD)

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    std::unique_ptr<ProductDataBaseBinder> binder_;
    bool recordsRead_ = false;  // the next GetData reads the next record, not the first
    LONG fieldCount_ = 0;       // of the last selection: the values the library writes per record
};

}  // namespace twr::plcmw
