// The network diagnosis chain of CTlCommunication (ICTlDiagnosis to ICTlDiagnosis5, 35 methods):
// the tests, monitors and error counters of the PLC's loop network, the Ethernet unit's
// turn-around, ping and error output, the field network's status log and the field Ethernet
// network's information, event history, settings and tests. Every method forwards to one entry of
// the communication library; results the library puts into a server buffer are handed to the
// client as task-memory arrays.
#include <cstring>

#include "platform/com/com.h"
#include "plc_middleware/periphery_calls.h"
#include "plc_middleware/task_memory_outputs.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

using periphery::Begin;
using periphery::BufferedToClient;
using periphery::Library;
using periphery::Word;

namespace {

// The server buffers of the buffered reads.
constexpr std::uint32_t kDiagnosisBuffer = 2048;
constexpr std::uint32_t kConfigurationTestBuffer = 8192;
constexpr std::uint32_t kConnectionOrderBuffer = 3184;
// The Ethernet turn-around test's data buffer and its address text buffer.
constexpr std::int32_t kTurnDataBuffer = 960;
constexpr std::size_t kTurnAddressBuffer = 32;

}  // namespace

// ---- the loop network

HRESULT CTlCommunication::PnetNetworkTest(LONG lUnitNumber, LONG lStationType, LONG lStationNumber, LONG lOperation,
                                          LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().NetworkTest(instance_, lUnitNumber, lStationType, lStationNumber, lOperation));
}

HRESULT CTlCommunication::PnetLoopTest(LONG lUnitNumber, LONG lStationCount, LONG* lplSize, BYTE** lppcResult,
                                       LONG* lplRetCode) {
    NullOutPointers(lppcResult);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, lplSize, lppcResult)) return hr;
    return BufferedToClient(kDiagnosisBuffer, lplSize, lppcResult, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().LoopTest(instance_, lUnitNumber, lStationCount, Word(size), Word(buffer));
    });
}

HRESULT CTlCommunication::PnetConfigurationTest(LONG lUnitNumber, LONG lStationCount, LONG* lplSize, BYTE** lppcResult,
                                                LONG* lplRetCode) {
    NullOutPointers(lppcResult);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, lplSize, lppcResult)) return hr;
    return BufferedToClient(
        kConfigurationTestBuffer, lplSize, lppcResult, lplRetCode, [&](std::int32_t* size, void* buffer) {
            return Library().ConfigurationTest(instance_, lUnitNumber, lStationCount, Word(size), Word(buffer));
        });
}

HRESULT CTlCommunication::PnetStationOrderTest(LONG lUnitNumber, LONG lStationCount, LONG* lplSize, BYTE** lppcResult,
                                               LONG* lplRetCode) {
    NullOutPointers(lppcResult);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, lplSize, lppcResult)) return hr;
    return BufferedToClient(kDiagnosisBuffer, lplSize, lppcResult, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().StationOrderTest(instance_, lUnitNumber, lStationCount, Word(size), Word(buffer));
    });
}

HRESULT CTlCommunication::PnetCommunicationTest(LONG lNetworkNumber, LONG lStationNumber, LONG lSize, BYTE* lpcData,
                                                LONG lTimes, LONG lWatchTime, LONG* lplSize, BYTE** lppcResult,
                                                LONG* lplRetCode) {
    NullOutPointers(lppcResult);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, lpcData, lplSize, lppcResult)) return hr;
    return BufferedToClient(kDiagnosisBuffer, lplSize, lppcResult, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().CommunicationTest(instance_, lNetworkNumber, lStationNumber, lSize, Word(lpcData), lTimes,
                                           lWatchTime, Word(size), Word(buffer));
    });
}

// ---- the Ethernet unit

HRESULT CTlCommunication::EtherTurnTest(LONG lIONumber, LONG lNetworkNumber, LONG lStationNumber, LONG lSendDataSize,
                                        BYTE* lpcSendData, LONG* lplRecvDataSize, BYTE** lppcRecvData,
                                        LPWSTR* lppwszIPAddress, LONG* lplRetCode) {
    NullOutPointers(lppcRecvData, lppwszIPAddress);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, lpcSendData, lplRecvDataSize, lppcRecvData, lppwszIPAddress)) return hr;
    if (lSendDataSize < 0 || lSendDataSize > kTurnDataBuffer) return Refuse(lplRetCode, kArgumentOutOfRange);
    // The data goes out and comes back in the one buffer.
    unsigned char data[kTurnDataBuffer] = {};
    char address[kTurnAddressBuffer] = {};
    std::memcpy(data, lpcSendData, static_cast<std::size_t>(lSendDataSize));
    if (const std::int32_t code =
            Library().EtherTurnTest(instance_, lIONumber, lNetworkNumber, lStationNumber, lSendDataSize, Word(data),
                                    Word(lplRecvDataSize), Word(address)))
        return Answer(lplRetCode, code);
    // What the buffers cannot hold was not received whole: refused, nothing handed out.
    if (*lplRecvDataSize < 0 || *lplRecvDataSize > kTurnDataBuffer ||
        std::memchr(address, '\0', sizeof address) == nullptr)
        return Refuse(lplRetCode, kArgumentOutOfRange);
    const auto received = static_cast<std::size_t>(*lplRecvDataSize);
    auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(received == 0 ? 1 : received));
    if (copy == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memcpy(copy, data, received);
    auto* wide = static_cast<char16_t*>(CoTaskMemAlloc(WideSize(address) * sizeof(char16_t)));
    if (wide == nullptr) {
        CoTaskMemFree(copy);
        return Refuse(lplRetCode, kOutOfMemory);
    }
    ToWideInto(wide, address);
    *lppcRecvData = copy;
    *lppwszIPAddress = reinterpret_cast<LPWSTR>(wide);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::EtherPingTest(LONG lIONumber, LONG lNetworkNumber, LONG lStationNumber,
                                        LPCWSTR lpcwszIPAddress, LONG lTimeOut, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, lpcwszIPAddress)) return hr;
    AnsiTextHolder address;
    if (!address.SetFromWide(lpcwszIPAddress)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, Library().EtherPingTest(instance_, lIONumber, lNetworkNumber, lStationNumber,
                                                      Word(address.Get()), lTimeOut));
}

HRESULT CTlCommunication::EtherPutoutErr(LONG lIONumber, LONG lNetworkNumber, LONG lStationNumber, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().EtherPutoutErr(instance_, lIONumber, lNetworkNumber, lStationNumber));
}

// ---- the loop network's monitors, counters and connections

HRESULT CTlCommunication::NetworkTestPnetG(LONG value1, LONG value2, DWORD* value3, LONG value4, LONG value5,
                                           LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3)) return hr;
    return Answer(lplRetCode, Library().NetworkTestPnetG(instance_, value1, value2, Word(value3), value4, value5));
}

// The one-byte forms of the monitors share their entry with the buffered forms: the size variable
// holds the room, here the one byte.
HRESULT CTlCommunication::NetworkMonitorPnetG(LONG value1, LONG* value2, BYTE* value3, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;
    *value2 = 1;
    return Answer(lplRetCode, Library().NetworkMonitorPnetG(instance_, value1, Word(value2), Word(value3)));
}

HRESULT CTlCommunication::StationMonitorPnetG(LONG value1, LONG value2, LONG* value3, BYTE* value4, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3, value4)) return hr;
    *value3 = 1;
    return Answer(lplRetCode, Library().StationMonitorPnetG(instance_, value1, value2, Word(value3), Word(value4)));
}

HRESULT CTlCommunication::ClearErrorCountPnetG(LONG value1, LONG value2, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().ClearErrorCountPnetG(instance_, value1, value2));
}

HRESULT CTlCommunication::ConnectionInformationGetPnetG(LONG value1, LONG* value2, BYTE* value3, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;
    *value2 = 1;
    return Answer(lplRetCode, Library().ConnectionInformationGetPnetG(instance_, value1, Word(value2), Word(value3)));
}

HRESULT CTlCommunication::ConnectionOrderInformationGetPnetG(LONG value1, LONG* value2, BYTE** value3, LONG* value4,
                                                             LONG* lplRetCode) {
    NullOutPointers(value3);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3, value4)) return hr;
    return BufferedToClient(kConnectionOrderBuffer, value2, value3, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().ConnectionOrderInformationGetPnetG(instance_, value1, Word(size), Word(buffer), Word(value4));
    });
}

// ---- the field network's status log

HRESULT CTlCommunication::StatusLogDataInformationReadFieldNet(LONG value1, LONG* value2, BYTE** value3,
                                                               LONG* lplRetCode) {
    NullOutPointers(value3);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;
    void* block = nullptr;
    std::uint32_t size = 0;
    const std::int32_t code = SizedRead(
        block, size,
        [&](std::uint32_t& learned) {
            std::int32_t n = 0;
            const std::int32_t result =
                Library().StatusLogDataInformationReadFieldNet(instance_, value1, Word(&n), PLC_X{0});
            learned = n < 0 ? 0 : static_cast<std::uint32_t>(n);
            return result;
        },
        [&](void* target, std::uint32_t learned) {
            auto n = static_cast<std::int32_t>(learned);
            return Library().StatusLogDataInformationReadFieldNet(instance_, value1, Word(&n), Word(target));
        });
    if (code != 0) return code == kOutOfMemory ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
    *value2 = static_cast<LONG>(size);
    *value3 = static_cast<BYTE*>(block);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::StatusLogDataReadFieldNet(LONG value1, LONG* value2, BYTE** value3, LONG* lplRetCode) {
    NullOutPointers(value3);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;
    // The library allocates the array in task memory and stores it through the pointer.
    const std::int32_t code = Library().StatusLogDataReadFieldNet(instance_, value1, Word(value2), Word(value3));
    if (code != 0 && *value3 != nullptr) {
        CoTaskMemFree(*value3);
        *value3 = nullptr;
    }
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::NetworkMonitorPnetG2(LONG value1, LONG* value2, BYTE** value3, LONG* lplRetCode) {
    NullOutPointers(value3);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;
    return BufferedToClient(kDiagnosisBuffer, value2, value3, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().NetworkMonitorPnetG(instance_, value1, Word(size), Word(buffer));
    });
}

HRESULT CTlCommunication::StationMonitorPnetG2(LONG value1, LONG value2, LONG* value3, BYTE** value4,
                                               LONG* lplRetCode) {
    NullOutPointers(value4);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3, value4)) return hr;
    return BufferedToClient(kDiagnosisBuffer, value3, value4, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().StationMonitorPnetG(instance_, value1, value2, Word(size), Word(buffer));
    });
}

HRESULT CTlCommunication::ConnectionInformationGetPnetG2(LONG value1, LONG* value2, BYTE** value3, LONG* lplRetCode) {
    NullOutPointers(value3);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;
    return BufferedToClient(kDiagnosisBuffer, value2, value3, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().ConnectionInformationGetPnetG(instance_, value1, Word(size), Word(buffer));
    });
}

// ---- the field Ethernet network

// The buffered reads of one value.
#define TL_FIELD_ENET_READ(Method, Entry)                                                                             \
    HRESULT CTlCommunication::Method(LONG value1, LONG* value2, BYTE** value3, LONG* lplRetCode) {                    \
        NullOutPointers(value3);                                                                                      \
        HRESULT hr = S_OK;                                                                                            \
        if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;                                                 \
        return BufferedToClient(kDiagnosisBuffer, value2, value3, lplRetCode, [&](std::int32_t* size, void* buffer) { \
            return Library().Entry(instance_, value1, Word(size), Word(buffer));                                      \
        });                                                                                                           \
    }
TL_FIELD_ENET_READ(NetworkInformationGetFieldEnet, NetworkInformationGetFieldEnet)
TL_FIELD_ENET_READ(ConfigurationMonitorInformationGetFieldEnet, ConfigurationMonitorInformationGetFieldEnet)
TL_FIELD_ENET_READ(ConfigurationMonitorInformationGetFieldEnet2, ConfigurationMonitorInformationGetFieldEnet2)
TL_FIELD_ENET_READ(NetworkCreationGetFieldEnet, NetworkCreationGetFieldEnet)
TL_FIELD_ENET_READ(NetworkCreationGetFieldEnet2, NetworkCreationGetFieldEnet2)
#undef TL_FIELD_ENET_READ

HRESULT CTlCommunication::SelectStInformationGetFieldEnet(LONG value1, LONG value2, LONG* value3, BYTE** value4,
                                                          LONG* lplRetCode) {
    NullOutPointers(value4);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3, value4)) return hr;
    return BufferedToClient(kDiagnosisBuffer, value3, value4, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().SelectStInformationGetFieldEnet(instance_, value1, value2, Word(size), Word(buffer));
    });
}

HRESULT CTlCommunication::EventHistoryClearFieldEnet(LONG value1, LONG value2, LONG value3, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().EventHistoryClearFieldEnet(instance_, value1, value2, value3));
}

HRESULT CTlCommunication::CountEventHistoryGetFieldEnet(LONG value1, LONG value2, LONG* value3, LONG* value4,
                                                        LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3, value4)) return hr;
    return Answer(lplRetCode,
                  Library().CountEventHistoryGetFieldEnet(instance_, value1, value2, Word(value3), Word(value4)));
}

HRESULT CTlCommunication::EventHistoryContentsGetFieldEnet(LONG value1, LONG value2, LONG value3, LONG value4,
                                                           LONG* value5, BYTE** value6, LONG* lplRetCode) {
    NullOutPointers(value6);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value5, value6)) return hr;
    return BufferedToClient(kDiagnosisBuffer, value5, value6, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().EventHistoryContentsGetFieldEnet(instance_, value1, value2, value3, value4, Word(size),
                                                          Word(buffer));
    });
}

HRESULT CTlCommunication::EventHistorySettingSetFieldEnet(LONG value1, LONG value2, BYTE* value3, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3)) return hr;
    return Answer(lplRetCode, Library().EventHistorySettingSetFieldEnet(instance_, value1, value2, Word(value3)));
}

HRESULT CTlCommunication::EventHistorySettingGetFieldEnet(LONG value1, LONG value2, BYTE* value3, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3)) return hr;
    return Answer(lplRetCode, Library().EventHistorySettingGetFieldEnet(instance_, value1, value2, Word(value3)));
}

HRESULT CTlCommunication::StationNumberSetFieldEnet(LONG value1, BYTE* value2, LONG value3, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2)) return hr;
    return Answer(lplRetCode, Library().StationNumberSetFieldEnet(instance_, value1, Word(value2), value3));
}

HRESULT CTlCommunication::TempReserveStationReleaseSetFieldEnet(LONG value1, LONG value2, BYTE* value3,
                                                                LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3)) return hr;
    return Answer(lplRetCode, Library().TempReserveStationReleaseSetFieldEnet(instance_, value1, value2, Word(value3)));
}

HRESULT CTlCommunication::TempErrorInvalidStationSetFieldEnet(LONG value1, LONG value2, BYTE* value3,
                                                              LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3)) return hr;
    return Answer(lplRetCode, Library().TempErrorInvalidStationSetFieldEnet(instance_, value1, value2, Word(value3)));
}

HRESULT CTlCommunication::CableTestFieldEnet(LONG value1, LONG value2, LONG* value3, BYTE** value4, LONG* lplRetCode) {
    NullOutPointers(value4);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3, value4)) return hr;
    return BufferedToClient(kDiagnosisBuffer, value3, value4, lplRetCode, [&](std::int32_t* size, void* buffer) {
        return Library().CableTestFieldEnet(instance_, value1, value2, Word(size), Word(buffer));
    });
}

HRESULT CTlCommunication::NetworkTestFieldEnet(LONG value1, LONG value2, LONG value3, LONG value4, LONG value5,
                                               LONG* lplRetCode) {
    // The third value stands for a required argument: 0 is refused before anything else.
    if (lplRetCode == nullptr || value3 == 0) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().NetworkTestFieldEnet(instance_, value1, value2, value3, value4, value5));
}

}  // namespace twr::plcmw
