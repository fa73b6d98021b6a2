// What the communication library "plccomm2.so" adds to the library interface: the number of its
// protocol type (the model's loopback network) and its file names.
#pragma once
#include <cstdint>

namespace twr::plc {

// lProtocolType of the open record for the model's network (the "SupportProtocol" list names it).
constexpr std::int32_t kNetworkProtocolType = 100;
// The serial line: raw bytes through a serial port of the program (outside/sioport).
constexpr std::int32_t kSerialProtocolType = 4;
// The registry's "CommunicationName" and the file the middleware loads ("2" inserted).
inline constexpr const char* kCommunicationName = "plccomm.so";
inline constexpr const char* kCommunicationFile = "plccomm2.so";

}  // namespace twr::plc
