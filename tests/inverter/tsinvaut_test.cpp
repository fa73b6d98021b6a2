// The inverter automation facade: its dispatch table, the common pointer rule and the conversions,
// through IDispatch (by name and by id) and through the vtable. The real path runs over the
// registered TsInvCommunication to the simulated inverter; the conversions are watched on the
// server side through a recording stand-in registered under the server's class identity.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "inverter/disp_ts_inv_communication.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/ts_inv_communication.h"
#include "inverter/tsinv_recorder.h"
#include "outside/invsim/configuration.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/invsim/usb_attachment.h"
#include "platform/com/com.h"
#include "platform/com/com_ptr.h"
#include "platform/com/oleauto.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"

namespace twr::inverter {
namespace {

using com::ComPtr;

// Checks the facade in three ways: its member table and registration, real calls that reach the
// simulated inverter, and conversions as a recording server sees them. Tests create the facade by
// ProgID, or with CreateHere when a hook or the code page of this program matters, and call it by
// name or through the vtable. UseRecorder must come before the creation, because it changes the
// library behind the server's class identity. COM status and result code are checked separately: a
// refused call returns S_FALSE or E_POINTER and puts its code in the value. The test owns the
// arrays it passes, including replacements.
constexpr LONG kNullPointer = static_cast<LONG>(0x80A0010A);
// Expected when an array has the wrong form: 65,538 channels, or a receive array whose first index
// is 1.
constexpr LONG kShape = static_cast<LONG>(0x80A00105);
// Expected when a replacement array cannot be created.
constexpr LONG kNoMemory = static_cast<LONG>(0x80020004);

// The order is part of the test: entry i must have dispatch id i + 1, so Close at index 2 is 3 and
// StartIO at index 108 is 109. The 30 properties start at index 79, and a loop below relies on
// that.
const char* const kMembers[] = {
    "SetComProtocol",
    "Open",
    "Close",
    "SetAccess",
    "GetAccess",
    "ReleaseLevel2",
    "ReleaseLevel3",
    "Parameter_GetInitValue",
    "Parameter_GetParameter",
    "Parameter_GetProgram1",
    "Parameter_GetProgram2",
    "Parameter_GetFmAm",
    "Parameter_GetAdjust",
    "Parameter_AnalogMonitor",
    "Parameter_SetParameter",
    "Parameter_SetProgram1",
    "Parameter_SetProgram2",
    "Parameter_SetFmAm",
    "Parameter_SetAdjust",
    "Parameter_ParameterClear",
    "Parameter_SetClearValue",
    "Parameter_GetAutoTuning",
    "Operation_Reset",
    "Operation_GetFrequency",
    "Operation_SetFrequency",
    "Operation_GetControl",
    "Operation_SetControl",
    "Operation_SetControl2",
    "Operation_GetMode",
    "Operation_SetMode",
    "Operation_GetErrorHistory",
    "Operation_ClearErrorHistory",
    "Diagnosis_GetTroubleA1",
    "Diagnosis_GetTroubleA2",
    "Diagnosis_GetTroubleA3",
    "Monitor_Read",
    "Monitor_GetInput",
    "Monitor_GetInputLocation",
    "Monitor_GetOutputLocation",
    "Configuration_GetModelCode",
    "Configuration_GetOption",
    "Configuration_SetPuCode",
    "Configuration_GetVersion",
    "Parameter_GetClearValueInfo",
    "Parameter_GetE2ROM",
    "Parameter_SetE2ROM",
    "Operation_SetControlRun",
    "Operation_SetControlStop",
    "Operation_GetTraceData",
    "Monitor_Read2",
    "MachineAnalyzer_Start",
    "MachineAnalyzer_SetTorque",
    "MachineAnalyzer_SetStrokeLimit",
    "MachineAnalyzer_SetAxisDirection",
    "MachineAnalyzer_SetFilterTimeConst",
    "MachineAnalyzer_GetStatus",
    "MachineAnalyzer_GetRatingTorque",
    "MachineAnalyzer_GetData",
    "Generic_CommandData",
    "Configuration_GetRegionCode",
    "Monitor_GetOutput",
    "Monitor_GetOptionInput",
    "Monitor_GetOptionOutput",
    "SetUsbProtocol",
    "Parameter_GetFunctionGroup",
    "Generic_SendReceive",
    "SetDPXComProtocol",
    "SetDPXUsbProtocol",
    "Buffering_SetData",
    "Buffering_SetSamplingTime",
    "Buffering_ReadStart",
    "Buffering_ReadEnd",
    "Buffering_GetData",
    "Buffering_GetDataInfo",
    "Buffering_SetThreadPriority",
    "SetSeamlessProtocol",
    "SetFieldNetExtension",
    "GetFunctionInfo",
    "SetFunctionInfo",
    "NetworkNumber",
    "StationNumber",
    "UnitNumber",
    "ConnectUnitNumber",
    "IONumber",
    "CpuType",
    "UnitType",
    "PacketType",
    "ProtocolType",
    "PortNumber",
    "BaudRate",
    "DataBits",
    "Parity",
    "StopBits",
    "Control",
    "HostAddress",
    "CpuTimeOut",
    "TimeOut",
    "SumCheck",
    "SourceNetworkNumber",
    "SourceStationNumber",
    "DestinationPortNumber",
    "DestinationIONumber",
    "ConnectChannelNumber",
    "MultiDropChannelNumber",
    "ThroughNetworkType",
    "IntelligentPreferenceBit",
    "DidPropertyBit",
    "DsidPropertyBit",
    "StartIO",
};

VARIANT I2(SHORT v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    return x;
}
VARIANT I4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
// The call writes through p, so the variable must live until it returns and T must match vt. For
// an array T is SAFEARRAY*, which lets the facade put a different array in the caller's variable.
template <class T>
VARIANT Ref(VARTYPE vt, T* p) {
    VARIANT x;
    VariantInit(&x);
    x.vt = static_cast<VARTYPE>(vt | VT_BYREF);
    x.byref = p;
    return x;
}

// Makes a one-dimensional array that the caller must destroy. Any type other than VT_I2 is filled
// as bytes, so VT_UI1 is the other type to use. The lower bound changes only the index range; the
// raw data is filled from offset 0 either way.
SAFEARRAY* Vector(VARTYPE vt, const std::vector<int>& values, LONG lower = 0) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lower};
    SAFEARRAY* psa = SafeArrayCreate(vt, 1, &bound);
    void* data = nullptr;
    SafeArrayAccessData(psa, &data);
    for (size_t i = 0; i < values.size(); ++i) {
        if (vt == VT_I2)
            static_cast<SHORT*>(data)[i] = static_cast<SHORT>(values[i]);
        else
            static_cast<BYTE*>(data)[i] = static_cast<BYTE>(values[i]);
    }
    SafeArrayUnaccessData(psa);
    return psa;
}
// Copies the elements into ints for comparison. It counts from 0 to the upper bound, so the array
// must start at 0; an empty one has the upper bound -1 and gives an empty vector. T must have the
// element's size.
template <class T>
std::vector<int> Values(SAFEARRAY* psa) {
    std::vector<int> out;
    LONG upper = -1;
    SafeArrayGetUBound(psa, 1, &upper);
    void* data = nullptr;
    SafeArrayAccessData(psa, &data);
    for (LONG i = 0; i <= upper; ++i) out.push_back(static_cast<const T*>(data)[i]);
    SafeArrayUnaccessData(psa);
    return out;
}

class TsInvAutTest : public test::InverterFixture {
protected:
    void SetUp() override {
        InverterFixture::SetUp();
        // Both registrations are needed: the facade is found by its own class, and creating it in
        // turn creates the server by class identity.
        ASSERT_EQ((Entry<HRESULT()>("TesselInv", "DllRegisterServer")()), S_OK);
        ASSERT_EQ((Entry<HRESULT()>("TsInvAut285", "DllRegisterServer")()), S_OK);
    }
    void TearDown() override {
        // The reference has to go first, or the facade's library would still be in use when the
        // unused ones are freed.
        facade.Reset();
        CoFreeUnusedLibraries();
        // The hook and the code page state belong to the whole program, so a value left by one
        // test would change the tests after it.
        TsInvAutArrayCreateHook() = &SafeArrayCreateVector;
        text::ResetCodePageState();
        InverterFixture::TearDown();
    }
    // The server's class identity served by the recording stand-in, its state cleared.
    test::TsInvRecorderState& UseRecorder() {
        const std::string key = "CLSID\\" + com::GuidToString(CLSID_TsInvCommunication) + "\\InprocServer32";
        // Replaces just the library path. The facade still asks for the same class identity and
        // gets the recorder without any change on its side.
        EXPECT_EQ(reg::SetString(reg::Hive::ClassesRoot, key, "", TWR_TSINV_RECORDER), 0);
        // Loading the path COM will load gives the same library instance, hence the same static
        // state. The handle stays open, which keeps the returned reference valid after the COM
        // side lets go.
        void* h = dlopen(TWR_TSINV_RECORDER, RTLD_NOW);
        EXPECT_NE(h, nullptr) << dlerror();
        auto* state = reinterpret_cast<test::TsInvRecorderState* (*)()>(dlsym(h, "TsInvRecorder"))();
        *state = test::TsInvRecorderState{};
        return *state;
    }
    // The facade created by its ProgID, as a scripting client creates it.
    void CreateByProgId() {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"TsInvAut.DispTsInvCommunication", &clsid), S_OK);
        ASSERT_EQ(clsid, CLSID_DispTsInvCommunication);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, facade.OutVoid()), S_OK);
    }
    // The facade of this program's own copy of the class (its test hooks reach it).
    void CreateHere() { ASSERT_EQ(CreateDispTsInvCommunication(nullptr, IID_IDispatch, facade.OutVoid()), S_OK); }
    // The cast holds because the facade's IDispatch is the base of its dual interface. Direct
    // calls let a test pass null pointers and raw arrays without VARIANTs in between.
    IDispTsInvCommunication* Vtable() { return static_cast<IDispTsInvCommunication*>(facade.Get()); }
    // A call by name: its COM status, and the result code (the call's value) in `ret`.
    HRESULT Call(const char* name, std::vector<VARIANT> args, LONG* ret = nullptr) {
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = com::InvokeByName(facade.Get(), name, DISPATCH_METHOD, std::move(args), &result);
        // The filler marks a call that left no VT_I4 result, so a missing value is not taken for
        // the success code 0.
        if (ret) *ret = result.vt == VT_I4 ? result.lVal : 0x7A7A7A7A;
        VariantClear(&result);
        return hr;
    }
    // Does not clear the value, so a caller that passes a string still has to free it.
    HRESULT Put(const char* name, VARIANT value) {
        return com::InvokeByName(facade.Get(), name, DISPATCH_PROPERTYPUT, {value}, nullptr);
    }
    // Needs AttachSerial and a created facade first. The settings go in before Open, which uses
    // them, and connect type 0 selects the serial line.
    void OpenSerial() {
        LONG ret = -1;
        ASSERT_EQ(Call("SetComProtocol", {I4(3), I4(19200), I4(8), I4(2), I4(2), I4(0), I4(1), I4(2000)}, &ret), S_OK);
        ASSERT_EQ(Call("Open", {I4(0)}, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        // Drops the traffic of the opening, so a later look at the log shows only what the test
        // itself caused.
        Inverter("clear-log");
    }

    // Holds the only lasting reference to the object under test.
    ComPtr<IDispatch> facade;
};

// ---- the dispatch table

TEST_F(TsInvAutTest, TheHundredAndNineMembersCarryTheirDispatchIdsInSlotOrder) {
    CreateByProgId();
    // Guards the list itself: a missing or extra entry would shift the expected ids of those
    // behind it.
    ASSERT_EQ(std::size(kMembers), 109u);
    for (size_t i = 0; i < std::size(kMembers); ++i) {
        std::u16string name = com::Utf8ToUtf16(kMembers[i]);
        // GetIDsOfNames takes pointers to writable text, hence the local copy of each name.
        LPOLESTR names[] = {name.data()};
        DISPID id = 0;
        ASSERT_EQ(facade->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << kMembers[i];
        EXPECT_EQ(id, static_cast<DISPID>(i + 1)) << kMembers[i];
    }
    // The lower-case spelling must find the same id, as dispatch names are matched without regard
    // to case.
    std::u16string lower = u"startio", init = u"Parameter_GetInitValue";
    LPOLESTR one[] = {lower.data()}, two[] = {init.data()};
    DISPID id = 0;
    EXPECT_EQ(facade->GetIDsOfNames(IID_NULL, one, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 109);
    EXPECT_EQ(facade->GetIDsOfNames(IID_NULL, two, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 8);
    // By id: 3 is Close, which reports the link that is not open as its value.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    // S_FALSE is a success status in COM, so the caller has to look at the result value to learn
    // that Close failed.
    ASSERT_EQ(facade->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, kEngineNotOpen);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(facade->GetTypeInfo(0, 0, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IDispTsInvCommunication::kIid);
    // 79 methods and 30 properties make 109 functions, so each property contributes one function,
    // not a separate getter and setter.
    EXPECT_EQ(attr->cFuncs, 109);
    // The attributes belong to the type information and must be given back to it, before info
    // itself is released.
    info->ReleaseTypeAttr(attr);
}

TEST_F(TsInvAutTest, RegistrationWritesTheClassTheProgIdsAndTheTypeLibrary) {
    using reg::Hive;
    const std::string clsid = com::GuidToString(CLSID_DispTsInvCommunication);
    // The preset text tells a value that is missing from one that exists but is empty.
    auto text = [](const std::string& key, const std::string& name) {
        std::string v = "<none>";
        reg::GetString(Hive::ClassesRoot, key, name, v);
        return v;
    };
    EXPECT_EQ(text("CLSID\\" + clsid, ""), "DispTsInvCommunication Class");
    EXPECT_EQ(text("CLSID\\" + clsid + "\\ProgID", ""), "TsInvAut.DispTsInvCommunication.9");
    EXPECT_EQ(text("CLSID\\" + clsid + "\\VersionIndependentProgID", ""), "TsInvAut.DispTsInvCommunication");
    EXPECT_EQ(text("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(text("CLSID\\" + clsid + "\\TypeLib", ""), "{FE6363A1-1951-45C7-9DD1-AD4E386361EE}");
    EXPECT_EQ(text("CLSID\\" + clsid, "AppID"), clsid);
    EXPECT_TRUE(reg::KeyExists(Hive::ClassesRoot, "CLSID\\" + clsid + "\\Programmable"));
    EXPECT_EQ(text("AppID\\" + clsid, "DllSurrogate"), "");
    EXPECT_EQ(text("TsInvAut.DispTsInvCommunication\\CurVer", ""), "TsInvAut.DispTsInvCommunication.9");
    EXPECT_EQ(text("TsInvAut.DispTsInvCommunication.9\\CLSID", ""), clsid);
    ComPtr<ITypeLib> lib;
    // Loads through the registry instead of by file name, so it succeeds only if the type library
    // was registered too.
    ASSERT_EQ(LoadRegTypeLib(LIBID_TSINVAUTLib, 1, 0, 0x409, lib.Out()), S_OK);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IDispTsInvCommunication::kIid, info.Out()), S_OK);
    // Runs last because it removes what the checks above read; the class key and the
    // version-independent ProgID must both be gone.
    ASSERT_EQ((Entry<HRESULT()>("TsInvAut285", "DllUnregisterServer")()), S_OK);
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "CLSID\\" + clsid));
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "TsInvAut.DispTsInvCommunication"));
}

// ---- the real path: the registered server and the simulated inverter

TEST_F(TsInvAutTest, AParameterReadByNameGivesItsValuesByReferenceAndTheResultAsTheValue) {
    AttachSerial();
    // Sets the value in the inverter, not through the facade, so the read below has to cross the
    // whole path to find it.
    ASSERT_EQ(Inverter("set 7 1234"), "ok");
    CreateByProgId();
    OpenSerial();
    LONG value = -1, ret = -1;
    SHORT point = -1, unit = -1;
    // The name is in lower case on purpose. The outputs are passed by reference and the last
    // vtable parameter, the result code, comes back as the call's value.
    ASSERT_EQ(
        Call("parameter_getparameter", {I2(7), I2(0), Ref(VT_I4, &value), Ref(VT_I2, &point), Ref(VT_I2, &unit)}, &ret),
        S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(value, 1234);
    // Written through the facade, read back from the inverter itself.
    ASSERT_EQ(Call("Parameter_SetParameter", {I2(7), I2(0), I4(555)}, &ret), S_OK);
    EXPECT_EQ(Inverter("get 7"), "ok 555");
    EXPECT_EQ(Call("Close", {}, &ret), S_OK);
    // The first Close ended the link, so the second finds nothing open and reports it as S_FALSE
    // with a code other than 0.
    EXPECT_EQ(Call("Close", {}, &ret), S_FALSE);
    EXPECT_NE(ret, 0);
}

TEST_F(TsInvAutTest, ANullOutPointerThroughTheVtableSendsNothing) {
    AttachSerial();
    CreateByProgId();
    OpenSerial();
    // The outputs start at 9 so that the zeros below prove the facade cleared them.
    LONG value = 9, ret = 0;
    SHORT point = 9;
    // Only the unit pointer is missing. The refusal still clears the outputs that are there and
    // reports its code through ret.
    EXPECT_EQ(Vtable()->Parameter_GetParameter(7, 0, &value, &point, nullptr, &ret), E_POINTER);
    EXPECT_EQ(ret, kNullPointer);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(point, 0);
    value = 9;
    // The second &point only fills the unit's place with a valid pointer, so that the missing
    // plRet is the one error.
    EXPECT_EQ(Vtable()->Parameter_GetParameter(7, 0, &value, &point, &point, nullptr), E_POINTER);
    EXPECT_EQ(value, 0);               // cleared though plRet is missing
    EXPECT_EQ(Inverter("log"), "ok");  // nothing reached the inverter
}

// ---- the conversions, seen by the server

TEST_F(TsInvAutTest, OpenOnTheNetworkBeforeAnyPropertyPassesARecordOfZeros) {
    auto& s = UseRecorder();
    CreateByProgId();
    LONG ret = -1;
    ASSERT_EQ(Call("Open", {I4(4)}, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    // The record has to reach the server before Open, which relies on it; the log shows the two
    // calls in that order.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"Communication_SetSeamlessProtocol", "Communication_Open"}));
    const tagSTIECMOPEN zero{};
    // A comparison byte by byte works because the recorder clears the host pointer in its copy;
    // whether the address was null on arrival is checked through hostNull.
    EXPECT_EQ(std::memcmp(&s.record, &zero, sizeof zero), 0);
    EXPECT_TRUE(s.hostNull);
    EXPECT_EQ(s.startIO, 0);
    // Other connect types go to Open alone.
    s.calls.clear();
    ASSERT_EQ(Call("Open", {I4(0)}, &ret), S_OK);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"Communication_Open"}));
}

TEST_F(TsInvAutTest, EachPropertyFillsItsFieldOfTheRecordAndSurvivesClose) {
    auto& s = UseRecorder();
    CreateByProgId();
    LONG value = 1;
    // Index 79 is the first property. The counter skips HostAddress, so the 15 properties before
    // it get 1 to 15 and the 14 after it get 16 to 29, with StartIO last.
    for (size_t i = 79; i < 109; ++i) {
        if (std::string(kMembers[i]) == "HostAddress") {
            BSTR host = SysAllocString(u"plcsim:plc1");
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = host;
            ASSERT_EQ(Put(kMembers[i], v), S_OK);
            // Freed before Open uses the address, so the test passes only if the facade made its
            // own copy.
            SysFreeString(host);
        } else {
            ASSERT_EQ(Put(kMembers[i], I4(value++)), S_OK) << kMembers[i];
        }
    }
    EXPECT_TRUE(s.calls.empty());  // the puts only keep
    LONG ret = -1;
    // Close comes before the first Open here; the kept properties must still reach the record
    // afterwards.
    ASSERT_EQ(Call("Close", {}, &ret), S_OK);
    ASSERT_EQ(Call("Open", {I4(4)}, &ret), S_OK);
    // Reads the record as a row of LONGs from its first field: 15 before the host pointer and 13
    // after it. This works only while those fields stay LONGs in the order of the property list.
    const LONG* fields = &s.record.lNetworkNumber;
    for (int i = 0; i < 15; ++i) EXPECT_EQ(fields[i], i + 1);
    const LONG* after = &s.record.lCpuTimeOut;
    for (int i = 0; i < 13; ++i) EXPECT_EQ(after[i], i + 16);
    EXPECT_EQ(s.host, u"plcsim:plc1");
    EXPECT_EQ(s.startIO, 29);
}

TEST_F(TsInvAutTest, SetSeamlessProtocolReplacesWhatThePropertiesKept) {
    auto& s = UseRecorder();
    CreateByProgId();
    BSTR first = SysAllocString(u"first:host");
    ASSERT_EQ(Vtable()->put_HostAddress(first), S_OK);
    ASSERT_EQ(Vtable()->put_StationNumber(77), S_OK);
    BSTR second = SysAllocString(u"second:host");
    LONG ret = -1;
    // Each argument has its own number, so a swapped pair would show: 1 to 15 stand before the
    // host, 16 to 28 after it, and 0x40 is the start IO.
    ASSERT_EQ(Vtable()->SetSeamlessProtocol(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, second, 16, 17, 18, 19,
                                            20, 21, 22, 23, 24, 25, 26, 27, 28, 0x40, &ret),
              S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_TRUE(s.calls.empty());  // stored, nothing sent
    // The refused call must leave the stored settings alone: the Open below still sends the second
    // host.
    EXPECT_EQ(Vtable()->SetSeamlessProtocol(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, nullptr, 16, 17, 18, 19,
                                            20, 21, 22, 23, 24, 25, 26, 27, 28, 0x40, &ret),
              E_POINTER);
    EXPECT_EQ(ret, kNullPointer);
    ASSERT_EQ(Vtable()->Open(4, &ret), S_OK);
    // 2 instead of 77 shows that the stored call overrode the earlier property.
    EXPECT_EQ(s.record.lStationNumber, 2);
    EXPECT_EQ(s.record.lDsidPropertyBit, 28);
    EXPECT_EQ(s.host, u"second:host");
    EXPECT_EQ(s.startIO, 0x40);
    SysFreeString(first);
    SysFreeString(second);
}

TEST_F(TsInvAutTest, TheHostAddressPassesThroughTheInstallationsCodePage) {
    auto& s = UseRecorder();
    text::SetCurrentCodePage(text::CodePage::Cp932);  // the servo tool's, which the facade does not use
    // The code page was set in this program, so the facade must be this program's copy for the
    // setting to be able to affect it.
    CreateHere();
    // The Greek capital omega exists in code page 932, so the question mark at the server shows
    // that a different page made the conversion.
    BSTR host = SysAllocString(u"plcsim:\u03a9");
    ASSERT_EQ(Vtable()->put_HostAddress(host), S_OK);
    SysFreeString(host);
    LONG ret = -1;
    ASSERT_EQ(Vtable()->Open(4, &ret), S_OK);
    EXPECT_EQ(s.host, u"plcsim:?");
}

TEST_F(TsInvAutTest, BufferingChannelsOfMinusOneSelectNoneAndLongArraysAreRefused) {
    auto& s = UseRecorder();
    CreateByProgId();
    // A single -1 means no channels, so the facade must send the count 0. The recorder keeps the
    // count as it came, so a forwarded 1 or -1 would show.
    SAFEARRAY* digital = Vector(VT_I2, {-1});
    SAFEARRAY* analog = Vector(VT_I2, {1, 2});
    LONG ret = -1;
    ASSERT_EQ(Vtable()->Buffering_SetData(&digital, &analog, &ret), S_OK);
    EXPECT_EQ(s.digitalCount, 0);
    EXPECT_EQ(s.analogCount, 2);
    EXPECT_EQ(s.analog, (std::vector<SHORT>{1, 2}));
    SafeArrayDestroy(digital);
    // 65,538 channels would pass as a count of 2.
    s.calls.clear();
    digital = Vector(VT_I2, std::vector<int>(65538, 3));
    EXPECT_EQ(Vtable()->Buffering_SetData(&digital, &analog, &ret), S_FALSE);
    EXPECT_EQ(ret, kShape);
    EXPECT_TRUE(s.calls.empty());
    // The digital array is still too long here, yet the null pointer is what gets reported:
    // pointers are checked before the arrays' form.
    EXPECT_EQ(Vtable()->Buffering_SetData(&digital, nullptr, &ret), E_POINTER);
    EXPECT_EQ(ret, kNullPointer);
    SafeArrayDestroy(digital);
    SafeArrayDestroy(analog);
}

TEST_F(TsInvAutTest, SendReceiveNeedsArraysFromZeroAndCopiesTheAnswerBack) {
    auto& s = UseRecorder();
    s.answer = {0x02, 'A', 'B'};
    CreateByProgId();
    SAFEARRAY* send = Vector(VT_UI1, {5, '0', '1'});
    // Its indexes run from 1 to 4, which the facade refuses even though the size is right.
    SAFEARRAY* receive = Vector(VT_UI1, {0, 0, 0, 0}, 1);
    // Starts at 7 so that the 0 after the refusal shows the count was cleared.
    LONG count = 7, ret = -1;
    EXPECT_EQ(Vtable()->Generic_SendReceive(0, &send, &receive, &count, &ret), S_FALSE);
    EXPECT_EQ(ret, kShape);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(s.calls.empty());
    SafeArrayDestroy(receive);
    // Filled with 9 so that a byte the answer does not reach can be recognized.
    receive = Vector(VT_UI1, {9, 9, 9, 9});
    ASSERT_EQ(Call("Generic_SendReceive",
                   {[] {
                        // Builds the one byte argument in place, as the helpers above make only
                        // VT_I2 and VT_I4 values.
                        VARIANT b;
                        VariantInit(&b);
                        b.vt = VT_UI1;
                        b.bVal = 1;
                        return b;
                    }(),
                    Ref(VT_ARRAY | VT_UI1, &send), Ref(VT_ARRAY | VT_UI1, &receive), Ref(VT_I4, &count)},
                   &ret),
              S_OK);
    EXPECT_EQ(s.sent, (std::vector<BYTE>{5, '0', '1'}));
    // The capacity is the receive array's length of 4, while the count is the 3 bytes really
    // answered; the fourth element keeps its 9.
    EXPECT_EQ(s.capacity, 4);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Values<BYTE>(receive), (std::vector<int>{0x02, 'A', 'B', 9}));
    SafeArrayDestroy(send);
    SafeArrayDestroy(receive);
}

// The caller's seven arrays: one element k each, or none when `empty`.
class BufferedArrays {
public:
    // Array k holds the single value k, so a test can tell which old array is still there. Arrays
    // 0 to 2 hold bytes and 3 to 6 hold words, as Buffering_GetData expects.
    explicit BufferedArrays(bool empty = false) {
        for (int k = 0; k < 7; ++k)
            arrays[k] = Vector(k < 3 ? VT_UI1 : VT_I2, empty ? std::vector<int>{} : std::vector<int>{k});
    }
    // Destroys what the pointers name now, so it also frees replacements. The null check covers
    // the case where a failed replacement left no array.
    ~BufferedArrays() {
        for (SAFEARRAY* a : arrays)
            if (a) SafeArrayDestroy(a);
    }
    SAFEARRAY* arrays[7];
};

TEST_F(TsInvAutTest, BufferedSamplesReplaceTheCallersArraysAndNoSamplesLeaveThem) {
    auto& s = UseRecorder();
    CreateByProgId();
    BufferedArrays b;
    SAFEARRAY* before[7];
    // Keeps the old addresses for comparison only; once an array is replaced, its old address must
    // not be used.
    std::copy(std::begin(b.arrays), std::end(b.arrays), before);
    SAFEARRAY** a = b.arrays;
    LONG ret = -1;
    // The recorder's sample count is still 0, so no arrays are handed out and all seven pointers
    // must stay the same.
    ASSERT_EQ(Vtable()->Buffering_GetData(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &ret), S_OK);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(a[k], before[k]);
    s.samples = 3;
    s.handOut[1] = false;  // no trip array
    ASSERT_EQ(Call("Buffering_GetData",
                   {Ref(VT_ARRAY | VT_UI1, &a[0]), Ref(VT_ARRAY | VT_UI1, &a[1]), Ref(VT_ARRAY | VT_UI1, &a[2]),
                    Ref(VT_ARRAY | VT_I2, &a[3]), Ref(VT_ARRAY | VT_I2, &a[4]), Ref(VT_ARRAY | VT_I2, &a[5]),
                    Ref(VT_ARRAY | VT_I2, &a[6])},
                   &ret),
              S_OK);
    EXPECT_EQ(ret, 0);
    // The array that was not handed out keeps both its address and its old content, while its
    // neighbours are replaced.
    EXPECT_EQ(a[1], before[1]);
    EXPECT_EQ(Values<BYTE>(a[1]), (std::vector<int>{1}));
    EXPECT_EQ(Values<BYTE>(a[0]), (std::vector<int>{0, 1, 2}));
    // Sample i of array k is k * 100 + i, so array 2 gives 200 to 202, which still fits in a byte;
    // array 6 with 600 needs the word type.
    EXPECT_EQ(Values<BYTE>(a[2]), (std::vector<int>{200, 201, 202}));
    EXPECT_EQ(Values<SHORT>(a[6]), (std::vector<int>{600, 601, 602}));
    // The element type of a new array must match its place, since a client reads the elements by
    // that type.
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(a[0], &vt);
    EXPECT_EQ(vt, VT_UI1);
    SafeArrayGetVartype(a[3], &vt);
    EXPECT_EQ(vt, VT_I2);
}

TEST_F(TsInvAutTest, BufferedSamplesOfTheRealServerOverUsbFollowTheInverter) {
    const auto description = invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json");
    ASSERT_EQ(invsim::WriteInverterConfiguration(description), 0);
    invsim::SerialAttachment line;
    line.Add(description, 3);
    ASSERT_TRUE(line.Start());
    // The USB device stands on the same simulated line and station, so commands given to the line
    // steer the inverter that the facade reads over USB.
    invsim::UsbAttachment device(line, 3, description.usbVendorId, description.usbProductId);
    std::string error;
    ASSERT_TRUE(device.Start(&error)) << error;
    // With a stepped clock simulated time moves only on command, so the number of samples does not
    // depend on the speed of the machine.
    ASSERT_EQ(line.Control("clock stepped"), "ok");
    ASSERT_EQ(line.Control("frequency 30"), "ok");
    // Starts the run toward 30 Hz, so the sampled frequency has a rising ramp to show.
    ASSERT_EQ(line.Control("forward"), "ok");
    CreateByProgId();
    LONG ret = -1;
    ASSERT_EQ(Call("SetUsbProtocol", {I4(0x1E1), I4(3), I4(0), I4(2000)}, &ret), S_OK);
    ASSERT_EQ(Call("Open", {I4(1)}, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    SAFEARRAY* digital = Vector(VT_I2, {0});
    // Two analog channels fill the arrays at index 3 and 4; the third and fourth channels stay
    // unused.
    SAFEARRAY* analog = Vector(VT_I2, {1, 2});
    ASSERT_EQ(Vtable()->Buffering_SetData(&digital, &analog, &ret), S_OK);
    SafeArrayDestroy(digital);
    SafeArrayDestroy(analog);
    ASSERT_EQ(Call("Buffering_SetSamplingTime", {I4(1)}, &ret), S_OK);
    ASSERT_EQ(Call("Buffering_ReadStart", {I4(0)}, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    // Must follow ReadStart, so that the 200 steps fall within the buffering; they give the 200
    // samples awaited below.
    ASSERT_EQ(line.Control("step 200"), "ok");
    // The samples are fetched as the engine's polls bring them in, however slowly the machine runs.
    std::vector<int> cycle, hz, current;
    // Bounds the wait: if samples fail to come, the loop ends after 20 seconds and the size check
    // below fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (hz.size() < 200u && std::chrono::steady_clock::now() < until) {
        // Empty arrays, so a batch shows in their lengths: a replaced array may be made where the
        // caller's old one was, so its address tells nothing.
        BufferedArrays b(true);
        SAFEARRAY* third = b.arrays[5];
        SAFEARRAY** a = b.arrays;
        ASSERT_EQ(Vtable()->Buffering_GetData(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &ret), S_OK);
        ASSERT_EQ(ret, 0);
        EXPECT_EQ(a[5], third);  // no third channel: the caller's array kept
        EXPECT_TRUE(Values<SHORT>(a[5]).empty());
        // No batch has come yet. The short sleep leaves the engine time to poll before the next
        // try.
        if (Values<SHORT>(a[3]).empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // A batch may hold any part of the 200 samples, so the pieces are appended in order and
        // judged together after the loop.
        for (int v : Values<BYTE>(a[0])) cycle.push_back(v);
        for (int v : Values<SHORT>(a[3])) hz.push_back(v);
        for (int v : Values<SHORT>(a[4])) current.push_back(v);
    }
    ASSERT_EQ(hz.size(), 200u);
    // The samples are numbered from 0, so the last of 200 is 199, which still fits in the byte
    // array.
    EXPECT_EQ(cycle.back(), 199);
    // Sorted alone would also hold for a constant frequency; the check after it proves that the
    // frequency really rose.
    EXPECT_TRUE(std::is_sorted(hz.begin(), hz.end()));
    EXPECT_GT(hz.back(), hz.front());
    EXPECT_EQ(current.size(), 200u);
    ASSERT_EQ(Call("Buffering_ReadEnd", {}, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(Call("Close", {}, &ret), S_OK);
}

TEST_F(TsInvAutTest, AReplacementThatCannotBeCreatedLeavesANullPointerAndStops) {
    auto& s = UseRecorder();
    s.samples = 2;
    CreateHere();
    // Static because the hook is a plain function pointer and its lambda can capture nothing. It
    // is set to 0 separately, since a static keeps its value if the test is repeated in one
    // process.
    static int created;
    created = 0;
    TsInvAutArrayCreateHook() = [](VARTYPE vt, LONG lower, ULONG count) -> SAFEARRAY* {
        // The second creation fails: array 0 is already replaced, array 1 is lost in the attempt
        // and array 2 is never reached.
        return ++created == 2 ? nullptr : SafeArrayCreateVector(vt, lower, count);
    };
    BufferedArrays b;
    SAFEARRAY* third = b.arrays[2];
    SAFEARRAY** a = b.arrays;
    LONG ret = -1;
    EXPECT_EQ(Vtable()->Buffering_GetData(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &ret), S_FALSE);
    EXPECT_EQ(ret, kNoMemory);
    // The array replaced before the failure keeps its new samples, 0 * 100 + 0 and 0 * 100 + 1;
    // nothing is rolled back.
    EXPECT_EQ(Values<BYTE>(a[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(a[1], nullptr);  // its old array is gone: the caller must not free it again
    EXPECT_EQ(a[2], third);    // the replacements stopped
}

TEST_F(TsInvAutTest, TextResultsBecomeNewStringsAndNullTextsAreRefused) {
    auto& s = UseRecorder();
    CreateByProgId();
    BSTR version = nullptr, sub = nullptr;
    LONG ret = -1;
    ASSERT_EQ(Call("Configuration_GetVersion", {I2(0), Ref(VT_BSTR, &version), Ref(VT_BSTR, &sub)}, &ret), S_OK);
    EXPECT_EQ(std::u16string(version), u"7.10");
    EXPECT_EQ(std::u16string(sub), u"A3");
    // The strings are new ones that belong to the caller, who has to free each of them.
    SysFreeString(version);
    SysFreeString(sub);
    BSTR text = nullptr;
    // Text inputs and outputs are both needed: here the command text is null, and in the next call
    // both pointers of the PU code.
    EXPECT_EQ(Vtable()->Generic_CommandData(nullptr, 0, 0, &text, &ret), E_POINTER);
    EXPECT_EQ(ret, kNullPointer);
    EXPECT_EQ(Vtable()->Configuration_SetPuCode(1, nullptr, nullptr, &ret), E_POINTER);
    EXPECT_EQ(ret, kNullPointer);
    // Only the first call is in the log, so the two refused ones stopped in the facade.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"Configuration_GetVersion"}));
}

TEST_F(TsInvAutTest, CreationEndsWithTheStatusOfTheServersCreation) {
    const std::string key = "CLSID\\" + com::GuidToString(CLSID_TsInvCommunication);
    // Takes away the server but not the facade, whose creation must then pass on the server's own
    // status.
    ASSERT_EQ((Entry<HRESULT()>("TesselInv", "DllUnregisterServer")()), S_OK);
    // A start value other than null shows that the failed creation cleared the caller's pointer.
    IDispatch* object = reinterpret_cast<IDispatch*>(0x1);
    EXPECT_EQ(CoCreateInstance(CLSID_DispTsInvCommunication, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // A server without one of the nine interfaces: the references taken are let go.
    auto& s = UseRecorder();
    s.refuse = &ITsInvBuffering::kIid;
    EXPECT_EQ(CreateDispTsInvCommunication(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The server object was created before the missing interface was noticed, so 0 shows that the
    // references already taken were released.
    EXPECT_EQ(s.liveObjects, 0);
}

// ---- a client of its own: the automation client as a process, by ProgID and member names

class TsInvAutClientTest : public TsInvAutTest {
protected:
    // Runs a script in the automation client; its output. The client's exit code is checked (a
    // leak the sanitizer build finds at its end makes it fail).
    std::string Script(const std::string& lines, int expectedExit = 0) {
        // The counter gives each script of a test its own file, so a second script does not
        // overwrite the first.
        const auto path = tempDir / ("script" + std::to_string(++scripts) + ".txt");
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the client starts.
        std::ofstream(path) << lines;
        auto r = test::RunProgram(test::BuildDir() / "bin" / "twr_autoclient", {"--stop-on-failure", path.string()});
        EXPECT_EQ(r.exitCode, expectedExit) << r.out << r.err;
        return r.out;
    }
    // Each script runs in a new process with a new facade, so one that talks to the inverter has
    // to begin by opening the link. The text ends with a line break so that more calls can follow
    // directly.
    static constexpr const char* kOpen =
        "create TsInvAut.DispTsInvCommunication\n"
        "call SetComProtocol 3 19200 8 2 2 0 1 2000\n"
        "call Open 0\n";
    int scripts = 0;
};

TEST_F(TsInvAutClientTest, AScriptDrivesTheInverterThroughInvokeByName) {
    AttachSerial();
    ASSERT_EQ(Inverter("set 7 1234"), "ok");
    // Lets the test choose the moments at which the ramp is read; between two scripts simulated
    // time stands still.
    ASSERT_EQ(Inverter("clock stepped"), "ok");
    std::string out = Script(std::string(kOpen) +
                             "call Parameter_GetParameter i2:7 i2:0 &i4 &i2 &i2\n"
                             "call Parameter_SetParameter i2:7 i2:0 50\n"
                             "call Operation_SetFrequency i2:0 3000\n"
                             "call Operation_SetControlRun i2:2\n"
                             "call Close\n");
    EXPECT_NE(out.find("create TsInvAut.DispTsInvCommunication -> 00000000"), std::string::npos) << out;
    EXPECT_NE(out.find("Parameter_GetParameter -> 00000000 ret=00000000 1234 "), std::string::npos) << out;
    EXPECT_EQ(Inverter("get 7"), "ok 50");  // the acceleration time back to 5.0 s
    // The output frequency rises along the ramp: 12 Hz after one second, 30 Hz from 2.5 s on.
    ASSERT_EQ(Inverter("step 1000"), "ok");
    out = Script(std::string(kOpen) + "call Monitor_Read i2:1 &i4 &i2 &i2\n");
    // One second at 12 Hz per second gives 12 Hz, reported as 1200 with 2 decimal places.
    EXPECT_NE(out.find("Monitor_Read -> 00000000 ret=00000000 1200 2 "), std::string::npos) << out;
    // Makes 3000 ms in all, past the 2.5 s the ramp takes, so the trip happens at the full 30 Hz
    // and the error history shows 3000 with 2 decimals.
    ASSERT_EQ(Inverter("step 2000"), "ok");
    ASSERT_EQ(Inverter("trip 48"), "ok");
    out = Script(std::string(kOpen) + "call Monitor_Read i2:1 &i4 &i2 &i2\n" +
                 "call Operation_GetErrorHistory i2:1 i2:0 &i2 &i4 &i2 &i2\n");
    EXPECT_NE(out.find("Monitor_Read -> 00000000 ret=00000000 0 "), std::string::npos) << out;  // tripped: stopped
    EXPECT_NE(out.find("Operation_GetErrorHistory -> 00000000 ret=00000000 48 3000 2 "), std::string::npos) << out;
    // The buffering runs on USB only: a failed call, and the client stops there when told to.
    out = Script(
        std::string(kOpen) + "call Buffering_GetData &[ui1] &[ui1] &[ui1] &[i2] &[i2] &[i2] &[i2]\n" + "call Close\n",
        1);
    EXPECT_NE(out.find("Buffering_GetData -> 00000001 ret=80A00107 null null null null null null null"),
              std::string::npos)
        << out;
    // The missing line for Close proves that the client stopped at the failed call; its exit code
    // of 1 was checked in Script.
    EXPECT_EQ(out.find("Close"), std::string::npos) << out;
}

// The recording server answers in the client's process; what the client shows is checked.
TEST_F(TsInvAutClientTest, ArraysPropertiesAndBadLinesOfAScript) {
    // The returned state is of no use here: the client process has its own with the initial
    // values. Its answer is empty, so Generic_SendReceive shows four untouched zeros and a count
    // of 0.
    UseRecorder();
    std::string out = Script(
        "create TsInvAut.DispTsInvCommunication\n"
        "put HostAddress \"plcsim:plc1\"\n"
        "put StartIO 32\n"
        "call Open 4\n"
        "call Buffering_SetData &[i2:-1] &[i2:1,2]\n"
        "call Generic_SendReceive ui1:0 &[ui1:5,48,49] &[ui1*4] &i4\n"
        "call Configuration_GetVersion i2:0 &bstr &bstr\n"
        "call NoSuchMember\n"
        "call Close\n",
        1);
    // Each expected line is looked for on its own, so a failure names the line that is missing and
    // shows the whole output.
    for (const char* line :
         {"HostAddress -> 00000000\n", "StartIO -> 00000000\n", "Open -> 00000000 ret=00000000\n",
          "Buffering_SetData -> 00000000 ret=00000000 [-1] [1,2]\n",
          "Generic_SendReceive -> 00000000 ret=00000000 [5,48,49] [0,0,0,0] 0\n",
          "Configuration_GetVersion -> 00000000 ret=00000000 \"7.10\" \"A3\"\n", "error: NoSuchMember: no such member"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_EQ(out.find("Close"), std::string::npos) << out;  // stopped at the failed line
    // Without a failed line the client ends with 0.
    out = Script("create TsInvAut.DispTsInvCommunication\ncall Open 4\n");
    EXPECT_NE(out.find("Open -> 00000000 ret=00000000\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace twr::inverter
