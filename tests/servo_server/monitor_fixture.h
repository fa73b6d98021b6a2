// Fixture of the sampling-monitor tests: an automation server created through the registry, the
// simulated amplifier's control, a fresh amplifier on the stepped clock with its servo on, and
// helpers that program, run and read recordings in the standard and the USB forms.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "outside/svcomm/model.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "servo_server/tssvaut.h"
#include "tests/servo_server/server_fixture.h"

namespace twr::test::monitor {

using com::Bstr;
using com::ComPtr;

constexpr LONG kBadArgument = static_cast<LONG>(0x80A00102);
constexpr LONG kLinkLost = static_cast<LONG>(0x80010001);
constexpr LONG kRefused = static_cast<LONG>(0x80010014);
constexpr LONG kNotComplete = static_cast<LONG>(0x80050101);
constexpr LONG kNotRead = static_cast<LONG>(0x80050102);
constexpr LONG kBusy = static_cast<LONG>(0x80050103);

// Analog codes of the dense lists (types 21, 22, 24) and their list positions.
constexpr LONG kSpeed = 0, kTorque = 1, kCurrentCommand = 2, kDroop = 4, kSpeedCommand = 5, kFeedback = 6;

// One recording: the monitor states seen while waiting, and per sample the digital word and the
// three analog channels in engineering units (display value x level factor).
struct Recording {
    std::vector<LONG> states;
    std::vector<LONG> digital;
    std::vector<std::array<double, 3>> analog;
    bool operator==(const Recording& o) const { return digital == o.digital && analog == o.analog; }
};

struct Trigger {
    bool analog = true;
    LONG signal = 3;  // 3, -2 analog; 1, 2 digital; -1 none
    LONG source = kSpeed;
    bool falling = false;
    LONG position = 104;
    std::string level = "500";
};

class MonitorTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(Register("SvCommServer"), S_OK);
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"TsSvAut.DispTsSvCommunication", &clsid), S_OK);
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid, server.OutVoid()),
            S_OK);
        ASSERT_EQ(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                   svcomm::ISvSimControl::kIid, control.OutVoid()),
                  S_OK);
        // The amplifier lives as long as the library: a fresh one for every test.
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        // The machine tests set the gains themselves: the amplifier in manual tuning mode, so
        // that what they write drives the loops and no estimate moves GD2.
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
    }
    void TearDown() override {
        server = nullptr;
        control = nullptr;
        ServerFixture::TearDown();
    }

    void OpenSerial() {
        LONG ret = -1;
        ASSERT_EQ(server->SetSimpleCom(1, 115200, 1000, &ret), S_OK);
        ASSERT_EQ(server->Open(SystemCode(), 0, &ret), S_OK);
        ASSERT_EQ(ret, 0);
    }
    void OpenUsb() {
        LONG ret = -1;
        ASSERT_EQ(server->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(server->Open(SystemCode(), 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
    }
    void Move(double distance, double rpm, double accelMs, double dwellMs) {
        ASSERT_EQ(control->SetMoveProfile(distance, rpm, accelMs, dwellMs), S_OK);
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    }
    LONG WriteParameter(LONG group, LONG number, const char* value) {
        LONG ret = -1;
        Bstr start("0"), text(value);
        server->Parameter_SetData2(group, -1, start.Get(), &ret);
        server->Parameter_SetData2(group, number, text.Get(), &ret);
        if (ret != 0) return ret;
        server->Parameter_Write2(group, &ret);
        return ret;
    }

    // Programs the channels (analog list positions, digital list-1 positions; -1 none) and the
    // trigger in the chosen form.
    void Program(bool usb, std::array<LONG, 3> analog, std::array<LONG, 4> digital, const Trigger& t) {
        LONG ret = -1;
        auto set = [&](LONG g, LONG s, LONG k) {
            ASSERT_EQ(usb ? server->MonitorEX_SetDataEX(g, s, k, &ret) : server->Monitor_SetData(g, s, k, &ret), S_OK);
            ASSERT_EQ(ret, 0) << g << " " << s << " " << k;
        };
        for (LONG g = 1; g <= 3; ++g)
            for (LONG s = 0; s < (g == 3 ? 3 : 4); ++s) set(g, s, 255);
        for (LONG s = 0; s < 3; ++s)
            if (analog[static_cast<std::size_t>(s)] >= 0) set(3, s, analog[static_cast<std::size_t>(s)]);
        for (LONG s = 0; s < 4; ++s)
            if (digital[static_cast<std::size_t>(s)] >= 0) set(1, s, digital[static_cast<std::size_t>(s)]);
        const VARIANT_BOOL edge = t.falling ? VARIANT_TRUE : VARIANT_FALSE;
        if (t.analog) {
            Bstr level(t.level.c_str());
            ASSERT_EQ(
                usb ? server->MonitorEX_SetAnalogTriggerEX(t.signal, t.source, edge, t.position, level.Get(), &ret)
                    : server->Monitor_SetAnalogTrigger(t.signal, t.source, edge, t.position, level.Get(), &ret),
                S_OK);
        } else {
            ASSERT_EQ(usb ? server->MonitorEX_SetDigitalTriggerEX(t.signal, t.source, edge, t.position, &ret)
                          : server->Monitor_SetDigitalTrigger(t.signal, t.source, edge, t.position, &ret),
                      S_OK);
        }
        ASSERT_EQ(ret, 0);
    }

    // Standard form: record time e (ms) for the model's 1024 points.
    void Timing(LONG recordMs) {
        LONG ret = -1;
        ASSERT_EQ(server->Monitor_SetTime(recordMs, &ret), S_OK);
        ASSERT_EQ(ret, 0);
    }
    void TimingEX(LONG size, LONG setting) {
        LONG ret = -1;
        ASSERT_EQ(server->MonitorEX_SetSizeEX(size, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(server->MonitorEX_SetSamplingTimeEX(setting, &ret), S_OK);
        ASSERT_EQ(ret, 0);
    }

    LONG State(bool usb) {
        LONG state = -1, ret = -1;
        EXPECT_EQ(usb ? server->MonitorEX_GetStateEX(&state, &ret) : server->Monitor_GetState(&state, &ret), S_OK);
        EXPECT_EQ(ret, 0);
        return state;
    }

    // Starts, waits for the end (at most `polls` state reads) and reads the recording.
    Recording Run(bool usb, std::array<LONG, 3> codes, int polls = 100000) {
        LONG ret = -1;
        EXPECT_EQ(usb ? server->MonitorEX_ReadEX(&ret) : server->Monitor_Start(&ret), S_OK);
        EXPECT_EQ(ret, 0);
        return Collect(server.Get(), usb, codes, polls);
    }
    // Waits for the end of a started recording of one server object and reads it.
    Recording Collect(IDispTsSvCommunication* server, bool usb, std::array<LONG, 3> codes, int polls = 100000) {
        Recording r;
        LONG ret = -1;
        auto State = [&](bool) {
            LONG state = -1, sret = -1;
            EXPECT_EQ(usb ? server->MonitorEX_GetStateEX(&state, &sret) : server->Monitor_GetState(&state, &sret),
                      S_OK);
            EXPECT_EQ(sret, 0);
            return state;
        };
        for (int i = 0; i < polls; ++i) {
            LONG s = State(usb);
            if (r.states.empty() || r.states.back() != s) r.states.push_back(s);
            if (s == 0) break;
        }
        if (r.states.empty() || r.states.back() != 0) return r;
        auto engineering = [&](LONG code, LONG raw) {
            VARIANT v;
            VariantInit(&v);
            LONG cr = -1;
            EXPECT_EQ(server->Monitor_ChangeData(code, raw, &v, &cr), S_OK);
            EXPECT_EQ(cr, 0);
            EXPECT_EQ(v.vt, VT_R8);
            const svcomm::AnalogSignal* sig = Model().FindAnalog(code);
            return v.dblVal * (sig ? sig->levelFactor : 1.0);
        };
        if (usb) {
            SAFEARRAY* arrays[4] = {};
            EXPECT_EQ(server->MonitorEX_GetDataEX(&arrays[0], &arrays[1], &arrays[2], &arrays[3], &ret), S_OK);
            EXPECT_EQ(ret, 0);
            LONG lower = -1, upper = -1;
            SafeArrayGetLBound(arrays[0], 1, &lower);
            SafeArrayGetUBound(arrays[0], 1, &upper);
            EXPECT_EQ(lower, 0);
            for (int k = 1; k < 4; ++k) {
                LONG u = -1;
                SafeArrayGetUBound(arrays[k], 1, &u);
                EXPECT_EQ(u, upper);
            }
            for (LONG i = 0; i <= upper; ++i) {
                LONG d = 0;
                SafeArrayGetElement(arrays[0], &i, &d);
                r.digital.push_back(d);
                std::array<double, 3> a{};
                for (std::size_t k = 0; k < 3; ++k) {
                    LONG raw = 0;
                    SafeArrayGetElement(arrays[k + 1], &i, &raw);
                    if (codes[k] >= 0) a[k] = engineering(codes[k], raw);
                }
                r.analog.push_back(a);
            }
            for (SAFEARRAY* a : arrays) SafeArrayDestroy(a);
        } else {
            const LONG size = 1024;
            for (LONG n = 0; n < size; ++n) {
                if (n % 20 == 0) {
                    EXPECT_EQ(server->Monitor_Read(1, n, std::min<LONG>(20, size - n), &ret), S_OK);
                    EXPECT_EQ(ret, 0);
                }
                VARIANT_BOOL d[4] = {};
                LONG raw[3] = {};
                EXPECT_EQ(server->Monitor_GetData2(n, &d[0], &d[1], &d[2], &d[3], &raw[0], &raw[1], &raw[2], &ret),
                          S_OK);
                EXPECT_EQ(ret, 0);
                LONG word = 0;
                for (int k = 0; k < 4; ++k)
                    if (d[k]) word |= 1 << k;
                r.digital.push_back(word);
                std::array<double, 3> a{};
                for (std::size_t k = 0; k < 3; ++k)
                    if (codes[k] >= 0) a[k] = engineering(codes[k], raw[k]);
                r.analog.push_back(a);
            }
        }
        return r;
    }

    const svcomm::ModelDescription& Model() {
        if (!model_) {
            auto models = svcomm::LoadModelFolder(dataDir / "models");
            model_ = models.at(20);
            for (auto& [type, m] : models) all_.push_back(m);
        }
        return *model_;
    }
    void UseModel(int type) {
        ASSERT_EQ(control->SelectModel(type), S_OK);
        ASSERT_EQ(control->PokeParameter(0, 8, type == 25 ? u"003" : u"0003"), S_OK);
        modelType = type;
        Model();
        for (auto& m : all_)
            if (m.type == type) model_ = m;
    }
    // The system code of Open that names the model in use.
    LONG SystemCode() const {
        switch (modelType) {
        case 21: return 14;
        case 22: return 15;
        case 23: return 16;
        case 24: return 17;
        case 25: return 19;
        default: return 13;
        }
    }
    int modelType = 20;
    // The analog list position of a code in the model in use.
    LONG PositionOf(LONG code) {
        const auto& list = Model().analogSignals;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].code == code) return static_cast<LONG>(i);
        ADD_FAILURE() << "no analog code " << code;
        return 0;
    }
    LONG Digital1(const std::string& name) {
        for (const auto& d : Model().digitalList1)
            if (d.name == name) return d.position;
        ADD_FAILURE() << "no digital signal " << name;
        return 0;
    }

    ComPtr<IDispTsSvCommunication> server;
    ComPtr<svcomm::ISvSimControl> control;
    std::optional<svcomm::ModelDescription> model_;
    std::vector<svcomm::ModelDescription> all_;
};

// The first sample index whose value is at or above (rising) the level.
inline int Crossing(const Recording& r, std::size_t channel, double level) {
    for (std::size_t i = 1; i < r.analog.size(); ++i)
        if (r.analog[i - 1][channel] < level && r.analog[i][channel] >= level) return static_cast<int>(i);
    return -1;
}

}  // namespace twr::test::monitor
