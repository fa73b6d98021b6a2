// CTlDataBase: PLC project data kept on the PC in the project database, offered through the same
// program, parameter, comment, device memory, trace and file interfaces as the communication
// object, so that a client treats a project and a PLC alike. Every data method reads, writes,
// tests or deletes one named item of the open project ("<kind>!All!<file>"); what only a running
// PLC can do answers 0x10000001. The drive argument is ignored everywhere.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "plc_middleware/db_binders.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

// The built methods of the database object. Their names are shared with the communication object,
// which builds others of the same interfaces, so the class declares them by a list of its own.
#define TL_DATA_BASE_BUILT_Open ~, 1
#define TL_DATA_BASE_BUILT_Close ~, 1
#define TL_DATA_BASE_BUILT_ChangeProject ~, 1
#define TL_DATA_BASE_BUILT_GetProject ~, 1
#define TL_DATA_BASE_BUILT_DeleteProject ~, 1
#define TL_DATA_BASE_BUILT_CopyProject ~, 1
#define TL_DATA_BASE_BUILT_ProgramRead ~, 1
#define TL_DATA_BASE_BUILT_ProgramWrite ~, 1
#define TL_DATA_BASE_BUILT_ProgramSearch ~, 1
#define TL_DATA_BASE_BUILT_ParameterRead ~, 1
#define TL_DATA_BASE_BUILT_ParameterWrite ~, 1
#define TL_DATA_BASE_BUILT_BoardParameterRead ~, 1
#define TL_DATA_BASE_BUILT_BoardParameterWrite ~, 1
#define TL_DATA_BASE_BUILT_ParameterSearch ~, 1
#define TL_DATA_BASE_BUILT_BoardParameterSearch ~, 1
#define TL_DATA_BASE_BUILT_CommentRead ~, 1
#define TL_DATA_BASE_BUILT_CommentWrite ~, 1
#define TL_DATA_BASE_BUILT_CommentSearch ~, 1
#define TL_DATA_BASE_BUILT_DeviceMemoryRead ~, 1
#define TL_DATA_BASE_BUILT_DeviceMemoryWrite ~, 1
#define TL_DATA_BASE_BUILT_DeviceInitialRead ~, 1
#define TL_DATA_BASE_BUILT_DeviceInitialWrite ~, 1
#define TL_DATA_BASE_BUILT_DeviceMemorySearch ~, 1
#define TL_DATA_BASE_BUILT_SamplingTraceConditionRead ~, 1
#define TL_DATA_BASE_BUILT_SamplingTraceConditionWrite ~, 1
#define TL_DATA_BASE_BUILT_SamplingTraceSearch ~, 1
#define TL_DATA_BASE_BUILT_StatusLatchConditionRead ~, 1
#define TL_DATA_BASE_BUILT_StatusLatchConditionWrite ~, 1
#define TL_DATA_BASE_BUILT_StatusLatchSearch ~, 1
#define TL_DATA_BASE_BUILT_ProgramTraceConditionRead ~, 1
#define TL_DATA_BASE_BUILT_ProgramTraceConditionWrite ~, 1
#define TL_DATA_BASE_BUILT_ProgramTraceSearch ~, 1
#define TL_DATA_BASE_BUILT_SfcTraceConditionRead ~, 1
#define TL_DATA_BASE_BUILT_SfcTraceConditionWrite ~, 1
#define TL_DATA_BASE_BUILT_SfcTraceSearch ~, 1
#define TL_DATA_BASE_BUILT_TraceConditionRead ~, 1
#define TL_DATA_BASE_BUILT_TraceConditionWrite ~, 1
#define TL_DATA_BASE_BUILT_TraceSearch ~, 1
#define TL_DATA_BASE_BUILT_Dir ~, 1
#define TL_DATA_BASE_BUILT_FileRead ~, 1
#define TL_DATA_BASE_BUILT_FileWrite ~, 1
#define TL_DATA_BASE_BUILT_FileSearch ~, 1
#define TL_DATA_BASE_BUILT_Delete ~, 1
#define TL_DATA_BASE_BUILT_HeaderRead ~, 1
#define TL_DATA_BASE_BUILT_HeaderWrite ~, 1
#define TL_DATA_BASE_METHOD(name, params) \
    TESSELPC_CAT(TESSELPC_CHOOSE_, TESSELPC_PROBE_(TL_DATA_BASE_BUILT_##name))(name, params)
#define TL_DATA_BASE_METHODS_OF(Interface) Interface##_METHODS(TL_DATA_BASE_METHOD)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class CTlDataBase final : public com::ObjectBase,
                          public ICTlDataBase,
                          public ICTlProgram,
                          public ICTlParameter,
                          public ICTlComment,
                          public ICTlDeviceMemory,
                          public ICTlSamplingTrace,
                          public ICTlStatusLatch,
                          public ICTlProgramTrace,
                          public ICTlSfcTrace,
                          public ICTlTrace,
                          public ICTlFile {
public:
    explicit CTlDataBase(IUnknown* outer);
    ~CTlDataBase() override;
    TESSELPC_OUTER_IUNKNOWN
    TL_DATA_BASE_METHODS_OF(ICTlDataBase)
    TL_DATA_BASE_METHODS_OF(ICTlProgram)
    TL_DATA_BASE_METHODS_OF(ICTlParameter)
    TL_DATA_BASE_METHODS_OF(ICTlComment)
    TL_DATA_BASE_METHODS_OF(ICTlDeviceMemory)
    TL_DATA_BASE_METHODS_OF(ICTlSamplingTrace)
    TL_DATA_BASE_METHODS_OF(ICTlStatusLatch)
    TL_DATA_BASE_METHODS_OF(ICTlProgramTrace)
    TL_DATA_BASE_METHODS_OF(ICTlSfcTrace)
    TL_DATA_BASE_METHODS_OF(ICTlTrace)
    TL_DATA_BASE_METHODS_OF(ICTlFile)

protected:
    IUnknown* FindInterface(REFIID riid) override;

private:
    // The item operations of one data kind (the low 16 bits of `kind`) and one file.
    HRESULT ReadItem(LONG kind, const char* part, LPCWSTR file, LONG* size, BYTE** data, LONG* lplRetCode);
    HRESULT WriteItem(LONG kind, LPCWSTR file, LONG size, const BYTE* data, LONG* lplRetCode);
    HRESULT ReadCondition(LONG kind, LPCWSTR file, LONG* size, BYTE** data, LONG* lplRetCode);
    HRESULT WriteCondition(LONG kind, LPCWSTR file, LONG size, const BYTE* data, LONG* lplRetCode);
    HRESULT TestItem(LONG kind, LPCWSTR file, LONG* lplRetCode);
    HRESULT DeleteItem(LONG kind, LPCWSTR file, LONG* lplRetCode);
    // The checks every item operation makes first, and the item name: false with `hr` answered.
    bool ItemName(LONG kind, const char* part, LPCWSTR file, std::string& name, LONG* lplRetCode, HRESULT& hr);

    std::unique_ptr<ProjectDataBaseBinder> binder_;
    bool open_ = false;
    std::string folder_;  // of the open project, as Open was given it
    std::string project_;
};

#pragma GCC diagnostic pop

}  // namespace twr::plcmw
