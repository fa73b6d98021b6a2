// CTlSubFunction: the services engineering tools need beside communication, without a PLC: device
// kind and range checks for a CPU type, the instruction list and the check of instruction codes,
// and the conversions between CAD data and the common program layout, all through a code converter
// of its own that ChangeInit makes and opens (0x10000002 before a successful one); and the data
// files of the ladder software's projects, kept in the project database in that software's layout
// and converted from and to the common layout by a converter made for each call, with the project
// files that software needs written into a new project (ladder_project_files.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "plc_middleware/converter_binding.h"
#include "plc_middleware/db_binders.h"
#include "plc_middleware/device_range_table.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

// The sub-function chain's methods, all built. Its method names are shared with other classes
// (ChangeInit, SetVersion), so the class declares them by a list of its own.
#define TL_SUB_FUNCTION_BUILT_ChangeInit ~, 1
#define TL_SUB_FUNCTION_BUILT_CheckDeviceKind ~, 1
#define TL_SUB_FUNCTION_BUILT_CheckEDeviceKind ~, 1
#define TL_SUB_FUNCTION_BUILT_CheckDeviceRange ~, 1
#define TL_SUB_FUNCTION_BUILT_CheckEDeviceRange ~, 1
#define TL_SUB_FUNCTION_BUILT_ReadDeviceRange ~, 1
#define TL_SUB_FUNCTION_BUILT_FindInstructionList ~, 1
#define TL_SUB_FUNCTION_BUILT_CheckInstructionCode ~, 1
#define TL_SUB_FUNCTION_BUILT_ChangeCADToCommonData ~, 1
#define TL_SUB_FUNCTION_BUILT_ChangeCommonToCADData ~, 1
#define TL_SUB_FUNCTION_BUILT_SetVersion ~, 1
#define TL_SUB_FUNCTION_BUILT_ReadBackyardProject ~, 1
#define TL_SUB_FUNCTION_BUILT_ReadBackyardData ~, 1
#define TL_SUB_FUNCTION_BUILT_WriteBackyardData ~, 1
#define TL_SUB_FUNCTION_METHOD(name, params) \
    TESSELPC_CAT(TESSELPC_CHOOSE_, TESSELPC_PROBE_(TL_SUB_FUNCTION_BUILT_##name))(name, params)
#define TL_SUB_FUNCTION_METHODS_OF(Interface) Interface##_METHODS(TL_SUB_FUNCTION_METHOD)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class CTlSubFunction final : public com::ObjectBase, public ICTlSubFunction2 {
public:
    explicit CTlSubFunction(IUnknown* outer);
    ~CTlSubFunction() override;
    TESSELPC_OUTER_IUNKNOWN
    ICTlSubFunction_VERSIONS(TL_SUB_FUNCTION_METHODS_OF)

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    void DropConverter();
    void DropVersions();
    void* RangeTable() const { return const_cast<BYTE*>(ranges_.Block()); }

    // The project files of a new project (after its data went in): 0, or the code of the writer.
    std::int32_t WriteProjectFiles(LONG type, const std::string& folder, const std::string& project,
                                   const unsigned char* header);

    std::unique_ptr<ConverterBinding> converter_;  // made by ChangeInit
    std::unique_ptr<ProjectDataBaseBinder> projects_;
    DeviceRangeTable ranges_;
    LONG cpuType_ = 0;                  // of the last successful ChangeInit
    std::int32_t* versions_ = nullptr;  // from the array allocator
    LONG versionCount_ = 0;
};

#pragma GCC diagnostic pop

}  // namespace twr::plcmw
