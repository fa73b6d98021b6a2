// The generated parameter templates hold every parameter the advanced gain search keeps in its
// records, with a group, a range and an initial value the amplifier accepts.
#include <gtest/gtest.h>

#include <string>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/value_text.h"
#include "params/param_definition.h"
#include "params/param_list_file.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

class HeaTemplateTest : public test::TwrFixture {};

TEST_F(HeaTemplateTest, EveryRecordParameterIsInTheTemplateOfTypes20To24) {
    // The four tables, INP and the final rows of a search record. LIM and LID are read from the
    // amplifier on sub-kind 2 only, but every sub-kind's rows hold them.
    const char* const abbrevs[] = {"GD2",  "PG1",  "PG2",  "VG2",  "VIC",  "FILT", "NH1",  "NHQ1", "NH2",  "NHQ2",
                                   "VFBF", "LPF",  "VRFT", "VRF1", "VRF2", "STY",  "FBP",  "CMX",  "CDV",  "ATU",
                                   "TLP",  "TLN",  "BLK",  "PST",  "FFC",  "FFCF", "VRF3", "VRF4", "BOP1", "TGW1",
                                   "TGW2", "TGW3", "COP3", "INP",  "RSP",  "LIM",  "LID"};
    app::DataFolder = dataDir.string() + "/";
    app::SpecialWorkFolder = app::DataFolder;
    for (std::int16_t type : {20, 21, 22, 23, 24}) {
        app::AmplifierType = type;
        app::AmplifierSubKind = 0;
        app::ReadParameterIndex(1);
        params::ResetParamDefinitions();
        for (const char* abbrev : abbrevs) {
            SCOPED_TRACE(std::to_string(type) + " " + abbrev);
            params::HeaParamRow row;
            row.Abbrev = abbrev;
            ASSERT_TRUE(params::ReadParamListFile(row));
            ASSERT_TRUE(params::LookupInitialValue(row));
            EXPECT_FALSE(row.GroupNo.empty());
            EXPECT_FALSE(row.Range.empty());
            ASSERT_FALSE(row.Value.empty());
            EXPECT_NE(row.Value.back(), 'h');
            EXPECT_EQ(app::ParseValueText(row.Range, row.Value), 1) << row.Range << " " << row.Value;
        }
    }
}

}  // namespace
}  // namespace twr
