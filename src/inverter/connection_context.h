// The connection engine of the inverter server: one ConnectionContext per TsInvCommunication
// object, holding the settings of every connect type, the open link and the station, and carrying
// every request through the three dispatchers.
//
//   type 0  serial port             SerialLink (InvOpen ...)          SetComProtocol
//   type 1  USB                     UsbLink                           SetUsbProtocol
//   type 2  serial port shared with an operator terminal (terminal_port.h)  SetDPXComProtocol
//   type 3  USB port shared with an operator terminal                        SetDPXUsbProtocol
//   type 4  a PLC network, through the PLC middleware                 SetSeamlessProtocol
//
// Result scheme of the operations: S_OK with 0 in *plRet, S_FALSE with the engine code
// (engine_codes.h), E_POINTER when plRet is null (nothing changed), E_POINTER with 80A0010Ah when
// another out pointer is null. Out values are cleared before an operation starts. The settings
// survive Open and Close and are read only by Open; a settings operation checks its arguments in
// order and stores nothing on the first failure. A refused terminal setting (SetDPXComProtocol,
// SetDPXUsbProtocol) also keeps Open of that type refused with its code, nothing sent, until a
// setting of that type is accepted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "inverter/network_link.h"
#include "outside/plc/abi/network_open_record.h"
#include "platform/wintypes.h"

struct ICTlCommunication8;
struct ICTlSpecialUnit2;

namespace twr::inverter {

class TerminalPort;
class BufferingEngine;

// The value's upper-case hexadecimal digits left-padded with "0" to `width` (a negative value as
// its 8 digits of two's complement); false, `out` untouched, when the digits are more than the width.
bool StationToHex(std::int32_t value, int width, std::string& out);

// Answer fields: the characters at [pos, pos + width) read as unsigned hexadecimal (reading stops
// at the first character that is no hexadecimal digit); the 16-bit form keeps the low 16 bits.
std::uint32_t AnswerField(std::string_view answer, std::size_t pos, std::size_t width);
std::uint16_t AnswerField16(std::string_view answer, std::size_t pos, std::size_t width);
// The attribute field: unit code in the low 5 bits, decimal point above them.
constexpr std::uint32_t AttributeUnit(std::uint32_t attribute) { return attribute & 0x1Fu; }
constexpr std::uint32_t AttributeDecimalPoint(std::uint32_t attribute) { return attribute >> 5; }

inline constexpr std::int32_t kUsbSingleInverter = 9999;  // USB station address: the one attached inverter

// The class identity the network link creates: the middleware's older communication class, which
// its registration reroutes to the current one.
inline constexpr const char* kNetworkCommunicationClass = "{93F1266F-2C21-4070-B3D9-672B21FDE8C2}";
// The pause between two result reads of an access procedure, and the bound of the time without a
// step done when the network open record's lTimeOut is 0 or less (milliseconds).
inline constexpr std::int64_t kProcedurePollMs = 10;
inline constexpr std::int64_t kDefaultProcedureTimeoutMs = 10000;

class ConnectionContext final : public AccessProcedureRunner {
public:
    ConnectionContext();
    // Closes an open link as Close does and frees the host-address copy.
    ~ConnectionContext() override;
    ConnectionContext(const ConnectionContext&) = delete;
    ConnectionContext& operator=(const ConnectionContext&) = delete;

    // Settings.
    HRESULT SetComProtocol(LONG lPort, LONG lBaudRate, LONG lDataBits, LONG lParity, LONG lStopBits, LONG lWaitTime,
                           LONG lCrLf, LONG lTimeOut, LONG* plRet);
    HRESULT SetUsbProtocol(LONG lDrivonType, LONG lAddress, LONG lWaitTime, LONG lTimeOut, LONG* plRet);
    HRESULT SetDPXComProtocol(LONG lDPXSeries, LONG lPort, LONG lBaudRate, LONG lWaitTime, LONG lCrLf, LONG lTimeOut,
                              LONG* plRet);
    HRESULT SetDPXUsbProtocol(LONG lDPXSeries, LONG lWaitTime, LONG lCrLf, LONG lTimeOut, LONG* plRet);
    HRESULT SetSeamlessProtocol(const tagSTIECMOPEN* lpstOpen, LONG lStartIO, LONG* plRet);
    HRESULT SetFieldNetExtension(LONG lFieldNetExtension, LONG* plRet);

    // The link.
    HRESULT Open(LONG lConnectType, LONG* plRet);
    HRESULT Close(LONG* plRet);
    HRESULT SetAccess(LONG lAddress, LONG* plRet);
    HRESULT GetAccess(LONG* plAddress, LONG* plRet);

    // The dispatchers: engine codes. `extended` for a 4-character command, else 2 characters. A
    // read copies exactly m answer data characters into `answer`; the analog-monitor read takes the
    // answer that may carry 4 more (only m copied). Requests and answers go to the packet log.
    std::int32_t ReadCommand(bool extended, std::string_view command, std::string_view data, std::size_t m,
                             std::string& answer);
    std::int32_t ReadAnalogMonitor(bool extended, std::string_view command, std::string_view data, std::size_t m,
                                   std::string& answer);
    // `secret`: the data is an access word, written into the packet log as "*" bytes.
    std::int32_t WriteCommand(bool extended, std::string_view command, std::string_view data, bool secret = false);
    // The station text of a request: the station (+ 100 for a 4-character command; on USB a
    // station of 9999 counts as 0) as 2 hexadecimal digits.
    std::string StationText(bool extended) const;

    // The raw paths, engine codes. A raw command: the lead byte (0 ENQ, 1 ACK, 2 NAK, 3 STX, 4
    // none), the caller's bytes, the sum check unless `noSum` and the link's terminator; up to 256
    // answer bytes, unchecked (serial and terminal links). A raw exchange: the caller's bytes as
    // they stand and up to `capacity` answer bytes (on USB in packets of `packetKind`; on a
    // terminal link one frame exchange).
    std::int32_t RawCommand(int leadType, bool noSum, std::string_view bytes, std::string& answer);
    std::int32_t RawSendReceive(int packetKind, std::string_view bytes, std::size_t capacity, std::string& answer);

    // The network link: runs an access procedure through the middleware (execute with the start
    // I/O number and the station, then result reads every 10 ms on the named-object clock until
    // the procedure has finished; the open record's time-out bounds the time in which no further
    // step is done). 0 or 80010101h.
    std::int32_t RunAccessProcedure(const std::vector<tagSTIDEVNAME>& steps, LONG kind,
                                    std::vector<std::uint16_t>& values, bool& accepted) override;
    LONG FieldNetExtension() const override { return fieldNetExtension_; }

    bool IsOpen() const { return open_ != 0; }
    LONG ConnectType() const { return connectType_; }
    LONG Station() const { return station_; }
    const tagSTIECMOPEN& NetworkOpen() const { return network_; }
    LONG StartIoNumber() const { return startIo_; }
    TerminalPort* Terminal() const { return terminal_.get(); }
    // The high-speed monitor buffering of an open USB link; null on the other connect types.
    BufferingEngine* Buffering() const { return buffering_.get(); }

private:
    std::int32_t Dispatch(int kind, bool extended, std::string_view command, std::string_view data, std::size_t m,
                          std::string* answer, bool secret = false);
    std::int32_t OpenSerial();
    std::int32_t OpenUsb();
    std::int32_t OpenTerminal(LONG type);
    std::int32_t OpenNetwork();
    void CloseNetwork();
    void CloseLink();

    LONG open_ = 0;
    // Serial link (type 0).
    LONG serialPort_ = 1;
    LONG serialBaudRate_ = 19200;
    LONG serialDataBits_ = 8;
    LONG serialParity_ = 2;
    LONG serialStopBits_ = 2;
    LONG serialWaitTime_ = 0;
    LONG serialCrLf_ = 1;
    LONG serialTimeOut_ = 2000;
    LONG connectType_ = 0;
    LONG station_ = 0;
    LONG serialHandle_ = 0;
    // USB link (type 1).
    LONG usbInverterType_ = 0x1E1;
    LONG usbDeviceHandle_ = 0;
    LONG usbAddress_ = 0;
    LONG usbWaitTime_ = 0;
    LONG usbTimeOut_ = 2000;
    std::unique_ptr<BufferingEngine> buffering_;
    // Operator-terminal ports (types 2 and 3).
    std::unique_ptr<TerminalPort> terminal_;
    LONG terminalPort_ = 1;
    LONG terminalBaudRate_ = 115200;
    LONG terminalSeries_ = 1000;
    LONG terminalTimeOut_ = 5000;
    LONG terminalWaitTime_ = -1;
    LONG terminalCrLf_ = 1;
    LONG terminalUsbSeries_ = 1000;
    LONG terminalUsbTimeOut_ = 5000;
    LONG terminalUsbWaitTime_ = -1;
    LONG terminalUsbCrLf_ = 1;
    // The code of the last refused SetDPXComProtocol / SetDPXUsbProtocol (0: the last was
    // accepted, or none was made): Open of that type reports it.
    std::int32_t terminalRefused_ = 0;
    std::int32_t terminalUsbRefused_ = 0;
    // Network link (type 4): the open record, its host-address text a task-memory copy owned here.
    tagSTIECMOPEN network_{};
    LONG startIo_ = 0;
    LONG fieldNetExtension_ = 0;
    // The middleware's two references, held from a network open to the network close.
    ICTlCommunication8* plcCommunication_ = nullptr;
    ICTlSpecialUnit2* plcSpecialUnit_ = nullptr;
};

}  // namespace twr::inverter
