// The configuration, machine-analyzer, access-level and function-information methods of the
// inverter server (ITsInvConfiguration, ITsInvConfiguration2, ITsInvMachineAnalyzer, the access
// levels of ITsInvCommunication, the function information of ITsInvCommunication4): 4-character
// commands through the dispatchers; on connect type 4 only GetVersion runs (its access procedure),
// the others report 80A00107h. Texts handed to the client are new wide strings in task memory,
// converted from the answer's characters with the server's ANSI code page (raw_operations.h).
//
// Result scheme (connection_context.h): S_OK with 0 in *plRet, S_FALSE with the engine code,
// E_POINTER when plRet is null, E_POINTER with 80A0010Ah when another pointer is null. Every out
// value is 0 or null after a failure.
#pragma once
#include "inverter/connection_context.h"
#include "platform/wintypes.h"

namespace twr::inverter {

// Configuration.
HRESULT GetModelCode(ConnectionContext& c, SHORT* psModel, SHORT* psCapacity, SHORT* psVoltage, LONG* plRet);
HRESULT GetOption(ConnectionContext& c, SHORT sIndex, LPWSTR* lppwszOption, LONG* plRet);
HRESULT SetPuCode(ConnectionContext& c, SHORT sCode, LPCWSTR lpcwszVersion, LPCWSTR lpcwszSubNum, LONG* plRet);
HRESULT GetVersion(ConnectionContext& c, SHORT sType, LPWSTR* lppwszVersion, LPWSTR* lppwszSubNum, LONG* plRet);
HRESULT GetRegionCode(ConnectionContext& c, SHORT* psCode, LONG* plRet);

// Access levels: the configured command with the configured word; 80A00107h and nothing sent when
// either is not configured.
HRESULT ReleaseLevel2(ConnectionContext& c, LONG* plRet);
HRESULT ReleaseLevel3(ConnectionContext& c, LONG* plRet);

// Function information words 0-15.
HRESULT GetFunctionInfo(ConnectionContext& c, SHORT sInfoNumber, LONG* plFunctionInfo, LONG* plRet);
HRESULT SetFunctionInfo(ConnectionContext& c, SHORT sInfoNumber, LONG lFunctionInfo, LONG* plRet);

// The machine analyzer.
HRESULT AnalyzerStart(ConnectionContext& c, SHORT sCode, SHORT sCycle, LONG* plRet);
HRESULT AnalyzerSetTorque(ConnectionContext& c, SHORT sTorque, LONG* plRet);
HRESULT AnalyzerSetStrokeLimit(ConnectionContext& c, SHORT sStrokeLimit, LONG* plRet);
HRESULT AnalyzerSetAxisDirection(ConnectionContext& c, SHORT sAxisDirection, LONG* plRet);
HRESULT AnalyzerSetFilterTimeConst(ConnectionContext& c, SHORT sFilterTimeConst, LONG* plRet);
HRESULT AnalyzerGetStatus(ConnectionContext& c, SHORT* psTuning, SHORT* psError, LONG* plRet);
HRESULT AnalyzerGetRatingTorque(ConnectionContext& c, LONG* plRatingTorque, LONG* plRet);
HRESULT AnalyzerGetData(ConnectionContext& c, SHORT sIndex, SHORT* psTorque, SHORT* psCycle, LONG* plRet);

}  // namespace twr::inverter
