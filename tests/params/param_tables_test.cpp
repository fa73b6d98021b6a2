// The parameter tables in host mode: group slots of the station values, and a generated model's
// initial values carried to a station's shared parameter block and back into the table.
#include "params/param_tables.h"

#include <filesystem>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "support/host_image.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

class ParamTablesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        ResetParamDefinitions();
        ResetParamTables();
        ResetHostWords();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
    }
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }
    forms::ScriptedUi ui;
    forms::ScopedUi scoped{ui};
};

TEST_F(ParamTablesTest, GroupSlotsAndHostOnlyGroups) {
    const char* names[] = {" PA", " PB", " PC", " PD", " PE", " PF", " PG", " PH", " PJ", " PO", " PS"};
    for (int row = 0; row < 11; ++row) app::ParamGroupTable[row].GroupName = names[row];
    app::ParamGroupTable[2].GroupName = " PS";  // a PS group keeps slot 7 wherever it stands
    struct Case {
        int group;
        int slot;
        bool hostOnly;
    };
    for (const Case& c : {Case{1, 0, false}, Case{3, 7, false}, Case{7, 6, true}, Case{9, 8, true}, Case{10, 6, false},
                          Case{11, 7, false}}) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(MultiAxisSlot(c.group), c.slot);
        EXPECT_EQ(IsHostOnlyGroupName(app::ParamGroupTable[c.group - 1].GroupName), c.hostOnly);
    }
    EXPECT_THROW(MultiAxisSlot(12), vb::VbError);
    EXPECT_THROW(MultiAxisParamTable.At(33, 0, 0), vb::VbError);
    EXPECT_THROW(MultiAxisParamTable.At(0, 9, 0), vb::VbError);
    EXPECT_THROW(MultiAxisParamTable.At(0, 0, 65), vb::VbError);
    EXPECT_NO_THROW(MultiAxisParamTable.At(32, 8, 64));
}

// The start-up fills a host station's values group after group into consecutive slots (the
// host-only groups take none); the parameter window must read each group from that same slot,
// for every generated model.
TEST_F(ParamTablesTest, EveryModelsWindowSlotsAreTheSlotsTheHostLoadFills) {
    const std::vector<std::string> index = text::ReadAllLines((dataDir / "paramet.idx").string());
    ASSERT_FALSE(index.empty());
    int models = 0;
    for (const std::string& line : index) {
        if (text::Trim(line).empty()) continue;
        app::AmplifierType = static_cast<std::int16_t>(vb::Val(line.substr(0, 2)));
        app::AmplifierSubKind = static_cast<std::int16_t>(vb::Val(line.substr(3, 1)));
        SCOPED_TRACE(line.substr(0, 4));
        ResetParamTables();
        ASSERT_NO_THROW(app::ReadParameterIndex(1));
        int filled = 0;
        for (int row = 0; row < 11; ++row) {
            if (app::ParamGroupTable[static_cast<std::size_t>(row)].GroupName.empty()) continue;
            if (IsHostOnlyGroupName(app::ParamGroupTable[static_cast<std::size_t>(row)].GroupName)) continue;
            EXPECT_EQ(MultiAxisSlot(row + 1), filled) << app::ParamGroupTable[static_cast<std::size_t>(row)].GroupName;
            ++filled;
        }
        EXPECT_GT(filled, 0);
        ++models;
    }
    EXPECT_GE(models, 6);
}

TEST_F(ParamTablesTest, GeneratedModelValuesTravelThroughAStationBlock) {
    // The model tables of amplifier type 21 as the data-folder generator wrote them.
    app::AmplifierType = 21;
    app::AmplifierSubKind = 0;
    app::BufferFlag = false;
    app::DefaultBlockSetting = "000F";
    ASSERT_NO_THROW(app::ReadParameterIndex(1));
    ASSERT_EQ(app::ParamGroupCount, 6);
    ASSERT_EQ(LoadParamDefaults(), -1);
    ASSERT_EQ(text::Trim(app::ParamTable[19][1].Value), "000F");
    const app::ParamTableType defaults = app::ParamTable;

    // The station's word table, chosen by its kind.
    ASSERT_EQ(LoadParamFileIndex(), -1);
    app::HostStationList = {"3"};
    app::HostStationTypes = {"21"};
    app::HostStationSubKinds = {"0"};
    std::int16_t listIndex = 0;
    ASSERT_EQ(SelectParamWordTable(listIndex), -1);
    EXPECT_EQ(ParamWordCount, 156);

    // Initial values to station 3 of the shared file and back.
    app::WorkFolder = tempDir.string() + "/work/";
    app::HostToolCode = "KT1P";
    test::PutHostImage();  // the host tool's file of 32 empty blocks
    ASSERT_EQ(CopyParamTableToStation(2), -1);
    ASSERT_EQ(SaveStationParams(3), -1);
    MultiAxisParamTable.Clear();
    ASSERT_EQ(LoadStationParams(3), -1);
    EXPECT_EQ(MultiAxisParamTable.At(2, 0, 18), "000F");
    app::ParamTable[19][1].Value.clear();
    app::ParamTable[1][2].Value = "edited";
    ASSERT_EQ(LoadParamTableFromStation(2), -1);
    EXPECT_TRUE(app::ParamDataLoaded);
    for (int g = 1; g <= 6; ++g) {
        for (int p = 1; p <= 64; ++p) {
            SCOPED_TRACE(app::ParamTable[p][g].Symbol);
            // The same value; a word may carry fewer digits (1000.00 as 1000.0, 000A0A as 0A0A).
            const std::string back = text::Trim(app::ParamTable[p][g].Value);
            const std::string initial = text::Trim(defaults[p][g].Value);
            const bool hex = !defaults[p][g].Range.empty() && text::RTrim(defaults[p][g].Range).back() == 'h';
            const std::string prefix = hex ? "&H" : "";
            EXPECT_EQ(vb::Val(prefix + back + (hex ? "&" : "")), vb::Val(prefix + initial + (hex ? "&" : "")))
                << back << " " << initial;
            EXPECT_EQ(app::ParamTable[p][g].Range, defaults[p][g].Range);
        }
    }
    EXPECT_TRUE(ui.Requests().empty());
}

}  // namespace
}  // namespace twr::params
