// Forwarding of every member to a recording outside server: argument conversion by kind, the
// pointer rule, outside failures, text-copy failures, arrays, route settings and Open, creation
// and teardown.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "outside/svcomm/sv_interfaces.h"
#include "servo_server/disp_ts_sv_communication.h"
#include "servo_server/forwarding.h"
#include "tests/servo_server/recorder.h"
#include "tests/servo_server/server_fixture.h"

using namespace twr;
using com::Bstr;
using com::ComPtr;

namespace {

constexpr LONG kNullPointer = static_cast<LONG>(0x80A0010A);
constexpr LONG kShape = static_cast<LONG>(0x80A00105);

enum class Kind { L, S, VB, VBNZ, BSTR, PL, PS, PVB, PBSTR, PV };

struct ArgInfo {
    Kind kind;
    const char* name;
};

// The values one call passes, chosen from the argument names so that the order in which the
// generated call evaluates them does not matter.
struct Call {
    VARIANT_BOOL truthIn = VARIANT_TRUE;
    std::string nullName;  // this argument is passed as a null pointer
    std::map<std::string, LONG> longs;
    std::map<std::string, SHORT> shorts;
    std::map<std::string, VARIANT_BOOL> truths;
    std::map<std::string, BSTR> texts;
    std::map<std::string, VARIANT> variants;
    std::vector<BSTR> inTexts;

    static LONG ValueOf(const char* name) {
        LONG v = 0;
        for (const char* p = name; *p; ++p) v = (v * 31 + *p) % 100000;
        return v;
    }
    LONG L(const char* n) { return ValueOf(n); }
    SHORT S(const char* n) { return static_cast<SHORT>(ValueOf(n) % 30000); }
    VARIANT_BOOL VB(const char*) { return truthIn; }
    BSTR Text(const char* n) {
        if (nullName == n) return nullptr;
        inTexts.push_back(SysAllocString(com::Utf8ToUtf16(std::string("v:") + n).c_str()));
        return inTexts.back();
    }
    LONG* PL(const char* n) { return nullName == n ? nullptr : &(longs[n] = 99); }
    SHORT* PS(const char* n) { return nullName == n ? nullptr : &(shorts[n] = 99); }
    VARIANT_BOOL* PVB(const char* n) { return nullName == n ? nullptr : &(truths[n] = VARIANT_TRUE); }
    BSTR* PBSTR(const char* n) {
        if (nullName == n) return nullptr;
        return &(texts[n] = SysAllocString(u"old"));
    }
    VARIANT* PV(const char* n) {
        if (nullName == n) return nullptr;
        VARIANT& v = variants[n];
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = 5;
        return &v;
    }
    ~Call() {
        for (BSTR b : inTexts) SysFreeString(b);
        for (auto& [n, b] : texts) SysFreeString(b);
        for (auto& [n, v] : variants) VariantClear(&v);
    }
};

#define SV_TARG_A(k, n) SV_TARG_##k(n) SV_NEXT_##k(SV_TARG_B)
#define SV_TARG_B(k, n) SV_TARG_##k(n) SV_NEXT_##k(SV_TARG_A)
#define SV_EACH_TARG(seq) SV_TARG_A seq (END, )
#define SV_TARG_END(n)
#define SV_TARG_L(n) c.L(#n),
#define SV_TARG_S(n) c.S(#n),
#define SV_TARG_VB(n) c.VB(#n),
#define SV_TARG_VBNZ(n) c.VB(#n),
#define SV_TARG_BSTR(n) c.Text(#n),
#define SV_TARG_PL(n) c.PL(#n),
#define SV_TARG_PS(n) c.PS(#n),
#define SV_TARG_PVB(n) c.PVB(#n),
#define SV_TARG_PBSTR(n) c.PBSTR(#n),
#define SV_TARG_PV(n) c.PV(#n),

#define SV_INFO_A(k, n) SV_INFO_##k(n) SV_NEXT_##k(SV_INFO_B)
#define SV_INFO_B(k, n) SV_INFO_##k(n) SV_NEXT_##k(SV_INFO_A)
#define SV_EACH_INFO(seq) SV_INFO_A seq (END, )
#define SV_INFO_END(n)
#define SV_INFO_L(n) ArgInfo{Kind::L, #n},
#define SV_INFO_S(n) ArgInfo{Kind::S, #n},
#define SV_INFO_VB(n) ArgInfo{Kind::VB, #n},
#define SV_INFO_VBNZ(n) ArgInfo{Kind::VBNZ, #n},
#define SV_INFO_BSTR(n) ArgInfo{Kind::BSTR, #n},
#define SV_INFO_PL(n) ArgInfo{Kind::PL, #n},
#define SV_INFO_PS(n) ArgInfo{Kind::PS, #n},
#define SV_INFO_PVB(n) ArgInfo{Kind::PVB, #n},
#define SV_INFO_PBSTR(n) ArgInfo{Kind::PBSTR, #n},
#define SV_INFO_PV(n) ArgInfo{Kind::PV, #n},

struct Member {
    const char* name;
    const char* family;
    std::vector<ArgInfo> args;
    HRESULT (*call)(IDispTsSvCommunication* d, Call& c, LONG* plRet);
};

const std::vector<Member>& Members() {
    static const std::vector<Member> members = {
#define SV_MEMBER(name, dispid, iface, method, ...)                                              \
    Member{#name, #iface, {SV_EACH_INFO(__VA_ARGS__)}, [](IDispTsSvCommunication* d, [[maybe_unused]] Call& c, LONG* plRet) { \
               return d->name(SV_EACH_TARG(__VA_ARGS__) plRet);                                  \
           }},
#define SV_CUSTOM(name, dispid, iface, method, ...)
#include "outside/svcomm/sv_members.def"
    };
    return members;
}

// Text-copy failure code by outside interface.
LONG CopyFailCode(const std::string& family) {
    static const std::map<std::string, LONG> codes = {
        {"Connection", static_cast<LONG>(0x80010009)}, {"System", static_cast<LONG>(0x80030009)},
        {"Monitor", static_cast<LONG>(0x80040009)},    {"Alarm", static_cast<LONG>(0x80050009)},
        {"Diagnosis", static_cast<LONG>(0x80060009)},  {"Parameter", static_cast<LONG>(0x80070009)},
        {"TestRun", static_cast<LONG>(0x80080009)},    {"PointTable", static_cast<LONG>(0x80090009)},
        {"Generic", static_cast<LONG>(0x800A0009)}};
    return codes.at(family);
}

// The line the recorder should log for a call with these arguments.
std::string ExpectedLine(const Member& m, VARIANT_BOOL truthIn) {
    std::string s = std::string(m.name) + "(";
    bool first = true;
    for (const ArgInfo& a : m.args) {
        s += first ? "" : ",";
        first = false;
        switch (a.kind) {
            case Kind::L: s += std::to_string(Call::ValueOf(a.name)); break;
            case Kind::S: s += std::to_string(Call::ValueOf(a.name) % 30000); break;
            case Kind::VB: s += truthIn == VARIANT_TRUE ? "1" : "0"; break;
            case Kind::VBNZ: s += truthIn != 0 ? "1" : "0"; break;
            case Kind::BSTR: s += std::string("\"v:") + a.name + "\""; break;
            case Kind::PV: s += "*empty"; break;
            default: s += "*"; break;
        }
    }
    return s + ")\n";
}

bool IsPointer(Kind k) { return k != Kind::L && k != Kind::S && k != Kind::VB && k != Kind::VBNZ; }

class ForwardingTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(Register("SvCommServer"), S_OK);  // its type library describes the event sink
        ASSERT_EQ(Register("SvRecorder"), S_OK);    // then takes the server's place
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        reset_ = Entry<void()>("SvRecorder", "RecorderReset");
        setResult_ = Entry<void(HRESULT, LONG, LONG)>("SvRecorder", "RecorderSetResult");
        setCount_ = Entry<void(LONG)>("SvRecorder", "RecorderSetCount");
        log_ = Entry<const char*()>("SvRecorder", "RecorderLog");
        refuse_ = Entry<void(const char*)>("SvRecorder", "RecorderRefuseInterface");
        live_ = Entry<int()>("SvRecorder", "RecorderLiveObjects");
        sinks_ = Entry<int()>("SvRecorder", "RecorderConnectedSinks");
        fire_ = Entry<void(LONG, int)>("SvRecorder", "RecorderFireEvent");
        reset_();
    }
    void TearDown() override {
        servo::TextCopyHook() = &servo::CopyText;
        ServerFixture::TearDown();
    }

    static ComPtr<IDispTsSvCommunication> Create(const servo::BuildIdentity& build = servo::Build297) {
        ComPtr<IDispTsSvCommunication> server;
        EXPECT_EQ(CoCreateInstance(build.clsid, nullptr, CLSCTX_INPROC_SERVER, build.iid, server.OutVoid()), S_OK);
        return server;
    }
    void (*reset_)();
    void (*setResult_)(HRESULT, LONG, LONG);
    void (*setCount_)(LONG);
    const char* (*log_)();
    void (*refuse_)(const char*);
    int (*live_)();
    int (*sinks_)();
    void (*fire_)(LONG, int);
};

TEST_F(ForwardingTest, EveryMemberConvertsItsArgumentsAndOutputs) {
    auto server = Create();
    ASSERT_TRUE(server);
    // A truth value of -1 goes over as 1; 1 (not -1) as 0 except where any nonzero counts.
    // A truth output of exactly 1 comes back as true, anything else as false.
    for (auto [truthIn, truthOut] : {std::pair<VARIANT_BOOL, LONG>{VARIANT_TRUE, 1}, {1, 2}}) {
        setResult_(S_OK, 3, truthOut);
        for (const Member& m : Members()) {
            SCOPED_TRACE(m.name);
            size_t mark = std::string(log_()).size();
            Call c;
            c.truthIn = truthIn;
            LONG ret = -1;
            ASSERT_EQ(m.call(server.Get(), c, &ret), S_OK);
            EXPECT_EQ(ret, 3);
            EXPECT_EQ(std::string(log_()).substr(mark), ExpectedLine(m, truthIn));
            for (auto& [n, v] : c.longs) EXPECT_EQ(v, 7) << n;
            for (auto& [n, v] : c.shorts) EXPECT_EQ(v, 5) << n;
            for (auto& [n, v] : c.truths) EXPECT_EQ(v, truthOut == 1 ? VARIANT_TRUE : VARIANT_FALSE) << n;
            for (auto& [n, v] : c.texts) EXPECT_EQ(com::BstrToUtf8(v), n) << n;
            for (auto& [n, v] : c.variants) EXPECT_TRUE(v.vt == VT_I4 && v.lVal == 42) << n;
        }
    }
}

TEST_F(ForwardingTest, NullPointersAreRefusedBeforeTheOutsideCall) {
    auto server = Create();
    for (const Member& m : Members()) {
        SCOPED_TRACE(m.name);
        size_t mark = std::string(log_()).size();
        Call none;
        EXPECT_EQ(m.call(server.Get(), none, nullptr), E_POINTER);
        for (const ArgInfo& a : m.args) {
            if (!IsPointer(a.kind)) continue;
            Call c;
            c.nullName = a.name;
            LONG ret = -1;
            EXPECT_EQ(m.call(server.Get(), c, &ret), E_POINTER) << a.name;
            EXPECT_EQ(ret, kNullPointer) << a.name;
            for (auto& [n, v] : c.longs) EXPECT_EQ(v, 0) << n;  // outputs start cleared
            for (auto& [n, v] : c.texts) EXPECT_EQ(com::BstrToUtf8(v), "old") << n;
        }
        EXPECT_EQ(std::string(log_()).substr(mark), "");
    }
}

TEST_F(ForwardingTest, OutsideFailurePassesThroughAndLeavesTextsAlone) {
    auto server = Create();
    setResult_(E_FAIL, -5, 1);
    for (const Member& m : Members()) {
        SCOPED_TRACE(m.name);
        Call c;
        LONG ret = 0;
        EXPECT_EQ(m.call(server.Get(), c, &ret), E_FAIL);
        EXPECT_EQ(ret, -5);
        for (auto& [n, v] : c.texts) EXPECT_EQ(com::BstrToUtf8(v), "old") << n;
        for (auto& [n, v] : c.truths) EXPECT_EQ(v, VARIANT_FALSE) << n;
        for (auto& [n, v] : c.longs) EXPECT_EQ(v, 7) << n;  // what the server wrote stays
    }
}

TEST_F(ForwardingTest, FailedTextCopyGivesTheFamilyCodeAndDeliversTheOthers) {
    // The class made here in the test (so its copy routine can be made to fail); its outside
    // server still comes through the registry.
    ComPtr<IDispTsSvCommunication> server;
    ASSERT_EQ(servo::CreateDispTsSvCommunication(servo::Build297, nullptr, IDispTsSvCommunication::kIid,
                                                 server.OutVoid()),
              S_OK);
    static int copies;
    servo::TextCopyHook() = [](BSTR* target, const OLECHAR* source) {
        return ++copies == 1 ? false : servo::CopyText(target, source);
    };
    for (const Member& m : Members()) {
        std::vector<const char*> textOuts;
        for (const ArgInfo& a : m.args)
            if (a.kind == Kind::PBSTR) textOuts.push_back(a.name);
        if (textOuts.empty()) continue;
        SCOPED_TRACE(m.name);
        copies = 0;
        Call c;
        LONG ret = 0;
        EXPECT_EQ(m.call(server.Get(), c, &ret), S_FALSE);
        EXPECT_EQ(ret, CopyFailCode(m.family));
        EXPECT_EQ(com::BstrToUtf8(c.texts[textOuts[0]]), "old");
        for (size_t i = 1; i < textOuts.size(); ++i) EXPECT_EQ(com::BstrToUtf8(c.texts[textOuts[i]]), textOuts[i]);
    }
}

// ---- arrays

struct Array {
    SAFEARRAY* psa = nullptr;
    Array() = default;
    Array(VARTYPE vt, LONG lower, ULONG count) { psa = SafeArrayCreateVector(vt, lower, count); }
    ~Array() { SafeArrayDestroy(psa); }
    template <class T>
    T At(LONG i) {
        T v{};
        SafeArrayGetElement(psa, &i, &v);
        return v;
    }
    template <class T>
    void Set(LONG i, T v) {
        SafeArrayPutElement(psa, &i, &v);
    }
};

TEST_F(ForwardingTest, ModelCodeArrayNeedsThirtyTwoElementsFromZero) {
    auto server = Create();
    struct Case { VARTYPE vt; LONG lower; ULONG count; HRESULT hr; LONG ret; };
    const Case cases[] = {
        {VT_I4, 0, 31, S_FALSE, kShape}, {VT_I4, 1, 40, S_FALSE, kShape}, {VT_I2, 0, 40, S_FALSE, kShape},
        {VT_I4, 0, 40, S_OK, 3},
    };
    for (const Case& c : cases) {
        Array a(c.vt, c.lower, c.count);
        for (LONG i = 0; i < static_cast<LONG>(c.count); ++i) a.Set<LONG>(i + c.lower, -1);
        LONG ret = 0;
        EXPECT_EQ(server->System_GetAmplifierModelCode(&a.psa, &ret), c.hr);
        EXPECT_EQ(ret, c.ret);
        if (c.hr == S_OK) {
            EXPECT_EQ(a.At<LONG>(0), 100);
            EXPECT_EQ(a.At<LONG>(31), 131);
            EXPECT_EQ(a.At<LONG>(32), -1);  // beyond the 32 words: untouched
        }
    }
    SAFEARRAY* none = nullptr;
    LONG ret = 0;
    EXPECT_EQ(server->System_GetAmplifierModelCode(&none, &ret), S_FALSE);
    EXPECT_EQ(ret, kShape);
    EXPECT_EQ(server->System_GetAmplifierModelCode(nullptr, &ret), E_POINTER);
    EXPECT_EQ(ret, kNullPointer);
}

TEST_F(ForwardingTest, MultiTransferCopiesAtMostTheArrayLength) {
    auto server = Create();
    Array index(VT_I4, 0, 3), data(VT_I2, 0, 3);
    const LONG numbers[] = {5, 2, 9};
    for (LONG i = 0; i < 3; ++i) index.Set<LONG>(i, numbers[i]);
    setCount_(5);  // the server claims more values than the array holds
    LONG readSize = 0, ret = 0;
    size_t mark = std::string(log_()).size();
    ASSERT_EQ(server->Parameter_GetDataMT(1, &index.psa, &data.psa, &readSize, 125, &ret), S_OK);
    EXPECT_EQ(std::string(log_()).substr(mark), "Parameter_GetDataMT(3,1,[5 2 9],0,125)\n");
    EXPECT_EQ(readSize, 5);
    EXPECT_EQ(data.At<SHORT>(0), 10);
    EXPECT_EQ(data.At<SHORT>(2), 18);

    Array shortData(VT_I2, 0, 2), lowerOne(VT_I4, 1, 3);
    EXPECT_EQ(server->Parameter_GetDataMT(1, &index.psa, &shortData.psa, &readSize, 125, &ret), S_FALSE);
    EXPECT_EQ(ret, kShape);
    EXPECT_EQ(server->Parameter_SetDataMT(1, 1, &lowerOne.psa, &data.psa, &readSize, 125, &ret), S_FALSE);
    EXPECT_EQ(ret, kShape);
    mark = std::string(log_()).size();
    ASSERT_EQ(server->Parameter_SetDataMT(1, 1, &index.psa, &data.psa, &readSize, 125, &ret), S_OK);
    EXPECT_EQ(std::string(log_()).substr(mark), "Parameter_SetDataMT(3,1,1,[5 2 9],[10 4 18],125)\n");

    Array bytes(VT_UI1, 0, 4);
    setCount_(10);
    ASSERT_EQ(server->Generic_Receive(&bytes.psa, &readSize, &ret), S_OK);
    EXPECT_EQ(bytes.At<BYTE>(3), 4);
}

TEST_F(ForwardingTest, SampledDataReplacesTheArrays) {
    auto server = Create();
    Array digital(VT_I4, 0, 2), a1, a2(VT_I4, 1, 9), a3(VT_I4, 0, 1);
    digital.Set<LONG>(0, 77);
    LONG ret = 0;
    setCount_(0);
    ASSERT_EQ(server->MonitorEX_GetDataEX(&digital.psa, &a1.psa, &a2.psa, &a3.psa, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(digital.At<LONG>(0), 77);  // count 0: untouched
    EXPECT_EQ(a1.psa, nullptr);

    setCount_(3);
    setResult_(S_OK, -9, 1);
    ASSERT_EQ(server->MonitorEX_GetDataEX(&digital.psa, &a1.psa, &a2.psa, &a3.psa, &ret), S_OK);
    EXPECT_EQ(ret, -9);  // the server's failure is not hidden by a good copy
    for (Array* a : {&digital, &a1, &a2, &a3}) {
        LONG lower = -1, upper = -1;
        ASSERT_NE(a->psa, nullptr);
        SafeArrayGetLBound(a->psa, 1, &lower);
        SafeArrayGetUBound(a->psa, 1, &upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, 2);
    }
    EXPECT_EQ(a2.At<LONG>(1), 201);

    setResult_(S_OK, 0, 1);
    ASSERT_EQ(SafeArrayLock(a1.psa), S_OK);  // a locked array cannot be replaced
    EXPECT_EQ(server->MonitorEX_GetDataEX(&digital.psa, &a1.psa, &a2.psa, &a3.psa, &ret), S_FALSE);
    EXPECT_EQ(ret, kShape);
    SafeArrayUnlock(a1.psa);
}

// ---- route settings and Open

std::string ZeroRecord(const char* host = "null") {
    std::string s;
    for (int i = 0; i < 15; ++i) s += "0 ";
    s += host;
    for (int i = 0; i < 13; ++i) s += " 0";
    return s;
}

TEST_F(ForwardingTest, OpenHandsTheRouteRecordOverForRouteTypes) {
    auto server = Create();
    LONG ret = 0;
    size_t mark = std::string(log_()).size();
    ASSERT_EQ(server->Open(1, 4, &ret), S_OK);
    EXPECT_EQ(std::string(log_()).substr(mark),
              "SetRouteRecord2(" + ZeroRecord() + ",2,0)\nOpen(1,4)\n");

    Bstr empty("");
    ASSERT_EQ(server->put_HostAddress(empty.Get()), S_OK);
    ASSERT_EQ(server->put_Retry(5), S_OK);
    ASSERT_EQ(server->put_StartIO(1), S_OK);
    ASSERT_EQ(server->put_DsidPropertyBit(29), S_OK);
    ASSERT_EQ(server->put_NetworkNumber(1), S_OK);
    Bstr host("10.0.0.2");
    // SetTarvixCpu with the values 1..29 in record order (the 16th is the host address).
    ASSERT_EQ(server->SetTarvixCpu(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, host.Get(), 17, 18, 19, 20,
                                   21, 22, 23, 24, 25, 26, 27, 28, 29, &ret),
              S_OK);
    mark = std::string(log_()).size();
    ASSERT_EQ(server->Open(1, 6, &ret), S_OK);
    EXPECT_EQ(std::string(log_()).substr(mark),
              "SetRouteRecord2(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 \"10.0.0.2\" 17 18 19 20 21 22 23 24 25 26 27 28 "
              "29,2,1)\nOpen(1,6)\n");  // Retry back to 2, StartIO kept

    ASSERT_EQ(server->SetSeamlessProtocol(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, empty.Get(), 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 4, &ret),
              S_OK);
    EXPECT_EQ(server->SetTarvixCpu(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, nullptr, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                                   9, 9, 9, 9, &ret),
              E_POINTER);
    EXPECT_EQ(ret, kNullPointer);
    mark = std::string(log_()).size();
    ASSERT_EQ(server->Close(&ret), S_OK);
    ASSERT_EQ(server->Open(1, 4, &ret), S_OK);
    ASSERT_EQ(server->Open(1, 5, &ret), S_OK);
    EXPECT_EQ(std::string(log_()).substr(mark),
              "Close()\nSetRouteRecord2(" + ZeroRecord() + ",0,4)\nOpen(1,4)\nOpen(1,5)\n");
}

TEST_F(ForwardingTest, RefusedRouteIsNotOpened) {
    auto server = Create();
    LONG ret = 0;
    setResult_(S_OK, -7, 1);  // the route record is refused through the result code
    size_t mark = std::string(log_()).size();
    ASSERT_EQ(server->Open(1, 4, &ret), S_OK);
    EXPECT_EQ(ret, -7);
    setResult_(E_FAIL, 0, 1);
    EXPECT_EQ(server->Open(1, 6, &ret), E_FAIL);
    EXPECT_EQ(std::string(log_()).substr(mark), "SetRouteRecord2(" + ZeroRecord() + ",2,0)\nSetRouteRecord2(" +
                                                     ZeroRecord() + ",2,0)\n");
}

TEST_F(ForwardingTest, OldestBuildsHandTheRecordOverAloneForTypeFour) {
    ASSERT_EQ(Register("TsSvAut294"), S_OK);
    auto server = Create(servo::Build294);
    ASSERT_TRUE(server);
    LONG ret = 0;
    size_t mark = std::string(log_()).size();
    ASSERT_EQ(server->Open(1, 4, &ret), S_OK);
    ASSERT_EQ(server->Open(1, 6, &ret), S_OK);
    EXPECT_EQ(std::string(log_()).substr(mark), "SetRouteRecord(" + ZeroRecord() + ")\nOpen(1,4)\nOpen(1,6)\n");
}

// ---- creation, events, teardown

TEST_F(ForwardingTest, CreationFailsWithTheOutsideStatusAndReleasesWhatItGot) {
    refuse_("ISvDebug");
    ComPtr<IDispTsSvCommunication> server;
    EXPECT_EQ(CoCreateInstance(servo::Build297.clsid, nullptr, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid,
                               server.OutVoid()),
              E_NOINTERFACE);
    EXPECT_FALSE(server);
    EXPECT_EQ(live_(), 0);
    refuse_("");

    ASSERT_EQ(Unregister("SvRecorder"), S_OK);
    EXPECT_EQ(CoCreateInstance(servo::Build297.clsid, nullptr, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid,
                               server.OutVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(Entry<HRESULT()>("TsSvAut297", "DllCanUnloadNow")(), S_OK);  // no instance or sink survived
}

TEST_F(ForwardingTest, EventsReachClientsThroughEitherPathAndTeardownUnadvises) {
    auto server = Create();
    std::vector<std::pair<int, LONG>> received;
    test::EventClient first(received, 1, E_FAIL), second(received, 2, S_OK);
    fire_(2, 0);  // nobody connected: dropped
    DWORD c1 = test::Advise(server.Get(), &first);
    DWORD c2 = test::Advise(server.Get(), &second);
    ASSERT_NE(c1, 0u);
    ASSERT_NE(c2, 0u);
    fire_(2, 0);
    fire_(1, 1);  // through the sink's IDispatch::Invoke
    EXPECT_EQ(received, (std::vector<std::pair<int, LONG>>{{1, 2}, {2, 2}, {1, 1}, {2, 1}}));

    // Refusals of the event point.
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(server->QueryInterface(IID_IConnectionPointContainer, cpc.OutVoid()), S_OK);
    ComPtr<IConnectionPoint> cp;
    EXPECT_EQ(cpc->FindConnectionPoint(IID_IDispatch, cp.Out()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cpc->FindConnectionPoint(_IDispTsSvCommunicationEvents::kIid, cp.Out()), S_OK);
    EXPECT_EQ(cp->Unadvise(99), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cp->Unadvise(c1), S_OK);
    cp.Reset();
    cpc.Reset();

    EXPECT_EQ(sinks_(), 1);
    size_t mark = std::string(log_()).size();
    server.Reset();
    EXPECT_EQ(sinks_(), 0);
    EXPECT_EQ(live_(), 0);
    EXPECT_EQ(std::string(log_()).substr(mark), "");  // no Close on the way out
    EXPECT_EQ(second.Refs(), 0u);
}

}  // namespace

namespace {

TEST_F(ForwardingTest, TheRecordKeepsNoGuardWord) {
    auto server = Create();
    auto send = [&](const char* command, const char* dataNo, const char* data) {
        Bstr c(command), d(dataNo), m(data);
        BSTR out = nullptr;
        LONG ret = -1;
        const size_t mark = std::string(log_()).size();
        EXPECT_EQ(server->Generic_CommandData(c.Get(), d.Get(), 4, m.Get(), 0, &out, &ret), S_OK);
        SysFreeString(out);
        return std::string(log_()).substr(mark);
    };
    EXPECT_EQ(send("85", "01", "5A3C"), "Generic_CommandData(\"85\",\"01\",4,\"****\",0,*)\n");
    EXPECT_EQ(send("85", "02", "5A3C"), "Generic_CommandData(\"85\",\"02\",4,\"****\",0,*)\n");
    // Other raw commands are recorded as sent.
    EXPECT_EQ(send("85", "00", "0003"), "Generic_CommandData(\"85\",\"00\",4,\"0003\",0,*)\n");
}

}  // namespace
