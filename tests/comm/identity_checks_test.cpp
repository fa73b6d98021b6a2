// The amplifier identity checks against the simulated amplifier through the real COM path; the
// identities, cards and software versions come from small descriptions in the test's own models
// folder.
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

constexpr LONG kRefused = static_cast<LONG>(0x80010014);

// A type-20 description with the given identity texts; PA19 (the block setting) is left out
// when withBlockSetting is false, so that the amplifier reports it without a value type.
std::string SmallModel(const std::string& typeText, const std::string& card = "----",
                       const std::string& version = "RJ40 A1.10", bool withBlockSetting = true) {
    std::string pa = R"({"number": 9, "symbol": "RSP", "valueType": "dec", "init": "16", "min": "1", "max": "40"})";
    if (withBlockSetting) {
        pa += R"(, {"number": 19, "symbol": "*BLK", "valueType": "hex", "init": "000D", "min": "0000", "max": "FFFF"})";
    }
    return R"({"format": 1, "identity": {"type": 20, "amplifierType": ")" + typeText + R"(", "optionCard": ")" + card +
           R"(", "defaultAmplifierName": "A1  "}, "guardWord": "5A3C",
      "diagnosis": [{"index": 22, "name": "Software version", "value": ")" +
           version + R"("}],
      "alarms": [{"no": "16", "name": "Encoder error", "message": "Check the encoder cable."}],
      "groups": [{"number": 0, "name": "PA", "size": 20, "parameters": [)" +
           pa + "]}]}";
}

class IdentityChecksTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
    }
    void TearDown() override {
        app::ExtUnitType = 0;
        app::CurrentUnitRecord = {};
        CommFixture::TearDown();
    }
    // A Ui with no message shown yet and OK for the next ones.
    void Fresh() {
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
    }
    void Unit(const std::string& card, const std::string& furtherCount, const std::string& further) {
        app::ExtUnitType = 2;
        app::CurrentUnitRecord = {};
        app::CurrentUnitRecord.optionCardName = card;
        app::CurrentUnitRecord.furtherCardCount = furtherCount;
        app::CurrentUnitRecord.furtherCardName = further;
    }
};

TEST_F(IdentityChecksTest, ModelSeriesRules) {
    struct Case {
        const char* typeText;
        std::int16_t type;
        std::int16_t result;
        std::int16_t match;
    };
    const Case cases[] = {
        {"VX-RJ-40A", 20, -1, -1},  {"VX-RJ-40A", 21, -1, 0},  {"VX-RK-20B", 21, -1, -1},  {"VX-RK-20B", 22, -1, 0},
        {"VX-RKQ-20B", 22, -1, -1}, {"VX-RKQ-20B", 21, -1, 0}, {"VX-RP-20T", 23, -1, -1},  {"VX-RP-20T", 20, -1, 0},
        {"VX-RD20", 24, -1, -1},    {"VX-RS20", 24, -1, 0},    {"VXRS20", 24, 0, 7},       {"VX-RK20B", 21, 0, 7},
        {"VX-RKD-20A", 25, -1, -1}, {"VX-RKD-20A", 20, -1, 0}, {"VX-RK-20A-B", 21, -1, 0}, {"VX-RK-20A-B", 20, -1, -1},
        {"VX-RD-20S", 24, -1, -1},  {"VX-RD-20S", 20, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typeText) + " type " + std::to_string(c.type));
        UseModels({SmallModel(c.typeText)});
        app::AmplifierType = c.type;
        std::int16_t match = 7;
        std::string typeText = "old";
        EXPECT_EQ(CheckAmplifierModel(match, typeText), c.result);
        EXPECT_EQ(match, c.match);
        EXPECT_EQ(typeText, c.result ? std::string(c.typeText) : "old");
    }
    EXPECT_TRUE(Shown().empty());
}

// Every shipped description's type text fits its own type and no other.
TEST_F(IdentityChecksTest, ShippedModelsFitTheirOwnTypeOnly) {
    for (LONG model = 20; model <= 25; ++model) {
        ASSERT_EQ(control->SelectModel(model), S_OK);
        for (std::int16_t type = 20; type <= 25; ++type) {
            app::AmplifierType = type;
            std::int16_t match = 7;
            std::string typeText;
            EXPECT_EQ(CheckAmplifierModel(match, typeText), -1) << model;
            EXPECT_EQ(match, model == type ? -1 : 0) << "amplifier " << model << " selected " << type;
        }
    }
}

TEST_F(IdentityChecksTest, RefusedTypeReadGoesToTheChecker) {
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierType", kRefused), S_OK);
    std::int16_t match = 7;
    std::string typeText = "old";
    EXPECT_EQ(CheckAmplifierModel(match, typeText), 0);
    EXPECT_EQ(match, 7);
    EXPECT_EQ(typeText, "old");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
}

TEST_F(IdentityChecksTest, OptionCard) {
    struct Case {
        const char* label;
        const char* card;                    // what the amplifier reports
        bool unit;                           // an extension unit is selected
        const char *name, *count, *further;  // its record
        std::vector<std::string> shown;
        std::int16_t ok;
    };
    const Case cases[] = {
        {"no unit: never a warning", "OTHER-CARD", false, "", "", "", {}, -1},
        {"first 9 characters only", "OPC-UNIT1-X", true, "OPC-UNIT1-Y", "00", "", {}, -1},
        {"the further name fits", "OPC-NET20", true, "OPC-UNIT1", "01", "OPC-NET20", {}, -1},
        {"none fits", "OPC-NET20", true, "OPC-UNIT1", "01", "OPC-IO300", {"9750"}, 0},
        {"two further names, the stored one does not fit",
         "OPC-NET20",
         true,
         "OPC-UNIT1",
         "02",
         "OPC-IO300",
         {"9750"},
         0},
        {"further name not counted", "OPC-NET20", true, "OPC-UNIT1", "00", "OPC-NET20", {"9750"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UseModels({SmallModel("VX-RJ-40A", c.card)});
        app::ExtUnitType = 0;
        if (c.unit) Unit(c.name, c.count, c.further);
        Fresh();
        std::int16_t ok = 7;
        std::string typeText;
        EXPECT_EQ(CheckOptionCard(ok, typeText), -1);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(typeText, c.card);
        EXPECT_EQ(Shown(), c.shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(Detail(0, c.shown[0]), "");
        }
        EXPECT_EQ(Calls(u"System_GetOptionCardType"), 1);
    }
}

TEST_F(IdentityChecksTest, OptionCardReadFailureIsReportedWithoutAUnit) {
    ASSERT_EQ(control->RefuseCommand(u"System_GetOptionCardType", kRefused), S_OK);
    std::int16_t ok = 7;
    std::string typeText;
    EXPECT_EQ(CheckOptionCard(ok, typeText), 0);
    EXPECT_EQ(ok, -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
}

TEST_F(IdentityChecksTest, SoftwareVersion) {
    UseModels({SmallModel("VX-RJ-40A", "----", " QRT-X72W100 A0 ")});
    EXPECT_EQ(CheckAmplifierSoftware(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9706"});
    EXPECT_EQ(Detail(0, "9706"), "");

    Fresh();
    UseModels({SmallModel("VX-RJ-40A", "----", "QRT-X72W100 A1")});
    EXPECT_EQ(CheckAmplifierSoftware(), 0);
    EXPECT_TRUE(Shown().empty());

    ASSERT_EQ(control->RefuseCommand(u"Diagnosis_GetData", kRefused), S_OK);
    EXPECT_EQ(CheckAmplifierSoftware(), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_FALSE(TestFormActive);
}

TEST_F(IdentityChecksTest, ParameterBlockSetting) {
    struct Case {
        const char* value;
        std::int16_t mode;
        LONG result;
    };
    const Case cases[] = {
        {"000D", 1, 1}, {"100D", 1, 1}, {"ABCD", 1, 1}, {"0000", 1, 0}, {"000D", 2, 1},
        {"100D", 2, 0}, {"ABCD", 2, 1}, {"0000", 2, 0}, {"000D", 3, 0},
    };
    for (const Case& c : cases) {
        for (std::int16_t quiet : {0, 1}) {
            SCOPED_TRACE(std::string(c.value) + " mode " + std::to_string(c.mode) + " quiet " + std::to_string(quiet));
            ASSERT_EQ(control->PokeParameter(0, 19, com::Utf8ToUtf16(c.value).c_str()), S_OK);
            Fresh();
            EXPECT_EQ(CheckParameterBlockSetting(c.mode, quiet), c.result);
            const bool warned = c.result == 0 && quiet == 0;
            EXPECT_EQ(Shown(), warned ? std::vector<std::string>{"0171"} : std::vector<std::string>{});
            if (warned) {
                EXPECT_EQ(Detail(0, "0171"), "000D");
            }
        }
    }
}

// A read that gave no value type is a setting that does not fit, not a link failure.
TEST_F(IdentityChecksTest, BlockSettingWithoutValueTypeDoesNotFit) {
    UseModels({SmallModel("VX-RJ-40A", "----", "RJ40 A1.10", false)});
    EXPECT_EQ(CheckParameterBlockSetting(1, 0), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0171"});
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(CurrentComm.Get(), OnlineComm.Peek());
    Fresh();
    EXPECT_EQ(CheckParameterBlockSetting(1, 1), 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(IdentityChecksTest, BlockSettingReadFailureIsReturned) {
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Read2", kRefused), S_OK);
    EXPECT_EQ(CheckParameterBlockSetting(1, 0), kRefused);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_FALSE(app::IsOnline);
}

TEST_F(IdentityChecksTest, TestAlarmWithoutAlarm) {
    struct Case {
        std::int16_t kind;
        std::int16_t type;
        const char* shown;
    };
    const Case cases[] = {{3, 20, "9739"}, {3, 21, "9739"}, {1, 20, "0054"}, {1, 21, "0269"}, {2, 20, "0269"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " on type " + std::to_string(c.type));
        app::AmplifierType = c.type;
        Fresh();
        CheckTestAlarm(5, c.kind, "JOG");
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        EXPECT_EQ(Detail(0, c.shown), "");
    }
    EXPECT_TRUE(app::IsOnline);
}

TEST_F(IdentityChecksTest, TestAlarmWithAnAlarmOrAFailingPoll) {
    ASSERT_EQ(control->RaiseAlarm(u"16"), S_OK);
    CheckTestAlarm(5, 3, "JOG");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0004"});

    Fresh();
    CheckTestAlarm(kRefused, 3, "JOG");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_EQ(Detail(0, "0250").substr(Detail(0, "0250").size() - 3), "JOG");
}

TEST_F(IdentityChecksTest, MonitorCodeTexts) {
    MonitorCodeTexts = {"stopped", "ready", "servo on", "alarm", "warning", "other"};
    const std::pair<const char*, const char*> cases[] = {
        {"0", "stopped"},   {"1", "stopped"}, {"165", "ready"}, {"2", "ready"},  {"283", "servo on"}, {"380", "alarm"},
        {"405", "warning"}, {"5", "warning"}, {"7", "other"},   {" 2", "other"}, {"", "other"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(MonitorCodeText(code), text) << code;
}

}  // namespace
}  // namespace twr::comm
