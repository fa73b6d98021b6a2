// The check that refuses the machine analyzer or a robust-compensation window while a loaded
// window excludes it.
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "support/window_fixture.h"
#include "tuning/gui/window_guards.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {
namespace {

// A loaded window of a given name; the robust-compensation window has its first mode option.
class Plain final : public forms::Form {
public:
    explicit Plain(const std::string& name) : Form(name, forms::FormKind::MdiChild) {
        if (name == "robust_frm") option = std::make_unique<forms::OptionButton>(*this, "Option1", 0);
    }
    std::unique_ptr<forms::OptionButton> option;
};

class WindowGuardsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ResetTuningState();
        for (const char* name : {"macana_frm", "robust_frm", "graphRobust_frm"})
            forms::RegisterFormType(name, [name] { return std::make_unique<Plain>(name); });
    }
    void TearDown() override {
        ResetTuningState();
        WindowFixture::TearDown();
    }
    static Plain* Open(const std::string& name) {
        auto* form = dynamic_cast<Plain*>(forms::FormInstance(name));
        form->Show();
        return form;
    }
    // The result and the messages shown of one check.
    std::pair<std::int16_t, std::vector<std::string>> Check(std::int16_t kind) {
        ui.Clear();
        ui.PushButton(1);
        const std::int16_t result = ChkAnalyzerWindowBusy(kind);
        return {result, Shown()};
    }
    using Outcome = std::pair<std::int16_t, std::vector<std::string>>;
};

TEST_F(WindowGuardsTest, TheAnalyzerExcludesTheRobustModeChangeAndTheRobustWindowInMode0) {
    for (std::int16_t kind : {1, 2, 3, 4}) EXPECT_EQ(Check(kind), (Outcome{-1, {}})) << kind;
    Open("macana_frm");
    EXPECT_EQ(Check(1), (Outcome{0, {"0335"}}));
    // The robust window opens in a mode other than 0 while the analyzer is open.
    RobustSavedState.Mode = 1;
    EXPECT_EQ(Check(2), (Outcome{-1, {}}));
    RobustSavedState.Mode = 0;
    EXPECT_EQ(Check(2), (Outcome{0, {"0335"}}));
    EXPECT_EQ(Check(3), (Outcome{-1, {}}));
    EXPECT_EQ(Check(4), (Outcome{-1, {}}));
}

TEST_F(WindowGuardsTest, TheRobustWindowsExcludeTheAnalyzer) {
    Plain* robust = Open("robust_frm");
    EXPECT_EQ(Check(3), (Outcome{-1, {}}));
    robust->option->SetValue(true);
    EXPECT_EQ(Check(3), (Outcome{0, {"0336"}}));
    EXPECT_EQ(Check(1), (Outcome{-1, {}}));
    robust->option->SetValue(false);
    // The graph refuses whatever the robust window's option.
    Open("graphRobust_frm");
    EXPECT_EQ(Check(3), (Outcome{0, {"0336"}}));
    forms::FormInstance("robust_frm")->Unload();
    EXPECT_EQ(Check(3), (Outcome{0, {"0336"}}));
}

}  // namespace
}  // namespace twr::tuning
