// The monitor members of one server object: each checks the object's link, then works on the
// sampling monitor of the station the object addresses.
#pragma once
#include <string>

#include "outside/svcomm/amplifier.h"
#include "platform/com/com.h"
#include "platform/com/oleauto.h"

namespace twr::svcomm {

class MonitorFace {
public:
    MonitorFace(SimulatedAmplifier& amp, LinkSession& session) : amp_(amp), session_(session) {}

    LONG SetData(LONG code, LONG channel, LONG kind);
    LONG GetSize(LONG* size);
    LONG SetTime(LONG milliseconds);
    LONG SetSizeEX(LONG size);
    LONG SetSamplingTimeEX(LONG setting);
    LONG SetDigitalTrigger(LONG signal, LONG source, LONG condition, LONG position);
    LONG SetAnalogTrigger(LONG signal, LONG source, LONG condition, LONG position, LPCOLESTR level);
    LONG Start(bool usb);
    LONG Stop();
    LONG GetState(LONG* state);
    LONG Read(LONG type, LONG top, LONG size);
    // One point made available by Read: four digital levels (1 high) and up to three raw values.
    LONG GetData(LONG index, LONG* d1, LONG* d2, LONG* d3, LONG* d4, LONG* a1, LONG* a2, LONG* a3);
    LONG GetDataEX(LONG* count, LONG** digital, LONG** a1, LONG** a2, LONG** a3);
    LONG ChangeData(LONG code, LONG raw, VARIANT* display);
    LONG GetAnalogDataSize(LONG* size);
    LONG GetAnalogDataCode(LONG index, LONG* code);
    // The monitor's raw commands of the command table; false when the frame is not one of them.
    // `usbMember`: sent with Generic_CommandDataUsb.
    bool Command(const std::string& command, const std::string& dataNo, LONG inSize, const std::string& send,
                 LONG outSize, bool usbMember, std::string& reply, LONG& result);

private:
    LONG Station() const;
    template <class F>
    LONG On(F f);

    SimulatedAmplifier& amp_;
    LinkSession& session_;
};

}  // namespace twr::svcomm
