// What the notch-filter detail dialog and the vibration-suppression dialog compose and read
// without a window: the new tuning-mode text, the packed filter switches and coded notch, and the
// choice files of the data folder with the rule that a code is its position.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/app_state.h"
#include "platform/text/code_page.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"
#include "tuning/notch_tables.h"
#include "tuning/switching_texts.h"

namespace twr::tuning {
namespace {

class FilterChoicesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        codePage_ = text::CurrentCodePage();
    }
    // A case may switch the installation's code page; the next starts from the one before.
    void TearDown() override {
        text::SetCurrentCodePage(codePage_);
        TwrFixture::TearDown();
    }
    text::CodePage codePage_{};
    // A frequency file of the given two-character codes, each with the text "f<k>".
    void WriteFrequencyFile(const std::vector<std::string>& codes) {
        std::ofstream out(dataDir / "tunNHFf.dat", std::ios::binary);
        for (std::size_t k = 0; k < codes.size(); ++k) {
            std::string text = "f" + std::to_string(k);
            text.resize(10, ' ');
            out << codes[k] << " " << text << "     1\r\n";  // 21 bytes
        }
    }
};

TEST_F(FilterChoicesTest, TheNewTuningModeReplacesOnlyTheModeDigitOfTheAmplifiersText) {
    struct Case {
        std::int16_t type;
        const char* text;
        int position, code;
        const char* composed;
    };
    const Case cases[] = {
        {20, "0123", 2, 2, "0223"},  // the digit at position 2
        {20, "0011", 4, 2, "0012"},
        {25, "011", 3, 2, "012"},
        {20, "0A11", 4, 0xB, "0A1B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithTuningModeDigit(c.text, c.position, c.code, c.type), c.composed) << c.text;
}

TEST_F(FilterChoicesTest, TheSwitchesAndTheCodedNotchKeepTheirOtherDigits) {
    EXPECT_EQ(WithFilterSwitch("0010", false, 0, 20), "0000");
    EXPECT_EQ(WithFilterSwitch("0010", true, 1, 20), "0011");
    EXPECT_EQ(WithFilterSwitch("010", true, 1, 25), "011");
    EXPECT_EQ(WithFilterSwitch("010", false, 0, 25), "000");
    EXPECT_EQ(WithNotchFrequency("0305", 10, 20), "030A");
    EXPECT_EQ(WithNotchFrequency("305", 10, 25), "30A");
    EXPECT_EQ(WithNotchFrequency("0305", 0x1F, 20), "031F");
    EXPECT_EQ(WithNotchDepth("0305", 2, 20), "0205");
    EXPECT_EQ(WithNotchDepth("305", 2, 25), "205");
    EXPECT_EQ(NotchFrequencyCode("030A", 20), "0A");
    EXPECT_EQ(NotchFrequencyCode("30A", 25), "0A");
    EXPECT_EQ(NotchDepthCode("0205", 20), "2");
    EXPECT_EQ(NotchDepthCode("205", 25), "2");
    EXPECT_EQ(NotchDepthCode("205", 20), "");  // not the type's width
}

TEST_F(FilterChoicesTest, TheGeneratedChoiceFilesLoadWithTheirCodesAsPositions) {
    FilterChoiceTable depth, frequency, fine;
    LoadFilterChoiceTable(FilterChoiceKind::Depth, 20, depth);
    LoadFilterChoiceTable(FilterChoiceKind::Frequency, 20, frequency);
    LoadFilterChoiceTable(FilterChoiceKind::Frequency, 25, fine);
    ASSERT_EQ(depth.size(), 4u);
    EXPECT_EQ(depth[0][0], "0");
    EXPECT_EQ(depth[0][1], "-40dB");
    EXPECT_EQ(depth[3][1], "-4dB");
    ASSERT_EQ(frequency.size(), 32u);
    EXPECT_EQ(frequency[0][1], "Off");
    EXPECT_EQ(frequency[10][0], "0A");
    EXPECT_EQ(frequency[13][1], "600Hz");  // 9000 / 15
    EXPECT_EQ(frequency[13][2], "600");
    EXPECT_EQ(frequency[5][1], "1285.7Hz");
    ASSERT_EQ(fine.size(), 32u);
    EXPECT_EQ(fine[26][1], "600Hz");  // 18000 / 30
}

TEST_F(FilterChoicesTest, AFileWhoseCodesAreNotTheirPositionsIsRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"00", "01", "01", "03"},  // a repeated code
        {"00", "01", "05"},        // a code beyond the count
        {"01", "00"},              // out of order
        {"00", "1 "},              // one digit where two belong
        {"00", "0G"},
    };
    FilterChoiceTable table = {{"kept", "", ""}};
    for (const auto& codes : bad) {
        WriteFrequencyFile(codes);
        try {
            LoadFilterChoiceTable(FilterChoiceKind::Frequency, 20, table);
            ADD_FAILURE() << codes.back();
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, vb::VbErrInvalidFileFormat);
        }
        EXPECT_EQ(table.size(), 1u);
    }
    WriteFrequencyFile({"00", "01", "02"});
    LoadFilterChoiceTable(FilterChoiceKind::Frequency, 20, table);
    EXPECT_EQ(table.size(), 3u);
}

TEST_F(FilterChoicesTest, ChoiceTextsAreReadThroughTheInstallationsCodePage) {
    text::SetCurrentCodePage(text::CodePage::Cp932);
    std::string text = "\x83\x6d\x83\x62\x83\x60";  // "ノッチ" in cp932
    text.resize(16, ' ');
    {
        std::ofstream out(dataDir / "tunNHFdB.dat", std::ios::binary);
        out << "0 " << text << "\r\n";
    }
    FilterChoiceTable table;
    LoadFilterChoiceTable(FilterChoiceKind::Depth, 20, table);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0][1], "\xE3\x83\x8E\xE3\x83\x83\xE3\x83\x81");
}

}  // namespace
}  // namespace twr::tuning
