// The network open record: the route through a network to a controller CPU. The servo
// communication server takes it before Open with connect types 4 and 6, the PLC middleware takes it
// in the opens of its communication and monitoring objects, and the inverter server keeps the same
// fields for its network link. One header without link dependencies, so every one of them
// includes the one definition.
//
// 29 fields of four bytes in this order, the host address being a pointer to a zero-terminated
// wide string or null. On a 64-bit build the pointer takes eight bytes, so the fields after it
// move by four (packed to four bytes, no hole).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 4)
struct tagSTIECMOPEN {
    std::int32_t lNetworkNumber;
    std::int32_t lStationNumber;
    std::int32_t lUnitNumber;
    std::int32_t lConnectUnitNumber;
    std::int32_t lIONumber;
    std::int32_t lCpuType;
    std::int32_t lUnitType;
    std::int32_t lPacketType;
    std::int32_t lProtocolType;
    std::int32_t lPortNumber;
    std::int32_t lBaudRate;
    std::int32_t lDataBits;
    std::int32_t lParity;
    std::int32_t lStopBits;
    std::int32_t lControl;
    const char16_t* lpcwszHostAddress;
    std::int32_t lCpuTimeOut;
    std::int32_t lTimeOut;
    std::int32_t lSumCheck;
    std::int32_t lSourceNetworkNumber;
    std::int32_t lSourceStationNumber;
    std::int32_t lDestinationPortNumber;
    std::int32_t lDestinationIONumber;
    std::int32_t lConnectChannelNumber;
    std::int32_t lMultiDropChannelNumber;
    std::int32_t lThroughNetworkType;
    std::int32_t lIntelligentPreferenceBit;
    std::int32_t lDidPropertyBit;
    std::int32_t lDsidPropertyBit;
};
#pragma pack(pop)
static_assert(offsetof(tagSTIECMOPEN, lCpuType) == 20);
static_assert(offsetof(tagSTIECMOPEN, lProtocolType) == 32);
static_assert(offsetof(tagSTIECMOPEN, lpcwszHostAddress) == 60);
static_assert(offsetof(tagSTIECMOPEN, lCpuTimeOut) == 60 + sizeof(void*));
static_assert(offsetof(tagSTIECMOPEN, lDsidPropertyBit) == 108 + sizeof(void*));
static_assert(sizeof(tagSTIECMOPEN) == 112 + sizeof(void*));
static_assert(alignof(tagSTIECMOPEN) == 4);

// The record filled from its 28 numbers in record order (the host address left null): how a
// scripting facade that collects the numbers one property at a time hands them over.
inline tagSTIECMOPEN NetworkOpenFromNumbers(const std::int32_t* numbers) {
    tagSTIECMOPEN r{};
    constexpr std::size_t before = offsetof(tagSTIECMOPEN, lpcwszHostAddress) / sizeof(std::int32_t);
    std::memcpy(&r.lNetworkNumber, numbers, before * sizeof(std::int32_t));
    std::memcpy(&r.lCpuTimeOut, numbers + before, (28 - before) * sizeof(std::int32_t));
    r.lpcwszHostAddress = nullptr;
    return r;
}
