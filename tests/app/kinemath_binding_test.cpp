// The program's binding to the math library: where it opens the library and what a failure
// raises, the size checks of the typed calls, the test replacements, and the first open from
// several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

// The test program has an `eig` of its own in its global symbols: the binding must still reach
// the library's (it resolves on the library's handle, and the library binds its own names).
extern "C" __attribute__((visibility("default"))) std::int32_t eig(double* out, const double*) {
    if (out) out[0] = -1000.0;
    return 99;
}

namespace twr {
namespace {

using kinemath::EntryId;

struct KinemathBindingTest : test::TwrFixture {
    void TearDown() override {
        unsetenv("TWR_KINEMATH");
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
};

// The probe of the main window's load: 1 x 1 matrix [[1.0]].
std::int32_t Probe(std::vector<double>& out) {
    const std::vector<double> a = kinemath::Matrix(1, 1, std::vector<double>{1.0});
    out = {1, 1, 1.0, 0.0};
    return kinemath::eig(out, a);
}

std::int32_t ReplacedBy3(double*, const double*) { return 3; }
std::int32_t ReplacedByMinus3(double*, const double*) { return -3; }

TEST_F(KinemathBindingTest, OpensOnlyByAbsolutePathAndReportsEachFailure) {
    const std::filesystem::path text = tempDir / "libKinemath.so";
    std::ofstream(text) << "not a library\n";
    struct Case {
        const char* what;
        const char* library;  // $TWR_KINEMATH; nullptr: unset
        int error;            // VbError raised, 0: none
    };
    const std::string textPath = text.string();
    const Case cases[] = {
        {"beside the program", nullptr, 0},
        {"the real library named", TWR_KINEMATH_FILE, 0},
        {"naming no file", "/nonexistent/libKinemath.so", 53},
        {"naming a text file", textPath.c_str(), 48},
        {"a relative path counts as missing", "lib/libKinemath.so", 53},
        {"a bare name is not looked for", "libKinemath.so", 53},
        {"a library without the entry", TWR_KINEMATH_PARTIAL, 453},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kinemath::test::Reset();
        if (c.library)
            setenv("TWR_KINEMATH", c.library, 1);
        else
            unsetenv("TWR_KINEMATH");
        std::vector<double> out;
        try {
            EXPECT_EQ(Probe(out), KINEMATH_OK);
            EXPECT_EQ(out, (std::vector<double>{1, 2, 1.0, 0.0}));
            EXPECT_EQ(c.error, 0) << "no error raised";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, c.error) << e.description;
            if (c.error == 48) {
                EXPECT_NE(e.description.find("libKinemath.so"), std::string::npos) << e.description;
            }
        }
    }
}

TEST_F(KinemathBindingTest, ShortSpansAnswer8WithoutCalling) {
    const std::vector<double> a = kinemath::Matrix(2, 2, std::vector<double>{0, 1, -4, -2});
    const std::vector<double> samples(10, 1.0);
    double max = 0, min = 0, rms = 0;
    struct Case {
        const char* what;
        EntryId entry;
        std::function<std::int32_t()> call;
    };
    const Case cases[] = {
        {"eig output one Double short", EntryId::eig,
         [&] {
             std::vector<double> out(5);
             return kinemath::eig(out, a);
         }},
        {"eig input shorter than its header", EntryId::eig,
         [&] {
             std::vector<double> out(6);
             return kinemath::eig(out, std::span(a).first(5));
         }},
        {"cursor samples short of the bound", EntryId::CursorData,
         [&] { return kinemath::CursorData(samples, 0, 9, 10, max, min, rms); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kinemath::test::Reset();
        EXPECT_EQ(c.call(), KINEMATH_OUTPUT_TOO_SMALL);
        EXPECT_EQ(kinemath::test::Calls(c.entry), 0);
        EXPECT_EQ(kinemath::test::Opens(), 0);
    }
}

TEST_F(KinemathBindingTest, AReplacedEntryAnswersUntilTheReset) {
    std::vector<double> out;
    kinemath::test::ReplaceEntry<EntryId::eig>(&ReplacedBy3);
    EXPECT_EQ(Probe(out), 3);
    kinemath::test::ReplaceEntry<EntryId::eig>(&ReplacedByMinus3);
    EXPECT_EQ(Probe(out), -3);
    EXPECT_EQ(kinemath::test::Calls(EntryId::eig), 2);
    EXPECT_EQ(kinemath::test::Opens(), 0) << "a replaced entry needs no library";
    kinemath::test::Reset();
    EXPECT_EQ(Probe(out), KINEMATH_OK);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(kinemath::test::Calls(EntryId::eig), 1);
}

TEST_F(KinemathBindingTest, ThreadsMakingTheFirstCallAtOnceOpenTheLibraryOnce) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0}, succeeded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            std::vector<double> out;
            if (Probe(out) == KINEMATH_OK && out[1] == 2.0) succeeded.fetch_add(1);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(succeeded.load(), kThreads);
    EXPECT_EQ(kinemath::test::Opens(), 1);
    EXPECT_EQ(kinemath::test::Calls(EntryId::eig), kThreads);
}

TEST_F(KinemathBindingTest, LayoutHelpersWriteAndReadTheHeaders) {
    const std::vector<double> m = kinemath::Matrix(2, 3, std::vector<double>{1, 2, 3, 4, 5, 6});
    ASSERT_EQ(m.size(), kinemath::MatrixSize(2, 3));
    const auto shape = kinemath::ReadShape(m);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->rows, 2);
    EXPECT_EQ(shape->cols, 3);
    EXPECT_EQ(kinemath::MatrixAt(m, 1, 0), 4.0);
    EXPECT_EQ(kinemath::Vector(std::vector<double>{7, 8}), (std::vector<double>{1, 2, 7, 8}));
    EXPECT_EQ(kinemath::BlockArray(2, 3).size(), 9u);
    EXPECT_EQ(kinemath::BlockArray(2, 3)[2], 3.0);
    const std::vector<double> bad[] = {{0, 1}, {1.5, 1}, {1}, {std::nan(""), 1}};
    for (const std::vector<double>& b : bad) EXPECT_FALSE(kinemath::ReadShape(b)) << b[0];
}

}  // namespace
}  // namespace twr
