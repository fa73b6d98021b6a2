// The parameter operations against the simulated inverter alone on a pseudo-terminal (COM port 3,
// station 0, the small description): the requests it heard and the values it keeps.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "inverter/connection_context.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/parameter_operations.h"
#include "outside/invsim/configuration.h"
#include "outside/invsim/serial_attachment.h"
#include "platform/named/named.h"

namespace twr::inverter {
namespace {

class ParameterOperationsTest : public test::InverterFixture {
protected:
    void SetUp() override {
        InverterFixture::SetUp();
        // The small inverter at station 0 and the standard one (with function groups) at 1.
        line = std::make_unique<invsim::SerialAttachment>();
        line->Add(invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json"), 0);
        line->Add(invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/standard.json"), 1);
        ASSERT_TRUE(line->Start());
        ASSERT_EQ(
            reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3", line->DevicePath()),
            0);
        ASSERT_EQ(invsim::WriteInverterConfiguration(
                      invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json")),
                  0);
        LONG ret = 0;
        ASSERT_EQ(c.SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
        ASSERT_EQ(c.Open(0, &ret), S_OK);
        Inverter("clear-log");
        Inverter("@1 clear-log");
    }
    void TearDown() override {
        LONG ret = 0;
        if (c.IsOpen()) c.Close(&ret);
        named::UseRealClock();
        InverterFixture::TearDown();
    }
    // The requests the inverter heard since the last call, "command data" per line.
    std::string Heard(const std::string& at = "") {
        std::string log = Inverter(at + "log");
        Inverter(at + "clear-log");
        return log;
    }
    ConnectionContext c;
    LONG ret = 0;
};

TEST_F(ParameterOperationsTest, PlainParametersReadAndWrittenByType) {
    LONG value = -1;
    SHORT point = -1, unit = -1;
    ASSERT_EQ(SetParameter(c, 7, 0, 100, &ret), S_OK);
    ASSERT_EQ(SetParameter(c, 7, 1, 120, &ret), S_OK);
    EXPECT_EQ(Heard(), "ok\n8007 00006400\nA007 00007800");
    ASSERT_EQ(GetParameter(c, 7, 1, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(value, 120);  // the RAM value
    ASSERT_EQ(GetParameter(c, 7, 0, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(value, 100);  // the EEPROM value
    EXPECT_EQ(point, 1);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(Heard(), "ok\n2007 \n0007 ");

    struct Refused {
        HRESULT (*call)(ConnectionContext&, LONG*);
        LONG code;
    } refused[] = {
        {[](ConnectionContext& k, LONG* r) { return SetParameter(k, 7, 0, 0x1000000, r); }, kEngineOutOfRange},
        {[](ConnectionContext& k, LONG* r) { return SetParameter(k, 7, 0, -1, r); }, kEngineOutOfRange},
        {[](ConnectionContext& k, LONG* r) { return SetParameter(k, 215, 0, 1, r); }, kEngineOutOfRange},
        {[](ConnectionContext& k, LONG* r) { return SetParameter(k, 7, 2, 1, r); }, kEngineBadSelector},
        {[](ConnectionContext& k, LONG* r) { return SetClearValue(k, -2, r); }, kEngineOutOfRange},
        {[](ConnectionContext& k, LONG* r) { return ParameterClear(k, 3, r); }, kEngineBadSelector},
        {[](ConnectionContext& k, LONG* r) { return SetProgram1(k, 201, 0, 3, 100, 1, 2, r); }, kEngineBadSelector},
        {[](ConnectionContext& k, LONG* r) { return SetProgram1(k, 201, 0, 3, 0x1000000, 1, 2, r); },
         kEngineOutOfRange},
        {[](ConnectionContext& k, LONG* r) { return SetProgram2(k, 231, 1, 1, 2, r); }, kEngineBadSelector},
        {[](ConnectionContext& k, LONG* r) { return SetAdjust(k, 901, 0, 1, 1, 0, r); }, kEngineOutOfRange},
        {[](ConnectionContext& k, LONG* r) { return SetFmAm(k, 902, 0, 1, r); }, kEngineOutOfRange},
    };
    for (const Refused& x : refused) {
        EXPECT_EQ(x.call(c, &ret), S_FALSE);
        EXPECT_EQ(ret, x.code);
    }
    EXPECT_EQ(GetParameter(c, 215, 0, &value, &point, &unit, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineOutOfRange);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Heard(), "ok");  // nothing sent

    // The inverter's own refusal (value beyond the parameter's range): the link's code, outputs 0.
    EXPECT_EQ(SetParameter(c, 7, 0, 5000, &ret), S_FALSE);
    EXPECT_EQ(ret, LinkErrorCode(10));
}

TEST_F(ParameterOperationsTest, ProgramStepsCalibrationsAndWords) {
    ASSERT_EQ(SetProgram1(c, 203, 0, 2, 0x1234, 5, 6, &ret), S_OK);
    ASSERT_EQ(SetProgram2(c, 231, 0, 3, 4, &ret), S_OK);
    EXPECT_EQ(Heard(), "ok\n80CB 060500123420\n80E7 0403");
    SHORT direction = 0, point = 0, unit = 0, timeInt = 0, timeDec = 0, timeUnit = 0;
    LONG frequency = 0;
    ASSERT_EQ(GetProgram1(c, 203, 0, &direction, &frequency, &point, &unit, &timeInt, &timeDec, &timeUnit, &ret), S_OK);
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(frequency, 0x1234);
    EXPECT_EQ(timeInt, 5);
    EXPECT_EQ(timeDec, 6);
    EXPECT_EQ(timeUnit, 2);
    EXPECT_EQ(point, 2);
    EXPECT_EQ(unit, 1);
    ASSERT_EQ(GetProgram2(c, 231, 0, &timeInt, &timeDec, &unit, &ret), S_OK);
    EXPECT_EQ(timeInt, 3);
    EXPECT_EQ(timeDec, 4);

    ASSERT_EQ(SetFmAm(c, 900, 0, 1500, &ret), S_OK);
    LONG proof = 0;
    SHORT check = 0;
    ASSERT_EQ(GetFmAm(c, 900, 0, &proof, &check, &ret), S_OK);
    EXPECT_EQ(proof, 1500);

    ASSERT_EQ(Inverter("analog 0 456"), "ok 456");
    ASSERT_EQ(SetAdjust(c, 903, 0, 950, 5500, 0, &ret), S_OK);
    Heard();
    named::UseSteppedClock();
    SHORT analog = 0, aPoint = 0, aUnit = 0, gPoint = 0, gUnit = 0;
    LONG gain = 0;
    const std::int64_t t0 = named::Clock::Now();
    ASSERT_EQ(GetAdjust(c, 903, 0, &analog, &aPoint, &aUnit, &gain, &gPoint, &gUnit, &ret), S_OK);
    EXPECT_GE(named::Clock::Now() - t0, 10);  // the second request 10 ms after the first
    EXPECT_EQ(Heard(), "ok\n0387 1000\n0387 0000");
    EXPECT_EQ(analog, 950);
    EXPECT_EQ(aPoint, 1);
    EXPECT_EQ(aUnit, 5);
    EXPECT_EQ(gain, 5500);
    EXPECT_EQ(gPoint, 2);
    EXPECT_EQ(gUnit, 1);
    // A refused analog monitor ends it with that code; no second request.
    ASSERT_EQ(Inverter("refuse 10"), "ok");
    EXPECT_EQ(GetAdjust(c, 903, 0, &analog, &aPoint, &aUnit, &gain, &gPoint, &gUnit, &ret), S_FALSE);
    EXPECT_EQ(ret, LinkErrorCode(10));
    EXPECT_EQ(analog, 0);
    EXPECT_EQ(gain, 0);
    EXPECT_EQ(Heard(), "ok\n0387 1000");

    ASSERT_EQ(SetE2ROM(c, 5, 0x7A7B, &ret), S_OK);
    SHORT word = 0;
    ASSERT_EQ(GetE2ROM(c, 5, &word, &ret), S_OK);
    EXPECT_EQ(word, 0x7A7B);
    ASSERT_EQ(SetClearValue(c, -1, &ret), S_OK);
    EXPECT_EQ(Heard(), "ok\n8F04 00057A7B\n0F04 0005\n8461 FFFF");
    ASSERT_EQ(SetClearValue(c, 7, &ret), S_OK);
    LONG info = 0;
    ASSERT_EQ(GetClearValueInfo(c, 7, &info, &ret), S_OK);
    EXPECT_EQ(info & 1, 1);
}

TEST_F(ParameterOperationsTest, ClearWordsFunctionGroupsAndTheConnectTypeChecks) {
    ASSERT_EQ(SetParameter(c, 7, 0, 100, &ret), S_OK);
    ASSERT_EQ(ParameterClear(c, 0, &ret), S_OK);
    LONG value = 0;
    SHORT point = 0, unit = 0;
    ASSERT_EQ(GetParameter(c, 7, 0, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(value, 50);
    Heard();
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, "ParamClearWord1"), 0);
    EXPECT_EQ(ParameterClear(c, 1, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    EXPECT_EQ(Heard(), "ok");

    // Function groups: the small inverter has none (one request), the standard one has (two, 10 ms
    // apart on the serial link).
    LONG flag = 5, info = 5;
    ASSERT_EQ(GetFunctionGroup(c, 7, 1, &flag, &info, &ret), S_OK);
    EXPECT_EQ(Heard(), "ok\n0425 0000FF00");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(info, 0);
    ASSERT_EQ(c.SetAccess(1, &ret), S_OK);
    named::UseSteppedClock();
    const std::int64_t t0 = named::Clock::Now();
    ASSERT_EQ(GetFunctionGroup(c, 7, 1, &flag, &info, &ret), S_OK);
    EXPECT_GE(named::Clock::Now() - t0, 10);
    EXPECT_EQ(Heard("@1 "), "ok\n0425 0000FF00\n0425 00700100");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(info, 0x00070001);  // member, parameter 7
    EXPECT_EQ(GetFunctionGroup(c, 4096, 1, &flag, &info, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineOutOfRange);

    // Null out pointers, a closed link.
    EXPECT_EQ(GetParameter(c, 7, 0, nullptr, &point, &unit, &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);
    EXPECT_EQ(GetParameter(c, 7, 0, &value, &point, &unit, nullptr), E_POINTER);
    ASSERT_EQ(c.Close(&ret), S_OK);
    EXPECT_EQ(GetAutoTuning(c, &point, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
    EXPECT_EQ(SetAdjust(c, 901, 0, 1, 1, 0, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
}

}  // namespace
}  // namespace twr::inverter
