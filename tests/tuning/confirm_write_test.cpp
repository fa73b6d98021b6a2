// The confirmed write of the filter tuning windows against the simulated type-20 amplifier: the
// question, the parameters that read back different, and the closing notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "comm/param_io.h"
#include "platform/com/com.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"
#include "tuning/confirm_write.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {
namespace {

class ConfirmWriteTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ResetCounts(), S_OK);
    }
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    static std::string Value(const char* group, const char* number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return text::Trim(value);
    }
    int Writes() {
        LONG count = 0;
        EXPECT_EQ(control->GetCallCount(u"Parameter_Write2", &count), S_OK);
        return static_cast<int>(count);
    }
};

TEST_F(ConfirmWriteTest, AsksWritesAndNamesWhatReadsBackDifferent) {
    struct Case {
        const char* what;
        int answer;  // to "0259"
        bool pending;
        std::vector<std::string> values;  // for PB01, PB16
        bool result;
        std::vector<std::string> shown;
        int writes;
    };
    // "2" is stored as the word "0002", "110" as "0110": both read back different.
    const Case cases[] = {
        {"Cancel", 2, false, {"0002", "0110"}, false, {"0259"}, 0},
        {"all as written", 1, false, {"0002", "0110"}, true, {"0259", "0072"}, 1},
        {"two differ", 1, false, {"2", "110"}, true, {"0259", "0061", "0072"}, 1},
        {"a notice pending", 1, true, {"0003", "0000"}, true, {"0259", "0090"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(control->ResetCounts(), S_OK);
        Answers({c.answer});
        PendingChangeNotice = c.pending;
        EXPECT_EQ(ConfirmWriteParams("1", {"1", "16"}, c.values), c.result);
        EXPECT_EQ(test::ShownMessages(ui, dataDir), c.shown);
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_FALSE(PendingChangeNotice && c.answer == 1);
        if (c.shown.size() == 3) {
            const std::string& detail = ui.Requests()[1].text;
            EXPECT_EQ(detail.substr(detail.size() - 10), ":PB01:PB16") << detail;
        }
    }
    EXPECT_EQ(Value("1", "1"), "0003");
    EXPECT_EQ(Value("1", "16"), "0000");
}

}  // namespace
}  // namespace twr::tuning
