/*
 * Carries out the monitor calls of one server object on the sampling monitor of the station it
 * addresses. Apart from Command, the public calls go through On, which turns away a link that is
 * not ready and then runs a small lambda on that monitor. Negative results mean failure, and a
 * null output pointer just skips that output, except for the count of GetDataEX. Command does its
 * own link check and describes the link, station and trigger line in a frame for the motion
 * simulation, which decides whether the frame is a monitor command.
 */
#include "outside/svcomm/monitor_face.h"

#include <cstring>

#include "outside/svcomm/motion_sim.h"
#include "platform/com/oleauto.h"

namespace twr::svcomm {

// A temporary access number of 0 or more takes precedence over the permanent one: access 2 with
// tmp 0 gives station 0, with tmp -1 station 2. Starting tmp at -1 makes the permanent number the
// fallback.
LONG MonitorFace::Station() const {
    LONG access = 0, tmp = -1;
    session_.GetAccess(access);
    session_.GetAccessTmp(tmp);
    return tmp >= 0 ? tmp : access;
}

// The lambdas passed in capture their caller's arguments and locals by reference, so WithMonitor
// has to run f before it returns.
template <class F>
LONG MonitorFace::On(F f) {
    if (LONG r = session_.Ready(); r < 0) return r;
    return amp_.Motion().WithMonitor(Station(), session_.Model(), f);
}

LONG MonitorFace::SetData(LONG code, LONG channel, LONG kind) {
    return On([&](SamplingMonitor& m, std::int64_t) { return m.SetSlot(code, channel, kind); });
}

LONG MonitorFace::GetSize(LONG* size) {
    // Read before entering On, so the amplifier's own lock is not taken inside the monitor
    // callback. A negative value means no size was set and the monitor's buffer size is reported;
    // 0 is a set size and is reported as 0.
    const int reported = amp_.MonitorSize();
    return On([&](SamplingMonitor& m, std::int64_t) {
        if (size) *size = reported >= 0 ? reported : m.BufferSize();
        return SV_OK;
    });
}

LONG MonitorFace::SetTime(LONG milliseconds) {
    return On([&](SamplingMonitor& m, std::int64_t) { return m.SetTime(milliseconds); });
}

LONG MonitorFace::SetSizeEX(LONG size) {
    return On([&](SamplingMonitor& m, std::int64_t) { return m.SetSizeEX(size); });
}

LONG MonitorFace::SetSamplingTimeEX(LONG setting) {
    return On([&](SamplingMonitor& m, std::int64_t) { return m.SetSamplingTimeEX(setting); });
}

LONG MonitorFace::SetDigitalTrigger(LONG signal, LONG source, LONG condition, LONG position) {
    return On(
        [&](SamplingMonitor& m, std::int64_t) { return m.SetDigitalTrigger(signal, source, condition, position); });
}

LONG MonitorFace::SetAnalogTrigger(LONG signal, LONG source, LONG condition, LONG position, LPCOLESTR level) {
    // A null level reaches the monitor as an empty text.
    const std::string text = level ? twr::com::Utf16ToUtf8(level) : std::string();
    return On([&](SamplingMonitor& m, std::int64_t) {
        return m.SetAnalogTrigger(signal, source, condition, position, text);
    });
}

LONG MonitorFace::Start(bool usb) {
    return On([&](SamplingMonitor& m, std::int64_t now) {
        m.Start(usb, now);
        return SV_OK;
    });
}

LONG MonitorFace::Stop() {
    return On([&](SamplingMonitor& m, std::int64_t) {
        m.Stop();
        return SV_OK;
    });
}

LONG MonitorFace::GetState(LONG* state) {
    return On([&](SamplingMonitor& m, std::int64_t) {
        if (state) *state = m.QueriedState();
        return SV_OK;
    });
}

LONG MonitorFace::Read(LONG type, LONG top, LONG size) {
    return On([&](SamplingMonitor& m, std::int64_t) { return m.Read(type, top, size); });
}

LONG MonitorFace::GetData(LONG index, LONG* d1, LONG* d2, LONG* d3, LONG* d4, LONG* a1, LONG* a2, LONG* a3) {
    return On([&](SamplingMonitor& m, std::int64_t) {
        MonitorSample s;
        LONG r = m.Point(index, s);
        if (r < 0) return r;
        LONG* digital[4] = {d1, d2, d3, d4};
        // Bit k of the packed word goes to the k-th output: 5 (binary 0101) gives d1 = 1, d2 = 0,
        // d3 = 1, d4 = 0.
        for (int k = 0; k < 4; ++k)
            if (digital[k]) *digital[k] = (s.digital >> k) & 1;
        LONG* analog[3] = {a1, a2, a3};
        for (std::size_t k = 0; k < 3; ++k)
            if (analog[k]) *analog[k] = s.analog[k];
        return SV_OK;
    });
}

LONG MonitorFace::GetDataEX(LONG* count, LONG** digital, LONG** a1, LONG** a2, LONG** a3) {
    // Outputs are cleared before the first check, so every failure leaves a count of 0 and null
    // arrays.
    if (count) *count = 0;
    LONG** outs[4] = {digital, a1, a2, a3};
    for (LONG** o : outs)
        if (o) *o = nullptr;
    if (!count) return SV_BAD_ARGUMENT;
    return On([&](SamplingMonitor& m, std::int64_t) {
        const std::vector<MonitorSample>* record = nullptr;
        LONG r = m.Record(record);
        if (r < 0) return r;
        const std::size_t n = record->size();
        LONG* made[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (!outs[i]) continue;
            // At least one element is allocated, so an empty record still yields a valid pointer
            // with count 0. The caller owns the arrays and releases them with CoTaskMemFree.
            made[i] = static_cast<LONG*>(CoTaskMemAlloc(std::max<std::size_t>(n, 1) * sizeof(LONG)));
            if (!made[i]) {
                // Arrays not yet made are null, which CoTaskMemFree ignores. The caller's pointers
                // are still null here, because they are set only after every allocation has
                // succeeded.
                for (LONG* p : made) CoTaskMemFree(p);
                return SV_REFUSED;
            }
        }
        for (std::size_t j = 0; j < n; ++j) {
            const MonitorSample& s = (*record)[j];
            // Unlike GetData, the digital array keeps the levels packed, one word per point.
            if (made[0]) made[0][j] = s.digital;
            for (std::size_t k = 0; k < 3; ++k)
                if (made[k + 1]) made[k + 1][j] = s.analog[k];
        }
        for (int i = 0; i < 4; ++i)
            if (outs[i]) *outs[i] = made[i];
        *count = static_cast<LONG>(n);
        return SV_OK;
    });
}

LONG MonitorFace::ChangeData(LONG code, LONG raw, VARIANT* display) {
    return On([&](SamplingMonitor& m, std::int64_t) {
        double v = 0;
        LONG r = m.ChangeData(code, raw, v);
        if (r < 0) return r;
        if (display) {
            // Releases what the variant held, so the caller must pass an initialised one. On
            // failure it stays untouched.
            VariantClear(display);
            display->vt = VT_R8;
            display->dblVal = v;
        }
        return SV_OK;
    });
}

LONG MonitorFace::GetAnalogDataSize(LONG* size) {
    return On([&](SamplingMonitor& m, std::int64_t) {
        if (size) *size = m.AnalogCount();
        return SV_OK;
    });
}

LONG MonitorFace::GetAnalogDataCode(LONG index, LONG* code) {
    return On([&](SamplingMonitor& m, std::int64_t) {
        LONG c = 0;
        LONG r = m.AnalogCode(index, c);
        if (r >= 0 && code) *code = c;
        return r;
    });
}

namespace {

// The trigger line a link reaches its stations' monitors on: the line of its route (a link opened
// through a route record), else the one line of the stations behind the device's own link.
std::string LineOf(const LinkSession& session) {
    const LONG type = session.ConnectTypeOpen();
    // Without a route record there is no route key, so such links share the empty line name.
    if ((type != CONNECT_ROUTE && type != CONNECT_ROUTE_SEAMLESS) || !session.Route()) return {};
    std::string key = "route " + session.Route()->hostAddress;
    // The blank between fields keeps different routes apart: 1, 23 and 12, 3 would otherwise give
    // the same key.
    for (LONG field : session.Route()->fields) key += " " + std::to_string(field);
    return key;
}

}  // namespace

bool MonitorFace::Command(const std::string& command, const std::string& dataNo, LONG inSize, const std::string& send,
                          LONG outSize, bool usbMember, std::string& reply, LONG& result) {
    if (LONG r = session_.Ready(); r < 0) return false;  // the session's own command path answers it
    MotionSim::RawFrame frame;
    frame.command = command;
    frame.dataNo = dataNo;
    frame.send = send;
    frame.inSize = inSize;
    frame.outSize = outSize;
    frame.boardLink = session_.ConnectTypeOpen() == CONNECT_BOARD;
    frame.usbMember = usbMember;
    frame.station = Station();
    frame.model = &session_.Model();
    frame.line = LineOf(session_);
    return amp_.Motion().Command(frame, reply, result);
}

}  // namespace twr::svcomm
