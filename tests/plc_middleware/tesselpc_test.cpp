// The server TesselPc as a client meets it: registered with regsvr, its classes created through
// the registry by ProgID and by the class identities of older releases, and unloaded after the last
// object goes.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "support/twr_fixture.h"

namespace {

using twr::com::ComPtr;
using twr::com::GuidToString;
using twr::com::MakeGuid;
using twr::reg::Hive;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct ClassRow {
    const char* name;
    const char* clsid;
    const char* progId;
    const char* independentProgId;
    const char* description;
    const char* typeLib;
    IID oneInterface;  // an interface of its map
};
const std::vector<ClassRow>& Classes() {
    static const std::vector<ClassRow> rows{
        {"CTlCommunication", "{D57365C6-ED60-4B95-A4BF-51A8441F3895}", "TesselPc.TlCommunication.1.20",
         "TesselPc.TlCommunication", "CTlCommunication Class", "{B90CBED7-531E-40F5-97A6-44E719C1453F}",
         ICTlCommunication10::kIid},
        {"CTlMonitoring", "{64A315A5-9641-4ADC-945E-4BAE694728E2}", "TesselPc.TlMonitoring.1.4",
         "TesselPc.TlMonitoring", "CTlMonitoring Class", "{C5FE4BB0-50FA-47B9-8596-A3E4984AFF9E}",
         ICTlMonitoring5::kIid},
        {"CTlDataBase", "{8FF152DE-FBEE-11D4-9D48-00E0292A4FBB}", "TesselPc.TlDataBase.1", "TesselPc.TlDataBase",
         "CTlDataBase Class", "{8FF152CA-FBEE-11D4-9D48-00E0292A4FBB}", ICTlDataBase::kIid},
        {"CTlProgramCode", "{AC417C99-05EB-472B-BCAA-12E70DE88788}", "TesselPc.TlProgramCode.1.2",
         "TesselPc.TlProgramCode", "CTlProgramCode Class", "{BDAE4A79-65C8-499A-A01C-BBB0009BCCC1}",
         ICTlProgramCode3::kIid},
        {"CTlDeviceCode", "{0AEF14B5-F22E-45A6-88D4-9DCCE4077DC3}", "TesselPc.TlDeviceCode.1.2",
         "TesselPc.TlDeviceCode", "CTlDeviceCode Class", "{63929193-C870-4D2F-9F34-FE33E8DC7932}",
         ICTlDeviceCode2::kIid},
        {"CTlSubFunction", "{949F3EB4-206B-49C7-ABE5-8B9AE520D486}", "TesselPc.TlSubFunction.1.1",
         "TesselPc.TlSubFunction", "CTlSubFunction Class", "{BDAE4A79-65C8-499A-A01C-BBB0009BCCC1}",
         ICTlSubFunction2::kIid},
        {"CTlConfigurationData", "{8FF152E6-FBEE-11D4-9D48-00E0292A4FBB}", "TesselPc.TlConfigurationData.1",
         "TesselPc.TlConfigurationData", "CTlConfigurationData Class", "{8FF152CA-FBEE-11D4-9D48-00E0292A4FBB}",
         ICTlConfigurationData::kIid},
        {"CTlSystem", "{8FF152EC-FBEE-11D4-9D48-00E0292A4FBB}", "TesselPc.TlSystem.1", "TesselPc.TlSystem",
         "CTlSystem Class", "{8FF152CA-FBEE-11D4-9D48-00E0292A4FBB}", ICTlSystem::kIid},
        {"CTlCompiler", "{53A5FDAE-DCF6-4EAD-86AD-5B7F1FB0020A}", "TesselPc.CTlCompiler.1", "TesselPc.CTlCompiler",
         "CTlCompiler", "{CB299099-CE9E-4686-A65C-37FA5B912D09}", ICTlCompiler::kIid},
    };
    return rows;
}

struct OldRow {
    const char* progId;
    const char* clsid;
    int current;  // index in Classes()
};
const std::vector<OldRow>& OldClasses() {
    static const std::vector<OldRow> rows{
        {"TesselPc.TlCommunication.1", "{8FF152DA-FBEE-11D4-9D48-00E0292A4FBB}", 0},
        {"TesselPc.TlCommunication.1.1", "{8A03D04F-6906-4EA8-A3CE-BE20D86E1932}", 0},
        {"TesselPc.TlCommunication.1.2", "{1B3DD9DA-51FD-4E0F-A603-B47656DD8EEF}", 0},
        {"TesselPc.TlMonitoring.1", "{8FF152DC-FBEE-11D4-9D48-00E0292A4FBB}", 1},
        {"TesselPc.TlMonitoring.1.1", "{70EE1B85-3292-4DB5-A8BD-C71BBDA378CB}", 1},
        {"TesselPc.TlCommunication.1.3", "{5F2AF621-65FA-4731-AAEE-E4D7B2E4FD08}", 0},
        {"TesselPc.TlDeviceCode.1", "{8FF152E2-FBEE-11D4-9D48-00E0292A4FBB}", 4},
        {"TesselPc.TlCommunication.1.4", "{D018601E-1090-4AD1-8638-1378671209B4}", 0},
        {"TesselPc.TlMonitoring.1.2", "{1D2D9D61-4350-40D4-AE50-AAF2760729A6}", 1},
        {"TesselPc.TlCommunication.1.5", "{CC4410FC-19A8-41A1-AF76-A0B2A06164B1}", 0},
        {"TesselPc.TlCommunication.1.6", "{656B3EAF-5602-4525-BF3D-2170B32DF91A}", 0},
        {"TesselPc.TlCommunication.1.7", "{3C5DDE64-5E8E-43DA-9B02-5859E9733EED}", 0},
        {"TesselPc.TlCommunication.1.8", "{BE4913BA-5DA2-4096-B1C0-240E75A7F071}", 0},
        {"TesselPc.TlProgramCode.1", "{8FF152E0-FBEE-11D4-9D48-00E0292A4FBB}", 3},
        {"TesselPc.TlCommunication.1.9", "{6749235F-A8A7-4034-AB13-2D50F4ADF2F0}", 0},
        {"TesselPc.TlCommunication.1.10", "{191E8806-0B65-4B79-A09C-AEDDF417892F}", 0},
        {"TesselPc.TlCommunication.1.11", "{4A3DF4E0-1A81-4D24-96BE-602EB583455F}", 0},
        {"TesselPc.TlCommunication.1.12", "{8D7F3D9B-E891-474C-B7F0-6DF0F881DFEF}", 0},
        {"TesselPc.TlCommunication.1.13", "{C03C8F2F-7F29-403E-8F2E-12F3290057FB}", 0},
        {"TesselPc.TlCommunication.1.14", "{93F1266F-2C21-4070-B3D9-672B21FDE8C2}", 0},
        {"TesselPc.TlProgramCode.1.1", "{08DB918C-F9A4-4C15-A944-80432111DECE}", 3},
        {"TesselPc.TlSubFunction.1", "{8FF152E4-FBEE-11D4-9D48-00E0292A4FBB}", 5},
        {"TesselPc.TlCommunication.1.15", "{9734141E-7128-47C2-810D-685A9FF852CB}", 0},
        {"TesselPc.TlCommunication.1.16", "{E13105B0-0AFD-44C8-B50A-C29F305C5AAD}", 0},
        {"TesselPc.TlMonitoring.1.3", "{7D277C50-BB3D-4221-9163-5F7F1179070C}", 1},
        {"TesselPc.TlCommunication.1.17", "{F24A6FFC-7532-4390-9199-3A3F944BB4A1}", 0},
        {"TesselPc.TlCommunication.1.18", "{B5296AEC-2944-42F2-A014-B2ED2496B071}", 0},
        {"TesselPc.TlCommunication.1.19", "{2D609D70-0112-40AE-B2A1-F47FA63AE66E}", 0},
    };
    return rows;
}

// HKEY_CLASSES_ROOT as "key|value name" -> data, and every key as "key#".
using Export = std::map<std::string, std::string>;
void ExportKey(const std::string& key, Export& out) {
    out[key + "#"];
    std::vector<std::pair<std::string, twr::reg::Value>> values;
    if (twr::reg::EnumValues(Hive::ClassesRoot, key, values) == ERROR_SUCCESS)
        for (auto& [name, value] : values) {
            std::string text;
            twr::reg::GetString(Hive::ClassesRoot, key, name, text);
            out[key + "|" + name] = text;
        }
    std::vector<std::string> subkeys;
    if (twr::reg::EnumSubKeys(Hive::ClassesRoot, key, subkeys) == ERROR_SUCCESS)
        for (const std::string& s : subkeys) ExportKey(key.empty() ? s : key + "\\" + s, out);
}
Export ExportClassesRoot() {
    Export out;
    ExportKey("", out);
    return out;
}

class TesselPcTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        CoUninitialize();
        TwrFixture::TearDown();
    }
    static std::string ServerPath() {
        return std::filesystem::canonical(twr::test::BuildDir() / "lib" / "libTesselPc.so").string();
    }
    static twr::test::ProgramResult Regsvr(const std::vector<std::string>& args) {
        return twr::test::RunProgram(twr::test::BuildDir() / "bin" / "regsvr", args);
    }
    void RegisterServer() {
        auto r = Regsvr({"-s", ServerPath()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    template <class T>
    static HRESULT Create(REFCLSID clsid, ComPtr<T>& out, IUnknown* outer = nullptr) {
        return CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, T::kIid, out.OutVoid());
    }
    static HRESULT CreateAny(REFCLSID clsid, REFIID iid, ComPtr<IUnknown>& out) {
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out.OutVoid());
    }
};

// What registration must leave, built from the tables above.
Export ExpectedExport(const std::string& module) {
    Export e;
    e["#"];
    auto value = [&e](const std::string& path, const std::string& name, const std::string& data) {
        std::size_t pos = 0;
        while ((pos = path.find('\\', pos)) != std::string::npos) e[path.substr(0, pos++) + "#"];
        e[path + "#"];
        e[path + "|" + name] = data;
    };
    for (const ClassRow& c : Classes()) {
        const std::string ck = std::string("CLSID\\") + c.clsid;
        value(ck, "", c.description);
        value(ck + "\\ProgID", "", c.progId);
        value(ck + "\\VersionIndependentProgID", "", c.independentProgId);
        value(ck + "\\InprocServer32", "", module);
        value(ck + "\\InprocServer32", "ThreadingModel", "Apartment");
        value(ck + "\\TypeLib", "", c.typeLib);
        value(c.progId, "", c.description);
        value(std::string(c.progId) + "\\CLSID", "", c.clsid);
        value(c.independentProgId, "", c.description);
        value(std::string(c.independentProgId) + "\\CLSID", "", c.clsid);
        value(std::string(c.independentProgId) + "\\CurVer", "", c.progId);
    }
    for (const twr::plcmw::TesselPcInterface& i : twr::plcmw::TesselPcInterfaces()) {
        const std::string ik = "Interface\\" + GuidToString(i.iid);
        value(ik, "", i.name);
        value(ik + "\\ProxyStubClsid32", "", "{ED3EC901-7311-4117-9E0D-D09070C0C136}");
    }
    const std::string tl = "TypeLib\\{63929193-C870-4D2F-9F34-FE33E8DC7932}\\1.4";
    value(tl, "", "TESSELPCLib");
    value(tl + "\\409\\win64", "", module);
    value(tl + "\\FLAGS", "", "0");
    value(tl + "\\HELPDIR", "", std::filesystem::path(module).parent_path().string());
    for (const OldRow& o : OldClasses()) {
        const std::string ok = std::string("CLSID\\") + o.clsid;
        value(ok + "\\TreatAs", "", Classes()[o.current].clsid);
        value(ok + "\\ProgID", "", o.progId);
        value(std::string(o.progId) + "\\CLSID", "", o.clsid);
    }
    return e;
}

TEST_F(TesselPcTest, RegistrationWritesTheClassesInterfacesTypeLibraryAndReroutesAndIsRepeatable) {
    RegisterServer();
    const Export expected = ExpectedExport(ServerPath());
    Export first = ExportClassesRoot();
    for (const auto& [k, v] : expected) {
        auto it = first.find(k);
        ASSERT_NE(it, first.end()) << k;
        EXPECT_EQ(it->second, v) << k;
    }
    for (const auto& [k, v] : first) EXPECT_TRUE(expected.count(k)) << "unexpected " << k << " = " << v;

    RegisterServer();
    EXPECT_EQ(ExportClassesRoot(), first);
}

TEST_F(TesselPcTest, EveryOldIdentityAndOldProgIdCreatesTheCurrentClassOfItsRow) {
    RegisterServer();
    for (const OldRow& o : OldClasses()) {
        SCOPED_TRACE(o.progId);
        const ClassRow& current = Classes()[o.current];
        ComPtr<IUnknown> byId;
        ASSERT_EQ(CreateAny(MakeGuid(o.clsid), current.oneInterface, byId), S_OK);
        CLSID fromProgId{};
        ASSERT_EQ(CLSIDFromProgID(Wide(o.progId).c_str(), &fromProgId), S_OK);
        EXPECT_EQ(GuidToString(fromProgId), o.clsid);
        ComPtr<IUnknown> byProgId;
        EXPECT_EQ(CreateAny(fromProgId, current.oneInterface, byProgId), S_OK);
    }
    // the inverter server's way in
    ComPtr<ICTlCommunication8> comm;
    ASSERT_EQ(Create(MakeGuid("{93F1266F-2C21-4070-B3D9-672B21FDE8C2}"), comm), S_OK);
    EXPECT_NE(comm.As<ICTlSpecialUnit2>().Get(), nullptr);
}

TEST_F(TesselPcTest, EachClassIsCreatedByItsProgIdsAndAnswersItsInterfaceMap) {
    RegisterServer();
    for (const ClassRow& c : Classes()) {
        SCOPED_TRACE(c.name);
        for (const char* progId : {c.progId, c.independentProgId}) {
            CLSID clsid{};
            ASSERT_EQ(CLSIDFromProgID(Wide(progId).c_str(), &clsid), S_OK);
            EXPECT_EQ(GuidToString(clsid), c.clsid);
        }
        ComPtr<IUnknown> object;
        ASSERT_EQ(CreateAny(MakeGuid(c.clsid), c.oneInterface, object), S_OK);
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(IID_IDispatch, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }

    ComPtr<ICTlCommunication> comm;
    ASSERT_EQ(Create(MakeGuid(Classes()[0].clsid), comm), S_OK);
    ComPtr<ICTlCommunication10> newest = comm.As<ICTlCommunication10>();
    ASSERT_NE(newest.Get(), nullptr);
    EXPECT_EQ(static_cast<void*>(newest.Get()), static_cast<void*>(comm.Get()));  // one pointer for the chain
    // every interface of the communication map, and nothing of the other classes
    for (const twr::plcmw::TesselPcInterface& i : twr::plcmw::TesselPcInterfaces()) {
        const std::string name = i.name;
        const bool other = name.rfind("ICTlMonitoring", 0) == 0 || name == "ICTlDeviceMonitor" ||
                           name == "ICTlDataBase" || name.rfind("ICTlProgramCode", 0) == 0 ||
                           name.rfind("ICTlDeviceCode", 0) == 0 || name.rfind("ICTlSubFunction", 0) == 0 ||
                           name == "ICTlConfigurationData" || name == "ICTlSystem" || name == "ICTlCompiler";
        void* p = nullptr;
        EXPECT_EQ(comm->QueryInterface(i.iid, &p), other ? E_NOINTERFACE : S_OK) << name;
        if (p) static_cast<IUnknown*>(p)->Release();
    }

    ComPtr<ICTlDataBase> db;
    ASSERT_EQ(Create(MakeGuid(Classes()[2].clsid), db), S_OK);
    EXPECT_NE(db.As<ICTlProgram>().Get(), nullptr);
    EXPECT_NE(db.As<ICTlFile>().Get(), nullptr);
    EXPECT_EQ(db.As<ICTlProgram2>().Get(), nullptr);
    EXPECT_EQ(db.As<ICTlFile2>().Get(), nullptr);
    ComPtr<ICTlMonitoring> mon;
    ASSERT_EQ(Create(MakeGuid(Classes()[1].clsid), mon), S_OK);
    EXPECT_NE(mon.As<ICTlDeviceAccessCtrl>().Get(), nullptr);
    EXPECT_EQ(mon.As<ICTlDeviceAccessCtrl2>().Get(), nullptr);
    EXPECT_NE(mon.As<ICTlDeviceMonitor>().Get(), nullptr);
}

TEST_F(TesselPcTest, AMethodOfAFamilyNotBuiltAnswersNotSupported) {
    RegisterServer();
    // Every method of every object is built; the system interface's reserved slot is not one.
    LONG code = 0;
    ComPtr<ICTlSystem> sys;
    ASSERT_EQ(Create(MakeGuid(Classes()[7].clsid), sys), S_OK);
    // the slot past the system interface's fifteen methods
    code = 0;
    EXPECT_EQ(sys->ReservedSlot18(&code), E_FAIL);
    EXPECT_EQ(code, 0x10000001);
    EXPECT_EQ(sys->ReservedSlot18(nullptr), E_POINTER);
}

TEST_F(TesselPcTest, MethodCountsOfEveryVersion) {
    // the method counts after IUnknown's three, inherited ones included
    const std::map<std::string, int> expected{
        {"ICTlCommunication", 20},
        {"ICTlCommunication2", 21},
        {"ICTlCommunication3", 22},
        {"ICTlCommunication4", 28},
        {"ICTlCommunication5", 29},
        {"ICTlCommunication6", 30},
        {"ICTlCommunication7", 31},
        {"ICTlCommunication8", 34},
        {"ICTlCommunication9", 35},
        {"ICTlCommunication10", 37},
        {"ICTlCpuSystem", 18},
        {"ICTlCpuSystem2", 20},
        {"ICTlCpuSystem3", 21},
        {"ICTlCpuSystem4", 22},
        {"ICTlCpuSystem5", 25},
        {"ICTlCpuSystem6", 26},
        {"ICTlBoardSystem", 13},
        {"ICTlProgram", 18},
        {"ICTlProgram2", 22},
        {"ICTlProgram3", 23},
        {"ICTlDeviceAccess", 7},
        {"ICTlDeviceAccess2", 10},
        {"ICTlDeviceAccessCtrl", 10},
        {"ICTlDeviceAccessCtrl2", 15},
        {"ICTlParameter", 9},
        {"ICTlComment", 3},
        {"ICTlDeviceMemory", 7},
        {"ICTlMemory", 4},
        {"ICTlSpecialUnit", 3},
        {"ICTlSpecialUnit2", 6},
        {"ICTlSamplingTrace", 10},
        {"ICTlStatusLatch", 10},
        {"ICTlProgramTrace", 10},
        {"ICTlSfcTrace", 9},
        {"ICTlTrace", 10},
        {"ICTlDiagnosis", 8},
        {"ICTlDiagnosis2", 13},
        {"ICTlDiagnosis3", 14},
        {"ICTlDiagnosis4", 19},
        {"ICTlDiagnosis5", 35},
        {"ICTlOperation", 50},
        {"ICTlOperation2", 54},
        {"ICTlOperation3", 55},
        {"ICTlOperation4", 57},
        {"ICTlOperation5", 59},
        {"ICTlOperation6", 60},
        {"ICTlOperation7", 64},
        {"ICTlOperation8", 68},
        {"ICTlMotion", 3},
        {"ICTlFile", 16},
        {"ICTlFile2", 17},
        {"ICTlFile3", 19},
        {"ICTlFile4", 22},
        {"ICTlFile5", 31},
        {"ICTlFile6", 32},
        {"ICTlGeneralController", 4},
        {"ICTlDataLogging", 8},
        {"ICTlMonitoring", 4},
        {"ICTlMonitoring2", 5},
        {"ICTlMonitoring3", 6},
        {"ICTlMonitoring4", 8},
        {"ICTlMonitoring5", 9},
        {"ICTlDeviceMonitor", 6},
        {"ICTlDataBase", 6},
        {"ICTlProgramCode", 13},
        {"ICTlProgramCode2", 14},
        {"ICTlProgramCode3", 15},
        {"ICTlDeviceCode", 9},
        {"ICTlDeviceCode2", 13},
        {"ICTlSubFunction", 13},
        {"ICTlSubFunction2", 14},
        {"ICTlConfigurationData", 5},
        {"ICTlSystem", 16},
        {"ICTlCompiler", 23},
    };
    std::map<std::string, int> actual;
    for (const twr::plcmw::TesselPcInterface& i : twr::plcmw::TesselPcInterfaces()) actual[i.name] = i.methodCount;
    EXPECT_EQ(actual, expected);
    const int newest = ICTlCommunication10::kMethodCount + ICTlCpuSystem6::kMethodCount +
                       ICTlBoardSystem::kMethodCount + ICTlProgram3::kMethodCount + ICTlDeviceAccess2::kMethodCount +
                       ICTlDeviceAccessCtrl2::kMethodCount + ICTlParameter::kMethodCount + ICTlComment::kMethodCount +
                       ICTlDeviceMemory::kMethodCount + ICTlMemory::kMethodCount + ICTlSpecialUnit2::kMethodCount +
                       ICTlSamplingTrace::kMethodCount + ICTlStatusLatch::kMethodCount +
                       ICTlProgramTrace::kMethodCount + ICTlSfcTrace::kMethodCount + ICTlTrace::kMethodCount +
                       ICTlDiagnosis5::kMethodCount + ICTlOperation8::kMethodCount + ICTlMotion::kMethodCount +
                       ICTlFile6::kMethodCount + ICTlGeneralController::kMethodCount + ICTlDataLogging::kMethodCount +
                       ICTlMonitoring5::kMethodCount + ICTlDeviceMonitor::kMethodCount + ICTlDataBase::kMethodCount +
                       ICTlProgramCode3::kMethodCount + ICTlDeviceCode2::kMethodCount + ICTlSubFunction2::kMethodCount +
                       ICTlConfigurationData::kMethodCount + ICTlSystem::kMethodCount + ICTlCompiler::kMethodCount;
    EXPECT_EQ(newest, 459);
}

// An outer object that aggregates a TesselPc object.
class Outer final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ComPtr<IUnknown> inner;
    ULONG refs = 0;
};

TEST_F(TesselPcTest, AggregatedDeviceCodeSpeaksWithTheOuterIdentityAndGoesWithIt) {
    RegisterServer();
    const CLSID clsid = MakeGuid(Classes()[4].clsid);
    Outer outer;
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, ICTlDeviceCode::kIid, &p), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), S_OK);
    outer.inner = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(p));
    ComPtr<ICTlDeviceCode2> code;
    ASSERT_EQ(outer.QueryInterface(ICTlDeviceCode2::kIid, code.OutVoid()), S_OK);
    EXPECT_EQ(code.As<IUnknown>().Get(), static_cast<IUnknown*>(&outer));
    code.Reset();
    EXPECT_EQ(outer.refs, 0u);
    outer.inner.Reset();
    void* handle = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
    EXPECT_EQ(canUnload(), S_OK);  // the inner object went with the outer one
    dlclose(handle);
}

TEST_F(TesselPcTest, TheLibraryUnloadsAfterTheLastObjectAndTheLastLock) {
    RegisterServer();
    const std::size_t before = twr::com::LoadedLibraryCount();
    std::vector<ComPtr<IUnknown>> objects;
    for (const ClassRow& c : Classes()) {
        objects.emplace_back();
        ASSERT_EQ(CreateAny(MakeGuid(c.clsid), IID_IUnknown, objects.back()), S_OK) << c.name;
    }
    void* handle = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(canUnload(), S_FALSE) << i;
        objects[i].Reset();
    }
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(MakeGuid(Classes()[8].clsid), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    CoFreeUnusedLibraries();
    EXPECT_EQ(twr::com::LoadedLibraryCount(), before + 1);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(handle);
    CoFreeUnusedLibraries();
    EXPECT_EQ(twr::com::LoadedLibraryCount(), before);
    EXPECT_EQ(dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);  // really unloaded
}

TEST_F(TesselPcTest, UnregistrationRemovesTheEmulationsAndKeepsTheOldNames) {
    RegisterServer();
    auto r = Regsvr({"-u", "-s", ServerPath()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const OldRow& o : OldClasses()) {
        const std::string ok = std::string("CLSID\\") + o.clsid;
        EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, ok + "\\TreatAs")) << o.progId;
        std::string text;
        EXPECT_EQ(twr::reg::GetString(Hive::ClassesRoot, ok + "\\ProgID", "", text), ERROR_SUCCESS) << o.progId;
        EXPECT_EQ(twr::reg::GetString(Hive::ClassesRoot, std::string(o.progId) + "\\CLSID", "", text), ERROR_SUCCESS);
    }
    EXPECT_TRUE(twr::reg::KeyExists(Hive::ClassesRoot, "TesselPc.TlCommunication.1.7"));
    EXPECT_TRUE(twr::reg::KeyExists(Hive::ClassesRoot, "TesselPc.TlCommunication.1.8"));
    for (const ClassRow& c : Classes()) {
        EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, std::string("CLSID\\") + c.clsid)) << c.name;
        EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, c.progId)) << c.name;
        EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, c.independentProgId)) << c.name;
    }
    EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, "Interface\\" + GuidToString(ICTlCompiler::kIid)));
    EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, "TypeLib\\{63929193-C870-4D2F-9F34-FE33E8DC7932}"));
    ComPtr<IUnknown> none;
    EXPECT_NE(CreateAny(MakeGuid(OldClasses()[19].clsid), IID_IUnknown, none), S_OK);
}

TEST_F(TesselPcTest, UnregistrationReportsARowWhoseOldKeyWasDeletedAndRemovesTheOthers) {
    RegisterServer();
    const std::string row7 = OldClasses()[6].clsid;
    ASSERT_EQ(twr::reg::DeleteTree(Hive::ClassesRoot, "CLSID\\" + row7), ERROR_SUCCESS);
    auto r = Regsvr({"-u", "-s", ServerPath()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(" Current Version COM was successfully removed,\nbut CoTreatAsClass(clsidOld, CLSID_NULL) "
                         "failed.\n(clsidOld = " +
                         row7 + ")"),
              std::string::npos)
        << r.err;
    for (const OldRow& o : OldClasses())
        EXPECT_FALSE(twr::reg::KeyExists(Hive::ClassesRoot, std::string("CLSID\\") + o.clsid + "\\TreatAs"))
            << o.progId;
}

TEST_F(TesselPcTest, TheRerouteRoutineReportsAFailingRowAndReroutesTheRest) {
    std::vector<std::string> messages;
    auto previous = twr::com::SetRegistrationReporter(
        [&messages](const std::string& caption, const std::string& text) { messages.push_back(caption + "|" + text); });
    const CLSID current = MakeGuid(Classes()[0].clsid);
    ASSERT_EQ(twr::reg::CreateKey(Hive::ClassesRoot, std::string("CLSID\\") + Classes()[0].clsid), ERROR_SUCCESS);
    HRESULT all = S_OK;
    for (std::size_t i = 0; i < OldClasses().size(); ++i) {
        const std::string progId = i == 4 ? "TesselPc\\\\Refused" : OldClasses()[i].progId;  // an empty key name
        all |= twr::com::RerouteOldClass(MakeGuid(OldClasses()[i].clsid), progId, current,
                                         twr::com::RerouteCaptions::All("TesselPc"));
    }
    twr::com::SetRegistrationReporter(previous);
    EXPECT_LT(all, 0);
    const std::string row5 = OldClasses()[4].clsid;
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "TesselPc|Couldn't register CLSID '" + row5 + "'\n under HKCR\\TesselPc\\\\Refused",
                            "TesselPc|Reroute from " + row5 + " to " + Classes()[0].clsid + " failed.",
                        }));
    for (std::size_t i = 5; i < OldClasses().size(); ++i) {
        std::string treatAs;
        EXPECT_EQ(twr::reg::GetString(Hive::ClassesRoot, std::string("CLSID\\") + OldClasses()[i].clsid + "\\TreatAs",
                                      "", treatAs),
                  ERROR_SUCCESS);
        EXPECT_EQ(treatAs, Classes()[0].clsid);
    }
}

}  // namespace
