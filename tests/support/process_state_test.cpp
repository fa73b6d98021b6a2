// ResetProcessState brings back the values a fresh process starts with, in every folder, and
// gives the simulated amplifier a fresh start.
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/selection_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_opening.h"
#include "comm/result_checker.h"
#include "graph/graph_state.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/text/decimal_symbol.h"
#include "project/project_state.h"
#include "support/comm_fixture.h"
#include "testrun/point_table.h"
#include "tuning/tuning_state.h"
#ifdef TWR_HAVE_GUI_FOLDERS
#include "mainwin/main_state.h"
#endif

namespace twr {
namespace {

class ProcessStateTest : public test::CommFixture {};

struct Global {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atStart;
};

TEST_F(ProcessStateTest, ResetBringsBackTheStartValuesOfEveryFolder) {
    const std::string localeSymbol = text::LocaleDecimalSymbol();
    const std::vector<Global> globals = {
        {"app::DataFolder", [] { app::DataFolder = "/x/"; }, [] { return app::DataFolder.empty(); }},
        {"app::StationChar", [] { app::StationChar = "7"; }, [] { return app::StationChar == "0"; }},
        {"app::SerialParity", [] { app::SerialParity = 0; }, [] { return app::SerialParity == 2; }},
        {"app::IsOnline", [] { app::IsOnline = true; }, [] { return !app::IsOnline; }},
        {"comm::SystemCode", [] { comm::SystemCode = 13; }, [] { return comm::SystemCode == 0; }},
        {"comm::CurrentKindTypeText", [] { comm::CurrentKindTypeText = "MR"; },
         [] { return comm::CurrentKindTypeText.empty(); }},
        {"comm::LastAlarmNo", [] { comm::LastAlarmNo = "16"; }, [] { return comm::LastAlarmNo.empty(); }},
        {"params::ParamDefTable", [] { params::ParamDefTable.resize(3); },
         [] { return params::ParamDefTable.empty(); }},
        {"params::TableSpecialNo", [] { params::TableSpecialNo = -1; }, [] { return params::TableSpecialNo == 0; }},
        {"project::ClosingWindows", [] { project::ClosingWindows = 1; }, [] { return project::ClosingWindows == 0; }},
        {"graph::GraphKind", [] { graph::GraphKind = "1"; }, [] { return graph::GraphKind.empty(); }},
        {"testrun::PointCount", [] { testrun::PointCount = 5; }, [] { return testrun::PointCount == 0; }},
        {"tuning::TuningWindowMode", [] { tuning::TuningWindowMode = 2; },
         [] { return tuning::TuningWindowMode == 0; }},
        {"the decimal symbol", [] { text::SetLocaleDecimalSymbol("#"); },
         [&] { return text::LocaleDecimalSymbol() == localeSymbol; }},
#ifdef TWR_HAVE_GUI_FOLDERS
        {"mainwin::OnlineImageIndex", [] { mainwin::OnlineImageIndex = 1; },
         [] { return mainwin::OnlineImageIndex == 6; }},
#endif
    };
    for (const Global& g : globals) g.change();
    for (const Global& g : globals) EXPECT_FALSE(g.atStart()) << g.name << " was not changed";
    EXPECT_EQ(test::ResetProcessState(), S_OK);
    for (const Global& g : globals) EXPECT_TRUE(g.atStart()) << g.name;
}

TEST_F(ProcessStateTest, ResetGivesTheSimulatedAmplifierAFreshStart) {
    LONG ret = -1;
    ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    ASSERT_GT(Calls(u"SetSimpleUsb"), 0);
    EXPECT_EQ(test::ResetProcessState(), S_OK);
    EXPECT_EQ(Calls(u"SetSimpleUsb"), 0);
}

}  // namespace
}  // namespace twr
