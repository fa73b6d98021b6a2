// The device access control chain of CTlCommunication (ICTlDeviceAccessCtrl, ICTlDeviceAccessCtrl2,
// 15 methods): the program monitor and the read condition through the registrations the monitoring
// object shares, the offline test of X and Y and its status, the remote offline test per device
// kind, and the device operations registered as a list and read back with their status.
#include <cstring>
#include <new>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/registration.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

namespace {

// The frame's first steps for a method whose pointers are all required.
template <typename... P>
bool Start(bool open, LONG* lplRetCode, HRESULT& hr, const P*... pointers) {
    if (!PointersPresent(lplRetCode, pointers...)) {
        hr = E_POINTER;
        return false;
    }
    return CheckOpen(open, lplRetCode, hr);
}

CommLibraryBinder& Comm() { return *CommLibraryInstance(); }

// The X/Y device list of the offline test: ANSI copies of the names behind twin references (the
// text objects) and the values narrowed to 16 bits; released with the list.
struct DeviceList {
    TwinReferences references;
    std::vector<std::uint32_t> texts;
    std::vector<std::uint16_t> values;
    // False when a copy or a reference cannot be had.
    bool Build(DWORD length, LPCWSTR* names, const DWORD* data) {
        texts.assign(length, 0);
        if (data) values.assign(length, 0);
        for (DWORD k = 0; k < length; ++k) {
            if (!references.PutText(names[k], texts[k])) return false;
            if (data) values[k] = static_cast<std::uint16_t>(data[k] & 0xFFFF);
        }
        return true;
    }
};

// The device operations as 66-byte library records; the index of a record whose text does not fit.
HRESULT RegisterOperations(PLC_H instance, std::int32_t mode, LONG count, tagSTIDEVICEOPERATION* records, LONG* index,
                           LONG* lplRetCode) {
    *index = 0;
    if (count <= 0) return Answer(lplRetCode, Comm().DeviceOperationRegist(instance, mode, count, nullptr, index));
    std::vector<PlcDeviceOperation> library;
    try {
        library.assign(static_cast<std::size_t>(count), PlcDeviceOperation{});
    } catch (const std::bad_alloc&) {
        return Refuse(lplRetCode, kOutOfMemory);
    }
    *index = -1;
    for (LONG k = 0; k < count; ++k)
        if (!DeviceOperationToLibrary(records[k], library[static_cast<std::size_t>(k)])) {
            *index = k;
            return Refuse(lplRetCode, kDeviceTextTooLong);
        }
    return Answer(lplRetCode, Comm().DeviceOperationRegist(instance, mode, count, library.data(), index));
}

bool OperationTextsPresent(LONG count, const tagSTIDEVICEOPERATION* records) {
    for (LONG k = 0; k < count; ++k)
        if (!records[k].lpwszText1 || !records[k].lpwszText2) return false;
    return true;
}

// Registering (mode 1) or freeing (mode 0) device operations: every record needs both texts, the
// index is 0 unless a text does not fit, and the connection must be open.
HRESULT OperationsCall(bool open, PLC_H instance, std::int32_t mode, LONG count, tagSTIDEVICEOPERATION* records,
                       LONG* index, LONG* lplRetCode) {
    if (!PointersPresent(records, index, lplRetCode) || !OperationTextsPresent(count, records)) return E_POINTER;
    *index = 0;
    HRESULT hr = S_OK;
    if (!CheckOpen(open, lplRetCode, hr)) return hr;
    return RegisterOperations(instance, mode, count, records, index, lplRetCode);
}

}  // namespace

HRESULT CTlCommunication::ProgramRegist(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr, lpcwszFileName)) return hr;
    return RegisterProgramMonitor(instance_, lDriveName, lpcwszFileName, *lplRetCode);
}

HRESULT CTlCommunication::ProgramFree(LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr)) return hr;
    return FreeProgramMonitor(instance_, *lplRetCode);
}

HRESULT CTlCommunication::ConditionRegist(LONG lTrigFlag, LONG lStepFlag, LONG lDriveName, LPCWSTR lpcwszFileName,
                                          tagSTISTEPNUMBER* lpstIStepnumber, LPCWSTR lpcwszWordDevice, WORD wWordMask,
                                          WORD wWorddata, LPCWSTR lpcwszBitDevice, LONG lBitFlag, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    // The registration takes a null file, step, word or bit device (the devices as empty texts).
    if (!Start(open_, lplRetCode, hr)) return hr;
    return RegisterReadCondition(instance_, lTrigFlag, lStepFlag, lDriveName, lpcwszFileName, lpstIStepnumber,
                                 lpcwszWordDevice, wWordMask, wWorddata, lpcwszBitDevice, lBitFlag, *lplRetCode);
}

HRESULT CTlCommunication::ConditionFree(LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr)) return hr;
    return FreeReadCondition(instance_, *lplRetCode);
}

HRESULT CTlCommunication::OfflineTestRegist(DWORD dwLength, LPCWSTR* lppcwszDevices, DWORD* lpdwData,
                                            LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr, lppcwszDevices, lpdwData)) return hr;
    DeviceList list;
    if (!list.Build(dwLength, lppcwszDevices, lpdwData)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, Comm().XYDeviceONOFFRegist(instance_, 1, list.texts.data(),
                                                         static_cast<std::int32_t>(dwLength), list.values.data()));
}

// Mode 1 releases the listed devices, 2 all; any other is the library's to refuse.
HRESULT CTlCommunication::OfflineTestFree(LONG lFreeMode, DWORD dwLength, LPCWSTR* lppcwszDevices, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode) || (lFreeMode == 1 && lppcwszDevices == nullptr)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    if (lFreeMode == 2) return Answer(lplRetCode, Comm().XYDeviceONOFFRegist(instance_, 0, nullptr, 0, nullptr));
    if (lFreeMode != 1)
        return Answer(lplRetCode,
                      Comm().XYDeviceONOFFRegist(instance_, -1, nullptr, static_cast<std::int32_t>(dwLength), nullptr));
    DeviceList list;
    if (!list.Build(dwLength, lppcwszDevices, nullptr)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, Comm().XYDeviceONOFFRegist(instance_, 0, list.texts.data(),
                                                         static_cast<std::int32_t>(dwLength), nullptr));
}

// At most 33 device values fit the 72-byte reply; a larger X + Y is refused with no array.
HRESULT CTlCommunication::GetOfflineTestStatus(tagSTIOFFLINETESTSTATUS* lpstIOfflineTestStatus, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr, lpstIOfflineTestStatus)) return hr;
    std::uint8_t reply[kOfflineTestReplyBytes] = {};
    if (const std::int32_t code = Comm().XYDeviceONOFFStatusRead(instance_, reply)) return Answer(lplRetCode, code);
    if (const std::int32_t code = OfflineTestStatusFromReply(reply, sizeof reply, *lpstIOfflineTestStatus))
        return Refuse(lplRetCode, code);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::RemoteOfflineTestRegist(LONG lDeviceKind, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Comm().RemoteOfflineTestRegist(instance_, 1, lDeviceKind));
}

HRESULT CTlCommunication::RemoteOfflineTestFree(LONG lDeviceKind, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Comm().RemoteOfflineTestRegist(instance_, 0, lDeviceKind));
}

HRESULT CTlCommunication::GetRemoteOfflineTestStatus(WORD* lpwRemoteOfflineTestStatus, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr, lpwRemoteOfflineTestStatus)) return hr;
    return Answer(lplRetCode, Comm().RemoteOfflineTestStatusRead(instance_, lpwRemoteOfflineTestStatus));
}

HRESULT CTlCommunication::DeviceOperationRegist(LONG lCount, tagSTIDEVICEOPERATION* lpstIOperations, LONG* lplIndex,
                                                LONG* lplRetCode) {
    return OperationsCall(open_, instance_, 1, lCount, lpstIOperations, lplIndex, lplRetCode);
}

HRESULT CTlCommunication::DeviceOperationFree(LONG lCount, tagSTIDEVICEOPERATION* lpstIOperations, LONG* lplIndex,
                                              LONG* lplRetCode) {
    return OperationsCall(open_, instance_, 0, lCount, lpstIOperations, lplIndex, lplRetCode);
}

HRESULT CTlCommunication::DeviceOperationAllFree(LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr)) return hr;
    std::int32_t index = 0;
    return Answer(lplRetCode, Comm().DeviceOperationRegist(instance_, 0, 0, nullptr, &index));
}

// Two calls: the count, then the records into a server array of that many; a second call that
// reports more records than the first is refused (its records would not fit the array).
HRESULT CTlCommunication::DeviceOperationStatusRead(LONG* lplCount, LONG* lplValue,
                                                    tagSTIDEVICEOPERATION** lppstIOperations, LONG* lplRetCode) {
    if (lplCount) *lplCount = 0;
    if (lplValue) *lplValue = 0;
    NullOutPointers(lppstIOperations);
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr, lplCount, lplValue, lppstIOperations)) return hr;
    std::int32_t count = 0;
    if (const std::int32_t code = Comm().DeviceOperationStatusRead(instance_, &count, lplValue, nullptr))
        return Answer(lplRetCode, code);
    if (count <= 0) return Answer(lplRetCode, 0);
    std::vector<PlcDeviceOperation> library;
    try {
        library.assign(static_cast<std::size_t>(count), PlcDeviceOperation{});
    } catch (const std::bad_alloc&) {
        return Refuse(lplRetCode, kOutOfMemory);
    }
    std::int32_t second = count;
    if (const std::int32_t code = Comm().DeviceOperationStatusRead(instance_, &second, lplValue, library.data()))
        return Answer(lplRetCode, code);
    if (second > count) return Refuse(lplRetCode, kArgumentOutOfRange);
    if (second < 0) second = 0;
    const auto n = static_cast<std::size_t>(second);
    auto* records = static_cast<tagSTIDEVICEOPERATION*>(CoTaskMemAlloc(n == 0 ? 1 : n * sizeof(tagSTIDEVICEOPERATION)));
    if (records == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memset(records, 0, n == 0 ? 1 : n * sizeof(tagSTIDEVICEOPERATION));
    for (std::size_t k = 0; k < n; ++k)
        if (!DeviceOperationFromLibrary(library[k], records[k])) {
            for (std::size_t j = 0; j <= k; ++j) {
                CoTaskMemFree(records[j].lpwszText1);
                CoTaskMemFree(records[j].lpwszText2);
            }
            CoTaskMemFree(records);
            return Refuse(lplRetCode, kOutOfMemory);
        }
    *lplCount = second;
    *lppstIOperations = records;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::DeviceOperationStatusValueRead(LONG* lplValue, LONG* lplRetCode) {
    if (lplValue) *lplValue = 0;
    HRESULT hr = S_OK;
    if (!Start(open_, lplRetCode, hr, lplValue)) return hr;
    std::int32_t count = 0;
    return Answer(lplRetCode, Comm().DeviceOperationStatusRead(instance_, &count, lplValue, nullptr));
}

}  // namespace twr::plcmw
