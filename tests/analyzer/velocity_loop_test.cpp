// The velocity-loop simulation's computation: the gain tables and the response-level rule, the
// low-pass rule, the entry checks, the calls the math library receives and its failures (through
// the binding's test seam), and the physics of the predicted loop on fixture machines whose exact
// response stands in for the analyzer's measurement (the real library).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analyzer/velocity_loop.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "app/shared_tables.h"
#include "platform/text/vb_error.h"
#include "support/comm_fixture.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {
namespace {

using kinemath::EntryId;
// Used both to build the fixture machines and to turn a crossover in Hz back into rad/s.
constexpr double kVloopPi = 3.14159265358979323846;

// The window's entries, switches, page and margins as the computation reaches them.
struct FakeView : VloopView {
    // Entry 1 is VG2, 2 is VIC and 3 is the load inertia ratio GD2. Entry 0 stays empty in these
    // tests, and the computation draws all the same.
    std::array<std::string, 4> text{"", "600", "100.0", "2.0"};
    // Switch 2 puts notch 1 into the loop and switch 4 the low-pass; both start off, so a plain
    // view computes the loop without filters.
    std::array<bool, 5> ticked{true, true, false, false, false};
    // Page 0 shows the open loop, page 1 the closed loop.
    int page = 0;
    // -1 means that no entry was selected; a refused entry puts its index here. The redraw count
    // shows whether a run got as far as drawing.
    int selected = -1, redraws = 0;
    std::array<std::string, 4> margin{};
    std::array<bool, 4> negative{};
    std::string EntryText(int e) const override { return text[static_cast<std::size_t>(e)]; }
    // The computation writes back as well as reads: a VG2 of 210.6 returns to its entry as 211.
    void SetEntryText(int e, const std::string& t) override { text[static_cast<std::size_t>(e)] = t; }
    void SelectEntry(int e) override { selected = e; }
    bool SwitchTicked(int i) const override { return ticked[static_cast<std::size_t>(i)]; }
    int Page() const override { return page; }
    void SetMargin(int i, const std::string& t, bool neg) override {
        margin[static_cast<std::size_t>(i)] = t;
        negative[static_cast<std::size_t>(i)] = neg;
    }
    void Redraw() override { ++redraws; }
};

class VelocityLoopTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        // The rows the computation reads: 6 VG2, 7 VIC, 8 GD2, 25 the response level.
        app::TuningParamTable.assign(29, app::ParamListRow{});
        // Column 2 of a row holds the minimum and column 3 the maximum, both as text.
        const auto row = [](int r, const char* min, const char* max) {
            app::TuningParamTable[static_cast<std::size_t>(r)][2] = min;
            app::TuningParamTable[static_cast<std::size_t>(r)][3] = max;
        };
        row(6, "20", "65535");
        row(7, "0.1", "1000.0");
        row(8, "0.0", "300.0");
        row(25, "1", "32");
        // The default machine is rigid with a load of twice the motor's inertia, matching the
        // ratio 2.0 in FakeView. A test that needs a resonance calls UseMachine again, which
        // replaces the whole measurement.
        UseMachine(2, 0);
    }
    void TearDown() override {
        // Replaced library entries outlive the test object, so they are put back here; otherwise a
        // fake would answer in the next test.
        kinemath::test::Reset();
        CommFixture::TearDown();
    }
    // The analyzer's response of a motor of 1e-4 kg m^2 with a load of `ratio` times its inertia:
    // rigid (resonanceHz 0) or on a spring of that resonance, lightly damped, on 500 points from
    // 1 Hz to 4500 Hz.
    static void UseMachine(double ratio, double resonanceHz) {
        constexpr int n = 500;
        const double jm = 1e-4, jl = ratio * jm;
        tuning::AnalyzerPointCount = n;
        // The two inertias are stored in different units: the motor's in 1e-4 kg m^2 and the total
        // in kg m^2. With a ratio of 2 they are 1.0 and 3e-4, the pair from which
        // DefaultLoadInertiaRatio gets 2 back.
        tuning::AnalyzerMotorInertia = jm * 10000;
        tuning::AnalyzerInertia = jm * (1 + ratio);
        // The layout the library works with: element 0 holds 1, element 1 the point count, the
        // points start at element 2 and one spare zero follows. 500 points therefore take 503
        // elements.
        for (auto* v : {&tuning::AnalyzerGain, &tuning::AnalyzerPhase, &tuning::AnalyzerFreq})
            v->assign(n + 3, 0.0), (*v)[0] = 1, (*v)[1] = n;
        for (int i = 0; i < n; ++i) {
            // Evenly spaced on a logarithmic scale: i = 0 gives 10^0 = 1 Hz and i = 499 gives 4500
            // Hz.
            const double hz = std::pow(10.0, std::log10(4500.0) * i / (n - 1));
            const std::complex<double> s(0, 2 * kVloopPi * hz);
            std::complex<double> g;
            if (resonanceHz <= 0) {
                // A rigid machine is a pure integrator from torque to speed, so its phase is -90
                // degrees at every point.
                g = 1.0 / ((jm + jl) * s);
            } else {
                // mu is the reduced inertia of motor and load against each other. The resonance
                // obeys wr^2 = k / mu, which fixes the spring constant k; c gives a damping ratio
                // of 0.02.
                const double wr = 2 * kVloopPi * resonanceHz, mu = jm * jl / (jm + jl), k = wr * wr * mu,
                             c = 2 * 0.02 * wr * mu;
                // Motor speed over torque for two masses on a spring. At low frequency it falls
                // back to the rigid form with jm + jl. The dip lies at the resonance divided by
                // sqrt(1 + ratio): for 1500 Hz and ratio 4, near 671 Hz.
                g = (jl * s * s + c * s + k) / (s * (jm * jl * s * s + (jm + jl) * (c * s + k)));
            }
            const auto at = static_cast<std::size_t>(i + 2);
            // The stored units are dB, degrees and rad/s, not Hz.
            tuning::AnalyzerGain[at] = 20 * std::log10(std::abs(g));
            tuning::AnalyzerPhase[at] = std::arg(g) * 180 / kVloopPi;
            tuning::AnalyzerFreq[at] = 2 * kVloopPi * hz;
        }
    }
    // std::stod throws on an empty text, so call this only after a run that wrote the margins.
    static double Margin(const FakeView& v, int i) { return std::stod(v.margin[static_cast<std::size_t>(i)]); }
};

TEST(VelocityLoopRules, LowPassCutOffAndMode) {
    struct Case {
        std::int16_t flag;
        double lpfFreq, vg2, gd2, w;
        std::int32_t mode;
    };
    // Without the flag the cut-off is 10 x VG2 / (1 + GD2), held within 3141 and 18000. 600 and
    // 0.5 give 4000, mode 0; 600 and 1.0 give 3000, raised to 3141, mode 1; 2000 and 0 give 20000,
    // lowered to 18000, mode 1. A result exactly on a limit keeps mode 0. With the flag set, the
    // given frequency is used even above 18000, with mode 1.
    for (const Case c : {Case{0, 0, 600, 1.0, 3141, 1}, Case{0, 0, 600, 0.5, 4000, 0}, Case{0, 0, 2000, 0, 18000, 1},
                         Case{0, 0, 5000, 9.0, 5000, 0}, Case{0, 0, 3141, 9.0, 3141, 0},
                         Case{0, 0, 18000, 9.0, 18000, 0}, Case{1, 25000, 600, 1.0, 25000, 1}}) {
        SCOPED_TRACE(c.vg2);
        VloopFilters f;
        f.lpf_flg = c.flag;
        f.lpf_freq = c.lpfFreq;
        const VloopLowPass lp = LowPassOfLoop(f, c.vg2, c.gd2);
        EXPECT_DOUBLE_EQ(lp.w, c.w);
        EXPECT_EQ(lp.mode, c.mode);
    }
}

TEST(VelocityLoopRules, EntryCheckAndDefaultRatio) {
    struct Case {
        const char* text;
        std::int16_t answer;
    };
    // The answers: 0 within the limits, both included, 1 below, 2 above, 3 for a text that is not
    // plain digits with a decimal point. A sign or an exponent already counts as 3, so -5 is not
    // reported as below the minimum.
    for (const Case c : {Case{"20", 0}, Case{"65535", 0}, Case{"19.9", 1}, Case{"65536", 2}, Case{"-5", 3},
                         Case{"1e3", 3}, Case{"", 3}, Case{"12a", 3}})
        EXPECT_EQ(DblDataChk(c.text, 20, 65535), c.answer) << c.text;
    // Total over motor inertia, less 1: 3e-4 / 1e-4 - 1 = 2.
    EXPECT_DOUBLE_EQ(DefaultLoadInertiaRatio(1.0, 3e-4), 2.0);
    EXPECT_DOUBLE_EQ(DefaultLoadInertiaRatio(1.0, 0.5e-4), 0.0);  // below 1: no negative ratio
    // A motor inertia of 0 gives ratio 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(DefaultLoadInertiaRatio(0, 3e-4), 0.0);
}

// Tables whose factors show which group and row a level and ratio reach.
VloopGainTables MarkedTables() {
    VloopGainTables t;
    // The same response value for each level, equal to the divisor of the VG2 formula, so that it
    // cancels and the table factor comes out unchanged.
    for (int level = 1; level <= 32; ++level) t.SvRespTable.push_back(2048);
    for (int j = 0; j < 128; ++j) {
        std::array<std::int32_t, 8> row{};
        // Row j and group k stay readable in the result: 6420 can only be row 64, group 0.
        for (int k = 0; k < 8; ++k) row[static_cast<std::size_t>(k)] = 100 * j + k + 20;
        t.SvGainVg2Table.push_back(row);
        // 6554 / 65536 is just over 0.1, so g becomes a tenth of the response value.
        t.SvGainVicTable.push_back(6554);
    }
    return t;
}

TEST(VelocityLoopRules, ResponseGroupsInertiaRowsAndTheRanges) {
    const VloopGainTables t = MarkedTables();
    // VG2 = 2048 x (100 j + k + 20) / 2048: the row and group read back.
    struct Case {
        std::int16_t level;
        double gd2;
        std::int32_t vg2;
    };
    // Four levels share a group: 1 and 4 reach group 0, 5 reaches group 1 and 32 reaches group 7.
    // GD2 0 reads row 0 and GD2 9 reads row 64. The wide limits keep the clamping out of these
    // results.
    for (const Case c : {Case{1, 0, 20}, Case{4, 0, 20}, Case{5, 0, 21}, Case{32, 0, 27}, Case{1, 9, 6420}})
        EXPECT_EQ(GainsOfLevel(t, c.level, c.gd2, 0, 1e9, 0, 1e9).vg2, c.vg2) << c.level << " " << c.gd2;
    // r 1000 with the VIC factor 6554: g = 100, VIC = (100000 / 800) / 10 = 12.5 ms.
    VloopGainTables r = t;
    // 1000 x 6554 / 65536 = 100.006, cut to 100.
    r.SvRespTable.assign(32, 1000);
    EXPECT_DOUBLE_EQ(GainsOfLevel(r, 1, 0, 0, 1e9, 0, 1e9).vic, 12.5);
    // Outside row 6 and 7: the limits, VG2's rounded.
    const LevelGains low = GainsOfLevel(t, 1, 0, 30.4, 1000, 20, 1000);
    // The table gives 20, below 30.4. The limit itself is taken and then rounded, so the result
    // may lie slightly outside the limit given.
    EXPECT_EQ(low.vg2, 30);
    EXPECT_DOUBLE_EQ(low.vic, 20);
    // 6420 is above 999.6, which rounds up to 1000. VIC, about 6 ms from these tables, is cut to
    // its maximum of 5 in the same call.
    EXPECT_EQ(GainsOfLevel(t, 1, 9, 20, 999.6, 0.1, 5).vg2, 1000);
    EXPECT_DOUBLE_EQ(GainsOfLevel(t, 1, 9, 20, 999.6, 0.1, 5).vic, 5);
}

TEST(VelocityLoopRules, ARunTimeErrorOfTheTablesIsRaised) {
    VloopGainTables t = MarkedTables();
    // Returns the number of the error raised, or 0 when the call went through, so that a missing
    // error fails the comparison below.
    const auto number = [&t](std::int16_t level, double gd2) {
        try {
            GainsOfLevel(t, level, gd2, 0, 1e9, 0, 1e9);
        } catch (const vb::VbError& e) {
            return e.number;
        }
        return 0;
    };
    // The response table ends at level 32.
    EXPECT_EQ(number(33, 0), vb::VbErrSubscript);
    EXPECT_EQ(number(1, 300), vb::VbErrSubscript);  // row 157 beyond a table of 128 rows
    // Only the entry of level 1 is changed, the level the next call uses. The product is 1.284e10,
    // against a 32-bit maximum of 2147483647.
    t.SvRespTable[0] = 2000000;
    EXPECT_EQ(number(1, 9), vb::VbErrOverflow);  // 2e6 x 6420 needs more than 32 bits
}

TEST_F(VelocityLoopTest, TheGeneratedTablesGiveTheLevelRule) {
    VloopGainTables t;
    ReadVloopGainTables(app::DataFolder, t);
    // Fatal, as the cases below index the table up to level 32.
    ASSERT_EQ(t.SvRespTable.size(), 32u);
    // Every ratio the GD2 parameter admits (up to 300) has its row.
    ASSERT_GE(t.SvGainVg2Table.size(), 158u);
    struct Case {
        std::int16_t level;
        double gd2;
        std::int32_t vg2;
        double vic;
    };
    // The integer form: VIC truncates g = r x 1280 / 65536 (at level 1: 6.25 -> 6, 208.3 ms).
    for (const Case c : {Case{12, 0, 117, 34.7}, Case{1, 0, 20, 208.3}, Case{32, 0, 2966, 1.3},
                         Case{12, 9.2, 1199, 34.7}, Case{1, 99, 2000, 208.3}, Case{32, 99, 65535, 1.3}}) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.gd2));
        const LevelGains g = GainsOfLevel(t, c.level, c.gd2, 20, 65535, 0.1, 1000);
        // VG2 within the rounding of the level rule wv(L) (1 + GD2), held within row 6.
        const double wv = 20 * std::pow(1.175, c.level - 1);
        // The tolerance is 1.2 % plus 1. At level 12 with GD2 9.2 the rule gives about 1202 and
        // the table 1199, well inside the allowed 15. At level 32 with GD2 99 the rule passes
        // 296000, so the upper limit of 65535 is compared instead.
        EXPECT_NEAR(g.vg2, std::min(65535.0, wv * (1 + c.gd2)), 0.012 * wv * (1 + c.gd2) + 1);
        // The line above ties the tables to the rule; this one pins the exact integer, so a
        // regenerated table that shifts by one count is noticed.
        EXPECT_EQ(g.vg2, c.vg2);
        EXPECT_DOUBLE_EQ(g.vic, c.vic);
    }
}

TEST_F(VelocityLoopTest, TableFilesRoundHalfToEvenAndAMissingFileIsRaised) {
    const std::filesystem::path dir = logDir / "tables";
    std::filesystem::create_directories(dir);
    // Each half goes to the even neighbour: 2.5 to 2, 3.5 to 4 and -0.5 to 0. The temporary stream
    // closes at the end of the statement, so the file is complete before it is read.
    std::ofstream(dir / "svresptbl.dat") << "2.5\r\n3.5\r\n-0.5\r\n";
    // The first column is the VIC factor, the other eight are the VG2 factors of the eight groups;
    // 8.5 in the last becomes 8.
    std::ofstream(dir / "svgaintbl.dat") << "1280,1,2,3,4,5,6,7,8.5\r\n";
    VloopGainTables t;
    ReadVloopGainTables(dir.string() + "/", t);
    EXPECT_EQ(t.SvRespTable, (std::vector<std::int32_t>{2, 4, 0}));
    ASSERT_EQ(t.SvGainVg2Table.size(), 1u);
    EXPECT_EQ(t.SvGainVg2Table[0][7], 8);
    EXPECT_EQ(t.SvGainVicTable[0], 1280);
    // Only the second table goes; the response table can still be read, so the error must come
    // from the gain table.
    std::filesystem::remove(dir / "svgaintbl.dat");
    VloopGainTables kept = t;
    try {
        ReadVloopGainTables(dir.string() + "/", t);
        // Not fatal, so the check after the catch block still runs.
        ADD_FAILURE() << "a missing table was read";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrFileNotFound);
    }
    EXPECT_EQ(t.SvRespTable, kept.SvRespTable);
}

// ---- what the library is handed

struct Handed {
    std::vector<std::string> calls;
    double jm = -1, vg2 = 0, lpfW = 0;
    // Starts at values that the fakes do not report in these runs, so a call that never happened
    // cannot pass for one with mode 1 or sign -1.
    std::int32_t lpfMode = -1, sign = 0;
    std::vector<double> num, den, freq;
    static Handed& Last() {
        // The fakes capture nothing, so what they receive goes into this one static object. It
        // lasts across runs and has to be emptied before each one that is checked.
        static Handed h;
        return h;
    }
};

TEST_F(VelocityLoopTest, TheCallsOfEachFilterAndPage) {
    Handed::Last() = {};
    using kinemath::test::ReplaceEntry;
    // Stands in for the open loop with a flat 0 dB and -90 degrees over the frequencies it was
    // given. Its 0 means success, as for each fake here.
    ReplaceEntry<EntryId::voloop>([](double* g, double* p, double* f, const double*, const double*, const double* fM,
                                     double vg2, double, double jm, double) -> std::int32_t {
        Handed::Last().calls.push_back("voloop");
        Handed::Last().jm = jm;
        Handed::Last().vg2 = vg2;
        // The vectors carry their length as a double in element 1.
        const long n = static_cast<long>(fM[1]);
        for (double* v : {g, p, f}) v[0] = 1, v[1] = static_cast<double>(n);
        for (long i = 0; i < n; ++i) g[i + 2] = 0, p[i + 2] = -90, f[i + 2] = fM[i + 2];
        return 0;
    });
    ReplaceEntry<EntryId::filNH>([](double* num, double* den, double, std::int32_t, std::int32_t, double) {
        Handed::Last().calls.push_back("filNH");
        // Numerator and denominator are the same three coefficients 1, 0, 0, so the notch passes
        // everything unchanged; the low-pass fake does the same with two.
        for (double* v : {num, den}) v[0] = 1, v[1] = 3, v[2] = 1, v[3] = 0, v[4] = 0;
        return std::int32_t{0};
    });
    ReplaceEntry<EntryId::filLPF>([](double* num, double* den, double w, double, double, double, std::int32_t mode) {
        Handed::Last().calls.push_back("filLPF");
        Handed::Last().lpfW = w;
        Handed::Last().lpfMode = mode;
        for (double* v : {num, den}) v[0] = 1, v[1] = 2, v[2] = 1, v[3] = 0;
        return std::int32_t{0};
    });
    ReplaceEntry<EntryId::dbode2>([](double* out, const double* num, const double* den, const double* f, double) {
        Handed::Last().calls.push_back("dbode2");
        // A copy of the header and the coefficients, since the pointers belong to the caller. The
        // length is rows times columns plus the two header elements. A later call overwrites it,
        // so after a run it shows the last transfer function handed over.
        Handed::Last().num.assign(num, num + 2 + static_cast<long>(num[0] * num[1]));
        Handed::Last().den.assign(den, den + 2 + static_cast<long>(den[0] * den[1]));
        Handed::Last().freq.assign(f, f + 2 + static_cast<long>(f[1]));
        const long n = static_cast<long>(f[1]);
        out[0] = 3, out[1] = static_cast<double>(n);
        // Three blocks of n values follow one another: gain, phase and frequency. The first two
        // are 0; with n = 500 the frequencies begin at i = 1000, which takes f[2].
        for (long i = 0; i < 3 * n; ++i) out[i + 2] = i >= 2 * n ? f[i - 2 * n + 2] : 0;
        // The spare element after the 3n values is written too, so the caller's buffer must hold
        // 3n + 3 elements.
        out[3 * n + 2] = 0;
        return std::int32_t{0};
    });
    ReplaceEntry<EntryId::FreqRespFBSynthesis>([](double* g, double* p, double* f, const double* g1, const double* p1,
                                                  const double* f1, const double*, const double*, const double*,
                                                  std::int32_t sign) {
        Handed::Last().calls.push_back("FB");
        Handed::Last().sign = sign;
        const long n = static_cast<long>(g1[1]);
        // Passes the first response through with its header, n + 2 elements in each vector.
        std::copy(g1, g1 + n + 2, g);
        std::copy(p1, p1 + n + 2, p);
        std::copy(f1, f1 + n + 2, f);
        return std::int32_t{0};
    });
    tuning::AnalyzerMotorInertia = 0;
    FakeView v;
    v.text[1] = "210.6";
    // No filter: the unit transfer function over voloop's frequency vector; Jm 0 passed as is.
    ASSERT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Drawn);
    EXPECT_EQ(Handed::Last().calls, (std::vector<std::string>{"voloop", "dbode2"}));
    // One row, one column, coefficient 1: the unit transfer function in the library's layout.
    EXPECT_EQ(Handed::Last().num, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(Handed::Last().den, (std::vector<double>{1, 1, 1}));
    // The 500 points with their header; the spare last element of the measurement is not part of
    // the vector's stated length.
    EXPECT_EQ(Handed::Last().freq, std::vector<double>(tuning::AnalyzerFreq.begin(), tuning::AnalyzerFreq.end() - 1));
    EXPECT_DOUBLE_EQ(Handed::Last().jm, 0);
    // The library gets the value as typed; the rounding to 211 shows only in the entry.
    EXPECT_DOUBLE_EQ(Handed::Last().vg2, 210.6);
    EXPECT_EQ(v.text[1], "211");
    EXPECT_EQ(v.redraws, 1);
    EXPECT_EQ(tuning::VloopRespGain.size(), 503u);
    // Notch 1 and the low-pass (cut-off from VG2 600 and GD2 1.0: 3141, mode 1), closed loop.
    Handed::Last() = {};
    // conv and copy are not replaced and have already been counted in the first run, so only the
    // difference belongs to the run below.
    const int conv = kinemath::test::Calls(EntryId::conv), copy = kinemath::test::Calls(EntryId::copy);
    // Set again in full because the first run changed the VG2 entry to 211.
    v.text = {"", "600", "100.0", "1.0"};
    v.ticked = {true, true, true, false, true};
    v.page = 1;
    // Emptied so that a margin found afterwards must come from this run.
    v.margin = {};
    ASSERT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Drawn);
    // The first dbode2 evaluates the filters, the second the delay that is placed in the feedback
    // path.
    EXPECT_EQ(Handed::Last().calls, (std::vector<std::string>{"voloop", "filNH", "filLPF", "dbode2", "dbode2", "FB"}));
    // Each of the two filters multiplies one numerator and one denominator into the chain.
    EXPECT_EQ(kinemath::test::Calls(EntryId::conv) - conv, 4);
    // The kept open loop needs three copies: gain, phase and frequency.
    EXPECT_EQ(kinemath::test::Calls(EntryId::copy) - copy, 4 + 3);  // two per filter, the open loop kept
    EXPECT_DOUBLE_EQ(Handed::Last().lpfW, 3141);
    EXPECT_EQ(Handed::Last().lpfMode, 1);
    // The delay of one period, fed back negatively; the margins still written.
    EXPECT_EQ(Handed::Last().num, (std::vector<double>{1, 2, 0, 1}));
    EXPECT_EQ(Handed::Last().den, (std::vector<double>{1, 2, 1, 0}));
    EXPECT_EQ(Handed::Last().sign, -1);
    EXPECT_NE(v.margin[0], "");
}

TEST_F(VelocityLoopTest, EmptyRefusedEntriesAndLibraryFailuresDrawNothing) {
    FakeView v;
    v.text[2] = "";
    EXPECT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Stopped);
    // An empty entry stops the run before any library call, and without selecting a wrong entry.
    EXPECT_EQ(kinemath::test::Calls(EntryId::voloop), 0);
    v.text[2] = "100.0";
    v.text[1] = "19";
    // 19 is below row 6's minimum of 20: the entry is selected for correction and "0014" is shown.
    EXPECT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::EntryRefused);
    EXPECT_EQ(v.selected, 1);
    EXPECT_EQ(Shown().back(), "0014");
    // With the low-pass on, the ratio is checked too.
    v.text[1] = "600";
    // One above row 8's maximum of 300.
    v.text[3] = "301";
    v.ticked[4] = true;
    EXPECT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::EntryRefused);
    EXPECT_EQ(v.selected, 3);
    v.text[3] = "2.0";
    ASSERT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Drawn);
    // Taken from a run that drew, so the failures below have real margins to leave untouched.
    const auto margins = v.margin;
    // A status other than 0 anywhere: "9745" with it, the arrays cleared, the margins kept.
    const auto failsWith = [&](auto replace, const char* status) {
        SCOPED_TRACE(status);
        // Removes the fake of the previous case first. Otherwise voloop would still fail with 3
        // and filLPF would never be reached.
        kinemath::test::Reset();
        replace();
        const int redraws = v.redraws;
        EXPECT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::LibraryFailed);
        EXPECT_EQ(Shown().back(), "9745");
        EXPECT_EQ(Detail(ui.Requests().size() - 1, "9745"), status);
        EXPECT_EQ(v.redraws, redraws);
        EXPECT_EQ(v.margin, margins);
        // Element 0 is read after the failure, so a cleared array must still have at least one
        // element.
        EXPECT_EQ(tuning::VloopRespGain[0], 0);
    };
    failsWith(
        [] {
            kinemath::test::ReplaceEntry<EntryId::voloop>([](double*, double*, double*, const double*, const double*,
                                                             const double*, double, double, double,
                                                             double) { return std::int32_t{3}; });
        },
        "3");
    // Reached only because switch 4 was turned on above and is still set.
    failsWith(
        [] {
            kinemath::test::ReplaceEntry<EntryId::filLPF>(
                [](double*, double*, double, double, double, double, std::int32_t) { return std::int32_t{7}; });
        },
        "7");
}

// ---- the physics, with the real library

TEST_F(VelocityLoopTest, TheOpenLoopCrossesOverAtTheGainOverTheTotalInertia) {
    FakeView v;
    ASSERT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Drawn);
    // VG2 600 on a rigid load of ratio 2: 200 rad/s.
    const double crossover = Margin(v, 0) * 2 * kVloopPi;
    // 600 / (1 + 2) = 200. The allowance of 10 leaves room for the integral part, the spacing of
    // the points and the rounding of the displayed text.
    EXPECT_NEAR(crossover, 200, 10);
    EXPECT_GT(Margin(v, 1), 30);
    v.text[1] = "1200";
    ASSERT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Drawn);
    // Twice the gain on a pure inertia crosses over at about twice the frequency; 1.7 leaves room
    // for the effects of the sampling.
    EXPECT_GT(Margin(v, 0) * 2 * kVloopPi, crossover * 1.7);
    // The closed loop is near 0 dB at low frequency.
    v.page = 1;
    ASSERT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Drawn);
    // Element 2 is the first point, at 1 Hz, far below the crossover.
    EXPECT_NEAR(tuning::VloopRespGain[2], 0, 0.5);
}

TEST_F(VelocityLoopTest, ANotchOnTheResonanceTakesThePeakOutOfTheLoop) {
    // The ratio 4 must agree with the 4.0 typed into the view below, and 1500 Hz with the notch
    // frequency.
    UseMachine(4, 1500);
    // The open loop's highest gain above 1 kHz (the resonance) and the margins shown.
    const auto peak = [] {
        double top = -1e9;
        // Starts after the two header elements and stops before the spare last one, neither of
        // which is a point.
        for (std::size_t i = 2; i < tuning::VloopRespFreq.size() - 1; ++i)
            if (tuning::VloopRespFreq[i] > 2 * kVloopPi * 1000) top = std::max(top, tuning::VloopRespGain[i]);
        return top;
    };
    FakeView v;
    v.text = {"", "2500", "20.0", "4.0"};
    ASSERT_EQ(ComputeVelocityLoop(v, {}), VloopOutcome::Drawn);
    // Must be taken before the second run, which overwrites the shared response arrays that peak
    // reads.
    const double without = peak();
    const auto margins = v.margin;
    EXPECT_GT(without, 0);  // the resonance reaches above 0 dB
    VloopFilters f;
    f.fil1_freq = 1500;
    f.fil1_a1 = 2;
    f.fil1_a2 = 0;
    // The filter's values arrive through f, but this switch is what puts it into the loop.
    v.ticked[2] = true;
    ASSERT_EQ(ComputeVelocityLoop(v, f), VloopOutcome::Drawn);
    // At least 10 dB lower, a third of the amplitude.
    EXPECT_LT(peak(), without - 10);
    EXPECT_NE(v.margin, margins);
}

}  // namespace
}  // namespace twr::analyzer
