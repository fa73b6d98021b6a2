// What the simulated amplifier reports of itself through the diagnosis members: the reasons its
// motor does not turn, its name kept in the state file, its estimate of the load from the moves
// it makes, and its analog speed-command input with the automatic offset adjustment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class DiagnosisValuesTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 21);
        link = OpenLink(CONNECT_USB);
        amp->Motion().SetClock(true, 0);
    }
    void TearDown() override {
        link.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    std::unique_ptr<LinkSession> OpenLink(LONG connectType) {
        auto l = std::make_unique<LinkSession>(*amp, nullptr);
        if (connectType == CONNECT_USB) {
            EXPECT_EQ(l->SetSimpleUsb(0, 1000), SV_OK);
        }
        EXPECT_EQ(l->Open(14, connectType), SV_OK);
        return l;
    }
    std::vector<std::string> Reasons(LinkSession& l) {
        LONG size = -1;
        EXPECT_EQ(l.GetRotReasonSize(size), SV_OK);
        std::vector<std::string> texts;
        for (LONG i = 0; i < size; ++i) {
            std::string t;
            EXPECT_EQ(l.GetRotReason(i, t), SV_OK);
            texts.push_back(t);
        }
        return texts;
    }
    std::vector<int> ReasonNumbers() {
        const std::vector<std::string> texts = Reasons(*link);
        std::vector<int> numbers;
        for (const std::string& t : texts)
            for (const RotationReason& r : amp->Model().rotationReasons)
                if (r.text == t) numbers.push_back(r.number);
        return numbers;
    }
    std::string Item(LONG index) {
        std::string t;
        EXPECT_EQ(link->GetDiagnosisData(index, t), SV_OK) << index;
        return t;
    }
    double Number(LONG index) { return std::atof(Item(index).c_str()); }
    void Pass(double ms) { amp->Motion().AdvanceClock(ms); }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> link;
};

TEST_F(DiagnosisValuesTest, TheReasonsFollowTheAmplifiersState) {
    // The numbers of the descriptions' list: 1 servo off, 2 no command, 3 stroke end, 4 torque
    // limit 0, 5 alarm, 6 test mode without a move.
    EXPECT_EQ(ReasonNumbers(), (std::vector<int>{1}));
    amp->SetServoOn(true);
    Pass(10);
    EXPECT_EQ(ReasonNumbers(), (std::vector<int>{2}));
    amp->SetStationStrokeEnd(0, true);
    ASSERT_EQ(amp->PokeValue(0, 11, "0.0"), SV_OK);  // TLP
    amp->RaiseAlarm("16");
    Pass(10);
    EXPECT_EQ(ReasonNumbers(), (std::vector<int>{3, 4, 5}));
    amp->RaiseAlarm("");
    amp->SetStationStrokeEnd(0, false);
    ASSERT_EQ(amp->PokeValue(0, 11, "100.0"), SV_OK);
    amp->Motion().StartMove(true);
    Pass(150);  // accelerating into the default move
    EXPECT_TRUE(ReasonNumbers().empty());
    amp->Motion().StartMove(false);
    Pass(500);
    EXPECT_EQ(ReasonNumbers(), (std::vector<int>{2}));
    amp->SetServoOn(false);
    ASSERT_EQ(link->SelectRunMode(1), SV_OK);  // JOG without a direction
    EXPECT_EQ(ReasonNumbers(), (std::vector<int>{1, 6}));
}

TEST_F(DiagnosisValuesTest, AReasonReadsTheSnapshotOfTheLastSize) {
    const std::string servoOff = amp->Model().rotationReasons[0].text;
    ASSERT_EQ(Reasons(*link), (std::vector<std::string>{servoOff}));  // trailing blanks as sent
    amp->SetServoOn(true);
    Pass(10);
    std::string t;
    ASSERT_EQ(link->GetRotReason(0, t), SV_OK);  // still the snapshot
    EXPECT_EQ(t, servoOff);
    EXPECT_EQ(link->GetRotReason(1, t), SV_BAD_ARGUMENT);
    EXPECT_EQ(link->GetRotReason(-1, t), SV_BAD_ARGUMENT);
    auto offline = OpenLink(CONNECT_OFFLINE);
    EXPECT_EQ(Reasons(*offline), (std::vector<std::string>{servoOff}));  // a fresh amplifier's, not the device's
}

TEST_F(DiagnosisValuesTest, TheNameIsFourCharactersOfItsSetAndSurvivesANewProcess) {
    const std::filesystem::path state = tempDir / "state.json";
    amp->SetStateFile(state);
    std::string name;
    ASSERT_EQ(link->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, amp->Model().defaultAmplifierName);
    for (const char* bad : {"AB", "ABCDE", "ABCG", "ab_1", ""})
        EXPECT_EQ(link->SetAmplifierName(bad), SV_NAME_INVALID) << bad;
    ASSERT_EQ(link->SetAmplifierName("AB  "), SV_OK);
    ASSERT_EQ(link->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, "AB  ");
    auto offline = OpenLink(CONNECT_OFFLINE);
    ASSERT_EQ(offline->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, amp->Model().defaultAmplifierName);
    ASSERT_EQ(offline->SetAmplifierName("CD  "), SV_OK);  // into the offline store
    ASSERT_EQ(offline->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, "CD  ");
    ASSERT_EQ(link->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, "AB  ");
    offline.reset();
    link.reset();

    amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 21);
    amp->SetStateFile(state);
    link = OpenLink(CONNECT_USB);
    ASSERT_EQ(link->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, "AB  ");
}

TEST_F(DiagnosisValuesTest, OnTypeTwentyFiveTheFourthCharacterIsABlank) {
    link.reset();
    ASSERT_EQ(amp->SelectModel(25), SV_OK);
    link = std::make_unique<LinkSession>(*amp, nullptr);
    ASSERT_EQ(link->Open(14, CONNECT_OFFLINE), SV_OK);
    link.reset();
    EXPECT_TRUE(IsAmplifierName("ABC ", 25));
    EXPECT_FALSE(IsAmplifierName("ABCD", 25));
    EXPECT_TRUE(IsAmplifierName("ABCD", 20));
    for (const auto& [type, model] : LoadModelFolder(dataDir / "models"))
        EXPECT_TRUE(IsAmplifierName(model.defaultAmplifierName, type)) << type;
}

TEST_F(DiagnosisValuesTest, TheInertiaEstimateConvergesOnTheMachinesRatioMoveByMove) {
    amp->Motion().SetLoadRatio(15.0);
    EXPECT_EQ(Item(12), "7.0");  // GD2 of the description, before any move
    EXPECT_EQ(Item(15), "0.0");
    amp->SetServoOn(true);
    amp->Motion().StartMove(true);
    std::vector<double> errors;
    for (int k = 0; k < 8; ++k) {
        Pass(900);
        errors.push_back(std::abs(Number(12) - 15.0));
    }
    EXPECT_LT(errors[0], 8.0);
    for (std::size_t k = 1; k < errors.size(); ++k) EXPECT_LE(errors[k], errors[k - 1] + 0.1) << k;
    EXPECT_LT(errors.back(), 1.0);
    EXPECT_NEAR(Number(17), 0.37 * 16, 0.37 * 1.0);  // kg cm²: motor inertia x (1 + ratio)
    // The last move's torques, % of the rated torque: the peak is the acceleration's, the effective
    // one lies between the friction and the peak.
    const double friction = Number(14), peak = Number(15), effective = Number(16);
    EXPECT_GT(friction, 1.0);
    EXPECT_LT(friction, 10.0);
    EXPECT_GT(peak, effective);
    EXPECT_GT(effective, friction);
    // It holds while the motor stands.
    amp->Motion().StartMove(false);
    Pass(1000);
    const std::string held = Item(12);
    Pass(3000);
    EXPECT_EQ(Item(12), held);
}

TEST_F(DiagnosisValuesTest, TheOffsetAdjustmentZeroesTheInputAsTheAmplifierSeesIt) {
    EXPECT_EQ(Item(18), "0");
    EXPECT_EQ(Item(19), "0");
    amp->SetAnalogInput(0, 0, 2.0);
    EXPECT_EQ(Item(18), "2000");
    EXPECT_EQ(Item(20), "0");
    EXPECT_EQ(Item(18), "0");
    EXPECT_EQ(Item(19), "2000");
    amp->SetAnalogInput(0, 0, -0.5);
    EXPECT_EQ(Item(18), "-2500");
    auto offline = OpenLink(CONNECT_OFFLINE);
    std::string t;
    EXPECT_EQ(offline->GetDiagnosisData(18, t), SV_DIAG_NO_ITEM);
    EXPECT_EQ(offline->GetDiagnosisData(20, t), SV_DIAG_NO_ITEM);
}

}  // namespace
