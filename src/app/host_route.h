// The route to the amplifiers behind a host's motion controller (host-start mode 1): the
// default values of the data folder, the host tool's route file, its CPU code and telephone
// flag, and the records the communication layer translates them into. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

// The host's route values in the host tool's own terms, in the order of Commuinit.dat.
struct HostRouteFields {
    std::string pcLinkKind;  // decimal text of one byte
    std::string pcPortCode;  // decimal text of one byte
    std::string routeCode;   // decimal text of one byte
    std::int32_t targetIo = 0;
    std::int32_t lineBaudRate = 0;
    std::int32_t lineDataBits = 0;
    std::int32_t lineParity = 0;
    std::int32_t lineStopBits = 0;
    std::int32_t lineControl = 0;
    std::int32_t lineSumCheck = 0;
    std::int32_t lineTimeOut = 0;
    std::int32_t pcUnitKind = 0;
    std::int32_t pcPortNumber = 0;
    std::int32_t hop1Network = 0;
    std::int32_t hop1Station = 0;
    std::int32_t hop1Io = 0;
    std::int32_t hop2Network = 0;
    std::int32_t hop2Station = 0;
    std::int32_t hop2Io = 0;
    std::int32_t ethSourceNetwork = 0;
    std::int32_t ethSourceStation = 0;
    std::int32_t ethMode = 0;
    std::string ethHostAddress;
    std::int32_t ethConnectUnit = 0;
    std::int32_t relayConnectUnit = 0;
    std::int32_t motionLinkKind = 0;
    std::int32_t boardHostAddress = 0;
    std::int32_t boardPortNumber = 0;
};

// The 29 values of a route through the controller's CPU, in the order they are handed over.
struct CpuRouteFields {
    std::int32_t networkNumber = 0;
    std::int32_t stationNumber = 0;
    std::int32_t unitNumber = 0;
    std::int32_t connectUnitNumber = 0;
    std::int32_t ioNumber = 0;
    std::int32_t cpuType = 0;
    std::int32_t unitType = 0;
    std::int32_t packetType = 0;
    std::int32_t protocolType = 0;
    std::int32_t portNumber = 0;
    std::int32_t baudRate = 0;
    std::int32_t dataBits = 0;
    std::int32_t parity = 0;
    std::int32_t stopBits = 0;
    std::int32_t control = 0;
    std::string hostAddress;
    std::int32_t cpuTimeOut = 0;
    std::int32_t timeOut = 0;
    std::int32_t sumCheck = 0;
    std::int32_t sourceNetworkNumber = 0;
    std::int32_t sourceStationNumber = 0;
    std::int32_t destinationPortNumber = 0;
    std::int32_t destinationIoNumber = 0;
    std::int32_t connectChannelNumber = 0;
    std::int32_t multiDropChannelNumber = 0;
    std::int32_t throughNetworkType = 0;
    std::int32_t intelligentPreferenceBit = 0;
    std::int32_t didPropertyBit = 0;
    std::int32_t dsidPropertyBit = 0;
};

// The five values of a route through a motion board in the PC.
struct BoardRouteFields {
    std::int32_t unit = 0;
    std::int32_t connectType = 0;
    std::int32_t hostAddress = 0;
    std::int32_t portNumber = 0;
    std::int32_t timeOut = 0;
};

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (hostRouteState = {}).
struct HostRouteState {
    HostRouteFields HostRouteValues;
    // The route handed to the communication objects; the translation of HostRouteValues fills it,
    // or the route block of a newer host tool directly.
    CpuRouteFields RouteSettings;
    BoardRouteFields BoardRouteSettings;
    // Set when the route file gives route code 0 and the controller is not of CPU kind 18 or 19.
    bool DirectRouteFlag = false;
    // The controller's CPU code byte as upper-case hexadecimal digits ("A", "10", "0").
    std::string HostCpuCode;
    // The first byte of Tel.inf as hexadecimal digits; "0" without the file.
    std::string TelRouteFlag;
    // The route as a host tool of generation 1 or 2 sends it (176 bytes, one byte per char).
    std::string HostRouteBlock;
};
extern HostRouteState hostRouteState;

// The record's members by their own names.
inline HostRouteFields& HostRouteValues = hostRouteState.HostRouteValues;
inline CpuRouteFields& RouteSettings = hostRouteState.RouteSettings;
inline BoardRouteFields& BoardRouteSettings = hostRouteState.BoardRouteSettings;
inline bool& DirectRouteFlag = hostRouteState.DirectRouteFlag;
inline std::string& HostCpuCode = hostRouteState.HostCpuCode;
inline std::string& TelRouteFlag = hostRouteState.TelRouteFlag;
inline std::string& HostRouteBlock = hostRouteState.HostRouteBlock;

// Each returns -1 on success, 0 after message "0012" (file errors) or "0039" (other errors);
// the values set before an error keep what they were given.
// Commuinit.dat of the data folder into HostRouteValues (at least 24 records of 37 bytes).
std::int16_t ReadRouteDefaults();
// Communi.inf of the host tool's folder into HostRouteValues, or HostRouteBlock into RouteSettings.
std::int16_t ReadHostRouteFile();
// Byte 523 of ktwork.inf (or byte 2 of HostSystemBlock) into HostCpuCode.
std::int16_t ReadHostCpuCode();
// Tel.inf's first byte into TelRouteFlag.
std::int16_t ReadHostTelFile();

void ResetHostRoute();

}  // namespace twr::app
