// Parameter read and write through CurrentComm against the simulated amplifier (type 20: group 0
// "PA" with PA09 a whole number 1-40 and PA11 one decimal 0.0-100.0; PB05 reserved).
#include "comm/param_io.h"
#include <cstdio>
#include "app/host_link.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "comm/result_checker.h"
#include "support/comm_fixture.h"

namespace twr::comm {
namespace {

constexpr LONG kOutOfRange = static_cast<LONG>(0x80070103);
constexpr LONG kIoRefused = static_cast<LONG>(0x80010014);

class ParamIoTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::ParamGroupTable[0].GroupNo = " 0";
        app::ParamGroupTable[0].GroupName = " PA";
        app::ParamGroupTable[1].GroupNo = " 1";
        app::ParamGroupTable[1].GroupName = " PB";
        app::ParamGroupCount = 2;
    }
    std::string Read(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string text;
        EXPECT_EQ(ReadParameter(group, number, type, text), -1);
        EXPECT_NE(type, 0);
        return text;
    }
};

TEST_F(ParamIoTest, WriteCheckedRoundTripListsTheReadBackDifferences) {
    EXPECT_EQ(Read(" 0 ", "9"), "16");
    std::vector<std::int16_t> indexes(2, -5);
    std::vector<std::string> names(2), readBack(2);
    std::int16_t notVerified = 7;
    EXPECT_EQ(WriteParameterChecked(indexes, names, readBack, "0", {"9", "11"}, {"20", "50"}, 2, 0, notVerified), -1);
    EXPECT_EQ(notVerified, -1);
    EXPECT_EQ(indexes[0], 1);  // PA11 reads back with its decimal
    EXPECT_EQ(names[0], " PA11");
    EXPECT_EQ(readBack[0], "50.0");
    EXPECT_EQ(Read("0", "9"), "20");

    EXPECT_EQ(WriteParameterChecked(indexes, names, readBack, "0", {"9", "11"}, {"21", "60.0"}, 2, 1, notVerified), -1);
    EXPECT_EQ(names[0], "");  // no difference
    EXPECT_EQ(readBack, (std::vector<std::string>{"21", "60.0"}));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app::IsOnline);
}

TEST_F(ParamIoTest, RangeRefusal) {
    // The bare wrapper reports nothing and leaves the caller to check the code.
    EXPECT_EQ(WriteParameter("0", {"9"}, {"99"}, 1), kOutOfRange);
    EXPECT_FALSE(app::IsOnline);
    EXPECT_TRUE(Shown().empty());

    app::IsOnline = true;
    SelectCurrentConnection();
    std::vector<std::int16_t> indexes(1);
    std::vector<std::string> names(1), readBack(1);
    std::int16_t notVerified = 0;
    EXPECT_EQ(WriteParameterChecked(indexes, names, readBack, "0", {"9"}, {"99"}, 1, 0, notVerified), kOutOfRange);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
    EXPECT_EQ(Read("0", "9"), "16");  // nothing was written
}

TEST_F(ParamIoTest, ReadParameterListReadsTheRangeOnce) {
    std::vector<LONG> types;
    std::vector<std::string> values;
    std::int16_t typeZero = 5;
    std::string warning = "old";
    EXPECT_EQ(ReadParameterList("A", {"9", "2", "11"}, types, typeZero, values, warning, 3), -1);  // group 0
    EXPECT_EQ(values, (std::vector<std::string>{"16", "0000", "100.0"}));
    EXPECT_EQ(typeZero, 0);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(Calls(u"Parameter_Read2"), 1);
    EXPECT_EQ(Calls(u"Parameter_GetData2"), 3);

    EXPECT_EQ(ReadParameterList("1", {"6", "5"}, types, typeZero, values, warning, 2), -1);
    EXPECT_EQ(typeZero, 1);  // PB05 is reserved: no value type
    EXPECT_EQ(types[1], 0);
}

TEST_F(ParamIoTest, ReadParameterListReadsFromTheLowestToTheHighestNumber) {
    CurrentComm = RecordingServer(0);
    ASSERT_TRUE(CurrentComm);
    std::vector<LONG> types;
    std::vector<std::string> values;
    std::int16_t typeZero = 0;
    std::string warning;
    ReadParameterList("0", {"5", "2", "9"}, types, typeZero, values, warning, 3);
    EXPECT_NE(RecordedCalls().find("Parameter_Read2(1,0,2,8)"), std::string::npos) << RecordedCalls();
}

TEST_F(ParamIoTest, ErrorsOfTheWrappers) {
    // An unknown group text is a run-time error of the write.
    EXPECT_EQ(WriteParameter("11", {"9"}, {"20"}, 1), 0);
    // Fewer numbers than the count.
    EXPECT_EQ(WriteParameter("0", {}, {}, 1), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039"}));
    EXPECT_EQ(Detail(1, "0039"), "9");
    EXPECT_TRUE(app::IsOnline);

    // A count of 0 still starts and ends the write set.
    EXPECT_EQ(WriteParameter("0", {}, {}, 0), -1);
    EXPECT_EQ(Calls(u"Parameter_SetData2"), 1);
    EXPECT_EQ(Calls(u"Parameter_Write2"), 1);
}

TEST_F(ParamIoTest, DroppedLinkTakesTheProgramOfflineAndSetsCommLost) {
    ASSERT_EQ(control->DropLink(), S_OK);
    LONG type = 0;
    std::string text = "kept";
    const LONG result = ReadParameter("0", "9", type, text);
    EXPECT_EQ(result, static_cast<LONG>(0x80010001));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(CheckComResult(result), 0);
    EXPECT_TRUE(app::CommLost);
    EXPECT_EQ(CurrentComm.Get(), OfflineComm.Peek());
}

// Host-start mode 1: raw words through the multi-transfer operations and the host's image.
class HostParamIoTest : public ParamIoTest {
protected:
    void SetUp() override {
        ParamIoTest::SetUp();
        app::HostStartMode = 1;
        app::HostToolKind = 1;
        CurrentStationKey = "3";
        auto& seam = Hooks();
        seam.wordToParamText = [this](LONG group, LONG number, const std::string& word, std::string& text, LONG& type) {
            text = " " + word + " ";
            type = (group == 0 && number == 9) ? noTypeFor9 : 1;
        };
        seam.paramTextToWord = [](LONG, LONG, const std::string& text, std::string& word) { word = " " + text; };
        // The host's image (station 3's block at 960) and the window its replies reach.
        app::ParamGroupTable[0].GroupName = " PA";
        app::ParamGroupTable[0].ParamCount = "0020";
        app::HostParamImage.assign(32 * 480, '\0');
        app::HostReplyWindow = winmsg::CreateWindow(
            "HOST - T", [this](winmsg::HWND, UINT message, winmsg::WPARAM, winmsg::LPARAM l) -> winmsg::LRESULT {
                const auto* r = reinterpret_cast<const winmsg::COPYDATASTRUCT*>(l);
                if (message != winmsg::WM_COPYDATA || r->dwData != 510) return 0;
                const std::string bytes(static_cast<const char*>(r->lpData), r->cbData);
                char word[5];
                std::snprintf(word, sizeof word, "%02X%02X", static_cast<unsigned char>(bytes.at(960 + 16)),
                              static_cast<unsigned char>(bytes.at(960 + 17)));
                shared.push_back(std::string(word) + " after " + std::to_string(Calls(u"Parameter_SetDataMT")));
                return 0;
            });
    }
    void TearDown() override {
        winmsg::DestroyWindow(app::HostReplyWindow);
        app::ResetHostLink();
        ParamIoTest::TearDown();
    }
    LONG noTypeFor9 = 1;
    // Per reply 510: station 3's word of parameter 9 in the image and the amplifier's writes so far.
    std::vector<std::string> shared;
};

TEST_F(HostParamIoTest, ReadConvertsTheWord) {
    LONG type = 0;
    std::string text;
    EXPECT_EQ(ReadParameter("0", "9", type, text), -1);
    EXPECT_EQ(text, "0010");  // 16, trimmed
    EXPECT_EQ(Calls(u"Parameter_GetDataMT"), 1);
}

// A read needs only the word conversion; a write without the conversion of its value text is a
// run-time error.
TEST_F(HostParamIoTest, AReadNeedsOnlyTheWordConversion) {
    Hooks().paramTextToWord = nullptr;
    LONG type = 0;
    std::string text;
    EXPECT_EQ(ReadParameter("0", "9", type, text), -1);
    EXPECT_EQ(text, "0010");
    std::vector<LONG> types;
    std::vector<std::string> values;
    std::int16_t typeZero = 0;
    std::string warning;
    EXPECT_EQ(ReadParameterList("0", {"9", "11"}, types, typeZero, values, warning, 2), -1);
    EXPECT_EQ(values, (std::vector<std::string>{" 0010 ", " 03E8 "}));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(WriteParameter("0", {"9"}, {"0014"}, 1), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(HostParamIoTest, FailedMultiTransferReadIsNeverASuccess) {
    LONG type = 0;
    std::string text = "kept";
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetDataMT", kIoRefused), S_OK);
    EXPECT_EQ(ReadParameter("0", "9", type, text), kIoRefused);
    EXPECT_FALSE(app::IsOnline);
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetDataMT", 0), S_OK);
    CurrentComm.Reset();  // a run-time error inside the read
    EXPECT_EQ(ReadParameter("0", "9", type, text), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});

    // At most the words asked for are copied, whatever the server hands back.
    app::IsOnline = true;
    SelectCurrentConnection();
    std::vector<std::string> words;
    LONG raw = 1;
    CommPtr instance;
    EXPECT_EQ(ReadParameterMT(0, {9, 11, 1}, words, 2, raw, instance), -1);
    EXPECT_EQ(raw, 0);
    EXPECT_EQ(instance.Get(), CurrentComm.Get());
    EXPECT_EQ(words, (std::vector<std::string>{"0010", "03E8"}));
}

// A warning of the multi-transfer read is returned with the values; the program stays online
// on the same object.
TEST_F(HostParamIoTest, WarningReadKeepsTheLinkAndGivesTheValues) {
    constexpr LONG kWarning = 0x70000001;
    CurrentComm = RecordingServer(kWarning, 3);  // words: twice the number
    ASSERT_TRUE(CurrentComm);
    IDispTsSvCommunication* const current = CurrentComm.Get();
    LONG type = 0;
    std::string text;
    EXPECT_EQ(ReadParameter("0", "9", type, text), kWarning);
    EXPECT_EQ(text, "0012");
    EXPECT_TRUE(app::IsOnline);

    std::vector<LONG> types;
    std::vector<std::string> values;
    std::int16_t typeZero = 0;
    std::string warning;
    EXPECT_EQ(ReadParameterList("0", {"9", "2", "11"}, types, typeZero, values, warning, 3), kWarning);
    EXPECT_EQ(values, (std::vector<std::string>{" 0012 ", " 0004 ", " 0016 "}));
    EXPECT_EQ(warning, std::to_string(kWarning));
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(CurrentComm.Get(), current);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HostParamIoTest, WriteReachesTheAmplifierBeforeTheSharedImage) {
    EXPECT_EQ(WriteParameter("0", {"9"}, {"0014"}, 1), -1);
    EXPECT_EQ(shared, std::vector<std::string>{"0014 after 1"});
    app::HostStartMode = 0;
    EXPECT_EQ(Read("0", "9"), "20");
    app::HostStartMode = 1;

    ASSERT_EQ(control->RefuseCommand(u"Parameter_SetDataMT", kIoRefused), S_OK);
    EXPECT_EQ(WriteParameter("0", {"9"}, {"0015"}, 1), kIoRefused);
    EXPECT_EQ(shared.size(), 1u);  // the refused value never reached the host's image
    EXPECT_EQ(app::HostParamImage[960 + 17], '\x14');
    EXPECT_EQ(Shown().at(0), "0250");
}

TEST_F(HostParamIoTest, ReadBackWithoutValueTypeIsNotVerifiable) {
    noTypeFor9 = 0;
    std::vector<std::int16_t> indexes(2);
    std::vector<std::string> names(2), readBack(2);
    std::int16_t notVerified = -1;
    EXPECT_EQ(WriteParameterChecked(indexes, names, readBack, "0", {"11", "9"}, {"03E8", "0014"}, 2, 0, notVerified),
              -1);
    EXPECT_EQ(notVerified, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app::IsOnline);
}

}  // namespace
}  // namespace twr::comm
