#include "inverter/parameter_operations.h"

#include <string>

#include "inverter/engine_codes.h"
#include "inverter/inverter_words.h"
#include "inverter/network_link.h"
#include "inverter/operation_frame.h"
#include "inverter/trace_writer.h"
#include "platform/com/com.h"
#include "platform/named/named.h"

namespace twr::inverter {

namespace {

using namespace operation;

// The pause before the second request of a two-request read on the serial link.
constexpr std::int64_t kSecondRequestPauseMs = 10;

// The pause before a second request: on the serial link only.
void PauseBeforeSecondRequest(const ConnectionContext& c) {
    if (c.ConnectType() == 0) named::Clock::SleepFor(kSecondRequestPauseMs);
}

std::int32_t ReadCommandCode(std::int32_t code, std::string& text) {
    return Hex(code, 4, text) ? kEngineOk : kEngineOutOfRange;
}

}  // namespace

// ---- reading

HRESULT GetInitValue(ConnectionContext& c, SHORT sIndex, LONG* plInitValue, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plInitValue, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex < 0 || sIndex > 999) return Finish(kEngineOutOfRange, plRet);
    std::string command, answer;
    ReadCommandCode(0x4000 + sIndex, command);
    if (const std::int32_t code = c.ReadCommand(true, command, "", 12, answer)) return Finish(code, plRet);
    const std::uint32_t attribute = AnswerField(answer, 8, 2);
    *plInitValue = static_cast<LONG>(AnswerField(answer, 2, 6));
    *psDecimalPoint = Short(AttributeDecimalPoint(attribute));
    *psUnitCode = Short(AttributeUnit(attribute));
    return Finish(kEngineOk, plRet);
}

HRESULT GetParameter(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG* plValue, SHORT* psDecimalPoint,
                     SHORT* psUnitCode, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plValue, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t code = Common(c, true)) return Finish(code, plRet);
    if (OnNetwork(c)) {
        std::uint16_t value = 0;
        if (const std::int32_t code = NetGetParameter(c, sIndex, sType, value)) return Finish(code, plRet);
        *plValue = value;
        return Finish(kEngineOk, plRet);
    }
    if (!IsPlainParameter(sIndex)) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string command, answer;
    ReadCommandCode(sIndex + (sType == 1 ? 0x2000 : 0), command);
    if (const std::int32_t code = c.ReadCommand(true, command, "", 12, answer)) return Finish(code, plRet);
    const std::uint32_t attribute = AnswerField(answer, 10, 2);
    *plValue = static_cast<LONG>(AnswerField(answer, 4, 6));
    *psDecimalPoint = Short(AttributeDecimalPoint(attribute));
    *psUnitCode = Short(AttributeUnit(attribute));
    return Finish(kEngineOk, plRet);
}

HRESULT GetProgram1(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psDirection, LONG* plFrequency,
                    SHORT* psDecimalPoint, SHORT* psUnitCode, SHORT* psTimeInt, SHORT* psTimeDec, SHORT* psTimeUnit,
                    LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psDirection, plFrequency, psDecimalPoint, psUnitCode, psTimeInt, psTimeDec, psTimeUnit))
        return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex < 201 || sIndex > 230) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string command, answer;
    ReadCommandCode(sIndex + (sType == 1 ? 0x2000 : 0), command);
    if (const std::int32_t code = c.ReadCommand(true, command, "1000", 12, answer)) return Finish(code, plRet);
    const std::uint32_t timeField = AnswerField(answer, 8, 2), frequencyAttribute = AnswerField(answer, 10, 2);
    *psTimeDec = Short(AnswerField(answer, 0, 2));
    *psTimeInt = Short(AnswerField(answer, 2, 2));
    *plFrequency = static_cast<LONG>(AnswerField(answer, 4, 4));
    *psTimeUnit = Short(AttributeUnit(timeField));
    *psDirection = Short(timeField >> 5);
    *psUnitCode = Short(AttributeUnit(frequencyAttribute));
    *psDecimalPoint = Short(AttributeDecimalPoint(frequencyAttribute) & 3u);
    return Finish(kEngineOk, plRet);
}

HRESULT GetProgram2(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psTimeInt, SHORT* psTimeDec,
                    SHORT* psUnitCode, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psTimeInt, psTimeDec, psUnitCode)) return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex != 231) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0) return Finish(kEngineBadSelector, plRet);
    std::string answer;
    if (const std::int32_t code = c.ReadCommand(true, "00E7", "", 8, answer)) return Finish(code, plRet);
    *psTimeDec = Short(AnswerField(answer, 2, 2));
    *psTimeInt = Short(AnswerField(answer, 4, 2));
    *psUnitCode = Short(AttributeUnit(AnswerField(answer, 6, 2)));
    return Finish(kEngineOk, plRet);
}

HRESULT GetFmAm(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG* plProofreading, SHORT* psFmCheck, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plProofreading, psFmCheck)) return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex < 900 || sIndex > 901) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string command, answer;
    ReadCommandCode(sIndex, command);
    if (const std::int32_t code = c.ReadCommand(true, command, sType == 0 ? "1000" : "0000", 12, answer))
        return Finish(code, plRet);
    *plProofreading = static_cast<LONG>(AnswerField(answer, 4, 6));
    *psFmCheck = Short(AnswerField(answer, 10, 2) & 1u);
    return Finish(kEngineOk, plRet);
}

namespace {

// The analog monitor read of an analog calibration: value, decimal point and unit.
struct AnalogReading {
    SHORT value = 0, point = 0, unit = 0;
};
std::int32_t ReadAnalog(ConnectionContext& c, SHORT sIndex, AnalogReading& out) {
    if (!IsAnalogCalibration(sIndex)) return kEngineOutOfRange;
    if (OnNetwork(c)) {
        std::uint16_t value = 0;
        const std::int32_t code = NetAnalogMonitor(c, sIndex, value);
        if (code == kEngineOk) out.value = Short(value);
        return code;
    }
    std::string command, answer;
    ReadCommandCode(sIndex, command);
    if (const std::int32_t code = c.ReadAnalogMonitor(true, command, "1000", 8, answer)) return code;
    const std::uint32_t attribute = AnswerField(answer, 6, 2);
    out.value = Short(AnswerField(answer, 0, 4));
    out.point = Short(AttributeDecimalPoint(attribute));
    out.unit = Short(AttributeUnit(attribute));
    return kEngineOk;
}

}  // namespace

HRESULT AnalogMonitor(ConnectionContext& c, SHORT sIndex, SHORT* psValue, SHORT* psDecimalPoint, SHORT* psUnitCode,
                      LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psValue, psDecimalPoint, psUnitCode)) return E_POINTER;
    if (const std::int32_t code = Common(c, true)) return Finish(code, plRet);
    AnalogReading reading;
    if (const std::int32_t code = ReadAnalog(c, sIndex, reading)) return Finish(code, plRet);
    *psValue = reading.value;
    *psDecimalPoint = reading.point;
    *psUnitCode = reading.unit;
    return Finish(kEngineOk, plRet);
}

HRESULT GetAdjust(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psAnalog, SHORT* psAnalogPoint,
                  SHORT* psAnalogUnit, LONG* plOffsetGain, SHORT* psOffsetGainPoint, SHORT* psOffsetGainUnit,
                  LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psAnalog, psAnalogPoint, psAnalogUnit, plOffsetGain, psOffsetGainPoint, psOffsetGainUnit))
        return E_POINTER;
    if (const std::int32_t code = Common(c, true)) return Finish(code, plRet);
    if (OnNetwork(c)) {
        std::uint16_t analog = 0, offsetGain = 0;
        if (const std::int32_t code = NetGetAdjust(c, sIndex, sType, analog, offsetGain)) return Finish(code, plRet);
        *psAnalog = Short(analog);
        *plOffsetGain = offsetGain;
        return Finish(kEngineOk, plRet);
    }
    AnalogReading reading;
    if (const std::int32_t code = ReadAnalog(c, sIndex, reading)) return Finish(code, plRet);
    if (sType != 0) return Finish(kEngineBadSelector, plRet);
    std::string command, answer;
    ReadCommandCode(sIndex, command);
    PauseBeforeSecondRequest(c);
    if (const std::int32_t code = c.ReadCommand(true, command, "0000", 12, answer)) return Finish(code, plRet);
    const std::uint32_t attribute = AnswerField(answer, 10, 2);
    *psAnalog = Short(AnswerField(answer, 0, 4));
    *psAnalogPoint = reading.point;
    *psAnalogUnit = reading.unit;
    *plOffsetGain = static_cast<LONG>(AnswerField(answer, 4, 6));
    *psOffsetGainPoint = Short(AttributeDecimalPoint(attribute));
    *psOffsetGainUnit = Short(AttributeUnit(attribute));
    return Finish(kEngineOk, plRet);
}

HRESULT GetAutoTuning(ConnectionContext& c, SHORT* psStatus, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psStatus)) return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    std::string answer;
    if (const std::int32_t code = c.ReadCommand(true, "0505", "", 4, answer)) return Finish(code, plRet);
    *psStatus = Short(AnswerField(answer, 0, 4));
    return Finish(kEngineOk, plRet);
}

HRESULT GetClearValueInfo(ConnectionContext& c, SHORT sIndex, LONG* plInfo, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plInfo)) return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    std::string answer;
    if (const std::int32_t code = c.ReadCommand(true, "0462", Hex16(sIndex), 8, answer)) return Finish(code, plRet);
    *plInfo = static_cast<LONG>(AnswerField(answer, 0, 8));
    return Finish(kEngineOk, plRet);
}

HRESULT GetE2ROM(ConnectionContext& c, SHORT sAddress, SHORT* psData, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, psData)) return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    std::string answer;
    if (const std::int32_t code = c.ReadCommand(true, "0F04", Hex16(sAddress), 4, answer)) return Finish(code, plRet);
    *psData = Short(AnswerField(answer, 0, 4));
    return Finish(kEngineOk, plRet);
}

HRESULT GetFunctionGroup(ConnectionContext& c, SHORT sIndex, SHORT sGroupNo, LONG* plFlag, LONG* plInfo, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!OutsPresent(plRet, plFlag, plInfo)) return E_POINTER;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex < 0 || sIndex > 4095 || sGroupNo < 0 || sGroupNo > 63) return Finish(kEngineOutOfRange, plRet);
    std::string answer;
    if (const std::int32_t code = c.ReadCommand(true, "0425", "0000FF00", 8, answer)) return Finish(code, plRet);
    if (answer.size() < 8 || answer[7] != '1') return Finish(kEngineOk, plRet);
    std::string index, group;
    Hex(sIndex, 3, index);
    Hex(sGroupNo, 2, group);
    PauseBeforeSecondRequest(c);
    if (const std::int32_t code = c.ReadCommand(true, "0425", index + "0" + group + "00", 8, answer))
        return Finish(code, plRet);
    *plFlag = 1;
    *plInfo = static_cast<LONG>(AnswerField(answer, 0, 8));
    return Finish(kEngineOk, plRet);
}

// ---- writing

HRESULT SetParameter(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG lValue, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t code = Common(c, true)) return Finish(code, plRet);
    if (OnNetwork(c)) return Finish(NetSetParameter(c, sIndex, lValue), plRet);
    if (!IsPlainParameter(sIndex)) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string command, value;
    if (lValue < 0 || !Hex(lValue, 6, value)) return Finish(kEngineOutOfRange, plRet);
    ReadCommandCode((sType == 1 ? 0xA000 : 0x8000) + sIndex, command);
    return Finish(c.WriteCommand(true, command, value + "00"), plRet);
}

HRESULT SetProgram1(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT sDirection, LONG lFrequency, SHORT sTimeInt,
                    SHORT sTimeDec, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex < 201 || sIndex > 230) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string timeDec, timeInt, frequency, direction;
    if (sTimeDec < 0 || !Hex(sTimeDec, 2, timeDec)) return Finish(kEngineOutOfRange, plRet);
    if (sTimeInt < 0 || !Hex(sTimeInt, 2, timeInt)) return Finish(kEngineOutOfRange, plRet);
    if (lFrequency < 0 || !Hex(lFrequency, 6, frequency)) return Finish(kEngineOutOfRange, plRet);
    if (sDirection < 0 || sDirection > 2) return Finish(kEngineBadSelector, plRet);
    Hex(sDirection, 1, direction);
    std::string command;
    ReadCommandCode((sType == 1 ? 0xA000 : 0x8000) + sIndex, command);
    return Finish(c.WriteCommand(true, command, timeDec + timeInt + frequency + direction + "0"), plRet);
}

HRESULT SetProgram2(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT sTimeInt, SHORT sTimeDec, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex != 231) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0) return Finish(kEngineBadSelector, plRet);
    std::string timeDec, timeInt;
    if (sTimeDec < 0 || !Hex(sTimeDec, 2, timeDec)) return Finish(kEngineOutOfRange, plRet);
    if (sTimeInt < 0 || !Hex(sTimeInt, 2, timeInt)) return Finish(kEngineOutOfRange, plRet);
    return Finish(c.WriteCommand(true, "80E7", timeDec + timeInt), plRet);
}

HRESULT SetFmAm(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG lProofreading, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex < 900 || sIndex > 901) return Finish(kEngineOutOfRange, plRet);
    if (sType != 0 && sType != 1) return Finish(kEngineBadSelector, plRet);
    std::string value, command;
    if (lProofreading < 0 || !Hex(lProofreading, 6, value)) return Finish(kEngineOutOfRange, plRet);
    ReadCommandCode(0x8000 + sIndex, command);
    return Finish(c.WriteCommand(true, command, (sType == 0 ? "01" : "00") + value), plRet);
}

HRESULT SetAdjust(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT sAnalog, LONG lOffsetGain, SHORT sDataCode,
                  LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (!c.IsOpen()) return Finish(kEngineNotOpen, plRet);
    if (!IsAnalogCalibration(sIndex)) return Finish(kEngineOutOfRange, plRet);
    if (OnNetwork(c)) return Finish(NetSetAdjust(c, sIndex, sType, sAnalog, lOffsetGain, sDataCode), plRet);
    if (sType != 0) return Finish(kEngineBadSelector, plRet);
    std::string value, code, command;
    if (lOffsetGain < 0 || !Hex(lOffsetGain, 6, value)) return Finish(kEngineOutOfRange, plRet);
    if (sDataCode < 0 || sDataCode > 2) return Finish(kEngineBadSelector, plRet);
    Hex(sDataCode, 1, code);
    ReadCommandCode(0x8000 + sIndex, command);
    return Finish(c.WriteCommand(true, command, Hex16(sAnalog) + value + code + "0"), plRet);
}

HRESULT ParameterClear(ConnectionContext& c, SHORT sType, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t code = Common(c, true)) return Finish(code, plRet);
    if (OnNetwork(c)) return Finish(NetParameterClear(c, sType), plRet);
    if (sType < 0 || sType > 2) return Finish(kEngineBadSelector, plRet);
    std::uint16_t word = 0;
    if (!ReadInverterWord(invsim::ParamClearWordNames[sType], word)) return Finish(kEngineNotOnType, plRet);
    static const char* const kCommands[] = {"84F8", "84F9", "84FA"};
    return Finish(c.WriteCommand(true, kCommands[sType], Hex16(word)), plRet);
}

HRESULT SetClearValue(ConnectionContext& c, SHORT sIndex, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    if (sIndex < -1 || sIndex > 999) return Finish(kEngineOutOfRange, plRet);
    return Finish(c.WriteCommand(true, "8461", Hex16(sIndex)), plRet);
}

HRESULT SetE2ROM(ConnectionContext& c, SHORT sAddress, SHORT sData, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    if (const std::int32_t code = Common(c, false)) return Finish(code, plRet);
    return Finish(c.WriteCommand(true, "8F04", Hex16(sAddress) + Hex16(sData)), plRet);
}

}  // namespace twr::inverter
