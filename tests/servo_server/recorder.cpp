/*
 * Stands in for the servo communication server as an in-process COM server: the server methods
 * write a line to a text log and answer with preset values instead of driving an amplifier. One
 * mutex-guarded state, shared by all objects of the library, holds the preset results, the log,
 * the refused interface name and the live objects. The exported Recorder functions set and read
 * that state, while the Dll functions register the class ids and create objects through a class
 * factory. A server method takes a snapshot of the settings, logs its arguments, fills its outputs
 * and returns, so settings must be made before the call they are meant to affect.
 */
#include "tests/servo_server/recorder.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "outside/svcomm/sv_interfaces.h"
#include "platform/com/connection_point.h"
#include "platform/com/server.h"

namespace {

// The initial values here are repeated in RecorderReset, so a changed default has to be changed in
// both places. The mutex is not recursive: code that holds it must not call Log or Settings, which
// lock it again.
struct State {
    std::mutex mutex;
    HRESULT hr = S_OK;
    LONG ret = 3;
    LONG truth = 1;
    LONG count = 0;
    std::string log;
    // Backs the pointer that RecorderLog hands out, so that later calls can append to the log
    // without moving the text a test is reading.
    std::string logCopy;
    std::string refuse;
    // The elaborated name declares Recorder here, ahead of its definition further down. The set
    // does not own the objects: the constructor enters them and the last Release takes them out.
    std::set<class Recorder*> live;
};

// The local static is built on first use, so the state exists no matter which exported function or
// object asks for it first.
State& S() {
    static State s;
    return s;
}

using twr::com::MakeGuid;
// Interface ids of older builds. QueryInterface answers them with the same interface pointers as
// the current ids.
constexpr IID kConnectionOld = MakeGuid("{F2BEF919-358B-408B-A6AA-E524C46B43B8}");
constexpr IID kSystemOld = MakeGuid("{E2229BF1-245B-4875-9264-D9AAFC39AB22}");
constexpr IID kParameter294 = MakeGuid("{048F370B-32CB-4A2E-8F89-9BB351DCBE73}");
constexpr IID kParameter295 = MakeGuid("{C708EB93-62E7-48C1-9151-36056BEBBF04}");
constexpr IID kTestRunOld = MakeGuid("{5A9C8729-C1CB-4F5A-96D4-77308C58C761}");
// The server classes of the current and the older builds.
const CLSID kClasses[] = {twr::svcomm::CLSID_SvCommServer, MakeGuid("{3AC1963C-802E-45E3-8F37-AADDA609D98D}"),
                          MakeGuid("{9D4930A9-3FB2-49E7-B869-D331C0D7E587}"),
                          MakeGuid("{37A3904F-019E-4273-A123-6EBF4EA90651}")};

twr::com::Module& RecorderModule() {
    static twr::com::Module m;
    return m;
}

// The guard word that opens or closes the amplifier's protected area is never kept in the log:
// the data of a raw command "85" with data number "01" or "02" is recorded as "****".
std::string WithoutGuardWord(const std::string& line) {
    // The opening parenthesis is part of the name, so the first entry does not also match the USB
    // call, whose name begins with the same letters.
    for (const char* member : {"Generic_CommandData(", "Generic_CommandDataUsb("}) {
        const std::string head = member;
        for (const char* dataNo : {"01", "02"}) {
            const std::string prefix = head + "\"85\",\"" + dataNo + "\",";
            if (line.rfind(prefix, 0) != 0) continue;
            // prefix, in size, the data text, out size, receive pointer
            const auto sizeEnd = line.find(',', prefix.size());
            // The search starts behind the opening quote of the data. In
            // Generic_CommandData("85","01",4,"ABCD",0,*) sizeEnd is the comma after 4 and dataEnd
            // the quote after ABCD, which gives Generic_CommandData("85","01",4,"****",0,*).
            const auto dataEnd = sizeEnd == std::string::npos ? sizeEnd : line.find("\",", sizeEnd + 2);
            // A null data argument is logged as null without quotes; there is no text to replace,
            // so the line stays as it is.
            if (dataEnd == std::string::npos || line.compare(sizeEnd + 1, 1, "\"") != 0) return line;
            return line.substr(0, sizeEnd + 1) + "\"****\"" + line.substr(dataEnd + 1);
        }
    }
    return line;
}

// Appends one line per call. The replacement happens before the text is stored, so RecorderLog
// needs no filter of its own.
void Log(const std::string& line) {
    std::lock_guard lock(S().mutex);
    S().log += WithoutGuardWord(line) + "\n";
}

// Returns a UTF-16 copy with its terminating zero, allocated with CoTaskMemAlloc because it
// crosses the COM boundary: the receiver frees it with CoTaskMemFree.
LPOLESTR TaskString(const std::string& text) {
    std::u16string w = twr::com::Utf8ToUtf16(text);
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    std::memcpy(p, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    return p;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? "," : "") + parts[i];
    return s;
}

// Formats an array as one log argument, separated by blanks so that it stays apart from the commas
// between arguments: 1, 2, 3 becomes [1 2 3], and a count of zero gives []. The cast prints BYTE
// elements as numbers through the same overload as LONG and SHORT.
template <class T>
std::string List(const T* values, LONG n) {
    std::string s = "[";
    for (LONG i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(static_cast<long long>(values[i]));
    return s + "]";
}

// Recording of each argument kind.
#define SV_REC_A(k, n) SV_REC_##k(n) SV_NEXT_##k(SV_REC_B)
// A and B take turns along the sequence of (kind, name) pairs because the preprocessor does not
// expand a macro again inside its own expansion. The END pair added by SV_EACH_REC stops the walk.
// A new argument kind needs both an SV_REC_ and an SV_FILL_ macro.
#define SV_REC_B(k, n) SV_REC_##k(n) SV_NEXT_##k(SV_REC_A)
#define SV_EACH_REC(seq) SV_REC_A seq (END, )
#define SV_REC_END(n)
// The trailing comma belongs to the expansion: the pieces become the elements of the braced list
// given to Join, where a comma after the last element is allowed.
#define SV_REC_L(n) std::to_string(n),
#define SV_REC_S(n) std::to_string(n),
#define SV_REC_VB(n) std::to_string(n),
#define SV_REC_VBNZ(n) std::to_string(n),
#define SV_REC_BSTR(n) (n ? '"' + twr::com::Utf16ToUtf8(n) + '"' : std::string("null")),
// Output pointers are logged only as present or null, since their addresses differ from run to run
// and could not be compared with an expected log.
#define SV_REC_PL(n) std::string(n ? "*" : "null"),
#define SV_REC_PS(n) std::string(n ? "*" : "null"),
#define SV_REC_PVB(n) std::string(n ? "*" : "null"),
#define SV_REC_PBSTR(n) std::string(n ? "*" : "null"),
#define SV_REC_PV(n) std::string(n && n->vt == VT_EMPTY ? "*empty" : "*"),

// Outputs written by each kind.
#define SV_FILL_A(k, n) SV_FILL_##k(n) SV_NEXT_##k(SV_FILL_B)
#define SV_FILL_B(k, n) SV_FILL_##k(n) SV_NEXT_##k(SV_FILL_A)
#define SV_EACH_FILL(seq) SV_FILL_A seq (END, )
#define SV_FILL_END(n)
#define SV_FILL_L(n)
#define SV_FILL_S(n)
#define SV_FILL_VB(n)
#define SV_FILL_VBNZ(n)
#define SV_FILL_BSTR(n)
// The fill macros use hr and truth, the local names that SV_MEMBER binds from the settings, so
// they work only inside such a body. Fixed, differing numbers let a test tell a LONG output from a
// SHORT one.
#define SV_FILL_PL(n) *n = 7;
#define SV_FILL_PS(n) *n = 5;
#define SV_FILL_PVB(n) *n = truth;
// The text is the parameter's own name, which shows whether each string reached the right output.
// It is allocated only on S_OK; with another result the caller's pointer is left untouched, unlike
// the numeric outputs, which are written regardless.
#define SV_FILL_PBSTR(n) \
    if (hr == S_OK) *n = TaskString(#n);
#define SV_FILL_PV(n) \
    n->vt = VT_I4;    \
    n->lVal = 42;

// One object implements all the interfaces, with one reference count shared between them. It is
// created by CreateRecorder and ends in Release.
class Recorder final : public ISvConnection,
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
                       public ISvDebug {
public:
    // Members are built in declaration order: the module lock first, then the container, then the
    // connection point that refers to the container. Being in the live set makes the object
    // visible to RecorderFireEvent and the counting functions.
    Recorder() : lock_(RecorderModule()), container_(Unknown()), point_(Unknown(), &container_, ISvServerEvents::kIid) {
        container_.Add(&point_);
        std::lock_guard lock(S().mutex);
        S().live.insert(this);
    }
    // ISvConnection is the chosen path to IUnknown, since the class inherits it many times over
    // and a direct cast would be ambiguous. QueryInterface returns the same pointer for
    // IID_IUnknown, as COM identity requires.
    IUnknown* Unknown() { return static_cast<ISvConnection*>(this); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        std::string refuse;
        {
            // The name is copied so that the lock is not held during the lookup and the AddRef
            // below.
            std::lock_guard lock(S().mutex);
            refuse = S().refuse;
        }
        struct Entry {
            const IID& iid;
            const char* name;
            IUnknown* itf;
        };
        const Entry entries[] = {
            {IID_IUnknown, "IUnknown", static_cast<ISvConnection*>(this)},
            {ISvConnection::kIid, "ISvConnection", static_cast<ISvConnection*>(this)},
            {ISvSystem::kIid, "ISvSystem", static_cast<ISvSystem*>(this)},
            {ISvMonitor::kIid, "ISvMonitor", static_cast<ISvMonitor*>(this)},
            {ISvMonitorEX::kIid, "ISvMonitorEX", static_cast<ISvMonitorEX*>(this)},
            {ISvAlarm::kIid, "ISvAlarm", static_cast<ISvAlarm*>(this)},
            {ISvDiagnosis::kIid, "ISvDiagnosis", static_cast<ISvDiagnosis*>(this)},
            {ISvParameter::kIid, "ISvParameter", static_cast<ISvParameter*>(this)},
            {ISvTestRun::kIid, "ISvTestRun", static_cast<ISvTestRun*>(this)},
            {ISvPointTable::kIid, "ISvPointTable", static_cast<ISvPointTable*>(this)},
            {ISvGeneric::kIid, "ISvGeneric", static_cast<ISvGeneric*>(this)},
            {ISvMachineAnalyzer::kIid, "ISvMachineAnalyzer", static_cast<ISvMachineAnalyzer*>(this)},
            {ISvDebug::kIid, "ISvDebug", static_cast<ISvDebug*>(this)},
            // the older builds' interfaces, whose method lists begin with the current ones
            {kConnectionOld, "ISvConnection", static_cast<ISvConnection*>(this)},
            {kSystemOld, "ISvSystem", static_cast<ISvSystem*>(this)},
            {kParameter294, "ISvParameter", static_cast<ISvParameter*>(this)},
            {kParameter295, "ISvParameter", static_cast<ISvParameter*>(this)},
            {kTestRunOld, "ISvTestRun", static_cast<ISvTestRun*>(this)},
            {IID_IConnectionPointContainer, "IConnectionPointContainer", &container_},
        };
        for (const Entry& e : entries) {
            if (riid != e.iid) continue;
            // The refusal goes by name, not by id: refusing "ISvParameter" also turns away the two
            // older parameter ids, which carry the same name in the table. The output pointer is
            // already null at this point.
            if (refuse == e.name) return E_NOINTERFACE;
            // The reference for the caller is taken through the pointer that is returned, before
            // it is handed out.
            e.itf->AddRef();
            *ppv = e.itf;
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) {
            // The sinks are dropped while the object is still whole. It then leaves the live set
            // before it is deleted, so that the set does not keep a pointer to a destroyed object,
            // and the inner block gives up the lock before the delete.
            point_.DisconnectAll();
            {
                std::lock_guard lock(S().mutex);
                S().live.erase(this);
            }
            delete this;
        }
        return n;
    }

    // Delivers the event in one of two ways: as a direct DeviceChange call on the sink's
    // interface, or through IDispatch with the number as a single positional VT_I4 argument. Such
    // a VARIANT owns nothing and needs no clearing.
    void Fire(LONG event, bool throughInvoke) {
        if (!throughInvoke) {
            point_.ForEachSink([event](IUnknown* sink) { static_cast<ISvServerEvents*>(sink)->DeviceChange(event); });
            return;
        }
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = event;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        point_.FireInvoke(1, &params);
    }
    size_t Sinks() const { return point_.SinkCount(); }

// Generates one method for each entry of the included member list. The call is logged before the
// outputs are filled, because the log notes whether a VARIANT came in empty and the fill
// overwrites its type. The result code is written even when hr is a failure.
#define SV_MEMBER(name, dispid, iface, method, ...)                              \
    HRESULT name(SV_EACH_OUTP(__VA_ARGS__) LONG* plRet) override {               \
        auto [hr, ret, truth, count] = Settings();                               \
        (void)count;                                                             \
        (void)truth;                                                             \
        Log(std::string(#name) + "(" + Join({SV_EACH_REC(__VA_ARGS__)}) + ")"); \
        SV_EACH_FILL(__VA_ARGS__)                                                \
        *plRet = ret;                                                            \
        return hr;                                                               \
    }
#include "outside/svcomm/sv_members.def"

    // This method and those below are written by hand because their arrays, buffers and records do
    // not fit the single-value argument kinds of the macros.
    HRESULT System_GetAmplifierModelCode(LONG* plCode, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("System_GetAmplifierModelCode()");
        // The caller must provide room for 32 values; they receive 100 to 131.
        for (int i = 0; i < 32; ++i) plCode[i] = 100 + i;
        *plRet = ret;
        return hr;
    }
    HRESULT MonitorEX_GetDataEX(LONG* plCount, LONG** d, LONG** a1, LONG** a2, LONG** a3, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("MonitorEX_GetDataEX()");
        *plCount = count;
        LONG** bufs[4] = {d, a1, a2, a3};
        // Without S_OK or with a count of zero the four buffer pointers are not written, though
        // the count and the result code are.
        if (hr == S_OK && count > 0)
            for (int b = 0; b < 4; ++b) {
                *bufs[b] = static_cast<LONG*>(CoTaskMemAlloc(sizeof(LONG) * static_cast<size_t>(count)));
                // The hundreds digit names the buffer as long as count is at most 100: element 5
                // of a2 (b = 2) is 205, so swapped channels show up at once. Each buffer comes
                // from CoTaskMemAlloc and passes to the caller.
                for (LONG i = 0; i < count; ++i) (*bufs[b])[i] = b * 100 + i;
            }
        *plRet = ret;
        return hr;
    }
    HRESULT Parameter_GetDataMT(LONG n, LONG group, const LONG* idx, SHORT* data, LONG* plReadSize, LONG wait,
                                LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        // The incoming read size has to be logged here, since it is replaced by the preset count
        // further down.
        Log("Parameter_GetDataMT(" + std::to_string(n) + "," + std::to_string(group) + "," + List(idx, n) + "," +
            std::to_string(*plReadSize) + "," + std::to_string(wait) + ")");
        // Each value is twice its index, so index 8 reads 16. All n elements are filled whatever
        // count is reported.
        for (LONG i = 0; i < n; ++i) data[i] = static_cast<SHORT>(idx[i] * 2);
        *plReadSize = count;
        *plRet = ret;
        return hr;
    }
    HRESULT Parameter_SetDataMT(LONG n, LONG type, LONG group, const LONG* idx, const SHORT* data, LONG* plWriteSize,
                                LONG wait, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("Parameter_SetDataMT(" + std::to_string(n) + "," + std::to_string(type) + "," + std::to_string(group) +
            "," + List(idx, n) + "," + List(data, n) + "," + std::to_string(wait) + ")");
        *plWriteSize = n;
        *plRet = ret;
        return hr;
    }
    HRESULT TestRun_ProgramRead(LONG top, LONG n, LONG* data, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("TestRun_ProgramRead(" + std::to_string(top) + "," + std::to_string(n) + ")");
        // The values continue from the start address: top 10 with n 3 gives 10, 11, 12, which lets
        // a test check that blocks read separately are joined in order.
        for (LONG i = 0; i < n; ++i) data[i] = top + i;
        *plRet = ret;
        return hr;
    }
    HRESULT TestRun_ProgramWrite(LONG top, LONG n, const LONG* data, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("TestRun_ProgramWrite(" + std::to_string(top) + "," + List(data, n) + ")");
        *plRet = ret;
        return hr;
    }
    HRESULT Generic_Send(LONG n, const BYTE* data, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("Generic_Send(" + List(data, n) + ")");
        *plRet = ret;
        return hr;
    }
    HRESULT Generic_Receive(LONG n, BYTE* data, LONG* plBytes, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("Generic_Receive(" + std::to_string(n) + ")");
        // The bytes count up from 1 and wrap to 0 at the 256th. The reported length is the preset
        // count, not n, so a test can imitate an answer shorter than the buffer.
        for (LONG i = 0; i < n; ++i) data[i] = static_cast<BYTE>(i + 1);
        *plBytes = count;
        *plRet = ret;
        return hr;
    }
    HRESULT Generic_SendReceive(LONG ns, const BYTE* send, LONG nr, BYTE* receive, LONG* plBytes,
                                LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("Generic_SendReceive(" + List(send, ns) + "," + std::to_string(nr) + ")");
        for (LONG i = 0; i < nr; ++i) receive[i] = static_cast<BYTE>(i + 1);
        *plBytes = count;
        *plRet = ret;
        return hr;
    }
    HRESULT SetRouteRecord(const tagSTIECMOPEN* r, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("SetRouteRecord(" + Record(r) + ")");
        *plRet = ret;
        return hr;
    }
    HRESULT SetRouteRecord2(const tagSTIECMOPEN* r, LONG retry, LONG startIO, LONG* plRet) override {
        auto [hr, ret, truth, count] = Settings();
        Log("SetRouteRecord2(" + Record(r) + "," + std::to_string(retry) + "," + std::to_string(startIO) + ")");
        *plRet = ret;
        return hr;
    }

private:
    // Private, so that an object can only end through Release and cannot be placed on the stack.
    ~Recorder() = default;

    struct Snapshot {
        HRESULT hr;
        LONG ret;
        LONG truth;
        LONG count;
    };
    // Reads the four values under one lock, so a call never mixes old and new settings. The lock
    // is free again on return, which the Log call that follows depends on.
    static Snapshot Settings() {
        std::lock_guard lock(S().mutex);
        return {S().hr, S().ret, S().truth, S().count};
    }
    // The record's 28 numbers in order with the host address in its place.
    static std::string Record(const tagSTIECMOPEN* r) {
        // Walks the record as two runs of consecutive LONG members, 15 before the host address and
        // 13 from lCpuTimeOut on. Both counts and both starting members depend on the layout of
        // tagSTIECMOPEN and must follow any change to it.
        const LONG* base = &r->lNetworkNumber;
        std::string s;
        for (int i = 0; i < 15; ++i) s += std::to_string(base[i]) + " ";
        s += r->lpcwszHostAddress ? '"' + twr::com::Utf16ToUtf8(r->lpcwszHostAddress) + '"' : std::string("null");
        const LONG* rest = &r->lCpuTimeOut;
        for (int i = 0; i < 13; ++i) s += " " + std::to_string(rest[i]);
        return s;
    }

    twr::com::ModuleLock lock_;
    std::atomic<ULONG> refs_{0};
    twr::com::ConnectionPointContainer container_;
    twr::com::ConnectionPoint point_;
};

HRESULT CreateRecorder(IUnknown* outer, REFIID riid, void** ppv) {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* r = new Recorder();
    // The count starts at 0, so a temporary reference keeps the object alive during the query. If
    // the interface is refused, the Release below brings the count back to 0 and destroys the
    // object; on success the caller's reference remains.
    r->Unknown()->AddRef();
    HRESULT hr = r->QueryInterface(riid, ppv);
    r->Unknown()->Release();
    return hr;
}

}  // namespace

extern "C" {

// Restores the defaults and empties the log, but leaves the live set alone: objects that a test
// still holds go on being counted and keep receiving fired events.
void RecorderReset() {
    std::lock_guard lock(S().mutex);
    S().hr = S_OK;
    S().ret = 3;
    S().truth = 1;
    S().count = 0;
    S().log.clear();
    S().refuse.clear();
}

void RecorderSetResult(HRESULT hr, LONG resultCode, LONG truthValue) {
    std::lock_guard lock(S().mutex);
    S().hr = hr;
    S().ret = resultCode;
    S().truth = truthValue;
}

void RecorderSetCount(LONG count) {
    std::lock_guard lock(S().mutex);
    S().count = count;
}

// The returned text is a snapshot that stays valid until the next RecorderLog call replaces the
// copy. Calls logged in between do not appear in it.
const char* RecorderLog() {
    std::lock_guard lock(S().mutex);
    S().logCopy = S().log;
    return S().logCopy.c_str();
}

// Holds one name at a time; a new call replaces the earlier one. It affects later queries only,
// and interfaces already handed out keep working.
void RecorderRefuseInterface(const char* name) {
    std::lock_guard lock(S().mutex);
    S().refuse = name ? name : "";
}

// An object counts from its construction until its last reference is released, so a number above
// the expected one points to a reference still held.
int RecorderLiveObjects() {
    std::lock_guard lock(S().mutex);
    return static_cast<int>(S().live.size());
}

int RecorderConnectedSinks() {
    std::lock_guard lock(S().mutex);
    size_t n = 0;
    for (Recorder* r : S().live) n += r->Sinks();
    return static_cast<int>(n);
}

void RecorderFireEvent(LONG event, int throughInvoke) {
    std::vector<Recorder*> targets;
    {
        // The list is copied so that the sinks run without the lock: a handler that calls back
        // into a recorder reaches Log, which would otherwise wait for this very thread.
        std::lock_guard lock(S().mutex);
        targets.assign(S().live.begin(), S().live.end());
    }
    for (Recorder* r : targets) r->Fire(event, throughInvoke != 0);
}

// All the class ids lead to the same factory, so a client that asks for an older server class gets
// the same recorder.
HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    for (const CLSID& c : kClasses)
        if (rclsid == c) return twr::com::ClassFactory::Create(RecorderModule(), &CreateRecorder, riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() { return S_FALSE; }  // the test keeps talking to its state

// Registers the recorder in place of the servo communication server.
HRESULT DllRegisterServer() {
    for (const CLSID& c : kClasses) {
        twr::com::ClassRegistration r;
        r.clsid = c;
        r.description = "Recording servo communication server";
        // The path is found from the address of this function, so the registry names the library
        // that contains the recorder and not the program that loaded it. The first failure ends
        // the loop and is returned.
        HRESULT hr =
            twr::com::RegisterServerClass(r, twr::com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT DllUnregisterServer() {
    for (const CLSID& c : kClasses) {
        twr::com::ClassRegistration r;
        r.clsid = c;
        twr::com::UnregisterServerClass(r);
    }
    return S_OK;
}
}
