// The robust compensation's computation: kvg and WL in its three modes, what reaches the math
// library, the filter constants' words, and what stops it, with machine-analyzer files written in
// the analyzer's own layout.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/kinemath_test_seam.h"
#include "app/startup.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "support/comm_fixture.h"
#include "tuning/analyzer_result.h"
#include "tuning/hgf_file.h"
#include "tuning/robust_compensation.h"

namespace twr::tuning {
namespace {

using kinemath::EntryId;

// The window's controls as plain values.
struct FakeView : RobustComputationView {
    // The default view has its gains read, so a test reaches the computation unless it turns this
    // off.
    bool gainsRead = true;
    std::string kvg = "1.0", wl = "100", rdKr = "1", path;
    std::string vg2Caption, compensatedCaption;
    // A count rather than a flag, so a test can tell one enabling from two.
    int enabled = 0;
    bool GainsRead() const override { return gainsRead; }
    std::string KvgText() const override { return kvg; }
    void SetKvgText(const std::string& t) override { kvg = t; }
    std::string WlText() const override { return wl; }
    void SetWlText(const std::string& t) override { wl = t; }
    std::string RdKrText() const override { return rdKr; }
    std::string FilePath() const override { return path; }
    void SetVg2Caption(const std::string& t) override { vg2Caption = t; }
    void SetCompensatedVg2Caption(const std::string& t) override { compensatedCaption = t; }
    void EnableResultButtons() override { ++enabled; }
};

// What the replaced entries were handed.
struct NijiCall {
    // Copies of the caller's lists, because the pointers an entry receives belong to the caller
    // and may not outlive the call.
    std::vector<double> gain, phase, freq;
    std::int32_t n = 0;
    double pg2 = 0, vg2 = 0, vic = 0, j = 0, dKm = 0, wlpf = 0;
};
// The replaced entries are free functions with no object to hold state, so what they record and
// what they answer is kept in these variables. SetUp puts them back before each test.
NijiCall lastNiji;
int nijiCalls = 0;
// Both answers carry more digits than the boxes show, so a test can tell the cut text ("2.5",
// "812") from the full value that is passed on.
double nijiKvg = 2.57, nijiWl = 812.9;
std::vector<double> filtKgv;

// Records its arguments and answers with nijiKvg and nijiWl. It copies 501 elements of each list
// whatever n says, so the caller's lists must be at least that long; a test can then look at the
// elements behind the measured points.
std::int32_t RecordingNiji(const double* gain, const double* phase, const double* freq, std::int32_t n, double pg2,
                           double vg2, double vic, double j, double dKm, double* kvg, double* wl, double wlpf) {
    ++nijiCalls;
    lastNiji = {std::vector<double>(gain, gain + 501),
                std::vector<double>(phase, phase + 501),
                std::vector<double>(freq, freq + 501),
                n,
                pg2,
                vg2,
                vic,
                j,
                dKm,
                wlpf};
    *kvg = nijiKvg;
    *wl = nijiWl;
    return 0;
}
// Refuses its input and writes nothing.
std::int32_t RefusingNiji(const double*, const double*, const double*, std::int32_t, double, double, double, double,
                          double, double* kvg, double* wl, double) {
    // Counted before refusing, so a refused call can be told from one that was never made.
    ++nijiCalls;
    (void)kvg;
    (void)wl;
    // The non-zero return is the only sign of the refusal, since kvg and WL keep whatever the
    // caller had put in them.
    return 3;
}
// Writes six different constants, 100 to 600, so that a result shows which element it came from:
// 400 can only be out[3]. The second argument is not recorded.
std::int32_t RecordingFilt(double kgv, double, double* out) {
    filtKgv.push_back(kgv);
    for (int i = 0; i < 6; ++i) out[i] = 100 * (i + 1);
    return 0;
}

// Each test starts from the same gains, decimal symbol and queued answers. The results, the
// analyzer lists and the library entries are globals, so a test that changes them relies on SetUp
// and TearDown to keep it apart from the next one.
class RobustCompensationTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        // The number texts below are written with "."; without this line they would depend on the
        // locale of the machine running the test.
        text::SetLocaleDecimalSymbol(".");
        ui.Clear();
        // Spare answers for message boxes. They do not hide an unexpected message, because the
        // tests that want none check that ui.Requests() is empty.
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        lastNiji = {};
        nijiCalls = 0;
        nijiKvg = 2.57;
        nijiWl = 812.9;
        filtKgv.clear();
        // With GD2 0 and VG2 600 the low-pass comes to 600 x 10 = 6000, the figure that several
        // tests start from.
        Gains(0, 600, 0, 30);
    }
    void TearDown() override {
        // Replaced entries stay in force until reset; left in place they would also answer the
        // test that wants the real library.
        kinemath::test::Reset();
        text::ResetDecimalSymbolState();
        CommFixture::TearDown();
    }
    // Sets the four start values the computation reads. The parameters run GD2, VG2, PG2, VIC, all
    // of type double, so a swapped pair compiles without complaint.
    static void Gains(double gd2, double vg2, double pg2, double vic) {
        auto& r = RobustResult;
        r.robust_GD2_start = gd2;
        r.robust_vg2_start = vg2;
        r.robust_PG2_start = pg2;
        r.robust_VIC_start = vic;
    }
    // A machine-analyzer file of a rigid machine (motor inertia x 10000 as given, total inertia
    // five times the motor's) of `points` points, written in the analyzer's layout; the analyzer
    // state is back at its start afterwards.
    std::string WriteMachineFile(const std::string& name, double motorInertiaX10000, long points = 400) {
        // Clears what an earlier file left in the lists, which would otherwise be written out
        // behind the new points.
        ResetAnalyzerResult();
        const double jm = motorInertiaX10000 / 10000;
        // With motor inertia 0 the total is based on 1e-4 instead, because the gain below takes
        // the logarithm of je and log10(0) is not finite. The file still carries the motor inertia
        // 0. For 1.2 the values are jm = 1.2e-4 and je = 6e-4.
        const double je = (jm == 0 ? 1e-4 : jm) * 5;
        // Each list begins with two header elements, a 1 and the point count, so point i sits in
        // element i + 2.
        for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) {
            (*v)[0] = 1;
            (*v)[1] = static_cast<double>(points);
        }
        // The points are evenly spaced on a logarithmic scale over four decades, from 10^-0.5
        // (about 0.32) to just below 10^3.5 (about 3162), times 2 pi for the angular frequency.
        // With 400 points that is 100 to a decade.
        for (long i = 0; i < points; ++i) {
            const double w =
                2 * M_PI * std::pow(10.0, -0.5 + 4.0 * static_cast<double>(i) / static_cast<double>(points));
            AnalyzerFreq[static_cast<std::size_t>(i + 2)] = w;
            // The gain in decibels of a pure inertia, 1 / (je x w), which falls by 20 dB a decade
            // with a constant phase of -90 degrees.
            AnalyzerGain[static_cast<std::size_t>(i + 2)] = -20 * std::log10(je * w);
            AnalyzerPhase[static_cast<std::size_t>(i + 2)] = -90;
        }
        // The two inertias are kept in different scales: the motor's x 10000 as given, the total
        // unscaled.
        AnalyzerMotorInertia = motorInertiaX10000;
        AnalyzerInertia = je;
        HgfSettings settings;
        settings.torqueText = "50";
        settings.strokeText = "10";
        settings.inputCode = "0";
        settings.measuredCode = "3";
        settings.unitFactorText = "3276.8";
        const std::string bytes = HgfFileBytes(settings);
        const std::string path = (tempDir / name).string();
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before anyone reads it.
        std::ofstream(path, std::ios::binary) << bytes;
        // With the lists cleared, analyzer values a test finds later must come from reading the
        // file and not from building it.
        ResetAnalyzerResult();
        return path;
    }
};

TEST_F(RobustCompensationTest, FromATypedKvgWlFollowsTheSpeedLoopGainWithinTheBoxsRange) {
    struct Case {
        double vg2, gd2;
        const char* kvg;
        const char* wl;
        double wlpf;
        const char* vg2Caption;
        const char* compensated;
    };
    // The figures follow WL = 2 sqrt 2 x VG2 x kvg / (1 + GD2), held between 50 and 5000 and cut
    // to a whole number. For VG2 600 and kvg 2.5 that is 4242.6, shown as "4242"; with GD2 9 and
    // kvg 1.0 it is 169.7, shown as "169"; VG2 2000 and kvg 10 would give 56568 and stops at 5000.
    // The low-pass is VG2 x 10 / (1 + GD2), and the compensated caption is VG2 x kvg, also cut.
    const Case cases[] = {
        {0, 0, "1.0", "50", 0, "0", "0"},                   // no speed loop gain: the slowest WL
        {0.5, 0, "1.0", "50", 5, "0.5", "0"},               // very small
        {600, 9, "1.0", "169", 600, "600", "600"},          // a heavy load: the low-pass is VG2 itself
        {600, 0, "2.5", "4242", 6000, "600", "1500"},       // no load: VG2 x 10
        {2000, 0, "10.0", "5000", 20000, "2000", "20000"},  // stiff: held at the box's highest WL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kvg) + " at VG2 " + c.vg2Caption);
        Gains(c.gd2, c.vg2, 0, 30);
        FakeView view;
        view.kvg = c.kvg;
        robust_call(1, view);
        EXPECT_EQ(view.wl, c.wl);
        EXPECT_DOUBLE_EQ(RobustResult.robust_wlpf, c.wlpf);
        EXPECT_EQ(view.vg2Caption, c.vg2Caption);
        EXPECT_EQ(view.compensatedCaption, c.compensated);
        // The stored WL has to respect the limit too, not just the text in the box.
        EXPECT_LE(RobustResult.robust_WL, kRobustWlMax);
        // The library took kvg and WL: its constants stand (a refused WL would leave them 0).
        EXPECT_NE(RobustResult.robust_K1, 0);
        // The word holds kvg in sixteenths: 2.5 x 16 = 40, which is "0028".
        EXPECT_EQ(RobustResult.robust_para_kvg, RobustHexWord(std::stod(c.kvg) * 16));
        EXPECT_EQ(view.enabled, 1);
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(RobustCompensationTest, TheFourDigitWordIsTheLow16BitsAndReadsBackSigned) {
    // A fraction goes down to the next lower integer, not towards zero: 15.9 gives 15, but -0.5
    // gives -1 and so "FFFF". Above 16 bits the high part is dropped: 70000 - 65536 = 4464, which
    // is "1170".
    const std::pair<double, const char*> words[] = {{2.5 * 16, "0028"}, {5000, "1388"}, {-1, "FFFF"},  {70000, "1170"},
                                                    {-0.5, "FFFF"},     {0, "0000"},    {15.9, "000F"}};
    for (const auto& [value, word] : words) EXPECT_EQ(RobustHexWord(value), word) << value;
    // 2 to the power of 32 raises an error instead of wrapping round to "0000".
    EXPECT_THROW(RobustHexWord(4294967296.0), vb::VbError);
    const std::pair<const char*, int> signedWords[] = {{"FFFF", -1}, {"8000", -32768}, {"7FFF", 32767}, {"0010", 16}};
    for (const auto& [word, value] : signedWords) EXPECT_EQ(RobustSignedWord(word), value) << word;
    // A character that is no hex digit, or an empty text, raises an error and is not read as 0.
    EXPECT_THROW(RobustSignedWord("12G4"), vb::VbError);
    EXPECT_THROW(RobustSignedWord(""), vb::VbError);
}

TEST_F(RobustCompensationTest, VicIsDividedByKvgAndAZeroKvgZeroesTheResultButKeepsTheVicText) {
    kinemath::test::ReplaceEntry<EntryId::filt_param>(RecordingFilt);
    Gains(0, 600, 40, 10);
    FakeView view;
    view.kvg = "3.0";
    view.wl = "800";
    robust_call(2, view);
    // 10 / 3.0 = 3.33, cut to one decimal.
    EXPECT_EQ(RobustResult.robust_para_VIC, "3.3");
    EXPECT_EQ(RobustResult.robust_para_H1, RobustHexWord(400));
    EXPECT_DOUBLE_EQ(RobustResult.robust_WL, 800);

    // The same view and results are used again, so what the second call leaves alone still shows
    // the first call's values.
    view.kvg = "0";
    robust_call(2, view);
    EXPECT_EQ(filtKgv, std::vector<double>{3.0});  // not called for kvg 0
    EXPECT_EQ(RobustResult.robust_para_VIC, "3.3");
    // The zeros replace the constants of the first call, so a kvg of 0 cannot leave an old filter
    // standing beside it.
    for (double v : {RobustResult.robust_K1, RobustResult.robust_F1, RobustResult.robust_F2, RobustResult.robust_H1,
                     RobustResult.robust_H2, RobustResult.robust_kgv, RobustResult.robust_WL})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(RobustResult.robust_para_K1, "0000");
    EXPECT_EQ(view.compensatedCaption, "0");
    EXPECT_DOUBLE_EQ(RobustResult.robust_wlpf, 6000);  // kept from the last computation
}

TEST_F(RobustCompensationTest, WithoutTheGainsNothingChangesAndNothingIsShown) {
    FakeView view;
    view.gainsRead = false;
    // The file is a good one, so in mode 0 the unread gains are what stops the computation, not
    // the path.
    view.path = WriteMachineFile("m.hgf", 1.2);
    // A value no computation here would give; it shows that none of the three modes touches the
    // results.
    RobustResult.robust_para_VIC = "7.7";
    for (int mode : {0, 1, 2}) robust_call(mode, view);
    EXPECT_EQ(view.kvg, "1.0");
    EXPECT_EQ(view.wl, "100");
    EXPECT_TRUE(view.vg2Caption.empty());
    EXPECT_EQ(RobustResult.robust_para_VIC, "7.7");
    EXPECT_EQ(RobustResult.robust_kgv, 0);
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(RobustCompensationTest, FromAFileTheOptimisationGetsTheMeasuredMachineAndTheShownKvgIsCut) {
    kinemath::test::ReplaceEntry<EntryId::NijiOptParam>(RecordingNiji);
    kinemath::test::ReplaceEntry<EntryId::filt_param>(RecordingFilt);
    // If this GD2 of 3 were used, the low-pass would come to 600 x 10 / 4 = 1500 instead of the
    // 1000 expected below.
    Gains(3, 600, 45, 20);  // GD2 is not what a file's computation uses
    FakeView view;
    view.path = WriteMachineFile("machine.hgf", 1.2, 400);
    view.rdKr = "25";
    robust_call(0, view);
    ASSERT_EQ(nijiCalls, 1);
    EXPECT_EQ(view.kvg, "2.5");
    EXPECT_EQ(view.wl, "812");
    // The filter gets the full 2.57, not the "2.5" shown in the box, and the stored results keep
    // the full values as well.
    EXPECT_EQ(filtKgv, std::vector<double>{2.57});
    EXPECT_DOUBLE_EQ(RobustResult.robust_kgv, 2.57);
    EXPECT_DOUBLE_EQ(RobustResult.robust_WL, 812.9);
    // The lists hold the file's points from element 2 on, zeros after them.
    EXPECT_EQ(lastNiji.n, 400);
    // The two header elements are left out, so element k of the list is element k + 2 of the
    // analyzer's: 0 comes from 2, and 399 from 401.
    EXPECT_DOUBLE_EQ(lastNiji.freq[0], AnalyzerFreq[2]);
    EXPECT_DOUBLE_EQ(lastNiji.gain[399], AnalyzerGain[401]);
    EXPECT_DOUBLE_EQ(lastNiji.phase[10], -90);
    // Element 400 is the first behind the 400 points and 500 the last one recorded.
    EXPECT_EQ(lastNiji.freq[400], 0);
    EXPECT_EQ(lastNiji.gain[500], 0);
    EXPECT_DOUBLE_EQ(lastNiji.pg2, 45);
    EXPECT_DOUBLE_EQ(lastNiji.vg2, 600);
    EXPECT_DOUBLE_EQ(lastNiji.vic, 20);
    EXPECT_NEAR(lastNiji.j, 1.2e-4, 1e-12);
    EXPECT_DOUBLE_EQ(lastNiji.dKm, 0.5);
    // r = 5 (total over motor inertia): VG2 x 10 / 6.
    EXPECT_NEAR(lastNiji.wlpf, 1000, 1e-6);
    EXPECT_NEAR(RobustResult.robust_wlpf, 1000, 1e-6);
    EXPECT_EQ(app::SelectedFilePath, view.path);

    // A refused optimisation writes nothing: the zero results.
    kinemath::test::ReplaceEntry<EntryId::NijiOptParam>(RefusingNiji);
    // The boxes still hold "2.5" and "812" from the first call, so the zeros below must have been
    // written by this one.
    robust_call(0, view);
    EXPECT_EQ(nijiCalls, 2);
    // The filter is not asked for constants after a refusal, so its count stays at the one earlier
    // call.
    EXPECT_EQ(filtKgv.size(), 1u);
    EXPECT_EQ(view.kvg, "0.0");
    EXPECT_EQ(view.wl, "0");
    EXPECT_EQ(RobustResult.robust_kgv, 0);
    EXPECT_EQ(RobustResult.robust_para_WL, "0000");
    EXPECT_EQ(view.compensatedCaption, "0");
}

// No entry is replaced here, so the bounds are checked instead of exact figures. A K1 other than 0
// shows that the filter accepted the pair the optimisation found.
TEST_F(RobustCompensationTest, TheRealLibraryGivesAKvgAndWlItsFilterTakes) {
    Gains(0, 200, 40, 20);
    FakeView view;
    view.path = WriteMachineFile("machine.hgf", 1.2);
    robust_call(0, view);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_GE(RobustResult.robust_kgv, 1);
    EXPECT_LE(RobustResult.robust_kgv, 10);
    EXPECT_GE(RobustResult.robust_WL, 50);
    EXPECT_NE(RobustResult.robust_K1, 0);
    // The same cut to one decimal as the box: 2.57 x 10 = 25.7, down to 25, gives 2.5. Rounding
    // would show 2.6.
    EXPECT_EQ(view.kvg, vb::Format(std::floor(RobustResult.robust_kgv * 10) / 10, "#0.0"));
}

TEST_F(RobustCompensationTest, AFileThatCannotBeTakenStopsTheComputationWithItsMessage) {
    kinemath::test::ReplaceEntry<EntryId::NijiOptParam>(RecordingNiji);
    const std::string good = WriteMachineFile("good.hgf", 1.2);
    const std::string bad = (tempDir / "bad.hgf").string();
    std::ofstream(bad, std::ios::binary) << "not a machine analyzer file\r\n";
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"", "9731"},
        {(tempDir / "missing.hgf").string(), "9732"},
        {tempDir.string(), "9732"},  // a folder
        {bad, "0131"},               // the reader's own message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The last good computation's results and displays.
        FakeView view;
        view.path = good;
        // A good computation first fills the results, so that keeping them can be told from never
        // having had them.
        robust_call(0, view);
        const RobustResultRecord before = RobustResult;
        // Drops the messages and leftover answers so far, so Shown() below holds just what the bad
        // path brings up.
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        const int calls = nijiCalls;
        view.path = c.path;
        // Overwrites the caption of the good computation; a second write of "600" would otherwise
        // look the same as none.
        view.vg2Caption = "kept";
        robust_call(0, view);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        // The stop comes before the optimisation, so the library never sees an unusable file's
        // data.
        EXPECT_EQ(nijiCalls, calls);
        EXPECT_EQ(view.kvg, "2.5");
        EXPECT_EQ(view.vg2Caption, "kept");
        EXPECT_EQ(RobustResult.robust_para_kvg, before.robust_para_kvg);
        EXPECT_EQ(RobustResult.robust_WL, before.robust_WL);
    }
}

TEST_F(RobustCompensationTest, AFileWithoutMotorInertiaEndsWithARunTimeErrorAndKeepsWhatWasAssigned) {
    kinemath::test::ReplaceEntry<EntryId::NijiOptParam>(RecordingNiji);
    FakeView view;
    // The total inertia in this file is still 5e-4. The ratio of total to motor inertia therefore
    // has a divisor of 0, which ends the computation with a run-time error.
    view.path = WriteMachineFile("nomotor.hgf", 0);
    // A leftover value that must survive, since the error comes before any new kgv is stored.
    RobustResult.robust_kgv = 1.5;
    robust_call(0, view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(nijiCalls, 0);
    EXPECT_EQ(RobustResult.robust_kgv, 1.5);
    EXPECT_EQ(view.kvg, "1.0");
}

TEST_F(RobustCompensationTest, UnderACommaLocaleTheTextsAreReadAndWrittenWithTheComma) {
    text::SetLocaleDecimalSymbol(",");
    Gains(0, 600.5, 0, 10);
    FakeView view;
    view.kvg = "2,5";
    robust_call(1, view);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_DOUBLE_EQ(RobustResult.robust_kgv, 2.5);
    EXPECT_EQ(view.wl, "4246");  // 2 sqrt 2 x 600.5 x 2.5
    EXPECT_EQ(view.vg2Caption, "600,5");
    // 10 / 2.5 = 4, written without a decimal part.
    EXPECT_EQ(RobustResult.robust_para_VIC, "4");

    view.kvg = "2.5";  // the file form is no number here
    robust_call(1, view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

}  // namespace
}  // namespace twr::tuning
