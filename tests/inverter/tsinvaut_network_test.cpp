// The automation facade's network link: the properties set by name, Open(4) through the registered
// TsInvCommunication and TesselPc to the inverter station of the simulated PLC, and a parameter
// read and written there.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "inverter/inverter_fixture.h"
#include "inverter/tsinvaut.h"
#include "outside/invsim/configuration.h"
#include "outside/plc/install.h"
#include "outside/plc/plccomm/plccomm.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com.h"
#include "platform/com/com_ptr.h"
#include "platform/com/typelib.h"
#include "platform/named/named.h"

namespace twr::inverter {
namespace {

namespace fs = std::filesystem;

// Takes the facade over a network link from end to end. SetUp installs the PLC middleware,
// registers three libraries and writes the inverter configuration; the test then runs a simulated
// PLC with one inverter station and tells the facade where it is through properties. Calls go by
// name through IDispatch, and the written parameter is read back both through the facade and from
// the simulated inverter itself. TearDown lets the facade go before the simulator, so the client
// side ends before the PLC it talks to.
std::string Description(const std::string& name) { return invsim::SourceInverterDescriptionDir() + "/" + name; }

VARIANT Long(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
VARIANT Short(SHORT v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    return x;
}
// Only the address is stored, so the variable must outlive the call, and vt must describe T
// because byref carries no type.
template <class T>
VARIANT Ref(VARTYPE vt, T* p) {
    VARIANT x;
    VariantInit(&x);
    x.vt = static_cast<VARTYPE>(vt | VT_BYREF);
    x.byref = p;
    return x;
}

class TsInvAutNetworkTest : public test::InverterFixture {
protected:
    void SetUp() override {
        InverterFixture::SetUp();
        std::string error;
        ASSERT_EQ(plc::InstallPlcMiddleware((tempDir / "plc").string(), (test::BuildDir() / "lib").string(), &error), 0)
            << error;
        for (const char* lib : {"libTesselPc.so", "libTesselInv.so", "libTsInvAut285.so"}) {
            // The registration runs in a process of its own and gets an absolute path, so the
            // registered location does not depend on a working directory.
            auto r = test::RunProgram(test::BuildDir() / "bin" / "regsvr",
                                      {"-s", fs::canonical(test::BuildDir() / "lib" / lib).string()});
            ASSERT_EQ(r.exitCode, 0) << lib << r.err;
        }
        ASSERT_EQ(invsim::WriteInverterConfiguration(invsim::LoadInverterDescription(Description("small.json"))), 0);
    }
    void TearDown() override {
        facade.Reset();
        simulator.reset();
        // Comes after the facade is released, since a library with live objects cannot be
        // unloaded.
        CoFreeUnusedLibraries();
        // Keeps a clock set during this test from reaching the next one.
        named::UseRealClock();
        InverterFixture::TearDown();
    }
    // Returns the COM status and puts the call's value in ret. A result that is not VT_I4 gives
    // the filler 0x7A7A7A7A, so it cannot pass for the success code 0.
    HRESULT Call(const char* name, std::vector<VARIANT> args, LONG* ret) {
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = com::InvokeByName(facade.Get(), name, DISPATCH_METHOD, std::move(args), &result);
        *ret = result.vt == VT_I4 ? result.lVal : 0x7A7A7A7A;
        VariantClear(&result);
        return hr;
    }
    // Takes over the value and clears it, which frees a string inside; the caller must not free
    // the host address again.
    HRESULT Put(const char* name, VARIANT value) {
        HRESULT hr = com::InvokeByName(facade.Get(), name, DISPATCH_PROPERTYPUT, {value}, nullptr);
        VariantClear(&value);
        return hr;
    }

    std::unique_ptr<plc::Simulator> simulator;
    com::ComPtr<IDispatch> facade;
};

TEST_F(TsInvAutNetworkTest, ThePropertiesOpenTheInverterStationOfThePlc) {
    simulator = std::make_unique<plc::Simulator>();
    plc::PlcConfig c;
    c.name = "plc1";
    c.cpuType = 0x41;
    c.scanMs = 2;
    // The StartIO property below has to name this same 0x20, or the facade would address a
    // different module position.
    c.fieldStartIo = 0x20;
    // The leading 1 is the station number under which the test later looks up the inverter.
    c.fieldStations.push_back({1, Description("small.json"), 0, 300});
    std::string error;
    ASSERT_TRUE(simulator->Add(c, error)) << error;
    simulator->StartClock();
    plc::SimulatedPlc* p = simulator->Find("plc1");
    ASSERT_NE(p, nullptr);

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"TsInvAut.DispTsInvCommunication", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, facade.OutVoid()), S_OK);
    ASSERT_EQ(Put("CpuType", Long(0xFFFF)), S_OK);
    ASSERT_EQ(Put("ProtocolType", Long(plc::kNetworkProtocolType)), S_OK);
    ASSERT_EQ(Put("TimeOut", Long(2000)), S_OK);
    ASSERT_EQ(Put("StartIO", Long(0x20)), S_OK);
    VARIANT host;
    VariantInit(&host);
    host.vt = VT_BSTR;
    // The port is asked from the running PLC, so the test does not depend on a fixed number.
    host.bstrVal = SysAllocString(com::Utf8ToUtf16("127.0.0.1:" + std::to_string(p->Port())).c_str());
    ASSERT_EQ(Put("HostAddress", host), S_OK);

    LONG ret = -1;
    ASSERT_EQ(Call("Open", {Long(4)}, &ret), S_OK) << std::hex << ret;
    EXPECT_EQ(ret, 0);
    ASSERT_EQ(Call("Parameter_SetParameter", {Short(7), Short(0), Long(100)}, &ret), S_OK) << std::hex << ret;
    LONG value = -1;
    SHORT point = -1, unit = -1;
    ASSERT_EQ(Call("Parameter_GetParameter",
                   {Short(7), Short(0), Ref(VT_I4, &value), Ref(VT_I2, &point), Ref(VT_I2, &unit)}, &ret),
              S_OK)
        << std::hex << ret;
    EXPECT_EQ(value, 100);
    {
        // The simulator is still running here, so its field is read only under the lock.
        std::lock_guard<std::mutex> hold(p->FieldLock());
        EXPECT_EQ(p->Field()->Inverter(1)->Read(7, true)->value, 100u);
    }
    // The settings survive Close: the same object opens again.
    ASSERT_EQ(Call("Close", {}, &ret), S_OK);
    ASSERT_EQ(Call("Open", {Long(4)}, &ret), S_OK) << std::hex << ret;
    EXPECT_EQ(Call("Close", {}, &ret), S_OK);
}

}  // namespace
}  // namespace twr::inverter
