// The recording outside server used by the automation-server tests: a library registered in
// place of SvCommServer whose every method logs its arguments and answers what the test set.
// The test reaches it through these C entry points (looked up in the loaded library).
#pragma once
#include "platform/wintypes.h"

extern "C" {
void RecorderReset();
// The HRESULT and result code every method answers, and the long a truth output receives.
void RecorderSetResult(HRESULT hr, LONG resultCode, LONG truthValue);
// The count the array methods report (values read, bytes received, samples).
void RecorderSetCount(LONG count);
// Lines "Name(arg,arg,...)" of the calls since the last reset, joined by "\n".
const char* RecorderLog();
// QueryInterface refuses this interface ("ISvDebug", ...); empty refuses none.
void RecorderRefuseInterface(const char* name);
int RecorderLiveObjects();
int RecorderConnectedSinks();
// Sends a device change to every connected sink, directly or through IDispatch::Invoke.
void RecorderFireEvent(LONG event, int throughInvoke);
}
