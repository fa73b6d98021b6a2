// Main of every test executable: headless Qt with the fonts of the test set-up, then GoogleTest.
#include <gtest/gtest.h>
#include <cstdlib>

#include "support/test_fonts.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    twr::test::UsePinnedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
