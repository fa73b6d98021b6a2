// A new search record on the shipped data of every type 20 to 24: the screen texts of its graph
// channels and title, and the linear encoder rows LIM and LID, which every sub-kind holds.
#include <gtest/gtest.h>

#include "advgs/records/hea_init.h"
#include "advgs_fixture.h"
#include "app/screen_text.h"
#include "params/param_definition.h"

namespace twr::advgs {
namespace shipped_record_test {

class ShippedRecordTest : public test::AdvgsFixture {};

TEST_F(ShippedRecordTest, TextsAndLinearEncoderRowsOnEveryModel) {
    ASSERT_EQ(app::LoadTextFileIndex(), -1);
    for (std::int16_t type : {20, 21, 22, 23, 24}) {
        for (std::int16_t subKind : {0, 2}) {
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(subKind));
            app::AmplifierType = type;
            app::AmplifierSubKind = subKind;
            app::ReadParameterIndex(1);
            params::ResetParamDefinitions();
            HeaData record;
            ASSERT_TRUE(InitHeaValues(record));
            for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(record.OnGsSignals[i].SignalName, "None");
            EXPECT_EQ(record.GraphState.Title, "Simulation");
            int found = 0;
            for (const HeaParamRow& row : record.SystemRows) {
                if (row.Abbrev != "LIM" && row.Abbrev != "LID") continue;
                ++found;
                EXPECT_EQ(row.GroupNo, "4") << row.Abbrev;
                EXPECT_EQ(row.ParamNo, row.Abbrev == "LIM" ? "25" : "26");
                EXPECT_EQ(row.Range, "1-65535");
                EXPECT_EQ(row.Value, "1");
            }
            EXPECT_EQ(found, 2);
        }
    }
}

}  // namespace shipped_record_test
}  // namespace twr::advgs
