// The hand-written data files agree with the code: every message number the code shows (the one
// list of them) and every screen-text block a window reads exist in the data folder.
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "support/twr_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The one list of the message numbers the code shows (tests/app/message_numbers.txt): the first
// field of each line that is not a comment.
std::set<std::string> ListedMessageNumbers() {
    std::set<std::string> numbers;
    std::ifstream in(TWR_SOURCE_ROOT "/tests/app/message_numbers.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        numbers.insert(line.substr(0, line.find(' ')));
    }
    return numbers;
}

std::string SourceText(const std::filesystem::path& root) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream content;
        content << in.rdbuf();
        all += content.str() + "\n";
    }
    return all;
}

// The 4-digit texts on source lines that plainly show a message or choose its number (a call of
// ShowMessage, EndsWith, ShowExclamation or Warn, or "number = ..."): a net under the list, which
// also holds the numbers handed through other helpers or returned.
std::set<std::string> PlainMessageNumbersInSources(const std::string& sources) {
    const std::regex shows(R"re(\b(ShowMessage|EndsWith|ShowExclamation|Warn)\(|\bnumber\s*=)re");
    const std::regex literal(R"re("([0-9]{4})")re");
    std::set<std::string> numbers;
    std::istringstream in(sources);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find('"') == std::string::npos || !std::regex_search(line, shows)) continue;
        for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) numbers.insert((*it)[1]);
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
    const std::set<std::string> listed = ListedMessageNumbers();
    ASSERT_FALSE(listed.empty());
    for (const std::string& number : listed) EXPECT_TRUE(inFile.count(number)) << "message " << number;
}

// A message of several lines is read as its first line and the lines after it, so a number's lines
// must stand together and none may repeat: a repeated first line would be shown as the second line,
// and a second block of the same number is never reached.
TEST_F(DataFolderTest, EachMessageIsOneBlockWithoutRepeatedLines) {
    std::map<std::string, std::size_t> lastLine;
    std::map<std::string, std::string> titleOf;
    std::set<std::string> seenLines;
    std::size_t index = 0;
    for (const std::string& line : twr::text::ReadAllLines((dataDir / "message.dat").string())) {
        ++index;
        if (line.empty()) continue;
        EXPECT_TRUE(seenLines.insert(line).second) << "line " << index << " repeats: " << line;
        const std::string number = twr::text::Left(line, 4);
        // The title is the one word after the number, and every line of a message is cut after
        // the first line's title: a title of two words would show its second word in the text.
        const std::size_t titleEnd = line.find(' ', 5);
        ASSERT_NE(titleEnd, std::string::npos) << "line " << index << " has no title: " << line;
        const std::string title = line.substr(5, titleEnd - 5);
        const auto before = lastLine.find(number);
        if (before != lastLine.end()) {
            EXPECT_EQ(before->second + 1, index) << "message " << number << " is split, line " << index;
            EXPECT_EQ(title, titleOf[number]) << "line " << index;
        } else {
            titleOf[number] = title;
            const char first = titleEnd + 1 < line.size() ? line[titleEnd + 1] : ' ';
            EXPECT_FALSE(first >= 'a' && first <= 'z')
                << "line " << index << ": the title runs into the text: " << line;
        }
        lastLine[number] = index;
    }
    EXPECT_FALSE(lastLine.empty());
}

TEST_F(DataFolderTest, TheMessageListAgreesWithTheSources) {
    const std::set<std::string> listed = ListedMessageNumbers();
    const std::string sources = SourceText(TWR_SOURCE_ROOT "/src");
    for (const std::string& number : PlainMessageNumbersInSources(sources)) {
        EXPECT_TRUE(listed.count(number)) << "message " << number << " is shown but not in message_numbers.txt";
    }
    for (const std::string& number : listed) {
        EXPECT_NE(sources.find('"' + number + '"'), std::string::npos)
            << "message " << number << " is listed but no source names it";
    }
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
