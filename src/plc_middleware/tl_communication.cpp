#include "plc_middleware/tl_communication.h"

#include <cstring>
#include <new>

#include "outside/plc/abi/plc_twin_ref.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

// lCpuType that leaves the converter alone.
constexpr std::int32_t kNoConverterCpuType = 0xFFFF;
// The OpenInitial mode of a communication object.
constexpr std::int32_t kInitialExchangeMode = 3;
// The telephone protocol types: the host address is the telephone password.
bool IsTelephoneProtocol(std::int32_t protocolType) { return protocolType == 10 || protocolType == 14; }
// The unit types that take the password after the host address.
bool TakesPasswordAfterHost(std::int32_t unitType) {
    return unitType == 26 || unitType == 44 || unitType == 45 || unitType == 82 || unitType == 83;
}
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
    fileList_.clear();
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

void CTlCommunication::WipeHostText() { Wipe(hostText_, sizeof hostText_); }

void CTlCommunication::CloseConverter() {
    if (!converterOpened_) return;
    (void)converter_->Close();
    converterOpened_ = false;
}

bool CTlCommunication::ApplyHostAddressRules(const tagSTIECMOPEN& open, LibraryOpenRecord& record, std::int32_t& code) {
    code = 0;
    const char* host = record.HostText();
    if (IsTelephoneProtocol(open.lProtocolType)) host = telPassword_;
    if (TakesPasswordAfterHost(open.lUnitType) && passwordSet_) {
        const std::size_t length = host == nullptr ? 0 : std::strlen(host);
        // host, ";", the 4 password bytes and the terminator must fit the buffer
        if (length > sizeof hostText_ - 2 - kPasswordBytes) {
            code = kArgumentOutOfRange;
            return false;
        }
        WipeHostText();
        if (length > 0) std::memcpy(hostText_, host, length);
        hostText_[length] = ';';
        std::memcpy(hostText_ + length + 1, telPassword_, kPasswordBytes);
        host = hostText_;
    }
    if (host != record.HostText() && !record.PointHostAt(host)) {
        code = kOutOfMemory;
        return false;
    }
    return true;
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

}  // namespace twr::plcmw
