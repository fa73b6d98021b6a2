// The README's way of choosing the amplifier model with the `reg` tool, run as written: its lines
// in a fresh registry (the user has no saved settings yet), with out/install/bin/reg the built
// tool, then the program's start-up on what they wrote, against the simulated amplifier.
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

// The README's indented blocks (a person's commands) that write the saved settings with `reg`.
std::vector<std::string> RegBlocks() {
    std::ifstream in(fs::path(TWR_SOURCE_ROOT) / "README.md");
    std::vector<std::string> blocks;
    std::string block, line;
    auto flush = [&] {
        if (block.find("reg add") != std::string::npos && block.find("SysFix") != std::string::npos)
            blocks.push_back(block);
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
    return blocks;
}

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
    EXPECT_EQ(count, 1) << "README blocks holding the model's values";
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

}  // namespace
