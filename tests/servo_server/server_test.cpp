// The automation server over the simulated amplifier, everything through the registry and
// CoCreateInstance as the main program does it.
#include <gtest/gtest.h>

#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/typelib.h"
#include "tests/servo_server/server_fixture.h"

using namespace twr;
using com::Bstr;
using com::ComPtr;

namespace {

constexpr LONG kNotOpen = static_cast<LONG>(0x80A00101);
constexpr LONG kAlreadyOpen = static_cast<LONG>(0x80A00104);
constexpr LONG kNoStation = static_cast<LONG>(0x80010013);
constexpr LONG kOutOfRange = static_cast<LONG>(0x80070103);
constexpr LONG kWrongGuard = static_cast<LONG>(0x800A0102);

class ServerTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(Register("SvCommServer"), S_OK);
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        // The amplifier outlives the test's objects: every test starts with a fresh one.
        ASSERT_EQ(Control()->ResetAmplifier(), S_OK);
    }

    static ComPtr<IDispTsSvCommunication> Create(const char16_t* progId = u"TsSvAut.DispTsSvCommunication",
                                                 REFIID iid = IDispTsSvCommunication::kIid) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        ComPtr<IDispTsSvCommunication> server;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, server.OutVoid()), S_OK);
        return server;
    }
    static ComPtr<svcomm::ISvSimControl> Control() {
        ComPtr<svcomm::ISvSimControl> control;
        EXPECT_EQ(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                   svcomm::ISvSimControl::kIid, control.OutVoid()),
                  S_OK);
        return control;
    }
    static LONG Open(IDispTsSvCommunication* s, LONG type) {
        LONG ret = -1;
        EXPECT_EQ(s->Open(13, type, &ret), S_OK);
        return ret;
    }
    static std::string ReadParameter(IDispTsSvCommunication* s, LONG group, LONG number) {
        LONG ret = -1, type = 0;
        EXPECT_EQ(s->Parameter_Read2(1, group, number, 1, &ret), S_OK);
        EXPECT_EQ(ret, 0);
        BSTR text = nullptr;
        EXPECT_EQ(s->Parameter_GetData2(1, group, number, &type, &text, &ret), S_OK);
        EXPECT_EQ(ret, 0);
        std::string result = com::BstrToUtf8(text);
        SysFreeString(text);
        return result;
    }
    static LONG WriteParameter(IDispTsSvCommunication* s, LONG group, LONG number, const char* value) {
        LONG ret = -1;
        Bstr start("0"), text(value);
        EXPECT_EQ(s->Parameter_SetData2(group, -1, start.Get(), &ret), S_OK);
        EXPECT_EQ(s->Parameter_SetData2(group, number, text.Get(), &ret), S_OK);
        if (ret != 0) return ret;
        EXPECT_EQ(s->Parameter_Write2(group, &ret), S_OK);
        return ret;
    }
};

TEST_F(ServerTest, OpenCloseCodesAndIdentity) {
    auto server = Create();
    ASSERT_TRUE(server);
    LONG ret = 0;
    EXPECT_EQ(server->Close(&ret), S_OK);
    EXPECT_EQ(ret, kNotOpen);
    EXPECT_EQ(Open(server.Get(), 2), 0);
    EXPECT_EQ(Open(server.Get(), 2), kAlreadyOpen);
    // What the program sends after every Open: its work folder (often none) and the group check.
    Bstr noFolder("");
    ASSERT_EQ(server->System_SetLangEX(noFolder.Get(), &ret), S_OK);
    EXPECT_EQ(ret, 0);
    ASSERT_EQ(server->Parameter_SetGroupCheck(VARIANT_TRUE, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    BSTR type = nullptr;
    ASSERT_EQ(server->System_GetAmplifierType(&type, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(com::BstrToUtf8(type), "VX-RJ-40A");
    SysFreeString(type);
    BSTR version = nullptr;
    ASSERT_EQ(server->Diagnosis_GetData(22, &version, &ret), S_OK);
    EXPECT_EQ(com::BstrToUtf8(version), "RJ40 A1.10");
    SysFreeString(version);
    BSTR no = nullptr, name = nullptr, msg = nullptr;
    ASSERT_EQ(server->Alarm_GetAlarm(0, &no, &name, &msg, &ret), S_OK);
    EXPECT_EQ(com::BstrToUtf8(no), "FF");
    for (BSTR b : {no, name, msg}) SysFreeString(b);
    // A name goes through both servers and comes back as it was; one beyond the amplifier's
    // character set (here beyond ASCII) is refused by the amplifier and changes nothing.
    auto name_round_trip = [&](const std::string& text, LONG expected, const std::string& after) {
        Bstr given(text);
        ASSERT_EQ(server->System_SetAmplifierName(given.Get(), &ret), S_OK);
        EXPECT_EQ(ret, expected);
        BSTR back = nullptr;
        ASSERT_EQ(server->System_GetAmplifierName(&back, &ret), S_OK);
        EXPECT_EQ(com::BstrToUtf8(back), after);
        SysFreeString(back);
    };
    name_round_trip("Ab- ", 0, "Ab- ");
    name_round_trip("Gr\xC3\xBC\xC3\x9F", static_cast<LONG>(0x80A00106), "Ab- ");
    EXPECT_EQ(server->Close(&ret), S_OK);
    EXPECT_EQ(ret, 0);
}

TEST_F(ServerTest, StationAccessAddressesTheAmplifier) {
    auto server = Create();
    auto control = Control();
    ASSERT_EQ(control->SetStation(2), S_OK);
    ASSERT_EQ(server->SetSimpleUsb(0, 1000, nullptr), E_POINTER);  // plRet missing
    LONG ret = -1;
    ASSERT_EQ(server->SetSimpleUsb(0, 1000, &ret), S_OK);
    EXPECT_EQ(Open(server.Get(), 1), kNoStation);  // no amplifier answers at the USB station
    ASSERT_EQ(server->SetSimpleUsb(2, 1000, &ret), S_OK);
    EXPECT_EQ(Open(server.Get(), 1), 0);
    BSTR type = nullptr;
    ASSERT_EQ(server->SetAccess(0, &ret), S_OK);
    EXPECT_EQ(server->System_GetAmplifierType(&type, &ret), S_OK);
    EXPECT_EQ(ret, kNoStation);
    EXPECT_EQ(com::BstrToUtf8(type), "");  // the server handed out no text
    SysFreeString(type);
    type = nullptr;
    ASSERT_EQ(server->SetAccess(2, &ret), S_OK);
    LONG address = -1;
    ASSERT_EQ(server->GetAccess(&address, &ret), S_OK);
    EXPECT_EQ(address, 2);
    EXPECT_EQ(server->System_GetAmplifierType(&type, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    SysFreeString(type);
    LONG info = 0;
    ASSERT_EQ(server->System_GetAmplifierInfo(&info, &ret), S_OK);
    EXPECT_EQ(info, 1 << 2);
}

TEST_F(ServerTest, ParameterReadModifyWriteReadWithRangeRefusal) {
    auto server = Create();
    ASSERT_EQ(Open(server.Get(), 2), 0);
    LONG size = 0, ret = -1;
    ASSERT_EQ(server->Parameter_GetSize2(-1, 1, &size, &ret), S_OK);
    EXPECT_EQ(size, 36);
    EXPECT_EQ(ReadParameter(server.Get(), 1, 6), "7.0");
    EXPECT_EQ(WriteParameter(server.Get(), 1, 6, "12.5"), 0);
    EXPECT_EQ(ReadParameter(server.Get(), 1, 6), "12.5");
    EXPECT_EQ(WriteParameter(server.Get(), 1, 6, "300.1"), kOutOfRange);
    EXPECT_EQ(ReadParameter(server.Get(), 1, 6), "12.5");

    // Another instance reaches the same amplifier.
    auto other = Create();
    ASSERT_EQ(Open(other.Get(), 2), 0);
    EXPECT_EQ(ReadParameter(other.Get(), 1, 6), "12.5");

    // Raw words of several parameters at once (PA19 hexadecimal, PA09 decimal).
    SAFEARRAY* index = SafeArrayCreateVector(VT_I4, 0, 2);
    SAFEARRAY* words = SafeArrayCreateVector(VT_I2, 0, 2);
    LONG numbers[] = {19, 9};
    SHORT values[] = {0x000D, 30};
    for (LONG i = 0; i < 2; ++i) {
        SafeArrayPutElement(index, &i, &numbers[i]);
        SafeArrayPutElement(words, &i, &values[i]);
    }
    LONG count = 0;
    ASSERT_EQ(server->Parameter_SetDataMT(1, 0, &index, &words, &count, 125, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(ReadParameter(server.Get(), 0, 19), "000D");
    values[1] = 41;  // beyond PA09's range: nothing of the set is written
    LONG one = 1;
    SafeArrayPutElement(words, &one, &values[1]);
    ASSERT_EQ(server->Parameter_SetDataMT(1, 0, &index, &words, &count, 125, &ret), S_OK);
    EXPECT_EQ(ret, kOutOfRange);
    ASSERT_EQ(server->Parameter_GetDataMT(0, &index, &words, &count, 125, &ret), S_OK);
    EXPECT_EQ(count, 2);
    SHORT word = 0;
    SafeArrayGetElement(words, &one, &word);
    EXPECT_EQ(word, 30);
    SafeArrayDestroy(index);
    SafeArrayDestroy(words);

    LONG valType = 0;
    BSTR symbol = nullptr, name = nullptr, init = nullptr, unit = nullptr, min = nullptr, max = nullptr;
    ASSERT_EQ(server->Parameter_GetInfo3(1, 6, &valType, &symbol, &name, &init, &unit, &min, &max, &ret), S_OK);
    EXPECT_EQ(com::BstrToUtf8(symbol), "GD2");
    EXPECT_EQ(com::BstrToUtf8(init), "7.0");
    EXPECT_EQ(com::BstrToUtf8(max), "300.0");
    for (BSTR b : {symbol, name, init, unit, min, max}) SysFreeString(b);
}

TEST_F(ServerTest, RawParameterReadNeedsTheGuardWord) {
    auto server = Create();
    ASSERT_EQ(Open(server.Get(), 2), 0);
    auto command = [&](const char* code, const char* dataNo, LONG inSize, const char* data, LONG outSize,
                       std::string* reply = nullptr) {
        Bstr c(code), d(dataNo), m(data);
        BSTR out = nullptr;
        LONG ret = -1;
        EXPECT_EQ(server->Generic_CommandData(c.Get(), d.Get(), inSize, m.Get(), outSize, &out, &ret), S_OK);
        if (reply) *reply = com::BstrToUtf8(out);
        SysFreeString(out);
        return ret;
    };
    EXPECT_EQ(command("85", "00", 4, "0000", 0), 0);  // PA
    EXPECT_EQ(command("85", "01", 4, "FFFF", 0), kWrongGuard);
    EXPECT_EQ(command("05", "13", 0, "", 8), kWrongGuard);
    EXPECT_EQ(command("85", "01", 4, "5A3C", 0), 0);
    std::string reply;
    EXPECT_EQ(command("05", "13", 0, "", 8, &reply), 0);
    EXPECT_EQ(reply, "0000000B");  // PA19, hexadecimal 000B
    EXPECT_EQ(command("85", "02", 4, "5A3C", 0), 0);
}

TEST_F(ServerTest, DeviceChangesReachEveryClientInOrder) {
    auto server = Create();
    auto control = Control();
    LONG ret = -1;
    ASSERT_EQ(server->RegistEvent2(1000, 3, &ret), S_OK);
    std::vector<std::pair<int, LONG>> received;
    test::EventClient first(received, 1, E_FAIL), second(received, 2, S_OK);
    ASSERT_NE(test::Advise(server.Get(), &first), 0u);
    ASSERT_NE(test::Advise(server.Get(), &second), 0u);
    ASSERT_EQ(control->UnplugDevice(), S_OK);
    ASSERT_EQ(control->PlugDevice(), S_OK);
    EXPECT_EQ(received, (std::vector<std::pair<int, LONG>>{{1, 2}, {2, 2}, {1, 1}, {2, 1}}));

    received.clear();
    ASSERT_EQ(server->UnregistEvent2(1000, &ret), S_OK);
    ASSERT_EQ(control->UnplugDevice(), S_OK);
    EXPECT_TRUE(received.empty());
    server.Reset();
    EXPECT_EQ(first.Refs(), 0u);  // the last release lets go of the clients
}

TEST_F(ServerTest, LastReleaseSendsNoCloseAndLetsTheLibraryUnload) {
    auto control = Control();
    auto canUnload = Entry<HRESULT()>("TsSvAut297", "DllCanUnloadNow");
    {
        auto server = Create();
        LONG ret = -1;
        ASSERT_EQ(server->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(Open(server.Get(), 1), 0);
        ASSERT_EQ(control->ResetCounts(), S_OK);
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    LONG closes = -1;
    ASSERT_EQ(control->GetCallCount(u"Close", &closes), S_OK);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(canUnload(), S_OK);
    EXPECT_EQ(control->UnplugDevice(), S_OK);  // nothing left connected to hear it
}

TEST_F(ServerTest, DispatchByNameAndIdReachesMembers) {
    auto server = Create();
    ASSERT_EQ(Open(server.Get(), 2), 0);
    LONG size = 0;
    VARIANT args[3];
    for (auto& a : args) VariantInit(&a);
    args[0].vt = VT_I4;
    args[0].lVal = -1;
    args[1].vt = VT_I4;
    args[1].lVal = 0;
    args[2].vt = VT_BYREF | VT_I4;
    args[2].plVal = &size;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(
        com::InvokeByName(server.Get(), "parameter_getsize2", DISPATCH_METHOD, {args[0], args[1], args[2]}, &result),
        S_OK);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 0);  // the result code is the value of the call

    const std::pair<const char16_t*, DISPID> names[] = {
        {u"SetSimpleCom", 1}, {u"Open", 2}, {u"NetworkNumber", 151}, {u"TestRun_ProgramRun", 214}};
    for (const auto& [name, id] : names) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        DISPID got = 0;
        EXPECT_EQ(server->GetIDsOfNames(IID_NULL, &n, 1, 0x409, &got), S_OK);
        EXPECT_EQ(got, id);
    }
    ComPtr<IProvideClassInfo2> info;
    ASSERT_EQ(server->QueryInterface(IID_IProvideClassInfo2, info.OutVoid()), S_OK);
    GUID g{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &g), S_OK);
    EXPECT_EQ(g, _IDispTsSvCommunicationEvents::kIid);
    EXPECT_EQ(info->GetGUID(2, &g), E_FAIL);
    EXPECT_EQ(g, GUID_NULL);
    ComPtr<ITypeInfo> classInfo;
    EXPECT_EQ(info->GetClassInfo(classInfo.Out()), S_OK);
}

// An outer object that aggregates the server and keeps its inner IUnknown.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) {
            AddRef();
            *ppv = this;
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ComPtr<IUnknown> inner;
    ULONG refs = 1;
};

TEST_F(ServerTest, AggregatedServerLeavesIdentityToTheOuterObject) {
    Outer outer;
    ComPtr<IDispTsSvCommunication> refused;
    EXPECT_EQ(CoCreateInstance(servo::Build297.clsid, &outer, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid,
                               refused.OutVoid()),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(
        CoCreateInstance(servo::Build297.clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, outer.inner.OutVoid()),
        S_OK);
    ComPtr<IDispTsSvCommunication> server;
    ASSERT_EQ(outer.inner->QueryInterface(IDispTsSvCommunication::kIid, server.OutVoid()), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the interface's reference counts on the outer object
    ComPtr<IUnknown> identity;
    ASSERT_EQ(server->QueryInterface(IID_IUnknown, identity.OutVoid()), S_OK);
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
    identity.Reset();
    EXPECT_EQ(Open(server.Get(), 2), 0);
    server.Reset();
    outer.inner.Reset();
}

TEST_F(ServerTest, OlderBuildHasItsPrefixOfMembers) {
    ASSERT_EQ(Register("TsSvAut294"), S_OK);
    auto server = Create(u"TsSvAut.DispTsSvCommunication.10", servo::Build294.iid);
    ASSERT_TRUE(server);
    ComPtr<IUnknown> current;
    EXPECT_EQ(server->QueryInterface(IDispTsSvCommunication::kIid, current.OutVoid()), E_NOINTERFACE);
    struct Case {
        const char16_t* name;
        HRESULT hr;
    };
    for (const Case& c : {Case{u"GetAccessTmp", S_OK}, Case{u"Parameter_SetGroupCheck", DISP_E_UNKNOWNNAME},
                          Case{u"Retry", DISP_E_UNKNOWNNAME}}) {
        LPOLESTR n = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        EXPECT_EQ(server->GetIDsOfNames(IID_NULL, &n, 1, 0x409, &id), c.hr);
    }
    EXPECT_EQ(Open(server.Get(), 2), 0);
}

}  // namespace
