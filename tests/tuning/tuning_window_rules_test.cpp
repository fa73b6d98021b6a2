// The tuning windows' decisions without a window: the rows the control-mode digit disables, the
// window a read's tuning mode asks for, the VIC spinner's correction, the next mode text of the
// auto window's mode button and the level picture's name.
#include <gtest/gtest.h>

#include "tuning/tuning_window_rules.h"

namespace twr::tuning {
namespace {

TEST(TuningWindowRulesTest, TheControlModeDigitAndTheTypeDisableTheirRows) {
    for (std::int16_t digit = -1; digit <= 7; ++digit) {
        const ManualRowsDisabled d = ManualWindowDisabledRows(digit);
        EXPECT_EQ(d.pg2, digit == 2 || digit == 3) << digit;
        EXPECT_EQ(d.all, digit == 4) << digit;
    }
    for (std::int16_t type : {10, 11, 12, 20, 21, 22, 23, 24, 25}) {
        const bool listed = type == 10 || type == 12 || type == 20 || type == 25;
        EXPECT_EQ(AutoWindowSectionsDisabled(type, 4), listed) << type;
        EXPECT_FALSE(AutoWindowSectionsDisabled(type, 3)) << type;
    }
}

TEST(TuningWindowRulesTest, AReadsModeKeepsReplacesOrClosesTheWindow) {
    const TuningModeCodeSet newer{1, 2, 3, 3, 0};  // types 20 to 25
    const TuningModeCodeSet older{1, 3, 4, 2, 0};  // types 11 and 13
    struct Case {
        const TuningModeCodeSet* codes;
        std::int16_t mode;
        ModeAction manual, automatic;
    };
    const Case cases[] = {
        {&newer, 1, ModeAction::Reopen, ModeAction::Stay}, {&newer, 2, ModeAction::Reopen, ModeAction::Stay},
        {&newer, 3, ModeAction::Stay, ModeAction::Reopen}, {&newer, 0, ModeAction::NoWindow, ModeAction::NoWindow},
        {&newer, 4, ModeAction::Stay, ModeAction::Stay},   {&newer, -1, ModeAction::Stay, ModeAction::Stay},
        {&older, 2, ModeAction::Stay, ModeAction::Reopen},  // the second manual code
        {&older, 3, ModeAction::Reopen, ModeAction::Stay},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ManualWindowModeAction(c.mode, *c.codes), c.manual) << c.mode;
        EXPECT_EQ(AutoWindowModeAction(c.mode, *c.codes), c.automatic) << c.mode;
    }
    EXPECT_EQ(ModeDigitAt("0012", 4), 2);
    EXPECT_EQ(ModeDigitAt("001", 3), 1);
    EXPECT_EQ(ModeDigitAt("001", 4), -1);
    EXPECT_EQ(ModeDigitAt("00A1", 3), -1);
}

TEST(TuningWindowRulesTest, TheVicSpinnerStepsAcrossOneWithTheMinimum) {
    struct Case {
        double shown, last, minimum, expected;
    };
    const Case cases[] = {
        {0, 1.0, 0.1, 0.9},   // down from 1.0: the spinner shows 0
        {1, 0.5, 0.1, 0.6},   // up from 0.5: the spinner shows 1
        {0, 0.1, 0.1, 0.1},   // at the minimum, down: kept
        {4, 5.0, 0.1, 4.0},   // above one: the spinner's step stands
        {0, 0.05, 0.1, 0.1},  // below the minimum: the minimum
        {6, 5.0, 1.0, 6.0},   // a minimum of one: plain steps
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VicStepValue(c.shown, c.last, c.minimum), c.expected, 1e-9)
            << c.shown << " " << c.last << " " << c.minimum;
}

TEST(TuningWindowRulesTest, TheModeButtonSwitchesTheDigitAndKeepsTheRest) {
    const TuningModeCodeSet codes{1, 2, 3, 3, 0};
    struct Case {
        const char* text;
        std::int16_t position;
        const char* expected;
        std::int16_t code;
    };
    const Case cases[] = {
        {"0012", 4, "0011", 1}, {"0011", 4, "0012", 2}, {"001", 3, "002", 2},
        {"0102", 2, "0202", 2}, {"0201", 2, "0101", 1},  // the digit at position 2, the tail kept
    };
    for (const Case& c : cases) {
        std::int16_t code = -1;
        EXPECT_EQ(NextAutoModeText(c.text, c.position, codes, code), c.expected) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
}

TEST(TuningWindowRulesTest, TheLevelPictureByTypeAndLevel) {
    EXPECT_EQ(LevelPictureName(20, 7), "12m07.bmp");
    EXPECT_EQ(LevelPictureName(24, 32), "12m32.bmp");
    EXPECT_EQ(LevelPictureName(25, 16), "13m16.bmp");
    EXPECT_EQ(LevelPictureName(25, 0), "13m00.bmp");
}

TEST(TuningWindowRules, TheHighestResponseLevelFollowsTheType) {
    for (auto [type, level] :
         {std::pair<std::int16_t, std::int16_t>{15, 15}, {19, 15}, {20, 32}, {24, 32}, {25, 16}, {26, 32}})
        EXPECT_EQ(MaxResponseLevel(type), level) << type;
}

}  // namespace
}  // namespace twr::tuning
