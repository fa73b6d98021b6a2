// The interfaces of TsInvCommunication through the real COM path: the registered server created by
// CoCreateInstance, every method of the member table reached through the interface that adds it,
// the older interfaces answered by the newest of their families, and the trace lines of the
// traced entry points.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/ts_inv_communication.h"
#include "inverter/tsinv_interfaces.h"
#include "platform/com/com.h"
#include "platform/com/com_ptr.h"

namespace twr::inverter {
namespace {

// The interface a row's family and version name.
#define TSINV_ITF_Communication1 ITsInvCommunication
#define TSINV_ITF_Communication2 ITsInvCommunication2
#define TSINV_ITF_Communication3 ITsInvCommunication3
#define TSINV_ITF_Communication4 ITsInvCommunication4
#define TSINV_ITF_Parameter1 ITsInvParameter
#define TSINV_ITF_Parameter2 ITsInvParameter2
#define TSINV_ITF_Parameter3 ITsInvParameter3
#define TSINV_ITF_Operation1 ITsInvOperation
#define TSINV_ITF_Operation2 ITsInvOperation2
#define TSINV_ITF_Diagnosis1 ITsInvDiagnosis
#define TSINV_ITF_Monitor1 ITsInvMonitor
#define TSINV_ITF_Monitor2 ITsInvMonitor2
#define TSINV_ITF_Monitor3 ITsInvMonitor3
#define TSINV_ITF_Configuration1 ITsInvConfiguration
#define TSINV_ITF_Configuration2 ITsInvConfiguration2
#define TSINV_ITF_MachineAnalyzer1 ITsInvMachineAnalyzer
#define TSINV_ITF_Generic1 ITsInvGeneric
#define TSINV_ITF_Generic2 ITsInvGeneric2
#define TSINV_ITF_Buffering1 ITsInvBuffering

// The arguments of one call: in values that pass the argument checks where they can, out
// pointers to storage of the call, the one numbered `nullOut` null.
struct CallArgs {
    int nullOut = -1;
    int outs = 0;
    LONG longs[16]{};
    SHORT shorts[16]{};
    LPWSTR texts[4]{};
    BYTE* byteArrays[4]{};
    SHORT* shortArrays[4]{};
    BYTE buffer[64]{};
    SHORT channels[4] = {0, 1, 2, 3};
    BYTE sendBytes[4] = {0x05, '0', '0', '0'};
    tagSTIECMOPEN open{};
    template <class T>
    T* Out(T* storage) {
        return outs++ == nullOut ? nullptr : storage;
    }
    ~CallArgs() {
        for (LPWSTR t : texts) CoTaskMemFree(t);
        for (BYTE* b : byteArrays) CoTaskMemFree(b);
        for (SHORT* s : shortArrays) CoTaskMemFree(s);
    }
};

#define TSINV_VALUE_I2(n) SHORT{1},
#define TSINV_VALUE_I4(n) LONG{1},
#define TSINV_VALUE_UI1(n) BYTE{0},
#define TSINV_VALUE_WSTR(n) u"1",
#define TSINV_VALUE_PI2(n) a.Out(&a.shorts[a.outs]),
#define TSINV_VALUE_PI4(n) a.Out(&a.longs[a.outs]),
#define TSINV_VALUE_PWSTR(n) a.Out(&a.texts[a.outs % 4]),
#define TSINV_VALUE_AI2(n) a.channels,
#define TSINV_VALUE_AUI1(n) a.sendBytes,
#define TSINV_VALUE_BUI1(n) a.Out(a.buffer),
#define TSINV_VALUE_PPUI1(n) a.Out(&a.byteArrays[a.outs % 4]),
#define TSINV_VALUE_PPI2(n) a.Out(&a.shortArrays[a.outs % 4]),
#define TSINV_VALUE_OPEN(n) &a.open,
#define TSINV_VALUE_END(n)
#define TSINV_VALUES(seq) TSINV_VALUES_A seq(END, )
#define TSINV_VALUES_A(k, n) TSINV_VALUE_##k(n) TSINV_NEXT_##k(TSINV_VALUES_B)
#define TSINV_VALUES_B(k, n) TSINV_VALUE_##k(n) TSINV_NEXT_##k(TSINV_VALUES_A)

struct Row {
    const char* name;
    const IID* iid;
    // Calls the method on the interface `itf` with `a`'s arguments and plRet (null when noRet).
    HRESULT (*call)(IUnknown* itf, CallArgs& a, LONG* plRet);
};

#define TSINV_CAT(a, b) TSINV_CAT_I(a, b)
#define TSINV_CAT_I(a, b) a##b
#define TSINV_TEST_ROW(t, M, family, version, name, engine, traced, args)                                   \
    Row{#name, &TSINV_ITF_##family##version::kIid, [](IUnknown* itf, CallArgs& a, LONG* plRet) -> HRESULT { \
            (void)a;                                                                                        \
            return static_cast<TSINV_ITF_##family##version*>(itf)->name(TSINV_VALUES(args) plRet);          \
        }},

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {TSINV_MEMBER_TABLE(TSINV_TEST_ROW, ~, ~)};
    return rows;
}

const std::set<std::string> kSettingsMethods = {"SetComProtocol",
                                                "SetUsbProtocol",
                                                "SetDPXComProtocol",
                                                "SetDPXUsbProtocol",
                                                "SetSeamlessProtocol",
                                                "SetFieldNetExtension",
                                                "Open"};

class TsInvInterfacesTest : public test::InverterFixture {
protected:
    void SetUp() override {
        InverterFixture::SetUp();
        ASSERT_EQ((Entry<HRESULT()>("TesselInv", "DllRegisterServer")()), S_OK);
    }
    void Create(REFCLSID clsid = CLSID_TsInvCommunication) {
        object.Reset();
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.OutVoid()), S_OK);
    }
    template <class T>
    com::ComPtr<T> Query() {
        com::ComPtr<T> p;
        EXPECT_EQ(object->QueryInterface(T::kIid, p.OutVoid()), S_OK);
        return p;
    }
    IUnknown* Interface(const IID& iid) {
        IUnknown* p = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK);
        if (p) p->Release();  // the object holds it
        return p;
    }
    // The object open on the inverter of COM port 3, the inverter's log cleared.
    void OpenSerial(ITsInvCommunication* c) {
        LONG ret = 0;
        ASSERT_EQ(c->SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
        ASSERT_EQ(c->Open(0, &ret), S_OK) << std::hex << ret;
        Inverter("clear-log");
    }
    com::ComPtr<IUnknown> object;
};

TEST_F(TsInvInterfacesTest, MethodCountsOfTheNineteenInterfaces) {
    EXPECT_EQ(Rows().size(), 79u);
    EXPECT_EQ(ITsInvCommunication::kMethodCount, 7);
    EXPECT_EQ(ITsInvParameter::kMethodCount, 15);
    EXPECT_EQ(ITsInvOperation::kMethodCount, 10);
    EXPECT_EQ(ITsInvDiagnosis::kMethodCount, 3);
    EXPECT_EQ(ITsInvMonitor::kMethodCount, 4);
    EXPECT_EQ(ITsInvConfiguration::kMethodCount, 4);
    EXPECT_EQ(ITsInvParameter2::kMethodCount, 18);
    EXPECT_EQ(ITsInvOperation2::kMethodCount, 13);
    EXPECT_EQ(ITsInvMonitor2::kMethodCount, 5);
    EXPECT_EQ(ITsInvMachineAnalyzer::kMethodCount, 8);
    EXPECT_EQ(ITsInvGeneric::kMethodCount, 1);
    EXPECT_EQ(ITsInvConfiguration2::kMethodCount, 5);
    EXPECT_EQ(ITsInvMonitor3::kMethodCount, 8);
    EXPECT_EQ(ITsInvCommunication2::kMethodCount, 8);
    EXPECT_EQ(ITsInvParameter3::kMethodCount, 19);
    EXPECT_EQ(ITsInvGeneric2::kMethodCount, 2);
    EXPECT_EQ(ITsInvCommunication3::kMethodCount, 10);
    EXPECT_EQ(ITsInvBuffering::kMethodCount, 7);
    EXPECT_EQ(ITsInvCommunication4::kMethodCount, 14);
    EXPECT_EQ(ITsInvCommunication4::kMethodCount + ITsInvParameter3::kMethodCount + ITsInvOperation2::kMethodCount +
                  ITsInvDiagnosis::kMethodCount + ITsInvMonitor3::kMethodCount + ITsInvConfiguration2::kMethodCount +
                  ITsInvMachineAnalyzer::kMethodCount + ITsInvGeneric2::kMethodCount + ITsInvBuffering::kMethodCount,
              79);
}

TEST_F(TsInvInterfacesTest, EveryOutPointerNullInTurnAnswersEPointerAndSendsNothing) {
    AttachSerial();
    Create();
    OpenSerial(Query<ITsInvCommunication>().Get());
    for (const Row& row : Rows()) {
        IUnknown* itf = Interface(*row.iid);
        ASSERT_NE(itf, nullptr) << row.name;
        int outs = 0;
        // plRet null: E_POINTER and nothing changed (Close and Open included, the link stays open).
        {
            CallArgs a;
            EXPECT_EQ(row.call(itf, a, nullptr), E_POINTER) << row.name;
            outs = a.outs;
        }
        for (int k = 0; k < outs; ++k) {
            CallArgs a;
            a.nullOut = k;
            LONG ret = 0;
            EXPECT_EQ(row.call(itf, a, &ret), E_POINTER) << row.name << " out " << k;
            EXPECT_EQ(ret, kEngineNullPointer) << row.name << " out " << k;
        }
        EXPECT_EQ(Inverter("log"), "ok") << row.name;
    }
}

TEST_F(TsInvInterfacesTest, EveryMethodButTheSettingsReportsTheClosedLink) {
    Create();
    for (const Row& row : Rows()) {
        if (kSettingsMethods.count(row.name)) continue;
        CallArgs a;
        LONG ret = 0;
        EXPECT_EQ(row.call(Interface(*row.iid), a, &ret), S_FALSE) << row.name;
        EXPECT_EQ(ret, kEngineNotOpen) << row.name << std::hex << " " << ret;
    }
}

TEST_F(TsInvInterfacesTest, OlderInterfacesAreAnsweredByTheNewestOfTheirFamily) {
    Create();
    const std::vector<std::vector<const IID*>> families = {
        {&ITsInvCommunication::kIid, &ITsInvCommunication2::kIid, &ITsInvCommunication3::kIid,
         &ITsInvCommunication4::kIid},
        {&ITsInvParameter::kIid, &ITsInvParameter2::kIid, &ITsInvParameter3::kIid},
        {&ITsInvOperation::kIid, &ITsInvOperation2::kIid},
        {&ITsInvDiagnosis::kIid},
        {&ITsInvMonitor::kIid, &ITsInvMonitor2::kIid, &ITsInvMonitor3::kIid},
        {&ITsInvConfiguration::kIid, &ITsInvConfiguration2::kIid},
        {&ITsInvMachineAnalyzer::kIid},
        {&ITsInvGeneric::kIid, &ITsInvGeneric2::kIid},
        {&ITsInvBuffering::kIid},
    };
    std::set<IUnknown*> pointers;
    for (const auto& family : families) {
        IUnknown* newest = Interface(*family.back());
        for (const IID* iid : family) EXPECT_EQ(Interface(*iid), newest);
        pointers.insert(newest);
    }
    EXPECT_EQ(pointers.size(), families.size());
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(com::MakeGuid("{CDC60476-4B22-11D4-B4AE-006008B0B6AA}"), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST_F(TsInvInterfacesTest, AClientOfTheFirstCommunicationInterfaceDrivesTheSerialLink) {
    AttachSerial();
    // Created by the oldest identity, as such a client would.
    Create(OldVersions().front().clsid);
    com::ComPtr<ITsInvCommunication> c = Query<ITsInvCommunication>();
    static_assert(ITsInvCommunication::kMethodCount == 7, "the USB settings method is not in the oldest vtable");
    LONG ret = 0;
    ASSERT_EQ(c->SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
    ASSERT_EQ(c->Open(0, &ret), S_OK) << std::hex << ret;
    LONG address = -1;
    EXPECT_EQ(c->GetAccess(&address, &ret), S_OK);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(c->Close(&ret), S_OK);
    EXPECT_EQ(c->Close(&ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
}

TEST_F(TsInvInterfacesTest, TheFourteenCommunicationMethodsInTheOrderOfTheFourTables) {
    std::vector<std::string> names;
    for (const Row& row : Rows())
        if (*row.iid == ITsInvCommunication::kIid || *row.iid == ITsInvCommunication2::kIid ||
            *row.iid == ITsInvCommunication3::kIid || *row.iid == ITsInvCommunication4::kIid)
            names.push_back(row.name);
    const std::vector<std::string> expected = {"SetComProtocol",
                                               "Open",
                                               "Close",
                                               "SetAccess",
                                               "GetAccess",
                                               "ReleaseLevel2",
                                               "ReleaseLevel3",
                                               "SetUsbProtocol",
                                               "SetDPXComProtocol",
                                               "SetDPXUsbProtocol",
                                               "SetSeamlessProtocol",
                                               "SetFieldNetExtension",
                                               "GetFunctionInfo",
                                               "SetFunctionInfo"};
    EXPECT_EQ(names, expected);
    // The USB settings through the newest interface reach the engine: an inverter type of 0 is refused.
    Create();
    LONG ret = 0;
    EXPECT_EQ(Query<ITsInvCommunication4>()->SetUsbProtocol(0, 0, 0, 2000, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadUsbType);
}

TEST_F(TsInvInterfacesTest, EachOldIdentityCreatesTheClassAndReadsAParameter) {
    AttachSerial();
    ASSERT_EQ(Inverter("set 7 1234"), "ok");
    for (const OldVersion& old : OldVersions()) {
        SCOPED_TRACE(old.progId);
        Create(old.clsid);
        OpenSerial(Query<ITsInvCommunication>().Get());
        LONG value = 0, ret = 0;
        SHORT point = 0, unit = 0;
        ASSERT_EQ(Query<ITsInvParameter>()->GetParameter(7, 0, &value, &point, &unit, &ret), S_OK) << std::hex << ret;
        EXPECT_EQ(value, 1234);
    }
    CLSID byProgId{};
    ASSERT_EQ(CLSIDFromProgID(u"TesselInv.TsInvCommunication", &byProgId), S_OK);
    EXPECT_EQ(byProgId, CLSID_TsInvCommunication);
}

TEST_F(TsInvInterfacesTest, TheTwoGetDataMethodsReachTheirOwnOperations) {
    AttachSerial();
    Create();
    OpenSerial(Query<ITsInvCommunication>().Get());
    SHORT torque = -1, cycle = -1;
    LONG ret = 0;
    Query<ITsInvMachineAnalyzer>()->GetData(0, &torque, &cycle, &ret);
    EXPECT_NE(Inverter("log"), "ok");  // the analyzer's point was asked of the inverter
    Inverter("clear-log");
    LONG size = 0;
    BYTE *cycles = nullptr, *trips = nullptr, *digital = nullptr;
    SHORT *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *a4 = nullptr;
    EXPECT_EQ(Query<ITsInvBuffering>()->GetData(&size, &cycles, &trips, &digital, &a1, &a2, &a3, &a4, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);  // the buffering runs on USB only
    EXPECT_EQ(Inverter("log"), "ok");
}

TEST_F(TsInvInterfacesTest, TheTerminalSettingsOfTheThirdInterfaceDriveTheInverterBehindTheTerminal) {
    Attach();
    ASSERT_EQ(Inverter("set 7 1500"), "ok");
    Create();
    com::ComPtr<ITsInvCommunication3> c = Query<ITsInvCommunication3>();
    LONG ret = 0;
    ASSERT_EQ(c->SetDPXComProtocol(1000, 3, 19200, 0, 1, 3000, &ret), S_OK) << std::hex << ret;
    ASSERT_EQ(c->Open(2, &ret), S_OK) << std::hex << ret;
    LONG value = 0;
    SHORT point = 0, unit = 0;
    ASSERT_EQ(Query<ITsInvParameter2>()->GetParameter(7, 0, &value, &point, &unit, &ret), S_OK) << std::hex << ret;
    EXPECT_EQ(value, 1500);
    ASSERT_EQ(Query<ITsInvParameter>()->SetParameter(7, 0, 555, &ret), S_OK) << std::hex << ret;
    EXPECT_EQ(Inverter("get 7"), "ok 555");
    EXPECT_EQ(c->Close(&ret), S_OK);
}

// ---- trace lines

class TsInvTraceTest : public TsInvInterfacesTest {
protected:
    void SetUp() override {
        TsInvInterfacesTest::SetUp();
        SetLogKey(1, 1, 1);
        Create();
    }
    // The trace lines written after the creation line, each "kind name code message".
    std::vector<std::string> Lines() {
        object.Reset();
        std::vector<std::string> lines;
        const std::string text = ReadFile(TraceFile());
        std::size_t from = 0;
        for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
            const std::string line = text.substr(from, at - from);
            // kind pid tid time name(18) code message
            const std::string kind = line.substr(0, 2);
            const std::size_t nameAt = line.find(") ") + 2;
            std::string name = line.substr(nameAt, 18);
            name.erase(name.find_last_not_of(' ') + 1);
            lines.push_back(kind + " " + name + " " + line.substr(nameAt + 19));
        }
        return lines;
    }
};

TEST_F(TsInvTraceTest, TracedMethodsWriteTheirStartAndEndLines) {
    com::ComPtr<ITsInvCommunication4> c = Query<ITsInvCommunication4>();
    com::ComPtr<ITsInvBuffering> b = Query<ITsInvBuffering>();
    LONG ret = 0;
    c->Open(7, &ret);
    c->SetComProtocol(3, 19200, 8, 2, 0, -1, 1, 2000, &ret);
    c->SetUsbProtocol(481, 3, 0, 2000, &ret);
    EXPECT_EQ(c->Open(0, nullptr), E_POINTER);
    EXPECT_EQ(b->GetData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ret), E_POINTER);
    SHORT no[2] = {0, 1};
    b->SetData(2, no, 1, no, &ret);
    b->SetSamplingTime(5, &ret);
    b->ReadStart(100, &ret);
    b->ReadEnd(&ret);
    SHORT s1, s2, s3;
    LONG l1;
    b->GetDataInfo(3, &s1, &s2, &s3, &l1, &ret);
    b->SetThreadPriority(2, &ret);
    c->Close(&ret);
    c.Reset();
    b.Reset();
    const std::vector<std::string> expected = {
        "FT TsInvCommunication 00000000 Tessel Object Create",
        "FS Open 00000000 lConnectType=7",
        "F@ Open 80020001 ",
        "FS SetComProtocol 00000000 "
        "lPort=3,lBaudRate=19200,lDataBits=8,lParity=2,lWaitTime=-1,lStopBits=0,lCrLf=1,lTimeOut=2000",
        "FE SetComProtocol 00000000 ",
        "FS SetUsbProtocol 00000000 lDrivonType=0x1E1,lAddress=3,lWaitTime=0,lTimeOut=2000",
        "FE SetUsbProtocol 00000000 ",
        "FS Open 00000000 lConnectType=0",
        "F@ Open CCCCCCCC ",
        "FS GetData 00000000 ",
        "F@ GetData 80A0010A plSize=-1",
        "FS SetData 00000000 sDigitalChSize=2,sAnalogChSize=1",
        "F@ SetData 80A00101 ",
        "FS SetSamplingTime 00000000 lMask=5",
        "F@ SetSamplingTime 80A00101 ",
        "FS ReadStart 00000000 lReadInterval=100",
        "F@ ReadStart 80A00101 ",
        "FS ReadEnd 00000000 ",
        "F@ ReadEnd 80A00101 ",
        "FS GetDataInfo 00000000 sChType=3",
        "F@ GetDataInfo 80A00101 ",
        "FS SetThreadPriority 00000000 lPriority=2",
        "F@ SetThreadPriority 80A00101 ",
        "FS Close 00000000 ",
        "F@ Close 80A00101 ",
        // The writer keeps the first 18 characters of a name.
        "FT ~TsInvCommunicatio 00000000 Tessel Object Release",
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(TsInvTraceTest, AnUntracedMethodLeavesItsExchangeToThePacketLog) {
    AttachSerial();
    com::ComPtr<ITsInvCommunication4> c = Query<ITsInvCommunication4>();
    LONG ret = 0;
    ASSERT_EQ(c->SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
    ASSERT_EQ(c->Open(0, &ret), S_OK);
    const std::size_t before = ReadFile(TraceFile()).size();
    LONG value = 0;
    SHORT point = 0, unit = 0;
    ASSERT_EQ(Query<ITsInvParameter3>()->GetParameter(7, 0, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(ReadFile(TraceFile()).size(), before);
    EXPECT_NE(ReadFile(PacketFile()).find("0007"), std::string::npos);
}

}  // namespace
}  // namespace twr::inverter
