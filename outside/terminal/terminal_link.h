// The operator-terminal link object: an outside COM class (library TerminalLinkObject) that drives
// a serial or USB port which an operator terminal's driver also uses. The inverter server opens
// the port through it, sends the terminal's speed frame and its own frames, and receives what the
// terminal answers. Created in-process by class identity; there is no ProgID.
//
// Both interfaces are called by method position after the three of IUnknown. A used method
// answers 0 for success or its error code, which it also writes through its last argument. The
// positions nobody uses take no arguments and answer kNotSupported without writing anything.
//
// The terminal's side of the line (the simulated terminal of this folder) shares the constants
// below: the USB ids, the frame bytes and the baud codes of the speed frame.
#pragma once
#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/interface_decl.h"

namespace twr::terminal {

inline constexpr CLSID CLSID_TerminalLinkObject = twr::com::MakeGuid("{1FAE1284-BC30-454D-8488-D4B90C234BDB}");

// Error codes. Every one has all bits 80100000h set, so the inverter server passes it on as it is.
inline constexpr HRESULT kCannotOpen = static_cast<HRESULT>(0x80110001u);      // the port or device cannot be opened
inline constexpr HRESULT kSendFailed = static_cast<HRESULT>(0x80110002u);      // not every byte went out
inline constexpr HRESULT kNotOpen = static_cast<HRESULT>(0x80110003u);         // no port is open
inline constexpr HRESULT kReceiveTimeout = static_cast<HRESULT>(0x80110004u);  // nothing arrived within the time-out
inline constexpr HRESULT kUnsupported = static_cast<HRESULT>(0x80110005u);     // series or constant other than 1000
inline constexpr HRESULT kBadArgument = static_cast<HRESULT>(0x80110006u);   // null buffer, capacity 0, rate not listed
inline constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80110007u);  // a method position nobody uses
inline constexpr HRESULT kReceiveFailed =
    static_cast<HRESULT>(0x80110008u);  // the line or the device failed while receiving

// The series and the constant the open calls take; nothing else is accepted.
inline constexpr LONG kSeries = 1000;
inline constexpr LONG kOpenConstant = 1000;
// The receive time-out until one is set, ms: shorter than the handshake's one-second attempts.
inline constexpr LONG kDefaultReceiveTimeoutMs = 500;
// A USB send goes out in bulk transfers of at most this many bytes.
inline constexpr std::uint32_t kUsbPacket = 64;

// The terminal's USB device.
inline constexpr std::uint16_t kTerminalVendorId = 0x2B7E, kTerminalProductId = 0x0A31;

// Frame bytes.
inline constexpr std::uint8_t DLE = 0x10, STX = 0x02, ETX = 0x03;

// The baud code of the speed frame's low nibble (9600: 1 ... 115200: 5), 0 for a rate not listed.
constexpr int BaudCode(long rate) {
    switch (rate) {
    case 9600: return 1;
    case 19200: return 2;
    case 38400: return 3;
    case 57600: return 4;
    case 115200: return 5;
    default: return 0;
    }
}
// The rate of a baud code, 0 for a code that names none (0 is the USB code).
constexpr long RateOfBaudCode(int code) {
    switch (code) {
    case 1: return 9600;
    case 2: return 19200;
    case 3: return 38400;
    case 4: return 57600;
    case 5: return 115200;
    default: return 0;
    }
}

// The control interface: 3rd method = close the port (writes 0).
#define ITerminalLinkControl_METHODS(M) M(Reserved1, ()) M(Reserved2, ()) M(Close, (LONG * value))
TWR_COM_INTERFACE(ITerminalLinkControl, IUnknown, "{65012D7F-137C-4D64-8393-938DC7268040}",
                  ITerminalLinkControl_METHODS)

// The I/O interface: 6th open a serial port, 7th open the USB port, 9th send, 10th receive, 11th
// set the receive time-out.
#define ITerminalLinkIo_METHODS(M)                                                      \
    M(Reserved1, ())                                                                    \
    M(Reserved2, ())                                                                    \
    M(Reserved3, ())                                                                    \
    M(Reserved4, ())                                                                    \
    M(Reserved5, ())                                                                    \
    M(OpenSerial, (LONG series, LONG port, LONG baudRate, LONG constant, LONG * error)) \
    M(OpenUsb, (LONG series, LONG constant, LONG * error))                              \
    M(Reserved8, ())                                                                    \
    M(Send, (LONG count, const BYTE* bytes, LONG* error))                               \
    M(Receive, (LONG capacity, LONG * count, BYTE * buffer, LONG * error))              \
    M(SetReceiveTimeout, (LONG milliseconds, LONG * value))
TWR_COM_INTERFACE(ITerminalLinkIo, IUnknown, "{77BEC1EE-5BC2-4146-85BB-B06DBE8F9982}", ITerminalLinkIo_METHODS)

}  // namespace twr::terminal
