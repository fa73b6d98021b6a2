// The installed help pages have an anchor for every topic the parameter window asks of them.
#include <string>

#include "app/app_state.h"
#include "app/help_topics.h"
#include "params/gui/param_list_entry.h"
#include "platform/text/line_file.h"
#include "platform/vbrt/vb_number.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

using ParamHelpTopicsTest = test::TwrFixture;

TEST_F(ParamHelpTopicsTest, EveryListTopicOfEveryModelIsInItsHelpPage) {
    app::ResetAppState();
    app::DataFolder = dataDir.string() + "/";
    // Every model row the program offers, from the amplifier classes table.
    const std::string classes = text::ReadFileBytes(app::DataFolder + "clsdisp.dat");
    ASSERT_FALSE(classes.empty());
    for (std::size_t at = 0; at + 31 <= classes.size(); at += 31) {
        app::AmplifierType = static_cast<std::int16_t>(vb::Val(classes.substr(at, 2)));
        app::AmplifierSubKind = static_cast<std::int16_t>(vb::Val(classes.substr(at + 3, 1)));
        const auto buffer = static_cast<std::int16_t>(vb::Val(classes.substr(at + 5, 1)));
        SCOPED_TRACE(classes.substr(at, 6));
        const std::string file = app::FindHelpFileName(app::AmplifierType, app::AmplifierSubKind, buffer);
        ASSERT_FALSE(file.empty());
        const std::string page = text::ReadFileBytes(app::DataFolder + file);
        auto has = [&](std::int32_t topic) {
            return page.find("<a name=\"" + std::to_string(topic) + "\">") != std::string::npos;
        };
        EXPECT_TRUE(has(10));
        EXPECT_TRUE(has(400));
        // The six groups of the models, each with at least eight parameters.
        for (int group = 0; group < 6; ++group) {
            for (int row = 1; row <= 8; ++row) {
                const std::int32_t topic = ListHelpTopic(group, row, "Some parameter", {"", ""});
                EXPECT_TRUE(has(topic)) << "group " << group << " row " << row << " topic " << topic;
            }
        }
    }
}

}  // namespace
}  // namespace twr::params
