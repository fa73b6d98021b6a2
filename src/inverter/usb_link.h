// The USB link: the exports of the shared library UsbLink (libUsbLink.so), which carries the
// inverters' computer-link requests over USB through the transport UsbLinkCore (linked at load
// time). Every argument and result is a 32-bit integer (or a pointer to characters or to one); a
// call returns 1 on success and 0 on failure with the error number through its last argument:
//   1001  station out of range, or its slot is open with another product id
//   1002  no device, it could not be opened, or no device answered with the station
//   1004  unknown handle, or the device was removed     1005  several devices answered the station
//   257   the device semaphore was not obtained in time, or a packet transfer failed
//   258   an answer too long, of the wrong length or with a wrong sum check
//   else  the inverter's refusal code (11 reported as 26), or the code of a USB-only error answer
//
// Each frame (UsbLinkFrame: type 0 or 1, 0, the payload length little-endian, the payload) goes out
// in packets of at most 64 bytes (kind, sequence or FFh on the last, count 0-61, data) and the
// answer is put together from the packets up to the first one marked last. Every exchange, in any
// process, holds the device's semaphore "SemaphorePID<product>UID<unique id>ForUsbLink".
//
// The inverters' vendor id is "UsbVendorId" of HKLM\SOFTWARE\KORVANE\TesselInv\Inverter, read at
// the first call; without it every open gives 1002.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" {

// Opens the inverter of `station` (0-31, or 9999: the first device, without asking its station)
// for the inverter type `productId`; the wait time (-1: no wait digit, or 0-15) and the time-out
// (ms) of its exchanges are set also when the station is already open.
std::int32_t UsbLinkOpen(std::int32_t productId, std::int32_t station, std::int32_t waitTime, std::int32_t timeoutMs,
                         std::int32_t* handle, std::int32_t* error);
std::int32_t UsbLinkClose(std::int32_t handle, std::int32_t* error);
// A request answered by an acknowledgement.
std::int32_t UsbLinkWrite(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                          const char* data, std::int32_t dataLength, std::int32_t* error);
// A request answered by exactly `answerLength` data characters, copied to `answer`.
std::int32_t UsbLinkRead(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                         const char* data, std::int32_t dataLength, char* answer, std::int32_t answerLength,
                         std::int32_t* error);
// As UsbLinkRead, accepting up to 4 more data characters; the first `answerLength` are copied.
std::int32_t UsbLinkRead_AnalogMonitor(std::int32_t handle, std::int32_t extended, const char* station,
                                       const char* command, const char* data, std::int32_t dataLength, char* answer,
                                       std::int32_t answerLength, std::int32_t* error);
// A frame the caller built, sent in packets of `packetKind`; the answer unchecked.
std::int32_t UsbLinkSendReceive(std::int32_t handle, std::int32_t packetKind, const char* frame,
                                std::int32_t frameLength, char* answer, std::int32_t capacity,
                                std::int32_t* answerLength, std::int32_t* error);
// A USB-only (type 1) exchange: the answer's data, at most `capacity` bytes of it.
std::int32_t UsbLinkSendReceive_usb(std::int32_t handle, const char* station, const char* command, const char* data,
                                    std::int32_t dataLength, char* answerData, std::int32_t capacity,
                                    std::int32_t* answerDataLength, std::int32_t* error);
// The calling thread's priority (-15, -2, -1, 0, 1, 2, 15); non-zero on success.
std::int32_t UsbLinkSetPriority(std::int32_t handle, std::int32_t priority);
std::int32_t UsbLinkGetPriority(std::int32_t handle, std::int32_t* priority);

}  // extern "C"

namespace twr::inverter {

inline constexpr std::int32_t kUsbBadArgument = 1001, kUsbNotOpened = 1002, kUsbUnknownHandle = 1004,
                              kUsbSeveralInverters = 1005, kUsbNoExchange = 257, kUsbBadAnswer = 258;
inline constexpr std::size_t kUsbPacketSize = 64, kUsbPacketData = 61;
inline constexpr char kUsbPacketKind = 2;

// A UsbLinkFrame: the 4-byte header and the payload.
std::string UsbLinkFrame(char type, std::string_view payload);
// The type 1 payload: SOH, station, command, STX, 4 hex digits of the data length, data, ETX, sum.
std::string UsbOnlyPayload(std::string_view station, std::string_view command, std::string_view data);
// The packets of a frame (kind, sequence, count, data); empty when the frame is too long for the
// 8-bit sequence (more than 15,616 bytes).
std::vector<std::string> UsbLinkPackets(char kind, std::string_view frame);

}  // namespace twr::inverter
