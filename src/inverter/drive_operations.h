// The operation, diagnosis and monitor methods of the inverter server (ITsInvOperation,
// ITsInvOperation2, ITsInvDiagnosis, ITsInvMonitor to ITsInvMonitor3): reset, set frequency, run
// commands and operation mode, error history, trouble diagnosis, monitor values and terminals.
// One computer-link request each with a 4-character command (SetControl2: the 2-character "FA"),
// answer fields cut at fixed positions; on connect type 4 the sixteen methods with a network form
// run their access procedures (network_link.h), the others report 80A00107h.
//
// Result scheme (connection_context.h): S_OK with 0 in *plRet, S_FALSE with the engine code,
// E_POINTER when plRet is null, E_POINTER with 80A0010Ah when another out pointer is null. Every
// out value is 0 after a failure.
#pragma once
#include "inverter/connection_context.h"
#include "platform/wintypes.h"

namespace twr::inverter {

// Operation.
// Success also when the inverter restarts before it answers (no answer on the serial link, no or a
// broken answer on USB, the terminal object's receive time-out on a terminal link).
HRESULT Reset(ConnectionContext& c, LONG* plRet);
HRESULT GetFrequency(ConnectionContext& c, SHORT sType, LONG* plFrequency, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet);
HRESULT SetFrequency(ConnectionContext& c, SHORT sType, LONG lFrequency, LONG* plRet);
HRESULT GetControl(ConnectionContext& c, SHORT* psControl, LONG* plRet);
HRESULT SetControl(ConnectionContext& c, SHORT sControl, LONG* plRet);
HRESULT SetControl2(ConnectionContext& c, SHORT sControl, LONG* plRet);
HRESULT GetMode(ConnectionContext& c, SHORT* psMode, SHORT* psStatus, SHORT* psAlarm, SHORT* psAutoTuning, LONG* plRet);
HRESULT SetMode(ConnectionContext& c, SHORT sMode, LONG* plRet);
HRESULT SetControlRun(ConnectionContext& c, SHORT sControl, LONG* plRet);
HRESULT SetControlStop(ConnectionContext& c, LONG* plRet);

// Diagnosis.
HRESULT GetErrorHistory(ConnectionContext& c, SHORT sIndex, SHORT sType, SHORT* psContent, LONG* plValue,
                        SHORT* psDecimalPoint, SHORT* psUnitCode, LONG* plRet);
HRESULT ClearErrorHistory(ConnectionContext& c, LONG* plRet);
HRESULT GetTraceData(ConnectionContext& c, SHORT sAddress, SHORT* psData, LONG* plRet);
HRESULT GetTroubleA1(ConnectionContext& c, LONG* plResult, LONG* plRet);
HRESULT GetTroubleA2(ConnectionContext& c, SHORT* psResult, LONG* plFrequency, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet);
HRESULT GetTroubleA3(ConnectionContext& c, SHORT sType, LONG* plParameter, SHORT* psDecimalPoint, SHORT* psUnitCode,
                     LONG* plRet);

// Monitor.
HRESULT Read(ConnectionContext& c, SHORT sType, LONG* plValue, SHORT* psDecimalPoint, SHORT* psUnitCode, LONG* plRet);
HRESULT Read2(ConnectionContext& c, SHORT sType, LONG* plValue, SHORT* psDecimalPoint, SHORT* psUnitCode, LONG* plRet);
HRESULT GetInput(ConnectionContext& c, SHORT* psTerminal, LONG* plRet);
HRESULT GetOutput(ConnectionContext& c, SHORT* psTerminal, LONG* plRet);
HRESULT GetOptionInput(ConnectionContext& c, LONG* plTerminal, LONG* plRet);
HRESULT GetOptionOutput(ConnectionContext& c, LONG* plTerminal, LONG* plRet);
HRESULT GetInputLocation(ConnectionContext& c, SHORT sIndex, SHORT* psTerminalX1, SHORT* psTerminalX2,
                         SHORT* psTerminalX3, SHORT* psTerminalX4, SHORT* psStatus, LONG* plRet);
HRESULT GetOutputLocation(ConnectionContext& c, SHORT sIndex, SHORT* psTerminalY1, SHORT* psTerminalY2,
                          SHORT* psTerminalY3, SHORT* psTerminalY4, SHORT* psStatus, LONG* plRet);

}  // namespace twr::inverter
