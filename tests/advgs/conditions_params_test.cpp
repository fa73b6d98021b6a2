// The check of a parameter set the conditions page takes and the position unit of its values.
#include "advgs/io/amp_params.h"

#include <gtest/gtest.h>

#include <string>

#include "advgs_fixture.h"

namespace twr::advgs {
namespace conditions_params_test {

HeaParamRow ConditionsRow(const std::string& abbrev, const std::string& value, const std::string& range) {
    HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    row.Range = range;
    return row;
}

// A usable set: every value filled and inside its range.
HeaData UsableSet() {
    HeaData r;
    r.GainRows = {ConditionsRow("PG1", "47", "1-2000")};
    r.FilterRows = {ConditionsRow("FILT", "0000", "0000-0FFFh")};
    r.VibSupRows = {ConditionsRow("VRF1", "100.0", "0.1-300.0")};
    r.SystemRows = {ConditionsRow("STY", "1000", "0000-FFFFh"), ConditionsRow("BLK", "000B", "0000-FFFFh"),
                    ConditionsRow("PST", "", ""), ConditionsRow("COP3", "0010", "0000-FFFFh")};
    r.Target.InPosition = ConditionsRow("INP", "100", "0-65535");
    return r;
}

class ConditionsParamsTest : public test::AdvgsFixture {};

TEST_F(ConditionsParamsTest, ASetIsUsableOnlyWhenItsValuesAndWriteInhibitAllow) {
    struct Case {
        const char* name;
        std::int16_t type, subKind;
        std::string abbrev, value;
        std::int16_t reason;
    };
    const Case cases[] = {
        {"usable", 21, 0, "", "", -1},
        {"control mode not ending in 0 on type 20", 20, 0, "STY", "1001", 2},
        {"the same on type 21", 21, 0, "STY", "1001", -1},
        {"write inhibit 000A", 21, 0, "BLK", "000A", 5},
        {"write inhibit 000C on sub-kind 2", 21, 2, "BLK", "000C", 5},
        {"write inhibit 000D on sub-kind 2", 21, 2, "BLK", "000D", -1},
        {"an empty gain", 21, 0, "PG1", "", 3},
        {"a gain out of range", 21, 0, "PG1", "2001", 4},
        {"an in-position range out of range", 21, 0, "INP", "70000", 4},
        {"an empty system value without a range is filled on type 21", 21, 0, "PST", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        HeaData set = UsableSet();
        for (auto* table : {&set.GainRows, &set.SystemRows})
            for (HeaParamRow& row : *table)
                if (row.Abbrev == c.abbrev) row.Value = c.value;
        if (c.abbrev == "INP") set.Target.InPosition.Value = c.value;
        EXPECT_EQ(CheckParamSetUsable(set), c.reason);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ConditionsParamsTest, ThePositionUnitComesFromCop3) {
    struct Case {
        std::int16_t type;
        std::string cop3, sty;
        bool answered;
        std::int32_t flag;
    };
    const Case cases[] = {
        {20, "0010", "0000", true, 0}, {20, "0011", "0000", true, 1}, {20, "0012", "0000", false, 0},
        {23, "0011", "1000", true, 0}, {23, "0011", "0000", true, 1},
    };
    for (const Case& c : cases) {
        app::AmplifierType = c.type;
        HeaData set = UsableSet();
        set.SystemRows[0].Value = c.sty;
        set.SystemRows[3].Value = c.cop3;
        std::int32_t flag = -7;
        EXPECT_EQ(GetCommandUnitFlag(flag, set), c.answered) << c.cop3;
        if (c.answered) EXPECT_EQ(flag, c.flag) << c.type << " " << c.cop3 << " " << c.sty;
    }
    HeaData none;
    std::int32_t flag = 0;
    EXPECT_FALSE(GetCommandUnitFlag(flag, none));
}

}  // namespace conditions_params_test
}  // namespace twr::advgs
