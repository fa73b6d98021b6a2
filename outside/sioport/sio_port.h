// The serial-port calls of the outside library SioPort (libSioPort.so), which the inverter's serial
// link uses: open a COM port of the port map (serial_port.h: PortDevice), change its line settings
// and its time-out, send and receive within a time-out, close. Every call takes and returns 32-bit
// integers; 1 is success, 0 failure.
//
// A port handle is a number of this library's own table in the calling process (never a pointer,
// never 0). Opening takes no exclusive lock: several processes open the same device, each with its
// own handle, and the line settings belong to the device, so the latest setting applies to every
// user. The codes are those the link passes on unchanged: parity 0 none, 1 odd, 2 even; stop bits
// 0 one, 2 two (1, one and a half, is refused); data bits 5 to 8; rates 300 to 115200.
//
// The flow-control code (9), the output and input queue sizes (30000, 2048) that SioOpen and
// SioSetState take select nothing here: the line is raw without flow control, and the device's own
// queues are used.
#pragma once
#include <cstdint>

extern "C" {

// Opens COM port `port` (1-based) through the port map with the line settings and the time-out
// (milliseconds) of SioSend and SioReceive calls given a negative one; writes the handle. Waiting
// input and unsent output are dropped.
std::int32_t SioOpen(std::int32_t port, std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity,
                     std::int32_t stopBits, std::int32_t flowControl, std::int32_t timeoutMs, std::int32_t outQueue,
                     std::int32_t inQueue, std::int32_t* handle);
// Changes the line settings of the device.
std::int32_t SioSetState(std::int32_t handle, std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity,
                         std::int32_t stopBits, std::int32_t flowControl);
// Changes the handle's time-out (used by calls given a negative one).
std::int32_t SioSetTimeouts(std::int32_t handle, std::int32_t timeoutMs);
// 1 when every byte went out within the time-out.
std::int32_t SioSend(std::int32_t handle, const char* buffer, std::int32_t length, std::int32_t timeoutMs);
// Reads into `buffer` until `length` bytes came or the time-out passed, and writes the count: 1
// when at least one byte came (the count short of `length` after a time-out), 0 when nothing came
// within the time-out or the device failed. A time-out of 0 takes what waits. A length of 0 is 1
// with a count of 0.
std::int32_t SioReceive(std::int32_t handle, char* buffer, std::int32_t length, std::int32_t* received,
                        std::int32_t timeoutMs);
// Closes this process's handle.
std::int32_t SioClose(std::int32_t handle);

}  // extern "C"
