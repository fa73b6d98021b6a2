// The commands the README and the user guide (docs/*.md) give, run as written. The way of choosing
// the amplifier model with the `reg` tool: its lines in a fresh registry (the user has no saved
// settings yet), with out/install/bin/reg the built tool, then the program's start-up on what they
// wrote, against the simulated amplifier. The guide's servo script: its line, with
// out/install/bin/twr_autoclient the built client, against the registered servers.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/kinemath_test_seam.h"
#include "app/startup.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "platform/forms/form.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"
#include "program/program.h"
#include "program_fixture.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"

using namespace twr;

namespace {

namespace fs = std::filesystem;

// The README and the guide's pages.
std::vector<fs::path> Pages() {
    const fs::path root(TWR_SOURCE_ROOT);
    std::vector<fs::path> pages = {root / "README.md"};
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    return pages;
}

// The indented blocks (a person's commands) of the pages that hold every one of the texts.
std::vector<std::string> CommandBlocks(const std::vector<std::string>& texts) {
    std::vector<std::string> blocks;
    for (const fs::path& page : Pages()) {
        std::ifstream in(page);
        std::string block, line;
        auto flush = [&] {
            bool all = !block.empty();
            for (const std::string& t : texts) all = all && block.find(t) != std::string::npos;
            if (all) blocks.push_back(block);
            block.clear();
        };
        while (std::getline(in, line)) {
            if (line.rfind("    ", 0) == 0) {
                block += line.substr(4) + "\n";
            } else if (!line.empty()) {
                flush();
            }
        }
        flush();
    }
    return blocks;
}

// The blocks that write the saved settings with `reg`.
std::vector<std::string> RegBlocks() { return CommandBlocks({"reg add", "SysFix"}); }

// The one block holding every one of the texts.
std::string BlockWith(const std::vector<std::string>& texts) {
    std::string found;
    int count = 0;
    for (const std::string& block : RegBlocks()) {
        bool all = true;
        for (const std::string& t : texts) all = all && block.find(t) != std::string::npos;
        if (all) {
            found = block;
            ++count;
        }
    }
    EXPECT_EQ(count, 1) << "blocks of the README and the guide holding the model's values";
    return found;
}

struct Choice {
    const char* name;
    std::vector<std::string> blockHolds;  // what tells the README's block apart
    int type;                             // written in place of the block's own KindsFlg
    int specialSet;
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class ReadmeLinesTest : public test::ProgramFixture, public ::testing::WithParamInterface<Choice> {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        program::WireProgram();
    }
    static std::string Saved(const std::string& key) {
        return reg::GetSetting(install::SettingsApp, install::SysFixSection, key, "(none)");
    }

    test::QtApp qt;
};

TEST_P(ReadmeLinesTest, TheLinesChooseTheModelOnAFreshProfile) {
    const Choice& c = GetParam();
    for (const char* key : install::SysFixKeys) ASSERT_EQ(Saved(key), "(none)") << key << ": not a fresh profile";

    std::string lines = BlockWith(c.blockHolds);
    const std::size_t kinds = lines.find("KindsFlg=");
    ASSERT_NE(kinds, std::string::npos);
    lines.replace(kinds + 9, 2, std::to_string(c.type));

    // The lines run from a folder where out/install/bin/reg is the built tool.
    const fs::path place = tempDir / "clone";
    fs::create_directories(place / "out" / "install" / "bin");
    fs::create_symlink(test::BuildDir() / "bin" / "reg", place / "out" / "install" / "bin" / "reg");
    reg::CloseStore();
    const test::ProgramResult run = test::RunProgram("/bin/bash", {"-euc", "cd \"$0\"\n" + lines, place.string()});
    reg::CloseStore();
    ASSERT_EQ(run.exitCode, 0) << run.err << lines;

    app::Main();
    EXPECT_FALSE(program::EndRequested());
    EXPECT_TRUE(Shown().empty()) << Shown().front();
    ASSERT_NE(mainwin::LoadedMainWindow(), nullptr);
    EXPECT_EQ(app::AmplifierType, c.type);
    EXPECT_EQ(app::SpecialFlag, c.specialSet);
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(Saved("KindsFlg"), std::to_string(c.type)) << "the start kept the user's choice";
}

const std::vector<std::string> kUsb = {"ComDev=01", "SpecialFlg=0 "};
const std::vector<std::string> kSerial = {"ComDev=00"};
const std::vector<std::string> kSet105 = {"SpecialFlg=105"};

INSTANTIATE_TEST_SUITE_P(EveryModel, ReadmeLinesTest,
                         ::testing::Values(Choice{"type20", kUsb, 20, 0}, Choice{"type21", kUsb, 21, 0},
                                           Choice{"type22", kSerial, 22, 0}, Choice{"type23", kUsb, 23, 0},
                                           Choice{"type24", kSerial, 24, 0}, Choice{"type25", kUsb, 25, 0},
                                           Choice{"type21_set105", kSet105, 21, 105}),
                         [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

class GuideScriptTest : public test::ProgramFixture {};

// The guide's servo script, run by its line as written from a folder that looks like the clone:
// the type-20 model read, PA09 written as 25 and read back, then 16 again.
TEST_F(GuideScriptTest, TheServoScriptRunsOnTheSimulatedAmplifier) {
    const std::vector<std::string> blocks = CommandBlocks({"twr_autoclient", "docs/scripts/servo.txt"});
    ASSERT_EQ(blocks.size(), 1u) << "blocks of the guide running the servo script";
    const fs::path place = tempDir / "clone";
    fs::create_directories(place / "out" / "install" / "bin");
    fs::create_symlink(test::BuildDir() / "bin" / "twr_autoclient",
                       place / "out" / "install" / "bin" / "twr_autoclient");
    fs::create_symlink(fs::path(TWR_SOURCE_ROOT) / "docs", place / "docs");
    reg::CloseStore();
    const test::ProgramResult run =
        test::RunProgram("/bin/bash", {"-euc", "cd \"$0\"\n" + blocks.front(), place.string()});
    reg::CloseStore();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* line : {"System_GetAmplifierType -> 00000000 ret=00000000 \"VX-RJ-40A\"",
                             "Parameter_GetData2 -> 00000000 ret=00000000 1 \"16\"",
                             "Parameter_GetData2 -> 00000000 ret=00000000 1 \"25\"",
                             "Alarm_GetAlarm -> 00000000 ret=00000000 \"FF\" \"\" \"\"", "Close -> 00000000"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

}  // namespace
