// A test fixture with its own empty temporary folder and the text layer's state reset.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"

namespace twr::test {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "twr-text-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and the folder's name
        // can be taken only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        text::ResetCodePageState();
        text::ResetDecimalSymbolState();
    }
    void TearDown() override {
        std::error_code ec;
        // With ec given, a failed removal is reported there instead of thrown, so the resets below
        // still run.
        std::filesystem::remove_all(dir, ec);
        text::ResetCodePageState();
        text::ResetDecimalSymbolState();
    }
    std::string PathOf(const std::string& name) const { return (dir / name).string(); }
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the caller reads them.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
};

}  // namespace twr::test
