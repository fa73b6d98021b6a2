// The span of the record that goes to the FFT window: where it starts and ends, how many samples
// (the largest power of two), what is copied, and what a refused hand-off leaves.
#include <gtest/gtest.h>

#include "graph/fft_handoff.h"
#include "graph/graph_state.h"

namespace twr::graph {
namespace {

// A record of `count` samples; CH1 sample n is n, CH2 sample n is -n - 0.5.
FftVectors Record(int count) {
    FftVectors v;
    for (std::size_t ch = 0; ch < 2; ++ch) {
        v[ch] = {1.0, static_cast<double>(count)};
        for (int n = 0; n < count; ++n) v[ch].push_back(ch == 0 ? n : -n - 0.5);
    }
    return v;
}

class FftHandoffTest : public testing::Test {
protected:
    void SetUp() override { ResetGraphState(); }
    void TearDown() override { ResetGraphState(); }
};

TEST_F(FftHandoffTest, SpanIsTheLargestPowerOfTwoFromTheLeftEdge) {
    struct Case {
        int records;  // samples in the record
        double period, startMs, endMs;
        std::int32_t first, count;
    };
    const Case cases[] = {
        {1000, 1.0, 0, 0, 0, 1},                   // one sample
        {1000, 1.0, 0, 2, 0, 2},                   // three samples
        {1000, 1.0, 10, 13, 10, 4},                // four
        {1000, 1.0, 10, 16, 10, 4},                // seven
        {1000, 1.0, 0, 511, 0, 512},               // exactly 2^9
        {1000, 1.0, 0, 512, 0, 512},               // one above
        {1000, 0.5, 100, 150, 200, 64},            // 101 samples from sample 200
        {1024, 500.0 / 1024, 250, 500, 512, 512},  // a graph file's period: whole indexes stay whole
        // Scrolled past the end: the span ends at the last sample.
        {1000, 1.0, 900, 1400, 900, 64},
        {1000, 1.0, 996, 2000, 996, 4},
        {1000, 1.0, 998, 2000, 998, 2},
        {1000, 1.0, 1000, 1500, 0, 0},  // wholly beyond the record
        {60000, 1.0, 0, 60000, 0, 32768},
        // No sample index without a period: a one-sample record, equal first time stamps.
        {1, 0.0, 0, 100, 0, 0},
        {1000, -1.0, 0, 100, 0, 0},
        {0, 1.0, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " " << c.period << " " << c.startMs << "-" << c.endMs);
        const FftSpan span = SelectFftSpan(Record(c.records), c.period, c.startMs, c.endMs);
        EXPECT_EQ(span.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(span.first, c.first);
        }
    }
}

TEST_F(FftHandoffTest, CopiesTheSpanOfBothChannelsWithThePeriod) {
    const FftVectors source = Record(1000);
    const FftSpan span = SelectFftSpan(source, 0.5, 100, 150);
    ASSERT_TRUE(HandSpanToFft(source, 0.5, span));
    for (std::size_t ch = 0; ch < 2; ++ch) {
        ASSERT_EQ(FftInput[ch].size(), 66u);
        EXPECT_EQ(FftInput[ch][0], 1.0);
        EXPECT_EQ(FftInput[ch][1], 64.0);
    }
    // The first copied value is the span's first sample, the last its 64th.
    EXPECT_EQ(FftInput[0][2], 200.0);
    EXPECT_EQ(FftInput[1][2], -200.5);
    EXPECT_EQ(FftInput[0][65], 263.0);
    EXPECT_EQ(FftPeriod, 0.5);
}

TEST_F(FftHandoffTest, AStatedCountBeyondTheArraysIsLimitedToThem) {
    FftVectors source = Record(100);
    source[0][1] = 5000;       // the header claims more than CH1 holds
    source[1].resize(2 + 50);  // and CH2 holds less
    const FftSpan span = SelectFftSpan(source, 1.0, 0, 1000);
    EXPECT_EQ(span.count, 32);
    EXPECT_TRUE(HandSpanToFft(source, 1.0, span));
    EXPECT_EQ(FftInput[1][2 + 31], -31.5);
}

TEST_F(FftHandoffTest, ASpanOutsideTheRecordChangesNothing) {
    const FftVectors source = Record(100);
    ASSERT_TRUE(HandSpanToFft(source, 2.0, {0, 8}));
    const FftVectors before = FftInput;
    for (const FftSpan bad : {FftSpan{96, 8}, FftSpan{-1, 4}, FftSpan{0, 0}}) {
        EXPECT_FALSE(HandSpanToFft(source, 3.0, bad)) << bad.first << " " << bad.count;
        EXPECT_EQ(FftInput, before);
        EXPECT_EQ(FftPeriod, 2.0);
    }
}

}  // namespace
}  // namespace twr::graph
