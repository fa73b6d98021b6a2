// The robust compensation's wrappers: spans shorter than the entries read or write answer 8
// without a call; otherwise the entry's status and outputs come through as it gives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

using kinemath::EntryId;

struct KinemathRobustBindingTest : test::TwrFixture {
    void TearDown() override {
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
};

std::int32_t NoTargetMet(const double*, const double*, const double*, std::int32_t, double, double, double, double,
                         double, double* kvg, double* wl, double) {
    *kvg = 1.0;
    *wl = 400.0;
    return KINEMATH_TARGETS_UNMET;
}

TEST_F(KinemathRobustBindingTest, ShortSpansAnswer8WithoutCalling) {
    const std::vector<double> full(10, 1.0), shorter(9, 1.0);
    double kvg = -1, wl = -1;
    std::vector<double> five(5);
    EXPECT_EQ(kinemath::NijiOptParam(full, shorter, full, 10, 40, 600, 20, 1e-4, 0.02, kvg, wl, 2000),
              KINEMATH_OUTPUT_TOO_SMALL);
    EXPECT_EQ(kinemath::NijiOptParam(full, full, shorter, 10, 40, 600, 20, 1e-4, 0.02, kvg, wl, 2000),
              KINEMATH_OUTPUT_TOO_SMALL);
    EXPECT_EQ(kinemath::filt_param(2.5, 1000, five), KINEMATH_OUTPUT_TOO_SMALL);
    EXPECT_EQ(kinemath::test::Calls(EntryId::NijiOptParam), 0);
    EXPECT_EQ(kinemath::test::Calls(EntryId::filt_param), 0);
    EXPECT_EQ(kinemath::test::Opens(), 0);
    EXPECT_EQ(kvg, -1);
    EXPECT_EQ(wl, -1);
}

TEST_F(KinemathRobustBindingTest, StatusesAndResultsComeThrough) {
    const std::vector<double> points(10, 1.0);
    double kvg = -1, wl = -1;
    // The library's own refusal: a count beyond what the entry takes.
    EXPECT_EQ(kinemath::NijiOptParam(points, points, points, 501, 40, 600, 20, 1e-4, 0.02, kvg, wl, 2000),
              KINEMATH_OUT_OF_RANGE);
    EXPECT_EQ(kvg, -1);
    std::vector<double> out(6, -1);
    EXPECT_EQ(kinemath::filt_param(2.5, 1000, out), KINEMATH_OK);
    EXPECT_EQ(out[0], 3277.0);
    EXPECT_EQ(out[3], 8192.0 - 3277.0);
    EXPECT_EQ(kinemath::filt_param(2.5, 1000, {}), KINEMATH_BAD_ARRAY);
    kinemath::test::ReplaceEntry<EntryId::NijiOptParam>(&NoTargetMet);
    EXPECT_EQ(kinemath::NijiOptParam(points, points, points, 10, 40, 600, 20, 1e-4, 0.02, kvg, wl, 2000),
              KINEMATH_TARGETS_UNMET);
    EXPECT_EQ(kvg, 1.0);
    EXPECT_EQ(wl, 400.0);
}

}  // namespace
}  // namespace twr
