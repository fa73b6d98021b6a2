// The raw paths of the inverter server (ITsInvGeneric, ITsInvGeneric2): a client's own
// computer-link text with the lead byte, sum check and terminator added (CommandData), and a
// client's own bytes sent as they stand (SendReceive). Texts cross in the server's ANSI code page.
//
// Result scheme (connection_context.h): S_OK with 0 in *plRet, S_FALSE with the engine code,
// E_POINTER when plRet is null, E_POINTER with 80A0010Ah when another pointer is null.
#pragma once
#include "inverter/connection_context.h"
#include "platform/text/code_page.h"
#include "platform/wintypes.h"

namespace twr::inverter {

// The ANSI code page of the server: the installation's, taken when the module starts (and again
// by a test that changed the installation's language), never the servo tool's own.
text::CodePage ServerCodePage();
void TakeServerCodePage();

// Lead type 0 ENQ, 1 ACK, 2 NAK, 3 STX, 4 none; sum flag 0 appends the sum check, 1 does not. The
// answer as a new wide string in task memory (the caller frees it). Not on USB (80A00107h).
HRESULT CommandData(ConnectionContext& c, LPCWSTR lpcwszSendData, SHORT sControlCode, SHORT sSumCode,
                    LPWSTR* lppwszReceiveData, LONG* plRet);
// Sends lBytesToSend bytes and receives up to lBytesToReceive; bDType is the USB packet kind.
// On a terminal link both counts are 0-1916.
HRESULT SendReceive(ConnectionContext& c, BYTE bDType, LONG lBytesToSend, const BYTE* pbSendData, LONG lBytesToReceive,
                    BYTE* pbReceiveData, LONG* plBytesReceive, LONG* plRet);

}  // namespace twr::inverter
