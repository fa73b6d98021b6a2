// The high-speed monitor buffering methods of the inverter server (ITsInvBuffering). Until the
// buffering over USB is built these check their pointers and the open link and then report
// 80A00107h (not available on this link); nothing is sent.
//
// Result scheme (connection_context.h): S_OK with 0 in *plRet, S_FALSE with the engine code,
// E_POINTER when plRet is null, E_POINTER with 80A0010Ah when another out pointer is null.
#pragma once
#include "inverter/connection_context.h"
#include "platform/wintypes.h"

namespace twr::inverter {

HRESULT BufferingSetData(ConnectionContext& c, SHORT sDigitalChSize, const SHORT* psDigitalChNo, SHORT sAnalogChSize,
                         const SHORT* psAnalogChNo, LONG* plRet);
HRESULT BufferingSetSamplingTime(ConnectionContext& c, LONG lMask, LONG* plRet);
HRESULT BufferingReadStart(ConnectionContext& c, LONG lReadInterval, LONG* plRet);
HRESULT BufferingReadEnd(ConnectionContext& c, LONG* plRet);
HRESULT BufferingGetData(ConnectionContext& c, LONG* plSize, BYTE** ppbCycle, BYTE** ppbTrip, BYTE** ppbDigitalCh,
                         SHORT** ppsAnalogCh1, SHORT** ppsAnalogCh2, SHORT** ppsAnalogCh3, SHORT** ppsAnalogCh4,
                         LONG* plRet);
HRESULT BufferingGetDataInfo(ConnectionContext& c, SHORT sChType, SHORT* psDataNo, SHORT* psDecimalPoint,
                             SHORT* psUnitCode, LONG* plFullScale, LONG* plRet);
HRESULT BufferingSetThreadPriority(ConnectionContext& c, LONG lPriority, LONG* plRet);

}  // namespace twr::inverter
