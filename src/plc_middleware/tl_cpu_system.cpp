// The CPU system chain of CTlCommunication (ICTlCpuSystem to ICTlCpuSystem6, 26 methods): the
// connected CPU's type and name, clock, breakdown history and latest error in the common layout
// (through the session's code converter), status, cards, initialisation and memory clear, system
// data, construction and unit states, multiple-CPU information, supported functions, ROM transfer,
// power units, power-failure counts, product numbers and the error logs of intelligent units. Every
// method forwards to one entry of the communication library.
#include <cstring>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/sized_client_read.h"
#include "plc_middleware/task_memory_outputs.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

namespace {

constexpr std::size_t kCpuNameBuffer = 20;
constexpr std::size_t kPowerUnits = 8;
constexpr LONG kSupportFunctionWords = 20;

// The 8-byte power unit entry the client receives.
#pragma pack(push, 1)
struct PowerUnitEntry {
    USHORT wValue1, wValue2;
    BYTE cValue3[4];
};
#pragma pack(pop)
static_assert(sizeof(PowerUnitEntry) == 8);

// The frame's first steps for a method whose pointers are all required.
template <typename... P>
bool TlCpuSystemBegin(bool open, LONG* lplRetCode, HRESULT& hr, const P*... pointers) {
    if (!PointersPresent(lplRetCode, pointers...)) {
        hr = E_POINTER;
        return false;
    }
    return CheckOpen(open, lplRetCode, hr);
}

CommLibraryBinder& TlCpuSystemLibrary() { return *CommLibraryInstance(); }

}  // namespace

HRESULT CTlCommunication::CheckCPUType(LONG lEntryFlag, LONG* lplAboutCpuType, LONG* lplCodeSize,
                                       WORD** lppwExtendedCode, LPWSTR* lppwszCpuName, LONG* lplRetCode) {
    NullOutPointers(lppwExtendedCode, lppwszCpuName);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplAboutCpuType, lplCodeSize, lppwExtendedCode, lppwszCpuName))
        return hr;
    char name[kCpuNameBuffer + 1] = {};
    *lplCodeSize = 0;
    if (const std::int32_t code =
            TlCpuSystemLibrary().Confirmation2(instance_, lEntryFlag, lplAboutCpuType, lplCodeSize, nullptr, name))
        return Answer(lplRetCode, code);
    WORD* codes = nullptr;
    if (*lplCodeSize > 0) {
        codes = static_cast<WORD*>(CoTaskMemAlloc(static_cast<std::size_t>(*lplCodeSize) * sizeof(WORD)));
        if (codes == nullptr) return Refuse(lplRetCode, kOutOfMemory);
        if (const std::int32_t code =
                TlCpuSystemLibrary().Confirmation2(instance_, lEntryFlag, lplAboutCpuType, lplCodeSize, codes, name)) {
            CoTaskMemFree(codes);
            return Answer(lplRetCode, code);
        }
    } else {
        *lplCodeSize = 0;
    }
    name[kCpuNameBuffer - 1] = '\0';  // the buffer holds at most 19 characters
    auto* wide = static_cast<char16_t*>(CoTaskMemAlloc(WideSize(name) * sizeof(char16_t)));
    if (wide == nullptr) {
        CoTaskMemFree(codes);
        return Refuse(lplRetCode, kOutOfMemory);
    }
    ToWideInto(wide, name);
    *lppwExtendedCode = codes;
    *lppwszCpuName = wide;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::GetClockData(tagSTICPUTIME* lpstICpuTime, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpstICpuTime)) return hr;
    PlcCpuTime time{};
    const std::int32_t code = TlCpuSystemLibrary().ClockDataRead(instance_, &time);
    if (code == 0) CopyCpuTime(time, *lpstICpuTime);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::SetClockData(tagSTICPUTIME* lpstICpuTime, WORD wAllStation, LONG lTargetUnit,
                                       LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpstICpuTime)) return hr;
    PlcCpuTime time{};
    CopyCpuTime(*lpstICpuTime, time);
    return Answer(lplRetCode, TlCpuSystemLibrary().ClockDataWrite(instance_, &time, wAllStation, lTargetUnit));
}

// The raw history in a private buffer, converted twice into the client's task memory.
HRESULT CTlCommunication::ReadHistory(bool breakdown, LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplBufferSize,
                                      BYTE** lppcBuffer, LONG* lplRetCode) {
    AnsiTextHolder name;
    if (breakdown && !name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    const auto read = [&](std::int32_t* size, void* buffer) {
        return breakdown ? TlCpuSystemLibrary().BreakdownHistoryRead(instance_, lDriveName, name.Get(), size, buffer)
                         : TlCpuSystemLibrary().ErrorInformationRead(instance_, size, buffer);
    };
    const auto convert = [&](void* raw, std::int32_t rawSize, void* target, std::int32_t* targetSize) {
        return breakdown ? converter_->ChangeCPUBreakToCommon(raw, rawSize, target, targetSize)
                         : converter_->ChangeCPUErrorToCommon(raw, rawSize, target, targetSize);
    };
    std::int32_t rawSize = 0;
    if (const std::int32_t code = read(&rawSize, nullptr)) return Answer(lplRetCode, code);
    ByteBufferHolder raw;
    if (rawSize <= 0 || !raw.Allocate(static_cast<std::size_t>(rawSize))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = read(&rawSize, raw.Get())) return Answer(lplRetCode, code);
    std::int32_t commonSize = 0;
    if (const std::int32_t code = convert(raw.Get(), rawSize, nullptr, &commonSize)) return Answer(lplRetCode, code);
    *lplBufferSize = commonSize;
    if (commonSize < 0) return Refuse(lplRetCode, kOutOfMemory);
    auto* common = static_cast<BYTE*>(CoTaskMemAlloc(commonSize == 0 ? 1 : static_cast<std::size_t>(commonSize)));
    if (common == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = convert(raw.Get(), rawSize, common, &commonSize)) {
        CoTaskMemFree(common);
        return Answer(lplRetCode, code);
    }
    *lppcBuffer = common;
    *lplBufferSize = commonSize;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::GetBreakdown(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplBufferSize, BYTE** lppcBuffer,
                                       LONG* lplRetCode) {
    NullOutPointers(lppcBuffer);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpcwszFileName, lplBufferSize, lppcBuffer)) return hr;
    return ReadHistory(true, lDriveName, lpcwszFileName, lplBufferSize, lppcBuffer, lplRetCode);
}

HRESULT CTlCommunication::BreakdownReset(WORD wAllStation, LONG lTargetUnit, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().BreakdownHistoryClear(instance_, wAllStation, lTargetUnit));
}

HRESULT CTlCommunication::GetError(LONG* lplBufferSize, BYTE** lppcBuffer, LONG* lplRetCode) {
    NullOutPointers(lppcBuffer);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplBufferSize, lppcBuffer)) return hr;
    return ReadHistory(false, 0, nullptr, lplBufferSize, lppcBuffer, lplRetCode);
}

HRESULT CTlCommunication::GetStatus(tagSTICPUSTATUS* lpstICpuStatus, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpstICpuStatus)) return hr;
    PlcCpuStatusReply reply{};
    const std::int32_t code = TlCpuSystemLibrary().StatusInformationRead(instance_, &reply);
    if (code == 0) CpuStatusFromLibrary(reply, *lpstICpuStatus);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::GetCardInformation(WORD* lpwCardInformation, WORD* lpwProperCode, WORD* lpwNewProperCode,
                                             LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpwCardInformation, lpwProperCode, lpwNewProperCode)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().CardInformationEXRead(instance_, lpwCardInformation, lpwProperCode,
                                                                         lpwNewProperCode));
}

HRESULT CTlCommunication::Initialization(LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().CpuInitial(instance_));
}

HRESULT CTlCommunication::MemoryClear(LONG lMemoryType, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().CpuAllClear(instance_, lMemoryType));
}

HRESULT CTlCommunication::GetSystemData(LONG* lplSystem1Size, LONG* lplSystem1Address, LONG* lplSystem2Size,
                                        LONG* lplSystem2Address, LONG* lplSystem5Size, LONG* lplSystem5Address,
                                        LONG* lplSystem6Size, LONG* lplSystem6Address, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplSystem1Size, lplSystem1Address, lplSystem2Size, lplSystem2Address,
                          lplSystem5Size, lplSystem5Address, lplSystem6Size, lplSystem6Address))
        return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().SystemDataRead(
                                  instance_, lplSystem1Size, lplSystem1Address, lplSystem2Size, lplSystem2Address,
                                  lplSystem5Size, lplSystem5Address, lplSystem6Size, lplSystem6Address));
}

HRESULT CTlCommunication::GetSystemConstruction(LONG lDesignatedData, LONG lStartUnitNumber, LONG lNumOfUnit,
                                                WORD* lpwBaseCreation, WORD* lpwBaseActual, WORD* lpwUnitCreation,
                                                WORD* lpwUnitActual, WORD* lpwIONumber, WORD* lpwUnitProperCode,
                                                LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpwBaseCreation, lpwBaseActual, lpwUnitCreation, lpwUnitActual,
                          lpwIONumber, lpwUnitProperCode))
        return hr;
    TwinReferences references;
    PlcSystemConstructionRequest request{lDesignatedData,
                                         lStartUnitNumber,
                                         lNumOfUnit,
                                         references.Put(lpwBaseCreation),
                                         references.Put(lpwBaseActual),
                                         references.Put(lpwUnitCreation),
                                         references.Put(lpwUnitActual),
                                         references.Put(lpwIONumber),
                                         references.Put(lpwUnitProperCode)};
    if (!request.baseCreation || !request.baseActual || !request.unitCreation || !request.unitActual ||
        !request.ioNumber || !request.unitProperCode)
        return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, TlCpuSystemLibrary().SystemConstructionRead(instance_, &request));
}

HRESULT CTlCommunication::GetUnitInformation(LONG lStartUnitNumber, LONG lNumOfUnit, BYTE* lpcUnitInformation,
                                             LONG lStartCpuNumber, LONG lNumOfCpu, BYTE* lpcCpuInformation,
                                             LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpcUnitInformation, lpcCpuInformation)) return hr;
    TwinReferences references;
    PlcUnitInformationRequest units{lStartUnitNumber, lNumOfUnit, references.Put(lpcUnitInformation)};
    PlcUnitInformationRequest cpus{lStartCpuNumber, lNumOfCpu, references.Put(lpcCpuInformation)};
    if (!units.information || !cpus.information) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, TlCpuSystemLibrary().UnitInformationRead(instance_, &units, &cpus));
}

HRESULT CTlCommunication::GetSystemStatus(LONG lDesignatedData, LONG lStartUnitNumber, LONG lNumOfUnit,
                                          WORD* lpwBaseStatus, WORD* lpwUnitStatus, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpwBaseStatus, lpwUnitStatus)) return hr;
    TwinReferences references;
    PlcSystemStatusRequest request{lDesignatedData, lStartUnitNumber, lNumOfUnit, references.Put(lpwBaseStatus),
                                   references.Put(lpwUnitStatus)};
    if (!request.baseStatus || !request.unitStatus) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, TlCpuSystemLibrary().SystemStatusRead(instance_, &request));
}

// Bit 1 of the designated data asks for the unit's status words (two calls: the count, then the
// words); bit 0 for the unit parameter.
HRESULT CTlCommunication::GetUnitStatus(LONG lDesignatedData, LONG lUnitNumber, WORD* lpwUnitParameter,
                                        LONG* lplUnitStatusSize, WORD** lppwUnitStatus, LONG* lplRetCode) {
    NullOutPointers(lppwUnitStatus);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpwUnitParameter, lplUnitStatusSize, lppwUnitStatus)) return hr;
    *lplUnitStatusSize = 0;
    TwinReferences references;
    if ((lDesignatedData & 2) == 0) {
        PlcUnitStatusRequest request{lDesignatedData, lUnitNumber, references.Put(lpwUnitParameter), 0, 0};
        if (!request.unitParameter) return Refuse(lplRetCode, kOutOfMemory);
        return Answer(lplRetCode, TlCpuSystemLibrary().UnitStatusRead(instance_, &request));
    }
    PlcUnitStatusRequest count{2, lUnitNumber, 0, 0, 0};
    if (const std::int32_t code = TlCpuSystemLibrary().UnitStatusRead(instance_, &count))
        return Answer(lplRetCode, code);
    if (count.statusCount < 0) return Refuse(lplRetCode, kOutOfMemory);
    const auto n = static_cast<std::size_t>(count.statusCount);
    auto* words = static_cast<WORD*>(CoTaskMemAlloc(n == 0 ? 1 : n * sizeof(WORD)));
    if (words == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    PlcUnitStatusRequest request{lDesignatedData, lUnitNumber,
                                 (lDesignatedData & 1) != 0 ? references.Put(lpwUnitParameter) : 0u, count.statusCount,
                                 references.Put(words)};
    if (!request.status || ((lDesignatedData & 1) != 0 && !request.unitParameter)) {
        CoTaskMemFree(words);
        return Refuse(lplRetCode, kOutOfMemory);
    }
    if (const std::int32_t code = TlCpuSystemLibrary().UnitStatusRead(instance_, &request)) {
        CoTaskMemFree(words);
        return Answer(lplRetCode, code);
    }
    *lplUnitStatusSize = count.statusCount;
    *lppwUnitStatus = words;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::GetMultipleInformation(tagSTIMULTIPLEINFORMATION* lpstIMultipleInformation,
                                                 LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpstIMultipleInformation)) return hr;
    std::uint16_t unitTypes[4] = {};
    PlcMultipleInformation request{};
    MultipleInformationToLibrary(*lpstIMultipleInformation, unitTypes, request);
    if (request.unitTypes == 0) return Refuse(lplRetCode, kOutOfMemory);
    const std::int32_t code = TlCpuSystemLibrary().MultipleCpuInformationRead(instance_, &request);
    PlcTwinRefDrop(request.unitTypes);
    if (code == 0) MultipleInformationFromLibrary(request, unitTypes, *lpstIMultipleInformation);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::GetSupportFunction(LONG* lplSize, WORD** lppwSupportFunction, LONG* lplRetCode) {
    NullOutPointers(lppwSupportFunction);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplSize, lppwSupportFunction)) return hr;
    auto* words = static_cast<WORD*>(CoTaskMemAlloc(kSupportFunctionWords * sizeof(WORD)));
    if (words == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memset(words, 0, kSupportFunctionWords * sizeof(WORD));
    *lplSize = kSupportFunctionWords;
    if (const std::int32_t code = TlCpuSystemLibrary().SupportFunctionRead(instance_, words)) {
        CoTaskMemFree(words);
        return Answer(lplRetCode, code);
    }
    *lppwSupportFunction = words;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::TransmitROM(LONG lDriveName, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().TransmitROM(instance_, lDriveName));
}

HRESULT CTlCommunication::PowerUnitInformationRead(LONG* lplCount, BYTE** lppcEntries, LONG* lplRetCode) {
    NullOutPointers(lppcEntries);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplCount, lppcEntries)) return hr;
    std::uint8_t reply[kPowerUnits * sizeof(PowerUnitEntry)] = {};
    if (const std::int32_t code = TlCpuSystemLibrary().PowerUnitInformationRead(instance_, reply))
        return Answer(lplRetCode, code);
    auto* entries = static_cast<PowerUnitEntry*>(CoTaskMemAlloc(sizeof reply));
    if (entries == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    for (std::size_t k = 0; k < kPowerUnits; ++k) {
        const std::uint8_t* from = reply + k * sizeof(PowerUnitEntry);
        std::memcpy(&entries[k].wValue1, from, 2);
        std::memcpy(&entries[k].wValue2, from + 2, 2);
        std::memcpy(entries[k].cValue3, from + 4, 4);
    }
    *lplCount = static_cast<LONG>(kPowerUnits);
    *lppcEntries = reinterpret_cast<BYTE*>(entries);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::RegistRelease(LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().RegistRelease(instance_));
}

HRESULT CTlCommunication::InstantaneousPowerFailureCountRead(WORD* lpwCounts, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lpwCounts)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().InstantaneousPowerFailureCountRead(instance_, lpwCounts));
}

HRESULT CTlCommunication::ProductNumberInformationRead(LONG lValue, LONG* lplSize, BYTE** lppcData, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplSize, lppcData)) return hr;
    return SizedReadToClient(
        [&](std::int32_t* size, void* buffer) {
            return TlCpuSystemLibrary().ProductNumberInformationRead(instance_, lValue, size, buffer);
        },
        lplSize, lppcData, lplRetCode);
}

HRESULT CTlCommunication::IntelligentUnitErrorLogCountRead(LONG* lplValue1, LONG* lplValue2, LONG* lplValue3,
                                                           LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplValue1, lplValue2, lplValue3)) return hr;
    return Answer(lplRetCode,
                  TlCpuSystemLibrary().IntelligentUnitErrorLogCountRead(instance_, lplValue1, lplValue2, lplValue3));
}

// The library allocates the returned array in COM task memory; it is handed through unchanged.
HRESULT CTlCommunication::IntelligentUnitErrorLogDataRead(LONG lValue1, LONG lValue2, LONG* lplSize, BYTE** lppcData,
                                                          LONG* lplValue5, LONG* lplValue6, LONG* lplValue7,
                                                          LONG* lplValue8, LONG* lplValue9, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplSize, lppcData, lplValue5, lplValue6, lplValue7, lplValue8,
                          lplValue9))
        return hr;
    *lplValue5 = lValue2;
    return Answer(lplRetCode,
                  TlCpuSystemLibrary().IntelligentUnitErrorLogDataRead(instance_, lValue1, lplValue5, lplSize, lppcData,
                                                                       lplValue6, lplValue7, lplValue8, lplValue9));
}

HRESULT CTlCommunication::IntelligentUnitErrorLogDataClear(LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, TlCpuSystemLibrary().IntelligentUnitErrorLogDataClear(instance_));
}

HRESULT CTlCommunication::OptionUnitInformationRead(LONG* lplSize, BYTE** lppcData, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    HRESULT hr = S_OK;
    if (!TlCpuSystemBegin(open_, lplRetCode, hr, lplSize, lppcData)) return hr;
    return SizedReadToClient(
        [&](std::int32_t* size, void* buffer) {
            return TlCpuSystemLibrary().OptionUnitInformationRead(instance_, size, buffer);
        },
        lplSize, lppcData, lplRetCode);
}

}  // namespace twr::plcmw
