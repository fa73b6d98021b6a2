// The simulated amplifier's stations as devices of their own: one machine per station, each
// station's inputs, the parameters that take effect at power-on and the power cycle.
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;
using namespace std::chrono_literals;

namespace {

// Analog list positions of type 21: motor speed, droop, feedback position.
constexpr LONG kSpeed = 0, kDroop = 4, kFeedback = 6;

struct Trace {
    std::vector<double> speed, droop, position;  // engineering units, one per sample
};

class StationsTest : public twr::test::TwrFixture {
protected:
    // The shipped descriptions, the type 21 one changed by `edit` (its JSON).
    std::map<int, ModelDescription> Models(const std::function<void(nlohmann::json&)>& edit = {}) {
        const std::filesystem::path folder = tempDir / "models";
        std::filesystem::create_directories(folder);
        // Both in manual tuning with a model loop gain of 15, so that the droops the tests
        // expect follow from the gains they write.
        auto manual = [](nlohmann::json& j) {
            for (auto& g : j["groups"])
                for (auto& p : g["parameters"]) {
                    if (p["symbol"] == "ATU") p["init"] = "0003";
                    if (p["symbol"] == "PG1") p["init"] = "15";
                }
        };
        nlohmann::json j = nlohmann::json::parse(std::ifstream(dataDir / "models" / "type21_std.json"));
        manual(j);
        if (edit) edit(j);
        std::ofstream(folder / "type21_std.json", std::ios::trunc) << j.dump(1);
        nlohmann::json j20 = nlohmann::json::parse(std::ifstream(dataDir / "models" / "type20_std.json"));
        manual(j20);
        std::ofstream(folder / "type20_std.json", std::ios::trunc) << j20.dump(1);
        return LoadModelFolder(folder);
    }
    static void MarkRestart(nlohmann::json& j, const std::string& symbol) {
        for (auto& g : j["groups"])
            for (auto& p : g["parameters"])
                if (p["symbol"] == symbol) p["attributes"] = {"restart"};
    }

    // Records the stations at once (one USB recording each, started at the same instant, no
    // trigger): `samples` samples of (setting + 1) base periods.
    static std::map<LONG, Trace> Record(SimulatedAmplifier& amp, const std::vector<LONG>& stations, int samples,
                                        LONG setting) {
        MotionSim& motion = amp.Motion();
        for (LONG s : stations)
            motion.WithMonitor(s, amp.StationModel(s), [&](SamplingMonitor& m, std::int64_t now) {
                m.SetSlot(3, 0, kSpeed);
                m.SetSlot(3, 1, kDroop);
                m.SetSlot(3, 2, kFeedback);
                m.SetDigitalTrigger(-1, 0, 0, 104);
                m.SetSizeEX(samples);
                m.SetSamplingTimeEX(setting);
                m.Start(true, now);
                return 0;
            });
        const double basePeriodMs = amp.Model().monitor.basePeriodUsbMs;
        motion.AdvanceClock(samples * (setting + 1) * basePeriodMs + 50);
        std::map<LONG, Trace> traces;
        for (LONG s : stations) {
            const ModelDescription& model = amp.StationModel(s);
            motion.WithMonitor(s, model, [&](SamplingMonitor& m, std::int64_t) {
                const std::vector<MonitorSample>* record = nullptr;
                EXPECT_EQ(m.Record(record), SV_OK) << "station " << s;
                if (!record) return 0;
                Trace& t = traces[s];
                auto value = [&](LONG position, std::int32_t raw) {
                    const AnalogSignal& sig = model.analogSignals[static_cast<std::size_t>(position)];
                    return DisplayOf(sig, raw) * sig.levelFactor;
                };
                for (const MonitorSample& p : *record) {
                    t.speed.push_back(value(kSpeed, p.analog[0]));
                    t.droop.push_back(value(kDroop, p.analog[1]));
                    t.position.push_back(value(kFeedback, p.analog[2]));
                }
                return 0;
            });
        }
        return traces;
    }
    static LONG Write(LinkSession& link, LONG group, LONG number, const std::string& text) {
        if (LONG r = link.SetData2(group, -1, "0"); r < 0) return r;
        if (LONG r = link.SetData2(group, number, text); r < 0) return r;
        return link.Write2(group);
    }
    static std::string Read(LinkSession& link, LONG group, LONG number) {
        LONG type = 0;
        std::string text;
        EXPECT_EQ(link.Read2(1, group, number, 1), SV_OK);
        EXPECT_EQ(link.GetData2(1, group, number, type, text), SV_OK);
        return text;
    }
    static double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    static double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
};

// Each station has its own protected area: opening it on one leaves the other's closed, and
// the read behind it works only on the station whose area is open.
TEST_F(StationsTest, ProtectedAreaIsEachStations) {
    SimulatedAmplifier amp(Models(), 21);
    amp.AddStation(1);
    LinkSession first(amp, nullptr), second(amp, nullptr);
    ASSERT_EQ(first.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(first.Open(14, CONNECT_USB), SV_OK);
    ASSERT_EQ(second.SetSimpleUsb(1, 1000), SV_OK);
    ASSERT_EQ(second.Open(14, CONNECT_USB), SV_OK);
    const std::string guard = amp.Model().guardWord;
    std::string reply;
    ASSERT_EQ(second.CommandData("85", "01", 4, guard, 0, reply), SV_OK);
    EXPECT_TRUE(amp.ProtectedAreaOpen(1));
    EXPECT_FALSE(amp.ProtectedAreaOpen(0));
    EXPECT_FALSE(amp.ProtectedAreaOpen());  // the station the device answers first
    for (LinkSession* s : {&first, &second}) ASSERT_EQ(s->CommandData("85", "00", 4, "0000", 0, reply), SV_OK);
    EXPECT_EQ(first.CommandData("05", "9", 0, "", 8, reply), SV_COMMAND_GUARD);
    EXPECT_EQ(second.CommandData("05", "9", 0, "", 8, reply), SV_OK);
    ASSERT_EQ(second.CommandData("85", "02", 4, guard, 0, reply), SV_OK);
    EXPECT_FALSE(amp.ProtectedAreaOpen(1));
}

// Two stations with different move lengths and gains: each recording shows its own machine, and a
// gain written to one station changes that station alone.
TEST_F(StationsTest, EachStationRunsItsOwnMachine) {
    SimulatedAmplifier amp(Models(), 21);
    amp.AddStation(1);
    amp.SetStationServoOn(0, true);
    amp.SetStationServoOn(1, true);
    MotionSim& motion = amp.Motion();
    motion.SetClock(true, 0);
    motion.SetMove(0, {4e6, 1000, 100, 500});
    motion.SetMove(1, {8e6, 1000, 100, 500});
    LinkSession first(amp, nullptr), second(amp, nullptr);
    ASSERT_EQ(first.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(first.Open(14, CONNECT_USB), SV_OK);
    ASSERT_EQ(second.SetSimpleUsb(1, 1000), SV_OK);
    ASSERT_EQ(second.Open(14, CONNECT_USB), SV_OK);
    ASSERT_EQ(Write(second, 1, 7, "7"), SV_OK);  // PG1 of station 1 about halved
    EXPECT_EQ(Read(first, 1, 7), "15");
    motion.StartMove(true);

    // 4.44 ms a sample: 0.8 s into the move both cruise at 1000 r/min.
    const auto traces = Record(amp, {0, 1}, 1000, 9);
    const Trace& a = traces.at(0);
    const Trace& b = traces.at(1);
    ASSERT_EQ(a.speed.size(), 1000u);
    ASSERT_EQ(b.speed.size(), 1000u);
    EXPECT_NEAR(Max(a.speed), 1000, 20);
    EXPECT_NEAR(Max(b.speed), 1000, 20);
    // Each goes as far as its own move (encoder pulses = command pulses through the gear 1/1).
    EXPECT_NEAR(Max(a.position), 4e6, 4e4);
    EXPECT_NEAR(Max(b.position), 8e6, 8e4);
    // At a constant speed v the droop settles to v / PG1: the about halved gain about doubles station 1's.
    const double v = 1000.0 / 60.0 * amp.StationModel(0).motor.pulsesPerRev;
    const std::size_t cruise = 180;
    EXPECT_NEAR(a.droop[cruise], v / 15.0, v / 15.0 * 0.05);
    EXPECT_NEAR(b.droop[cruise], v / 7.0, v / 7.0 * 0.05);
}

// Each station's servo-on input and input image answer the links addressed to it; a "servoOff"
// parameter keeps its value only at a station whose servo is on.
TEST_F(StationsTest, InputsAnswerTheAddressedStation) {
    SimulatedAmplifier amp(Models(), 20);
    amp.AddStation(1);
    amp.AddStation(2);
    amp.SetServoOn(true);  // the station the device answers first: 0
    amp.SetStationServoOn(2, true);
    amp.SetStationInputBits(2, 0x5);
    amp.SetStationInputBits(1, 0x2);
    LinkSession link(amp, nullptr);
    ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link.Open(13, CONNECT_USB), SV_OK);
    struct Case {
        LONG station, servo, bits;
        const char* filt;  // PB01 "servoOff" (for digit 3) after writing 0003
    };
    for (const Case c : {Case{0, 1, 0, "0000"}, Case{1, 0, 2, "0003"}, Case{2, 1, 5, "0000"}}) {
        SCOPED_TRACE(c.station);
        ASSERT_EQ(link.SetAccess(c.station), SV_OK);
        LONG on = -1, bits = -1;
        ASSERT_EQ(link.GetServoOn(on), SV_OK);
        ASSERT_EQ(link.GetDIO(1, bits), SV_OK);
        EXPECT_EQ(on, c.servo);
        EXPECT_EQ(bits, c.bits);
        ASSERT_EQ(Write(link, 1, 1, "0003"), SV_OK);
        EXPECT_EQ(Read(link, 1, 1), c.filt);
    }
}

// A parameter that takes effect at power-on is stored and read back at once, but the machine
// keeps the old value until the station is switched off and on; the electronic gear acts at once.
TEST_F(StationsTest, PowerOnParametersWaitForThePowerCycle) {
    SimulatedAmplifier amp(Models([](nlohmann::json& j) {
                               MarkRestart(j, "PG1");
                               j["alarms"][1]["resettable"] = false;  // "16"
                           }),
                           21);
    amp.AddStation(1);
    amp.SetStationServoOn(0, true);
    amp.SetStationServoOn(1, true);
    MotionSim& motion = amp.Motion();
    motion.SetClock(true, 0);
    for (LONG s : {0, 1}) motion.SetMove(s, {4e6, 1000, 100, 500});
    motion.StartMove(true);
    LinkSession link(amp, nullptr);
    ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link.Open(14, CONNECT_USB), SV_OK);
    const double v = 1000.0 / 60.0 * amp.StationModel(0).motor.pulsesPerRev;
    // The first 1.3 s of a recording: the first move of each station (and its dwell).
    auto firstMove = [](const std::vector<double>& t) { return std::vector<double>(t.begin(), t.begin() + 300); };

    for (LONG s : {0, 1}) {
        ASSERT_EQ(link.SetAccess(s), SV_OK);
        ASSERT_EQ(Write(link, 0, 14, "1"), SV_OK);  // PA14 rotation direction
        EXPECT_EQ(Read(link, 0, 14), "1");
        ASSERT_EQ(Write(link, 1, 7, "7"), SV_OK);  // PG1, marked to take effect at power-on
        EXPECT_EQ(Read(link, 1, 7), "7");
    }
    ASSERT_EQ(link.SetAccess(0), SV_OK);
    ASSERT_EQ(Write(link, 0, 6, "2"), SV_OK);  // CMX acts at once: half the command pulses
    motion.StartMove(true);
    motion.AdvanceClock(500);
    EXPECT_NEAR(motion.State(0).commandPulseFrequency * 2, motion.State(1).commandPulseFrequency,
                motion.State(1).commandPulseFrequency * 0.01);
    motion.Restart();
    auto before = Record(amp, {0, 1}, 400, 9);
    for (LONG s : {0, 1}) {
        EXPECT_GT(Max(firstMove(before.at(s).speed)), 900) << s;
        EXPECT_GT(Min(firstMove(before.at(s).speed)), -50) << s;
        EXPECT_NEAR(before.at(s).droop[180], v / 15.0, v / 15.0 * 0.05) << s;
    }

    // Station 1 alone is switched off and on: its links answer as lost for the cycle, then again.
    amp.RaiseAlarm("16", 1);
    amp.RaiseAlarm("16", 0);
    ASSERT_EQ(link.SetAccess(1), SV_OK);
    ASSERT_EQ(link.ClearAlarm(), SV_ALARM_NOT_RESET);
    EXPECT_EQ(amp.CurrentAlarm(1), "16");  // a reset does not clear it
    ASSERT_TRUE(amp.ApplyPowerText("1:cycle"));
    std::string text;
    EXPECT_EQ(link.GetAmplifierType(text), SV_LINK_LOST);
    ASSERT_EQ(link.SetAccess(0), SV_OK);
    EXPECT_EQ(link.GetAmplifierType(text), SV_OK);
    motion.AdvanceClock(kPowerCycleMs);
    ASSERT_EQ(link.SetAccess(1), SV_OK);
    EXPECT_EQ(link.GetAmplifierType(text), SV_OK);
    EXPECT_EQ(amp.CurrentAlarm(1), "");
    EXPECT_EQ(amp.CurrentAlarm(0), "16");
    ASSERT_TRUE(amp.ApplyAlarmText("0:none"));  // the cause taken away, as a person does

    motion.Restart();
    auto after = Record(amp, {0, 1}, 400, 9);
    EXPECT_GT(Max(firstMove(after.at(0).speed)), 900);
    EXPECT_GT(Min(firstMove(after.at(0).speed)), -50);
    EXPECT_LT(Min(firstMove(after.at(1).speed)), -900);  // the other way round
    EXPECT_LT(Max(firstMove(after.at(1).speed)), 50);
    EXPECT_NEAR(after.at(0).droop[180], v / 15.0, v / 15.0 * 0.05);
    EXPECT_NEAR(after.at(1).droop[180], -v / 7.0, v / 7.0 * 0.05);

    // Without a station every station is cycled; a station the device does not answer is refused.
    EXPECT_FALSE(amp.PowerCycle(5));
    amp.RaiseAlarm("16", 0);
    EXPECT_TRUE(amp.PowerCycle(-1));
    EXPECT_EQ(amp.CurrentAlarm(0), "");
    motion.AdvanceClock(kPowerCycleMs);
    EXPECT_EQ(*amp.ValueInEffect(0, 21, 0, 14), 1);
}

// The watched "Power" value: "cycle" cycles, a station before it names that station alone, and
// the same text again does nothing until a person has written "on" between.
TEST_F(StationsTest, PowerValueCyclesOncePerText) {
    SimulatedAmplifier amp(Models(), 21);
    amp.AddStation(2);
    amp.Motion().SetClock(true, 0);
    ASSERT_EQ(amp.PokeStationValue(2, 0, 14, "1"), SV_OK);
    ASSERT_EQ(amp.PokeStationValue(0, 0, 14, "1"), SV_OK);
    auto set = [](const char* text) {
        ASSERT_EQ(twr::reg::SetString(twr::reg::Hive::CurrentUser, kDeviceWatchKey, kPowerWatchValue, text),
                  ERROR_SUCCESS);
    };
    auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        return done();
    };
    set("on");
    amp.StartDeviceWatch(10ms);
    set("2:cycle");
    ASSERT_TRUE(waitFor([&] { return *amp.ValueInEffect(2, 21, 0, 14) == 1; }));
    EXPECT_EQ(*amp.ValueInEffect(0, 21, 0, 14), 0);  // station 2's alone
    ASSERT_EQ(amp.PokeStationValue(2, 0, 14, "0"), SV_OK);
    set("2:cycle");
    std::this_thread::sleep_for(100ms);  // several looks of the watch
    EXPECT_EQ(*amp.ValueInEffect(2, 21, 0, 14), 1);
    set("on");
    std::this_thread::sleep_for(50ms);
    set("cycle");
    ASSERT_TRUE(waitFor([&] { return *amp.ValueInEffect(0, 21, 0, 14) == 1; }));
    EXPECT_EQ(*amp.ValueInEffect(2, 21, 0, 14), 0);
}

}  // namespace
