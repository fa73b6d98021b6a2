// The pin board's decisions without its window: the codes a value text carries per type, the
// values the rows hold, the device-setting rows of the pins, and the completeness check.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "io/device_setting.h"
#include "io/device_tables.h"
#include "io/folder_state.h"
#include "support/twr_fixture.h"

namespace twr::io {
namespace {

class DeviceSettingTest : public test::TwrFixture {
protected:
    void TearDown() override {
        ResetFolderState();
        app::ResetModelTables();
        TwrFixture::TearDown();
    }
    static DioDevRec Row(const std::string& f1, const std::string& f2 = "A", const std::string& f3 = "A") {
        DioDevRec r;
        r.FncNm1 = FitField(f1, 8);
        r.FncNm2 = FitField(f2, 8);
        r.FncNm3 = FitField(f3, 8);
        return r;
    }
};

TEST_F(DeviceSettingTest, CodesAndRowValuesByType) {
    // Input columns 1, 2, 3 = 01, 02, 03 on type 20: the value's digit pairs 00, 03, 02, 01.
    const InputCodes c = InputCodesOf(20, "00030201");
    EXPECT_EQ(c.c3, "01");  // column 1
    EXPECT_EQ(c.c2, "02");
    EXPECT_EQ(c.c1, "03");  // column 3
    EXPECT_EQ(InputParamValue(c), "00030201");
    // Other types: the code of column 1 at characters 3-4.
    const InputCodes d = InputCodesOf(23, "000Ah");
    EXPECT_EQ(d.c1, "");
    EXPECT_EQ(d.c3, "0A");
    EXPECT_EQ(InputParamValue(d), "000A    ");
    EXPECT_EQ(InputParamValue(PresetInputCodes(20)), "00000000");
    EXPECT_EQ(InputParamValue(PresetInputCodes(23)), "0000    ");
    EXPECT_EQ(OutputParamValue(OutputCodeOf("0021")), "0021");
    EXPECT_EQ(UnitParamValue("0A", "1"), "0A00");
    EXPECT_EQ(UnitParamValue("0A", " 3"), "000A");
    EXPECT_EQ(UnitCodeOf(23, "0A0Bh", "1"), "0A");
    EXPECT_EQ(UnitCodeOf(23, "0A0Bh", "3"), "0B");
    EXPECT_EQ(UnitCodeOf(20, "0A0Bh", "3"), "");
    // A short value text gives what it has.
    EXPECT_EQ(InputCodesOf(20, "0003").c2, "");
}

TEST_F(DeviceSettingTest, TypeTwentyNamesTheOutputCodesThirteenToOneFByThirteen) {
    struct Case {
        std::int16_t type;
        const char* code;
        const char* lookup;
    };
    const Case cases[] = {{20, "13", "13"}, {20, "1C", "13"}, {20, "1F", "13"}, {20, "12", "12"},
                          {20, "20", "20"}, {20, "1c", "1c"}, {23, "1C", "1C"}};
    for (const Case& c : cases) EXPECT_EQ(OutputLookupCode(c.type, c.code), c.lookup) << c.type << " " << c.code;
}

TEST_F(DeviceSettingTest, TheSettingRowsFollowTheParameterRanges) {
    // Inputs PD03-PD06, outputs PD07-PD09, one selection parameter, unit inputs PD13-PD16.
    app::DeviceParamNumbers = {"", "03", "06", "07", "09", "01", "01", "13", "16", "17", "18"};
    EXPECT_EQ(DeviceParamCount(1, 2), 4);
    EXPECT_EQ(InputSettingRow(0), 2);
    EXPECT_EQ(OutputSettingRow(0), 6);
    EXPECT_EQ(UnitInputSettingBase(), 9);
    EXPECT_EQ(UnitOutputSettingBase(), 13);
    // Two selection parameters move every pin's row by one; an empty range counts nothing.
    app::DeviceParamNumbers[6] = "02";
    app::DeviceParamNumbers[8] = "";
    EXPECT_EQ(InputSettingRow(3), 6);
    EXPECT_EQ(UnitOutputSettingBase(), 10);
}

TEST_F(DeviceSettingTest, TheLimitsOfASettingRowComeFromItsRange) {
    app::DevSetTable.assign(2, app::ParamRecord{});
    app::DevSetTable[1].Value = "000A0Ah   ";
    app::DevSetTable[1].Range = "000000-3F3F3Fh       ";
    const PinValue v = PinValueFromSettings(1);
    EXPECT_EQ(v.value, "000A0Ah   ");  // as stored
    EXPECT_EQ(v.lower, "000000");
    EXPECT_EQ(v.upper, "3F3F3F");
    app::DevSetTable[1].Range = "0003-0003h";
    EXPECT_TRUE(ShowsPinNames(PinValueFromSettings(1), false, false));
}

TEST_F(DeviceSettingTest, AnAssignmentIsCompleteWhenEveryShownRowHasItsNames) {
    struct Case {
        const char* what;
        std::int16_t type, subKind;
        std::int32_t unit;
        std::vector<DioDevRec> di, dout, diUnit, doUnit;
        bool complete;
    };
    const Case cases[] = {
        {"every row filled", 20, 0, 1, {Row("A"), Row("B")}, {Row("C"), Row("D")}, {Row("E")}, {Row("F")}, true},
        {"an input without column 1", 20, 0, 0, {Row("A"), Row("")}, {Row("C")}, {}, {}, false},
        {"type 20 looks at every input column", 20, 2, 0, {Row("A", "")}, {Row("C")}, {}, {}, false},
        {"sub-kind 1 at column 1 only", 20, 1, 0, {Row("A", "", "")}, {Row("C")}, {}, {}, true},
        {"type 23 at column 1 only", 23, 0, 0, {Row("A", "", "")}, {Row("C")}, {}, {}, true},
        {"the last output row is not looked at", 23, 0, 0, {Row("A")}, {Row("C"), Row("")}, {}, {}, true},
        {"an output row before it is", 23, 0, 0, {Row("A")}, {Row(""), Row("C")}, {}, {}, false},
        {"a unit input", 23, 0, 1, {Row("A")}, {Row("C")}, {Row("")}, {Row("F")}, false},
        {"the last unit output", 23, 0, 1, {Row("A")}, {Row("C")}, {Row("E")}, {Row("F"), Row("")}, true},
        {"unit rows without a unit", 23, 0, 0, {Row("A")}, {Row("C")}, {Row("")}, {}, true},
        {"rows never made", 23, 0, 0, {}, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        DiDevDt = c.di;
        DoDevDt = c.dout;
        DiDevDt_UNT = c.diUnit;
        DoDevDt_UNT = c.doUnit;
        EXPECT_EQ(ChkSetData(c.type, c.subKind, c.unit), c.complete) << c.what;
    }
}

TEST_F(DeviceSettingTest, FixedPinsAreCountedFromThePinMap) {
    auto pin = [](int kind) {
        std::string r(app::kPinMapRecordLength, ' ');
        r.replace(21, 2, std::to_string(kind).size() == 1 ? " " + std::to_string(kind) : std::to_string(kind));
        return r;
    };
    EXPECT_EQ(app::CountFixedPins({pin(0), pin(0), pin(1), pin(3)}), 2);
    EXPECT_EQ(app::CountFixedPins({}), 0);
}

TEST_F(DeviceSettingTest, TheBoardShowsTheUnitUnlessASpecialDataSetIsInUse) {
    app::ExtUnitType = 1;
    EXPECT_EQ(BoardUnitType(), 1);
    app::SpecialFlag = 12;
    EXPECT_EQ(BoardUnitType(), 0);
    app::SpecialFlag = 0;
}

TEST_F(DeviceSettingTest, TheFolderResetEmptiesTheRows) {
    DiDevDt.assign(3, DioDevRec{});
    DevAmpRead = true;
    DevQueryCnt = 2;
    ResetFolderState();
    EXPECT_TRUE(DiDevDt.empty());
    EXPECT_FALSE(DevAmpRead);
    EXPECT_EQ(DevQueryCnt, 0);
}

}  // namespace
}  // namespace twr::io
