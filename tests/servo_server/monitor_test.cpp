// The simulated amplifier's moving machine and sampling monitor, through the registry,
// CoCreateInstance and IDispTsSvCommunication as the program calls them, on the stepped clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/servo_server/monitor_fixture.h"

using namespace twr;
using namespace twr::test::monitor;

namespace {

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
    struct DroopCase {
        const char* pg1;
        double gain;
    };
    for (DroopCase c : {DroopCase{"15", 15.0}, DroopCase{"40", 40.0}}) {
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
    ASSERT_EQ(WriteParameter(1, 7, "15"), 0);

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
    const double cap = 10.0;  // % of the rated torque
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
        if (usb)
            TimingEX(1024, 1);
        else
            Timing(910);  // 1024 points of two base periods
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
    struct Case {
        Trigger trigger;
        int channel;
    };  // channel -1: digital bit 0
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

    struct Case {
        LONG group, slot, kind, result;
    };
    const Case slots[] = {
        {3, 0, PositionOf(kDroop), 0}, {3, 0, size, kBadArgument},
        {3, 3, 0, kBadArgument},       {1, 0, Digital1("INP"), 0},
        {1, 0, 2, kBadArgument},       {1, 0, 3, kBadArgument},  // blank records
        {1, 0, 100, kBadArgument},     {2, 1, 0, 0},
        {2, 1, 3, kBadArgument},       {1, 4, 0, kBadArgument},
        {4, 0, 0, kBadArgument},       {1, 2, 255, 0},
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
    while (State(false) != 0) {
    }
    struct ReadCase {
        LONG type, top, size, result;
    };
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
    // Programming while a recording runs is refused and changes nothing; the stop ends it.
    ASSERT_EQ(server->Monitor_SetData(3, 0, 255, &ret), S_OK);
    EXPECT_EQ(ret, kBusy);
    ASSERT_EQ(server->Monitor_SetTime(100, &ret), S_OK);
    EXPECT_EQ(ret, kBusy);
    ASSERT_EQ(server->Monitor_Stop(&ret), S_OK);
    ASSERT_EQ(control->HoldMonitor(1), S_OK);
    Program(false, {PositionOf(kSpeed), -1, -1}, {-1, -1, -1, -1}, {true, 3, kSpeed, false, 108, "0"});
    ASSERT_EQ(server->Monitor_Start(&ret), S_OK);
    while (State(false) == 3) {
    }  // the part before the trigger fills first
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

    // Switched off, and after a reset (off as at power-on), calls are not logged; they still
    // count.
    for (bool reset : {false, true}) {
        if (reset) {
            ASSERT_EQ(control->KeepCallLog(1), S_OK);
            ASSERT_EQ(control->ResetAmplifier(), S_OK);
        } else {
            ASSERT_EQ(control->KeepCallLog(0), S_OK);
        }
        ASSERT_EQ(control->ResetCounts(), S_OK);
        server->Monitor_GetState(&state, &ret);
        server->Monitor_GetState(&state, &ret);
        LONG count = 0;
        ASSERT_EQ(control->GetCallCount(u"Monitor_GetState", &count), S_OK);
        EXPECT_EQ(count, 2) << reset;
        ASSERT_EQ(control->GetCallLog(&log), S_OK);
        EXPECT_EQ(com::BstrToUtf8(log), "") << reset;
        SysFreeString(log);
    }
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
        // The graph's 31, the JOG window's six, the positioning window's ten, the machine
        // analyzer's six, the system list's "D201", the alarm history's four, the maintenance
        // window's one-byte read, the diagnosis's four status words and the I/O function
        // display's two queries, the absolute-position data's two reads, the system
        // information's two, the status window's ten status words, the program operation's
        // nine and the step feed's ten; the fully closed loop's extra settings' three on the types
        // with it.
        ASSERT_EQ(m.commands.size(), m.loadEncoder.present ? 101u : 98u);
        {
            LONG r = -1;
            EXPECT_EQ(query(*m.FindCommand("1301"), r), "0000") << m.type;  // position control
            char speed[8];
            std::snprintf(speed, sizeof speed, "%04X", static_cast<unsigned>(m.motor.ratedSpeed));
            EXPECT_EQ(query(*m.FindCommand("1302"), r), speed) << m.type;
        }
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
