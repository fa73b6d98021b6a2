// The I/O device check list on the generated data folder of type 21 (the automatic-selection
// parameter PD01, inputs from DiParamNo, outputs from DoParamNo), with the values of station 2
// of the multi-axis parameter table.
#include <fstream>
#include <optional>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "io/dido_check_list.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/line_file.h"
#include "platform/vbrt/vb_file.h"
#include "project/device_file.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

namespace twr::io {
namespace {

using app::DevSetTable;

class DidoCheckListTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAll();
        testrun::WireModelTableRoutines();  // the model tables load the point-table template
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        for (const char* name : {"message.idx", "dispchr.idx"}) {
            if (!std::filesystem::exists(dataDir / name)) std::ofstream(dataDir / name).flush();
        }
        scoped.emplace(ui);
        app::AmplifierType = 21;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ASSERT_TRUE(ui.Requests().empty());
        comm::CurrentStationKey = "2";
        // Station 2's values of group PD (GroupNo "3", the table's fourth group): "1<number>".
        const app::ParamGroupRecord* pd = params::FindParamGroup("3");
        ASSERT_NE(pd, nullptr);
        const int slot = params::MultiAxisSlot(static_cast<int>(pd - app::ParamGroupTable.data()) + 1);
        for (int n = 1; n <= 20; ++n) params::MultiAxisParamTable.At(1, slot, n - 1) = "1" + std::to_string(100 + n);
    }
    void TearDown() override {
        scoped.reset();
        ResetAll();
        TwrFixture::TearDown();
    }
    static void ResetAll() {
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        app::ResetScreenTextService();
        params::ResetParamDefinitions();
        testrun::ResetPointTableState();
        params::MultiAxisParamTable.Clear();
        comm::CurrentStationKey.clear();
        vb::ResetFileState();
        project::ResetDeviceFileState();
    }
    // The symbols and values of the records from position 1.
    static std::vector<std::string> Records() {
        std::vector<std::string> r;
        for (std::size_t i = 1; i < DevSetTable.size(); ++i)
            if (!DevSetTable[i].Symbol.empty()) r.push_back(DevSetTable[i].Symbol + "=" + DevSetTable[i].Value);
        return r;
    }
    std::string MessageText(const std::string& number) {
        for (const std::string& line : text::ReadAllLines((dataDir / "message.dat").string()))
            if (line.rfind(number + " ", 0) == 0) return line.substr(line.find(' ', 5) + 1);
        return "?";
    }
    // Whether exactly one message was shown and it was "0039"; forgets it.
    bool ShownRunTimeError() {
        const auto requests = ui.Requests();
        ui.Clear();
        return requests.size() == 1 && requests[0].text.rfind(MessageText("0039"), 0) == 0;
    }
    // The definition's initial value of PD<number> ends in "h" when it is hexadecimal.
    static std::string Expected(int number) {
        std::string symbol, abbrev, name, unit, range, initial;
        params::LookupParameterDefinition("3", std::to_string(number), symbol, abbrev, name, unit, range, initial);
        const std::string value = "1" + std::to_string(100 + number);
        return symbol + "=" + value + (!initial.empty() && initial.back() == 'h' ? "h" : "");
    }
    static std::vector<std::string> ExpectedList(const std::vector<int>& numbers) {
        std::vector<std::string> r;
        for (int n : numbers) r.push_back(Expected(n));
        return r;
    }
    static std::vector<int> Numbers(const std::vector<std::string>& list, std::size_t count) {
        std::vector<int> r;
        for (std::size_t k = 0; k < count; ++k) r.push_back(std::stoi(list.at(k)));
        return r;
    }

    forms::ScriptedUi ui;
    std::optional<forms::ScopedUi> scoped;
};

TEST_F(DidoCheckListTest, BlockInputsAndOutputsWithTheStationsValues) {
    std::vector<int> numbers{1};
    for (int n : Numbers(app::DiParamNo, 4)) numbers.push_back(n);
    for (int n : Numbers(app::DoParamNo, 3)) numbers.push_back(n);
    BuildDidoCheckList();
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(Records(), ExpectedList(numbers));
    EXPECT_TRUE(project::DevFileDsp);
    // At least one hexadecimal parameter shows its "h".
    bool anyHex = false;
    for (const std::string& r : Records()) anyHex = anyHex || r.back() == 'h';
    EXPECT_TRUE(anyHex);
}

TEST_F(DidoCheckListTest, RangesFollowTheNumberAndGroupTables) {
    // Entries 1 and 2 equal: one input; an empty output group: no outputs, the list is complete.
    app::DeviceParamNumbers[2] = app::DeviceParamNumbers[1];
    app::DeviceParamGroups[3] = " ";
    BuildDidoCheckList();
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(Records(), ExpectedList({1, Numbers(app::DiParamNo, 1)[0]}));
    EXPECT_TRUE(project::DevFileDsp);
}

TEST_F(DidoCheckListTest, FailuresStopWithTheRecordsSoFar) {
    // A group the model does not have: the block record stays, the flag is not set.
    app::DeviceParamGroups[1] = "9";
    ui.PushButton(app::kButtonOk);
    BuildDidoCheckList();
    EXPECT_TRUE(ShownRunTimeError());
    EXPECT_EQ(Records(), ExpectedList({1}));
    EXPECT_FALSE(project::DevFileDsp);

    // More records than the table holds: nothing is written past it.
    app::DeviceParamGroups[1] = "3";
    DevSetTable.assign(3, app::ParamRecord{});
    ui.PushButton(app::kButtonOk);
    BuildDidoCheckList();
    EXPECT_TRUE(ShownRunTimeError());
    EXPECT_EQ(DevSetTable.size(), 3u);
    EXPECT_EQ(Records(), ExpectedList({1, Numbers(app::DiParamNo, 1)[0]}));
    EXPECT_FALSE(project::DevFileDsp);
}

}  // namespace
}  // namespace twr::io
