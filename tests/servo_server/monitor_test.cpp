// The simulated amplifier's moving machine and sampling monitor, through the registry,
// CoCreateInstance and IDispTsSvCommunication as the program calls them, on the stepped clock.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "outside/svcomm/model.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "servo_server/tssvaut.h"
#include "tests/servo_server/server_fixture.h"

using namespace twr;
using com::Bstr;
using com::ComPtr;

namespace {

constexpr LONG kBadArgument = static_cast<LONG>(0x80A00102);
constexpr LONG kLinkLost = static_cast<LONG>(0x80010001);
constexpr LONG kRefused = static_cast<LONG>(0x80010014);
constexpr LONG kNotComplete = static_cast<LONG>(0x80050101);
constexpr LONG kNotRead = static_cast<LONG>(0x80050102);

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
    LONG signal = 3;     // 3, -2 analog; 1, 2 digital; -1 none
    LONG source = kSpeed;
    bool falling = false;
    LONG position = 104;
    std::string level = "500";
};

class MonitorTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(Register("SvCommServer"), S_OK);
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"TsSvAut.DispTsSvCommunication", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid,
                                   server.OutVoid()),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                   svcomm::ISvSimControl::kIid, control.OutVoid()),
                  S_OK);
        // The amplifier lives as long as the library: a fresh one for every test.
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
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
            ASSERT_EQ(usb ? server->MonitorEX_SetAnalogTriggerEX(t.signal, t.source, edge, t.position, level.Get(), &ret)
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
        Recording r;
        LONG ret = -1;
        EXPECT_EQ(usb ? server->MonitorEX_ReadEX(&ret) : server->Monitor_Start(&ret), S_OK);
        EXPECT_EQ(ret, 0);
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
                EXPECT_EQ(server->Monitor_GetData2(n, &d[0], &d[1], &d[2], &d[3], &raw[0], &raw[1], &raw[2], &ret), S_OK);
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
int Crossing(const Recording& r, std::size_t channel, double level) {
    for (std::size_t i = 1; i < r.analog.size(); ++i)
        if (r.analog[i - 1][channel] < level && r.analog[i][channel] >= level) return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------------ the machine

TEST_F(MonitorTest, MachineFollowsTheLoopsAndThePhysics) {
    UseModel(21);  // a dense analog list
    OpenUsb();
    const svcomm::PlantMotor& motor = Model().motor;
    const double pulsesPerRpm = motor.pulsesPerRev / 60.0;

    // A move of D pulses ends at D, in position, at rest.
    Move(100000, 500, 50, 5000);
    Program(true, {kFeedback, kSpeed, -1}, {Digital1("INP"), Digital1("ZSP"), -1, -1}, {true, -1, 0, false, 104, ""});
    TimingEX(100, 0);
    ASSERT_EQ(control->AdvanceClock(3000), S_OK);
    Recording rest = Run(true, {kFeedback, kSpeed, -1});
    ASSERT_EQ(rest.analog.size(), 100u);
    EXPECT_NEAR(rest.analog.back()[0], 100000, 2);
    EXPECT_NEAR(rest.analog.back()[1], 0.0, 0.1);
    EXPECT_EQ(rest.digital.back(), 3);

    // At a constant command speed the droop settles to speed / PG1 (the model loop's gain).
    struct DroopCase { const char* pg1; double gain; };
    for (DroopCase c : {DroopCase{"15.0", 15.0}, DroopCase{"40.0", 40.0}}) {
        ASSERT_EQ(WriteParameter(1, 7, c.pg1), 0);
        ASSERT_EQ(control->RestartMotion(), S_OK);
        Move(50000000, 1000, 100, 100);
        Program(true, {kDroop, kSpeed, -1}, {-1, -1, -1, -1}, {true, -1, 0, false, 104, ""});
        ASSERT_EQ(control->AdvanceClock(1500), S_OK);
        Recording r = Run(true, {kDroop, kSpeed, -1});
        ASSERT_FALSE(r.analog.empty());
        const double expected = 1000 * pulsesPerRpm / c.gain;
        EXPECT_NEAR(r.analog.back()[0], expected, expected * 0.03) << "PG1 " << c.pg1;
        EXPECT_NEAR(r.analog.back()[1], 1000, 10);
    }
    ASSERT_EQ(WriteParameter(1, 7, "15.0"), 0);

    // During constant acceleration the torque is total inertia x acceleration plus friction; the
    // inertia share doubles when the load ratio does.
    auto accelerationTorque = [&](double ratio) {
        EXPECT_EQ(control->SetLoadRatio(ratio), S_OK);
        EXPECT_EQ(control->RestartMotion(), S_OK);
        Move(50000000, 3000, 600, 100);
        Program(true, {kTorque, kSpeed, -1}, {-1, -1, -1, -1}, {true, -1, 0, false, 104, ""});
        TimingEX(10, 0);
        EXPECT_EQ(control->AdvanceClock(400), S_OK);
        Recording r = Run(true, {kTorque, kSpeed, -1});
        EXPECT_FALSE(r.analog.empty());
        if (r.analog.empty()) return 0.0;
        const double omega = r.analog.back()[1] * 2 * M_PI / 60;
        const double friction = motor.coulombFriction + motor.viscousFriction * omega;
        return r.analog.back()[0] / 100 * motor.ratedTorque - friction;  // the inertia share, N m
    };
    const double accel = 3000 * 2 * M_PI / 60 / 0.6;
    const double share7 = accelerationTorque(7);
    const double share15 = accelerationTorque(15);
    EXPECT_NEAR(share7, motor.inertia * 8 * accel, motor.inertia * 8 * accel * 0.05);
    EXPECT_NEAR(share15 / share7, 2.0, 0.1);
    ASSERT_EQ(control->SetLoadRatio(motor.loadRatio), S_OK);

    // A torque limit caps the torque; the limit signal comes on.
    ASSERT_EQ(WriteParameter(0, 11, "10.0"), 0);
    ASSERT_EQ(control->RestartMotion(), S_OK);
    Move(50000000, 3000, 50, 100);
    Program(true, {kTorque, kCurrentCommand, -1}, {Digital1("TLC"), -1, -1, -1}, {true, -1, 0, false, 104, ""});
    TimingEX(500, 0);
    Recording limited = Run(true, {kTorque, kCurrentCommand, -1});
    ASSERT_FALSE(limited.analog.empty());
    const double cap = 10.0 * motor.maxTorque / motor.ratedTorque;  // % of the rated torque
    double highest = 0;
    for (const auto& a : limited.analog) highest = std::max({highest, a[0], a[1]});
    EXPECT_LE(highest, cap + 0.1);
    EXPECT_GE(highest, cap - 0.1);
    EXPECT_NE(std::count(limited.digital.begin(), limited.digital.end(), 1), 0);
}

TEST_F(MonitorTest, SameSettingsGiveTheSameSamples) {
    OpenUsb();
    Move(300000, 1500, 80, 200);
    Program(true, {PositionOf(kSpeed), PositionOf(kTorque), PositionOf(kDroop)}, {0, 1, -1, -1},
            {true, -1, 0, false, 104, ""});
    TimingEX(2000, 1);
    Recording runs[2];
    for (Recording& r : runs) {
        ASSERT_EQ(control->RestartMotion(), S_OK);
        r = Run(true, {kSpeed, kTorque, kDroop});
    }
    ASSERT_EQ(runs[0].analog.size(), 2000u);
    EXPECT_TRUE(runs[0] == runs[1]);
    double fastest = 0;
    for (const auto& a : runs[0].analog) fastest = std::max(fastest, a[0]);
    EXPECT_GT(fastest, 500);  // the motor moved
}

// ------------------------------------------------------------------ recordings

// The motor speed during a move in both forms, rising edge at 500 r/min, position 104: the
// crossing sits at half the record and the two forms give the same samples.
TEST_F(MonitorTest, TriggeredRecordingInBothForms) {
    Recording forms[2];
    for (bool usb : {false, true}) {
        usb ? OpenUsb() : OpenSerial();
        Move(1000000, 1000, 100, 500);
        const LONG speed = PositionOf(kSpeed), torque = PositionOf(kTorque);
        Program(usb, {speed, torque, -1}, {Digital1("INP"), -1, -1, -1}, {true, 3, kSpeed, false, 104, "500"});
        if (usb) TimingEX(1024, 1);
        else Timing(910);  // 1024 points of two base periods
        ASSERT_EQ(control->RestartMotion(), S_OK);
        Recording& r = forms[usb ? 1 : 0];
        r = Run(usb, {kSpeed, kTorque, -1});
        ASSERT_EQ(r.analog.size(), 1024u) << usb;
        // The states pass 1 -> 2 -> 0 (3 fills the part before the trigger, 4 prepares the transfer).
        std::vector<LONG> main;
        for (LONG s : r.states)
            if (s == 1 || s == 2 || s == 0) main.push_back(s);
        EXPECT_EQ(main, (std::vector<LONG>{1, 2, 0})) << usb;
        EXPECT_EQ(Crossing(r, 0, 500.0), 512) << usb;
        LONG ret = -1;
        ASSERT_EQ(server->Close(&ret), S_OK);
    }
    EXPECT_TRUE(forms[0] == forms[1]);
}

TEST_F(MonitorTest, TriggerPositionSetsThePartBeforeTheTrigger) {
    OpenUsb();
    Move(1000000, 1000, 100, 200);
    for (LONG q = 0; q <= 8; ++q) {
        Program(true, {PositionOf(kSpeed), -1, -1}, {-1, -1, -1, -1}, {true, 3, kSpeed, false, 100 + q, "500"});
        TimingEX(100, 9);
        Recording r = Run(true, {kSpeed, -1, -1});
        ASSERT_EQ(r.analog.size(), 100u);
        EXPECT_EQ(Crossing(r, 0, 500.0), (9 - q) * 10) << "q " << q;
    }
    // No trigger: recording at once.
    Program(true, {PositionOf(kSpeed), -1, -1}, {-1, -1, -1, -1}, {true, -1, 0, false, 104, ""});
    LONG ret = -1;
    ASSERT_EQ(server->MonitorEX_ReadEX(&ret), S_OK);
    EXPECT_EQ(State(true), 2);
}

// Falling edges, a digital source and the absolute-value trigger (-2): the sample at the trigger
// position is the first one past the crossing.
TEST_F(MonitorTest, TriggerKindsAndEdges) {
    OpenUsb();
    Move(1000000, 1000, 100, 300);
    const LONG zsp = Digital1("ZSP");
    struct Case { Trigger trigger; int channel; };  // channel -1: digital bit 0
    const Case cases[] = {
        {{true, 3, kSpeed, true, 104, "500"}, 0},
        {{true, -2, kSpeed, false, 104, "500"}, 0},
        {{false, 1, zsp, true, 104, ""}, -1},
        {{false, 1, zsp, false, 106, ""}, -1},
    };
    for (const Case& c : cases) {
        Program(true, {PositionOf(kSpeed), -1, -1}, {zsp, -1, -1, -1}, c.trigger);
        TimingEX(200, 3);
        Recording r = Run(true, {kSpeed, -1, -1});
        ASSERT_EQ(r.analog.size(), 200u);
        const std::size_t at = static_cast<std::size_t>(200 * (9 - (c.trigger.position - 100)) / 10);
        SCOPED_TRACE(std::to_string(c.trigger.signal) + (c.trigger.falling ? " falling" : " rising"));
        if (c.channel < 0) {
            EXPECT_EQ(r.digital[at - 1] & 1, c.trigger.falling ? 1 : 0);
            EXPECT_EQ(r.digital[at] & 1, c.trigger.falling ? 0 : 1);
        } else {
            double before = r.analog[at - 1][0], after = r.analog[at][0];
            if (c.trigger.signal == -2) before = std::abs(before), after = std::abs(after);
            if (c.trigger.falling) std::swap(before, after);
            EXPECT_LT(before, 500.0);
            EXPECT_GE(after, 500.0);
        }
    }
    // With the servo off the profile does not move the motor.
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    ASSERT_EQ(control->RestartMotion(), S_OK);
    Program(true, {PositionOf(kSpeed), -1, -1}, {-1, -1, -1, -1}, {true, -1, 0, false, 104, ""});
    Recording still = Run(true, {kSpeed, -1, -1});
    ASSERT_EQ(still.analog.size(), 200u);
    for (const auto& a : still.analog) ASSERT_EQ(a[0], 0.0);
}

// Sparse analog list and a digital list with blank records (type 20).
TEST_F(MonitorTest, AddressingByPositionAndCode) {
    UseModel(20);
    OpenSerial();
    LONG ret = -1, size = 0, code = -1;
    ASSERT_EQ(server->Monitor_GetAnalogDataSize(&size, &ret), S_OK);
    ASSERT_EQ(size, static_cast<LONG>(Model().analogSignals.size()));
    for (LONG k = 0; k < size; ++k) {
        ASSERT_EQ(server->Monitor_GetAnalogDataCode(k, &code, &ret), S_OK);
        EXPECT_EQ(code, Model().analogSignals[static_cast<std::size_t>(k)].code);
    }
    ASSERT_NE(PositionOf(kDroop), kDroop);  // the list is sparse

    struct Case { LONG group, slot, kind, result; };
    const Case slots[] = {
        {3, 0, PositionOf(kDroop), 0}, {3, 0, size, kBadArgument}, {3, 3, 0, kBadArgument},
        {1, 0, Digital1("INP"), 0},   {1, 0, 2, kBadArgument},    {1, 0, 3, kBadArgument},  // blank records
        {1, 0, 100, kBadArgument},    {2, 1, 0, 0},               {2, 1, 3, kBadArgument},
        {1, 4, 0, kBadArgument},      {4, 0, 0, kBadArgument},    {1, 2, 255, 0},
    };
    for (const Case& c : slots) {
        ASSERT_EQ(server->Monitor_SetData(c.group, c.slot, c.kind, &ret), S_OK);
        EXPECT_EQ(ret, c.result) << c.group << " " << c.slot << " " << c.kind;
    }
    // Conversion and the analog trigger go by code.
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(server->Monitor_ChangeData(12, 123, &v, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_DOUBLE_EQ(v.dblVal, 12.3);
    ASSERT_EQ(server->Monitor_ChangeData(3, 123, &v, &ret), S_OK);
    EXPECT_EQ(ret, kBadArgument);
    Bstr level("10");
    ASSERT_EQ(server->Monitor_SetAnalogTrigger(3, kDroop, VARIANT_FALSE, 104, level.Get(), &ret), S_OK);
    EXPECT_EQ(ret, 0);
    ASSERT_EQ(server->Monitor_SetAnalogTrigger(3, 3, VARIANT_FALSE, 104, level.Get(), &ret), S_OK);
    EXPECT_EQ(ret, kBadArgument);
    Bstr bad("12x");
    ASSERT_EQ(server->Monitor_SetAnalogTrigger(3, kDroop, VARIANT_FALSE, 104, bad.Get(), &ret), S_OK);
    EXPECT_EQ(ret, kBadArgument);
    ASSERT_EQ(server->Monitor_SetDigitalTrigger(1, 2, VARIANT_FALSE, 104, &ret), S_OK);
    EXPECT_EQ(ret, kBadArgument);  // a blank record
    ASSERT_EQ(server->Monitor_SetDigitalTrigger(1, 0, VARIANT_FALSE, 109, &ret), S_OK);
    EXPECT_EQ(ret, kBadArgument);
}

// The level texts "12,5" and "12.5" fire alike, and a signal with level factor 0.1 crosses where
// its drawn trace does.
TEST_F(MonitorTest, LevelTextsAndLevelFactor) {
    OpenUsb();
    Move(1000000, 1000, 100, 300);
    const svcomm::AnalogSignal* command = Model().FindAnalog(10);  // speed command, factor 0.1 on type 20
    ASSERT_TRUE(command);
    EXPECT_DOUBLE_EQ(command->levelFactor, 0.1);
    Recording r[3];
    const Trigger triggers[3] = {{true, 3, kSpeed, false, 104, "12,5"},
                                 {true, 3, kSpeed, false, 104, "12.5"},
                                 {true, 3, 10, false, 104, "4000"}};  // 400 r/min through factor 0.1
    for (int i = 0; i < 3; ++i) {
        Program(true, {PositionOf(kSpeed), PositionOf(10), -1}, {-1, -1, -1, -1}, triggers[i]);
        TimingEX(200, 3);
        ASSERT_EQ(control->RestartMotion(), S_OK);
        r[i] = Run(true, {kSpeed, 10, -1});
        ASSERT_EQ(r[i].analog.size(), 200u);
    }
    EXPECT_TRUE(r[0] == r[1]);
    EXPECT_EQ(Crossing(r[0], 0, 12.5), 100);
    EXPECT_EQ(Crossing(r[2], 1, 400.0), 100);
}

// ------------------------------------------------------------------ limits and faults

TEST_F(MonitorTest, LimitsAndFaults) {
    OpenSerial();
    LONG ret = -1, size = 0;
    ASSERT_EQ(server->Monitor_GetSize(&size, &ret), S_OK);
    EXPECT_EQ(size, 1024);
    ASSERT_EQ(server->MonitorEX_SetSizeEX(51201, &ret), S_OK);
    EXPECT_EQ(ret, kBadArgument);
    ASSERT_EQ(server->MonitorEX_SetSizeEX(51200, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    ASSERT_EQ(server->MonitorEX_SetSamplingTimeEX(65536, &ret), S_OK);
    EXPECT_EQ(ret, kBadArgument);

    // Nothing recorded yet: reads are refused.
    ASSERT_EQ(server->Monitor_Read(1, 0, 20, &ret), S_OK);
    EXPECT_EQ(ret, kNotComplete);

    Program(false, {PositionOf(kSpeed), -1, -1}, {-1, -1, -1, -1}, {true, -1, 0, false, 104, ""});
    Timing(500);
    ASSERT_EQ(server->Monitor_Start(&ret), S_OK);
    ASSERT_EQ(State(false), 2);
    ASSERT_EQ(server->Monitor_Read(1, 0, 20, &ret), S_OK);
    EXPECT_EQ(ret, kNotComplete);  // before completion
    while (State(false) != 0) {}
    struct ReadCase { LONG type, top, size, result; };
    for (ReadCase c : {ReadCase{1, 1004, 20, 0}, ReadCase{1, 1010, 20, kBadArgument}, ReadCase{1, 0, 21, kBadArgument},
                       ReadCase{1, -1, 5, kBadArgument}, ReadCase{2, 0, 20, kBadArgument}, ReadCase{1, 40, 20, 0}}) {
        ASSERT_EQ(server->Monitor_Read(c.type, c.top, c.size, &ret), S_OK);
        EXPECT_EQ(ret, c.result) << c.top << " " << c.size;
    }
    VARIANT_BOOL d[4];
    LONG a[3];
    for (LONG index : {39L, 60L, 1010L}) {  // the last window made available is 40..59
        ASSERT_EQ(server->Monitor_GetData2(index, &d[0], &d[1], &d[2], &d[3], &a[0], &a[1], &a[2], &ret), S_OK);
        EXPECT_EQ(ret, kNotRead) << index;
    }
    ASSERT_EQ(server->Monitor_GetData2(45, &d[0], &d[1], &d[2], &d[3], &a[0], &a[1], &a[2], &ret), S_OK);
    EXPECT_EQ(ret, 0);
    // The stop keeps the last recording readable until the next start.
    ASSERT_EQ(server->Monitor_Stop(&ret), S_OK);
    ASSERT_EQ(server->Monitor_GetData2(45, &d[0], &d[1], &d[2], &d[3], &a[0], &a[1], &a[2], &ret), S_OK);
    EXPECT_EQ(ret, 0);

    // A held recording stays in state 2; a held trigger in state 1.
    ASSERT_EQ(control->HoldMonitor(2), S_OK);
    ASSERT_EQ(server->Monitor_Start(&ret), S_OK);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(State(false), 2);
    ASSERT_EQ(control->HoldMonitor(1), S_OK);
    Program(false, {PositionOf(kSpeed), -1, -1}, {-1, -1, -1, -1}, {true, 3, kSpeed, false, 108, "0"});
    ASSERT_EQ(server->Monitor_Start(&ret), S_OK);
    while (State(false) == 3) {}  // the part before the trigger fills first
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(State(false), 1);
    ASSERT_EQ(control->HoldMonitor(0), S_OK);

    // A dropped link answers link lost mid-recording; a refused member answers its code.
    ASSERT_EQ(control->DropLink(), S_OK);
    LONG state = 0;
    ASSERT_EQ(server->Monitor_GetState(&state, &ret), S_OK);
    EXPECT_EQ(ret, kLinkLost);
    ASSERT_EQ(server->Close(&ret), S_OK);
    OpenSerial();
    ASSERT_EQ(control->RefuseCommand(u"Monitor_Start", kRefused), S_OK);
    ASSERT_EQ(server->Monitor_Start(&ret), S_OK);
    EXPECT_EQ(ret, kRefused);
}

TEST_F(MonitorTest, CallLogKeepsTheOrderAndHidesTheGuardWord) {
    OpenSerial();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    LONG ret = -1;
    server->Monitor_SetData(3, 1, 2, &ret);
    Bstr level("1,5");
    server->Monitor_SetAnalogTrigger(3, 0, VARIANT_TRUE, 104, level.Get(), &ret);
    const std::string guard = Model().guardWord;
    Bstr cmd("85"), open("01"), word(guard.c_str()), none("");
    BSTR reply = SysAllocString(u"");
    server->Generic_CommandData(cmd.Get(), open.Get(), 4, word.Get(), 0, &reply, &ret);
    EXPECT_EQ(ret, 0);
    SysFreeString(reply);
    LONG state = 0;
    server->Monitor_GetState(&state, &ret);
    BSTR log = nullptr;
    ASSERT_EQ(control->GetCallLog(&log), S_OK);
    const std::string text = com::BstrToUtf8(log);
    SysFreeString(log);
    EXPECT_EQ(text,
              "Monitor_SetData(3, 1, 2)\n"
              "Monitor_SetAnalogTrigger(3, 0, 1, 104, \"1,5\")\n"
              "Generic_CommandData(\"85\", \"01\", 4, \"****\", 0)\n"
              "Monitor_GetState()\n");
    EXPECT_EQ(text.find(guard), std::string::npos);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ASSERT_EQ(control->GetCallLog(&log), S_OK);
    EXPECT_EQ(com::BstrToUtf8(log), "");
    SysFreeString(log);
}

// ------------------------------------------------------------------ the command table

TEST_F(MonitorTest, CommandTableAnswers) {
    Model();
    auto query = [&](const svcomm::CommandEntry& e, LONG& ret) {
        Bstr c(e.command.c_str()), n(e.dataNo.c_str()), send("");
        BSTR reply = SysAllocString(u"");
        EXPECT_EQ(server->Generic_CommandData(c.Get(), n.Get(), 0, send.Get(), 4, &reply, &ret), S_OK);
        std::string text = com::BstrToUtf8(reply);
        SysFreeString(reply);
        return text;
    };
    for (const svcomm::ModelDescription& m : all_) {
        UseModel(m.type);
        OpenSerial();
        ASSERT_EQ(m.commands.size(), 31u);
        const std::string expected = m.type == 22 ? "0003" : "0001";
        for (const char* key : {"6105", "6115"}) {
            LONG ret = -1;
            EXPECT_EQ(query(*m.FindCommand(key), ret), expected) << m.type << " " << key;
            EXPECT_EQ(ret, 0);
        }
        LONG ret = -1;
        ASSERT_EQ(server->Close(&ret), S_OK);
    }
    // The go-ahead query on the board link.
    UseModel(20);
    LONG ret = -1;
    ASSERT_EQ(server->SetSimpleBoard(0, 0, 1000, &ret), S_OK);
    ASSERT_EQ(server->Open(SystemCode(), 3, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    const svcomm::CommandEntry& goAhead = *Model().FindCommand("6127");
    EXPECT_EQ(query(goAhead, ret).substr(0, 1), "0");
    EXPECT_EQ(ret, 0);
    ASSERT_EQ(control->ForbidRecording(1), S_OK);
    EXPECT_EQ(query(goAhead, ret).substr(0, 1), "1");
    EXPECT_EQ(ret, 0);
}

}  // namespace
