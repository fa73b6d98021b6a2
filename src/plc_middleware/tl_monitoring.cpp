#include "plc_middleware/tl_monitoring.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/com/com.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/registration.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

// The OpenInitial mode of a monitoring object.
constexpr std::int32_t kMonitorInitialMode = 1;

template <typename T>
PLC_X TlMonitoringWord(T* pointer) {
    return reinterpret_cast<PLC_X>(pointer);
}

}  // namespace

CTlMonitoring::CTlMonitoring(IUnknown* outer) : ObjectBase(TesselPcModule(), outer) {
    // The object works without them for a while; their answers are not used.
    (void)StartMonitoringLogger();
    (void)StartSharedMemoryServer();
    if (EnsureCommLibraryLoaded() != 0) return;
    converter_.reset(new (std::nothrow) ConverterBinding());
    if (!converter_) return;
    channel_.reset(new (std::nothrow) MonitoringChannel());
    if (!channel_) {
        converter_.reset();
        return;
    }
    PLC_H handle = 0;
    if (CommLibraryInstance()->ObjectNew(&handle) != 0 || handle == 0) {
        converter_.reset();
        channel_.reset();
        return;
    }
    instance_ = handle;
    initialised_ = true;
}

CTlMonitoring::~CTlMonitoring() {
    // An open channel gives its slot back to the logger (state 10) before it goes.
    if (channel_) (void)channel_->Close();
    if (initialised_) {
        // An open library session is not closed: the instance goes with it.
        if (CommLibraryBinder* library = CommLibraryInstance()) library->ObjectDelete(instance_);
    }
    converter_.reset();
    channel_.reset();
    (void)StopMonitoringLogger();
    (void)StopSharedMemoryServer();
    WipeSecret(telPassword_.bytes, sizeof telPassword_.bytes);
    WipeSecret(hostText_, sizeof hostText_);
}

IUnknown* CTlMonitoring::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlMonitoring5>(this), com::ChainEntry<ICTlDeviceMonitor>(this),
                                       com::ChainEntry<ICTlDeviceAccessCtrl>(this)});
}

HRESULT CTlMonitoring::OpenChannel(tagSTIECMOPEN* open, LONG cycleTime, bool ready, LibraryOpenRecord& record,
                                   LONG* lplRetCode) {
    if (!PointersPresent(open, lplRetCode)) return E_POINTER;
    if (!ready) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (opened_ || simpleOpened_) return Refuse(lplRetCode, kAlreadyOpen);
    if (!OpenRecordToLibrary(*open, record)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t code = 0;
    if (!ApplyHostAddressRules(*open, record, hostText_, telPassword_, code)) return Refuse(lplRetCode, code);
    code = channel_->Open(record.Record(), HostTextOf(record), cycleTime, static_cast<std::int32_t>(waitingCount_),
                          firstMonitorOption_, transientPath_, secondMonitorOption_);
    if (code != 0) {
        WipeSecret(hostText_, sizeof hostText_);
        return Answer(lplRetCode, code);
    }
    return S_OK;
}

HRESULT CTlMonitoring::Open(tagSTIECMOPEN* lpstIEcmOpen, LONG lCycleTime, LONG* lplRetCode) {
    LibraryOpenRecord record;
    if (const HRESULT hr = OpenChannel(lpstIEcmOpen, lCycleTime, initialised_, record, lplRetCode); hr != S_OK)
        return hr;
    CommLibraryBinder& library = *CommLibraryInstance();
    (void)library.WaitingCountWrite(instance_, static_cast<PLC_X>(waitingCount_));
    std::int32_t code = library.Open(instance_, record.Get());
    WipeSecret(hostText_, sizeof hostText_);
    if (code != 0) {
        (void)channel_->Close();
        return Answer(lplRetCode, code);
    }
    // A PLC without the initial exchange answers "not supported": its session stands all the same,
    // as the communication object's does.
    code = library.OpenInitial(instance_, record.Get(), kMonitorInitialMode);
    if (code != 0 && code != PLC_COMM_NOT_SUPPORTED) {
        (void)library.Close(instance_);
        (void)channel_->Close();
        return Answer(lplRetCode, code);
    }
    opened_ = true;
    return Answer(lplRetCode, 0);
}

HRESULT CTlMonitoring::SimpleOpen(tagSTIECMOPEN* lpstIEcmOpen, LONG lCycleTime, LONG* lplRetCode) {
    LibraryOpenRecord record;
    const bool ready = CommLibraryInstance() != nullptr && converter_ && channel_;
    const HRESULT hr = OpenChannel(lpstIEcmOpen, lCycleTime, ready, record, lplRetCode);
    WipeSecret(hostText_, sizeof hostText_);
    if (hr != S_OK) return hr;
    simpleOpened_ = true;
    return Answer(lplRetCode, 0);
}

HRESULT CTlMonitoring::Close(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    if (!opened_ && !simpleOpened_) return Refuse(lplRetCode, kNotOpen);
    (void)channel_->Close();
    if (opened_) {
        // A failure leaves both flags, so a later Close repeats the library's.
        if (const std::int32_t code = CommLibraryInstance()->Close(instance_); code != 0)
            return Answer(lplRetCode, code);
    }
    opened_ = false;
    simpleOpened_ = false;
    return Answer(lplRetCode, 0);
}

HRESULT CTlMonitoring::SetTELPassword(LPCWSTR lpcwszPasswordData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszPasswordData, lplRetCode)) return E_POINTER;
    if (!SetTelephonePassword(lpcwszPasswordData, telPassword_)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, 0);
}

HRESULT CTlMonitoring::GetBaudrateStatus(LONG* lplConnectBaudrate, LONG* lplParamStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplConnectBaudrate, lplParamStatus, lplRetCode)) return E_POINTER;
    CommLibraryBinder* library = CommLibraryInstance();
    if (library == nullptr) return Refuse(lplRetCode, kLibraryNotAvailable);
    return Answer(lplRetCode, library->BaudrateStatusRead(instance_, TlMonitoringWord(lplConnectBaudrate),
                                                          TlMonitoringWord(lplParamStatus)));
}

HRESULT CTlMonitoring::SetWaitingCount(DWORD dwWaitingCount, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    waitingCount_ = dwWaitingCount;
    return Answer(lplRetCode, 0);
}

HRESULT CTlMonitoring::SetMonitorOption(LONG value1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    firstMonitorOption_ = value1;
    return Answer(lplRetCode, 0);
}

HRESULT CTlMonitoring::SetTransientPathInformation(BYTE* value1, LONG* lplRetCode) {
    if (!PointersPresent(value1, lplRetCode)) return E_POINTER;
    std::memcpy(&transientPath_, value1, sizeof transientPath_);
    return Answer(lplRetCode, 0);
}

HRESULT CTlMonitoring::SetMonitorOptions(LONG value1, LONG value2, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    firstMonitorOption_ = value1;
    secondMonitorOption_ = value2;
    return Answer(lplRetCode, 0);
}

// ---- ICTlDeviceMonitor

bool CTlMonitoring::CheckEitherOpen(LONG* lplRetCode, HRESULT& hr) const {
    return CheckOpen(opened_ || simpleOpened_, lplRetCode, hr);
}

HRESULT CTlMonitoring::MonitorEntryDeviceRandom(DWORD dwLength, LPCWSTR* lppcwszDevices, LONG* lplRetCode) {
    if (!PointersPresent(lppcwszDevices, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckEitherOpen(lplRetCode, hr)) return hr;
    valueCount_ = dwLength;
    // More names than the channel takes: its answer, without packing them first.
    if (dwLength > static_cast<DWORD>(plc::kMaxMonitorValues)) return Answer(lplRetCode, kMonitorRequestTooLarge);
    std::size_t size = 0;
    for (DWORD i = 0; i < dwLength; ++i) size += AnsiSize(lppcwszDevices[i]);
    std::unique_ptr<char[]> pack(new (std::nothrow) char[size == 0 ? 1 : size]);
    if (!pack) return Refuse(lplRetCode, kOutOfMemory);
    std::size_t at = 0;
    for (DWORD i = 0; i < dwLength; ++i) {
        ToAnsiInto(pack.get() + at, lppcwszDevices[i]);
        at += AnsiSize(lppcwszDevices[i]);
    }
    return Answer(lplRetCode,
                  channel_->Register(static_cast<std::int32_t>(dwLength), pack.get(), size, plc::kRequestRandomList));
}

HRESULT CTlMonitoring::MonitorEntryDeviceBlock(DWORD dwLength, LPCWSTR lpcwszDevice, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszDevice, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckEitherOpen(lplRetCode, hr)) return hr;
    valueCount_ = dwLength;
    AnsiTextHolder device;
    if (!device.SetFromWide(lpcwszDevice)) return Refuse(lplRetCode, kOutOfMemory);
    const char* name = device.Get() != nullptr ? device.Get() : "";
    // A length beyond what the channel takes stays beyond it (never wraps to a small count).
    const std::int32_t count = dwLength > static_cast<DWORD>(plc::kMaxMonitorValues)
                                   ? plc::kMaxMonitorValues + 1
                                   : static_cast<std::int32_t>(dwLength);
    return Answer(lplRetCode, channel_->Register(count, name, std::strlen(name) + 1, plc::kRequestDeviceBlock));
}

HRESULT CTlMonitoring::MonitorFree(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckEitherOpen(lplRetCode, hr)) return hr;
    return Answer(lplRetCode, channel_->Free());
}

HRESULT CTlMonitoring::MonitorStart(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckEitherOpen(lplRetCode, hr)) return hr;
    return Answer(lplRetCode, channel_->Start());
}

HRESULT CTlMonitoring::MonitorStop(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckEitherOpen(lplRetCode, hr)) return hr;
    return Answer(lplRetCode, channel_->Stop());
}

HRESULT CTlMonitoring::MonitorRead(DWORD* lpdwLength, LONG* lplConditionResult, LONG* lplStepResult, DWORD** lppdwData,
                                   LONG* lplRetCode) {
    NullOutPointers(lppdwData);
    if (!PointersPresent(lpdwLength, lplConditionResult, lplStepResult, lppdwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckEitherOpen(lplRetCode, hr)) return hr;
    // Never more than the registered count, and never more than a result block holds.
    const std::size_t room = std::min<std::size_t>(valueCount_, plc::kMaxMonitorValues);
    auto* values = static_cast<DWORD*>(CoTaskMemAlloc(std::max<std::size_t>(room, 1) * sizeof(DWORD)));
    if (values == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::uint32_t count = 0;
    std::int32_t condition = 0, step = 0;
    static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
    const std::int32_t code = channel_->Read(count, condition, step, reinterpret_cast<std::uint32_t*>(values), room);
    if (code != 0) {
        CoTaskMemFree(values);
        return Answer(lplRetCode, code);
    }
    *lpdwLength = count;
    *lplConditionResult = condition;
    *lplStepResult = step;
    *lppdwData = values;
    return Answer(lplRetCode, 0);
}

// ---- ICTlDeviceAccessCtrl: the four registrations need the library session of Open

HRESULT CTlMonitoring::ProgramRegist(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(opened_, lplRetCode, hr)) return hr;
    return RegisterProgramMonitor(instance_, lDriveName, lpcwszFileName, *lplRetCode);
}

HRESULT CTlMonitoring::ProgramFree(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(opened_, lplRetCode, hr)) return hr;
    return FreeProgramMonitor(instance_, *lplRetCode);
}

HRESULT CTlMonitoring::ConditionRegist(LONG lTrigFlag, LONG lStepFlag, LONG lDriveName, LPCWSTR lpcwszFileName,
                                       tagSTISTEPNUMBER* lpstIStepnumber, LPCWSTR lpcwszWordDevice, WORD wWordMask,
                                       WORD wWorddata, LPCWSTR lpcwszBitDevice, LONG lBitFlag, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(opened_, lplRetCode, hr)) return hr;
    return RegisterReadCondition(instance_, lTrigFlag, lStepFlag, lDriveName, lpcwszFileName, lpstIStepnumber,
                                 lpcwszWordDevice, wWordMask, wWorddata, lpcwszBitDevice, lBitFlag, *lplRetCode);
}

HRESULT CTlMonitoring::ConditionFree(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(opened_, lplRetCode, hr)) return hr;
    return FreeReadCondition(instance_, *lplRetCode);
}

}  // namespace twr::plcmw
