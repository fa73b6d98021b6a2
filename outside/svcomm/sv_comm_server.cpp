#include "outside/svcomm/sv_comm_server.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "outside/svcomm/analyzer_face.h"
#include "outside/svcomm/monitor_face.h"
#include "outside/svcomm/motion_sim.h"

namespace twr::svcomm {

namespace {

using twr::com::Utf16ToUtf8;

// Last argument of the handlers (the generated argument lists end in a comma).
struct End {};
constexpr End kEnd{};

// A text handed out in COM task memory.
LPOLESTR TaskString(const std::string& utf8) {
    // A plain ASCII text (the usual answer) widens straight into the task memory, checked as it
    // goes; another text is converted as a whole.
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((utf8.size() + 1) * sizeof(OLECHAR)));
    if (!p) return nullptr;
    std::size_t i = 0;
    for (; i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80; ++i) p[i] = static_cast<OLECHAR>(utf8[i]);
    if (i == utf8.size()) {
        p[i] = 0;
        return p;
    }
    CoTaskMemFree(p);
    std::u16string w = twr::com::Utf8ToUtf16(utf8);
    auto* wide = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (!wide) return nullptr;
    std::memcpy(wide, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    return wide;
}

std::string Text(LPCOLESTR s) { return Utf16ToUtf8(s); }

// Hands out texts only when every one could be made; a failing call hands out none.
template <std::size_t N>
LONG HandOut(LONG code, const std::pair<LPOLESTR*, const std::string*> (&outs)[N]) {
    if (code < 0) return code;
    LPOLESTR made[N];
    for (std::size_t i = 0; i < N; ++i) {
        made[i] = TaskString(*outs[i].second);
        if (!made[i]) {
            for (std::size_t k = 0; k < i; ++k) CoTaskMemFree(made[k]);
            return SV_REFUSED;
        }
    }
    for (std::size_t i = 0; i < N; ++i) *outs[i].first = made[i];
    return code;
}

// Whether a member answers the alarm-pending code while an alarm is pending at the station:
// every operation that reaches the amplifier but the link set-up and the alarm family itself
// (the language and group-check settings stay in the server).
constexpr bool AnswersAlarm(std::string_view iface, std::string_view member) {
    return iface != "Connection" && iface != "Alarm" && member != "System_SetLang" && member != "System_SetLangEX" &&
           member != "Parameter_SetGroupCheck";
}

template <class T>
void Put(T* p, T v) {
    if (p) *p = v;
}

// The in-arguments of a call as the call log shows them: numbers, texts in quotes; out-arguments
// are left out.
inline void Arg(std::string& out, long long v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end).append(", ");
}
inline void Arg(std::string& out, LONG v) { Arg(out, static_cast<long long>(v)); }
inline void Arg(std::string& out, SHORT v) { Arg(out, static_cast<long long>(v)); }
inline void Arg(std::string& out, LPCOLESTR v) {
    out.append("\"").append(v ? Utf16ToUtf8(v) : std::string()).append("\", ");
}
template <class T>
void Arg(std::string&, T*) {}
inline void Arg(std::string&, End) {}
template <class... A>
std::string CallArgs(A... args) {
    std::string out;
    out.reserve(64);
    (Arg(out, args), ...);
    if (out.size() >= 2) out.resize(out.size() - 2);
    return out;
}

// Handlers of the members the simulated amplifier does not model yet answer this.
struct SvDefaults {
#define SV_MEMBER(name, dispid, iface, method, ...) \
    template <class... A>                           \
    LONG Do_##name(A&&...) {                        \
        return SV_NOT_SUPPORTED;                    \
    }
#include "outside/svcomm/sv_members.def"
};

class SvCommServer final : public SvDefaults,
                           public ISvConnection,
                           public ISvSystem,
                           public ISvMonitor,
                           public ISvMonitorEX,
                           public ISvAlarm,
                           public ISvDiagnosis,
                           public ISvParameter,
                           public ISvTestRun,
                           public ISvPointTable,
                           public ISvGeneric,
                           public ISvMachineAnalyzer,
                           public ISvDebug,
                           public ISvSimControl {
public:
    SvCommServer()
        : lock_(ServerModule()),
          amp_(SimulatedAmplifier::Instance()),
          session_(amp_, [this](LONG e) { Fire(e); }),
          container_(Unknown()),
          point_(Unknown(), &container_, ISvServerEvents::kIid) {
        container_.Add(&point_);
    }

    IUnknown* Unknown() { return static_cast<ISvConnection*>(this); }

    // ---- IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        IUnknown* itf = nullptr;
        if (riid == IID_IUnknown || riid == ISvConnection::kIid || riid == IID_ISvConnectionOld)
            itf = static_cast<ISvConnection*>(this);
        else if (riid == ISvSystem::kIid || riid == IID_ISvSystemOld)
            itf = static_cast<ISvSystem*>(this);
        else if (riid == ISvMonitor::kIid)
            itf = static_cast<ISvMonitor*>(this);
        else if (riid == ISvMonitorEX::kIid)
            itf = static_cast<ISvMonitorEX*>(this);
        else if (riid == ISvAlarm::kIid)
            itf = static_cast<ISvAlarm*>(this);
        else if (riid == ISvDiagnosis::kIid)
            itf = static_cast<ISvDiagnosis*>(this);
        else if (riid == ISvParameter::kIid || riid == IID_ISvParameter294 || riid == IID_ISvParameter295)
            itf = static_cast<ISvParameter*>(this);
        else if (riid == ISvTestRun::kIid || riid == IID_ISvTestRunOld)
            itf = static_cast<ISvTestRun*>(this);
        else if (riid == ISvPointTable::kIid)
            itf = static_cast<ISvPointTable*>(this);
        else if (riid == ISvGeneric::kIid)
            itf = static_cast<ISvGeneric*>(this);
        else if (riid == ISvMachineAnalyzer::kIid)
            itf = static_cast<ISvMachineAnalyzer*>(this);
        else if (riid == ISvDebug::kIid)
            itf = static_cast<ISvDebug*>(this);
        else if (riid == ISvSimControl::kIid)
            itf = static_cast<ISvSimControl*>(this);
        else if (riid == IID_IConnectionPointContainer)
            itf = &container_;
        if (!itf) return E_NOINTERFACE;
        itf->AddRef();
        *ppv = itf;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) {
            point_.DisconnectAll();
            delete this;
        }
        return n;
    }

    // ---- the outside methods, generated from the member table
#define SV_MEMBER(name, dispid, iface, method, ...)                                                                   \
    HRESULT name(SV_EACH_OUTP(__VA_ARGS__) LONG* plRet) override {                                                    \
        if (!plRet) return E_POINTER;                                                                                 \
        *plRet = 0;                                                                                                   \
        const bool deliver = session_.AnyPending();                                                                   \
        Hold hold(this, deliver);                                                                                     \
        static const int number = SimulatedAmplifier::MemberNumber(#name);                                            \
        const LONG refusal = Enter(#name, number, deliver, [&] { return CallArgs(SV_EACH_NAME(__VA_ARGS__) kEnd); }); \
        if (const HRESULT status = Status(std::string_view(#name, sizeof(#name) - 1)); FAILED(status)) return status; \
        if (refusal) {                                                                                                \
            *plRet = refusal;                                                                                         \
            return S_OK;                                                                                              \
        }                                                                                                             \
        const LONG r = Do_##name(SV_EACH_NAME(__VA_ARGS__) kEnd);                                                     \
        constexpr bool answersAlarm = AnswersAlarm(#iface, #name);                                                    \
        *plRet = answersAlarm ? session_.WithAlarm(r) : r;                                                            \
        return S_OK;                                                                                                  \
    }
#include "outside/svcomm/sv_members.def"

    // ---- array methods and the route records (own argument shapes)
    HRESULT System_GetAmplifierModelCode(LONG* plCode, LONG* plRet) override {
        return Guarded<true>("System_GetAmplifierModelCode", plRet, [&] {
            if (!plCode) return SV_BAD_ARGUMENT;
            return session_.GetAmplifierModelCode(plCode);
        });
    }
    HRESULT MonitorEX_GetDataEX(LONG* plCount, LONG** d, LONG** a1, LONG** a2, LONG** a3, LONG* plRet) override {
        return Guarded("MonitorEX_GetDataEX", plRet, [&] { return monitor_.GetDataEX(plCount, d, a1, a2, a3); });
    }
    HRESULT Parameter_GetDataMT(LONG lCount, LONG lGroup, const LONG* plIndex, SHORT* psData, LONG* plReadSize, LONG,
                                LONG* plRet) override {
        return Guarded<true>("Parameter_GetDataMT", plRet, [&] {
            if (!plReadSize || lCount < 0 || (lCount > 0 && (!plIndex || !psData))) return SV_BAD_ARGUMENT;
            return session_.GetDataMT(lGroup, plIndex, lCount, psData, *plReadSize);
        });
    }
    HRESULT Parameter_SetDataMT(LONG lCount, LONG lType, LONG lGroup, const LONG* plIndex, const SHORT* psData,
                                LONG* plWriteSize, LONG, LONG* plRet) override {
        return Guarded<true>("Parameter_SetDataMT", plRet, [&] {
            if (!plWriteSize || lCount < 0 || (lCount > 0 && (!plIndex || !psData))) return SV_BAD_ARGUMENT;
            return session_.SetDataMT(lType, lGroup, plIndex, psData, lCount, *plWriteSize);
        });
    }
    HRESULT TestRun_ProgramRead(LONG lTop, LONG lSize, LONG* plData, LONG* plRet) override {
        return Guarded<true>("TestRun_ProgramRead", plRet, [&] { return session_.ProgramRead(lTop, lSize, plData); });
    }
    HRESULT TestRun_ProgramWrite(LONG lTop, LONG lSize, const LONG* plData, LONG* plRet) override {
        return Guarded<true>("TestRun_ProgramWrite", plRet, [&] { return session_.ProgramWrite(lTop, lSize, plData); });
    }
    HRESULT Generic_Send(LONG, const BYTE*, LONG* plRet) override {
        return Guarded("Generic_Send", plRet, [] { return SV_NOT_SUPPORTED; });
    }
    HRESULT Generic_Receive(LONG, BYTE*, LONG* plBytesReceive, LONG* plRet) override {
        return Guarded("Generic_Receive", plRet, [&] {
            Put<LONG>(plBytesReceive, 0);
            return SV_NOT_SUPPORTED;
        });
    }
    HRESULT Generic_SendReceive(LONG, const BYTE*, LONG, BYTE*, LONG* plBytesReceive, LONG* plRet) override {
        return Guarded("Generic_SendReceive", plRet, [&] {
            Put<LONG>(plBytesReceive, 0);
            return SV_NOT_SUPPORTED;
        });
    }
    // Older builds hand over the route alone; they retry twice and start no I/O.
    HRESULT SetRouteRecord(const tagSTIECMOPEN* pRecord, LONG* plRet) override {
        return Guarded("SetRouteRecord", plRet, [&] { return TakeRoute(pRecord, 2, 0); });
    }
    HRESULT SetRouteRecord2(const tagSTIECMOPEN* pRecord, LONG lRetry, LONG lStartIO, LONG* plRet) override {
        return Guarded("SetRouteRecord2", plRet, [&] { return TakeRoute(pRecord, lRetry, lStartIO); });
    }

    // ---- ISvSimControl
    HRESULT PlugDevice() override { return amp_.PlugDevice(), S_OK; }
    HRESULT UnplugDevice() override { return amp_.UnplugDevice(), S_OK; }
    HRESULT DropLink() override { return amp_.DropLink(), S_OK; }
    HRESULT RaiseAlarm(LPCOLESTR alarmNo) override {
        if (!alarmNo) return E_POINTER;
        return amp_.ApplyAlarmText(Text(alarmNo)) ? S_OK : E_INVALIDARG;
    }
    HRESULT SetStation(LONG address) override { return amp_.SetStation(address), S_OK; }
    HRESULT DelayCommand(LPCOLESTR member, LONG milliseconds) override {
        if (!member) return E_POINTER;
        amp_.DelayCommand(Text(member), milliseconds);
        return S_OK;
    }
    HRESULT RefuseCommand(LPCOLESTR member, LONG resultCode) override {
        if (!member) return E_POINTER;
        amp_.RefuseCommand(Text(member), resultCode);
        return S_OK;
    }
    HRESULT GetCallCount(LPCOLESTR member, LONG* count) override {
        if (!member || !count) return E_POINTER;
        *count = amp_.CallCount(Text(member));
        return S_OK;
    }
    HRESULT ResetCounts() override { return amp_.ResetCounts(), S_OK; }
    HRESULT SetStateFile(LPCOLESTR path) override {
        amp_.SetStateFile(Text(path));
        return S_OK;
    }
    HRESULT SelectModel(LONG modelType) override { return amp_.SelectModel(modelType) == SV_OK ? S_OK : E_INVALIDARG; }
    HRESULT PumpEvents() override {
        Hold hold(this);
        session_.DeliverPending();
        return S_OK;
    }
    HRESULT AddStation(LONG address) override { return amp_.AddStation(address), S_OK; }
    HRESULT SetSerialPort(LONG port) override { return amp_.SetSerialPort(port), S_OK; }
    HRESULT SetServoOn(LONG on) override { return amp_.SetServoOn(on != 0), S_OK; }
    HRESULT SetInputBits(LONG bits) override { return amp_.SetInputBits(bits), S_OK; }
    HRESULT SetDataResult(LONG group, LONG number, LONG bits) override {
        return amp_.SetDataResult(group, number, bits), S_OK;
    }
    HRESULT SetGroupSize(LONG group, LONG size) override { return amp_.SetGroupSize(group, size), S_OK; }
    HRESULT PokeParameter(LONG group, LONG number, LPCOLESTR value) override {
        if (!value) return E_POINTER;
        return amp_.PokeValue(group, number, Text(value)) == SV_OK ? S_OK : E_INVALIDARG;
    }
    HRESULT SetClock(LONG stepped, double stepMs) override {
        return amp_.Motion().SetClock(stepped != 0, stepMs), S_OK;
    }
    HRESULT AdvanceClock(double ms) override { return amp_.Motion().AdvanceClock(ms), S_OK; }
    HRESULT SetMoveProfile(double distance, double speedRpm, double accelMs, double dwellMs) override {
        return amp_.Motion().SetMove({distance, speedRpm, accelMs, dwellMs}), S_OK;
    }
    HRESULT StartMoveProfile(LONG on) override { return amp_.Motion().StartMove(on != 0), S_OK; }
    HRESULT SetLoadRatio(double ratio) override { return amp_.Motion().SetLoadRatio(ratio), S_OK; }
    HRESULT RestartMotion() override { return amp_.Motion().Restart(), S_OK; }
    HRESULT HoldMonitor(LONG hold) override { return amp_.Motion().HoldMonitor(hold), S_OK; }
    HRESULT ForbidRecording(LONG forbid) override { return amp_.Motion().ForbidRecording(forbid != 0), S_OK; }
    HRESULT GetCallLog(BSTR* log) override {
        if (!log) return E_POINTER;
        std::string text;
        for (const std::string& line : amp_.Motion().CallLog()) text += line + "\n";
        *log = SysAllocString(twr::com::Utf8ToUtf16(text).c_str());
        return *log ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT ClearCallLog() override { return amp_.Motion().ClearCallLog(), S_OK; }
    HRESULT KeepCallLog(LONG on) override { return amp_.Motion().KeepCallLog(on != 0, on == 2), S_OK; }
    HRESULT SetBoardAxisAnswering(LONG axis, LONG on) override {
        if (axis < 1 || axis > 16) return E_INVALIDARG;
        amp_.SetBoardAxisAnswering(static_cast<int>(axis), on != 0);
        return S_OK;
    }
    HRESULT GetOpenLinks(BSTR* links) override {
        if (!links) return E_POINTER;
        std::string text;
        for (const std::string& line : amp_.OpenLinkRecords()) text += line + "\n";
        *links = SysAllocString(twr::com::Utf8ToUtf16(text).c_str());
        return *links ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT SetStationAnswering(LONG station, LONG on) override {
        if (station < 1 || station > 32) return E_INVALIDARG;
        amp_.SetStationAnswering(static_cast<int>(station), on != 0);
        return S_OK;
    }
    HRESULT PokeStationParameter(LONG address, LONG group, LONG number, LPCOLESTR value) override {
        if (!value) return E_POINTER;
        return amp_.PokeStationValue(address, group, number, Text(value)) == SV_OK ? S_OK : E_INVALIDARG;
    }
    HRESULT GetLinkTextFolders(BSTR* folders) override {
        if (!folders) return E_POINTER;
        std::string text;
        for (const std::string& line : amp_.LinkTextFolders()) text += line + "\n";
        *folders = SysAllocString(twr::com::Utf8ToUtf16(text).c_str());
        return *folders ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT UseSystemDescription(LPCOLESTR path) override {
        try {
            const std::string file = Text(path);
            amp_.UseSystem(file.empty() ? SimSystem{} : LoadSystem(file));
            return S_OK;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }
    HRESULT GetProtectedAreaOpen(LONG* open) override {
        if (!open) return E_POINTER;
        *open = amp_.ProtectedAreaOpen() ? 1 : 0;
        return S_OK;
    }
    HRESULT GetStationProtectedAreaOpen(LONG address, LONG* open) override {
        if (!open) return E_POINTER;
        *open = amp_.ProtectedAreaOpen(address) ? 1 : 0;
        return S_OK;
    }
    HRESULT ResetAmplifier() override {
        try {
            amp_.Reset();
            return S_OK;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }
    HRESULT SetHeldValue(LONG index, double value) override {
        return amp_.SetHeldValue(index, value) == SV_OK ? S_OK : E_INVALIDARG;
    }
    HRESULT RaiseAlarmDetail(LPCOLESTR alarmNo, LONG detail) override {
        if (!alarmNo) return E_POINTER;
        return amp_.ApplyAlarmText(Text(alarmNo), detail) ? S_OK : E_INVALIDARG;
    }
    HRESULT SetAlarmWaveTransfer(LONG mode) override {
        if (mode < 0 || mode > 3) return E_INVALIDARG;
        return amp_.SetAlarmWaveTransfer(mode), S_OK;
    }
    HRESULT SetMonitorItemCount(LONG count) override { return amp_.SetMonitorItemCount(count), S_OK; }
    HRESULT SetMonitorSize(LONG size) override { return amp_.SetMonitorSize(size), S_OK; }
    HRESULT SetStationServoOn(LONG address, LONG on) override {
        if (address < 0 || address > 31) return E_INVALIDARG;
        return amp_.SetStationServoOn(address, on != 0), S_OK;
    }
    HRESULT SetStationInputBits(LONG address, LONG bits) override {
        if (address < 0 || address > 31) return E_INVALIDARG;
        return amp_.SetStationInputBits(address, bits), S_OK;
    }
    HRESULT SetStationMoveProfile(LONG address, double distance, double speedRpm, double accelMs,
                                  double dwellMs) override {
        if (address < 0 || address > 31) return E_INVALIDARG;
        return amp_.Motion().SetMove(address, {distance, speedRpm, accelMs, dwellMs}), S_OK;
    }
    HRESULT PowerCycle(LONG address) override { return amp_.PowerCycle(address) ? S_OK : E_INVALIDARG; }
    HRESULT FailCommand(LPCOLESTR member, HRESULT status, LONG skip, LONG count) override {
        if (!member) return E_POINTER;
        amp_.FailCommand(Text(member), status, skip, count);
        return S_OK;
    }
    HRESULT GetSessionCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = amp_.SessionCount();
        return S_OK;
    }
    HRESULT SetAnalogInput(LONG address, LONG input, double volts) override {
        if (address < 0 || address > 31 || input < 0 || input >= SimulatedAmplifier::kAnalogInputs) return E_INVALIDARG;
        return amp_.SetAnalogInput(address, input, volts), S_OK;
    }
    HRESULT SetInputPin(LONG address, LONG direction, LONG index, LONG on) override {
        if (address < 0 || address > 31 || direction != 1) return E_INVALIDARG;
        return amp_.SetInputPin(address, index, on != 0) ? S_OK : E_INVALIDARG;
    }
    HRESULT RemoveMotor(LONG removed) override { return amp_.RemoveMotor(removed != 0), S_OK; }
    HRESULT SetSyncInputs(LONG address, LONG word) override {
        if (address < 0 || address > 31) return E_INVALIDARG;
        return amp_.SetSyncInputs(address, word), S_OK;
    }
    HRESULT SetAbsolutePosition(LONG address, double pulses) override {
        if (address < 0 || address > 31) return E_INVALIDARG;
        return amp_.SetAbsolutePosition(address, pulses), S_OK;
    }
    HRESULT SetStationStrokeEnd(LONG address, LONG on) override {
        if (address < 0 || address > 31) return E_INVALIDARG;
        return amp_.SetStationStrokeEnd(address, on != 0), S_OK;
    }
    HRESULT SetReadyDelay(double ms) override { return amp_.Motion().SetReadyDelay(ms), S_OK; }
    HRESULT SetMachineResonance(double hz, double damping) override {
        return amp_.Motion().SetResonance(hz, damping), S_OK;
    }
    HRESULT SetVibrationTuningTime(double ms) override { return amp_.SetVibrationTuningTime(ms), S_OK; }
    HRESULT SetUnitInputPin(LONG address, LONG unit, LONG index, LONG on) override {
        if (address < 0 || address > 31) return E_INVALIDARG;
        return amp_.SetUnitInputPin(address, unit, index, on != 0) ? S_OK : E_INVALIDARG;
    }
    HRESULT SetFilterTuningTime(double ms) override { return amp_.SetFilterTuningTime(ms), S_OK; }
    HRESULT SetLoadTorque(double newtonMetres) override {
        if (!std::isfinite(newtonMetres)) return E_INVALIDARG;
        return amp_.Motion().SetLoadTorque(newtonMetres), S_OK;
    }

    HRESULT SetGainMeasureFault(LONG fault) override { return amp_.Motion().SetGainMeasureFault(fault), S_OK; }
    HRESULT SetLoadEncoderConnected(LONG connected) override {
        return amp_.Motion().SetLoadEncoderConnected(-1, connected != 0), S_OK;
    }
    HRESULT HoldReadyStatus(LONG hold) override { return amp_.Motion().HoldReadyStatus(hold != 0), S_OK; }
    HRESULT DropTestMode(LONG address) override { return amp_.Motion().DropTestMode(address), S_OK; }
    HRESULT IgnoreNextModeSwitch() override { return amp_.Motion().IgnoreNextModeSwitch(), S_OK; }
    HRESULT GetTestPermission(LONG address, LONG* flag) override {
        if (!flag) return E_POINTER;
        if (address < 0 || address > 31) return E_INVALIDARG;
        *flag = amp_.Motion().TestPermission(address) ? 1 : 0;
        return S_OK;
    }
    HRESULT GetTestMode(LONG address, LONG* mode) override {
        if (!mode) return E_POINTER;
        if (address < 0 || address > 31) return E_INVALIDARG;
        *mode = amp_.Motion().TestMode(address);
        return S_OK;
    }
    HRESULT SetPointCount(LONG count) override { return amp_.Motion().SetPointCount(count), S_OK; }
    HRESULT SetPositionMode(LONG mode) override { return amp_.Motion().SetPositionMode(mode), S_OK; }
    HRESULT SetPointText(LONG point, LONG column, LPCOLESTR text) override {
        return amp_.SetPointText(point, column, Text(text)) == SV_OK ? S_OK : E_INVALIDARG;
    }
    HRESULT SetPointWarning(LONG point, LONG column, LONG bits) override {
        if (bits < 0 || bits > 7) return E_INVALIDARG;
        return amp_.SetPointWarningBits(point, column, bits), S_OK;
    }
    HRESULT HoldWriteStatus(LONG hold) override { return amp_.HoldWriteStatus(hold != 0), S_OK; }
    HRESULT PlaceProgramBlock(LONG count, const LONG* words) override {
        if (!words) return E_POINTER;
        if (count != kProgramBlockWords) return E_INVALIDARG;
        SimulatedAmplifier::ProgramWords block{};
        std::copy(words, words + kProgramBlockWords, block.begin());
        amp_.PlacePrograms(block);
        return S_OK;
    }
    HRESULT SetProgramWord(LONG index, LONG word) override {
        return amp_.SetProgramWord(static_cast<int>(index), word) == SV_OK ? S_OK : E_INVALIDARG;
    }
    HRESULT HoldProgramWord(LONG index, LONG word) override {
        return amp_.HoldProgramWord(static_cast<int>(index), word) == SV_OK ? S_OK : E_INVALIDARG;
    }
    HRESULT HoldAnalyzerState(LONG hold) override { return amp_.Motion().HoldAnalyzer(hold != 0), S_OK; }
    HRESULT GetMemoryByte(LONG address, LONG* value) override {
        if (!value) return E_POINTER;
        const ModelDescription& m = amp_.Model();
        auto b = amp_.Memory().Byte(m.type, amp_.Station(), m.memory, static_cast<std::uint32_t>(address));
        if (!b) return E_INVALIDARG;
        *value = *b;
        return S_OK;
    }
    HRESULT SetMemoryByte(LONG address, LONG value) override {
        const ModelDescription& m = amp_.Model();
        return amp_.Memory().SetByte(m.type, amp_.Station(), m.memory, static_cast<std::uint32_t>(address),
                                     static_cast<std::uint8_t>(value))
                   ? S_OK
                   : E_INVALIDARG;
    }
    HRESULT FailAnalyzerAt(LONG point) override { return amp_.Motion().FailAnalyzerAt(point), S_OK; }
    HRESULT MarkDiagnosisPin(LONG kind, LONG bit, LONG failed) override {
        if ((kind != 1 && kind != 2) || bit < 0 || bit > 31) return E_INVALIDARG;
        return amp_.Motion().MarkDiagnosisPin(kind, static_cast<int>(bit), failed != 0), S_OK;
    }
    HRESULT MarkDiagnosisExtraItem(LONG bad) override { return amp_.Motion().MarkExtraItemBad(bad != 0), S_OK; }
    HRESULT StopSelfDiagnosis() override { return amp_.Motion().StopSelfDiagnosis(), S_OK; }
    HRESULT FitDiagnosisCable(LONG fitted) override { return amp_.Motion().FitDiagnosisCable(fitted != 0), S_OK; }
    HRESULT RefuseCommandAfter(LPCOLESTR member, LONG resultCode, LONG skip) override {
        if (!member) return E_POINTER;
        amp_.RefuseCommand(Text(member), resultCode, skip);
        return S_OK;
    }
    HRESULT KeepOwnValue(LONG group, LONG number, LONG keep) override {
        return amp_.KeepOwnValue(group, number, keep != 0), S_OK;
    }
    HRESULT FitOptionCard(LPCOLESTR card) override {
        amp_.FitOptionCard(card ? std::optional<std::string>(Utf16ToUtf8(card)) : std::nullopt);
        return S_OK;
    }

private:
    ~SvCommServer() = default;

    // A call comes in: events queued for this thread go out (when `deliver`, the queue seen at
    // the entry), the call is logged and counted and the stepped clock moves on. `args` makes the
    // call's argument text for the log.
    template <class MakeArgs>
    LONG Enter(const char* member, int number, bool deliver, MakeArgs&& args) {
        if (deliver) session_.DeliverPending();
        amp_.Motion().OnCall(member, args, session_.Station());
        // Any call reaching a station keeps its test mode on.
        session_.KeepTestAlive();
        return amp_.Enter(member, number);
    }
    LONG Enter(const char* member, bool deliver) {
        return Enter(member, -1, deliver, [] { return std::string(); });
    }
    // The COM status this call of a member answers with (a failure set by FailCommand, else S_OK).
    HRESULT Status(std::string_view member) { return amp_.TakeCommandStatus(member); }

    // Holds a reference to the object for the length of a call, so that a client that releases
    // it from an event delivered inside the call does not free it under the call. Events reach
    // clients inside a call only when the queue seen at its entry goes out, so a call that found
    // the queue empty holds nothing.
    class Hold {
    public:
        explicit Hold(SvCommServer* s, bool hold = true) : s_(hold ? s : nullptr) {
            if (s_) s_->AddRef();
        }
        ~Hold() {
            if (s_) s_->Release();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        SvCommServer* s_;
    };

    template <bool alarm = false, class F>
    HRESULT Guarded(const char* member, LONG* plRet, F body) {
        if (!plRet) return E_POINTER;
        *plRet = 0;
        const bool deliver = session_.AnyPending();
        Hold hold(this, deliver);
        const LONG refusal = Enter(member, deliver);
        if (const HRESULT status = Status(member); FAILED(status)) return status;
        if (refusal) {
            *plRet = refusal;
            return S_OK;
        }
        *plRet = alarm ? session_.WithAlarm(body()) : body();
        return S_OK;
    }

    LONG TakeRoute(const tagSTIECMOPEN* record, LONG retry, LONG startIO) {
        if (!record) return SV_BAD_ARGUMENT;
        RouteSettings r;
        const LONG ints[28] = {record->lNetworkNumber,
                               record->lStationNumber,
                               record->lUnitNumber,
                               record->lConnectUnitNumber,
                               record->lIONumber,
                               record->lCpuType,
                               record->lUnitType,
                               record->lPacketType,
                               record->lProtocolType,
                               record->lPortNumber,
                               record->lBaudRate,
                               record->lDataBits,
                               record->lParity,
                               record->lStopBits,
                               record->lControl,
                               record->lCpuTimeOut,
                               record->lTimeOut,
                               record->lSumCheck,
                               record->lSourceNetworkNumber,
                               record->lSourceStationNumber,
                               record->lDestinationPortNumber,
                               record->lDestinationIONumber,
                               record->lConnectChannelNumber,
                               record->lMultiDropChannelNumber,
                               record->lThroughNetworkType,
                               record->lIntelligentPreferenceBit,
                               record->lDidPropertyBit,
                               record->lDsidPropertyBit};
        std::copy(std::begin(ints), std::end(ints), r.fields.begin());
        r.hostAddress = Text(record->lpcwszHostAddress);  // copied: no pointer into the record is kept
        r.retry = retry;
        r.startIO = startIO;
        return session_.SetRoute(r);
    }

    void Fire(LONG event) {
        Hold hold(this);  // a sink may release the last reference to the source
        point_.ForEachSink([event](IUnknown* sink) { static_cast<ISvServerEvents*>(sink)->DeviceChange(event); });
    }

    // ---- handlers of the modelled members (the others answer SV_NOT_SUPPORTED)
public:
    LONG Do_SetSimpleCom(LONG lPort, LONG lBaudRate, LONG lTimeOut, End) {
        return session_.SetSimpleCom(lPort, lBaudRate, lTimeOut);
    }
    LONG Do_Open(LONG lSystem, LONG lConnectType, End) { return session_.Open(lSystem, lConnectType); }
    LONG Do_Close(End) { return session_.Close(); }
    LONG Do_SetAccess(LONG lAddress, End) { return session_.SetAccess(lAddress); }
    LONG Do_GetAccess(LONG* plAddress, End) {
        LONG a = 0;
        LONG r = session_.GetAccess(a);
        Put(plAddress, a);
        return r;
    }
    LONG Do_SetSimpleUsb(LONG lAddress, LONG lTimeOut, End) { return session_.SetSimpleUsb(lAddress, lTimeOut); }
    LONG Do_RegistEvent(LONG lEventMask, End) { return session_.RegistEvent(lEventMask); }
    LONG Do_UnregistEvent(End) { return session_.UnregistEvent(); }
    LONG Do_SetComProtocol(LONG lPort, LONG lBaudRate, LONG lDataBits, LONG lParity, LONG lStopBits, LONG lTimeOut,
                           End) {
        return session_.SetComProtocol(lPort, lBaudRate, lDataBits, lParity, lStopBits, lTimeOut);
    }
    LONG Do_SetSimpleBoard(LONG lUnit, LONG lHead, LONG lTimeOut, End) {
        return session_.SetSimpleBoard(lUnit, lHead, lTimeOut);
    }
    LONG Do_RegistEvent2(LONG lSystem, LONG lEventMask, End) { return session_.RegistEvent2(lSystem, lEventMask); }
    LONG Do_UnregistEvent2(LONG lSystem, End) { return session_.UnregistEvent2(lSystem); }
    LONG Do_SetTarvixBoard(LONG lUnit, LONG lConnectType, LONG lHostAddress, LONG lPortNumber, LONG lTimeOut, End) {
        return session_.SetTarvixBoard(lUnit, lConnectType, lHostAddress, lPortNumber, lTimeOut);
    }
    LONG Do_RegistEvent3(LONG lEventMask, End) { return session_.RegistEvent3(lEventMask); }
    LONG Do_UnregistEvent3(End) { return session_.UnregistEvent3(); }
    LONG Do_GetUsbDriverVersion(LONG* plVersion, LPOLESTR* pbstrVersion, End) {
        LONG v = 0;
        std::string text;
        LONG r = HandOut(session_.GetUsbDriverVersion(v, text), {{pbstrVersion, &text}});
        Put(plVersion, v);
        return r;
    }
    LONG Do_SetAccessTmp(LONG lAddress, End) { return session_.SetAccessTmp(lAddress); }
    LONG Do_GetAccessTmp(LONG* plAddress, End) {
        LONG a = 0;
        LONG r = session_.GetAccessTmp(a);
        Put(plAddress, a);
        return r;
    }

    LONG Do_System_SetLang(LONG lLangType, End) { return session_.SetLang(lLangType); }
    LONG Do_System_SetAmplifierName(LPCOLESTR bstrName, End) { return session_.SetAmplifierName(Text(bstrName)); }
    LONG Do_System_GetAmplifierName(LPOLESTR* pbstrName, End) {
        std::string t;
        return HandOut(session_.GetAmplifierName(t), {{pbstrName, &t}});
    }
    LONG Do_System_GetAmplifierType(LPOLESTR* pbstrType, End) {
        std::string t;
        return HandOut(session_.GetAmplifierType(t), {{pbstrType, &t}});
    }
    LONG Do_System_GetServoMotorType(LPOLESTR* pbstrType, LPOLESTR* pbstrID, End) {
        std::string t, id;
        return HandOut(session_.GetServoMotorType(t, id), {{pbstrType, &t}, {pbstrID, &id}});
    }
    LONG Do_System_GetOptionCardType(LPOLESTR* pbstrType, End) {
        std::string t;
        return HandOut(session_.GetOptionCardType(t), {{pbstrType, &t}});
    }
    LONG Do_Diagnosis_GetDioSize(LONG lDioType, LONG* plSize, End) {
        return OutValue(plSize, [&](LONG& v) { return session_.GetDioSize(lDioType, v); });
    }
    LONG Do_Diagnosis_GetDioInfo(LONG lDioType, LONG lIndex, LPOLESTR* pbstrName, End) {
        std::string name;
        return HandOut(session_.GetDioInfo(lDioType, lIndex, name), {{pbstrName, &name}});
    }
    LONG Do_Diagnosis_Read(End) { return session_.ReadDio(); }
    LONG Do_Diagnosis_GetDioData(LONG lDioType, LONG lIndex, LONG* pvbDioData, End) {
        return OutValue(pvbDioData, [&](LONG& v) { return session_.GetDioData(lDioType, lIndex, v); });
    }
    LONG Do_TestRun_AmpDiagStart(End) { return session_.AmpDiagStart(); }
    LONG Do_TestRun_GetAmpDiagState(LONG* plState, End) {
        return OutValue(plState, [&](LONG& v) { return session_.GetAmpDiagState(v); });
    }
    LONG Do_TestRun_GetAmpDiagResult(LONG lType, LONG* plData, End) {
        return OutValue(plData, [&](LONG& v) { return session_.GetAmpDiagResult(lType, v); });
    }
    LONG Do_Diagnosis_GetDioSize2(LONG lExtUnit, LONG lDioType, LONG* plSize, End) {
        LONG size = 0;
        LONG r = session_.GetDioSize2(lExtUnit, lDioType, size);
        if (r >= 0) Put(plSize, size);
        return r;
    }
    LONG Do_Diagnosis_Read2(LONG lExtUnit, End) { return session_.ReadDio2(lExtUnit); }
    LONG Do_Diagnosis_GetDioData2(LONG lExtUnit, LONG lDioType, LONG lIndex, LONG* pvbDioData, End) {
        return OutValue(pvbDioData, [&](LONG& v) { return session_.GetDioData2(lExtUnit, lDioType, lIndex, v); });
    }
    LONG Do_Diagnosis_GetDioInfo2(LONG lExtUnit, LONG lDioType, LONG lIndex, LPOLESTR* pbstrName, End) {
        std::string name;
        return HandOut(session_.GetDioInfo2(lExtUnit, lDioType, lIndex, name), {{pbstrName, &name}});
    }
    LONG Do_Parameter_GetDeviceFuncSize(LONG lSignal, LONG* plSize, End) {
        LONG size = 0;
        LONG r = session_.GetDeviceFuncSize(lSignal, size);
        if (r >= 0) Put(plSize, size);
        return r;
    }
    LONG Do_System_SetLangEX(LPCOLESTR bstrFolderName, End) { return session_.SetLangEX(Text(bstrFolderName)); }
    LONG Do_System_GetAmplifierInfo(LONG* plInfo, End) {
        LONG info = 0;
        LONG r = session_.GetAmplifierInfo(info);
        if (r >= 0) Put(plInfo, info);
        return r;
    }
    LONG Do_System_GetPrintedBoardType(LPOLESTR* pbstrType, End) {
        std::string t;
        return HandOut(session_.GetPrintedBoardType(t), {{pbstrType, &t}});
    }
    LONG Do_System_GetENCVersion(LPOLESTR* pbstrVersion, End) {
        std::string t;
        return HandOut(session_.GetENCVersion(t), {{pbstrVersion, &t}});
    }

    LONG Do_Alarm_GetAlarm(LONG lAlarmType, LPOLESTR* no, LPOLESTR* name, LPOLESTR* msg, End) {
        std::string a, b, c;
        return HandOut(session_.GetAlarm(lAlarmType, a, b, c), {{no, &a}, {name, &b}, {msg, &c}});
    }
    LONG Do_Alarm_GetHistorySize(SHORT* psSize, End) {
        SHORT n = 0;
        LONG r = session_.GetHistorySize(n);
        Put(psSize, n);
        return r;
    }
    LONG Do_Alarm_GetAlarmHistory(LONG lIndex, LPOLESTR* no, LPOLESTR* name, LPOLESTR* msg, LPOLESTR* time, End) {
        std::string a, b, c, d;
        return HandOut(session_.GetAlarmHistory(lIndex, a, b, c, d, nullptr),
                       {{no, &a}, {name, &b}, {msg, &c}, {time, &d}});
    }
    LONG Do_Alarm_GetAlarmHistory2(LONG lIndex, LPOLESTR* no, LPOLESTR* name, LPOLESTR* msg, LPOLESTR* time,
                                   LPOLESTR* detail, End) {
        std::string a, b, c, d, e;
        return HandOut(session_.GetAlarmHistory(lIndex, a, b, c, d, &e),
                       {{no, &a}, {name, &b}, {msg, &c}, {time, &d}, {detail, &e}});
    }
    LONG Do_Alarm_ClearAlarm(End) { return session_.ClearAlarm(); }
    LONG Do_Alarm_ClearHistory(End) { return session_.ClearHistory(); }
    LONG Do_Alarm_GetPreAlmMonitorDataSize(LONG* plSize, End) {
        LONG n = 0;
        const LONG r = session_.PreAlarmSize(n);
        if (r >= 0) Put(plSize, n);
        return r;
    }
    LONG Do_Alarm_PreRead(LONG lDataType, LONG lTop, LONG lSize, End) {
        return session_.ReadPreAlarm(lDataType, lTop, lSize);
    }
    LONG Do_Alarm_GetPreData(LONG lDataType, LONG lIndex, LPOLESTR* pbstrData1, LPOLESTR* pbstrData2, End) {
        std::string value, no;
        return HandOut(session_.PreAlarmData(lDataType, lIndex, value, no), {{pbstrData1, &value}, {pbstrData2, &no}});
    }

    LONG Do_TestRun_GetSON(LONG* pvbSignal, End) {
        LONG on = 0;
        LONG r = session_.GetServoOn(on);
        if (r >= 0) Put(pvbSignal, on);
        return r;
    }
    LONG Do_TestRun_GetDIO(LONG lType, LONG* plData, End) {
        LONG data = 0;
        LONG r = session_.GetDIO(lType, data);
        if (r >= 0) Put(plData, data);
        return r;
    }
    // One value out of a read of the test family.
    template <class Read>
    LONG OutValue(LONG* out, Read read) {
        LONG value = 0;
        const LONG r = read(value);
        if (r >= 0) Put(out, value);
        return r;
    }
    LONG Do_TestRun_GetCurrentMode(LONG* plMode, End) {
        return OutValue(plMode, [&](LONG& v) { return session_.GetCurrentMode(v); });
    }
    LONG Do_TestRun_GetCurrentMode2(LONG* plMode, LONG* pvbFlag, End) {
        LONG mode = 0, flag = 0;
        const LONG r = session_.GetCurrentMode2(mode, flag);
        if (r >= 0) {
            Put(plMode, mode);
            Put(pvbFlag, flag);
        }
        return r;
    }
    LONG Do_TestRun_SelectRunMode(LONG lMode, End) { return session_.SelectRunMode(lMode); }
    LONG Do_TestRun_SetPermission(LONG lMode, LONG vbPermission, End) {
        return session_.SetPermission(lMode, vbPermission != 0);
    }
    LONG Do_TestRun_GetSONON(LONG* pvbFlag, End) {
        return OutValue(pvbFlag, [&](LONG& v) { return session_.GetSONON(v); });
    }
    LONG Do_TestRun_GetMaxSpeed(LONG* plMaxSpeed, End) {
        return OutValue(plMaxSpeed, [&](LONG& v) { return session_.GetMaxSpeed(v); });
    }
    LONG Do_TestRun_GetMaxTC(LONG* plMaxTc, End) {
        return OutValue(plMaxTc, [&](LONG& v) { return session_.GetMaxTC(v); });
    }
    LONG Do_TestRun_Refresh(End) {
        const LONG r = session_.Refresh();
        if (r >= 0) amp_.Motion().NoteRefresh(session_.Station());
        return r;
    }
    LONG Do_TestRun_SetDI(LONG lData, End) { return session_.SetDI(lData); }
    LONG Do_TestRun_GetDOSize(LONG* plSize, End) {
        return OutValue(plSize, [&](LONG& v) { return session_.ForcedOutputCount(0, v); });
    }
    LONG Do_TestRun_SetDO(LONG lIndex, LONG vbFlag, End) { return session_.SetForcedOutput(0, lIndex, vbFlag != 0); }
    LONG Do_TestRun_GetDO(LONG lIndex, LONG* pvbFlag, End) {
        return OutValue(pvbFlag, [&](LONG& v) { return session_.GetForcedOutput(0, lIndex, v); });
    }
    LONG Do_TestRun_GetDOSize2(LONG lExtUnit, LONG* plSize, End) {
        return OutValue(plSize, [&](LONG& v) { return session_.ForcedOutputCount(lExtUnit, v); });
    }
    LONG Do_TestRun_SetDO2(LONG lExtUnit, LONG lIndex, LONG vbFlag, End) {
        return session_.SetForcedOutput(lExtUnit, lIndex, vbFlag != 0);
    }
    LONG Do_TestRun_GetDO2(LONG lExtUnit, LONG lIndex, LONG* pvbFlag, End) {
        return OutValue(pvbFlag, [&](LONG& v) { return session_.GetForcedOutput(lExtUnit, lIndex, v); });
    }
    LONG Do_TestRun_SetSpeed(LONG lSpeed, End) { return session_.SetSpeed(lSpeed); }
    LONG Do_TestRun_SetTC(LONG lTc, End) { return session_.SetTC(lTc); }
    LONG Do_TestRun_GetPositionMode(LONG* plMode, End) {
        return OutValue(plMode, [&](LONG& v) { return session_.GetPositionMode(v); });
    }
    LONG Do_PointTable_GetBlockSize(LONG lType, LONG* plSize, End) {
        return OutValue(plSize, [&](LONG& v) { return session_.GetBlockSize(lType, v); });
    }
    LONG Do_PointTable_Read(LONG lType, End) { return session_.PointRead(lType); }
    LONG Do_PointTable_Read2(LONG lType, LONG lTop, LONG lSize, End) { return session_.PointRead2(lType, lTop, lSize); }
    LONG Do_PointTable_GetBlockData(LONG lType, LONG lIndex, LPOLESTR* pbstrData, End) {
        std::string t;
        return HandOut(session_.PointGetBlockData(lType, lIndex, t), {{pbstrData, &t}});
    }
    LONG Do_PointTable_SetBlockData(LONG lType, LONG lIndex, LPCOLESTR bstrData, End) {
        return session_.PointSetBlockData(lType, lIndex, Text(bstrData));
    }
    LONG Do_PointTable_Write(End) { return session_.PointWrite(); }

    // The sampling monitor (monitor_face.h); the EX forms are the USB link's.
    LONG Do_Monitor_SetData(LONG c, LONG ch, LONG k, End) { return monitor_.SetData(c, ch, k); }
    LONG Do_MonitorEX_SetDataEX(LONG c, LONG ch, LONG k, End) { return monitor_.SetData(c, ch, k); }
    LONG Do_Monitor_GetSize(LONG* p, End) { return monitor_.GetSize(p); }
    LONG Do_Monitor_SetTime(LONG t, End) { return monitor_.SetTime(t); }
    LONG Do_MonitorEX_SetSizeEX(LONG n, End) { return monitor_.SetSizeEX(n); }
    LONG Do_MonitorEX_SetSamplingTimeEX(LONG t, End) { return monitor_.SetSamplingTimeEX(t); }
    LONG Do_Monitor_SetDigitalTrigger(LONG s, LONG src, LONG c, LONG p, End) {
        return monitor_.SetDigitalTrigger(s, src, c, p);
    }
    LONG Do_MonitorEX_SetDigitalTriggerEX(LONG s, LONG src, LONG c, LONG p, End) {
        return monitor_.SetDigitalTrigger(s, src, c, p);
    }
    LONG Do_Monitor_SetAnalogTrigger(LONG s, LONG src, LONG c, LONG p, LPCOLESTR l, End) {
        return monitor_.SetAnalogTrigger(s, src, c, p, l);
    }
    LONG Do_MonitorEX_SetAnalogTriggerEX(LONG s, LONG src, LONG c, LONG p, LPCOLESTR l, End) {
        return monitor_.SetAnalogTrigger(s, src, c, p, l);
    }
    LONG Do_Monitor_Start(End) { return monitor_.Start(false); }
    LONG Do_MonitorEX_ReadEX(End) { return monitor_.Start(true); }
    LONG Do_Monitor_Stop(End) { return monitor_.Stop(); }
    LONG Do_MonitorEX_CancelEX(End) { return monitor_.Stop(); }
    LONG Do_Monitor_GetState(LONG* p, End) { return monitor_.GetState(p); }
    LONG Do_MonitorEX_GetStateEX(LONG* p, End) { return monitor_.GetState(p); }
    // Type 0 is the status display's snapshot; the others the sampling monitor's.
    LONG Do_Monitor_Read(LONG t, LONG top, LONG n, End) {
        return t == 0 ? session_.ReadStatus(top, n) : monitor_.Read(t, top, n);
    }
    LONG Do_Monitor_GetMonitorData(LONG lIndex, LPOLESTR* pbstrData, End) {
        std::string t;
        return HandOut(session_.StatusData(lIndex, t), {{pbstrData, &t}});
    }
    LONG Do_Monitor_MonitorDataClear(LONG lIndex, End) { return session_.ClearStatusData(lIndex); }
    LONG Do_Monitor_GetData(LONG i, LONG* d1, LONG* d2, LONG* d3, LONG* d4, LONG* a1, LONG* a2, End) {
        return monitor_.GetData(i, d1, d2, d3, d4, a1, a2, nullptr);
    }
    LONG Do_Monitor_GetData2(LONG i, LONG* d1, LONG* d2, LONG* d3, LONG* d4, LONG* a1, LONG* a2, LONG* a3, End) {
        return monitor_.GetData(i, d1, d2, d3, d4, a1, a2, a3);
    }
    LONG Do_Monitor_ChangeData(LONG c, LONG raw, VARIANT* v, End) { return monitor_.ChangeData(c, raw, v); }
    LONG Do_Monitor_GetAnalogDataSize(LONG* p, End) { return monitor_.GetAnalogDataSize(p); }
    LONG Do_Monitor_GetAnalogDataCode(LONG i, LONG* p, End) { return monitor_.GetAnalogDataCode(i, p); }

    // The machine analyzer (analyzer_face.h).
    LONG Do_MachineAnalyzer_Start(End) { return analyzer_.Start(); }
    LONG Do_MachineAnalyzer_SetTorque(SHORT v, End) { return analyzer_.SetTorque(v); }
    LONG Do_MachineAnalyzer_SetStrokeLimit(SHORT v, End) { return analyzer_.SetStrokeLimit(v); }
    LONG Do_MachineAnalyzer_SetMCycle(SHORT v, End) { return analyzer_.SetMCycle(v); }
    LONG Do_MachineAnalyzer_SetAxisDirection(LONG v, End) { return analyzer_.SetAxisDirection(v); }
    LONG Do_MachineAnalyzer_SetFilterTimeConst(SHORT v, End) { return analyzer_.SetFilterTimeConst(v); }
    LONG Do_MachineAnalyzer_SelectData(LONG ch1, LONG ch2, End) { return analyzer_.SelectData(ch1, ch2); }
    LONG Do_MachineAnalyzer_GetMacAnaState(LONG* p, End) { return analyzer_.GetState(p); }
    LONG Do_MachineAnalyzer_GetRatingTorque(LONG* p, End) { return analyzer_.GetRatingTorque(p); }
    LONG Do_MachineAnalyzer_GetInertia(LONG* p, End) { return analyzer_.GetInertia(p); }
    LONG Do_MachineAnalyzer_GetMacAnaData(LONG i, SHORT* c, SHORT* s, End) { return analyzer_.GetData(i, c, s); }

    LONG Do_Diagnosis_GetRotReasonSize(LONG* plSize, End) {
        return OutValue(plSize, [&](LONG& v) { return session_.GetRotReasonSize(v); });
    }
    LONG Do_Diagnosis_GetRotReason(LONG lIndex, LPOLESTR* pbstrReason, End) {
        std::string t;
        return HandOut(session_.GetRotReason(lIndex, t), {{pbstrReason, &t}});
    }
    LONG Do_Diagnosis_GetFullClosedData(LONG lIndex, LONG* pvbData, End) {
        return OutValue(pvbData, [&](LONG& v) { return session_.GetFullClosedData(lIndex, v); });
    }
    LONG Do_Diagnosis_GetData(LONG lIndex, LPOLESTR* pbstrData, End) {
        std::string t;
        return HandOut(session_.GetDiagnosisData(lIndex, t), {{pbstrData, &t}});
    }

    LONG Do_Parameter_GetInfo2(LONG, LONG lGroup, LONG lIndex, LONG* plValType, LPOLESTR* symbol, LPOLESTR* name,
                               LPOLESTR* init, LPOLESTR* unit, LPOLESTR* min, LPOLESTR* max, End) {
        return Info(lGroup, lIndex, plValType, symbol, name, init, unit, min, max);
    }
    LONG Do_Parameter_GetInfo3(LONG lGroup, LONG lIndex, LONG* plValType, LPOLESTR* symbol, LPOLESTR* name,
                               LPOLESTR* init, LPOLESTR* unit, LPOLESTR* min, LPOLESTR* max, End) {
        return Info(lGroup, lIndex, plValType, symbol, name, init, unit, min, max);
    }
    LONG Do_Monitor_GetMonitorDataSize(LONG* plSize, End) {
        LONG size = 0;
        LONG r = session_.GetMonitorDataSize(size);
        Put(plSize, size);
        return r;
    }
    LONG Do_Parameter_GetSize2(LONG lDataType, LONG lGroup, LONG* plSize, End) {
        LONG size = 0;
        LONG r = session_.GetSize2(lDataType, lGroup, size);
        Put(plSize, size);
        return r;
    }
    LONG Do_Parameter_Read2(LONG lDataType, LONG lGroup, LONG lTop, LONG lSize, End) {
        return session_.Read2(lDataType, lGroup, lTop, lSize);
    }
    LONG Do_Parameter_GetData2(LONG lDataType, LONG lGroup, LONG lIndex, LONG* plValType, LPOLESTR* pbstrData, End) {
        LONG type = 0;
        std::string t;
        LONG r = HandOut(session_.GetData2(lDataType, lGroup, lIndex, type, t), {{pbstrData, &t}});
        if (r >= 0) Put(plValType, type);
        return r;
    }
    LONG Do_Parameter_Write2(LONG lGroup, End) { return session_.Write2(lGroup); }
    LONG Do_Parameter_SetData2(LONG lGroup, LONG lIndex, LPCOLESTR bstrData, End) {
        return session_.SetData2(lGroup, lIndex, Text(bstrData));
    }
    LONG Do_Parameter_Write3(LONG lGroup, End) { return session_.Write2(lGroup); }
    LONG Do_Parameter_SetData3(LONG lGroup, LONG lIndex, LPCOLESTR bstrData, LONG, End) {
        return session_.SetData2(lGroup, lIndex, Text(bstrData));
    }
    LONG Do_Parameter_SetGroupCheck(LONG vbFlag, End) { return session_.SetGroupCheck(vbFlag != 0); }

    LONG Do_Debug_DataRead(LONG lMode, LONG lAddress, LONG* plData, End) {
        if (LONG r = session_.Ready(); r < 0) return r;
        const ModelDescription& m = session_.Model();
        const LONG station = session_.Station();
        const MachineState state = amp_.Motion().State(station);
        LONG value = 0;
        const LONG r =
            amp_.Memory().Read(m.type, station, m.memory, lMode, static_cast<std::uint32_t>(lAddress), value, &state);
        if (r >= 0) Put(plData, value);
        return r;
    }
    LONG Do_Debug_DataWrite(LONG lMode, LONG lAddress, LONG lData, End) {
        if (LONG r = session_.Ready(); r < 0) return r;
        const ModelDescription& m = session_.Model();
        return amp_.Memory().Write(m.type, session_.Station(), m.memory, lMode, static_cast<std::uint32_t>(lAddress),
                                   lData);
    }
    LONG Do_Generic_CommandData(LPCOLESTR cmd, LPCOLESTR dataNo, LONG inSize, LPCOLESTR send, LONG outSize,
                                LPOLESTR* receive, End) {
        return RawCommand(cmd, dataNo, inSize, send, outSize, receive, false);
    }
    LONG Do_Generic_CommandDataUsb(LPCOLESTR cmd, LPCOLESTR dataNo, LONG inSize, LPCOLESTR send, LONG outSize,
                                   LPOLESTR* receive, End) {
        return RawCommand(cmd, dataNo, inSize, send, outSize, receive, true);
    }

private:
    LONG RawCommand(LPCOLESTR cmd, LPCOLESTR dataNo, LONG inSize, LPCOLESTR send, LONG outSize, LPOLESTR* receive,
                    bool usbMember) {
        std::string reply;
        const std::string sendText = Text(send);
        if (LONG refused = amp_.RawFrameRefusal(Text(cmd), Text(dataNo)); refused != SV_OK) return refused;
        if (LONG r = 0; monitor_.Command(Text(cmd), Text(dataNo), inSize, sendText, outSize, usbMember, reply, r))
            return HandOut(r, {{receive, &reply}});
        if (LONG r = 0; !usbMember && analyzer_.Command(Text(cmd), Text(dataNo), inSize, sendText, outSize, reply, r))
            return HandOut(r, {{receive, &reply}});
        if (LONG r = session_.Ready(); r >= 0 && !usbMember) {
            if (amp_.AlarmWaveCommand(session_.Station(), session_.Model(), Text(cmd), Text(dataNo), inSize, sendText,
                                      outSize, reply, r))
                return HandOut(r, {{receive, &reply}});
        }
        return HandOut(session_.CommandData(Text(cmd), Text(dataNo), inSize, sendText, outSize, reply),
                       {{receive, &reply}});
    }
    LONG Info(LONG group, LONG index, LONG* plValType, LPOLESTR* symbol, LPOLESTR* name, LPOLESTR* init, LPOLESTR* unit,
              LPOLESTR* min, LPOLESTR* max) {
        LinkSession::ParameterInfo info;
        LONG r = HandOut(session_.GetInfo3(group, index, info), {{symbol, &info.symbol},
                                                                 {name, &info.name},
                                                                 {init, &info.init},
                                                                 {unit, &info.unit},
                                                                 {min, &info.min},
                                                                 {max, &info.max}});
        if (r >= 0) Put(plValType, info.valType);
        return r;
    }

    twr::com::ModuleLock lock_;
    std::atomic<ULONG> refs_{0};
    SimulatedAmplifier& amp_;
    LinkSession session_;
    MonitorFace monitor_{amp_, session_};
    AnalyzerFace analyzer_{amp_, session_};
    twr::com::ConnectionPointContainer container_;
    twr::com::ConnectionPoint point_;
};

}  // namespace

twr::com::Module& ServerModule() {
    static twr::com::Module module;
    return module;
}

const twr::com::TypeLibDesc& ServerTypeLib() {
    static const twr::com::InterfaceDesc events =
        twr::com::InterfaceBuilder("ISvServerEvents", ISvServerEvents::kIid, twr::com::InterfaceKind::Dual,
                                   "ISvServerEvents Interface")
            .Method("DeviceChange", 1, &ISvServerEvents::DeviceChange, "[in] long lEvent")
            .Build();
    static const twr::com::TypeLibDesc lib = [] {
        twr::com::TypeLibDesc d;
        d.name = "SVCOMMLib";
        d.libid = LIBID_SvCommServer;
        d.majorVersion = 1;
        d.minorVersion = 0;
        d.doc = "SvComm Type Library";
        d.interfaces = {&events};
        d.coclasses = {
            {"SvCommServer", CLSID_SvCommServer, "SvCommServer Class", ISvConnection::kIid, ISvServerEvents::kIid}};
        d.module = &ServerModule();
        return d;
    }();
    return lib;
}

HRESULT CreateSvCommServer(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    SvCommServer* server = nullptr;
    try {
        server = new SvCommServer();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const ModelError&) {
        return E_FAIL;  // the model descriptions could not be read
    }
    IUnknown* unk = server->Unknown();
    unk->AddRef();
    HRESULT hr = unk->QueryInterface(riid, ppv);
    unk->Release();
    return hr;
}

}  // namespace twr::svcomm
