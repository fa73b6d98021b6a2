// The simulated amplifier as a device, reached as the main program reaches it: through the
// registry, CoCreateInstance and the automation server. Models by system code, the offline
// link's own store, stations, unplug and plug, and releasing the server from its own event.
#include <gtest/gtest.h>

#include <thread>

#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "tests/servo_server/server_fixture.h"

using namespace twr;
using com::Bstr;
using com::ComPtr;

namespace {

constexpr LONG kUnknownSystem = static_cast<LONG>(0x80A00105);
constexpr LONG kStationAbsent = static_cast<LONG>(0x80010013);
constexpr LONG kLinkLost = static_cast<LONG>(0x80010001);
constexpr LONG kNoGroup = static_cast<LONG>(0x80070101);

class DeviceTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(Register("SvCommServer"), S_OK);
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        ASSERT_EQ(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                   svcomm::ISvSimControl::kIid, control.OutVoid()),
                  S_OK);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);  // the device is the process's: a fresh one
    }
    void TearDown() override {
        control.Reset();
        ServerFixture::TearDown();
    }

    static ComPtr<IDispTsSvCommunication> Create() {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(u"TsSvAut.DispTsSvCommunication", &clsid), S_OK);
        ComPtr<IDispTsSvCommunication> server;
        EXPECT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid, server.OutVoid()),
            S_OK);
        return server;
    }
    // A server with its link opened for a system code: by USB to a station, or offline (-1).
    static ComPtr<IDispTsSvCommunication> Opened(LONG system, LONG station, LONG* result = nullptr) {
        auto server = Create();
        LONG ret = -1;
        if (station >= 0) {
            EXPECT_EQ(server->SetSimpleUsb(station, 1000, &ret), S_OK);
        }
        EXPECT_EQ(server->Open(system, station >= 0 ? 1 : 2, &ret), S_OK);
        if (result) {
            *result = ret;
        } else {
            EXPECT_EQ(ret, 0);
        }
        return server;
    }
    static std::string Read(IDispTsSvCommunication* s, LONG group, LONG number, LONG* result = nullptr) {
        LONG ret = -1, type = 0;
        EXPECT_EQ(s->Parameter_Read2(1, group, number, 1, &ret), S_OK);
        if (ret != 0) {
            if (result) *result = ret;
            return "<" + std::to_string(ret) + ">";
        }
        BSTR text = nullptr;
        EXPECT_EQ(s->Parameter_GetData2(1, group, number, &type, &text, &ret), S_OK);
        if (result) *result = ret;
        std::string value = com::BstrToUtf8(text);
        SysFreeString(text);
        return value;
    }
    static LONG Write(IDispTsSvCommunication* s, LONG group, LONG number, const char* value) {
        LONG ret = -1;
        Bstr start("0"), text(value);
        EXPECT_EQ(s->Parameter_SetData2(group, -1, start.Get(), &ret), S_OK);
        EXPECT_EQ(s->Parameter_SetData2(group, number, text.Get(), &ret), S_OK);
        if (ret != 0) return ret;
        EXPECT_EQ(s->Parameter_Write2(group, &ret), S_OK);
        return ret;
    }
    static std::string TypeText(IDispTsSvCommunication* s) {
        Bstr type;
        LONG ret = -1;
        EXPECT_EQ(s->System_GetAmplifierType(type.Out(), &ret), S_OK);
        EXPECT_EQ(ret, 0);
        return type.Utf8();
    }

    ComPtr<svcomm::ISvSimControl> control;
};

TEST_F(DeviceTest, SystemCodeSelectsTheModelOfItsTypeAndSubKind) {
    struct Case {
        LONG system;
        const char* typeText;
        LONG pdSize;
    };
    const Case cases[] = {
        {13, "VX-RJ-40A", 20},      {131, "VX-RJ-40A-LS", 20},  {132, "VX-RJ-40A-DD", 20}, {130, "VX-RJ-40A", 20},
        {1301, "VX-RJ-40A-LS", 20}, {1302, "VX-RJ-40A-DD", 20}, {14, "VX-RK-20B-M", 20},   {141, "VX-RK-20B-M1", 20},
        {142, "VX-RK-20B-M2", 20},  {143, "VX-RK-20B-M3", 20},  {15, "VX-RNKQ-20B-N", 20}, {150, "VX-RNKQ-20B-N", 20},
        {16, "VX-RP-20T-P", 22},    {160, "VX-RP-20T-P", 22},   {17, "VX-RD-20S", 20},     {19, "VX-RQKD-20A-Q", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        for (LONG station : {-1, 0}) {  // offline and by USB
            auto server = Opened(c.system, station);
            EXPECT_EQ(TypeText(server.Get()), c.typeText);
            LONG size = 0, ret = -1, groups = 0;
            for (;; ++groups) {
                ASSERT_EQ(server->Parameter_GetSize2(-1, groups, &size, &ret), S_OK);
                if (ret != 0) break;
                if (groups == 3) {
                    EXPECT_EQ(size, c.pdSize);
                }
            }
            EXPECT_EQ(ret, kNoGroup);
            EXPECT_EQ(groups, 6);
        }
    }
    for (LONG unknown : {0L, 1L, 18L, 20L, 1303L}) {
        SCOPED_TRACE(unknown);
        LONG ret = 0;
        auto server = Opened(unknown, -1, &ret);
        EXPECT_EQ(ret, kUnknownSystem);
        server = Opened(unknown, 0, &ret);
        EXPECT_EQ(ret, kUnknownSystem);
    }
}

TEST_F(DeviceTest, OfflineLinkKeepsItsOwnValues) {
    auto device = Opened(14, 0);
    auto offline = Opened(14, -1);
    EXPECT_EQ(Write(device.Get(), 0, 9, "25"), 0);
    EXPECT_EQ(Read(offline.Get(), 0, 9), "16");  // the description's initial value
    EXPECT_EQ(Write(offline.Get(), 0, 9, "30"), 0);
    EXPECT_EQ(Read(device.Get(), 0, 9), "25");
    // Another offline object of the same model shares the offline store, not the device's.
    auto second = Opened(141, -1);
    EXPECT_EQ(Read(second.Get(), 0, 9), "30");

    ASSERT_EQ(control->UnplugDevice(), S_OK);
    LONG ret = 0;
    EXPECT_EQ(Read(device.Get(), 0, 9, &ret), "<" + std::to_string(kLinkLost) + ">");
    EXPECT_EQ(Read(offline.Get(), 0, 9), "30");
    EXPECT_EQ(Write(offline.Get(), 0, 9, "31"), 0);
    ASSERT_EQ(control->PlugDevice(), S_OK);
    EXPECT_EQ(Read(Opened(14, 0).Get(), 0, 9), "25");
    EXPECT_EQ(Read(offline.Get(), 0, 9), "31");

    // Definitions, ranges and defaults are answered offline.
    LONG valType = 0;
    BSTR symbol = nullptr, name = nullptr, init = nullptr, unit = nullptr, min = nullptr, max = nullptr;
    ASSERT_EQ(offline->Parameter_GetInfo3(0, 9, &valType, &symbol, &name, &init, &unit, &min, &max, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(com::BstrToUtf8(init), "16");
    EXPECT_EQ(com::BstrToUtf8(max), "32");
    for (BSTR b : {symbol, name, init, unit, min, max}) SysFreeString(b);

    EXPECT_EQ(Write(Opened(14, 0).Get(), 0, 9, "16"), 0);
    EXPECT_EQ(Write(offline.Get(), 0, 9, "16"), 0);
}

TEST_F(DeviceTest, EachStationHasItsOwnStoreAndAnOpenToAnotherFails) {
    ASSERT_EQ(control->AddStation(1), S_OK);
    auto zero = Opened(13, 0);
    auto one = Opened(13, 1);
    EXPECT_EQ(Write(one.Get(), 0, 9, "31"), 0);
    EXPECT_EQ(Read(one.Get(), 0, 9), "31");
    EXPECT_EQ(Read(zero.Get(), 0, 9), "16");
    LONG info = 0, ret = -1;
    ASSERT_EQ(zero->System_GetAmplifierInfo(&info, &ret), S_OK);
    EXPECT_EQ(info, 0b11);

    Opened(13, 2, &ret);
    EXPECT_EQ(ret, kStationAbsent);
    // The temporary address moves the operations to another station.
    ASSERT_EQ(zero->SetAccessTmp(1, &ret), S_OK);
    EXPECT_EQ(Read(zero.Get(), 0, 9), "31");
    ASSERT_EQ(zero->SetAccessTmp(2, &ret), S_OK);
    Read(zero.Get(), 0, 9, &ret);
    EXPECT_EQ(ret, kStationAbsent);
}

TEST_F(DeviceTest, UnplugEndsTheLinkUntilItIsOpenedAgain) {
    auto server = Opened(13, 0);
    ASSERT_EQ(control->UnplugDevice(), S_OK);
    ASSERT_EQ(control->PlugDevice(), S_OK);
    LONG ret = 0;
    Read(server.Get(), 0, 9, &ret);
    EXPECT_EQ(ret, kLinkLost);  // the plug does not revive it
    ASSERT_EQ(server->Close(&ret), S_OK);
    ASSERT_EQ(server->Open(13, 1, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(Read(server.Get(), 0, 9), "16");
}

// A client that lets go of the server from inside its ChangeDevice.
class ReleasingClient final : public test::EventSinkBase {
public:
    ComPtr<IDispTsSvCommunication> server;
    int calls = 0;
    HRESULT ChangeDevice(LONG) override {
        ++calls;
        server.Reset();  // the last reference
        return S_OK;
    }
};

TEST_F(DeviceTest, ClientReleasingTheServerInsideChangeDevice) {
    ReleasingClient client, second;
    client.server = Create();
    LONG ret = -1;
    ASSERT_EQ(client.server->RegistEvent2(1000, 3, &ret), S_OK);
    ASSERT_NE(test::Advise(client.server.Get(), &client), 0u);
    ASSERT_NE(test::Advise(client.server.Get(), &second), 0u);
    ASSERT_EQ(control->UnplugDevice(), S_OK);
    EXPECT_EQ(client.calls, 1);
    EXPECT_EQ(second.calls, 1);  // the clients present when firing started all hear it
    EXPECT_FALSE(client.server);
    EXPECT_EQ(client.Refs(), 0u);
    EXPECT_EQ(second.Refs(), 0u);
    ASSERT_EQ(control->PlugDevice(), S_OK);  // nothing left to hear it
    EXPECT_EQ(client.calls, 1);
}

// An event of another thread waits for the client's next call and goes out at its entry; the
// client may let go of the server from it, and the call still ends as usual.
TEST_F(DeviceTest, ClientReleasingTheServerFromAnEventDeliveredAtItsNextCall) {
    ReleasingClient client;
    client.server = Create();
    LONG ret = -1;
    ASSERT_EQ(client.server->RegistEvent2(1000, 3, &ret), S_OK);
    ASSERT_NE(test::Advise(client.server.Get(), &client), 0u);
    std::thread([this] { control->UnplugDevice(); }).join();
    EXPECT_EQ(client.calls, 0);
    IDispTsSvCommunication* server = client.server.Get();
    BSTR type = nullptr;
    EXPECT_EQ(server->System_GetAmplifierType(&type, &ret), S_OK);
    SysFreeString(type);
    EXPECT_EQ(client.calls, 1);
    EXPECT_FALSE(client.server);
    EXPECT_EQ(client.Refs(), 0u);
}

}  // namespace
