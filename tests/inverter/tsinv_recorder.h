// A recording stand-in for TsInvCommunication, registered under its class identity by the facade's
// tests: it keeps what each call handed it and answers from what the test set, so the facade's
// conversions can be seen on the server side.
#pragma once
#include <string>
#include <vector>

#include "inverter/tsinv_interfaces.h"

namespace twr::test {

struct TsInvRecorderState {
    std::vector<std::string> calls;  // method names in call order
    // SetSeamlessProtocol
    tagSTIECMOPEN record{};
    bool hostNull = true;
    std::u16string host;
    LONG startIO = -1;
    // Buffering SetData
    SHORT digitalCount = -1, analogCount = -1;
    std::vector<SHORT> digital, analog;
    // Buffering GetData: the sample count and which arrays it hands out
    LONG samples = 0;
    bool handOut[7] = {true, true, true, true, true, true, true};
    // Generic SendReceive
    std::vector<BYTE> sent, answer;
    LONG capacity = -1;
    // the interface that fails the facade's query (null: none)
    const IID* refuse = nullptr;
    int liveObjects = 0;
};

}  // namespace twr::test

// The state shared with the test, found by the test through the loaded library.
extern "C" twr::test::TsInvRecorderState* TsInvRecorder();
