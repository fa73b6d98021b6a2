// The parameter operations of the inverter server (the methods of ITsInvParameter to
// ITsInvParameter3): plain parameters, the steps of the program operation, the meter and analog
// calibrations, parameter clear, the clear-value setting, EEPROM words and function groups. Each
// builds computer-link requests with 4-character command codes and sends them through the
// context's dispatchers; on connect type 4 the six operations with a network form run their access
// procedures (network_link.h) and the others report 80A00107h.
//
// Result scheme (connection_context.h): S_OK with 0 in *plRet, S_FALSE with the engine code,
// E_POINTER when plRet is null, E_POINTER with 80A0010Ah when another out pointer is null. Every
// out value is 0 after a failure.
#pragma once
#include "inverter/connection_context.h"
#include "platform/wintypes.h"

namespace twr::inverter {

// Reading.
HRESULT GetInitValue(ConnectionContext& c, SHORT sIndex, LONG* plInitValue, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet);
HRESULT GetParameter(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG* plValue, SHORT* psDecimalPoint,
                     SHORT* psUnitCode, LONG* plRet);
HRESULT GetProgram1(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psDirection, LONG* plFrequency,
                    SHORT* psDecimalPoint, SHORT* psUnitCode, SHORT* psTimeInt, SHORT* psTimeDec, SHORT* psTimeUnit,
                    LONG* plRet);
HRESULT GetProgram2(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psTimeInt, SHORT* psTimeDec,
                    SHORT* psUnitCode, LONG* plRet);
HRESULT GetFmAm(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG* plProofreading, SHORT* psFmCheck, LONG* plRet);
HRESULT AnalogMonitor(ConnectionContext& c, SHORT sIndex, SHORT* psValue, SHORT* psDecimalPoint, SHORT* psUnitCode,
                      LONG* plRet);
HRESULT GetAdjust(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psAnalog, SHORT* psAnalogPoint,
                  SHORT* psAnalogUnit, LONG* plOffsetGain, SHORT* psOffsetGainPoint, SHORT* psOffsetGainUnit,
                  LONG* plRet);
HRESULT GetAutoTuning(ConnectionContext& c, SHORT* psStatus, LONG* plRet);
HRESULT GetClearValueInfo(ConnectionContext& c, SHORT sIndex, LONG* plInfo, LONG* plRet);
HRESULT GetE2ROM(ConnectionContext& c, SHORT sAddress, SHORT* psData, LONG* plRet);
HRESULT GetFunctionGroup(ConnectionContext& c, SHORT sIndex, SHORT sGroupNo, LONG* plFlag, LONG* plInfo, LONG* plRet);

// Writing (acknowledged by the inverter; nothing is read back).
HRESULT SetParameter(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG lValue, LONG* plRet);
HRESULT SetProgram1(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT sDirection, LONG lFrequency, SHORT sTimeInt,
                    SHORT sTimeDec, LONG* plRet);
HRESULT SetProgram2(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT sTimeInt, SHORT sTimeDec, LONG* plRet);
HRESULT SetFmAm(ConnectionContext& c, SHORT sIndex, SHORT sType, LONG lProofreading, LONG* plRet);
HRESULT SetAdjust(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT sAnalog, LONG lOffsetGain, SHORT sDataCode,
                  LONG* plRet);
HRESULT ParameterClear(ConnectionContext& c, SHORT sType, LONG* plRet);
HRESULT SetClearValue(ConnectionContext& c, SHORT sIndex, LONG* plRet);
HRESULT SetE2ROM(ConnectionContext& c, SHORT sAddress, SHORT sData, LONG* plRet);

// The parameter number kinds of the computer link.
constexpr bool IsPlainParameter(int n) {
    return (n >= 0 && n <= 200) || (n >= 232 && n <= 899) || (n >= 940 && n <= 999);
}
constexpr bool IsAnalogCalibration(int n) { return n >= 902 && n <= 939; }

}  // namespace twr::inverter
