#include "plc_middleware/tl_communication.h"

#include <cstring>
#include <new>

#include "outside/plc/abi/plc_twin_ref.h"
#include "platform/com/com.h"
#include "platform/registry/registry.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/host_address.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/registry_values.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

// lCpuType that leaves the converter alone.
constexpr std::int32_t kNoConverterCpuType = 0xFFFF;
// The OpenInitial mode of a communication object.
constexpr std::int32_t kInitialExchangeMode = 3;
constexpr std::size_t kPasswordBytes = 4;

// Zeroes memory that held a secret in a way the compiler keeps.
void Wipe(void* memory, std::size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
    while (size-- > 0) *p++ = 0;
}

}  // namespace

CTlCommunication::CTlCommunication(IUnknown* outer) : ObjectBase(TesselPcModule(), outer) {
    (void)StartSharedMemoryServer();  // the object works without it; its answer is not used
    if (EnsureCommLibraryLoaded() != 0) return;
    converter_.reset(new (std::nothrow) ConverterBinding());
    if (!converter_) return;
    PLC_H handle = 0;
    if (CommLibraryInstance()->ObjectNew(&handle) != 0 || handle == 0) {
        converter_.reset();
        return;
    }
    instance_ = handle;
    ready_ = true;
}

CTlCommunication::~CTlCommunication() {
    versionValues_.clear();
    ReleaseHeldFileList();
    if (ready_) {
        // An open connection is not closed: the library instance goes with it.
        if (CommLibraryBinder* library = CommLibraryInstance()) library->ObjectDelete(instance_);
        converter_.reset();
    }
    (void)StopSharedMemoryServer();
    deviceRangeTable_.Release();
    Wipe(telPassword_, sizeof telPassword_);
    WipeHostText();
}

IUnknown* CTlCommunication::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlCommunication10>(this),
                                       com::ChainEntry<ICTlCpuSystem6>(this),
                                       com::ChainEntry<ICTlBoardSystem>(this),
                                       com::ChainEntry<ICTlProgram3>(this),
                                       com::ChainEntry<ICTlDeviceAccess2>(this),
                                       com::ChainEntry<ICTlDeviceAccessCtrl2>(this),
                                       com::ChainEntry<ICTlParameter>(this),
                                       com::ChainEntry<ICTlComment>(this),
                                       com::ChainEntry<ICTlDeviceMemory>(this),
                                       com::ChainEntry<ICTlMemory>(this),
                                       com::ChainEntry<ICTlSpecialUnit2>(this),
                                       com::ChainEntry<ICTlSamplingTrace>(this),
                                       com::ChainEntry<ICTlStatusLatch>(this),
                                       com::ChainEntry<ICTlProgramTrace>(this),
                                       com::ChainEntry<ICTlSfcTrace>(this),
                                       com::ChainEntry<ICTlTrace>(this),
                                       com::ChainEntry<ICTlDiagnosis5>(this),
                                       com::ChainEntry<ICTlOperation8>(this),
                                       com::ChainEntry<ICTlMotion>(this),
                                       com::ChainEntry<ICTlFile6>(this),
                                       com::ChainEntry<ICTlGeneralController>(this),
                                       com::ChainEntry<ICTlDataLogging>(this)});
}

void CTlCommunication::WipeHostText() { WipeSecret(hostText_, sizeof hostText_); }

void CTlCommunication::CloseConverter() {
    if (!converterOpened_) return;
    (void)converter_->Close();
    converterOpened_ = false;
}

bool CTlCommunication::ApplyHostAddressRules(const tagSTIECMOPEN& open, LibraryOpenRecord& record, std::int32_t& code) {
    return plcmw::ApplyHostAddressRules(open, record, hostText_, telPassword_, passwordSet_, code);
}

HRESULT CTlCommunication::Open(tagSTIECMOPEN* lpstIEcmOpen, LONG* lplRetCode) {
    if (!PointersPresent(lpstIEcmOpen, lplRetCode)) return E_POINTER;
    if (!ready_) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (open_) return Refuse(lplRetCode, kAlreadyOpen);
    CommLibraryBinder& library = *CommLibraryInstance();
    if (lpstIEcmOpen->lCpuType != kNoConverterCpuType) {
        if (const std::int32_t code = converter_->Open(lpstIEcmOpen->lCpuType, lpstIEcmOpen->lUnitType); code != 0)
            return Answer(lplRetCode, code);
        converterOpened_ = true;
        const std::int32_t code = converter_->SetVersion(static_cast<std::int32_t>(versionValues_.size()),
                                                         versionValues_.empty() ? nullptr : versionValues_.data());
        if (code != 0) return Answer(lplRetCode, code);  // the converter stays opened
    }
    LibraryOpenRecord record;
    if (!OpenRecordToLibrary(*lpstIEcmOpen, record)) {
        CloseConverter();
        return Refuse(lplRetCode, kNotSupported);
    }
    std::int32_t code = 0;
    if (!ApplyHostAddressRules(*lpstIEcmOpen, record, code)) {
        CloseConverter();
        return Refuse(lplRetCode, code);
    }
    code = library.Open(instance_, record.Get());
    WipeHostText();
    if (code != 0) {
        CloseConverter();
        return Answer(lplRetCode, code);
    }
    code = library.OpenInitial(instance_, record.Get(), kInitialExchangeMode);
    if (code != 0 && code != PLC_COMM_NOT_SUPPORTED) {
        CloseConverter();
        (void)library.Close(instance_);
        return Answer(lplRetCode, code);
    }
    // The range table the library returned at 84 (owned by the library's session) is copied.
    LONG stored = 0;
    const HRESULT hr = deviceRangeTable_.StoreBlock(PlcTwinRefGet(record.Record().deviceRangeTable), stored);
    if (FAILED(hr)) {
        CloseConverter();
        (void)library.Close(instance_);
        *lplRetCode = stored;
        return hr;
    }
    tracePattern_ = 1;
    (void)library.TracePatternGet(instance_, &tracePattern_);
    open_ = true;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::SimpleOpen(tagSTIECMOPEN* lpstIEcmOpen, LONG* lplRetCode) {
    if (!PointersPresent(lpstIEcmOpen, lplRetCode)) return E_POINTER;
    if (!ready_) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (open_) return Refuse(lplRetCode, kAlreadyOpen);
    LibraryOpenRecord record;
    if (!OpenRecordToLibrary(*lpstIEcmOpen, record)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t code = 0;
    if (!ApplyHostAddressRules(*lpstIEcmOpen, record, code)) return Refuse(lplRetCode, code);
    code = CommLibraryInstance()->Open(instance_, record.Get());
    WipeHostText();
    if (code == 0) open_ = true;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::Close(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    if (const std::int32_t code = CommLibraryInstance()->Close(instance_); code != 0)
        return Answer(lplRetCode, code);  // the connection stays open
    // The library's session is closed: so is the object, whatever the converter answers.
    open_ = false;
    if (converterOpened_) {
        converterOpened_ = false;
        if (const std::int32_t code = converter_->Close(); code != 0) return Answer(lplRetCode, code);
    }
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::SetTELPassword(LPCWSTR lpcwszPasswordData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszPasswordData, lplRetCode)) return E_POINTER;
    AnsiTextHolder ansi;
    if (!ansi.SetFromWide(lpcwszPasswordData)) return Refuse(lplRetCode, kOutOfMemory);
    const std::size_t length = ansi.Get() == nullptr ? 0 : std::strlen(ansi.Get());
    std::memset(telPassword_, ' ', kPasswordBytes);
    if (length > 0) std::memcpy(telPassword_, ansi.Get(), length < kPasswordBytes ? length : kPasswordBytes);
    telPassword_[kPasswordBytes] = '\0';
    if (length > 0) Wipe(const_cast<char*>(ansi.Get()), length);
    passwordSet_ = true;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::AdvanceDllLoad(tagSTIECMOPEN* lpstIEcmOpen, LONG* lplRetCode) {
    if (!PointersPresent(lpstIEcmOpen, lplRetCode)) return E_POINTER;
    LibraryOpenRecord record;
    if (!OpenRecordToLibrary(*lpstIEcmOpen, record)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder* library = CommLibraryInstance();
    if (library == nullptr) return Refuse(lplRetCode, kLibraryNotAvailable);
    return Answer(lplRetCode, library->DllLoadUnload(instance_, record.Get()));
}

HRESULT CTlCommunication::SetDeviceRangeTable(WORD wNumOfTables, tagSTIDEVICESET* lpstIDeviceSet, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    LONG code = 0;
    hr = deviceRangeTable_.Store(wNumOfTables, lpstIDeviceSet, code);
    *lplRetCode = code;
    return hr;
}

HRESULT CTlCommunication::GetDeviceRangeTable(WORD* lpwNumOfTables, tagSTIDEVICESET** lppstIDeviceSet,
                                              LONG* lplRetCode) {
    NullOutPointers(lppstIDeviceSet);
    if (!PointersPresent(lpwNumOfTables, lppstIDeviceSet, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    LONG code = 0;
    hr = deviceRangeTable_.Read(*lpwNumOfTables, *lppstIDeviceSet, code);
    *lplRetCode = code;
    return hr;
}

HRESULT CTlCommunication::SetExtendTCDevice(tagSTIDEVNAME* lpstIExTSetValueDevice,
                                            tagSTIDEVNAME* lpstIExCSetValueDevice, LONG* lplRetCode) {
    if (!PointersPresent(lpstIExTSetValueDevice, lpstIExCSetValueDevice, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    extTimerSetValueDevice_ = *lpstIExTSetValueDevice;
    extCounterSetValueDevice_ = *lpstIExCSetValueDevice;
    return Answer(lplRetCode, 0);
}

// ---- the communication interfaces

namespace {

// An argument word of an entry the library types as a plain word.
template <typename T>
PLC_X TlCommunicationWord(T* pointer) {
    return reinterpret_cast<PLC_X>(pointer);
}
PLC_X TlCommunicationWord(std::int64_t value) { return static_cast<PLC_X>(value); }

// The key of the communication settings and its initial time-out value.
const std::string kCommunicationKey = std::string(kBaseKey) + "\\Communication";
constexpr const char* kIniCommTimeOut = "IniCommTimeOutValue";
constexpr DWORD kIniCommTimeOutMax = 999;

// The leap-year mode as the library takes it: 0 gives 1, 1 gives 0, any other -1.
std::int32_t LeapYearMode(LONG mode) { return mode == 0 ? 1 : mode == 1 ? 0 : -1; }

// A library instance for one call, deleted right after it.
class TemporaryInstance {
public:
    TemporaryInstance() {
        if (CommLibraryBinder* library = CommLibraryInstance(); library && library->ObjectNew(&handle_) != 0)
            handle_ = 0;
    }
    ~TemporaryInstance() { Delete(); }
    TemporaryInstance(const TemporaryInstance&) = delete;
    TemporaryInstance& operator=(const TemporaryInstance&) = delete;
    PLC_H Handle() const { return handle_; }
    void Delete() {
        if (handle_ != 0) CommLibraryInstance()->ObjectDelete(handle_);
        handle_ = 0;
    }

private:
    PLC_H handle_ = 0;
};

void FreeCpuListRecords(tagSTICPULISTONETHER* records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        CoTaskMemFree(records[i].lpwszText1);
        CoTaskMemFree(records[i].lpwszText2);
        CoTaskMemFree(records[i].lpwszText3);
    }
    CoTaskMemFree(records);
}

}  // namespace

HRESULT CTlCommunication::DataSendReceive(LONG lSendDataSize, BYTE* lpcSendData, LONG lReceiveDataSize,
                                          LONG* lplReceiveDataSize, BYTE* lpcReceiveData, LONG* lplRetCode) {
    if (!PointersPresent(lpcSendData, lplReceiveDataSize, lpcReceiveData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    *lplReceiveDataSize = lReceiveDataSize;
    std::int32_t size = lReceiveDataSize;
    const std::int32_t code = CommLibraryInstance()->DataSendReceive(
        instance_, TlCommunicationWord(lSendDataSize), TlCommunicationWord(lpcSendData), TlCommunicationWord(&size),
        TlCommunicationWord(lpcReceiveData));
    *lplReceiveDataSize = size;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::DataSend(LONG lSendDataSize, BYTE* lpcSendData, LONG* lplRetCode) {
    if (!PointersPresent(lpcSendData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->DataSend(instance_, TlCommunicationWord(lSendDataSize),
                                                              TlCommunicationWord(lpcSendData)));
}

HRESULT CTlCommunication::DataReceive(LONG lReceiveDataSize, LONG* lplReceiveDataSize, BYTE* lpcReceiveData,
                                      LONG* lplRetCode) {
    if (!PointersPresent(lplReceiveDataSize, lpcReceiveData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t size = lReceiveDataSize;
    const std::int32_t code =
        CommLibraryInstance()->DataReceive(instance_, TlCommunicationWord(&size), TlCommunicationWord(lpcReceiveData));
    *lplReceiveDataSize = size;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::GetRetryCount(DWORD* lpdwCount, LONG* lplRetCode) {
    if (!PointersPresent(lpdwCount, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RetryCountRead(instance_, TlCommunicationWord(lpdwCount)));
}

HRESULT CTlCommunication::ClearRetryCount(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RetryCountWrite(instance_, TlCommunicationWord(1)));
}

HRESULT CTlCommunication::RegistPassword(LPCWSTR lpcwszPasswordData, LONG lUnitKind, LONG lIONo, LONG lMode,
                                         LONG lConnectionNo, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszPasswordData, lplRetCode)) return E_POINTER;
    AnsiTextHolder ansi;
    if (!ansi.SetFromWide(lpcwszPasswordData)) return Refuse(lplRetCode, kOutOfMemory);
    const std::size_t length = ansi.Get() == nullptr ? 0 : std::strlen(ansi.Get());
    char password[kPasswordBytes];
    std::memset(password, ' ', sizeof password);
    if (length > 0) std::memcpy(password, ansi.Get(), length < kPasswordBytes ? length : kPasswordBytes);
    if (length > 0) Wipe(const_cast<char*>(ansi.Get()), length);
    const std::int32_t code = CommLibraryInstance()->RemotePasswordRegist(
        instance_, TlCommunicationWord(password), TlCommunicationWord(lUnitKind), TlCommunicationWord(lIONo),
        TlCommunicationWord(PasswordModeMap(lMode)), TlCommunicationWord(lConnectionNo));
    Wipe(password, sizeof password);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::SetCallBack(tagSTICALLBACKINF* lpstICallBackInf, LONG* lplRetCode) {
    if (!PointersPresent(lpstICallBackInf, lplRetCode)) return E_POINTER;
    return Refuse(lplRetCode, kNotSupported);
}

HRESULT CTlCommunication::StartPollingReceive(WORD, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    return Refuse(lplRetCode, kNotSupported);
}

HRESULT CTlCommunication::CheckPollingReceive(LONG, LONG, LONG* lplStatus, LONG* lplDataSize, BYTE** lppcRecieveData,
                                              LONG* lplRetCode) {
    NullOutPointers(lppcRecieveData);
    if (!PointersPresent(lplStatus, lplDataSize, lppcRecieveData, lplRetCode)) return E_POINTER;
    return Refuse(lplRetCode, kNotSupported);
}

HRESULT CTlCommunication::GetBaudrateStatus(LONG* lplConnectBaudrate, LONG* lplParamStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplConnectBaudrate, lplParamStatus, lplRetCode)) return E_POINTER;
    return Answer(lplRetCode,
                  CommLibraryInstance()->BaudrateStatusRead(instance_, TlCommunicationWord(lplConnectBaudrate),
                                                            TlCommunicationWord(lplParamStatus)));
}

HRESULT CTlCommunication::GetPortStatus(DWORD* lpdwPortStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpdwPortStatus, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->PortStatusRead(instance_, TlCommunicationWord(lpdwPortStatus)));
}

HRESULT CTlCommunication::SetWaitingCount(DWORD dwWaitingCount, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    return Answer(lplRetCode, CommLibraryInstance()->WaitingCountWrite(instance_, TlCommunicationWord(dwWaitingCount)));
}

HRESULT CTlCommunication::RedundantAttributeSet(LONG value1, LONG value2, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    return Answer(lplRetCode, CommLibraryInstance()->RedundantAttributeSet(instance_, TlCommunicationWord(value1),
                                                                           TlCommunicationWord(value2)));
}

HRESULT CTlCommunication::CommunicationResultRead(LONG* value1, LONG* value2, LONG* lplRetCode) {
    if (!PointersPresent(value1, value2, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->CommunicationResultRead(instance_, TlCommunicationWord(value1),
                                                                             TlCommunicationWord(value2)));
}

HRESULT CTlCommunication::TransientPathChange(LONG value1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->TransientPathChange(instance_, TlCommunicationWord(value1)));
}

HRESULT CTlCommunication::TransientPathInformationRefresh(LONG value1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->TransientPathInformationRefresh(
                                  instance_, TlCommunicationWord(RegistStatusFlag(value1))));
}

HRESULT CTlCommunication::TransientPathInformationSet(BYTE* value1, LONG* lplRetCode) {
    if (!PointersPresent(value1, lplRetCode)) return E_POINTER;  // the 302 bytes are read from it
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcTransientPath path;
    static_assert(sizeof path == 302);
    std::memcpy(&path, value1, sizeof path);
    return Answer(lplRetCode, CommLibraryInstance()->TransientPathInformationSet(instance_, path));
}

HRESULT CTlCommunication::TransientPathInformationGet(BYTE* value1, LONG* lplRetCode) {
    if (!PointersPresent(value1, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcTransientPath path{};
    const std::int32_t code = CommLibraryInstance()->TransientPathInformationGet(instance_, TlCommunicationWord(&path));
    if (code == 0) std::memcpy(value1, &path, sizeof path);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::LeapYearAdjust(LONG value1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->LeapYearAdjust(instance_, TlCommunicationWord(LeapYearMode(value1))));
}

HRESULT CTlCommunication::SetBackupFlag(LONG value1, LONG value2, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    return Answer(lplRetCode, CommLibraryInstance()->SetBackupFlag(instance_, TlCommunicationWord(value1),
                                                                   TlCommunicationWord(value2)));
}

HRESULT CTlCommunication::ParameterBlockRead(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    constexpr std::int32_t kRangeTableBlock = 0x2000;
    CommLibraryBinder& library = *CommLibraryInstance();
    std::int32_t size = 0;
    std::int32_t code =
        library.ParameterBlockRead(instance_, TlCommunicationWord(0), TlCommunicationWord(kRangeTableBlock),
                                   TlCommunicationWord(&size), TlCommunicationWord(0));
    if (code == PLC_COMM_NOT_SUPPORTED) return Answer(lplRetCode, 0);  // the held table stays
    if (code != 0) return Answer(lplRetCode, code);
    if (size < 2) return Refuse(lplRetCode, kOutOfMemory);
    std::vector<BYTE> block(static_cast<std::size_t>(size));
    code = library.ParameterBlockRead(instance_, TlCommunicationWord(0), TlCommunicationWord(kRangeTableBlock),
                                      TlCommunicationWord(&size), TlCommunicationWord(block.data()));
    if (code != 0) return Answer(lplRetCode, code);
    // The block has the table's layout, its first word its length: it is kept as the new table.
    std::uint16_t length = 0;
    std::memcpy(&length, block.data(), sizeof length);
    if (length > block.size()) return Refuse(lplRetCode, kOutOfMemory);
    LONG stored = 0;
    hr = deviceRangeTable_.StoreBlock(block.data(), stored);
    *lplRetCode = stored;
    return hr;
}

HRESULT CTlCommunication::DirectConnectionConfirmationKCnUDE(LONG* value1, BYTE* value2, BYTE* value3,
                                                             LONG* lplRetCode) {
    if (value1 != nullptr) *value1 = 0;
    if (!PointersPresent(value1, value2, value3, lplRetCode)) return E_POINTER;
    TemporaryInstance temporary;
    if (temporary.Handle() == 0) return Refuse(lplRetCode, kOutOfMemory);
    const std::int32_t code = CommLibraryInstance()->DirectConnectionConfirmationKCnUDE(
        temporary.Handle(), TlCommunicationWord(value1), TlCommunicationWord(value2), TlCommunicationWord(value3));
    temporary.Delete();
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::SetCompulsionReconnectKCnUDE(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    return Answer(lplRetCode, CommLibraryInstance()->SetCompulsionReconnectKCnUDE(instance_));
}

HRESULT CTlCommunication::CpuListSearchOnEther(LONG value1, LONG* value2, tagSTICPULISTONETHER** value3,
                                               LONG* lplRetCode) {
    if (value2 != nullptr) *value2 = 0;
    NullOutPointers(value3);
    if (!PointersPresent(value2, value3, lplRetCode)) return E_POINTER;
    TemporaryInstance temporary;
    if (temporary.Handle() == 0) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t count = 0;
    PlcCpuListEntry* entries = nullptr;
    const std::int32_t code = CommLibraryInstance()->CpuListSearchOnEther(
        temporary.Handle(), TlCommunicationWord(value1), TlCommunicationWord(&count), TlCommunicationWord(&entries));
    temporary.Delete();
    struct LibraryArray {
        PlcCpuListEntry* entries;
        ~LibraryArray() { CoTaskMemFree(entries); }  // the library's array, freed on every path
    } owned{entries};
    if (count <= 0) return Answer(lplRetCode, code);
    const std::size_t n = static_cast<std::size_t>(count);
    if (n > SIZE_MAX / sizeof(tagSTICPULISTONETHER) || entries == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    auto* records = static_cast<tagSTICPULISTONETHER*>(CoTaskMemAlloc(n * sizeof(tagSTICPULISTONETHER)));
    if (records == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memset(records, 0, n * sizeof(tagSTICPULISTONETHER));
    for (std::size_t i = 0; i < n; ++i) {
        if (!CpuListEntryFromLibrary(entries[i], records[i])) {
            FreeCpuListRecords(records, n);
            return Refuse(lplRetCode, kOutOfMemory);
        }
    }
    *value2 = count;
    *value3 = records;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::RedundantAttributeSet2(LONG value1, LONG value2, LONG value3, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    return Answer(lplRetCode, CommLibraryInstance()->RedundantAttributeSet2(instance_, TlCommunicationWord(value1),
                                                                            TlCommunicationWord(value2),
                                                                            TlCommunicationWord(value3)));
}

HRESULT CTlCommunication::SetIniCommTimeOutValue(DWORD value1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    const DWORD value = value1 > kIniCommTimeOutMax ? kIniCommTimeOutMax : value1;
    if (reg::CreateKey(reg::Hive::LocalMachine, kCommunicationKey) != ERROR_SUCCESS ||
        reg::SetDword(reg::Hive::LocalMachine, kCommunicationKey, kIniCommTimeOut, value) != ERROR_SUCCESS)
        return Refuse(lplRetCode, kRegistryValueMissing);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::GetIniCommTimeOutValue(DWORD* value1, LONG* lplRetCode) {
    if (!PointersPresent(value1, lplRetCode)) return E_POINTER;
    if (!reg::KeyExists(reg::Hive::LocalMachine, kCommunicationKey)) return Refuse(lplRetCode, kRegistryValueMissing);
    DWORD value = 0;
    if (reg::GetDword(reg::Hive::LocalMachine, kCommunicationKey, kIniCommTimeOut, value) != ERROR_SUCCESS) value = 0;
    *value1 = value;
    return Answer(lplRetCode, 0);
}

// ---- device access

namespace {

// The widths of the random accesses' values.
constexpr std::int32_t kWideClass = 3;
std::size_t ValueBytes(std::int32_t widthClass) { return widthClass == kWideClass ? 4 : 2; }

// A task-memory wide copy of an ANSI text; null when memory cannot be had.
LPWSTR WideTaskCopy(const char* ansi) {
    const std::size_t size = WideSize(ansi);
    auto* wide = static_cast<char16_t*>(CoTaskMemAlloc(size * sizeof(char16_t)));
    if (wide != nullptr) ToWideInto(wide, ansi);
    return wide;
}

}  // namespace

std::int32_t CTlCommunication::CheckDevice(const char* device, std::int32_t count, std::int32_t mode,
                                           PlcDeviceCheckRecord& record) {
    const char* name = device;
    const char* result = nullptr;
    TwinReferences references;
    record = PlcDeviceCheckRecord{};
    record.deviceText = references.Put(&name);
    record.count = count;
    record.mode = mode;
    record.resultText = references.Put(&result);
    if (record.deviceText == 0 || record.resultText == 0) return kOutOfMemory;
    return CommLibraryInstance()->DeviceCheck(instance_, &record);
}

std::int32_t CTlCommunication::CheckBlock(const char* device, std::int32_t count) {
    PlcDeviceCheckRecord record;
    return CheckDevice(device, count, 0, record);
}

std::int32_t CTlCommunication::CheckRandomDevices(const AnsiTextList& devices, std::vector<std::int32_t>& widths,
                                                  bool read) {
    widths.assign(devices.Count(), 0);
    for (std::size_t i = 0; i < devices.Count(); ++i) {
        PlcDeviceCheckRecord record;
        if (const std::int32_t code = CheckDevice(devices.At(i), -1, 1, record); code != 0) {
            if (read) deviceErrorIndex_ = static_cast<std::int32_t>(i);
            return code;
        }
        widths[i] = record.value2;
    }
    if (read) deviceErrorIndex_ = -1;
    return 0;
}

HRESULT CTlCommunication::GetDeviceAccessErrorOffset(LONG* lplErrorOffset, LONG* lplRetCode) {
    if (!PointersPresent(lplErrorOffset, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    *lplErrorOffset = deviceErrorIndex_;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::DeviceRandomRead(DWORD dwLength, LPCWSTR* lppcwszDevices, LONG lErrorChk,
                                           LONG* lplConditionResult, LONG* lplStepResult, DWORD* lpdwData,
                                           LONG* lplRetCode) {
    if (!PointersPresent(lppcwszDevices, lplConditionResult, lplStepResult, lpdwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextList devices;
    if (dwLength == 0 || dwLength > 0xFFFF || !devices.Assign(dwLength, lppcwszDevices))
        return Refuse(lplRetCode, kOutOfMemory);
    std::vector<unsigned char> values(std::size_t{4} * dwLength);
    std::vector<std::int32_t> widths;
    if (const std::int32_t code = CheckRandomDevices(devices, widths, true); code != 0) return Answer(lplRetCode, code);
    const std::int32_t code =
        CommLibraryInstance()->DeviceRandomRead(instance_, devices.Texts(), static_cast<std::int32_t>(dwLength),
                                                lErrorChk, lplConditionResult, lplStepResult, values.data());
    if (code != 0) return Answer(lplRetCode, code);
    const unsigned char* packed = values.data();
    for (DWORD i = 0; i < dwLength; ++i) {
        if (ValueBytes(widths[i]) == 4) {
            std::uint32_t v = 0;
            std::memcpy(&v, packed, 4);
            lpdwData[i] = v;
            packed += 4;
        } else {
            std::uint16_t v = 0;
            std::memcpy(&v, packed, 2);
            lpdwData[i] = v;
            packed += 2;
        }
    }
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::DeviceRandomWrite(DWORD dwLength, LPCWSTR* lppcwszDevices, DWORD* lpdwData,
                                            LONG* lplRetCode) {
    if (!PointersPresent(lppcwszDevices, lpdwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextList devices;
    if (dwLength == 0 || dwLength > 0xFFFF || !devices.Assign(dwLength, lppcwszDevices))
        return Refuse(lplRetCode, kOutOfMemory);
    std::vector<std::int32_t> widths;
    if (const std::int32_t code = CheckRandomDevices(devices, widths, false); code != 0)
        return Answer(lplRetCode, code);
    std::vector<unsigned char> values(std::size_t{4} * dwLength);
    unsigned char* packed = values.data();
    for (DWORD i = 0; i < dwLength; ++i) {
        if (ValueBytes(widths[i]) == 4) {
            const std::uint32_t v = lpdwData[i];
            std::memcpy(packed, &v, 4);
            packed += 4;
        } else {
            const std::uint16_t v = static_cast<std::uint16_t>(lpdwData[i]);
            std::memcpy(packed, &v, 2);
            packed += 2;
        }
    }
    return Answer(lplRetCode, CommLibraryInstance()->DeviceRandomWrite(
                                  instance_, devices.Texts(), static_cast<std::int32_t>(dwLength), values.data()));
}

HRESULT CTlCommunication::DeviceBlockRead(DWORD dwLength, LPCWSTR lpcwszDevice, DWORD* lpdwData, LONG* lplRetCode) {
    if (lpdwData != nullptr) lpdwData[0] = 0;
    if (!PointersPresent(lpcwszDevice, lpdwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder device;
    if (!device.SetFromWide(lpcwszDevice)) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = CheckBlock(device.Get(), static_cast<std::int32_t>(dwLength)); code != 0)
        return Answer(lplRetCode, code);
    if (dwLength == 0 || dwLength > 0x7FFFFFFF) return Refuse(lplRetCode, kOutOfMemory);
    std::vector<std::uint16_t> words(dwLength);
    const char* name = device.Get();
    std::int32_t unused = 0;
    const std::int32_t code =
        CommLibraryInstance()->DeviceRead(instance_, &name, static_cast<std::int32_t>(dwLength), &unused, words.data());
    if (code != 0) return Answer(lplRetCode, code);
    for (DWORD i = 0; i < dwLength; ++i) lpdwData[i] = words[i];
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::DeviceBlockWrite(DWORD dwLength, LPCWSTR lpcwszDevice, DWORD* lpdwData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszDevice, lpdwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder device;
    if (!device.SetFromWide(lpcwszDevice)) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = CheckBlock(device.Get(), static_cast<std::int32_t>(dwLength)); code != 0)
        return Answer(lplRetCode, code);
    if (dwLength == 0 || dwLength > 0x7FFFFFFF) return Refuse(lplRetCode, kOutOfMemory);
    std::vector<std::uint16_t> words(dwLength);
    for (DWORD i = 0; i < dwLength; ++i) words[i] = static_cast<std::uint16_t>(lpdwData[i]);
    const char* name = device.Get();
    std::int32_t unused = 0;
    return Answer(lplRetCode, CommLibraryInstance()->DeviceWrite(instance_, &name, static_cast<std::int32_t>(dwLength),
                                                                 &unused, words.data()));
}

HRESULT CTlCommunication::CheckDeviceSize(LPCWSTR lpcwszDevice, LONG* lplDeviceSize, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszDevice, lplDeviceSize, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder device;
    if (!device.SetFromWide(lpcwszDevice)) return Refuse(lplRetCode, kOutOfMemory);
    const char* name = device.Get();
    std::int32_t size = 0;
    const std::int32_t code = CommLibraryInstance()->DeviceSizeCheck(instance_, &name, &size);
    if (code == 0) *lplDeviceSize = size;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::AllClear(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lDeviceType, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->DeviceAllClear(instance_, lDriveName, file.Get(), lDeviceType));
}

HRESULT CTlCommunication::MultiBlocks(WORD wBlockSize, DWORD dwDeviceLength, const DWORD* lpdwLength,
                                      LPCWSTR* lpcwszDevice, DWORD* lpdwValue, bool write, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    // The blocks together must fit the client's value array (the sum taken without overflow).
    std::uint64_t total = 0;
    for (WORD i = 0; i < wBlockSize; ++i) total += lpdwLength[i];
    if (total > dwDeviceLength) return Refuse(lplRetCode, kArgumentOutOfRange);
    AnsiTextList devices;
    if (wBlockSize == 0 || !devices.Assign(wBlockSize, lpcwszDevice)) return Refuse(lplRetCode, kOutOfMemory);
    std::vector<PlcBlockEntry> entries(wBlockSize);
    std::vector<std::vector<std::uint16_t>> words(wBlockSize);
    std::vector<const char*> names(wBlockSize);
    TwinReferences references;
    std::size_t at = 0;
    for (WORD i = 0; i < wBlockSize; ++i) {
        if (devices.At(i) == nullptr) return Refuse(lplRetCode, kOutOfMemory);
        if (const std::int32_t code = CheckBlock(devices.At(i), static_cast<std::int32_t>(lpdwLength[i])); code != 0)
            return Answer(lplRetCode, code);
        if (lpdwLength[i] == 0 || lpdwLength[i] > 0x7FFFFFFF) return Refuse(lplRetCode, kOutOfMemory);
        words[i].resize(lpdwLength[i]);
        if (write)
            for (DWORD k = 0; k < lpdwLength[i]; ++k) words[i][k] = static_cast<std::uint16_t>(lpdwValue[at + k]);
        at += lpdwLength[i];
        names[i] = devices.At(i);
        entries[i].count = static_cast<std::int32_t>(lpdwLength[i]);
        entries[i].deviceText = references.Put(&names[i]);
        entries[i].words = references.Put(words[i].data());
        if (entries[i].deviceText == 0 || entries[i].words == 0) return Refuse(lplRetCode, kOutOfMemory);
    }
    CommLibraryBinder& library = *CommLibraryInstance();
    const std::int32_t code = write ? library.DeviceWriteBlocks(instance_, wBlockSize, entries.data())
                                    : library.DeviceReadBlocks(instance_, wBlockSize, entries.data());
    if (code != 0 || write) return Answer(lplRetCode, code);
    at = 0;
    for (WORD i = 0; i < wBlockSize; ++i)
        for (std::uint16_t w : words[i]) lpdwValue[at++] = w;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::MultiDeviceBlockRead(WORD wBlockSize, DWORD dwDeviceLength, DWORD* lpdwLength,
                                               LPCWSTR* lpcwszDevice, DWORD* lpdwValue, LONG* lplRetCode) {
    if (!PointersPresent(lpdwLength, lpcwszDevice, lpdwValue, lplRetCode)) return E_POINTER;
    return MultiBlocks(wBlockSize, dwDeviceLength, lpdwLength, lpcwszDevice, lpdwValue, false, lplRetCode);
}

HRESULT CTlCommunication::MultiDeviceBlockWrite(WORD wBlockSize, DWORD dwDeviceLength, DWORD* lpdwLength,
                                                LPCWSTR* lpcwszDevice, DWORD* lpdwValue, LONG* lplRetCode) {
    if (!PointersPresent(lpdwLength, lpcwszDevice, lpdwValue, lplRetCode)) return E_POINTER;
    return MultiBlocks(wBlockSize, dwDeviceLength, lpdwLength, lpcwszDevice, lpdwValue, true, lplRetCode);
}

HRESULT CTlCommunication::DeviceCheck(LPCWSTR value1, LPWSTR* value2, LONG* value3, LONG* value4, LONG* value5,
                                      LONG* lplRetCode) {
    NullOutPointers(value2);
    if (!PointersPresent(value1, value2, value3, value4, value5, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder device;
    AnsiTextHolder copy;
    if (!device.SetFromWide(value1) || !copy.SetFromWide(value1)) return Refuse(lplRetCode, kOutOfMemory);
    // The result text starts as a copy of the device text; the library leaves its normalised text.
    const char* name = device.Get();
    const char* result = copy.Get();
    TwinReferences references;
    PlcDeviceCheckRecord record{};
    record.deviceText = references.Put(&name);
    record.count = -1;
    record.mode = 1;
    record.resultText = references.Put(&result);
    if (record.deviceText == 0 || record.resultText == 0) return Refuse(lplRetCode, kOutOfMemory);
    const std::int32_t code = CommLibraryInstance()->DeviceCheck(instance_, &record);
    if (code != 0) return Answer(lplRetCode, code);
    LPWSTR text = WideTaskCopy(result);
    if (text == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    *value2 = text;
    *value3 = record.value1;
    *value4 = record.value2;
    *value5 = record.value3;
    return Answer(lplRetCode, 0);
}

// ---- the field-network access procedures of the special-unit interface

HRESULT CTlCommunication::GetAccessProcedureMaxCountFieldNet(LONG* value1, LONG* lplRetCode) {
    if (!PointersPresent(value1, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t maximum = 0;
    const std::int32_t code =
        CommLibraryInstance()->GetAccessProcedureMaxCountFieldNet(instance_, TlCommunicationWord(&maximum));
    *value1 = maximum;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::AccessProcedureExecuteFieldNet(LONG value1, LONG value2, LONG value3, LONG value4,
                                                         LONG value5, tagSTIDEVNAME* value6, LONG* lplRetCode) {
    if (!PointersPresent(value6, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    const std::size_t count = value5 > 0 ? static_cast<std::size_t>(value5) : 0;
    auto* steps = static_cast<PlcDeviceName*>(AllocateArray(count * sizeof(PlcDeviceName)));
    if (!steps) return Refuse(lplRetCode, kOutOfMemory);
    for (std::size_t i = 0; i < count; ++i) CopyDeviceName(value6[i], steps[i]);
    const std::int32_t code = CommLibraryInstance()->AccessProcedureExecuteFieldNet(
        instance_, TlCommunicationWord(value1), TlCommunicationWord(value2), TlCommunicationWord(value3),
        TlCommunicationWord(value4), TlCommunicationWord(value5), TlCommunicationWord(steps));
    FreeArray(steps);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::AccessProcedureResultReadFieldNet(LONG value1, LONG value2, LONG value3, LONG* value4,
                                                            LONG* value5, LONG* value6,
                                                            tagSTIACCESSPROCEDURERESULT** value7, LONG* lplRetCode) {
    if (value7) *value7 = nullptr;
    if (!PointersPresent(value4, value5, value6, value7, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t state = 0, value = 0, count = 0;
    PlcTwoWords* pairs = nullptr;
    const std::int32_t code = CommLibraryInstance()->AccessProcedureResultReadFieldNet(
        instance_, TlCommunicationWord(value1), TlCommunicationWord(value2), TlCommunicationWord(value3),
        TlCommunicationWord(&state), TlCommunicationWord(&value), TlCommunicationWord(&count),
        TlCommunicationWord(&pairs));
    *value4 = state;
    *value5 = value;
    *value6 = count;
    if (code != 0 || state != -1 || count <= 0) {
        CoTaskMemFree(pairs);
        return Answer(lplRetCode, code);
    }
    auto* results = static_cast<tagSTIACCESSPROCEDURERESULT*>(
        CoTaskMemAlloc(static_cast<std::size_t>(count) * sizeof(tagSTIACCESSPROCEDURERESULT)));
    if (!results) {
        CoTaskMemFree(pairs);
        return Refuse(lplRetCode, kOutOfMemory);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (pairs)
            CopyTwoWords(pairs[i], results[i]);
        else
            results[i] = {};
    }
    CoTaskMemFree(pairs);
    *value7 = results;
    return Answer(lplRetCode, code);
}

}  // namespace twr::plcmw
