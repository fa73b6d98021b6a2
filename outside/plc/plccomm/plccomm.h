// What the communication library "plccomm2.so" adds to the library interface: the number of its
// protocol type (the model's loopback network) and its file names.
#pragma once
#include <cstdint>

namespace twr::plc {

// lProtocolType of the open record for the model's network (the "SupportProtocol" list names it).
constexpr std::int32_t kNetworkProtocolType = 100;
// The serial line: raw bytes through a serial port of the program (outside/sioport).
constexpr std::int32_t kSerialProtocolType = 4;
// The telephone line: the serial port dialled to a telephone unit, which bridges the session to its
// PLC. The unit's line frames begin with kLineMark: {kLineMark, 'D', 4 password bytes} dials,
// {kLineMark, 'H'} hangs up; the unit answers a dial {kLineMark, 'C'} connected, 'P' password
// mismatch, 'B' busy, 'N' no PLC.
constexpr std::int32_t kTelephoneProtocolType = 10;
constexpr std::int32_t kTelephoneProtocolType2 = 14;
constexpr std::uint8_t kLineMark = 0xAA;
// The registry's "CommunicationName" and the file the middleware loads ("2" inserted).
inline constexpr const char* kCommunicationName = "plccomm.so";
inline constexpr const char* kCommunicationFile = "plccomm2.so";

}  // namespace twr::plc
