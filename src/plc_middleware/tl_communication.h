// CTlCommunication: one connection from the PC to one PLC. It owns one instance of the
// communication library and one code-converter binding, opens and closes the connection on that
// instance and forwards its methods to the library's entries. Construction never fails towards
// the creator: an object whose library or converter could not be had is "not ready" and answers
// Open and SimpleOpen with 0x10000002 and the other connection methods with 0x10000012.
//
// The telephone password is held in memory only (never logged or written anywhere) and wiped
// when the object goes; the host text built from it is wiped after every library Open.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "plc_middleware/converter_binding.h"
#include "plc_middleware/device_range_table.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "plc_middleware/tesselpc_stubs.h"
#include "plc_middleware/text_containers.h"
#include "plc_middleware/tl_operation_methods.h"
#include "plc_middleware/tl_periphery_methods.h"

namespace twr::plcmw {

com::Module& TesselPcModule();

// The built methods of the class (every other method of its interfaces is a stub).
#define TESSELPC_BUILT_Open ~, 1
#define TESSELPC_BUILT_SimpleOpen ~, 1
#define TESSELPC_BUILT_Close ~, 1
#define TESSELPC_BUILT_SetTELPassword ~, 1
#define TESSELPC_BUILT_SetupTEL ~, 1
#define TESSELPC_BUILT_GetTELStatus ~, 1
#define TESSELPC_BUILT_AdvanceDllLoad ~, 1
#define TESSELPC_BUILT_SetDeviceRangeTable ~, 1
#define TESSELPC_BUILT_GetDeviceRangeTable ~, 1
#define TESSELPC_BUILT_SetExtendTCDevice ~, 1
#define TESSELPC_BUILT_DataSendReceive ~, 1
#define TESSELPC_BUILT_DataSend ~, 1
#define TESSELPC_BUILT_DataReceive ~, 1
#define TESSELPC_BUILT_GetRetryCount ~, 1
#define TESSELPC_BUILT_ClearRetryCount ~, 1
#define TESSELPC_BUILT_RegistPassword ~, 1
#define TESSELPC_BUILT_SetCallBack ~, 1
#define TESSELPC_BUILT_StartPollingReceive ~, 1
#define TESSELPC_BUILT_CheckPollingReceive ~, 1
#define TESSELPC_BUILT_GetBaudrateStatus ~, 1
#define TESSELPC_BUILT_GetPortStatus ~, 1
#define TESSELPC_BUILT_SetWaitingCount ~, 1
#define TESSELPC_BUILT_RedundantAttributeSet ~, 1
#define TESSELPC_BUILT_CommunicationResultRead ~, 1
#define TESSELPC_BUILT_TransientPathChange ~, 1
#define TESSELPC_BUILT_TransientPathInformationRefresh ~, 1
#define TESSELPC_BUILT_TransientPathInformationSet ~, 1
#define TESSELPC_BUILT_TransientPathInformationGet ~, 1
#define TESSELPC_BUILT_LeapYearAdjust ~, 1
#define TESSELPC_BUILT_SetBackupFlag ~, 1
#define TESSELPC_BUILT_ParameterBlockRead ~, 1
#define TESSELPC_BUILT_DirectConnectionConfirmationKCnUDE ~, 1
#define TESSELPC_BUILT_SetCompulsionReconnectKCnUDE ~, 1
#define TESSELPC_BUILT_CpuListSearchOnEther ~, 1
#define TESSELPC_BUILT_RedundantAttributeSet2 ~, 1
#define TESSELPC_BUILT_SetIniCommTimeOutValue ~, 1
#define TESSELPC_BUILT_GetIniCommTimeOutValue ~, 1
#define TESSELPC_BUILT_GetDeviceAccessErrorOffset ~, 1
#define TESSELPC_BUILT_DeviceRandomRead ~, 1
#define TESSELPC_BUILT_DeviceRandomWrite ~, 1
#define TESSELPC_BUILT_DeviceBlockRead ~, 1
#define TESSELPC_BUILT_DeviceBlockWrite ~, 1
#define TESSELPC_BUILT_CheckDeviceSize ~, 1
#define TESSELPC_BUILT_AllClear ~, 1
#define TESSELPC_BUILT_MultiDeviceBlockRead ~, 1
#define TESSELPC_BUILT_MultiDeviceBlockWrite ~, 1
#define TESSELPC_BUILT_DeviceCheck ~, 1
#define TESSELPC_BUILT_GetAccessProcedureMaxCountFieldNet ~, 1
#define TESSELPC_BUILT_AccessProcedureExecuteFieldNet ~, 1
#define TESSELPC_BUILT_AccessProcedureResultReadFieldNet ~, 1
// The byte-level interfaces (tl_byte_access.cpp).
#define TESSELPC_BUILT_DeviceMemoryRead ~, 1
#define TESSELPC_BUILT_DeviceMemoryWrite ~, 1
#define TESSELPC_BUILT_DeviceInitialRead ~, 1
#define TESSELPC_BUILT_DeviceInitialWrite ~, 1
#define TESSELPC_BUILT_ZRRead ~, 1
#define TESSELPC_BUILT_ZRWrite ~, 1
#define TESSELPC_BUILT_DeviceMemorySearch ~, 1
#define TESSELPC_BUILT_CommentRead ~, 1
#define TESSELPC_BUILT_CommentWrite ~, 1
#define TESSELPC_BUILT_CommentSearch ~, 1
#define TESSELPC_BUILT_MemoryRead ~, 1
#define TESSELPC_BUILT_MemoryWrite ~, 1
#define TESSELPC_BUILT_WorkDeviceRead ~, 1
#define TESSELPC_BUILT_WorkDeviceWrite ~, 1
#define TESSELPC_BUILT_ReadMotion ~, 1
#define TESSELPC_BUILT_WriteMotion ~, 1
#define TESSELPC_BUILT_MotionDataSendReceive ~, 1
#define TESSELPC_BUILT_BufferMemoryRead ~, 1
#define TESSELPC_BUILT_BufferMemoryWrite ~, 1
#define TESSELPC_BUILT_CommandSendReceive ~, 1
// The program interfaces (tl_program.cpp).
#define TESSELPC_BUILT_GetProgramErrorOffset ~, 1
#define TESSELPC_BUILT_GetProgramSize ~, 1
#define TESSELPC_BUILT_GetRunProgramStepSize ~, 1
#define TESSELPC_BUILT_GetStepMemoryAddress ~, 1
#define TESSELPC_BUILT_ProgramRead ~, 1
#define TESSELPC_BUILT_ProgramWrite ~, 1
#define TESSELPC_BUILT_ProgramRunWrite ~, 1
#define TESSELPC_BUILT_ProgramRunWriteBlocks ~, 1
#define TESSELPC_BUILT_TCSetValueRead ~, 1
#define TESSELPC_BUILT_TCSetValueWrite ~, 1
#define TESSELPC_BUILT_TCSetValueRandomWrite ~, 1
#define TESSELPC_BUILT_SfcProgramRead ~, 1
#define TESSELPC_BUILT_SfcProgramWrite ~, 1
#define TESSELPC_BUILT_SfcProgramRunWrite ~, 1
#define TESSELPC_BUILT_MiconProgramRead ~, 1
#define TESSELPC_BUILT_MiconProgramWrite ~, 1
#define TESSELPC_BUILT_MiconProgramRunWrite ~, 1
#define TESSELPC_BUILT_ProgramSearch ~, 1
#define TESSELPC_BUILT_ProgramWriteSignal ~, 1
#define TESSELPC_BUILT_ProgramRunWriteSignal ~, 1
#define TESSELPC_BUILT_SfcProgramRunWriteExSignal ~, 1
#define TESSELPC_BUILT_ProgramBlockRunWriteSignal ~, 1
#define TESSELPC_BUILT_SetVersion ~, 1
// The file interfaces (tl_file.cpp).
#define TESSELPC_BUILT_Dir ~, 1
#define TESSELPC_BUILT_FileRead ~, 1
#define TESSELPC_BUILT_FileWrite ~, 1
#define TESSELPC_BUILT_Format ~, 1
#define TESSELPC_BUILT_Copy ~, 1
#define TESSELPC_BUILT_Delete ~, 1
#define TESSELPC_BUILT_FileSearch ~, 1
#define TESSELPC_BUILT_HeaderRead ~, 1
#define TESSELPC_BUILT_HeaderWrite ~, 1
#define TESSELPC_BUILT_ChangeAttribute ~, 1
#define TESSELPC_BUILT_GetDriveInformation ~, 1
#define TESSELPC_BUILT_BinaryRead ~, 1
#define TESSELPC_BUILT_BinaryWrite ~, 1
#define TESSELPC_BUILT_PartsRead ~, 1
#define TESSELPC_BUILT_PartsWrite ~, 1
#define TESSELPC_BUILT_Erase ~, 1
#define TESSELPC_BUILT_GetProgramInformation ~, 1
#define TESSELPC_BUILT_RedundantDriveCopy ~, 1
#define TESSELPC_BUILT_RedundantDriveCopyResultRead ~, 1
#define TESSELPC_BUILT_BackupData ~, 1
#define TESSELPC_BUILT_BackupDataResultRead ~, 1
#define TESSELPC_BUILT_DriveCapacityInformationGet ~, 1
#define TESSELPC_BUILT_FileListRead ~, 1
#define TESSELPC_BUILT_FileListRelease ~, 1
#define TESSELPC_BUILT_DirectoryMake ~, 1
#define TESSELPC_BUILT_DirectoryDelete ~, 1
#define TESSELPC_BUILT_DirectoryRemove ~, 1
#define TESSELPC_BUILT_DirectoryCopy ~, 1
#define TESSELPC_BUILT_DirectoryInformationChange2 ~, 1
#define TESSELPC_BUILT_CommonFooterRead ~, 1
#define TESSELPC_BUILT_DriveInformationLargeSizeRead ~, 1
#define TESSELPC_BUILT_BackupDataCancel ~, 1
// The parameter interface (tl_parameter.cpp).
#define TESSELPC_BUILT_ParameterRead ~, 1
#define TESSELPC_BUILT_ParameterWrite ~, 1
#define TESSELPC_BUILT_BoardParameterRead ~, 1
#define TESSELPC_BUILT_BoardParameterWrite ~, 1
#define TESSELPC_BUILT_GetParameterInformation ~, 1
#define TESSELPC_BUILT_GetParameterAddress ~, 1
#define TESSELPC_BUILT_GetBlockData ~, 1
#define TESSELPC_BUILT_ParameterSearch ~, 1
#define TESSELPC_BUILT_BoardParameterSearch ~, 1
// The trace and data-logging interfaces (tl_trace.cpp).
#define TESSELPC_BUILT_SamplingTraceConditionRead ~, 1
#define TESSELPC_BUILT_SamplingTraceConditionWrite ~, 1
#define TESSELPC_BUILT_SamplingTraceRegist ~, 1
#define TESSELPC_BUILT_SamplingTraceFree ~, 1
#define TESSELPC_BUILT_SamplingTraceRun ~, 1
#define TESSELPC_BUILT_SamplingTraceStop ~, 1
#define TESSELPC_BUILT_GetSamplingTraceStatus ~, 1
#define TESSELPC_BUILT_SamplingTraceSearch ~, 1
#define TESSELPC_BUILT_SamplingTraceResultRead ~, 1
#define TESSELPC_BUILT_SamplingTraceTriggerOn ~, 1
#define TESSELPC_BUILT_StatusLatchConditionRead ~, 1
#define TESSELPC_BUILT_StatusLatchConditionWrite ~, 1
#define TESSELPC_BUILT_StatusLatchRegist ~, 1
#define TESSELPC_BUILT_StatusLatchFree ~, 1
#define TESSELPC_BUILT_StatusLatchRun ~, 1
#define TESSELPC_BUILT_StatusLatchStop ~, 1
#define TESSELPC_BUILT_GetStatusLatchStatus ~, 1
#define TESSELPC_BUILT_StatusLatchSearch ~, 1
#define TESSELPC_BUILT_StatusLatchResultRead ~, 1
#define TESSELPC_BUILT_StatusLatchTriggerOn ~, 1
#define TESSELPC_BUILT_ProgramTraceConditionRead ~, 1
#define TESSELPC_BUILT_ProgramTraceConditionWrite ~, 1
#define TESSELPC_BUILT_ProgramTraceRegist ~, 1
#define TESSELPC_BUILT_ProgramTraceFree ~, 1
#define TESSELPC_BUILT_ProgramTraceRun ~, 1
#define TESSELPC_BUILT_ProgramTraceStop ~, 1
#define TESSELPC_BUILT_GetProgramTraceStatus ~, 1
#define TESSELPC_BUILT_ProgramTraceSearch ~, 1
#define TESSELPC_BUILT_ProgramTraceResultRead ~, 1
#define TESSELPC_BUILT_ProgramTraceTriggerOn ~, 1
#define TESSELPC_BUILT_SfcTraceConditionRead ~, 1
#define TESSELPC_BUILT_SfcTraceConditionWrite ~, 1
#define TESSELPC_BUILT_SfcTraceRegist ~, 1
#define TESSELPC_BUILT_SfcTraceFree ~, 1
#define TESSELPC_BUILT_SfcTraceRun ~, 1
#define TESSELPC_BUILT_SfcTraceStop ~, 1
#define TESSELPC_BUILT_GetSfcTraceStatus ~, 1
#define TESSELPC_BUILT_SfcTraceSearch ~, 1
#define TESSELPC_BUILT_SfcTraceResultRead ~, 1
#define TESSELPC_BUILT_TraceConditionRead ~, 1
#define TESSELPC_BUILT_TraceConditionWrite ~, 1
#define TESSELPC_BUILT_TraceRegist ~, 1
#define TESSELPC_BUILT_TraceFree ~, 1
#define TESSELPC_BUILT_TraceRun ~, 1
#define TESSELPC_BUILT_TraceStop ~, 1
#define TESSELPC_BUILT_GetTraceStatus ~, 1
#define TESSELPC_BUILT_TraceSearch ~, 1
#define TESSELPC_BUILT_TraceResultRead ~, 1
#define TESSELPC_BUILT_TraceTriggerOn ~, 1
#define TESSELPC_BUILT_DataLoggingParameterWrite ~, 1
#define TESSELPC_BUILT_DataLoggingRegist ~, 1
#define TESSELPC_BUILT_DataLoggingRun ~, 1
#define TESSELPC_BUILT_DataLoggingTriggerOn ~, 1
#define TESSELPC_BUILT_DataLoggingStop ~, 1
#define TESSELPC_BUILT_DataLoggingFree ~, 1
#define TESSELPC_BUILT_DataLoggingFileRead ~, 1
#define TESSELPC_BUILT_DataLoggingParameterDelete ~, 1
// The CPU system interfaces (tl_cpu_system.cpp).
#define TESSELPC_BUILT_CheckCPUType ~, 1
#define TESSELPC_BUILT_GetClockData ~, 1
#define TESSELPC_BUILT_SetClockData ~, 1
#define TESSELPC_BUILT_GetBreakdown ~, 1
#define TESSELPC_BUILT_BreakdownReset ~, 1
#define TESSELPC_BUILT_GetError ~, 1
#define TESSELPC_BUILT_GetStatus ~, 1
#define TESSELPC_BUILT_GetCardInformation ~, 1
#define TESSELPC_BUILT_Initialization ~, 1
#define TESSELPC_BUILT_MemoryClear ~, 1
#define TESSELPC_BUILT_GetSystemData ~, 1
#define TESSELPC_BUILT_GetSystemConstruction ~, 1
#define TESSELPC_BUILT_GetUnitInformation ~, 1
#define TESSELPC_BUILT_GetSystemStatus ~, 1
#define TESSELPC_BUILT_GetUnitStatus ~, 1
#define TESSELPC_BUILT_GetMultipleInformation ~, 1
#define TESSELPC_BUILT_GetSupportFunction ~, 1
#define TESSELPC_BUILT_TransmitROM ~, 1
#define TESSELPC_BUILT_PowerUnitInformationRead ~, 1
#define TESSELPC_BUILT_RegistRelease ~, 1
#define TESSELPC_BUILT_InstantaneousPowerFailureCountRead ~, 1
#define TESSELPC_BUILT_ProductNumberInformationRead ~, 1
#define TESSELPC_BUILT_IntelligentUnitErrorLogCountRead ~, 1
#define TESSELPC_BUILT_IntelligentUnitErrorLogDataRead ~, 1
#define TESSELPC_BUILT_IntelligentUnitErrorLogDataClear ~, 1
#define TESSELPC_BUILT_OptionUnitInformationRead ~, 1
// The device access control interfaces (tl_device_access_ctrl.cpp).
#define TESSELPC_BUILT_ProgramRegist ~, 1
#define TESSELPC_BUILT_ProgramFree ~, 1
#define TESSELPC_BUILT_ConditionRegist ~, 1
#define TESSELPC_BUILT_ConditionFree ~, 1
#define TESSELPC_BUILT_OfflineTestRegist ~, 1
#define TESSELPC_BUILT_OfflineTestFree ~, 1
#define TESSELPC_BUILT_GetOfflineTestStatus ~, 1
#define TESSELPC_BUILT_RemoteOfflineTestRegist ~, 1
#define TESSELPC_BUILT_RemoteOfflineTestFree ~, 1
#define TESSELPC_BUILT_GetRemoteOfflineTestStatus ~, 1
#define TESSELPC_BUILT_DeviceOperationRegist ~, 1
#define TESSELPC_BUILT_DeviceOperationFree ~, 1
#define TESSELPC_BUILT_DeviceOperationAllFree ~, 1
#define TESSELPC_BUILT_DeviceOperationStatusRead ~, 1
#define TESSELPC_BUILT_DeviceOperationStatusValueRead ~, 1

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class CTlCommunication final : public com::ObjectBase,
                               public ICTlCommunication10,
                               public ICTlCpuSystem6,
                               public ICTlBoardSystem,
                               public ICTlProgram3,
                               public ICTlDeviceAccess2,
                               public ICTlDeviceAccessCtrl2,
                               public ICTlParameter,
                               public ICTlComment,
                               public ICTlDeviceMemory,
                               public ICTlMemory,
                               public ICTlSpecialUnit2,
                               public ICTlSamplingTrace,
                               public ICTlStatusLatch,
                               public ICTlProgramTrace,
                               public ICTlSfcTrace,
                               public ICTlTrace,
                               public ICTlDiagnosis5,
                               public ICTlOperation8,
                               public ICTlMotion,
                               public ICTlFile6,
                               public ICTlGeneralController,
                               public ICTlDataLogging {
public:
    explicit CTlCommunication(IUnknown* outer);
    ~CTlCommunication() override;
    TESSELPC_OUTER_IUNKNOWN
    // clang-format off
    ICTlCommunication_VERSIONS(TESSELPC_METHODS_OF)
    ICTlCpuSystem_VERSIONS(TESSELPC_METHODS_OF)
    ICTlBoardSystem_VERSIONS(TESSELPC_METHODS_OF)
    ICTlProgram_VERSIONS(TESSELPC_METHODS_OF)
    ICTlDeviceAccess_VERSIONS(TESSELPC_METHODS_OF)
    ICTlDeviceAccessCtrl_VERSIONS(TESSELPC_METHODS_OF)
    ICTlParameter_VERSIONS(TESSELPC_METHODS_OF)
    ICTlComment_VERSIONS(TESSELPC_METHODS_OF)
    ICTlDeviceMemory_VERSIONS(TESSELPC_METHODS_OF)
    ICTlMemory_VERSIONS(TESSELPC_METHODS_OF)
    ICTlSpecialUnit_VERSIONS(TESSELPC_METHODS_OF)
    ICTlSamplingTrace_VERSIONS(TESSELPC_METHODS_OF)
    ICTlStatusLatch_VERSIONS(TESSELPC_METHODS_OF)
    ICTlProgramTrace_VERSIONS(TESSELPC_METHODS_OF)
    ICTlSfcTrace_VERSIONS(TESSELPC_METHODS_OF)
    ICTlTrace_VERSIONS(TESSELPC_METHODS_OF)
    ICTlDiagnosis_VERSIONS(TESSELPC_METHODS_OF)
    ICTlOperation_VERSIONS(TESSELPC_METHODS_OF)
    ICTlMotion_VERSIONS(TESSELPC_METHODS_OF)
    ICTlFile_VERSIONS(TESSELPC_METHODS_OF)
    ICTlGeneralController_VERSIONS(TESSELPC_METHODS_OF)
    ICTlDataLogging_VERSIONS(TESSELPC_METHODS_OF)
        // clang-format on

        protected : IUnknown* FindInterface(REFIID riid) override;

private:
    // The host address rules on a converted open record: the record's host field refers to the
    // text the library is to get. False (code in `code`) when the host text with the password
    // does not fit the host buffer, or no reference can be had.
    bool ApplyHostAddressRules(const tagSTIECMOPEN& open, LibraryOpenRecord& record, std::int32_t& code);
    void CloseConverter();
    // The library's check of one device (mode 1, count -1) or of a block (mode 0, `count` words)
    // into `record`: the library's code.
    std::int32_t CheckDevice(const char* device, std::int32_t count, std::int32_t mode, PlcDeviceCheckRecord& record);
    // The block check of the block methods: only its code is used (the normalised text the library
    // leaves is not kept).
    std::int32_t CheckBlock(const char* device, std::int32_t count);
    // The random accesses' checks and value buffer; `read` sets the device error index.
    std::int32_t CheckRandomDevices(const AnsiTextList& devices, std::vector<std::int32_t>& widths, bool read);
    // The block entries of a multi-block exchange, their word arrays from `values` (writing).
    HRESULT MultiBlocks(WORD wBlockSize, DWORD dwDeviceLength, const DWORD* lpdwLength, LPCWSTR* lpcwszDevice,
                        DWORD* lpdwValue, bool write, LONG* lplRetCode);
    void WipeHostText();

    // The program transfer's shared paths (tl_program.cpp): a read of a sequence or SFC program, a
    // write with or without its signal-flow table, a run-write (sequence or SFC, with or without
    // the table) and a block run-write.
    HRESULT ReadProgram(bool sfc, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lStepSize,
                        LONG* lplProgramSize, BYTE** lppcProgram, LONG* lplRetCode);
    HRESULT WriteProgram(bool signal, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lStepSize,
                         LONG lProgramSize, BYTE* lpcProgram, LONG lRunStepSize, LONG lStatus, LONG lSignal,
                         LONG* lplRetCode);
    struct RunWriteCall {
        LONG drive;
        LPCWSTR name;
        LONG startStep, sourceSize;
        BYTE* source;
        LONG destinationSize;
        BYTE* destination;
        LONG offsetStep, programStep, tableSize;
        tagSTITCSETSTATUSTABLE* table;
        LONG status, backupStatus, runStepSize;
        bool sfc = false;
        LONG stepTransitionFlag = 0, blockNumber = 0;
        bool signal = false;
        LONG signalValue = 0;
    };
    HRESULT RunWrite(const RunWriteCall& call, LONG* lplRetCode);
    HRESULT BlockRunWrite(bool signal, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lBlockCount,
                          tagSTIRUNWRITEBLOCKS* lpstIBlocks, LONG lStatus, LONG lBackupStatus, LONG lRunStepSize,
                          LONG lSignal, LONG* lplRetCode);
    // Frees the held file list with its strings.
    void ReleaseHeldFileList();
    // The parameter transfer's shared paths (tl_parameter.cpp).
    HRESULT ReadParameters(bool board, LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplSize,
                           BYTE** lppcData, LONG* lplRetCode);
    HRESULT WriteParameters(bool board, LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lSize,
                            BYTE* lpcData, LONG* lplRetCode);

    // The trace interfaces' shared paths (tl_trace.cpp), each run with its interface's table of
    // entries; `type` is the general trace's trace type.
public:
    struct TraceTable;

private:
    HRESULT TraceReadPath(const TraceTable& t, bool result, LONG type, LONG lDriveName, LPCWSTR lpcwszFileName,
                          LONG* lplSize, BYTE** lppcData, LONG* lplRetCode);
    HRESULT TraceWritePath(const TraceTable& t, LONG type, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lSize,
                           BYTE* lpcData, LONG* lplRetCode);
    HRESULT TraceRegistPath(const TraceTable& t, LONG type, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lFlag,
                            LONG* lplRetCode);
    HRESULT TraceFreePath(const TraceTable& t, LONG type, LONG lFlag, LONG* lplRetCode);
    HRESULT TraceRunPath(const TraceTable& t, bool run, LONG* lplRetCode);
    HRESULT TraceStatusPath(const TraceTable& t, tagSTITRACESTATUS* lpstITraceStatus, LONG* lplRetCode);
    HRESULT TraceTriggerPath(const TraceTable& t, LONG* lplRetCode);
    HRESULT TraceSearchPath(const TraceTable& t, LONG type, LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplRetCode);

    // The CPU system's converted history reads (tl_cpu_system.cpp): the breakdown history (`breakdown`,
    // of the drive and file) or the latest error, in the common layout.
    HRESULT ReadHistory(bool breakdown, LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplBufferSize, BYTE** lppcBuffer,
                        LONG* lplRetCode);

    // The communication library instance: the first argument of every library entry.
    PLC_H instance_ = 0;
    std::unique_ptr<ConverterBinding> converter_;
    bool ready_ = false;
    bool open_ = false;
    bool converterOpened_ = false;
    DeviceRangeTable deviceRangeTable_;
    std::int32_t tracePattern_ = 0;
    // The extended timer and counter set-value devices.
    tagSTIDEVNAME extTimerSetValueDevice_{};
    tagSTIDEVNAME extCounterSetValueDevice_{};
    // The work buffer of the host address text built at Open and SimpleOpen.
    char hostText_[256] = {};
    // The telephone password, space padded, and a zero after its 4 bytes: the library reads
    // exactly those 4 when it is handed as the host address.
    char telPassword_[5] = {};
    bool passwordSet_ = false;
    // The index of the device that failed the last random read (-1: none).
    std::int32_t deviceErrorIndex_ = -1;
    // The version values applied to the converter at Open.
    std::vector<std::int32_t> versionValues_;
    // The list the last FileListRead handed out (the client's, but the object's to free): released by
    // the next FileListRead, FileListRelease and the object's release.
    tagSTIFILELIST2* heldFileList_ = nullptr;
    std::size_t heldFileCount_ = 0;
};

#pragma GCC diagnostic pop

}  // namespace twr::plcmw
