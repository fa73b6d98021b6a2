// The simulated amplifier's I/O signals and device functions: the description's pins and
// functions, the extension unit behind the fitted option card, on an online and an offline link.
#include <gtest/gtest.h>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/result_codes.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class IoSignalsTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
        amp->SetUnits(LoadUnitFolder(dataDir / "models" / "units"));
        session = std::make_unique<LinkSession>(*amp, [](LONG) {});
    }
    void TearDown() override {
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    void Open(LONG connectType) {
        if (connectType == CONNECT_USB) {
            ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        }
        ASSERT_EQ(session->Open(13, connectType), SV_OK);
    }
    // Every name of one side, in signal order.
    std::vector<std::string> Names(LONG unit, LONG kind) {
        LONG size = -1;
        EXPECT_EQ(session->GetDioSize2(unit, kind, size), SV_OK);
        std::vector<std::string> names;
        for (LONG i = 0; i < size; ++i) {
            std::string name;
            EXPECT_EQ(session->GetDioInfo2(unit, kind, i, name), SV_OK);
            names.push_back(name);
        }
        return names;
    }
    static std::vector<std::string> Described(const std::vector<PinDef>& pins) {
        std::vector<std::string> names;
        for (const PinDef& p : pins) names.push_back(p.name);
        return names;
    }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
};

TEST_F(IoSignalsTest, TheAmplifiersPinsAndFunctionsOnBothLinks) {
    for (LONG connectType : {CONNECT_USB, CONNECT_OFFLINE}) {
        SCOPED_TRACE(connectType);
        session = std::make_unique<LinkSession>(*amp, [](LONG) {});
        Open(connectType);
        const ModelDescription& m = *amp->FindModel(20);
        ASSERT_FALSE(m.pins.inputs.empty());
        EXPECT_EQ(Names(0, 1), Described(m.pins.inputs));
        EXPECT_EQ(Names(0, 2), Described(m.pins.outputs));
        std::string name = "kept";
        EXPECT_EQ(session->GetDioInfo2(0, 2, static_cast<LONG>(m.pins.outputs.size()), name), SV_BAD_ARGUMENT);
        EXPECT_EQ(session->GetDioInfo2(0, 1, -1, name), SV_BAD_ARGUMENT);
        EXPECT_EQ(name, "kept");
        LONG size = -1;
        EXPECT_EQ(session->GetDioSize2(0, 3, size), SV_BAD_ARGUMENT);
        EXPECT_EQ(session->GetDeviceFuncSize(1, size), SV_OK);
        EXPECT_EQ(size, static_cast<LONG>(m.inputFunctions.size()));
        EXPECT_EQ(session->GetDeviceFuncSize(2, size), SV_OK);
        EXPECT_EQ(size, static_cast<LONG>(m.outputFunctions.size()));
        EXPECT_EQ(session->GetDeviceFuncSize(0, size), SV_BAD_ARGUMENT);
    }
}

TEST_F(IoSignalsTest, AUnitAnswersWhileItsCardIsFitted) {
    Open(CONNECT_USB);
    const UnitDescription* unit = amp->FindUnit(1);
    ASSERT_NE(unit, nullptr);
    LONG size = -1;
    std::string card;
    // Type 20 has no card: no unit answers.
    ASSERT_EQ(session->GetOptionCardType(card), SV_OK);
    EXPECT_EQ(card, "----");
    EXPECT_EQ(session->GetDioSize2(1, 1, size), SV_UNIT_NOT_FITTED);

    amp->FitOptionCard(unit->optionCard);
    ASSERT_EQ(session->GetOptionCardType(card), SV_OK);
    EXPECT_EQ(card, unit->optionCard);
    EXPECT_EQ(Names(1, 1), Described(unit->pins.inputs));
    EXPECT_EQ(Names(1, 2), Described(unit->pins.outputs));
    std::string name;
    EXPECT_EQ(session->GetDioInfo2(1, 1, static_cast<LONG>(unit->pins.inputs.size()), name), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->GetDioSize2(2, 1, size), SV_UNIT_NOT_FITTED);  // another unit
    EXPECT_EQ(session->GetDioSize2(7, 1, size), SV_UNIT_NOT_FITTED);  // no such unit

    amp->FitOptionCard(std::string());
    ASSERT_EQ(session->GetOptionCardType(card), SV_OK);
    EXPECT_EQ(card, "----");
    EXPECT_EQ(session->GetDioSize2(1, 2, size), SV_UNIT_NOT_FITTED);

    // Type 23 carries the unit's card in its description.
    amp->FitOptionCard(std::nullopt);
    ASSERT_EQ(amp->SelectModel(23), SV_OK);
    EXPECT_EQ(Names(1, 2), Described(unit->pins.outputs));
}

}  // namespace
