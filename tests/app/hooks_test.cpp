// The pieces of every folder's hooks: a hook called empty writes one log line naming itself, a
// filled one runs without a line, and a hook several folders fill runs every part in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/program_log.h"
#include "app/startup.h"

namespace twr::app {
namespace {

class HooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        SetLogSink({});
        ResetStartup();
    }
    std::vector<std::string> lines;
};

TEST_F(HooksTest, AnEmptyHookLogsOneLineNamingItself) {
    std::function<void()> empty;
    CallHook(empty, "app::Hooks().showSplash");
    EXPECT_EQ(lines, (std::vector<std::string>{"hook app::Hooks().showSplash is empty"}));

    // With a result the caller's fallback comes back, again with one line.
    lines.clear();
    std::function<bool()> none;
    EXPECT_TRUE(CallHook(none, "app::Hooks().openLinks", true));
    EXPECT_EQ(lines, (std::vector<std::string>{"hook app::Hooks().openLinks is empty"}));

    // A filled hook runs and logs nothing.
    lines.clear();
    int calls = 0;
    std::function<int(int)> filled = [&calls](int v) {
        ++calls;
        return v * 2;
    };
    EXPECT_EQ(CallHook(filled, "filled", 0, 21), 42);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(lines.empty());
}

TEST_F(HooksTest, AListRunsEveryFolderPartInOrderAndLogsWhenNoFolderAddedOne) {
    HookList<bool> list;
    list.Run("app::Hooks().resetWindowState", true);
    EXPECT_EQ(lines, (std::vector<std::string>{"hook app::Hooks().resetWindowState is empty"}));

    lines.clear();
    std::vector<std::string> order;
    list.Add([&order](bool first) { order.push_back(first ? "comm first" : "comm"); });
    list.Add([&order](bool) { order.push_back("tuning"); });
    list.Run("app::Hooks().resetWindowState", true);
    EXPECT_EQ(order, (std::vector<std::string>{"comm first", "tuning"}));
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace twr::app
