// Machine-analyzer files: the writer's records and sections, the round trip through the
// analyzer window's reader in both locales, the overlay slots, the older layouts made by a small
// generator from their tables, damaged files refused as a whole, and the simulation's and the
// robust tuning's readers.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/analyzer_file.h"
#include "analyzer/analyzer_state.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "tuning/analyzer_result.h"
#include "tuning/hgf_file.h"
#include "tuning/hooks.h"

namespace twr::analyzer {
namespace {

namespace fs = std::filesystem;
using namespace tuning;

// The analyzer window as plain members.
class FileWindow : public AnalyzerFileView, public SignalOptionsView {
public:
    // Besides its own members this zeroes the shared response arrays, so a reader has to call it
    // before storing a response and not at all for a file it refuses. The damaged-file test counts
    // the calls through `inits` for that reason.
    void Init() override {
        ++inits;
        legacyLabel = false;
        modelLabel = false;
        torque = "50";
        stroke = "10";
        vertical = false;
        options = {true, false, false, false, true, false};
        unitFactor = "3276.8";
        marker1.clear();
        marker2.clear();
        for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) v->assign(kAnalyzerVectorSize, 0.0);
    }
    void ShowLegacyLabel(bool shown) override { legacyLabel = shown; }
    // Takes over just the fields of the basic set-up. The comment, the unit factor and the signal
    // options arrive through their own setters.
    void ShowBasicSettings(const HgfSettings& s) override {
        torque = s.torqueText;
        stroke = s.strokeText;
        vertical = s.verticalAxis;
        modelLabel = s.modelCurvesShown;
    }
    // A torque can also arrive apart from the basic settings: the older 58-byte layout without a
    // set-up record ends with "200", worked out from a motor constant.
    void SetTorqueText(const std::string& t) override { torque = t; }
    void SetComment(const std::string& t) override { comment = t; }
    std::string PathCaption() const override { return caption; }
    void SetPathCaption(const std::string& p) override { caption = p; }
    // The texts go out as they stand, in the locale's own decimal notation. The six signal options
    // are not part of this struct and are asked for through `OptionSelected`.
    HgfSettings Settings() const override {
        HgfSettings s;
        s.torqueText = torque;
        s.strokeText = stroke;
        s.verticalAxis = vertical;
        s.modelCurvesShown = modelLabel;
        s.unitFactorText = unitFactor;
        s.comment = comment;
        return s;
    }
    // The window implements both interfaces, so it hands itself out as the signal options and a
    // file's curve selection lands in `options`.
    SignalOptionsView* SignalOptions() override { return this; }
    void SetUnitFactorText(const std::string& t) override { unitFactor = t; }
    // The two heights differ so that a mix-up of the graphs shows: the round trip expects zero
    // lines at 1080, two thirds of 1620, and 520, one third of 1560.
    double PictureHeight(int graph) const override { return graph == 1 ? 1620 : 1560; }
    void DrawGraphs() override { ++draws; }
    void SetMarkerText(int marker, const std::string& t) override { (marker == 1 ? marker1 : marker2) = t; }
    bool OptionSelected(int i) const override { return options[static_cast<std::size_t>(i)]; }
    // Behaves like radio buttons: choosing 3 clears 0, 1 and 2 and leaves 4 and 5 alone, so one
    // choice of each group stays set.
    void SelectOption(int i) override {
        // The two groups: 4 and 5 the input signal, 0 to 3 the measured one.
        const int first = i >= 4 ? 4 : 0, last = i >= 4 ? 5 : 3;
        for (int k = first; k <= last; ++k) options[static_cast<std::size_t>(k)] = k == i;
    }

    // Counters rather than flags: a successful load must draw exactly once, and a refused one must
    // leave `inits` where it was.
    int inits = 0, draws = 0;
    bool legacyLabel = false, modelLabel = false, vertical = false;
    // The initial values equal those `Init` sets, so a window that has not been initialised yet
    // starts from the same set-up.
    std::string torque = "50", stroke = "10", unitFactor = "3276.8", comment, caption, marker1, marker2;
    std::array<bool, 6> options{true, false, false, false, true, false};
};

// A result as the measurement leaves it, with a model of the given order.
void FillResult(int order) {
    // The response vectors hold two header elements before the points, so point k stands at index
    // k + 2 and the 500 points end at index 501.
    for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) v->assign(kAnalyzerVectorSize, 0.0);
    // A nonzero element 0 marks a result as present: with 0 there `SaveHgfFile` writes nothing and
    // shows no message.
    AnalyzerGain[0] = AnalyzerPhase[0] = AnalyzerFreq[0] = 1;
    AnalyzerGain[1] = AnalyzerPhase[1] = AnalyzerFreq[1] = 500;
    for (int k = 0; k < 500; ++k) {
        const auto i = static_cast<std::size_t>(k + 2);
        // Logarithmic steps from 0.6283185308 rad/s, which is 0.1 Hz, at k = 0 to 45000 times
        // that, 4500 Hz, at k = 499.
        AnalyzerFreq[i] = 0.6283185308 * std::pow(45000.0, k / 499.0);
        // Neighbouring points all differ, so a row lost or shifted on the way through the file
        // shows up. Point 0 is exactly 0 and covers the text of a zero.
        AnalyzerGain[i] = -20 * std::log10(1 + k) + std::sin(k) * 1e-3;
        AnalyzerPhase[i] = -90 - 0.3456789 * k;
    }
    // Fills a series of `size` elements including its two headers: 1 and the sample count. A size
    // of 1026 therefore stores the count 1024, and 514 stores 512. Dividing by 3 gives values that
    // need all the digits the file can hold.
    auto series = [](std::vector<double>& v, double scale, std::size_t size) {
        v.assign(size, 0.0);
        v[0] = 1;
        v[1] = static_cast<double>(size - 2);
        for (std::size_t k = 2; k < size; ++k) v[k] = scale * std::sin(0.01 * static_cast<double>(k)) / 3;
    };
    series(AnalyzerTm222, 1.28, kStageSeriesSize);
    // Replaces the first sample after the headers, which the lambda set to about 0.0085, by a
    // round negative value.
    AnalyzerTm222[2] = -1.28;
    series(AnalyzerTm177, 0.7, kStageSeriesSize);
    // The third stage has fewer samples than the other two, which leaves its column of the shared
    // file rows blank towards the end of the section.
    series(AnalyzerTm711, 0.2, kStage3SeriesSize);
    series(AnalyzerWr222, 314.1592, kStageSeriesSize);
    series(AnalyzerWr177, 31.4, kStageSeriesSize);
    series(AnalyzerWr711, 3.14e-3, kStage3SeriesSize);
    AnalyzerModelMatrices& m = AnalyzerModel;
    // Clears what an earlier call left, because a model of order 2 filled after one of order 150
    // overwrites just the first few elements.
    m = {};
    const double n = order;
    m.A[0] = m.A[1] = n;
    // Elements 0 and 1 hold the dimensions and the order x order entries follow from index 2. For
    // order 3 that is indexes 2 to 10.
    for (int k = 0; k < order * order; ++k) m.A[static_cast<std::size_t>(k + 2)] = 1.0 / (k + 3) - 1e-7 * k;
    // B is a column of n x 1 and C a row of 1 x n; with their two dimensions each takes n + 2
    // elements.
    m.B[0] = n, m.B[1] = 1, m.C[0] = 1, m.C[1] = n;
    for (int k = 0; k < order; ++k) {
        m.B[static_cast<std::size_t>(k + 2)] = 2.5e-6 * (k + 1);
        m.C[static_cast<std::size_t>(k + 2)] = -1234.5678901234 / (k + 1);
    }
    m.D[0] = m.D[1] = 1, m.D[2] = 0.0123;
    // Has more digits than its 12-character field holds. The file keeps 1.111111E-04, so a
    // reader's value is compared to within 1e-10 and not exactly.
    SimSamplePeriod = 0.00011111111111;
    AnalyzerAmpName = "MR-J4-10";
    AnalyzerSpareInt1 = 12;
    AnalyzerSpareInt2 = -7;
    AnalyzerParamFlag = "1";
    // The marker is stored in rad/s and shown in Hz: 6.283185308 x 123.45 is about 775.6592 in the
    // file and "123.45" in the window.
    MarkerFreq1 = 6.283185308 * 123.45;
    MarkerFreq2 = 6.283185308 * 456.78;
    AnalyzerMotorInertia = 0.37;
    AnalyzerInertia = 1.48e-4;
    AnalyzerWmax = 6.283185308 * 900;
    SimMotorName = "HG-KR13";
    // The trailing blanks belong to the value: ten characters are written and the same ten are
    // expected back.
    AnalyzerEncoderPulses = "262144    ";
    // The texts are numbered from 1, so entry 0 is a placeholder the loop below skips. Texts 8 to
    // 10 have no decimal symbol here; `UseLocale` replaces them.
    const char* const texts[] = {"", "1500", "0x1234", "4500", "0x0000", "0", "1000", "0x0010", "20", "70", "25"};
    for (std::size_t i = 1; i <= 10; ++i) AnalyzerParamText[i] = texts[i];
}

// Values written as 15-digit texts (the response as 10-digit ones).
void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, double relative = 1e-14) {
    // A failed ASSERT leaves this helper but not the test that called it. Comparing the sizes
    // first keeps the loop inside both vectors.
    ASSERT_EQ(got.size(), want.size());
    // The tolerance is relative to the expected value, so an expected 0 has to come back as
    // exactly 0.
    for (std::size_t k = 0; k < want.size(); ++k) ASSERT_NEAR(got[k], want[k], std::fabs(want[k]) * relative) << k;
}

// Runs the writer and the readers on files in the fixture's temporary folder, with scripted
// answers to message boxes. The result itself lives in shared variables, so a test that loads a
// file has to put different data there first to prove where the values came from.
class HgfFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        // The base class comes first because the data folder it prepares is used from the next
        // line on.
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        Clear();
    }
    void TearDown() override {
        scoped.reset();
        // The decimal symbol and the file state are shared by the whole program. Without the
        // resets a test that ended under "," would hand that locale to the next one.
        text::ResetDecimalSymbolState();
        vb::ResetFileState();
        TwrFixture::TearDown();
    }
    // The locale's decimal symbol, with the parameter texts 8 to 10 in it as the window reads them.
    void UseLocale(const std::string& symbol) {
        // Has to follow `FillResult`, which would otherwise put its own texts 8 to 10 back. With
        // "," they become "20,5", "70,0" and "25,0".
        text::SetLocaleDecimalSymbol(symbol);
        AnalyzerParamText[8] = "20" + symbol + "5";
        AnalyzerParamText[9] = "70" + symbol + "0";
        AnalyzerParamText[10] = "25" + symbol + "0";
    }
    std::string PathOf(const std::string& name) const { return (tempDir / name).string(); }
    // Read in binary mode so that the line ends count as the two bytes they are. A file that
    // cannot be opened gives an empty string.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces whatever the path held. The temporary stream is closed at the end of the statement,
    // so the bytes are written out before a reader opens the file.
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // Forgets what was shown; the next boxes are answered OK.
    void Clear() {
        ui.Clear();
        for (int i = 0; i < 20; ++i) ui.PushButton(1);
    }
    // Names in the temporary folder, without descending into subfolders. Comparing two such sets
    // reveals a leftover temporary file.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(tempDir)) names.insert(e.path().filename().string());
        return names;
    }
    // Saves the current result through the window to `name`; returns the path.
    std::string Save(const std::string& name) {
        // The set-up written comes from the member `window`, whichever window a test loads into
        // later, so settings meant for the file have to be set there.
        app::SelectedFilePath = PathOf(name);
        SaveHgfFile(window);
        return app::SelectedFilePath;
    }
    // The path goes in through the shared variable, which a refusal may set back: after a refused
    // overlay file it holds the caption's path again.
    bool Load(FileWindow& w, const std::string& path) {
        app::SelectedFilePath = path;
        return LoadHgfForAnalyzer(w);
    }
    // Cuts at a fixed 76 bytes and drops the last two of each record without looking at them, so
    // it suits files of the current layout. A shorter last piece gives a shorter line.
    static std::vector<std::string> Lines(const std::string& bytes) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < bytes.size(); at += 76) lines.push_back(bytes.substr(at, 74));
        return lines;
    }
    // The inverse of `Lines` for 74-character records, used to write a file back after single
    // records were changed.
    static std::string Join(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += l + "\r\n";
        return out;
    }
    // The record (from 0) where section s (from 0) starts.
    static std::size_t SectionStart(const std::vector<std::string>& lines, int s) {
        // The six header records have no terminator. Sections follow in the order response, torque
        // series, speed series, B, C, D, A, so s = 3 is B and s = 6 is A.
        std::size_t r = 6;
        // Each pass steps over one section and its terminator: with a full response s = 1 gives 6
        // + 502 + 1 = 509. A data row cannot be taken for the terminator, since its first 24
        // characters are not all zeros. The lines must hold at least s terminators.
        for (int i = 0; i < s; ++i) {
            while (lines[r].substr(0, 24) != std::string(24, '0')) ++r;
            ++r;
        }
        return r;
    }
    // Pads to the 74 characters of a record. The value may have at most 74 characters, as the pad
    // length is unsigned.
    static std::string Row(const std::string& value) { return value + std::string(74 - value.size(), ' '); }

    forms::ScriptedUi ui;
    // Declared after `ui` so that it is destroyed before the object it refers to.
    std::unique_ptr<forms::ScopedUi> scoped;
    FileWindow window;
};

TEST_F(HgfFileTest, AnOrder150ResultFillsItsRecordsAndSectionsExactly) {
    for (const std::string symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        FillResult(150);
        UseLocale(symbol);
        AnalyzerParamText[1] = "1" + symbol + "5";  // texts 1 to 7 are written as they are
        window.unitFactor = "1" + symbol + "25";
        window.comment = "Axis 1, comment";
        const std::string bytes = Bytes(Save("order150.hgf"));
        // 6 header records, 503 for the response, 2 x 1027 for the series, 2 x 153 for B and C, 4
        // for D and 22503 for A (22500 entries, two dimensions and the terminator) make 25376.
        ASSERT_EQ(bytes.size(), 25376u * 76);
        const std::vector<std::string> lines = Lines(bytes);
        for (std::size_t r = 0; r < lines.size(); ++r) {
            ASSERT_EQ(bytes.substr(r * 76 + 74, 2), "\r\n") << r;
            ASSERT_EQ(lines[r].size(), 74u);
        }
        auto sp = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
        // The torque "50" is padded with zeros to three digits and the stroke "10" to four. The
        // unit factor keeps the locale's symbol.
        EXPECT_EQ(lines[0], "#002" + sp(8) + "050" + sp(8) + "0010" + sp(9) + "0" + sp(9) + "1" + sp(9) + "0 3  12" +
                                symbol + "5" + sp(9));
        // The spare integers start at columns 12 and 28 counted from 0, and the sample period
        // fills its 12 characters completely.
        EXPECT_EQ(lines[1], "MR-J4-10" + sp(4) + "12" + sp(14) + "-7" + sp(14) + "1.111111E-04" + sp(4) + "1" + sp(13));
        // The motor inertia 0.37 is stored divided by 10000, as 3.70E-05, while the load's inertia
        // is written as it is in memory.
        EXPECT_EQ(lines[2].substr(0, 56), "775.6592    2870.033    3.70E-05    1.48E-04    5654.867");
        // The motor name is followed by blanks up to column 56, where the encoder pulses start
        // with their own trailing blanks.
        EXPECT_EQ(lines[3].substr(0, 66), std::string("HG-KR13") + std::string(49, ' ') + "262144    ");
        // The fields have unequal widths. Text 1 keeps the locale's symbol, while texts 8 to 10
        // are written with "." even when memory holds "20,5".
        EXPECT_EQ(lines[4], "1" + symbol + "5   0x1234  4500  0x0000  0       1000   0x0010  20.5   70.0    25.0    ");
        EXPECT_EQ(lines[5], Row("Axis 1, comment"));
        // The response: rows 0 and 1 the headers, then the points, terminator at record 509.
        EXPECT_EQ(lines[6], Row("1.000000000E+0           1.000000000E+0           1.000000000E+0"));
        EXPECT_EQ(lines[7].substr(0, 14), "5.000000000E+2");
        // Record 6 holds element 0 of the response, so the last of its 502 rows is record 507.
        // Each series adds 1026 rows and a terminator, which leads to 1535 and 2562.
        EXPECT_EQ(lines[508], std::string(74, '0'));
        EXPECT_EQ(lines[1535], std::string(74, '0'));
        EXPECT_EQ(lines[2562], std::string(74, '0'));
        // The third stage's rows above index 513 carry blanks.
        EXPECT_NE(lines[509 + 513].substr(50, 24), std::string(24, ' '));
        EXPECT_EQ(lines[509 + 514].substr(50, 24), std::string(24, ' '));
        // Checks the last row of the second series section, index 1025, where the shorter third
        // stage has long ended.
        EXPECT_EQ(lines[1536 + 1025].substr(50, 24), std::string(24, ' '));
        // Model B: 150 x 1 -> 152 rows from record 2564.
        EXPECT_EQ(lines[2563], Row("150"));
        EXPECT_EQ(lines[2564], Row("1"));
        EXPECT_EQ(lines[2563 + 152], std::string(74, '0'));
        EXPECT_EQ(lines.back(), std::string(74, '0'));
        // "." everywhere but the unit factor and the parameter texts 1 to 7.
        for (std::size_t r = 0; r < lines.size(); ++r) {
            // Works on a copy and blanks the stretches where a comma is legitimate, so that a
            // comma left anywhere else fails. Columns 61 to 65 of record 0 are the unit factor,
            // columns 0 to 50 of record 4 the texts 1 to 7.
            std::string l = lines[r];
            if (r == 0) l.replace(61, 5, 5, ' ');
            if (r == 4) l.replace(0, 51, 51, ' ');
            if (r == 5) l.clear();  // the comment is text
            ASSERT_EQ(l.find(','), std::string::npos) << r << ": " << lines[r];
        }
        // The shared texts keep the locale's separator, the shared name its length.
        EXPECT_EQ(AnalyzerParamText[8], "20" + symbol + "5");
        // The writer pads the name in its record, and that padding must not reach the shared
        // variable.
        EXPECT_EQ(SimMotorName, "HG-KR13");
        text::ResetDecimalSymbolState();
    }
}

TEST_F(HgfFileTest, ASavedFileLoadsBackTheSameResultInEitherLocale) {
    for (const std::string symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        // Starts both passes from the same state, so nothing the first locale loaded can stand in
        // for the second.
        ResetAnalyzerResult();
        FillResult(4);
        UseLocale(symbol);
        // Ten characters longer than the name field: memory keeps all 60 after saving, and the
        // file gives back 50.
        SimMotorName = std::string(60, 'M');
        window.torque = "75";
        window.stroke = "200";
        window.vertical = true;
        window.modelLabel = true;
        // One choice of each group, 3 and 5, both different from the defaults 0 and 4, so the
        // loaded selection cannot be a leftover.
        window.options = {false, false, false, true, false, true};
        window.unitFactor = "1" + symbol + "5";
        window.comment = "Line 2 after repair";
        // A copy taken before saving, against which both the writer's side effects and the loaded
        // values are measured.
        const AnalyzerResultState saved = analyzerResult;
        const std::string path = Save("round.hgf");
        EXPECT_EQ(SimMotorName, std::string(60, 'M'));  // not padded, not cut
        EXPECT_EQ(AnalyzerParamText[8], "20" + symbol + "5");

        // Empties the shared result and takes a window with default settings, so every match below
        // has to come from the file.
        ResetAnalyzerResult();
        FileWindow loaded;
        ASSERT_TRUE(Load(loaded, path));
        EXPECT_TRUE(Shown().empty());
        // Ten significant digits are written for the response, which bounds the relative error at
        // 5e-10, within the 1e-9 allowed.
        for (auto [got, want] : {std::pair{&AnalyzerGain, &saved.AnalyzerGain},
                                 {&AnalyzerPhase, &saved.AnalyzerPhase},
                                 {&AnalyzerFreq, &saved.AnalyzerFreq}})
            for (std::size_t k = 0; k < want->size(); ++k)
                ASSERT_NEAR((*got)[k], (*want)[k], std::fabs((*want)[k]) * 1e-9) << k;
        for (auto [got, want] : {std::pair{&AnalyzerTm222, &saved.AnalyzerTm222},
                                 {&AnalyzerTm177, &saved.AnalyzerTm177},
                                 {&AnalyzerTm711, &saved.AnalyzerTm711}})
            for (std::size_t k = 0; k < want->size(); ++k)
                ASSERT_NEAR((*got)[k], (*want)[k], std::fabs((*want)[k]) * 1e-14) << k;
        // This series is written with fewer digits than the torque, hence the wider tolerance.
        for (auto [got, want] : {std::pair{&AnalyzerWr222, &saved.AnalyzerWr222},
                                 {&AnalyzerWr177, &saved.AnalyzerWr177},
                                 {&AnalyzerWr711, &saved.AnalyzerWr711}})
            for (std::size_t k = 0; k < want->size(); ++k)
                ASSERT_NEAR((*got)[k], (*want)[k], std::fabs((*want)[k]) * 1e-6) << k;
        ExpectClose(AnalyzerModel.A, saved.AnalyzerModel.A);
        ExpectClose(AnalyzerModel.B, saved.AnalyzerModel.B);
        ExpectClose(AnalyzerModel.C, saved.AnalyzerModel.C);
        ExpectClose(AnalyzerModel.D, saved.AnalyzerModel.D);
        EXPECT_NEAR(SimSamplePeriod, 0.00011111111111, 1e-10);
        EXPECT_NEAR(MarkerFreq1, saved.MarkerFreq1, 1e-4);
        // The field keeps 2870.033, an error of up to 0.0005. The first marker has one more
        // decimal, so its limit is ten times tighter.
        EXPECT_NEAR(MarkerFreq2, saved.MarkerFreq2, 1e-3);
        // The stored 3.70E-05 is multiplied by 10000 again on reading.
        EXPECT_NEAR(AnalyzerMotorInertia, 0.37, 1e-12);
        EXPECT_NEAR(AnalyzerInertia, 1.48e-4, 1e-16);
        EXPECT_NEAR(AnalyzerWmax, saved.AnalyzerWmax, 1e-3);
        EXPECT_EQ(AnalyzerSpareInt1, 12);
        EXPECT_EQ(AnalyzerSpareInt2, -7);
        EXPECT_EQ(AnalyzerAmpName, "MR-J4-10");
        EXPECT_EQ(AnalyzerParamFlag, "1");
        EXPECT_EQ(AnalyzerEncoderPulses, "262144    ");
        EXPECT_EQ(SimMotorName, std::string(50, 'M'));
        for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(AnalyzerParamText[i], saved.AnalyzerParamText[i]) << i;
        // The set-up, the comment and the curves on display.
        EXPECT_EQ(loaded.torque, "75");
        EXPECT_EQ(loaded.stroke, "200");
        EXPECT_TRUE(loaded.vertical);
        EXPECT_TRUE(loaded.modelLabel);
        EXPECT_FALSE(ModelCurvesStale);
        EXPECT_EQ(loaded.options, (std::array<bool, 6>{false, false, false, true, false, true}));
        EXPECT_EQ(loaded.unitFactor, "1" + symbol + "5");
        EXPECT_EQ(loaded.comment, "Line 2 after repair");
        EXPECT_EQ(loaded.caption, path);
        EXPECT_EQ(AnalyzerBaseFilePath, path);
        // Computed on loading from the stored rad/s and written with the current locale's symbol,
        // not copied from a text in the file.
        EXPECT_EQ(loaded.marker1, "123" + symbol + "45");
        EXPECT_EQ(loaded.marker2, "456" + symbol + "78");
        EXPECT_EQ(loaded.draws, 1);
        EXPECT_TRUE(AnalyzerFileLoaded);
        EXPECT_FALSE(AnalyzerMeasured);
        EXPECT_EQ(GainZeroY, 1080);
        EXPECT_EQ(PhaseZeroY, 520);
        EXPECT_EQ(MeasuredCurveSet.gain, AnalyzerGain);
        EXPECT_EQ(ModelCurveSet.freq, AnalyzerFreq);
        text::ResetDecimalSymbolState();
        // Both passes save to the same path, so without this the second pass's check of the base
        // path could succeed on the first pass's value.
        AnalyzerBaseFilePath.clear();
    }
}

TEST_F(HgfFileTest, NoResultWritesNothingAndAFailedWriteKeepsTheOldFile) {
    const std::string path = PathOf("old.hgf");
    WriteBytes(path, "the old file");
    // Taken with the old file already in place, so at the end the folder must hold exactly that
    // one file.
    const std::set<std::string> before = Entries();
    app::SelectedFilePath = path;
    SaveHgfFile(window);  // element 0 of the response arrays is 0
    EXPECT_EQ(Bytes(path), "the old file");
    EXPECT_TRUE(Shown().empty());

    FillResult(150);
    // A folder that is a regular file.
    app::SelectedFilePath = path + "/inside.hgf";
    SaveHgfFile(window);
    // A path that runs through a regular file cannot be opened, which the user sees as one message
    // and not as an exception.
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    Clear();
    // A write that stops half-way at the file-size limit.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The signal's default action ends the process. Ignored, the write past the limit fails with
    // an error the writer can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The order-150 file needs 25376 x 76 = 1928576 bytes, so the write gets under way and then
    // stops. Lowering just the soft limit lets the process raise it again afterwards.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    app::SelectedFilePath = path;
    SaveHgfFile(window);
    // Limit and signal are restored before the checks, so that whatever they write themselves is
    // not subject to the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(Bytes(path), "the old file");
    // A value that is not finite is no file: "0039", the old file stays.
    Clear();
    // A single entry deep in the last section spoils the save, so the old file survives just
    // because nothing replaces it before all values are converted or written.
    AnalyzerModel.A[5] = std::nan("");
    SaveHgfFile(window);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Bytes(path), "the old file");
    EXPECT_EQ(Entries(), before);  // no temporary file left behind
}

TEST_F(HgfFileTest, FilesInOverlayModeFillTheSlotsAsARingOfSeven) {
    FillResult(2);
    OverlayMode = 1;
    FileWindow w;
    std::vector<int> slots;
    for (int i = 0; i < 8; ++i) {
        // A different first point per file tells the slots apart. The values -1.5 to -8.5 survive
        // the ten-digit text exactly, which allows the equality check below.
        AnalyzerGain[2] = -1.5 - i;  // each file's own first point
        const std::string p = Save("f" + std::to_string(i) + ".hgf");
        ASSERT_TRUE(Load(w, p));
        slots.push_back(OverlaySlot);
        // Slots count from 1 and the store from 0. Series 0 is the gain, and its index 2 is the
        // first point after the headers.
        EXPECT_EQ(OverlayStore[static_cast<std::size_t>(OverlaySlot - 1)].series[0][2], -1.5 - i);
        // The flag stays false even when the seventh file takes the last free slot; it turns true
        // when the eighth overwrites slot 1.
        if (i < 7) {
            EXPECT_FALSE(OverlayFull);
        }
    }
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1}));
    EXPECT_TRUE(OverlayFull);
    // The base path stays that of the first file, even after its slot was given to another one.
    EXPECT_EQ(AnalyzerBaseFilePath, PathOf("f0.hgf"));
    // An older file cannot join: "0266", caption and path as before.
    const std::string legacy = PathOf("legacy.hgf");
    WriteBytes(legacy, "#001 not the current layout\r\n");
    const std::string caption = w.caption;
    EXPECT_FALSE(Load(w, legacy));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0266"});
    EXPECT_EQ(w.caption, caption);
    // `Load` had already put the refused path into the shared variable, so the reader has to set
    // it back to the file still on display.
    EXPECT_EQ(app::SelectedFilePath, caption);
}

TEST_F(HgfFileTest, AFileWithNoMarkerIsRefusedAndAnEmptyOneReported) {
    FillResult(2);
    // Puts a sound file on display first, so there is a result and a caption that the refusals
    // could damage.
    Load(window, Save("good.hgf"));
    const AnalyzerResultState before = analyzerResult;
    const std::string none = PathOf("none.hgf");
    // Long enough to hold many records, so it is refused for its missing marker and not for its
    // size. An empty file gets a different message.
    WriteBytes(none, std::string(60000, 'x'));
    EXPECT_FALSE(Load(window, none));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0131"});
    Clear();
    const std::string empty = PathOf("empty.hgf");
    WriteBytes(empty, "");
    EXPECT_FALSE(Load(window, empty));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(AnalyzerGain, before.AnalyzerGain);
    EXPECT_EQ(window.caption, PathOf("good.hgf"));
}

// Damaged files: each refused with "0039", the result, captions and flags shown before intact.
TEST_F(HgfFileTest, ADamagedFileIsRefusedAndLeavesTheShownResult) {
    FillResult(3);
    const std::vector<std::string> good = Lines(Bytes(Save("good.hgf")));
    // Positions of B, D and A, computed instead of written out because they depend on the order of
    // the model.
    const std::size_t b = SectionStart(good, 3), d = SectionStart(good, 5), a = SectionStart(good, 6);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    std::vector<Case> cases;
    // Copies the sound file and replaces one record, so each such case carries a single fault and
    // no other can cause the refusal.
    auto with = [&](const char* name, std::size_t record, const std::string& row) {
        Case c{name, good};
        c.lines[record] = row;
        cases.push_back(c);
    };
    // Record 7 is element 1 of the response, the point count of each column. Only the gain's count
    // is raised, far past the 500 points the file holds.
    with("point count 9999", 7, Row("9.999000000E+3           5.000000000E+2           5.000000000E+2"));
    {
        // Both dimensions agree with each other and exceed the 150 of the largest model saved
        // here; the entries behind them are still those of order 3.
        Case c{"A of 151 x 151", good};
        c.lines[a] = Row("151");
        c.lines[a + 1] = Row("151");
        cases.push_back(c);
    }
    {
        Case c{"B of 3 x 2", good};
        c.lines[b + 1] = Row("2");
        cases.push_back(c);
    }
    // Overwrites the three characters of the torque, columns 12 to 14, and keeps the rest of the
    // record in its place.
    with("settings field abc", 0, "#002        abc" + good[0].substr(15));
    // 40000 lies above 32767, the largest 16-bit value. The 12 characters replace exactly the
    // field from column 12 to 23.
    with("16-bit field of 40000", 1, good[1].substr(0, 12) + "40000       " + good[1].substr(24));
    with("a NaN value", 20, Row("NaN                      1.000000000E+0           1.000000000E+0"));
    // The largest Double is about 1.8E+308, so the text is a well-formed number that still has no
    // value to store.
    with("a value beyond a Double", 21, Row("1E+999"));
    {
        // D is 1 x 1: two dimensions and one value at d to d + 2. The extra rows go in at d + 3,
        // just before the terminator.
        Case c{"D longer than its array", good};
        c.lines.insert(c.lines.begin() + static_cast<long>(d + 3), {Row("1"), Row("2")});
        cases.push_back(c);
    }
    {
        // Without record 508 the rows of the first series follow the response directly, so its
        // section appears to run on.
        Case c{"the response without its terminator", good};
        c.lines.erase(c.lines.begin() + 508);
        cases.push_back(c);
    }
    ASSERT_TRUE(Load(window, PathOf("good.hgf")));
    // Differs from both the file's 50 and the default 50, so a reader that touched the set-up or
    // called `Init` before refusing is noticed.
    window.torque = "33";
    const AnalyzerResultState before = analyzerResult;
    const FileWindow shown = window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        const std::string path = PathOf("bad.hgf");
        WriteBytes(path, Join(c.lines));
        EXPECT_FALSE(Load(window, path));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_EQ(AnalyzerGain, before.AnalyzerGain);
        EXPECT_EQ(AnalyzerModel.A, before.AnalyzerModel.A);
        EXPECT_EQ(AnalyzerTm222, before.AnalyzerTm222);
        EXPECT_EQ(OverlaySlot, before.OverlaySlot);
        EXPECT_EQ(window.caption, shown.caption);
        EXPECT_EQ(window.torque, "33");
        // Equal counts show that the file was checked as a whole before the window was
        // initialised.
        EXPECT_EQ(window.inits, shown.inits);
    }
}

// Cut, zero-tailed and shortened copies of a sound file, through each of the three readers: each
// refused with "0039", the result in memory as it was. Only a file that lacks no more than its
// last terminator, or a response without its rows past the last point, still loads.
TEST_F(HgfFileTest, ACutOrShortenedFileIsRefusedByEveryReader) {
    FillResult(3);
    const std::string goodBytes = Bytes(Save("good.hgf"));
    const std::vector<std::string> good = Lines(goodBytes);
    const std::size_t series = SectionStart(good, 1), b = SectionStart(good, 3), a = SectionStart(good, 6);
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // The first `records` records of the file. 508 gives the complete response without its
    // terminator; 509 adds the terminator and leaves every later section out.
    auto lines = [&](std::size_t records) { return goodBytes.substr(0, records * 76); };
    // Cut at a record's end: inside the response, after its terminator, inside the series and
    // the models, one value short of matrix A.
    for (std::size_t records : {std::size_t{7}, std::size_t{300}, std::size_t{508}, std::size_t{509}, series + 700,
                                b + 1, b + 3, a + 1, a + 10, good.size() - 2})
        cases.push_back({"cut after record " + std::to_string(records), lines(records)});
    // Cut inside a record, and inside the header records.
    cases.push_back({"cut inside a series row", goodBytes.substr(0, (series + 3) * 76 + 30)});
    // Two whole records and 20 characters of the third, so the marker is present and readable but
    // the header is not complete.
    cases.push_back({"cut inside record 3", goodBytes.substr(0, 2 * 76 + 20)});
    cases.push_back({"only the marker", "#002"});
    // The tail zeroed, as a copy stopped by a full disk leaves it: inside A, inside the series.
    for (std::size_t from : {(a + 4) * 76, series * 76 + 1000}) {
        std::string z = goodBytes;
        // These are NUL bytes, not the character "0" of a terminator. The file keeps its full
        // length, so its size alone does not reveal the damage.
        std::fill(z.begin() + static_cast<long>(from), z.end(), '\0');
        cases.push_back({"zeroed from byte " + std::to_string(from), z});
    }
    // A section shorter than its header: a terminator in place of a value, or a row taken out.
    {
        std::vector<std::string> l = good;
        // Row a + 5 is the fourth of the nine entries, so the section ends after three values
        // while the header still says 3 x 3.
        l[a + 5] = std::string(74, '0');
        cases.push_back({"matrix A ends early", Join(l)});
        l = good;
        l.erase(l.begin() + static_cast<long>(b + 2));
        cases.push_back({"matrix B one value short", Join(l)});
        l = good;
        // Record 400 is a point in the middle: the header still counts 500 but 499 follow, and the
        // terminator comes one row early.
        l.erase(l.begin() + 400);
        cases.push_back({"the response one point short", Join(l)});
        l = good;
        l.erase(l.begin() + static_cast<long>(series + 600));
        cases.push_back({"the torque series one row short", Join(l)});
    }
    cases.push_back({"empty", ""});

    using Reader = std::function<void()>;
    // Gives the three readers one signature. Their return values are dropped, because here the
    // message and the untouched memory decide.
    const std::pair<const char*, Reader> readers[] = {
        {"analyzer", [&] { Load(window, PathOf("bad.hgf")); }},
        {"simulation", [] { LoadHgfForSim(); }},
        {"robust", [] { LoadHgfForRobust(); }},
    };
    // The files under test hold a model of order 3, so matrices of order 2 in memory expose a
    // reader that stores part of a model before refusing.
    FillResult(2);
    const AnalyzerResultState before = analyzerResult;
    for (const auto& [readerName, read] : readers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(readerName) + ": " + c.name);
            Clear();
            WriteBytes(PathOf("bad.hgf"), c.bytes);
            // The simulation's and the robust tuning's readers take the path from this variable.
            app::SelectedFilePath = PathOf("bad.hgf");
            read();
            EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
            EXPECT_EQ(AnalyzerGain, before.AnalyzerGain);
            EXPECT_EQ(AnalyzerTm222, before.AnalyzerTm222);
            EXPECT_EQ(AnalyzerWr711, before.AnalyzerWr711);
            EXPECT_EQ(AnalyzerModel.A, before.AnalyzerModel.A);
            EXPECT_EQ(AnalyzerModel.B, before.AnalyzerModel.B);
            EXPECT_EQ(SimMotorName, before.SimMotorName);
            EXPECT_EQ(OverlaySlot, before.OverlaySlot);
            EXPECT_EQ(BodeFreqMax, before.BodeFreqMax);
        }
    }

    // What still loads: a file without its last terminator, and a response of fewer points
    // whose rows past the last point are left out.
    const AnalyzerResultState saved = [&] {
        // Fills the shared result as a side effect and returns a copy of it; the order-2 fill
        // further on then makes memory differ from the file.
        FillResult(3);
        return analyzerResult;
    }();
    WriteBytes(PathOf("open.hgf"), lines(good.size() - 1));
    FillResult(2);
    Clear();
    ASSERT_TRUE(Load(window, PathOf("open.hgf")));
    EXPECT_TRUE(Shown().empty());
    ExpectClose(AnalyzerModel.A, saved.AnalyzerModel.A);
    {
        FillResult(3);
        // Lowers the counts in the header alone; the writer still puts out the rows behind point
        // 100.
        AnalyzerGain[1] = AnalyzerPhase[1] = AnalyzerFreq[1] = 100;
        std::vector<std::string> l = Lines(Bytes(Save("fewer.hgf")));
        // Removes elements 102 to 501, 400 rows, so the terminator follows directly after the 100
        // counted points.
        l.erase(l.begin() + 6 + 102, l.begin() + 6 + 502);
        WriteBytes(PathOf("fewer.hgf"), Join(l));
        FillResult(2);
        app::SelectedFilePath = PathOf("fewer.hgf");
        ASSERT_TRUE(LoadHgfForSim());
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(AnalyzerGain[1], 100);
        ExpectClose(AnalyzerModel.C, saved.AnalyzerModel.C);
    }
}

// ---- the older layouts, made from their tables

std::string Record(const std::vector<std::pair<int, std::string>>& fields, int length) {
    // `length` counts the line end, and field positions count from 1 as in the layout tables: {13,
    // "5"} lands at index 12. A text must fit before the end of the record, or the record grows.
    std::string r(static_cast<std::size_t>(length - 2), ' ');
    for (const auto& [start, text] : fields) r.replace(static_cast<std::size_t>(start - 1), text.size(), text);
    return r + "\r\n";
}

// A file of the older layout: 58-byte records (fields of 18) or 76-byte ones (fields of 24).
// record960: "" for the marker alone at the end of the file, else the set-up record's fields.
std::string LegacyFile(int length, const std::vector<std::pair<int, std::string>>& record960, bool markerOnly) {
    const bool short58 = length == 58;
    // A blank separates the columns: 18 characters from position 1, then 20 and 39, or 24
    // characters from 1, then 26 and 51.
    const int f2 = short58 ? 20 : 26, f3 = short58 ? 39 : 51;
    std::string out;
    // The first field serves differently in the two layouts: the 76-byte one is read as the
    // amplifier name, while the 58-byte one is expected back as the comment "ABCD".
    out += Record({{1, short58 ? "41424344" : "AMP-76"}, {13, "5"}, {29, "-3"}, {45, "0.0005"}}, length);
    out += Record({{1, "1000"}, {13, "2000"}, {25, "0.37"}, {37, "1.5E-04"}, {49, "5000"}}, length);
    out += Record({{1, "ABC/MT-PC05"}}, length);
    // Records 4 to 140 are the 137 coefficient rows, index r - 4. Record 4 gives `AnalyzerDend[0]`
    // = 4.5 and record 140 gives `AnalyzerNumd[136]` = -140.25.
    for (int r = 4; r <= 140; ++r)
        out += Record({{1, std::to_string(r) + ".5"}, {30, "-" + std::to_string(r) + ".25"}}, length);
    out += Record({}, length);
    // 302 rows: two headers and the 300 points of the shorter response. The second column is
    // negative from k = 2 on, so a swap of gain and phase would show.
    for (int r = 142; r <= 443; ++r) {
        const int k = r - 142;
        const std::string v = k == 0 ? "1" : k == 1 ? "300" : std::to_string(k) + ".125";
        out += Record({{1, v}, {f2, k < 2 ? v : "-" + v}, {f3, v}}, length);
    }
    // Two blocks of 258 rows, torque up to record 701 and speed from 702, each with two headers
    // and 256 samples. The -1.28 stands just in the torque block.
    for (int r = 444; r <= 959; ++r) {
        const int k = r < 702 ? r - 444 : r - 702;
        const std::string v = k == 0 ? "1" : k == 1 ? "256" : k == 2 && r < 702 ? "-1.28" : "0." + std::to_string(k);
        out += Record({{1, v}, {f2, v}, {f3, v}}, length);
    }
    // With the marker alone the file ends after four characters of record 960, without a line end;
    // otherwise the record is complete.
    if (markerOnly)
        out += "#001";
    else
        out += Record(record960, length);
    return out;
}

TEST_F(HgfFileTest, TheOlder76ByteLayoutFeedsTheSimulation) {
    WriteBytes(PathOf("old76.hgf"), LegacyFile(76, {{1, "#001"}}, false));
    app::SelectedFilePath = PathOf("old76.hgf");
    // Values a reader for the analyzer window would change, set beforehand so the checks at the
    // end show that this one leaves them.
    OverlaySlot = 3;
    AnalyzerFileLoaded = false;
    LoadHgfForSim();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(AnalyzerGain[1], 300);
    EXPECT_EQ(AnalyzerPhase[5], -5.125);
    EXPECT_EQ(AnalyzerDend[0], 4.5);
    EXPECT_EQ(AnalyzerNumd[136], -140.25);
    EXPECT_EQ(AnalyzerWr711[257], 0.257);
    EXPECT_EQ(AnalyzerAmpName, "AMP-76");
    EXPECT_EQ(AnalyzerSpareInt2, -3);
    EXPECT_EQ(SimSamplePeriod, 0.0005);
    EXPECT_EQ(MarkerFreq2, 2000);
    EXPECT_EQ(AnalyzerInertia, 1.5e-4);
    EXPECT_EQ(SimMotorName, "ABC/MT-PC05");
    EXPECT_EQ(OverlaySlot, 3);
    EXPECT_FALSE(AnalyzerFileLoaded);
    // In overlay mode the older file is not read.
    OverlayMode = 1;
    // Differs from the 300 in the file, so the check after the refusal can tell whether the
    // response was read after all.
    AnalyzerGain[1] = 500;
    LoadHgfForSim();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0266"});
    EXPECT_EQ(AnalyzerGain[1], 500);
}

TEST_F(HgfFileTest, TheOlder58ByteLayoutShowsOnTheShorterAxis) {
    // The name in the file is "ABC/MT-PC05" and the row that applies is MT-PC05. The other row,
    // with 1.30, would give a different torque if it were picked.
    std::ofstream(dataDir / "MotCnst.dat") << "HG-KR13      1.30      x\r\nMT-PC05      0.64      y\r\n";
    WriteBytes(PathOf("marker.hgf"), LegacyFile(58, {}, true));
    ASSERT_TRUE(Load(window, PathOf("marker.hgf")));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(BodeFreqMax, 2000);
    EXPECT_EQ(AnalyzerGain[1], 300);
    EXPECT_EQ(AnalyzerFreq[301], 301.125);
    EXPECT_EQ(OverlayStore[0].series[1][5], -5.125);
    EXPECT_TRUE(window.legacyLabel);
    EXPECT_EQ(window.comment, "ABCD");
    EXPECT_EQ(AnalyzerMotorInertia, 0.37);  // as stored, not scaled
    // The torque from the motor constant: 1.28 / 0.64 x 100.
    EXPECT_EQ(window.torque, "200");
    EXPECT_EQ(window.caption, PathOf("marker.hgf"));
    EXPECT_TRUE(AnalyzerFileLoaded);

    // A complete set-up record: its torque, stroke, axis and curves.
    WriteBytes(PathOf("full.hgf"),
               LegacyFile(58, {{1, "#001"}, {13, "075"}, {24, "0200"}, {37, "1"}, {47, "0"}}, false));
    FileWindow other;
    ASSERT_TRUE(Load(other, PathOf("full.hgf")));
    // The set-up record decides here: its "075" loses the leading zero, and the 200 worked out
    // from the motor constant does not appear.
    EXPECT_EQ(other.torque, "75");
    EXPECT_EQ(other.stroke, "200");
    EXPECT_TRUE(other.vertical);
    EXPECT_TRUE(other.modelLabel);
    EXPECT_FALSE(ModelCurvesStale);

    // The robust tuning's reader with no analyzer window: the arrays, and no window touched.
    ResetAnalyzerResult();
    int asked = 0;
    // Stands for a program without an analyzer window and counts the questions: the reader must
    // ask once, accept null and still fill the arrays.
    tuning::Hooks().analyzerFileWindow = [&asked]() -> HgfAnalyzerWindow* {
        ++asked;
        return nullptr;
    };
    app::SelectedFilePath = PathOf("marker.hgf");
    LoadHgfForRobust();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(AnalyzerGain[1], 300);
    EXPECT_EQ(AnalyzerDend[3], 7.5);
}

TEST_F(HgfFileTest, TheSimulationsReaderLeavesTheAnalyzerWindowAlone) {
    FillResult(2);
    const std::string path = Save("sim.hgf");
    const AnalyzerResultState saved = analyzerResult;
    ResetAnalyzerResult();
    // From here to the parameter text, values are planted that differ from what the file or a
    // reset would leave, so each later equality shows a variable the simulation's reader does not
    // touch.
    OverlayMode = 1;
    OverlaySlot = 4;
    AnalyzerFileLoadedOnce = true;
    OverlayStore[3].series[0][2] = 99;
    BodeFreqMax = 2000;
    AnalyzerPointCount = 300;
    AnalyzerMeasured = true;
    AnalyzerParamText[3] = "kept";
    app::SelectedFilePath = path;
    LoadHgfForSim();
    EXPECT_TRUE(Shown().empty());
    ExpectClose(AnalyzerGain, saved.AnalyzerGain, 1e-9);
    ExpectClose(AnalyzerModel.C, saved.AnalyzerModel.C);
    EXPECT_EQ(SimMotorName, "HG-KR13");
    EXPECT_NEAR(SimSamplePeriod, 0.00011111111111, 1e-10);
    EXPECT_EQ(OverlaySlot, 4);
    EXPECT_EQ(OverlayStore[3].series[0][2], 99);
    // The file's response has 500 points on the 4500 Hz axis, so an unchanged 2000 and 300 mean
    // the axis was not taken over.
    EXPECT_EQ(BodeFreqMax, 2000);
    EXPECT_EQ(AnalyzerPointCount, 300);
    EXPECT_TRUE(AnalyzerMeasured);
    EXPECT_FALSE(AnalyzerFileLoaded);
    EXPECT_EQ(AnalyzerParamText[3], "kept");
    // Still the value from the reset: this reader leaves out the motor inertia, which the robust
    // tuning's reader picks up below.
    EXPECT_EQ(AnalyzerMotorInertia, 0);

    // The robust tuning's reader takes the axis, the next slot and the parameter texts as written.
    text::SetLocaleDecimalSymbol(",");
    LoadHgfForRobust();
    EXPECT_EQ(BodeFreqMax, 4500);
    EXPECT_EQ(AnalyzerPointCount, 500);
    // Overlay mode is still on, so the load moves on from slot 4 to 5.
    EXPECT_EQ(OverlaySlot, 5);
    EXPECT_FALSE(AnalyzerMeasured);
    EXPECT_EQ(AnalyzerParamText[3], "4500");
    EXPECT_NEAR(AnalyzerMotorInertia, 0.37, 1e-12);
    ExpectClose(AnalyzerModel.A, saved.AnalyzerModel.A);
}

TEST_F(HgfFileTest, NumberTextsFitTheirFieldsAndParseBack) {
    struct Case {
        double value;
        int width;
        const char* text;
        double relative;  // what the digits that fit keep
    };
    // The digits are cut to what the width allows: twelve characters hold 1.111111E-04, and eight
    // hold -1.2E+09, which loses almost 3 % and therefore gets the limit 0.05. A limit of 0
    // demands an exact return.
    const Case cases[] = {{0.00011111111111, 12, "1.111111E-04", 1e-6},
                          {5.555555555e-05, 12, "5.555556E-05", 1e-6},
                          {775.66370, 8, "775.6637", 1e-7},
                          {-1234567890.5, 8, "-1.2E+09", 0.05},
                          {0, 8, "0", 0},
                          {12, 12, "12", 0}};
    for (const Case& c : cases) {
        const std::string t = HgfGeneralText(c.value, c.width);
        EXPECT_EQ(t, c.text) << c.value;
        EXPECT_NEAR(HgfDecimalParse(t), c.value, std::fabs(c.value) * c.relative);
    }
    EXPECT_EQ(HgfScientificText(0), "0.000000000E+0");
    EXPECT_EQ(HgfScientificText(-1.5e-12), "-1.500000000E-12");
    EXPECT_EQ(HgfShortScientificText(3.7e-5), "3.70E-05");
    struct Parse {
        const char* text;
        double value;
    };
    // The parser takes the longest number at the start and ignores the rest: "1.2.3" stops at the
    // second point and "7E" drops an exponent without digits. "D" works as an exponent letter,
    // "&H" starts a hexadecimal number, and a text without a number gives 0.
    const Parse parses[] = {{"  -1.5E+3xyz", -1500},
                            {"1.2.3", 1.2},
                            {"&H1F", 31},
                            {"", 0},
                            {"abc", 0},
                            {"+.5", 0.5},
                            {"7E", 7},
                            {"2D2", 200}};
    for (const Parse& p : parses) EXPECT_EQ(HgfDecimalParse(p.text), p.value) << p.text;
    // Halves go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4.
    EXPECT_EQ(HgfInteger(2.5), 2);
    EXPECT_EQ(HgfInteger(3.5), 4);
    // Out-of-range and non-finite input throws instead of giving a substitute value, unlike plain
    // text such as "abc", which parses as 0.
    EXPECT_THROW(HgfInteger(40000), vb::VbError);
    EXPECT_THROW(HgfDecimalParse("nan"), vb::VbError);
}

}  // namespace
}  // namespace twr::analyzer
