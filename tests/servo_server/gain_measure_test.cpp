// The simulated amplifier's gain-search measurement through the registry and
// IDispTsSvCommunication on the stepped clock: the machine's own moves, measured on its model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/servo_server/monitor_fixture.h"

using namespace twr;
using namespace twr::test::monitor;

namespace {

constexpr LONG kGuard = static_cast<LONG>(0x800A0102);

class GainMeasureTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        Move(200000, 1000, 50, 2000);
    }
    void Open(int type) {
        UseModel(type);
        OpenSerial();
    }
    LONG Frame(const std::string& command, const std::string& dataNo, LONG inSize, const std::string& send,
               LONG outSize, std::string* reply = nullptr) {
        Bstr c(command.c_str()), n(dataNo.c_str()), t(send.c_str());
        BSTR answer = SysAllocString(std::u16string(255, u'\0').c_str());
        LONG ret = -1;
        EXPECT_EQ(server->Generic_CommandData(c.Get(), n.Get(), inSize, t.Get(), outSize, &answer, &ret), S_OK);
        if (reply) *reply = com::BstrToUtf8(answer);
        SysFreeString(answer);
        return ret;
    }
    // Selects the measurement with a move word and a dwell word.
    void SetUpMeasure(const char* moveWord, const char* dwellWord) {
        ASSERT_EQ(Frame("AC", "01", 4, "0002", 0), 0);
        ASSERT_EQ(Frame("AC", "02", 4, moveWord, 0), 0);
        ASSERT_EQ(Frame("AC", "03", 4, dwellWord, 0), 0);
    }
    long Read(const char* dataNo) {
        std::string reply;
        const LONG size = std::string(dataNo) == "10" || std::string(dataNo) == "14" ? 8 : 4;
        EXPECT_EQ(Frame("2C", dataNo, 0, "", size, &reply), 0) << dataNo;
        const unsigned long v = std::strtoul(reply.c_str(), nullptr, 16);
        return size == 8 ? static_cast<long>(static_cast<std::int32_t>(v))
                         : static_cast<long>(static_cast<std::int16_t>(v));
    }
    int StatusDigit() {
        std::string reply;
        EXPECT_EQ(Frame("2C", "00", 0, "", 4, &reply), 0);
        return reply.size() == 4 ? std::stoi(reply.substr(3), nullptr, 16) : -1;
    }
    // Polls until idle; false when it stays busy for `polls` polls.
    bool WaitIdle(int polls = 400000) {
        for (int i = 0; i < polls; ++i)
            if (StatusDigit() == 0) return true;
        return false;
    }
    // Arms, restarts the machine so that the next move starts after the arming, and waits.
    bool MeasureMove(int polls = 400000) {
        EXPECT_EQ(Frame("AC", "00", 4, Model().guardWord, 0), 0);
        EXPECT_NE(StatusDigit(), 0);
        EXPECT_EQ(control->RestartMotion(), S_OK);
        return WaitIdle(polls);
    }
};

// Settling time and overshoot equal what the test evaluates itself from a recording of the same
// move's droop: the last entry into the in-position range (100 pulses) and the largest position
// past the target.
TEST_F(GainMeasureTest, ResultsFollowTheRecordedMove) {
    Open(21);
    // A load the gains do not expect: the move overshoots.
    ASSERT_EQ(control->SetLoadRatio(4), S_OK);
    ASSERT_EQ(WriteParameter(1, 7, "100"), 0);  // PG1
    SetUpMeasure("0C80", "01F4");
    ASSERT_TRUE(MeasureMove());
    const long peak = Read("10"), settling = Read("11"), broke = Read("12"), overshoot = Read("13"),
               integral = Read("14");

    char text[24];
    std::snprintf(text, sizeof text, "FFFFFFFF%02X%02X%02XFF", static_cast<unsigned>(PositionOf(kDroop)),
                  static_cast<unsigned>(PositionOf(7)), static_cast<unsigned>(PositionOf(kFeedback)));
    auto send = [&](int entry, const std::string& t) {
        char key[16];
        std::snprintf(key, sizeof key, "61%02d", entry + 1);
        const svcomm::CommandEntry* e = Model().FindCommand(key);
        ASSERT_TRUE(e);
        ASSERT_EQ(Frame(e->command, e->dataNo, static_cast<LONG>(t.size()), t, 0), 0);
    };
    send(5, text);
    send(6, "0001");
    send(7, "00FF");
    ASSERT_EQ(control->RestartMotion(), S_OK);
    send(11, Model().guardWord);
    const Recording path = Collect(server.Get(), false, {kDroop, 7, kFeedback});
    ASSERT_EQ(path.analog.size(), 1024u);
    const double period = 0.888888;
    std::size_t end = 0;
    for (std::size_t i = 1; i < path.analog.size(); ++i)
        if (path.analog[i][1] != path.analog[i - 1][1]) end = i + 1;
    ASSERT_GT(end, 0u);
    std::size_t lastOutside = end - 1;
    double past = 0, maxDroop = 0;
    bool broken = false, entered = false;
    for (std::size_t i = 0; i < path.analog.size(); ++i) {
        const double droop = path.analog[i][0];
        if (i < end) {
            maxDroop = std::max(maxDroop, std::abs(droop));
            continue;
        }
        if ((i - end) * period > 500) break;
        if (std::abs(droop) > 100) {
            lastOutside = i;
            broken = broken || entered;
        } else {
            entered = true;
        }
        past = std::max(past, -droop);
    }
    const double ownSettling = (static_cast<double>(lastOutside + 1) - static_cast<double>(end)) * period;
    ASSERT_GT(ownSettling, 5.0);
    ASSERT_GT(past, 5.0);
    EXPECT_NEAR(settling, ownSettling, 1.0 + period);
    EXPECT_NEAR(overshoot, past, std::max(1.0, past * 0.05));
    EXPECT_EQ(broke, broken ? 1 : 0);
    EXPECT_NEAR(peak, maxDroop, std::max(2.0, maxDroop * 0.02));
    EXPECT_GT(integral, 0);
}

// The written model gain drives the loop: a higher PG1 settles the same move sooner.
TEST_F(GainMeasureTest, HigherModelGainSettlesSooner) {
    Open(20);
    SetUpMeasure("0C80", "01F4");
    long settling[2] = {};
    const char* gains[2] = {"30", "120"};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(WriteParameter(1, 7, gains[k]), 0);
        ASSERT_TRUE(MeasureMove()) << gains[k];
        settling[k] = Read("11");
        EXPECT_EQ(Read("12") == 2, false) << gains[k];
    }
    EXPECT_LT(settling[1], settling[0]);
}

// What is not measured: a move shorter than the move word, an arming with another word, a move
// during which the servo went off.
TEST_F(GainMeasureTest, WhatIsNotMeasured) {
    Open(20);
    // The move word above the profile's travel (200000 command pulses through the gear).
    SetUpMeasure("FFFF", "01F4");
    ASSERT_EQ(control->SetMoveProfile(10, 100, 10, 20), S_OK);
    EXPECT_FALSE(MeasureMove(20000));

    ASSERT_EQ(Frame("AC", "00", 4, "0000", 0), 0);
    EXPECT_EQ(StatusDigit(), 0);
    SetUpMeasure("0C80", "01F4");
    EXPECT_EQ(Frame("AC", "00", 4, "1234", 0), kGuard);
    EXPECT_EQ(StatusDigit(), 0);

    ASSERT_EQ(Frame("AC", "00", 4, Model().guardWord, 0), 0);
    EXPECT_NE(StatusDigit(), 0);
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    EXPECT_TRUE(WaitIdle(1000));
    EXPECT_EQ(Read("12"), 2);
    EXPECT_EQ(Read("11"), 500);  // the dwell time
}

// Frames of other sizes are refused as the monitor's raw frames are.
TEST_F(GainMeasureTest, RefusedFrames) {
    Open(20);
    constexpr LONG kFrame = static_cast<LONG>(0x800A0103);
    EXPECT_EQ(Frame("AC", "01", 2, "02", 0), kFrame);
    EXPECT_EQ(Frame("AC", "02", 4, "0C8G", 0), kFrame);
    EXPECT_EQ(Frame("2C", "11", 0, "", 8), kFrame);
    EXPECT_EQ(Frame("2C", "10", 0, "", 4), kFrame);
}

}  // namespace
