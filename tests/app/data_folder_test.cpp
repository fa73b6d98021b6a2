// The hand-written data files agree with the code: every message number the code shows and
// every screen-text block a window reads exist in the data folder.
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "support/twr_fixture.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Message numbers named in the sources: the first argument of ShowMessage, and the 4-digit
// texts on lines that choose a message number ("number = ...").
std::set<std::string> MessageNumbersInSources(const std::filesystem::path& root) {
    const std::regex call(R"re(ShowMessage\(\s*"([0-9]{4})")re");
    const std::regex choice(R"re(\bnumber\s*=)re");
    const std::regex literal(R"re("([0-9]{4})")re");
    std::set<std::string> numbers;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            for (std::sregex_iterator it(line.begin(), line.end(), call), end; it != end; ++it) {
                numbers.insert((*it)[1]);
            }
            if (std::regex_search(line, choice)) {
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
                    numbers.insert((*it)[1]);
                }
            }
        }
    }
    return numbers;
}

// Keys of the screen-text blocks the windows read: LoadFormTexts(texts, "BBII").
std::set<std::string> TextBlockKeysInSources(const std::filesystem::path& root) {
    const std::regex call(R"re(LoadFormTexts\([^,]+,\s*"([0-9A-F]{4})")re");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

class DataFolderTest : public twr::test::TwrFixture {};

TEST_F(DataFolderTest, EveryMessageTheCodeShowsIsInMessageDat) {
    std::set<std::string> inFile;
    for (const std::string& line : twr::text::ReadAllLines((dataDir / "message.dat").string())) {
        if (line.size() > 5 && line[4] == ' ') inFile.insert(twr::text::Left(line, 4));
    }
    const std::set<std::string> used = MessageNumbersInSources(TWR_SOURCE_ROOT "/src");
    ASSERT_FALSE(used.empty());
    for (const std::string& number : used) EXPECT_TRUE(inFile.count(number)) << "message " << number;
}

TEST_F(DataFolderTest, EveryTextBlockTheWindowsReadIsInTheScreenTextFile) {
    std::set<std::string> inFile;
    for (const std::string& line : twr::text::ReadAllLines((dataDir / "dispchr.dat").string())) {
        inFile.insert(twr::text::Left(line, 4));
    }
    for (const std::string& key : TextBlockKeysInSources(TWR_SOURCE_ROOT "/src")) {
        EXPECT_TRUE(inFile.count(key)) << "screen-text block " << key;
    }
}

}  // namespace
