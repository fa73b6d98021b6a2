// The overshoot compensation (OSC) acts on the simulated machine: the same positioning move,
// measured by the amplifier's own gain-search measurement, overshoots less the larger the
// compensation, and 0 leaves the machine as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/monitor_face.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class OvershootCompensationTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
        session = std::make_unique<LinkSession>(*amp, nullptr);
        ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
        face = std::make_unique<MonitorFace>(*amp, *session);
        amp->Motion().SetClock(true, 0);
        amp->Motion().SetMove({200000, 1000, 50, 2000});
        amp->Motion().StartMove(true);
        amp->SetServoOn(true);
    }
    void TearDown() override {
        face.reset();
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    LONG Frame(const std::string& command, const std::string& dataNo, const std::string& send, LONG outSize,
               std::string* reply = nullptr) {
        std::string answer;
        LONG result = -1;
        EXPECT_TRUE(
            face->Command(command, dataNo, static_cast<LONG>(send.size()), send, outSize, false, answer, result))
            << command << dataNo;
        if (reply) *reply = answer;
        return result;
    }
    void Write(const char* symbol, const std::string& text) {
        for (const auto& g : amp->Model().groups)
            for (const auto& p : g.parameters)
                if (p.symbol == symbol) {
                    ASSERT_EQ(session->SetData2(g.number, -1, "0"), SV_OK);
                    ASSERT_EQ(session->SetData2(g.number, p.number, text), SV_OK);
                    ASSERT_EQ(session->Write2(g.number), SV_OK);
                    return;
                }
        FAIL() << symbol;
    }
    long Query(const char* dataNo) {
        std::string reply;
        EXPECT_EQ(Frame("2C", dataNo, "", 4, &reply), SV_OK);
        return static_cast<long>(static_cast<std::int16_t>(std::strtoul(reply.c_str(), nullptr, 16)));
    }
    // The overshoot (pulses) of the next move from rest, settled within the observing time.
    long MeasuredOvershoot() {
        EXPECT_EQ(Frame("AC", "01", "0002", 0), SV_OK);
        EXPECT_EQ(Frame("AC", "02", "0C80", 0), SV_OK);  // at least 3200 pulses of travel
        EXPECT_EQ(Frame("AC", "03", "01F4", 0), SV_OK);  // observed for 500 ms
        EXPECT_EQ(Frame("AC", "00", amp->Model().guardWord, 0), SV_OK);
        amp->Motion().Restart();
        for (int i = 0; i < 400 && Query("00") != 0; ++i) amp->Motion().AdvanceClock(10);
        EXPECT_EQ(Query("00"), 0);
        EXPECT_EQ(Query("12"), 0) << "settled without leaving the in-position range again";
        return Query("13");
    }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
    std::unique_ptr<MonitorFace> face;
};

// A model loop faster than the position loop on a light load: the move overshoots, part of it
// the friction the speed integral holds at the end of the move. The compensation takes that part
// away step by step (it cannot take away the rest); back at 0 the machine is as it was.
TEST_F(OvershootCompensationTest, ALargerCompensationOvershootsLessAndZeroChangesNothing) {
    amp->Motion().SetLoadRatio(2);
    Write("ATU", "0003");  // manual: the gains as written
    Write("PG1", "100");
    std::vector<long> overshoot;
    for (const char* value : {"0", "20", "40", "100", "0"}) {
        Write("OSC", value);
        overshoot.push_back(MeasuredOvershoot());
    }
    EXPECT_GE(overshoot[0], 15);
    EXPECT_LT(overshoot[1], overshoot[0]);
    EXPECT_LT(overshoot[2], overshoot[1]);
    EXPECT_LE(overshoot[3], overshoot[2]);
    EXPECT_LE(overshoot[3] * 2, overshoot[0]);
    EXPECT_GT(overshoot[3], 0);
    EXPECT_EQ(overshoot[4], overshoot[0]);
}

}  // namespace
