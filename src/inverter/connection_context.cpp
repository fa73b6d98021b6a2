#include "inverter/connection_context.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "inverter/buffering_operations.h"
#include "inverter/engine_codes.h"
#include "inverter/serial_link.h"
#include "inverter/terminal_port.h"
#include "inverter/trace_writer.h"
#include "inverter/usb_link.h"
#include "platform/com/com.h"
#include "platform/named/named.h"
#include "plc_middleware/tesselpc_interfaces.h"

namespace twr::inverter {

namespace {

HRESULT ConnectionContextFinish(std::int32_t code, LONG* plRet) {
    *plRet = code;
    return code == kEngineOk ? S_OK : S_FALSE;
}

bool OneOf(LONG v, std::initializer_list<LONG> allowed) {
    for (const LONG a : allowed)
        if (v == a) return true;
    return false;
}

enum DispatchKind { kRead, kAnalogMonitor, kWrite };

// The answer buffer of a raw command, and the USB link's error for an answer above the capacity.
constexpr std::int32_t kRawAnswerCapacity = 256;
constexpr std::int32_t kUsbAnswerTooLong = 258;

}  // namespace

bool StationToHex(std::int32_t value, int width, std::string& out) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%X", static_cast<std::uint32_t>(value));
    if (n < 0 || width < 0 || n > width) return false;
    out.assign(static_cast<std::size_t>(width - n), '0');
    out += digits;
    return true;
}

std::uint32_t AnswerField(std::string_view answer, std::size_t pos, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = pos; i < pos + width && i < answer.size(); ++i) {
        const char c = answer[i];
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else {
            break;
        }
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

std::uint16_t AnswerField16(std::string_view answer, std::size_t pos, std::size_t width) {
    return static_cast<std::uint16_t>(AnswerField(answer, pos, width) & 0xFFFFu);
}

ConnectionContext::ConnectionContext() = default;

ConnectionContext::~ConnectionContext() {
    if (open_ != 0) CloseLink();
    CoTaskMemFree(const_cast<char16_t*>(network_.lpcwszHostAddress));
}

// ---- settings

HRESULT ConnectionContext::SetComProtocol(LONG lPort, LONG lBaudRate, LONG lDataBits, LONG lParity, LONG lStopBits,
                                          LONG lWaitTime, LONG lCrLf, LONG lTimeOut, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (lPort < 1 || lPort > 63) return ConnectionContextFinish(kEngineBadPort, plRet);
    if (!OneOf(lBaudRate, {300, 600, 1200, 2400, 4800, 9600, 19200, 38400}))
        return ConnectionContextFinish(kEngineBadBaudRate, plRet);
    if (lDataBits < 7 || lDataBits > 8) return ConnectionContextFinish(kEngineBadDataBits, plRet);
    if (lParity < 0 || lParity > 2) return ConnectionContextFinish(kEngineBadParity, plRet);
    if (lStopBits != 0 && lStopBits != 2) return ConnectionContextFinish(kEngineBadStopBits, plRet);
    if (lWaitTime < -1 || lWaitTime > 15) return ConnectionContextFinish(kEngineBadWaitTime, plRet);
    if (lCrLf < 0 || lCrLf > 2) return ConnectionContextFinish(kEngineBadCrLf, plRet);
    if (lTimeOut <= 0) return ConnectionContextFinish(kEngineBadTimeout, plRet);
    serialPort_ = lPort;
    serialBaudRate_ = lBaudRate;
    serialDataBits_ = lDataBits;
    serialParity_ = lParity;
    serialStopBits_ = lStopBits;
    serialWaitTime_ = lWaitTime;
    serialCrLf_ = lCrLf;
    serialTimeOut_ = lTimeOut;
    return ConnectionContextFinish(kEngineOk, plRet);
}

HRESULT ConnectionContext::SetUsbProtocol(LONG lDrivonType, LONG lAddress, LONG lWaitTime, LONG lTimeOut, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (lDrivonType == 0) return ConnectionContextFinish(kEngineBadUsbType, plRet);
    if ((lAddress < 0 || lAddress > 31) && lAddress != kUsbSingleInverter)
        return ConnectionContextFinish(kEngineBadStation, plRet);
    if (lWaitTime < 0 || lWaitTime > 15) return ConnectionContextFinish(kEngineBadWaitTime, plRet);
    if (lTimeOut <= 0) return ConnectionContextFinish(kEngineBadTimeout, plRet);
    usbInverterType_ = lDrivonType;
    usbAddress_ = lAddress;
    usbWaitTime_ = lWaitTime;
    usbTimeOut_ = lTimeOut;
    return ConnectionContextFinish(kEngineOk, plRet);
}

HRESULT ConnectionContext::SetDPXComProtocol(LONG lDPXSeries, LONG lPort, LONG lBaudRate, LONG lWaitTime, LONG lCrLf,
                                             LONG lTimeOut, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    const std::int32_t code = [&] {
        if (lDPXSeries != 1000) return kEngineBadSeries;
        if (lPort < 1 || lPort > 63) return kEngineBadPort;
        if (!OneOf(lBaudRate, {9600, 19200, 38400, 57600, 115200})) return kEngineBadBaudRate;
        if (lWaitTime < -1 || lWaitTime > 15) return kEngineBadWaitTime;
        if (lCrLf < 0 || lCrLf > 2) return kEngineBadCrLf;
        return kEngineOk;
    }();
    // A refused setting keeps the terminal link from opening until a setting is accepted: the
    // stored values are not what the caller asked for.
    terminalRefused_ = code;
    if (code != kEngineOk) return ConnectionContextFinish(code, plRet);
    terminalPort_ = lPort;
    terminalBaudRate_ = lBaudRate;
    terminalSeries_ = 1000;
    terminalWaitTime_ = lWaitTime;
    terminalCrLf_ = lCrLf;
    terminalTimeOut_ = lTimeOut;  // not checked: the port limits it to 10 - 3,600,000 ms
    return ConnectionContextFinish(kEngineOk, plRet);
}

HRESULT ConnectionContext::SetDPXUsbProtocol(LONG lDPXSeries, LONG lWaitTime, LONG lCrLf, LONG lTimeOut, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    const std::int32_t code = [&] {
        if (lDPXSeries != 1000) return kEngineBadSeries;
        if (lWaitTime < -1 || lWaitTime > 15) return kEngineBadWaitTime;
        if (lCrLf < 0 || lCrLf > 2) return kEngineBadCrLf;
        return kEngineOk;
    }();
    terminalUsbRefused_ = code;
    if (code != kEngineOk) return ConnectionContextFinish(code, plRet);
    terminalUsbSeries_ = 1000;
    terminalUsbWaitTime_ = lWaitTime;
    terminalUsbCrLf_ = lCrLf;
    terminalUsbTimeOut_ = lTimeOut;
    return ConnectionContextFinish(kEngineOk, plRet);
}

HRESULT ConnectionContext::SetSeamlessProtocol(const tagSTIECMOPEN* lpstOpen, LONG lStartIO, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!lpstOpen) {
        *plRet = kEngineNullPointer;
        return E_POINTER;
    }
    char16_t* host = nullptr;
    if (lpstOpen->lpcwszHostAddress) {
        host = com::TaskMemString(std::u16string_view(lpstOpen->lpcwszHostAddress));
        if (!host) return ConnectionContextFinish(kEngineOutOfMemory, plRet);
    }
    CoTaskMemFree(const_cast<char16_t*>(network_.lpcwszHostAddress));
    network_ = *lpstOpen;
    network_.lpcwszHostAddress = host;
    startIo_ = lStartIO;
    return ConnectionContextFinish(kEngineOk, plRet);
}

HRESULT ConnectionContext::SetFieldNetExtension(LONG lFieldNetExtension, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (open_ == 0) return ConnectionContextFinish(kEngineNotOpen, plRet);
    if (connectType_ != 4) return ConnectionContextFinish(kEngineNotOnType, plRet);
    if (!OneOf(lFieldNetExtension, {0, 1, 12, 14, 18})) return ConnectionContextFinish(kEngineBadSelector, plRet);
    fieldNetExtension_ = lFieldNetExtension;
    return ConnectionContextFinish(kEngineOk, plRet);
}

// ---- the link

std::int32_t ConnectionContext::OpenSerial() {
    std::int32_t handle = 0, error = 0;
    if (InvOpen(serialPort_, serialBaudRate_, serialDataBits_, serialParity_, serialStopBits_, serialWaitTime_,
                serialCrLf_, serialTimeOut_, &handle, &error) == 0) {
        TraceEvent("FT", "Open", kEngineBadPort, "InvOpen(COM%d) failed: error %d", serialPort_, error);
        return kEngineBadPort;
    }
    serialHandle_ = handle;
    return kEngineOk;
}

std::int32_t ConnectionContext::OpenUsb() {
    std::int32_t handle = 0, error = 0;
    if (UsbLinkOpen(usbInverterType_, usbAddress_, usbWaitTime_, usbTimeOut_, &handle, &error) == 0) {
        const std::int32_t code = error == kUsbSeveralInverters ? kEngineUsbSeveralInverters : kEngineUsbOpenFailed;
        TraceEvent("FT", "Open", code, "UsbLinkOpen(%d) failed: error %d", usbAddress_, error);
        return code;
    }
    usbDeviceHandle_ = handle;
    buffering_ = std::make_unique<BufferingEngine>(handle, usbAddress_);
    return kEngineOk;
}

std::int32_t ConnectionContext::OpenTerminal(LONG type) {
    // The last setting of this port was refused: nothing is opened or sent.
    if (const std::int32_t refused = type == 2 ? terminalRefused_ : terminalUsbRefused_; refused != kEngineOk) {
        TraceEvent("FT", "Open", refused, "the terminal settings were refused");
        return refused;
    }
    std::int32_t error;
    if (type == 2) {
        terminal_ = std::make_unique<TerminalSerialPort>(terminalPort_, terminalBaudRate_);
        error = terminal_->Connect(terminalSeries_, terminalWaitTime_, terminalCrLf_, terminalTimeOut_);
    } else {
        terminal_ = std::make_unique<TerminalUsbPort>();
        error = terminal_->Connect(terminalUsbSeries_, terminalUsbWaitTime_, terminalUsbCrLf_, terminalUsbTimeOut_);
    }
    if (error != 0) {
        terminal_.reset();
        return TerminalErrorCode(error);
    }
    return kEngineOk;
}

std::int32_t ConnectionContext::OpenNetwork() {
    void* first = nullptr;
    const HRESULT hr = CoCreateInstance(com::MakeGuid(kNetworkCommunicationClass), nullptr, CLSCTX_INPROC_SERVER,
                                        ICTlCommunication8::kIid, &first);
    if (FAILED(hr) || first == nullptr) {
        TraceEvent("FT", "Open", kEngineNoNetworkObject, "CoCreateInstance(TlCommunication) failed: %08X",
                   static_cast<unsigned>(hr));
        return kEngineNoNetworkObject;
    }
    auto* communication = static_cast<ICTlCommunication8*>(first);
    void* second = nullptr;
    if (FAILED(communication->QueryInterface(ICTlSpecialUnit2::kIid, &second)) || second == nullptr) {
        communication->Release();
        TraceEvent("FT", "Open", kEngineNoNetworkObject, "QueryInterface(ICTlSpecialUnit2) failed");
        return kEngineNoNetworkObject;
    }
    auto* specialUnit = static_cast<ICTlSpecialUnit2*>(second);
    LONG code = 0;
    const HRESULT opened = communication->Open(&network_, &code);
    if (opened != S_OK) {
        specialUnit->Release();
        communication->Release();
        // A failure without a code would leave the link open with no references.
        if (code == 0) code = kEngineNoNetworkObject;
        TraceEvent("FT", "Open", code, "ICTlCommunication8::Open failed: %08X", static_cast<unsigned>(opened));
        return code;
    }
    if (code != 0) {
        // Opened with a code: the link is not taken, the PLC connection closed again.
        LONG ignored = 0;
        communication->Close(&ignored);
        specialUnit->Release();
        communication->Release();
        return code;
    }
    plcCommunication_ = communication;
    plcSpecialUnit_ = specialUnit;
    return kEngineOk;
}

void ConnectionContext::CloseNetwork() {
    if (plcCommunication_) {
        LONG ignored = 0;
        plcCommunication_->Close(&ignored);
    }
    if (plcSpecialUnit_) plcSpecialUnit_->Release();
    if (plcCommunication_) plcCommunication_->Release();
    plcSpecialUnit_ = nullptr;
    plcCommunication_ = nullptr;
}

std::int32_t ConnectionContext::RunAccessProcedure(const std::vector<tagSTIDEVNAME>& steps, LONG kind,
                                                   std::vector<std::uint16_t>& values, bool& accepted) {
    values.clear();
    accepted = false;
    if (open_ == 0 || connectType_ != 4 || plcSpecialUnit_ == nullptr) return kEngineNotOpen;
    std::vector<tagSTIDEVNAME> copy(steps);
    LONG error = 0;
    if (plcSpecialUnit_->AccessProcedureExecuteFieldNet(startIo_, station_, 0, kind, static_cast<LONG>(copy.size()),
                                                        copy.data(), &error) != S_OK) {
        TraceEvent("FT", "RunAccessProcedure", kEngineNoAnswer, "AccessProcedureExecuteFieldNet failed: %08X",
                   static_cast<unsigned>(error));
        return kEngineNoAnswer;
    }
    accepted = true;
    // The PLC runs one step of the procedure per scan, so a long procedure takes many scans: the
    // bound counts from the last step the result read saw done, and only a procedure that stops
    // moving ends at it.
    const std::int64_t bound = network_.lTimeOut > 0 ? network_.lTimeOut : kDefaultProcedureTimeoutMs;
    std::int64_t started = named::Clock::Now();
    LONG stepsDone = 0;
    for (;;) {
        LONG state = 0, value = 0, count = 0;
        tagSTIACCESSPROCEDURERESULT* results = nullptr;
        error = 0;
        const HRESULT hr = plcSpecialUnit_->AccessProcedureResultReadFieldNet(startIo_, station_, 0, &state, &value,
                                                                              &count, &results, &error);
        if (hr != S_OK) {
            CoTaskMemFree(results);
            TraceEvent("FT", "RunAccessProcedure", kEngineNoAnswer, "AccessProcedureResultReadFieldNet failed: %08X",
                       static_cast<unsigned>(error));
            return kEngineNoAnswer;
        }
        if (state == -1) {
            if (count > 0 && results != nullptr)
                for (LONG i = 0; i < count; ++i) values.push_back(results[i].wValue2);
            CoTaskMemFree(results);
            return kEngineOk;
        }
        CoTaskMemFree(results);
        if (state != stepsDone) {
            stepsDone = state;
            started = named::Clock::Now();
        }
        if (named::Clock::Now() - started >= bound) {
            TraceEvent("FT", "RunAccessProcedure", kEngineNoAnswer, "the procedure did not finish in %lld ms",
                       static_cast<long long>(bound));
            return kEngineNoAnswer;
        }
        named::Clock::SleepFor(kProcedurePollMs);
    }
}

HRESULT ConnectionContext::Open(LONG lConnectType, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (open_ != 0) return ConnectionContextFinish(kEngineAlreadyOpen, plRet);
    std::int32_t code;
    switch (lConnectType) {
    case 0: code = OpenSerial(); break;
    case 1: code = OpenUsb(); break;
    case 2:
    case 3: code = OpenTerminal(lConnectType); break;
    case 4: code = OpenNetwork(); break;
    default: code = kEngineBadSelector; break;
    }
    if (code != kEngineOk) return ConnectionContextFinish(code, plRet);
    station_ = lConnectType == 1 ? usbAddress_ : lConnectType == 4 ? 1 : 0;
    if (lConnectType == 4) fieldNetExtension_ = 0;
    open_ = 1;
    connectType_ = lConnectType;
    return ConnectionContextFinish(kEngineOk, plRet);
}

void ConnectionContext::CloseLink() {
    std::int32_t error = 0;
    if (buffering_) {
        // The buffering stopped (its result does not matter here) before the link goes.
        buffering_->ReadEnd(*this);
        buffering_.reset();
    }
    switch (connectType_) {
    case 0:
        InvClose(serialHandle_, &error);
        serialHandle_ = 0;
        break;
    case 1:
        UsbLinkClose(usbDeviceHandle_, &error);
        usbDeviceHandle_ = 0;
        break;
    case 2:
    case 3:
        if (terminal_) terminal_->Disconnect();
        terminal_.reset();
        break;
    case 4: CloseNetwork(); break;
    default: break;
    }
    open_ = 0;
}

HRESULT ConnectionContext::Close(LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (open_ == 0) return ConnectionContextFinish(kEngineNotOpen, plRet);
    CloseLink();
    return ConnectionContextFinish(kEngineOk, plRet);
}

HRESULT ConnectionContext::SetAccess(LONG lAddress, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (open_ == 0) return ConnectionContextFinish(kEngineNotOpen, plRet);
    if (connectType_ == 1) return ConnectionContextFinish(kEngineNotOnType, plRet);
    const LONG low = connectType_ == 4 ? 1 : 0, high = connectType_ == 4 ? 64 : 31;
    if (lAddress < low || lAddress > high) return ConnectionContextFinish(kEngineBadStation, plRet);
    station_ = lAddress;
    return ConnectionContextFinish(kEngineOk, plRet);
}

HRESULT ConnectionContext::GetAccess(LONG* plAddress, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!plAddress) {
        *plRet = kEngineNullPointer;
        return E_POINTER;
    }
    *plAddress = 0;
    if (open_ == 0) return ConnectionContextFinish(kEngineNotOpen, plRet);
    if (connectType_ == 1) return ConnectionContextFinish(kEngineNotOnType, plRet);
    *plAddress = station_;
    return ConnectionContextFinish(kEngineOk, plRet);
}

// ---- the dispatchers

std::string ConnectionContext::StationText(bool extended) const {
    LONG station = station_;
    if (connectType_ == 1 && station == kUsbSingleInverter) station = 0;
    std::string text;
    if (!StationToHex(station + (extended ? 100 : 0), 2, text)) text = "00";
    return text;
}

std::int32_t ConnectionContext::Dispatch(int kind, bool extended, std::string_view command, std::string_view data,
                                         std::size_t m, std::string* answer, bool secret) {
    if (answer) answer->clear();
    if (open_ == 0) return kEngineNotOpen;
    if (connectType_ < 0 || connectType_ > 3) return kEngineNotOnType;
    const std::string station = StationText(extended);
    const std::string cmd(command), dataText(data);
    const char* header = kind == kWrite ? "\"%s\"(W)" : "\"%s\"(R)";
    const std::string logged = secret ? std::string(dataText.size(), '*') : dataText;
    TracePacket(1, logged.data(), logged.size(), header, cmd.c_str());
    std::string received;
    std::int32_t code = kEngineOk;
    switch (connectType_) {
    case 0: {
        std::int32_t error = 0, ok;
        const auto length = static_cast<std::int32_t>(dataText.size());
        if (kind == kWrite) {
            ok = InvWrite(serialHandle_, extended ? 1 : 0, station.c_str(), cmd.c_str(), dataText.c_str(), length,
                          &error);
        } else {
            received.assign(m, '\0');
            const auto read = kind == kRead ? InvRead : InvRead_AnalogMonitor;
            ok = read(serialHandle_, extended ? 1 : 0, station.c_str(), cmd.c_str(), dataText.c_str(), length,
                      received.data(), static_cast<std::int32_t>(m), &error);
        }
        if (ok == 0) code = LinkErrorCode(error);
        break;
    }
    case 1: {
        std::int32_t error = 0, ok;
        const auto length = static_cast<std::int32_t>(dataText.size());
        if (kind == kWrite) {
            ok = UsbLinkWrite(usbDeviceHandle_, extended ? 1 : 0, station.c_str(), cmd.c_str(), dataText.c_str(),
                              length, &error);
        } else {
            received.assign(m, '\0');
            const auto read = kind == kRead ? UsbLinkRead : UsbLinkRead_AnalogMonitor;
            ok = read(usbDeviceHandle_, extended ? 1 : 0, station.c_str(), cmd.c_str(), dataText.c_str(), length,
                      received.data(), static_cast<std::int32_t>(m), &error);
        }
        if (ok == 0) code = error == kUsbUnknownHandle ? kEngineWrongAnswer : LinkErrorCode(error);
        break;
    }
    case 2:
    case 3: {
        std::int32_t error;
        if (kind == kWrite)
            error = terminal_->Write(extended, station, cmd, dataText);
        else if (kind == kRead)
            error = terminal_->Read(extended, station, cmd, dataText, m, received);
        else
            error = terminal_->ReadAnalogMonitor(extended, station, cmd, dataText, m, received);
        if (error != 0) code = TerminalErrorCode(error);
        break;
    }
    default: return kEngineNotOnType;
    }
    if (code != kEngineOk) return code;
    if (kind != kWrite) {
        received.resize(m);
        TracePacket(2, received.data(), received.size(), header, cmd.c_str());
        if (answer) *answer = std::move(received);
    }
    return kEngineOk;
}

std::int32_t ConnectionContext::RawCommand(int leadType, bool noSum, std::string_view bytes, std::string& answer) {
    answer.clear();
    if (open_ == 0) return kEngineNotOpen;
    if (connectType_ != 0 && connectType_ != 2 && connectType_ != 3) return kEngineNotOnType;
    TracePacket(1, bytes.data(), bytes.size(), "\"CommandData\"");
    std::string received;
    if (connectType_ == 0) {
        char buffer[kRawAnswerCapacity + 1] = {};
        std::int32_t length = 0, error = 0;
        const std::string sent(bytes);
        if (InvCommandData(serialHandle_, leadType, noSum ? 1 : 0, sent.c_str(), static_cast<std::int32_t>(sent.size()),
                           buffer, &length, &error) == 0)
            return LinkErrorCode(error);
        received.assign(buffer, static_cast<std::size_t>(std::clamp<std::int32_t>(length, 0, kRawAnswerCapacity)));
    } else if (const std::int32_t error = terminal_->RawCommand(leadType, noSum, bytes, received); error != 0) {
        return TerminalErrorCode(error);
    }
    TracePacket(2, received.data(), received.size(), "\"CommandData\"");
    answer = std::move(received);
    return kEngineOk;
}

std::int32_t ConnectionContext::RawSendReceive(int packetKind, std::string_view bytes, std::size_t capacity,
                                               std::string& answer) {
    answer.clear();
    if (open_ == 0) return kEngineNotOpen;
    if (connectType_ < 0 || connectType_ > 3) return kEngineNotOnType;
    TracePacket(1, bytes.data(), bytes.size(), "\"SendReceive\"");
    const std::string sent(bytes);
    std::string received;
    if (connectType_ == 0 || connectType_ == 1) {
        received.assign(capacity, '\0');
        std::int32_t length = 0, error = 0, ok;
        const auto count = static_cast<std::int32_t>(sent.size()), room = static_cast<std::int32_t>(capacity);
        if (connectType_ == 0)
            ok = InvSendReceive(serialHandle_, sent.data(), count, received.data(), room, &length, &error);
        else
            ok = UsbLinkSendReceive(usbDeviceHandle_, packetKind, sent.data(), count, received.data(), room, &length,
                                    &error);
        if (ok == 0) {
            if (connectType_ == 1 && error == kUsbAnswerTooLong) return kEngineAnswerTooLong;
            return error == kTerminalLockTimeout ? kEngineNoAnswer : kEngineWrongAnswer;
        }
        received.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(length, 0, room)));
    } else if (const std::int32_t error = terminal_->Exchange(sent, capacity, received); error != 0) {
        if ((static_cast<std::uint32_t>(error) & kTerminalObjectCodeBits) == kTerminalObjectCodeBits) return error;
        if (error == kTerminalTooLong) return kEngineAnswerTooLong;
        return error == kTerminalLockTimeout ? kEngineNoAnswer : kEngineWrongAnswer;
    }
    TracePacket(2, received.data(), received.size(), "\"SendReceive\"");
    answer = std::move(received);
    return kEngineOk;
}

std::int32_t ConnectionContext::ReadCommand(bool extended, std::string_view command, std::string_view data,
                                            std::size_t m, std::string& answer) {
    return Dispatch(kRead, extended, command, data, m, &answer);
}

std::int32_t ConnectionContext::ReadAnalogMonitor(bool extended, std::string_view command, std::string_view data,
                                                  std::size_t m, std::string& answer) {
    return Dispatch(kAnalogMonitor, extended, command, data, m, &answer);
}

std::int32_t ConnectionContext::WriteCommand(bool extended, std::string_view command, std::string_view data,
                                             bool secret) {
    return Dispatch(kWrite, extended, command, data, 0, nullptr, secret);
}

}  // namespace twr::inverter
