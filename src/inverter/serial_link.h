// The exports of the shared library SerialLink (libSerialLink.so): the inverter's computer link over
// a COM port that several processes may use at once. Every argument and result is a 32-bit integer
// (or a pointer to characters or to one); a call returns 1 on success and 0 on failure, and writes
// the error number through its last argument (0 on success):
//   1001  an argument of InvOpen out of range       1002  the port could not be opened or joined
//   1003  the handle is not an open port here       257   the port was busy for the whole
//                                                         time-out, or a send or receive failed
//   258   an answer shorter than expected, or a wrong sum check or lead byte
//   else  the refusal code the inverter answered (its 11 reported as 26)
//
// A port handle is the handle of the serial-port library SioPort in this process. Every exchange on
// a port, in any process, runs while holding the port's named semaphore "Semaphore<n>ForSerialLink",
// so frames of different threads and processes never mix. The processes that hold a port are
// counted in the library's shared data section "SerialLink" (63 counters) and recorded in the
// mapping "SharedMomoryForSerialLink" (per port 256 handle slots, then per port 256 owner process
// ids at byte 64,512); holders that died are taken off at the next InvOpen.
//
// `station` points at 2 characters, `command` at 4 when `extended` is non-zero, else 2.
#pragma once
#include <cstdint>

extern "C" {

// Opens port 1-63 (or joins it when another process holds it: the line settings then change for
// every user). Accepted: baud 300, 600, 1200, 2400, 4800, 9600, 19200, 38400; data bits 7 or 8;
// parity 0 none, 1 odd, 2 even; stop bits 0 one, 2 two; wait time -1 (no wait digit) or 0-15; CR/LF
// mode 0 none, 1 CR, 2 CR LF. The time-out (ms) bounds the wait for the port and every send and
// receive of this process's later exchanges.
std::int32_t InvOpen(std::int32_t port, std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity,
                     std::int32_t stopBits, std::int32_t waitTime, std::int32_t crLfMode, std::int32_t timeoutMs,
                     std::int32_t* handle, std::int32_t* error);
std::int32_t InvClose(std::int32_t handle, std::int32_t* error);
// Sends a request and takes a data answer of exactly `answerLength` data characters, copied to
// `answer`.
std::int32_t InvRead(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                     const char* data, std::int32_t dataLength, char* answer, std::int32_t answerLength,
                     std::int32_t* error);
// Sends a request and takes an acknowledgement (ACK, station).
std::int32_t InvWrite(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                      const char* data, std::int32_t dataLength, std::int32_t* error);
// As InvRead, for the analog monitor, whose data may be 4 characters longer than asked for: the sum
// check covers all of it, the first `answerLength` characters are copied.
std::int32_t InvRead_AnalogMonitor(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                                   const char* data, std::int32_t dataLength, char* answer, std::int32_t answerLength,
                                   std::int32_t* error);
// Sends the bytes behind a lead byte (0 ENQ, 1 ACK, 2 NAK, 3 STX, else none), with the sum check
// over them unless `noSum`, and the port's terminator; returns up to 256 bytes of answer unchecked.
std::int32_t InvCommandData(std::int32_t handle, std::int32_t leadType, std::int32_t noSum, const char* bytes,
                            std::int32_t count, char* answer, std::int32_t* answerLength, std::int32_t* error);
// Raw: sends `sendLength` bytes (none for 0), then receives up to `receiveLength` (none for 0).
std::int32_t InvSendReceive(std::int32_t handle, const char* send, std::int32_t sendLength, char* receive,
                            std::int32_t receiveLength, std::int32_t* received, std::int32_t* error);

}  // extern "C"

namespace twr::inverter {
// The library's cross-process state, attached when the library is loaded and detached when it is
// unloaded (a program linking the folder's static library attaches it at its first InvOpen).
void AttachSerialLinkState();
void DetachSerialLinkState();
}  // namespace twr::inverter
