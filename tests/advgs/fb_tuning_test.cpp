// The F/B tuning driver and its steps: what reaches the math library (a recording stand-in for each
// entry, which also touches the last element of every array at the size the caller must pass, so
// the sanitizer catches a short one), what comes back into the record, the machines and the loop
// responses, and each refusal; then the physics on the real library with the two-mass machine.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "advgs/engine/fb_tuning.h"
#include "fb_machine_fixture.h"
#include "platform/forms/scripted_ui.h"
#include "platform/vbrt/vb_number.h"

namespace twr::test {
namespace fb_tuning_test {

using kinemath::EntryId;

constexpr double kKeep = std::numeric_limits<double>::quiet_NaN();

// What the stand-ins saw and how they answer; put back by each case's SetUp.
struct FbFakeLog {
    int positions = 2;  // the size of the arrays the case expects
    // Elements the four model arrays must hold at the call, however small the model in them is,
    // because the identification writes its result into the same arrays.
    std::size_t modelA = 22503, modelB = 153, modelC = 153, modelD = 4;

    int identifyCalls = 0, bodeCalls = 0, tuneCalls = 0, loopCalls = 0;
    std::int32_t identifyStatus = 0, bodeStatus = 0, tuneStatus = 0, loopStatus = 0;
    // One entry is added per call, so these lists also show the order in which the positions were
    // handled and how often.
    std::vector<double> identifyJe, identifyWmaxIn, identifyTs, identifyFirstA;
    std::vector<std::int32_t> identifyN;
    std::vector<double> bodeModelTags, bodeTs;

    std::vector<double> tuneIn, tuneInertias, tuneFreq, tuneGain;
    // Mode and reserved start at -1, because the expected value is 0 and a call that never
    // happened must not look like a correct one.
    double tuneGm = 0, tunePm = 0, tuneJm = 0;
    std::int32_t tunePositions = 0, tuneMode = -1, tuneReserved = -1;
    std::array<double, 15> tuneOut{};  // kKeep: the item comes back as it went in

    std::vector<double> loopTuning, loopFreq, loopGain;
    double loopJm = 0, loopTv = 0, loopTp = 0;
    std::int32_t loopPositions = 0;
    // Differs from the 500 points of the first two curve sets, so code that assumes one length for
    // all four is caught.
    long loopPoints34 = 250;  // points of the position-loop curves the stand-in returns
};
// Global because the replaced entries are plain functions and cannot reach the fixture. Fresh has
// to reset it, or counts from an earlier case would add up.
FbFakeLog fbLog;

// Reads and rewrites the last element, which leaves the contents as they were. The size must be at
// least 1. Pointers to const go to the overload below, which only reads.
void FbTouch(double* p, std::size_t size) { p[size - 1] = p[size - 1]; }
void FbTouch(const double* p, std::size_t size) {
    // The volatile target keeps the compiler from dropping a read whose result is not used, so the
    // access really takes place.
    volatile double v = p[size - 1];
    (void)v;
}

// Stands in for the identification. Model arrays begin with three elements' worth of layout seen
// here as two sizes and then the values, so A[2] is the first value; it serves as a tag telling
// which model was passed in and which came out.
std::int32_t FbFakeIdentify(double* A, double* B, double* C, double* D, double* je, double* wmax, const double* tm,
                            const double* wr, double ts, const double* gain, const double* phase, const double* freq,
                            std::int32_t n) {
    ++fbLog.identifyCalls;
    FbTouch(A, fbLog.modelA);
    FbTouch(B, fbLog.modelB);
    FbTouch(C, fbLog.modelC);
    FbTouch(D, fbLog.modelD);
    FbTouch(tm, 1026);
    FbTouch(wr, 1026);
    for (const double* v : {gain, phase, freq}) FbTouch(v, 502);
    fbLog.identifyJe.push_back(*je);
    fbLog.identifyWmaxIn.push_back(*wmax);
    fbLog.identifyTs.push_back(ts);
    fbLog.identifyN.push_back(n);
    // Taken before the tag is overwritten below, so it tells which model the caller handed in, the
    // stale working one (900 + k) or the saved one (500 + k).
    fbLog.identifyFirstA.push_back(A[2]);
    // Leaves before A and wmax are changed; the refusal test relies on this when it expects the
    // machine as it was.
    if (fbLog.identifyStatus != 0) return fbLog.identifyStatus;
    // The identified model: tagged by the call in A's first value.
    A[2] = 1000.0 + fbLog.identifyCalls;
    *wmax = 777.0;
    return 0;
}

// The model's "response": its A tag as the gain, -90 degrees, at the frequencies asked.
std::int32_t FbFakeBode(double* bode, const double* A, const double*, const double*, const double*, double ts,
                        const double* freq) {
    // Stands in for the frequency response. It needs the frequencies with their count in element
    // 1, and returns three columns of that length one after another: gain, phase, frequency.
    ++fbLog.bodeCalls;
    fbLog.bodeModelTags.push_back(A[2]);
    fbLog.bodeTs.push_back(ts);
    if (fbLog.bodeStatus != 0) return fbLog.bodeStatus;
    const auto n = static_cast<std::size_t>(freq[1]);
    bode[0] = 3;
    bode[1] = static_cast<double>(n);
    for (std::size_t j = 0; j < n; ++j) {
        // With n = 500 the gains start at element 2, the phases at 502 and the frequencies at
        // 1002. The gain repeats the model's tag, so a response shows which model it was computed
        // from.
        bode[2 + j] = A[2];
        bode[2 + n + j] = -90.0;
        bode[2 + 2 * n + j] = freq[2 + j];
    }
    // One more element follows the three columns: 2 + 3 x 500 = 1502, the last of the 1503 the
    // caller has to provide.
    bode[2 + 3 * n] = 0;
    FbTouch(bode, 1503);
    return 0;
}

std::int32_t FbFakeTune(double* tuning, std::int32_t positions, std::int32_t mode, double gm, double pm, double jm,
                        const double* inertias, std::int32_t reserved, const double* freq, const double* gain,
                        const double* phase, double* diagnosis, double* spare) {
    ++fbLog.tuneCalls;
    // Array sizes follow from the case: 3 + 500 x 2 = 1003 elements for the responses of two
    // positions.
    const auto p = static_cast<std::size_t>(fbLog.positions);
    // 17 elements are the two sizes in front and the 15 items. They are copied before the outputs
    // below go into the same array, so tuneIn stays what the caller sent.
    fbLog.tuneIn.assign(tuning, tuning + 17);
    fbLog.tuneInertias.assign(inertias, inertias + 3 + p);
    fbLog.tuneFreq.assign(freq, freq + 502);
    fbLog.tuneGain.assign(gain, gain + 3 + 500 * p);
    FbTouch(phase, 3 + 500 * p);
    fbLog.tuneGm = gm;
    fbLog.tunePm = pm;
    fbLog.tuneJm = jm;
    fbLog.tunePositions = positions;
    fbLog.tuneMode = mode;
    fbLog.tuneReserved = reserved;
    FbTouch(diagnosis, 15);
    FbTouch(spare, 15);
    if (fbLog.tuneStatus != 0) return fbLog.tuneStatus;
    // Item k lives in element 2 + k. An item marked with kKeep is passed over and returns to the
    // caller unchanged.
    for (std::size_t k = 0; k < 15; ++k)
        if (!std::isnan(fbLog.tuneOut[k])) tuning[2 + k] = fbLog.tuneOut[k];
    return 0;
}

// Margins 10 + k (gain), 40 + k (phase) at 6.283185308 x (k + 1) rad/s for value k of each
// margin output; curves 1 and 2 at (j + 1) x 2 pi rad/s, 3 and 4 at loopPoints34 points; gain
// value j of curve c at position k is 1000 c + 100 k + j.
std::int32_t FbFakeLoop(double* gm, double* pm, double* pmFreq, double* gmFreq, double* freq12, double* gain1,
                        double* phase1, double* gain2, double* phase2, double* freq34, double* gain3, double* phase3,
                        double* gain4, double* phase4, std::int32_t positions, double jm, double tv, double tp,
                        const double* freq, const double* gain, const double* phase, const double* tuning) {
    ++fbLog.loopCalls;
    const auto p = static_cast<std::size_t>(fbLog.positions);
    fbLog.loopTuning.assign(tuning, tuning + 17);
    fbLog.loopFreq.assign(freq, freq + 502);
    fbLog.loopGain.assign(gain, gain + 3 + 500 * p);
    FbTouch(phase, 3 + 500 * p);
    fbLog.loopJm = jm;
    fbLog.loopTv = tv;
    fbLog.loopTp = tp;
    fbLog.loopPositions = positions;
    // Each margin array holds two values per position after three leading elements, 7 for two
    // positions. The curve arrays are touched at their full 500 points even when fewer are
    // returned.
    for (double* out : {gm, pm, pmFreq, gmFreq}) FbTouch(out, 2 * p + 3);
    for (double* out : {freq12, freq34}) FbTouch(out, 502);
    for (double* out : {gain1, phase1, gain2, phase2, gain3, phase3, gain4, phase4}) FbTouch(out, 500 * p + 3);
    if (fbLog.loopStatus != 0) return fbLog.loopStatus;
    // Leading elements are 1, 2 and the number of positions, the shape a reader of the result has
    // to go by.
    for (double* out : {gm, pm, pmFreq, gmFreq}) {
        out[0] = 1;
        out[1] = 2;
        out[2] = static_cast<double>(p);
    }
    for (std::size_t k = 0; k < 2 * p; ++k) {
        // Position k owns the values 2k and 2k + 1, one for each of its two margin sets: position
        // 1 gets gain margins 12 and 13.
        gm[3 + k] = 10.0 + static_cast<double>(k);
        pm[3 + k] = 40.0 + static_cast<double>(k);
        gmFreq[3 + k] = 6.283185308 * static_cast<double>(k + 1);
        // Twice the gain margin's frequency. In the parameter list the phase frequency comes
        // before the gain frequency, while the margins come the other way round; the factor of two
        // shows up a swap.
        pmFreq[3 + k] = 2 * 6.283185308 * static_cast<double>(k + 1);
    }
    const auto n34 = static_cast<std::size_t>(fbLog.loopPoints34);
    freq12[0] = freq34[0] = 1;
    freq12[1] = 500;
    freq34[1] = static_cast<double>(n34);
    for (std::size_t j = 0; j < 500; ++j) freq12[2 + j] = (static_cast<double>(j) + 1) * 6.283185308;
    // A step of 3 rad/s, unlike the other axis, so curves 3 and 4 given the wrong frequencies
    // would be noticed.
    for (std::size_t j = 0; j < n34; ++j) freq34[2 + j] = (static_cast<double>(j) + 1) * 3.0;
    double* curves[8] = {gain1, phase1, gain2, phase2, gain3, phase3, gain4, phase4};
    for (std::size_t c = 0; c < 8; ++c) {
        // The first four arrays are curves 1 and 2, the last four curves 3 and 4 with their own
        // length.
        const std::size_t points = c < 4 ? 500 : n34;
        curves[c][0] = 1;
        curves[c][1] = static_cast<double>(points);
        curves[c][2] = static_cast<double>(p);
        // Positions are packed by the points actually returned and not by the 500 the array has
        // room for. With 250 points, position 1 of Gain3 starts at element 3 + 250 = 253 with the
        // value 5000 + 100 = 5100.
        for (std::size_t k = 0; k < p; ++k)
            for (std::size_t j = 0; j < points; ++j)
                curves[c][3 + k * points + j] =
                    1000.0 * static_cast<double>(c + 1) + 100.0 * static_cast<double>(k) + static_cast<double>(j);
    }
    return 0;
}

class FbTuningTest : public FbMachineFixture {
protected:
    void SetUp() override {
        FbMachineFixture::SetUp();
        kinemath::test::ReplaceEntry<EntryId::VXRD_F2DSS_1>(&FbFakeIdentify);
        kinemath::test::ReplaceEntry<EntryId::ss_dbode>(&FbFakeBode);
        kinemath::test::ReplaceEntry<EntryId::KC_FBGainTune_1>(&FbFakeTune);
        kinemath::test::ReplaceEntry<EntryId::KC_PVloopFR>(&FbFakeLoop);
        Fresh();
    }
    // A fresh record of `positions` machines, the stand-ins answering 0, no message shown.
    void Fresh(int positions = 2) {
        fbLog = FbFakeLog{};
        fbLog.tuneOut.fill(kKeep);
        Use(positions);
        curves.clear();
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }

    // `positions` machines of 500 points: measured gain -20 - k dB; the working model A tagged
    // 900 + k (stale), the saved one 500 + k.
    void Use(int positions) {
        fbLog.positions = positions;
        record = FbTuneHeaFor(positions);
        machines.clear();
        for (int k = 0; k < positions; ++k) {
            advgs::HeaMachineData m;
            m.MotorInertia = 1.0;
            // Matches the GD2 row's ratio of 3.0: (1 + 3.0) x 1.0 / 10000 = 4e-4. The motor
            // inertia of 1.0 likewise reaches the library as 1e-4.
            m.TotalInertia = 4e-4;
            m.Freq = fb_machine_fixture::FbAnalyzerPoints();
            m.Gain.assign(500, -20.0 - k);
            m.Phase.assign(500, -90.0);
            m.Tm222.assign(1024, 0.01);
            m.Wr222.assign(1024, 0.02);
            auto model = [](double tag, std::size_t size) {
                std::vector<double> v(size, 0.0);
                v[0] = v[1] = 1;
                v[2] = tag;
                return v;
            };
            // Saved and working copy differ only in A's tag, so a response tagged 500 + k proves
            // that the saved model was restored, and 900 + k that it was not.
            m.SavedModel = {model(500 + k, 22503), model(0.5, 153), model(1, 153), model(0, 4)};
            m.ModelA = model(900 + k, 22503);
            m.ModelB = m.SavedModel[1];
            m.ModelC = m.SavedModel[2];
            m.ModelD = m.SavedModel[3];
            machines.push_back(m);
        }
    }
    bool Run(std::int16_t mode) { return advgs::RunFbTuning(record, machines, curves, mode); }
    std::string Value(const std::string& abbrev) const {
        advgs::HeaParamRow row;
        advgs::GetHeaParam(row, record, abbrev);
        return row.Value;
    }
    // The last message box's detail (the text after the message's own words).
    std::string LastDetail() const {
        std::string text;
        // Goes through all requests and keeps the last message box, so earlier messages of the
        // same case do not matter.
        for (const forms::UiRequest& r : ui.Requests())
            if (r.kind == forms::UiRequestKind::MsgBox) text = r.text;
        // Searches from the end, because the message's own words may contain a colon too. Without
        // any, the full text is returned.
        const std::size_t colon = text.rfind(": ");
        return colon == std::string::npos ? text : text.substr(colon + 2);
    }
    // Tuning vector element of an item (FILT 0 ... VFBF 14).
    static double Item(const std::vector<double>& tuning, int k) { return tuning.at(static_cast<std::size_t>(2 + k)); }

    advgs::HeaData record;
    std::vector<advgs::HeaMachineData> machines;
    std::vector<advgs::FbLoopResponse> curves;
};

// The order is that of the tuning vector, with kPG1 = 3 standing for element 5. It serves both
// Item and the log's outputs, so it must not be rearranged.
enum FbItem { kFILT, kVRFT, kGD2, kPG1, kPG2, kVG2, kVIC, kNH1, kNHQ1, kNH2, kNHQ2, kLPF, kVRF1, kVRF2, kVFBF };

// The refresh path leaves out the tuning and keeps the rest: models restored, their responses
// computed, loops evaluated once. The rows are input only, and each is compared with a copy taken
// before the run.
TEST_F(FbTuningTest, RefreshRecomputesModelsAndLoopsAndLeavesEveryRowAlone) {
    const advgs::HeaData before = record;
    ASSERT_TRUE(Run(advgs::kFbTuneRefresh));
    EXPECT_EQ(fbLog.tuneCalls, 0);
    EXPECT_EQ(fbLog.loopCalls, 1);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(machines[k].ModelA.at(2), 500.0 + static_cast<double>(k)) << "restored from the saved copy";
        EXPECT_EQ(machines[k].ModelGain, std::vector<double>(500, 500.0 + static_cast<double>(k)));
        EXPECT_EQ(machines[k].ModelFreq, machines[k].Freq);
    }
    EXPECT_EQ(fbLog.bodeTs, std::vector<double>(2, 0.00011111111));
    // Pointers to members let one loop walk the same three tables in both records. A change in any
    // row is reported with its abbreviation.
    for (auto rows : {&advgs::HeaData::GainRows, &advgs::HeaData::FilterRows, &advgs::HeaData::VibSupRows})
        for (std::size_t i = 0; i < (before.*rows).size(); ++i)
            EXPECT_EQ((record.*rows)[i].Value, (before.*rows)[i].Value) << (before.*rows)[i].Abbrev;
    EXPECT_EQ(curves.size(), 2u);
    EXPECT_TRUE(Shown().empty());
}

// Mode 0 takes the saved models and the amplifier's ratio, mode 1 identifies new ones from the GD2
// row. Running twice shows that the choice is made on each run and not only on the first.
TEST_F(FbTuningTest, InertiaModeRestoresOrIdentifiesTheModelsOnEveryRun) {
    struct Case {
        std::int32_t inertiaMode;
        int identifyCalls;
        std::vector<double> bodeTags;  // the model each response was computed from, two runs
        double tunedGd2;
    };
    // Mode 0 gives tags 500 and 501 in both runs. Mode 1 counts on from 1001 to 1004, two
    // positions times two runs, so the second run did not reuse the first one's models.
    const Case cases[] = {
        {0, 0, {500, 501, 500, 501}, 2.5},
        {1, 4, {1001, 1002, 1003, 1004}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inertiaMode);
        Fresh();
        record.InertiaMode = c.inertiaMode;
        // Differs from the GD2 row's 3.0 on purpose: the value in the tuning vector then tells
        // which of the two sources was used.
        record.AmpIdent.InertiaRatio = 2.5;
        ASSERT_TRUE(Run(advgs::kFbTuneFull));
        EXPECT_EQ(Item(fbLog.tuneIn, kGD2), c.tunedGd2);
        ASSERT_TRUE(Run(advgs::kFbTuneFull));
        EXPECT_EQ(fbLog.identifyCalls, c.identifyCalls);
        EXPECT_EQ(fbLog.bodeModelTags, c.bodeTags);
        if (c.inertiaMode == 1) {
            // The total inertia from the GD2 row: (1 + 3.0) x 1.0 / 10000, the working model as given.
            EXPECT_EQ(fbLog.identifyJe, std::vector<double>(4, 4e-4));
            EXPECT_EQ(fbLog.identifyWmaxIn, std::vector<double>(4, 0.0));
            EXPECT_EQ(fbLog.identifyTs, std::vector<double>(4, 0.00011111111));
            EXPECT_EQ(fbLog.identifyN, std::vector<std::int32_t>(4, 500));
            // The identification starts from the working model, tag 900, not from the saved copy.
            EXPECT_EQ(fbLog.identifyFirstA[0], 900.0);
        }
    }
}

// Each switch changes one hexadecimal digit of its row and leaves the others as they stand. The
// row's text and the number sent must agree: "0110" goes out as 0x110.
TEST_F(FbTuningTest, FilterSwitchesReachTheTuningInTheirDigits) {
    struct Case {
        const char* what;
        std::int32_t notch1, notch2, lowPass, vibSup;
        const char *nhq2, *vfbf;
        double filt, nhq2Sent, vfbfSent, vrft;
        const char *filtRow, *nhq2Row, *vfbfRow, *vrftRow;
    };
    // The first row sets two switches at once: notch 1 mode 2 makes FILT 0002, and low-pass mode 1
    // turns VFBF 0100 into 0110. In the last, NHQ2 keeps the 12 of "0120" and only its last digit
    // becomes 2.
    const Case cases[] = {
        {"notch 1 as given, low-pass given", 2, 0, 1, 0, "0000", "0100", 2, 0, 0x110, 0, "0002", "0000", "0110",
         "0000"},
        {"low-pass from the gain", 0, 0, 0, 0, "0000", "0100", 0, 0, 0x100, 0, "0000", "0000", "0100", "0000"},
        // Notch 2's width and depth digits survive its switch.
        {"notch 2 as given", 0, 2, 0, 1, "0120", "0000", 0, 0x122, 0, 1, "0000", "0122", "0000", "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        record.Notch1Mode = c.notch1;
        record.Notch2Mode = c.notch2;
        record.LowPassMode = c.lowPass;
        record.VibSupMode = c.vibSup;
        record.FilterRows[4].Value = c.nhq2;
        record.FilterRows[6].Value = c.vfbf;
        // The refusal comes after the switches were written and before any output exists, so the
        // rows are seen exactly as they went in.
        fbLog.tuneStatus = 6;  // the rows then hold the switches as the tuning received them
        EXPECT_FALSE(Run(advgs::kFbTuneFull));
        EXPECT_EQ(Item(fbLog.tuneIn, kFILT), c.filt);
        EXPECT_EQ(Item(fbLog.tuneIn, kNHQ2), c.nhq2Sent);
        EXPECT_EQ(Item(fbLog.tuneIn, kVFBF), c.vfbfSent);
        EXPECT_EQ(Item(fbLog.tuneIn, kVRFT), c.vrft);
        EXPECT_EQ(Value("FILT"), c.filtRow);
        EXPECT_EQ(Value("NHQ2"), c.nhq2Row);
        EXPECT_EQ(Value("VFBF"), c.vfbfRow);
        EXPECT_EQ(Value("VRFT"), c.vrftRow);
    }
}

// Checks the shape and contents of what the tuning receives for three positions, and that the loop
// computation gets the same motor inertia and position count.
TEST_F(FbTuningTest, TheTuningGetsTheTargetsTheInertiasAndTheMeasuredResponses) {
    Fresh(3);
    // The tuning must not see a total inertia smaller than the motor alone, so 0.5e-4 is raised to
    // 1e-4, while 4e-4 and 9e-4 pass unchanged.
    machines[1].TotalInertia = 0.5e-4;  // below machine 0's motor inertia of 1e-4
    machines[2].TotalInertia = 9e-4;
    record.Margins.GainMargin.Value = "10.0";
    record.Margins.PhaseMargin.Value = "50.0";
    ASSERT_TRUE(Run(advgs::kFbTuneFull));
    EXPECT_EQ(fbLog.tuneInertias, (std::vector<double>{1, 1, 3, 4e-4, 1e-4, 9e-4}));
    EXPECT_EQ(fbLog.tunePositions, 3);
    EXPECT_EQ(fbLog.tuneMode, 0);
    EXPECT_EQ(fbLog.tuneReserved, 0);
    EXPECT_EQ(fbLog.tuneGm, 10.0);
    EXPECT_EQ(fbLog.tunePm, 50.0);
    EXPECT_DOUBLE_EQ(fbLog.tuneJm, 1e-4);
    EXPECT_EQ(fbLog.tuneIn[0], 15.0);
    EXPECT_EQ(fbLog.tuneIn[1], 1.0);
    EXPECT_EQ(fbLog.tuneFreq[0], 1.0);
    EXPECT_EQ(fbLog.tuneFreq[1], 500.0);
    EXPECT_EQ(fbLog.tuneFreq[501], machines[0].Freq[499]);
    EXPECT_EQ((std::vector<double>{fbLog.tuneGain[0], fbLog.tuneGain[1], fbLog.tuneGain[2]}),
              (std::vector<double>{1, 500, 3}));
    // Element 3 + 2 x 500 + 499 = 1502 is the last of 1503. Machine 2's measured gain of -22 there
    // shows that the positions are stored one after another.
    EXPECT_EQ(fbLog.tuneGain[3 + 2 * 500 + 499], -22.0) << "position 2's last point";
    EXPECT_DOUBLE_EQ(fbLog.loopJm, 1e-4);
    // The velocity and position loop times differ from the 0.00011111111 used for the models:
    // about half of it for one and about twice for the other.
    EXPECT_EQ(fbLog.loopTv, 5.555555555e-05);
    EXPECT_EQ(fbLog.loopTp, 0.00022222222222);
    EXPECT_EQ(fbLog.loopPositions, 3);
}

// The option swaps the data sent to the library, not the data kept. The tuning and the loop
// computation both have to get the model's response, or the margins would be judged on another
// plant than the one tuned.
TEST_F(FbTuningTest, ModelResponseOptionFeedsBothEntriesAndKeepsTheMachinesMeasured) {
    for (const bool useModel : {false, true}) {
        SCOPED_TRACE(useModel);
        Fresh();
        record.SearchOption71 = useModel;
        ASSERT_TRUE(Run(advgs::kFbTuneFull));
        // Position 1: measured -21 dB, its model (restored, tag 501) 501 "dB".
        const double expected = useModel ? 501.0 : -21.0;
        // Element 503 is the first point of position 1. The next check looks at point 250 of the
        // same position, so more than the start of the block is covered.
        EXPECT_EQ(fbLog.tuneGain.at(3 + 500), expected);
        EXPECT_EQ(fbLog.loopGain.at(3 + 500 + 250), expected);
        EXPECT_EQ(machines[1].Gain, std::vector<double>(500, -21.0));
    }
}

// Each item has its own text form, and all rows with its abbreviation get it. The loop computation
// afterwards reads the rows, so it works with the rounded values and not the raw ones.
TEST_F(FbTuningTest, TunedValuesComeBackInTheirFormsIntoEveryRowOfTheItem) {
    struct Case {
        FbItem item;
        double tuned;
        const char* abbrev;
        const char* text;
    };
    // Halves go to the even neighbour before the hexadecimal form is made: 25.5 becomes 26 (001A)
    // and 24.5 becomes 24 (0018). GD2, VIC and VRF2 get one decimal, so 12.34 ends as 12.3; PG1
    // stays whole, and NH1 keeps its half.
    const Case cases[] = {
        {kFILT, 26, "FILT", "001A"},     {kFILT, 25.5, "FILT", "001A"}, {kFILT, 24.5, "FILT", "0018"},
        {kNHQ1, 0x1230, "NHQ1", "1230"}, {kGD2, 3, "GD2", "3.0"},       {kVIC, 12.34, "VIC", "12.3"},
        {kPG1, 45, "PG1", "45"},         {kNH1, 160.5, "NH1", "160.5"}, {kVRF2, 48, "VRF2", "48.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.abbrev) + " " + std::to_string(c.tuned));
        Fresh();
        // The second row goes into the vibration table even when the item belongs to another one,
        // so an update that looked only in the item's own table, or stopped at the first match,
        // would leave it behind.
        record.VibSupRows.push_back(FbRow(c.abbrev, Value(c.abbrev)));  // a second row of the item
        fbLog.tuneOut[static_cast<std::size_t>(c.item)] = c.tuned;
        ASSERT_TRUE(Run(advgs::kFbTuneFull));
        int rows = 0;
        for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows})
            for (const advgs::HeaParamRow& row : *table)
                if (row.Abbrev == c.abbrev) {
                    EXPECT_EQ(row.Value, c.text);
                    ++rows;
                }
        EXPECT_EQ(rows, 2);
        // The loop responses are computed with the tuned rows.
        EXPECT_NEAR(Item(fbLog.loopTuning, c.item), c.tuned, 0.51);
    }
}

// Each step runs only if the one before succeeded, and a failure must leave the earlier margins
// and curves intact. The call counts show where the run stopped.
TEST_F(FbTuningTest, ARefusalShowsItsMessageWithTheStatusAndStopsThere) {
    struct Case {
        const char* what;
        std::int32_t FbFakeLog::*status;
        std::int32_t value;
        std::int32_t inertiaMode;
        const char* message;
        int bodeCalls, tuneCalls, loopCalls;
    };
    // The model response fails at the first position, hence one call; the later failures come
    // after both positions, hence two. Identification and model response share message 0114 and
    // differ only by the status.
    const Case cases[] = {
        {"identification", &FbFakeLog::identifyStatus, 5, 1, "0114", 0, 0, 0},
        {"model response", &FbFakeLog::bodeStatus, 3, 0, "0114", 1, 0, 0},
        {"tuning", &FbFakeLog::tuneStatus, 104, 0, "0430", 2, 1, 0},
        {"loop responses", &FbFakeLog::loopStatus, 6, 0, "0431", 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        record.InertiaMode = c.inertiaMode;
        record.Notch1Mode = 2;
        // Results of an earlier run, put in so that a failed run clearing or overwriting them
        // would be seen.
        record.MarginResults.assign(2, advgs::HeaMarginSet{});
        record.MarginResults[1].GainMargin.Value = "earlier";
        record.MarginResults2 = record.MarginResults;
        curves.assign(2, advgs::FbLoopResponse{});
        curves[0].Gain3 = {1.0, 2.0};
        // The loop failure comes after the tuning succeeded, so PG1 is 99 in that case alone; in
        // the others the row is still 20.
        fbLog.tuneOut[kPG1] = 99;
        fbLog.*c.status = c.value;
        EXPECT_FALSE(Run(advgs::kFbTuneFull));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(LastDetail(), std::to_string(c.value));
        EXPECT_EQ(fbLog.bodeCalls, c.bodeCalls);
        EXPECT_EQ(fbLog.tuneCalls, c.tuneCalls);
        EXPECT_EQ(fbLog.loopCalls, c.loopCalls);
        if (c.inertiaMode == 1) {
            EXPECT_EQ(machines[0].ModelA.at(2), 900.0) << "the machine as it was";
        }
        // The switches written before the tuning stay; a tuned value reaches no row when the
        // tuning refuses.
        if (c.tuneCalls == 1) {
            EXPECT_EQ(Value("FILT"), "0002");
        }
        EXPECT_EQ(Value("PG1"), c.loopCalls == 1 ? "99" : "20");
        EXPECT_EQ(record.MarginResults[1].GainMargin.Value, "earlier");
        EXPECT_EQ(record.MarginResults2[1].GainMargin.Value, "earlier");
        EXPECT_EQ(curves.size(), 2u);
        EXPECT_EQ(curves[0].Gain3, (std::vector<double>{1.0, 2.0}));
    }
}

// Run with one and three positions, because a mistake in the spacing of the packed results would
// not show with one alone.
TEST_F(FbTuningTest, LoopResultsLandPerPositionWithTheRowsAsTheyStand) {
    for (const int positions : {1, 3}) {
        SCOPED_TRACE(positions);
        Fresh(positions);
        record.FilterRows[0].Value = "0002";  // FILT
        record.FilterRows[6].Value = "0110";  // VFBF
        record.AmpIdent.InertiaRatio = 7.5;   // not used: the GD2 row is
        ASSERT_TRUE(Run(advgs::kFbTuneRefresh));
        EXPECT_EQ(Item(fbLog.loopTuning, kFILT), 2.0);
        // The row is hexadecimal text: "0110" is 272 as a number, not 110.
        EXPECT_EQ(Item(fbLog.loopTuning, kVFBF), 272.0);
        EXPECT_EQ(Item(fbLog.loopTuning, kGD2), 3.0);
        ASSERT_EQ(record.MarginResults.size(), static_cast<std::size_t>(positions));
        ASSERT_EQ(record.MarginResults2.size(), static_cast<std::size_t>(positions));
        ASSERT_EQ(curves.size(), static_cast<std::size_t>(positions));
        for (int k = 0; k < positions; ++k) {
            SCOPED_TRACE(k);
            const auto& m1 = record.MarginResults[static_cast<std::size_t>(k)];
            const auto& m2 = record.MarginResults2[static_cast<std::size_t>(k)];
            // For position 1 the first set reads 12 and the second 13, since the library returns
            // both values of a position side by side.
            EXPECT_EQ(m1.GainMargin.Value, std::to_string(10 + 2 * k));
            EXPECT_EQ(m2.GainMargin.Value, std::to_string(11 + 2 * k));
            EXPECT_EQ(m1.PhaseMargin.Value, std::to_string(40 + 2 * k));
            EXPECT_EQ(m2.PhaseMargin.Value, std::to_string(41 + 2 * k));
            // 6.283185308 rad/s is 1 Hz by the divisor the results use.
            EXPECT_EQ(m1.GainMargin.Frequency, std::to_string(1 + 2 * k));
            EXPECT_EQ(m2.GainMargin.Frequency, std::to_string(2 + 2 * k));
            EXPECT_EQ(m1.PhaseMargin.Frequency, std::to_string(2 * (1 + 2 * k)));
            const advgs::FbLoopResponse& c = curves[static_cast<std::size_t>(k)];
            EXPECT_EQ(c.Freq1.size(), 500u);
            EXPECT_EQ(c.Freq1, c.Freq2);
            // The curves keep the library's rad/s, while the margin frequencies above are already
            // in Hz; whoever draws the curves has to convert them.
            EXPECT_EQ(c.Freq1[0], 6.283185308);
            EXPECT_EQ(c.Freq3.size(), 250u);
            EXPECT_EQ(c.Freq3, c.Freq4);
            const std::vector<const std::vector<double>*> sets = {&c.Gain1, &c.Phase1, &c.Gain2, &c.Phase2,
                                                                  &c.Gain3, &c.Phase3, &c.Gain4, &c.Phase4};
            for (std::size_t s = 0; s < sets.size(); ++s) {
                ASSERT_EQ(sets[s]->size(), s < 4 ? 500u : 250u) << s;
                // Checks both ends of each block. Gain3 at position 1 runs from 5100 to 5100 + 249
                // = 5349, so a wrong start or a wrong length would show.
                EXPECT_EQ(sets[s]->front(), 1000.0 * static_cast<double>(s + 1) + 100.0 * k) << s;
                EXPECT_EQ(sets[s]->back(), sets[s]->front() + static_cast<double>(sets[s]->size() - 1)) << s;
            }
        }
    }
}

TEST_F(FbTuningTest, AMachineWithoutAFullResponseIsARunTimeError) {
    // With 400 gains against 500 frequencies the second machine cannot fill its block of 500. The
    // run ends with message 0039 before the tuning is called.
    machines[1].Gain.resize(400);
    EXPECT_FALSE(Run(advgs::kFbTuneFull));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(fbLog.tuneCalls, 0);
}

// ---- the physics, on the real library

class FbTuningPhysicsTest : public FbMachineFixture {};

// Two different machines, so one set of values has to satisfy both in the full tuning. The first
// has the same figures as the machine in the page's tests.
const fb_machine_fixture::FbTwoMass kFbMachine3to1{1e-4, 3e-4, 75.7985618004, 0.0150796447372};
const fb_machine_fixture::FbTwoMass kFbMachine2to1{1e-4, 2e-4, 120.0, 0.02};

// Lets the real library identify a model from the machine's data and compares its response with
// the measurement, but only where the two can be expected to agree closely.
TEST_F(FbTuningPhysicsTest, TheIdentifiedModelFollowsTheMeasurementBelowTheFirstResonance) {
    advgs::HeaData record = FbTuneHeaFor(1);
    advgs::HeaMachineData m = FbMeasuredMachine(kFbMachine3to1);
    // A rigid body in place of the file's model: the identification replaces it.
    m.ModelA = fb_machine_fixture::FbAtCapacity(kinemath::Matrix(1, 1, std::vector<double>{1}), 22503);
    // The 1 x 1 model sits in arrays of the full capacity, because the identified model, which is
    // larger, is written into the same storage.
    m.ModelB = fb_machine_fixture::FbAtCapacity(kinemath::Matrix(1, 1, std::vector<double>{1}), 153);
    m.ModelC = m.ModelB;
    m.ModelD = fb_machine_fixture::FbAtCapacity(kinemath::Matrix(1, 1), 4);
    ASSERT_TRUE(advgs::IdentifyMachineModel(m, record));
    ASSERT_TRUE(advgs::CalcMachineFreqResponse(m));
    ASSERT_EQ(m.ModelGain.size(), 500u);
    // The upper limit is 60 percent of the anti-resonance, turned into rad/s like the machine's
    // frequencies. Nearer to the resonance a small shift in frequency already means a large
    // difference in gain.
    const double below = 0.6 * kFbMachine3to1.AntiResonanceHz() * 2 * std::numbers::pi;
    int compared = 0;
    for (std::size_t j = 0; j < 500; ++j) {
        if (m.Freq[j] < 2 * std::numbers::pi * 5 || m.Freq[j] > below) continue;
        EXPECT_NEAR(m.ModelGain[j], m.Gain[j], 1.0) << m.Freq[j] / (2 * std::numbers::pi) << " Hz";
        // The remainder brings the difference into -180 to 180 degrees, so phases of -179 and 181
        // count as equal and a full turn between the two curves does not fail the check.
        EXPECT_NEAR(std::remainder(m.ModelPhase[j] - m.Phase[j], 360.0), 0.0, 10.0)
            << m.Freq[j] / (2 * std::numbers::pi) << " Hz";
        EXPECT_DOUBLE_EQ(m.ModelFreq[j], m.Freq[j]);
        ++compared;
    }
    // Guards against an empty comparison: if the limits excluded nearly all points, the loop above
    // would pass without having tested anything.
    EXPECT_GT(compared, 50);
}

// One set of gains and filters is tuned for two machines, and both margin sets of each must reach
// the record's targets of 12 and 45. The tolerance of 1e-6 leaves room for rounding only.
TEST_F(FbTuningPhysicsTest, AFullTuningMeetsTheTargetsAtEveryPosition) {
    advgs::HeaData record = FbTuneHeaFor(2);
    std::vector<advgs::HeaMachineData> machines{FbMeasuredMachine(kFbMachine3to1), FbMeasuredMachine(kFbMachine2to1)};
    std::vector<advgs::FbLoopResponse> curves;
    ASSERT_TRUE(advgs::RunFbTuning(record, machines, curves, advgs::kFbTuneFull)) << ::testing::PrintToString(Shown());
    ASSERT_EQ(record.MarginResults.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        for (const auto* set : {&record.MarginResults[k], &record.MarginResults2[k]}) {
            // The tuning evaluates the loops with the values exactly as they are written back.
            EXPECT_GE(vb::Val(set->GainMargin.Value), 12.0 - 1e-6);
            EXPECT_GE(vb::Val(set->PhaseMargin.Value), 45.0 - 1e-6);
        }
        const advgs::FbLoopResponse& c = curves[k];
        for (const auto* v : {&c.Freq1, &c.Gain1, &c.Phase1, &c.Freq2, &c.Gain2, &c.Phase2, &c.Freq3, &c.Gain3,
                              &c.Phase3, &c.Freq4, &c.Gain4, &c.Phase4})
            EXPECT_FALSE(v->empty());
        // A curve without a frequency for each of its values could not be drawn, so the lengths
        // must match within a set; sets 1 and 3 may differ from each other.
        EXPECT_EQ(c.Gain1.size(), c.Freq1.size());
        EXPECT_EQ(c.Gain3.size(), c.Freq3.size());
    }
    // The resonances above 100 Hz got notch 1; the gains were raised from the record's start.
    advgs::HeaParamRow filt, vg2;
    advgs::GetHeaParam(filt, record, "FILT");
    advgs::GetHeaParam(vg2, record, "VG2");
    // The last hexadecimal digit of FILT is the notch 1 switch, the same digit that mode 2 sets in
    // the test of the switches.
    EXPECT_EQ(filt.Value.back(), '2') << filt.Value;
    EXPECT_NE(vg2.Value, "300");
}

}  // namespace fb_tuning_test
}  // namespace twr::test
