#include "graph/monitor_setup.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

bool HeaGraphRunFlag = false;
std::int16_t HeaGraphRunPattern = 0;
bool Type22InRun = false;

MonitorClock& GraphMonitorClock() {
    static MonitorClock clock;
    return clock;
}

std::int64_t MonitorNowMs() {
    if (GraphMonitorClock().nowMs) return GraphMonitorClock().nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MonitorPause() {
    if (GraphMonitorClock().pause) {
        GraphMonitorClock().pause();
        return;
    }
    // The server answers a poll in well under this; a user sees no difference.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

double ScaleCodeToFactor(const std::string& code) {
    static const struct {
        const char* code;
        double factor;
    } kFactors[] = {{"0000", 1},   {"0001", 2},    {"0002", 4},     {"0003", 8},      {"0004", 16},     {"0005", 32},
                    {"FFFF", 0.5}, {"FFFE", 0.25}, {"FFFD", 0.125}, {"FFFC", 0.0625}, {"FFFB", 0.03125}};
    for (const auto& f : kFactors)
        if (code == f.code) return f.factor;
    return 1;
}

std::string Hex4(std::int32_t x) {
    const std::string text = "0000" + vb::Hex(x);
    return text.substr(text.size() - 4);
}

double PeriodFromReply(const std::string& reply) {
    const double value = vb::Val("&H" + reply);
    const double period = (value + 1) * 1000 / 4500;
    // Truncated to as many decimals as 0.444444 has.
    return std::floor(period * 1e6 + 1e-7) / 1e6;
}

std::int32_t SamplingSetting(std::int32_t timeDev, double p1, double p2, std::int16_t ampType) {
    double c = 0;
    if (ampType == 25) {
        c = vb::Fix(10.0 * timeDev / 1000);
    } else {
        const double total = std::min(10.0 * timeDev, 240000.0);
        c = vb::Int((total / 1024 - p2) / p1 + 0.99999999999999);
    }
    if (c < 0) c = 0;
    if (c > 65535) c = 65535;
    return static_cast<std::int32_t>(c);
}

std::int32_t MonitorWaitLimit(double tenDivisionsMs, double usbDivisions, bool exForm) {
    const double a = vb::Round(tenDivisionsMs);
    // Seconds in both forms: the USB form scales the milliseconds by the multiplier / 100, the
    // standard form takes them as seconds.
    const double aSeconds = exForm ? vb::Round(usbDivisions / 10 * a / 100 + 0.4999999999999) : a / 1000;
    return static_cast<std::int32_t>(vb::Round(usbDivisions / 10 * 0.5 + 0.4999999999999 + aSeconds));
}

std::int32_t UsbSizeMultiplier(std::int16_t ampType, double usbDivisions, double xDiv1, std::int32_t size) {
    if (ampType == 25) {
        if (size - 1 == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
        double t = xDiv1 / ((vb::Fix(xDiv1 / 1000) + 1) * 0.888888) / (size - 1);
        if (t > 65535) t = 65535;
        return static_cast<std::int32_t>(vb::Fix(t + 0.9999999999999));
    }
    return vb::CLng(usbDivisions / 10);
}

MonitorTrigger MapMonitorTrigger(const std::string& trigCmd, std::int16_t trigSrc, const std::string& levelText,
                                 int trModeIndex, bool heaRunFlag, std::int16_t heaRunPattern) {
    MonitorTrigger t;
    t.position = 108 - static_cast<std::int32_t>(vb::Val(text::Mid(trigCmd, 1, 1)));
    t.condition = vb::Val(text::Mid(trigCmd, 2, 1)) != 0;
    const auto code = static_cast<std::int32_t>(vb::Val("&H" + text::Mid(trigCmd, 3, 2)));
    if (trigSrc == -1 || trigSrc >= 1000) {
        if (code < 0x80) {
            t.signal = 1;
            t.source = code;
        } else if (code == 0xFF) {
            t.signal = -1;
            t.source = 0;
        } else {
            t.signal = 2;
            t.source = code - 0x80;
        }
    } else {
        t.analog = true;
        t.signal = code == 0xFF ? -1 : (code == 0xF2 ? -2 : 3);
        t.source = trigSrc;
        // The level as typed may carry the user's decimal symbol; the amplifier takes ".".
        const std::string level = text::ToPointDecimalText(levelText);
        t.level = level;
        if (heaRunFlag && !level.empty() && heaRunPattern == 1) {
            t.condition = !t.condition;
            std::string mirrored = text::Trim(vb::Str(vb::Val(level) * -1));
            if (mirrored.rfind("-.", 0) == 0) mirrored.insert(1, "0");
            if (mirrored.rfind('.', 0) == 0) mirrored.insert(0, "0");
            t.level = mirrored;
        }
    }
    if (trModeIndex == 2) t.signal = -1;
    return t;
}

std::string CutChannelCodes(const std::string& codes, std::int16_t numChMode) {
    return text::Left(codes + "FFFF", numChMode != 0 ? 16 : 12);
}

std::string RawAnalogPart(const std::string& codes) {
    const auto pair = [&](std::size_t p) { return codes.substr(p - 1, 2); };
    const auto present = [&](std::size_t p) { return codes.size() >= p + 1; };
    std::string firstUsed;
    for (std::size_t p = 9; present(p); p += 2)
        if (pair(p) != "FF") {
            firstUsed = pair(p);
            break;
        }
    std::string part;
    for (std::size_t p = 9; p <= 13 && present(p); p += 2) part += pair(p) != "FF" ? pair(p) : firstUsed;
    if (codes.size() == 12) return part.empty() ? "0000FF" : part + "FF";
    return part.empty() ? "000000" : part;
}

std::string RawTriggerPositionDigit(const std::string& trigCmd) {
    const std::string n = vb::CStr(108 - static_cast<std::int32_t>(vb::Val(text::Mid(trigCmd, 1, 1))));
    return n.substr(n.size() - 1);
}

std::string RawTriggerLevel(const std::string& levelText, const std::string& a, const std::string& b) {
    const double va = vb::Val(a), vbv = vb::Val(b);
    if (vbv == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    const double ratio = va / vbv;
    if (ratio == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    const double typed = vb::Val(text::ToPointDecimalText(levelText));
    const std::int16_t level = vb::CInt(static_cast<double>(vb::CLng(typed / ratio)));
    return Hex4(level);
}

void CheckRecordArrays(std::size_t digital, std::size_t analog1, std::size_t analog2, std::size_t analog3) {
    if (analog1 != digital || analog2 != digital || analog3 != digital) vb::RaiseVbError(vb::VbErrSubscript);
}

void ResetMonitorSetup() {
    GraphMonitorClock() = {};
    HeaGraphRunFlag = false;
    HeaGraphRunPattern = 0;
    Type22InRun = false;
}

}  // namespace twr::graph
