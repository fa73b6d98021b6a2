// The simulated amplifier's command and I/O status words of block "D5": each bit the state at the
// read of the signal the description's layout places there.
#include <gtest/gtest.h>

#include <string>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class StatusWordsTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 21);
        link = std::make_unique<LinkSession>(*amp, nullptr);
        ASSERT_EQ(link->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(link->Open(14, CONNECT_USB), SV_OK);
        amp->Motion().SetClock(true, 0);
    }
    void TearDown() override {
        link.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    // Status word `entry` (1 for D501) as the amplifier answers it.
    unsigned long Word(int entry) {
        const CommandEntry* e =
            amp->Model().FindCommand("D5" + std::string(entry < 10 ? "0" : "") + std::to_string(entry));
        EXPECT_NE(e, nullptr);
        std::string reply;
        EXPECT_EQ(link->CommandData(e->command, e->dataNo, 0, "", 8, reply), SV_OK);
        EXPECT_EQ(reply.size(), 8u);
        return std::stoul(reply, nullptr, 16);
    }
    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> link;
};

TEST_F(StatusWordsTest, TheServoStatusFollowsTheMachineAsTheMotorMoves) {
    // At rest, servo off: zero speed only (bit 3 of word 1, bit 0 of word 8).
    EXPECT_EQ(Word(1), 0x8u);
    EXPECT_EQ(Word(8), 0x1u);
    amp->SetServoOn(true);
    amp->Motion().AdvanceClock(500);
    EXPECT_EQ(Word(1) & 0xFu, 0xFu);  // servo on, ready, in position, zero speed
    EXPECT_EQ(Word(9), 0x5u);         // the ready chain: servo on (bit 0), ready (bit 2)
    amp->Motion().SetMove({262144.0 * 20, 3000, 50, 10000});
    amp->Motion().StartMove(true);
    amp->Motion().AdvanceClock(200);
    EXPECT_EQ(Word(1) & 0xCu, 0u);  // moving: neither zero speed nor in position
    amp->RaiseAlarm("16");
    EXPECT_EQ(Word(1) & 0x100u, 0x100u);  // the alarm at bit 8
    EXPECT_EQ(Word(9) & 0x10u, 0x10u);
}

TEST_F(StatusWordsTest, InputsTestInputsAndOutputsAtTheirBits) {
    // The input image: the pins' word at the pins' bits, the whole image in word 7 up to bit 19.
    amp->SetStationInputBits(0, static_cast<LONG>(0xFFFF0004u));
    EXPECT_EQ(Word(3), 0x4u);
    EXPECT_EQ(Word(7), 0xF0004u);
    // The test input word's fields in a test mode: field 2 at its bit, shown at row 1.
    amp->SetStationInputBits(0, 0);
    ASSERT_EQ(link->SelectRunMode(1), SV_OK);
    const LONG field2 = LONG{1} << amp->Model().testSignalBits[1];
    ASSERT_EQ(link->SetDI(field2), SV_OK);
    EXPECT_EQ(Word(2), 0x2u);
    ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    // Outputs as the I/O state drives them: the ready output (DO1) with the servo.
    EXPECT_EQ(Word(4) & 0x1u, 0u);
    amp->SetServoOn(true);
    amp->Motion().AdvanceClock(1000);
    EXPECT_EQ(Word(4) & 0x1u, 0x1u);
    // Entries 5 and 6 answer like the others, with no bits of their own.
    EXPECT_EQ(Word(5), 0u);
    EXPECT_EQ(Word(6), 0u);
    std::string reply;
    const CommandEntry* e = amp->Model().FindCommand("D501");
    EXPECT_EQ(link->CommandData(e->command, e->dataNo, 0, "", 4, reply), SV_COMMAND_FRAME);
}

}  // namespace
