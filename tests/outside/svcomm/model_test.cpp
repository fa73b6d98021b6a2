// Model descriptions: value texts of the two value kinds, the shipped description, faulty files.
#include <fstream>

#include <gtest/gtest.h>

#include <cmath>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/model.h"
#include "outside/svcomm/servo_machine.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

TEST(ParameterValueText, ParseAndFormatByKind) {
    ParameterDef dec1;
    dec1.decimals = 1;
    ParameterDef hex4;
    hex4.valueType = VALUE_TYPE_HEX;
    hex4.digits = 4;
    struct Case {
        const ParameterDef* def;
        const char* text;
        std::optional<std::int64_t> raw;
        const char* formatted;
    };
    const Case cases[] = {
        {&dec1, "100.0", 1000, "100.0"},
        {&dec1, " 7 ", 70, "7.0"},
        {&dec1, "-0.5", -5, "-0.5"},
        {&dec1, "1.50", 15, "1.5"},  // trailing zeros beyond the decimals are harmless
        // Finer than the step: rounded to the step, a half to the even neighbour.
        {&dec1, "1.25", 12, "1.2"},
        {&dec1, "1.35", 14, "1.4"},
        {&dec1, "1.251", 13, "1.3"},
        {&dec1, "35.125", 351, "35.1"},
        {&dec1, "-0.25", -2, "-0.2"},
        {&dec1, "1.2.5", std::nullopt, nullptr},
        {&dec1, "1e3", std::nullopt, nullptr},
        {&dec1, "", std::nullopt, nullptr},
        {&dec1, "-", std::nullopt, nullptr},
        {&hex4, "00ab", 0xAB, "00AB"},
        {&hex4, "1FFF", 0x1FFF, "1FFF"},
        {&hex4, "12G4", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.def->Parse(c.text), c.raw);
        if (c.raw) {
            EXPECT_EQ(c.def->Format(*c.raw), c.formatted);
        }
    }
}

class ModelFolderTest : public twr::test::TwrFixture {};

TEST_F(ModelFolderTest, ShippedType20DescriptionHasGroupsPaToPf) {
    auto models = LoadModelFolder(dataDir / "models");
    ASSERT_EQ(models.count(20), 1u);
    const ModelDescription& m = models.at(20);
    const char* names[] = {"PA", "PB", "PC", "PD", "PE", "PF"};
    for (int g = 0; g < 6; ++g) {
        const GroupDef* group = m.FindGroup(g);
        ASSERT_NE(group, nullptr) << g;
        EXPECT_EQ(group->name, names[g]);
        EXPECT_FALSE(group->parameters.empty());
    }
    // The amplifier type text needs at least two dashes for the program's model check.
    EXPECT_GE(std::count(m.amplifierType.begin(), m.amplifierType.end(), '-'), 2);
    EXPECT_EQ(m.guardWord.size(), 4u);
    EXPECT_NE(m.FindDiagnosis(22), nullptr);
    EXPECT_NE(m.FindGroup(0)->Find(19), nullptr);  // the parameter block setting
}

// Hexadecimal value texts as the program reads them: four digits, three on type 25 (the 24-bit
// device words six), in the descriptions and in the amplifier's answers.
TEST_F(ModelFolderTest, HexadecimalValueTextsHaveTheDigitsOfTheirType) {
    auto models = LoadModelFolder(dataDir / "models");
    ASSERT_EQ(models.count(25), 1u);
    for (const auto& [type, m] : models) {
        for (const GroupDef& g : m.groups) {
            for (const ParameterDef& p : g.parameters) {
                if (p.valueType != VALUE_TYPE_HEX || p.digits == 6) continue;
                // Type 20's input assignment parameters PD03-PD06 hold three codes and "00"; the
                // unit's PD13-PD16 two pins' codes on every type, type 25's PD02 the codes of its
                // two further input rows and its PD03-PD06 two codes each (two parameters a pin).
                const bool pd = g.name == "PD";
                const bool assignment32 = type == 20 && pd && p.number >= 3 && p.number <= 6;
                const bool unitInputs =
                    pd && ((p.number >= 13 && p.number <= 16) || (type == 25 && p.number >= 2 && p.number <= 6));
                EXPECT_EQ(p.digits, assignment32               ? 8
                                    : unitInputs || type != 25 ? 4
                                                               : 3)
                    << "type " << type << " " << g.name << p.number;
            }
        }
    }
    SimulatedAmplifier amp(models, 25);
    LinkSession link(amp, nullptr);
    LONG code = -1;
    for (LONG c : {130L, 14L, 150L, 160L, 17L, 19L})
        if (auto sys = ModelOfSystemCode(c); sys && sys->type == 25) code = c;
    ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link.Open(code, CONNECT_USB), SV_OK);
    for (LONG number : {1, 4, 8, 13, 19}) {
        LONG valueType = 0;
        std::string text;
        ASSERT_EQ(link.Read2(1, 0, number, 1), SV_OK);
        ASSERT_EQ(link.GetData2(1, 0, number, valueType, text), SV_OK);
        EXPECT_EQ(text.size(), 3u) << "PA" << number << " " << text;
    }
}

TEST_F(ModelFolderTest, FaultyDescriptionNamesFileAndParameter) {
    std::filesystem::path f = tempDir / "bad.json";
    std::ofstream(f) << R"({"identity": {"type": 21, "amplifierType": "A-B-C"}, "guardWord": "0000",
        "groups": [{"number": 0, "name": "PA", "parameters": [
          {"number": 3, "valueType": "dec", "init": "50", "min": "0", "max": "10"}]}]})";
    try {
        LoadModelDescription(f);
        FAIL() << "no error";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("PA 3"), std::string::npos);
    }
    std::ofstream(f, std::ios::trunc) << "{ not json";
    EXPECT_THROW(LoadModelDescription(f), ModelError);
}

// A raw answer carries a value in the parameter's own width: a range that does not fit it is a
// fault of the description, not a value cut in every answer.
TEST_F(ModelFolderTest, ARangeBeyondTheRawWidthIsRefused) {
    auto with = [](const std::string& parameter) {
        return R"({"identity": {"type": 21, "amplifierType": "A-B-C"}, "guardWord": "0000",
            "groups": [{"number": 0, "name": "PA", "parameters": [)" +
               parameter + "]}]}";
    };
    struct Case {
        const char* parameter;
        bool refused;
    };
    const Case cases[] = {
        {R"({"number": 6, "wordBits": 16, "init": "1", "min": "1", "max": "16777215"})", true},
        {R"({"number": 6, "wordBits": 16, "init": "1", "min": "1", "max": "65535"})", false},
        {R"({"number": 7, "wordBits": 16, "decimals": 2, "init": "0.00", "min": "0.00", "max": "6000.00"})", true},
        {R"({"number": 7, "wordBits": 16, "init": "0", "min": "-1", "max": "32767"})", false},
        {R"({"number": 7, "wordBits": 16, "init": "0", "min": "-1", "max": "32768"})", true},
        {R"({"number": 7, "init": "0", "min": "-8388608", "max": "8388607"})", false},
        {R"({"number": 7, "init": "0", "min": "0", "max": "16777216"})", true},
        {R"({"number": 8, "wordBits": 16, "valueType": "hex", "init": "0000", "min": "0000", "max": "FFFF"})", false},
    };
    const std::filesystem::path f = tempDir / "width.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        std::ofstream(f, std::ios::trunc) << with(c.parameter);
        if (c.refused) {
            try {
                LoadModelDescription(f);
                ADD_FAILURE() << "accepted";
            } catch (const ModelError& e) {
                EXPECT_NE(std::string(e.what()).find("wordBits"), std::string::npos) << e.what();
            }
        } else {
            EXPECT_NO_THROW(LoadModelDescription(f));
        }
    }
}

// A description of the wrong shape (a top level that is no object, a field of another JSON type)
// is refused with the loader's error naming the file and the field, never an exception of the
// JSON library.
TEST_F(ModelFolderTest, WrongShapeIsRefusedByFileAndField) {
    const std::string params = R"("parameters": [{"number": 1, "init": "0", "min": "0", "max": "9"}])";
    auto with = [&](const std::string& identity, const std::string& rest) {
        return R"({"identity": )" + identity + R"(, "guardWord": "0000", "groups": [{"number": 0, "name": "PA", )" +
               params + "}]" + rest + "}";
    };
    const std::string id = R"({"type": 21, "amplifierType": "A-B-C"})";
    struct Case {
        std::string text;
        const char* field;
    };
    const Case cases[] = {
        {"0", "not an object"},
        {"[1, 2]", "not an object"},
        {"\"text\"", "not an object"},
        {with("5", ""), "identity"},
        {with(R"({"type": "21", "amplifierType": "A-B-C"})", ""), "identity"},
        {with(id, R"(, "special": 3)"), "special"},
        {with(id, R"(, "special": {"base": 7})"), "base"},
        {with(id, R"(, "alarms": [{"no": 16}])"), "alarms"},
        {with(id, R"(, "alarms": [{"no": "16", "resettable": "no"}])"), "alarms"},
        {with(id, R"(, "motor": {"inertia": "big"})"), "motor"},
        {with(id, R"(, "commands": 4)"), "commands"},
        {R"({"identity": )" + id + R"(, "guardWord": "0000", "groups": [{"number": 0, "name": "PA",
            "parameters": [{"number": "one", "init": "0", "min": "0", "max": "9"}]}]})",
         "PA parameters"},
        {R"({"identity": )" + id + R"(, "guardWord": "0000", "groups": [{"number": 0, "name": "PA",
            "parameters": [{"number": 2, "init": 0, "min": "0", "max": "9"}]}]})",
         "PA 2"},
    };
    const std::filesystem::path f = tempDir / "shape.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(f, std::ios::trunc) << c.text;
        try {
            LoadModelDescription(f);
            ADD_FAILURE() << "accepted";
        } catch (const ModelError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("shape.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
        }
    }
    // The well-shaped description beside them loads, and an alarm is resettable unless it says not.
    std::ofstream(f, std::ios::trunc) << with(id, R"(, "alarms": [{"no": "16", "resettable": false}, {"no": "50"}])");
    const ModelDescription m = LoadModelDescription(f);
    EXPECT_FALSE(m.FindAlarm("16")->resettable);
    EXPECT_TRUE(m.FindAlarm("50")->resettable);
}

// A value of the description that does not fit, or decimals and digits out of their range, is
// refused with the model, the parameter and the field named.
TEST_F(ModelFolderTest, ValuesThatDoNotFitAreRefusedByName) {
    struct Case {
        const char* parameter;
        const char* expected;
    };
    const Case cases[] = {
        {R"("valueType": "dec", "init": "0", "min": "0", "max": "99999999999999999")", "field \"wordBits\""},
        {R"("valueType": "dec", "decimals": 3, "init": "0", "min": "0", "max": "99999999999999999")", "field \"max\""},
        {R"("valueType": "dec", "decimals": 2147483647, "init": "0", "min": "0", "max": "1")", "field \"decimals\""},
        {R"("valueType": "dec", "decimals": -1, "init": "0", "min": "0", "max": "1")", "field \"decimals\""},
        {R"("valueType": "dec", "init": "0", "min": "-99999999999999999", "max": "1")", "field \"wordBits\""},
        {R"("valueType": "dec", "decimals": 3, "init": "0", "min": "-99999999999999999", "max": "1")", "field \"min\""},
        {R"("valueType": "hex", "init": "0000", "min": "0000", "max": "FFFFFFFFFFFFFFFFF")", "field \"max\""},
        {R"("valueType": "hex", "init": "0000", "min": "0000", "max": "10000")", "field \"max\""},
        {R"("valueType": "hex", "digits": 0, "init": "0000", "min": "0000", "max": "FFFF")", "field \"digits\""},
        {R"("valueType": "hex", "digits": 9, "init": "0000", "min": "0000", "max": "FFFF")", "field \"digits\""},
        {R"("valueType": "hex", "init": "0000", "min": "0000", "max": "FFFF")", nullptr},
    };
    const std::filesystem::path f = tempDir / "fit.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        std::ofstream(f, std::ios::trunc)
            << R"({"identity": {"type": 21, "amplifierType": "A-B-C"}, "guardWord": "0000",
            "groups": [{"number": 0, "name": "PA", "parameters": [{"number": 3, )"
            << c.parameter << "}]}]}";
        if (!c.expected) {
            EXPECT_NO_THROW(LoadModelDescription(f));
            continue;
        }
        try {
            LoadModelDescription(f);
            ADD_FAILURE() << "accepted";
        } catch (const ModelError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("model 21, PA 3"), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
    // Parsing a value text that overflows gives no value at all.
    ParameterDef dec;
    dec.decimals = 9;
    EXPECT_EQ(dec.Parse("999999999999999999"), std::nullopt);
    ParameterDef hex;
    hex.valueType = VALUE_TYPE_HEX;
    EXPECT_EQ(hex.Parse("FFFFFFFFFFFFFFFFF"), std::nullopt);
    EXPECT_EQ(hex.Parse("7FFFFFFFFFFFFFFF"), INT64_MAX);
}

// The motor type text names the rated output in tens of watts ("VM-F40K": 400 W); the motor
// constants give it as rated torque x rated speed. Every signal samples a quantity the machine has.
TEST_F(ModelFolderTest, ShippedMotorsAndSignalsMatchTheirDescriptions) {
    MachineState probe;
    probe.motorSpeed = probe.loadSpeed = probe.torque = probe.currentCommand = probe.droop = 1;
    probe.commandPulseFrequency = probe.speedCommand = probe.feedbackPosition = probe.commandPosition = 1;
    probe.loadPosition = probe.speedDeviation = probe.positionInRevolution = probe.busVoltage = 1;
    probe.settlingTime = probe.overshoot = probe.frictionTorque = 1;
    probe.servoOn = probe.ready = probe.inPosition = probe.zeroSpeed = probe.brake = probe.torqueLimit = true;
    probe.speedReached = probe.alarm = true;
    for (const auto& [type, m] : LoadModelFolder(dataDir / "models")) {
        SCOPED_TRACE(type);
        const auto f = m.motorType.find('F');
        ASSERT_NE(f, std::string::npos);
        const double watts = std::stod(m.motorType.substr(f + 1)) * 10;
        const double rated = m.motor.ratedTorque * m.motor.ratedSpeed * 2 * M_PI / 60;
        EXPECT_NEAR(rated, watts, watts * 0.05);
        EXPECT_GE(m.motor.maxTorque, m.motor.ratedTorque);
        ASSERT_FALSE(m.analogSignals.empty());
        EXPECT_EQ(m.analogSignals[0].code, 0);  // the motor speed and the torque lead every list
        EXPECT_EQ(m.analogSignals[1].code, 1);
        for (const AnalogSignal& s : m.analogSignals) EXPECT_NE(probe.Quantity(s.source), 0) << s.name;
        for (const auto* list : {&m.digitalList1, &m.digitalList2})
            for (const DigitalSignal& d : *list)
                if (!d.name.empty()) {
                    EXPECT_NE(probe.Quantity(d.source), 0) << d.name;
                }
        // The graph's 31, the JOG window's six of block "23", the positioning window's ten of block
        // "24", the machine analyzer's six of block "49", the system list's "D201", the alarm
        // history's four, the maintenance window's one-byte read "3701", the diagnosis's four
        // status words of block "B2", the I/O function display's two queries of block "13", the
        // absolute-position window's two of block "65", the system information window's two of
        // block "AF", the status window's ten status words of block "D5" and the program
        // operation's nine of block "04", the forced-output window's two of block "26" and the
        // step-feed window's eight of block "27"; on the types with the fully closed loop the
        // extra settings' three of block "DA".
        EXPECT_EQ(m.commands.size(), m.loadEncoder.present ? 101u : 98u);
        EXPECT_NE(m.FindRole("stepWordWrite", "8C", "50"), nullptr);
        EXPECT_NE(m.FindRole("statusWord", "11", "0A"), nullptr);
        EXPECT_NE(m.FindRole("controlModeQuery", "21", "07"), nullptr);
        EXPECT_NE(m.FindRole("speedScaleQuery", "21", "08"), nullptr);
        EXPECT_NE(m.FindRole("absoluteTurns", "0E", "01"), nullptr);
        EXPECT_NE(m.FindRole("romName", "0F", "01"), nullptr);
        EXPECT_NE(m.FindRole("positionStart", "A0", "12"), nullptr);
        EXPECT_NE(m.FindRole("memoryByteRead", "1F", "01"), nullptr);
        EXPECT_NE(m.FindRole("testStatus", "0C", "00"), nullptr);
    }
}

// The signal sets offer what the graph looks for: the motor speed, torque, droop and feedback
// codes 0, 1, 4, 6; the evaluation signals 19 (settling time) and 20 (overshoot); dense lists on the
// multi-axis kinds 21, 22, 24 (their tables are indexed by list position); somewhere a sparse analog
// list, a digital map with blank records and a level factor other than 1.
TEST_F(ModelFolderTest, ShippedSignalSetsOfferWhatTheGraphLooksFor) {
    bool sparse = false, blank = false, factor = false;
    for (const auto& [type, m] : LoadModelFolder(dataDir / "models")) {
        SCOPED_TRACE(type);
        for (int code : {0, 1, 4, 6, 19, 20}) EXPECT_TRUE(m.FindAnalog(code)) << code;
        if (const AnalogSignal* s = m.FindAnalog(19)) {
            EXPECT_EQ(s->source, "settlingTime");
        }
        if (const AnalogSignal* s = m.FindAnalog(20)) {
            EXPECT_EQ(s->source, "overshoot");
        }
        bool dense = true;
        for (std::size_t i = 0; i < m.analogSignals.size(); ++i) {
            dense = dense && m.analogSignals[i].code == static_cast<int>(i);
            factor = factor || m.analogSignals[i].levelFactor != 1.0;
        }
        if (type == 21 || type == 22 || type == 24) {
            EXPECT_TRUE(dense);
        } else {
            sparse = sparse || !dense;
        }
        for (const char* name : {"INP", "ZSP", "MBR"}) {
            bool found = false;
            for (const auto* list : {&m.digitalList1, &m.digitalList2})
                for (const DigitalSignal& d : *list) found = found || d.name == name;
            EXPECT_TRUE(found) << name;
        }
        for (const DigitalSignal& d : m.digitalList1) blank = blank || d.name.empty();
    }
    EXPECT_TRUE(sparse);
    EXPECT_TRUE(blank);
    EXPECT_TRUE(factor);
}

TEST_F(ModelFolderTest, FaultyMotionFieldsAreRefused) {
    const std::string head =
        R"({"identity": {"type": 21, "amplifierType": "A-B-C"}, "guardWord": "0000", "groups": [], )";
    const char* tails[] = {
        R"("motor": {"inertia": 0}})",
        R"("monitor": {"bufferSize": 2048, "largestRecord": 1024}})",
        R"("signals": {"analog": [{"code": 1}, {"code": 1}]}})",
        R"("signals": {"digital1": [{"position": 3}, {"position": 2}]}})",
        R"("commands": [{"key": "6101", "command": "35", "dataNo": "0"}]})",
    };
    for (const char* tail : tails) {
        std::filesystem::path f = tempDir / "bad.json";
        std::ofstream(f, std::ios::trunc) << head << tail;
        EXPECT_THROW(LoadModelDescription(f), ModelError) << tail;
    }
}
