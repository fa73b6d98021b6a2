// The filter transfer and the analyzer's filter guard against the simulated type-20 amplifier
// through the automation server, with the model's generated definition file: the off tests of
// the filter words, switching them off, the verified write, and the guard's question, messages
// and write-back around a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/param_guard.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "platform/com/com.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"
#include "tuning/filter_transfer.h"

namespace twr::analyzer {
namespace {

constexpr int kYes = 6, kNo = 7;
// The amplifier refuses a value outside its range; the link stays.
constexpr LONG kFilterRefused = static_cast<LONG>(0x80070103);

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class FilterGuardTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        app::AmplifierType = 20;
        // The point-table template is not this folder's business.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
    }
    // The type-20 amplifier whose filter tuning word takes any four digits (the shipped one takes
    // 0000 to 0013), online; with `nhq2InGroupC` the second notch's shape lies in group C as PC04, in
    // the amplifier and in the definition file alike.
    void UseAmplifier(bool nhq2InGroupC = false) {
        std::string d = ReadText(dataDir / "models" / "type20_std.json");
        Replace(
            d,
            R"("symbol": "FILT", "name": "Adaptive tuning mode", "valueType": "hex", "init": "0000", "min": "0000", "max": "0013")",
            R"("symbol": "FILT", "name": "Adaptive tuning mode", "valueType": "hex", "init": "0000", "min": "0000", "max": "FFFF")");
        if (nhq2InGroupC) {
            const std::string nhq2 =
                R"({"number": 16, "symbol": "NHQ2", "name": "Notch shape selection 2", "valueType": "hex", "init": "0000", "min": "0000", "max": "0331"})";
            Replace(d, nhq2 + ",", "");
            Replace(
                d, R"({"number": 5, "symbol": "SC1")",
                R"({"number": 4, "symbol": "NHQ2", "name": "Notch shape selection 2", "valueType": "hex", "init": "0000", "min": "0000", "max": "0331"},
        {"number": 5, "symbol": "SC1")");
            std::string def = ReadText(dataDir / app::ParamDefFile);
            Replace(def, "PB16  NHQ2", "PC04  NHQ2");
            std::ofstream(dataDir / app::ParamDefFile, std::ios::binary) << def;
        }
        UseModels({d});
        OpenSimulatedLink();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    static void Set(const char* group, const char* number, const char* value) {
        ASSERT_EQ(comm::WriteParameter(group, {number}, {value}, 1), -1) << group << " " << number;
    }
    static std::string Value(const char* group, const char* number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return text::Trim(value);
    }
    int Count(const char16_t* member) {
        LONG count = 0;
        EXPECT_EQ(control->GetCallCount(member, &count), S_OK);
        return static_cast<int>(count);
    }
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
};

TEST_F(FilterGuardTest, TheFilterWordsTellWhetherTheFiltersAreOff) {
    UseAmplifier();
    struct Case {
        const char* filt;
        const char* nhq2;
        std::int32_t filterOff, notch2Off;
    };
    // The words are hexadecimal: "00A2" is a filter setting, not a fault.
    const Case cases[] = {{"0002", "0110", 0, 1}, {"0010", "0000", 0, 1}, {"0000", "0121", 1, 0},
                          {"0100", "0330", 1, 1}, {"00A2", "0000", 0, 1}, {"0A00", "0000", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filt);
        Set("1", "1", c.filt);
        Set("1", "16", c.nhq2);
        Set("1", "13", "1200");
        Answers({});
        std::int32_t filterOff = 9, notch2Off = 9;
        std::vector<params::HeaParamRow> list;
        ASSERT_TRUE(tuning::ReadNotchParams(filterOff, notch2Off, list));
        EXPECT_EQ(filterOff, c.filterOff);
        EXPECT_EQ(notch2Off, c.notch2Off);
        EXPECT_TRUE(Shown().empty());
        // The list in the order FILT, NHQ1, NH1, NHQ2, NH2, with group, number and value.
        ASSERT_EQ(list.size(), 5u);
        const char* abbrevs[] = {"FILT", "NHQ1", "NH1", "NHQ2", "NH2"};
        const char* numbers[] = {"01", "14", "13", "16", "15"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(list[static_cast<std::size_t>(i)].Abbrev, abbrevs[i]);
            EXPECT_EQ(list[static_cast<std::size_t>(i)].GroupNo, "1");
            EXPECT_EQ(list[static_cast<std::size_t>(i)].ParamNo, numbers[i]);
        }
        EXPECT_EQ(text::Trim(list[0].Value), c.filt);
        EXPECT_EQ(text::Trim(list[2].Value), "1200");
        EXPECT_EQ(text::Trim(list[3].Value), c.nhq2);
    }
}

TEST_F(FilterGuardTest, SwitchingOffClearsOnlyTheLastDigit) {
    UseAmplifier();
    struct Case {
        const char *filt, *nhq2, *filtAfter, *nhq2After;
    };
    const Case cases[] = {
        {"0012", "0121", "0010", "0120"}, {"0010", "0110", "0010", "0110"}, {"00A3", "0321", "00A0", "0320"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filt);
        Set("1", "1", c.filt);
        Set("1", "16", c.nhq2);
        Set("1", "4", "0050");  // PB04: a neighbour that must stay as it is
        ASSERT_TRUE(tuning::WriteNotchParams());
        EXPECT_EQ(Value("1", "1"), c.filtAfter);
        EXPECT_EQ(Value("1", "16"), c.nhq2After);
        EXPECT_EQ(Value("1", "4"), "50");
    }
}

TEST_F(FilterGuardTest, EachFilterIsWrittenInItsOwnGroup) {
    UseAmplifier(true);
    Set("1", "1", "0012");
    Set("2", "4", "0121");  // NHQ2, as PC04
    Set("1", "4", "0050");  // PB04 shares NHQ2's number in FILT's group
    ASSERT_EQ(control->ResetCounts(), S_OK);
    ASSERT_TRUE(tuning::WriteNotchParams());
    EXPECT_EQ(Count(u"Parameter_Write2"), 2);  // one write per group
    EXPECT_EQ(Value("1", "1"), "0010");
    EXPECT_EQ(Value("2", "4"), "0120");
    EXPECT_EQ(Value("1", "4"), "50");
}

TEST_F(FilterGuardTest, OnType25TheWordsHaveThreeDigits) {
    app::AmplifierType = 25;
    std::int16_t error = -1;
    ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
    LONG ret = -1;
    ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    ASSERT_EQ(comm::OnlineComm->Open(19, 1, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    comm::SelectCurrentConnection();
    Set("1", "1", "002");
    Set("1", "16", "121");
    std::int32_t filterOff = 9, notch2Off = 9;
    std::vector<params::HeaParamRow> list;
    ASSERT_TRUE(tuning::ReadNotchParams(filterOff, notch2Off, list));
    EXPECT_EQ(filterOff, 0);
    EXPECT_EQ(notch2Off, 0);
    // The last digit goes off; the word keeps its three digits.
    ASSERT_TRUE(tuning::WriteNotchParams());
    EXPECT_EQ(Value("1", "1"), "000");
    EXPECT_EQ(Value("1", "16"), "120");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FilterGuardTest, AVerifiedWriteStopsAtTheFirstDifference) {
    UseAmplifier();
    // "2" is stored as the word "0002": it reads back different.
    ASSERT_EQ(control->ResetCounts(), S_OK);
    EXPECT_FALSE(tuning::WriteParamsVerified(1, 3, {"1", "16", "14"}, {"2", "0110", "0000"}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9607"});
    EXPECT_EQ(Count(u"Parameter_Write2"), 1);
    EXPECT_EQ(Count(u"Parameter_GetData2"), 1);  // entries 2 and 3 not read back
    EXPECT_EQ(Value("1", "16"), "0110");         // but written

    Answers({});
    EXPECT_TRUE(tuning::WriteParamsVerified(1, 2, {"1", "16"}, {"0002", "0000"}));
    EXPECT_TRUE(Shown().empty());

    // A short name that the definition file lacks: false, no message.
    std::string def = ReadText(dataDir / app::ParamDefFile);
    Replace(def, "PB16  NHQ2", "PB16  NHQX");
    std::ofstream(dataDir / app::ParamDefFile, std::ios::binary) << def;
    std::int32_t filterOff = 0, notch2Off = 0;
    std::vector<params::HeaParamRow> list;
    EXPECT_FALSE(tuning::ReadNotchParams(filterOff, notch2Off, list));
    EXPECT_FALSE(tuning::WriteNotchParams());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FilterGuardTest, TheGuardAsksAndWritesTheFiltersBack) {
    UseAmplifier();
    struct Case {
        const char* what;
        bool online;
        const char *filt, *nhq2;
        int answer;  // to "0381"; 0: not asked
        bool refuse;
        bool result;
        std::vector<std::string> shown;
        const char *filtDuring, *nhq2During;
    };
    const Case cases[] = {
        {"offline", false, "0002", "0001", 0, false, true, {}, "0002", "0001"},
        {"both off", true, "0000", "0110", 0, false, true, {}, "0000", "0110"},
        {"No", true, "0002", "0000", kNo, false, true, {"0381"}, "0002", "0000"},
        {"Yes", true, "0012", "0121", kYes, false, true, {"0381", "0384"}, "0010", "0120"},
        {"a refused write", true, "0012", "0121", kYes, true, false, {"0381", "?", "0383"}, "0012", "0121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::IsOnline = true;
        Set("1", "1", c.filt);
        Set("1", "16", c.nhq2);
        Answers({c.answer ? c.answer : 1});
        app::IsOnline = c.online;
        ASSERT_EQ(control->ResetCounts(), S_OK);
        if (c.refuse) {
            ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", kFilterRefused), S_OK);
        }
        std::vector<params::HeaParamRow> list;
        EXPECT_EQ(CheckFiltersBeforeAnalysis(list), c.result);
        std::vector<std::string> shown = Shown();
        if (c.refuse && shown.size() == 3) shown[1] = "?";  // the checker's own report of the refusal
        EXPECT_EQ(shown, c.shown);
        if (!c.online) {
            EXPECT_EQ(Count(u"Parameter_GetData2"), 0);
            continue;
        }
        // A refusal takes the program offline: online again on the same link.
        ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        EXPECT_EQ(Value("1", "1"), c.filtDuring);
        EXPECT_EQ(Value("1", "16"), c.nhq2During);
        // After the run the values read before it come back, whatever was answered.
        Answers({});
        EXPECT_TRUE(RestoreFilterParameters(list));
        EXPECT_EQ(Value("1", "1"), c.filt);
        EXPECT_EQ(Value("1", "16"), c.nhq2);
    }
    // A list that was never filled: "0039", false.
    Answers({});
    EXPECT_FALSE(RestoreFilterParameters({}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

}  // namespace
}  // namespace twr::analyzer
