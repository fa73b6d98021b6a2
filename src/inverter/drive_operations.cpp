#include "inverter/drive_operations.h"

#include <string>

#include "inverter/engine_codes.h"
#include "inverter/network_link.h"
#include "inverter/operation_frame.h"

namespace twr::inverter {

namespace {

using namespace operation;

std::string Command(std::int32_t code) {
    std::string text;
    Hex(code, 4, text);
    return text;
}

// A read of `m` data characters with a 4-character command.
std::int32_t ReadAt(ConnectionContext& c, std::int32_t code, std::string_view data, std::size_t m,
                    std::string& answer) {
    return c.ReadCommand(true, Command(code), data, m, answer);
}

// Value, decimal point and unit code from a value field and the attribute field behind it.
void ValueAndAttribute(const std::string& answer, std::size_t at, std::size_t width, LONG* value, SHORT* decimalPoint,
                       SHORT* unit) {
    const std::uint32_t attribute = AnswerField(answer, at + width, 2);
    *value = static_cast<LONG>(AnswerField(answer, at, width));
    *decimalPoint = Short(AttributeDecimalPoint(attribute));
    *unit = Short(AttributeUnit(attribute));
}

// A terminal location: four terminals of 2 characters, the status at 10-11.
HRESULT Location(ConnectionContext& c, std::int32_t code, SHORT* t1, SHORT* t2, SHORT* t3, SHORT* t4, SHORT* status,
                 LONG* plRet) {
    std::string answer;
    if (const std::int32_t e = ReadAt(c, code, "", 12, answer)) return Finish(e, plRet);
    SHORT* terminals[] = {t1, t2, t3, t4};
    for (std::size_t k = 0; k < 4; ++k) *terminals[k] = Short(AnswerField(answer, 2 * k, 2));
    *status = Short(AnswerField(answer, 10, 2));
    return Finish(kEngineOk, plRet);
}

// The monitor reads: value at 0-5, attribute at 6-7.
HRESULT Monitor(ConnectionContext& c, std::int32_t code, LONG* plValue, SHORT* psDecimalPoint, SHORT* psUnitCode,
                LONG* plRet) {
    std::string answer;
    if (const std::int32_t e = ReadAt(c, code, "", 8, answer)) return Finish(e, plRet);
    ValueAndAttribute(answer, 0, 6, plValue, psDecimalPoint, psUnitCode);
    return Finish(kEngineOk, plRet);
}

// A terminal word of `digits` characters at 0, or the network's value.
template <class T, class N>
HRESULT Terminals(ConnectionContext& c, std::int32_t code, std::size_t m, std::size_t digits, T* out, LONG* plRet,
                  std::int32_t (*network)(AccessProcedureRunner&, N&)) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, out)) return E_POINTER;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) {
        N value = 0;
        if (const std::int32_t e = network(c, value)) return Finish(e, plRet);
        *out = static_cast<T>(value);
        return Finish(kEngineOk, plRet);
    }
    std::string answer;
    if (const std::int32_t e = ReadAt(c, code, "", m, answer)) return Finish(e, plRet);
    *out = static_cast<T>(AnswerField(answer, 0, digits));
    return Finish(kEngineOk, plRet);
}

// A write without data, or the network's procedure.
HRESULT PlainWrite(ConnectionContext& c, std::int32_t code, LONG* plRet,
                   std::int32_t (*network)(AccessProcedureRunner&)) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) return Finish(network(c), plRet);
    return Finish(c.WriteCommand(true, Command(code), ""), plRet);
}

}  // namespace

// ---- operation

HRESULT Reset(ConnectionContext& c, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) return Finish(NetReset(c), plRet);
    std::string answer;
    const std::int32_t e = ReadAt(c, 0x84E0, "", 4, answer);
    const LONG type = c.ConnectType();
    const bool restarted = (type == 0 && e == kEngineNoAnswer) ||
                           (type == 1 && (e == kEngineNoAnswer || e == kEngineWrongAnswer)) ||
                           ((type == 2 || type == 3) && e == EngineCode(0x80110004u));
    return Finish(restarted ? kEngineOk : e, plRet);
}

HRESULT GetFrequency(ConnectionContext& c, SHORT sType, LONG* plFrequency, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plFrequency, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) {
        std::uint16_t value = 0;
        if (const std::int32_t e = NetGetFrequency(c, sType, value)) return Finish(e, plRet);
        *plFrequency = value;
        return Finish(kEngineOk, plRet);
    }
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string answer;
    if (const std::int32_t e = ReadAt(c, sType == 0 ? 0x0503 : 0x0502, "", 12, answer)) return Finish(e, plRet);
    ValueAndAttribute(answer, 2, 6, plFrequency, psDecimalPoint, psUnitCode);
    return Finish(kEngineOk, plRet);
}

HRESULT SetFrequency(ConnectionContext& c, SHORT sType, LONG lFrequency, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) return Finish(NetSetFrequency(c, sType, lFrequency), plRet);
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string digits;
    if (!Hex(lFrequency, 6, digits)) return Finish(kEngineOutOfRange, plRet);
    return Finish(c.WriteCommand(true, Command(sType == 0 ? 0x8503 : 0x8502), digits + "00"), plRet);
}

HRESULT GetControl(ConnectionContext& c, SHORT* psControl, LONG* plRet) {
    return Terminals<SHORT, std::uint16_t>(c, 0x0504, 4, 4, psControl, plRet, NetGetControl);
}

HRESULT SetControl(ConnectionContext& c, SHORT sControl, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) return Finish(NetSetControl(c, sControl), plRet);
    return Finish(c.WriteCommand(true, "8504", Hex16(sControl)), plRet);
}

HRESULT SetControl2(ConnectionContext& c, SHORT sControl, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    std::string data;
    Hex(sControl & 0xFF, 2, data);
    return Finish(c.WriteCommand(false, "FA", data), plRet);
}

HRESULT GetMode(ConnectionContext& c, SHORT* psMode, SHORT* psStatus, SHORT* psAlarm, SHORT* psAutoTuning,
                LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psMode, psStatus, psAlarm, psAutoTuning)) return E_POINTER;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) {
        int mode = 0;
        if (const std::int32_t e = NetGetMode(c, mode)) return Finish(e, plRet);
        *psMode = static_cast<SHORT>(mode);
        return Finish(kEngineOk, plRet);
    }
    std::string answer;
    if (const std::int32_t e = ReadAt(c, 0x0510, "", 4, answer)) return Finish(e, plRet);
    const std::uint16_t v = AnswerField16(answer, 0, 4);
    // The mode nibble carries its sign: 8-F are -8 to -1.
    *psMode = static_cast<SHORT>(static_cast<std::int16_t>(v) >> 12);
    *psStatus = static_cast<SHORT>((v >> 8) & 0xF);
    *psAlarm = static_cast<SHORT>((v >> 4) & 0xF);
    *psAutoTuning = static_cast<SHORT>(v & 0xF);
    return Finish(kEngineOk, plRet);
}

HRESULT SetMode(ConnectionContext& c, SHORT sMode, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) return Finish(NetSetMode(c, sMode), plRet);
    if (sMode != 0 && sMode != 1 && sMode != 3 && sMode != 4) return Finish(kEngineBadSelector, plRet);
    return Finish(c.WriteCommand(true, Command(0x8510 + sMode), ""), plRet);
}

HRESULT SetControlRun(ConnectionContext& c, SHORT sControl, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (OnNetwork(c)) return Finish(NetSetControlRun(c, sControl), plRet);
    if (sControl != 2 && sControl != 4) return Finish(kEngineBadSelector, plRet);
    return Finish(c.WriteCommand(true, sControl == 2 ? "852F" : "853F", ""), plRet);
}

HRESULT SetControlStop(ConnectionContext& c, LONG* plRet) { return PlainWrite(c, 0x854F, plRet, NetSetControlStop); }

// ---- diagnosis

HRESULT GetErrorHistory(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psContent, LONG* plValue,
                        SHORT* psDecimalPoint, SHORT* psUnitCode, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psContent, plValue, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t e = Common(c, true)) return Finish(e, plRet);
    if (sIndex < 1 || sIndex > 8) return Finish(kEngineOutOfRange, plRet);
    if (sType < 0 || sType > 4) return Finish(kEngineBadSelector, plRet);
    if (OnNetwork(c)) {
        std::uint16_t content = 0, value = 0;
        if (const std::int32_t e = NetGetErrorHistory(c, sIndex, sType, content, value)) return Finish(e, plRet);
        *psContent = static_cast<SHORT>(content);
        *plValue = value;
        return Finish(kEngineOk, plRet);
    }
    std::string type, answer;
    Hex(sType, 2, type);
    if (const std::int32_t e = ReadAt(c, 0x0630 + sIndex, type + "00", 12, answer)) return Finish(e, plRet);
    *psContent = Short(AnswerField(answer, 0, 2));
    ValueAndAttribute(answer, 4, 6, plValue, psDecimalPoint, psUnitCode);
    return Finish(kEngineOk, plRet);
}

HRESULT ClearErrorHistory(ConnectionContext& c, LONG* plRet) {
    return PlainWrite(c, 0x8628, plRet, NetClearErrorHistory);
}

HRESULT GetTraceData(ConnectionContext& c, SHORT sAddress, SHORT* psData, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psData)) return E_POINTER;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    std::string answer;
    if (const std::int32_t e = ReadAt(c, 0x0FE6, Hex16(sAddress), 4, answer)) return Finish(e, plRet);
    *psData = Short(AnswerField(answer, 0, 4));
    return Finish(kEngineOk, plRet);
}

HRESULT GetTroubleA1(ConnectionContext& c, LONG* plResult, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plResult)) return E_POINTER;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    std::string answer;
    if (const std::int32_t e = ReadAt(c, 0x0640, "", 8, answer)) return Finish(e, plRet);
    *plResult = static_cast<LONG>(AnswerField(answer, 0, 8));
    return Finish(kEngineOk, plRet);
}

HRESULT GetTroubleA2(ConnectionContext& c, SHORT* psResult, LONG* plFrequency, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psResult, plFrequency, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    std::string answer;
    if (const std::int32_t e = ReadAt(c, 0x0641, "", 12, answer)) return Finish(e, plRet);
    *psResult = Short(AnswerField(answer, 0, 4));
    ValueAndAttribute(answer, 4, 6, plFrequency, psDecimalPoint, psUnitCode);
    return Finish(kEngineOk, plRet);
}

HRESULT GetTroubleA3(ConnectionContext& c, SHORT sType, LONG* plParameter, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plParameter, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    if (sType < 0 || sType > 2) return Finish(kEngineBadSelector, plRet);
    std::string answer;
    if (const std::int32_t e = ReadAt(c, 0x0642 + sType, "", 12, answer)) return Finish(e, plRet);
    ValueAndAttribute(answer, 2, 6, plParameter, psDecimalPoint, psUnitCode);
    return Finish(kEngineOk, plRet);
}

// ---- monitor

HRESULT Read(ConnectionContext& c, SHORT sType, LONG* plValue, SHORT* psDecimalPoint, SHORT* psUnitCode, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plValue, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (!c.IsOpen()) return Finish(kEngineNotOpen, plRet);
    if (sType < 0 || sType > 255) return Finish(kEngineOutOfRange, plRet);
    if (OnNetwork(c)) {
        std::uint16_t value = 0;
        if (const std::int32_t e = NetRead(c, sType, value)) return Finish(e, plRet);
        *plValue = value;
        return Finish(kEngineOk, plRet);
    }
    return Monitor(c, 0x0670 + sType, plValue, psDecimalPoint, psUnitCode, plRet);
}

HRESULT Read2(ConnectionContext& c, SHORT sType, LONG* plValue, SHORT* psDecimalPoint, SHORT* psUnitCode, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plValue, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    if (sType < 0 || sType > 255) return Finish(kEngineOutOfRange, plRet);
    return Monitor(c, 0x0600 + sType, plValue, psDecimalPoint, psUnitCode, plRet);
}

HRESULT GetInput(ConnectionContext& c, SHORT* psTerminal, LONG* plRet) {
    return Terminals<SHORT, std::uint16_t>(c, 0x0623, 8, 4, psTerminal, plRet, NetGetInput);
}

HRESULT GetOutput(ConnectionContext& c, SHORT* psTerminal, LONG* plRet) {
    return Terminals<SHORT, std::uint16_t>(c, 0x0624, 8, 4, psTerminal, plRet, NetGetOutput);
}

HRESULT GetOptionInput(ConnectionContext& c, LONG* plTerminal, LONG* plRet) {
    return Terminals<LONG, std::uint32_t>(c, 0x062A, 12, 8, plTerminal, plRet, NetGetOptionInput);
}

HRESULT GetOptionOutput(ConnectionContext& c, LONG* plTerminal, LONG* plRet) {
    return Terminals<LONG, std::uint16_t>(c, 0x062B, 12, 8, plTerminal, plRet, NetGetOptionOutput);
}

HRESULT GetInputLocation(ConnectionContext& c, SHORT sIndex, SHORT* psTerminalX1, SHORT* psTerminalX2,
                         SHORT* psTerminalX3, SHORT* psTerminalX4, SHORT* psStatus, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psTerminalX1, psTerminalX2, psTerminalX3, psTerminalX4, psStatus)) return E_POINTER;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    if (sIndex < 1 || sIndex > 9) return Finish(kEngineOutOfRange, plRet);
    return Location(c, 0x064F + sIndex, psTerminalX1, psTerminalX2, psTerminalX3, psTerminalX4, psStatus, plRet);
}

HRESULT GetOutputLocation(ConnectionContext& c, SHORT sIndex, SHORT* psTerminalY1, SHORT* psTerminalY2,
                          SHORT* psTerminalY3, SHORT* psTerminalY4, SHORT* psStatus, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psTerminalY1, psTerminalY2, psTerminalY3, psTerminalY4, psStatus)) return E_POINTER;
    if (const std::int32_t e = Common(c, false)) return Finish(e, plRet);
    if (sIndex < 1 || sIndex > 6) return Finish(kEngineOutOfRange, plRet);
    return Location(c, 0x0659 + sIndex, psTerminalY1, psTerminalY2, psTerminalY3, psTerminalY4, psStatus, plRet);
}

}  // namespace twr::inverter
