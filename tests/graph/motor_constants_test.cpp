// The motor constant lookup of the older analyzer files: the key after the "/", blanks around
// the name, the last line, a missing motor and a missing or empty file, and the file closed after
// every call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "graph/motor_constants.h"
#include "platform/forms/scripted_ui.h"
#include "platform/vbrt/vb_file.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

class MotorConstantsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    void TearDown() override {
        scoped.reset();
        vb::ResetFileState();
        TwrFixture::TearDown();
    }
    void WriteFile(const std::string& text) {
        std::ofstream(dataDir / kMotorConstantFileName, std::ios::binary) << text;
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(MotorConstantsTest, TheModelNameAfterTheSlashFindsItsLine) {
    WriteFile(
        "HG-KR13      1.30      0.5  \r\n  MT-PC05    0.64      0.2  \r\nmt-pc05x     9.99\r\n"
        "LAST-ONE     2.5\r\n");
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {{"ABC/MT-PC05", "0.64"},
                          {"MT-PC05", "0.64"},
                          {" HG-KR13 ", "1.30"},
                          {"X/LAST-ONE", "2.5"},
                          {"A/B/HG-KR13", ""}};
    for (const Case& c : cases) {
        std::string code = "stale";
        EXPECT_EQ(LookupMotorCode(c.name, code), *c.code != '\0') << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        // The file is closed again: it can be replaced and opened by number afresh.
        EXPECT_EQ(vb::FreeFile(), 1);
    }
    // "A/B/HG-KR13" keys on "B/HG-KR13", which no line holds.
    EXPECT_EQ(Shown(), std::vector<std::string>{"0164"});
}

TEST_F(MotorConstantsTest, AMissingOrEmptyFileIsReported) {
    std::filesystem::remove(dataDir / kMotorConstantFileName);
    std::string code = "stale";
    EXPECT_FALSE(LookupMotorCode("MT-PC05", code));
    EXPECT_EQ(code, "");
    WriteFile("");
    EXPECT_FALSE(LookupMotorCode("MT-PC05", code));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039"}));
    EXPECT_EQ(vb::FreeFile(), 1);
    // Case counts: the comparison is exact.
    WriteFile("MT-PC05      0.64\r\n");
    EXPECT_EQ(FindMotorConstantLine({"mt-pc05      0.64", "MT-PC05      0.64"}, "MT-PC05"), 1);
    EXPECT_TRUE(LookupMotorCode("MT-PC05", code));
}

}  // namespace
}  // namespace twr::graph
