// The wizard's machine and command files: the readers of the machine-analyzer and graph files
// into the search's records, the motor table look-up, and the checks of both pages, on files of
// the 76-byte layout and graph files written by the graph's own writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "advgs/io/command_file.h"
#include "advgs/io/machine_file.h"
#include "advgs/records/hea_records.h"
#include "advgs/wizard/file_checks.h"
#include "advgs/wizard/wizard_state.h"
#include "advgs_fixture.h"
#include "app/app_state.h"
#include "graph/graph_file.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "hea_files_fixture.h"
#include "platform/vbrt/vb_number.h"
#include "support/file_bytes.h"
#include "tuning/analyzer_result.h"

namespace twr::advgs {
namespace hea_files_test {

namespace fs = std::filesystem;
using test::hea_files::GpfSpec;
using test::hea_files::HgfSpec;

// Every test starts from the same globals and the same motor table, because the readers take the
// connected amplifier and the table from shared state rather than from arguments. The file helpers
// write into tempDir and return the path, so a call can stand directly inside a check.
class HeaFilesTest : public test::AdvgsFixture {
protected:
    // The globals are set again for each test since the command file cases leave other amplifier
    // types, sub-kinds and graph modes behind. The third motor line also carries an alternative
    // name, which the look-up test relies on.
    void SetUp() override {
        AdvgsFixture::SetUp();
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        graph::GraphMltMode = 0;
        test::hea_files::WriteMotorTable(
            dataDir, {test::hea_files::MotorLine("MTR-13", "8192"), test::hea_files::MotorLine("MTR-23", "131072"),
                      test::hea_files::MotorLine("XY-12", "4096", "LIN-ALT 7")});
    }
    // The file is written at the moment of the call, and the name alone decides its path, so two
    // specs that must exist side by side need different names.
    fs::path Hgf(const std::string& name, const HgfSpec& spec = {}) {
        const fs::path p = tempDir / (name + ".hgf");
        test::hea_files::WriteHgf(p, spec);
        return p;
    }
    fs::path Gpf(const std::string& name, const GpfSpec& spec = {}) {
        const fs::path p = tempDir / (name + ".gpf");
        test::hea_files::WriteGpf(p, spec);
        return p;
    }
    // The messages so far forgotten; OK answers queued again.
    void Forget() {
        ui.Clear();
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
    }
    // The detail text of the last message shown (what follows its wording).
    std::string LastText() const { return ui.Requests().empty() ? std::string() : ui.Requests().back().text; }
};

// ---- machine files

TEST_F(HeaFilesTest, MachineFileIsReadWholeWithoutTouchingTheAnalyzer) {
    // Marker values are put into the analyzer window's globals first; the checks at the end show
    // whether the reader wrote to any of them.
    tuning::BodeFreqMax = 1000;
    tuning::BodeFreqMin = 5;
    tuning::AnalyzerPointCount = 77;
    const auto gainBefore = tuning::AnalyzerGain;
    HgfSpec spec;
    // The leading blanks must be gone from EncoderResolutionText, as the check below expects the
    // bare digits.
    spec.encoderPulses = "  131072";
    HeaMachineData m;
    ASSERT_EQ(ReadHgfFile(m, Hgf("m").string()), -1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_DOUBLE_EQ(m.MotorInertia, 1200);
    EXPECT_DOUBLE_EQ(m.TotalInertia, 0.36);
    EXPECT_EQ(m.MotorName, "MTR-23");
    EXPECT_EQ(m.EncoderResolutionText, "131072");
    // The expected text comes from the same number conversion, so the test does not depend on how
    // 0.0005 is spelled as text.
    EXPECT_EQ(m.SampleTime, vb::CStr(0.0005));
    EXPECT_EQ(m.AnalyzerParams[0], "4500");
    EXPECT_EQ(m.AnalyzerParams[3], "10");
    EXPECT_EQ(m.AnalyzerParams[7], vb::CStr(1.5));
    // The data rows from index 0, the full capacities, the tails 0.
    ASSERT_EQ(m.Gain.size(), 500u);
    // The expected values are computed by the fixture's response function for row 7 of 200, not
    // copied from the file, hence the small tolerances below.
    double g = 0, p = 0;
    test::hea_files::TwoMassResponse(test::hea_files::ResponseFreq(7, 200), g, p);
    EXPECT_NEAR(m.Gain[7], g, 1e-6);
    EXPECT_NEAR(m.Phase[7], p, 1e-6);
    EXPECT_NEAR(m.Freq[199], test::hea_files::ResponseFreq(199, 200), 1e-4);
    // With 200 response rows, index 199 is the last one filled and index 200 the first of the zero
    // tail, so this pair of checks would catch a shift by one row.
    EXPECT_EQ(m.Freq[200], 0);
    EXPECT_NEAR(m.Tm222[10], test::hea_files::Excitation(10), 1e-9);
    EXPECT_NEAR(m.Wr711[10], test::hea_files::SpeedResponse(10) / 4, 1e-9);
    ASSERT_EQ(m.Tm711.size(), 512u);
    ASSERT_EQ(m.ModelA.size(), 22503u);
    // The model vectors keep their full capacity whatever the file holds, so just the leading
    // values are compared here.
    EXPECT_EQ(std::vector<double>(m.ModelA.begin(), m.ModelA.begin() + 6), test::hea_files::ModelA(0.0005));
    EXPECT_EQ(std::vector<double>(m.ModelD.begin(), m.ModelD.begin() + 3), test::hea_files::ModelD());
    // The reader also stores the models in SavedModel, with A at index 0 and D at index 3.
    EXPECT_EQ(m.SavedModel[0], m.ModelA);
    EXPECT_EQ(m.SavedModel[3], m.ModelD);
    // An open analyzer window keeps what it believes of its own result.
    EXPECT_EQ(tuning::BodeFreqMax, 1000);
    EXPECT_EQ(tuning::BodeFreqMin, 5);
    EXPECT_EQ(tuning::AnalyzerPointCount, 77);
    EXPECT_EQ(tuning::AnalyzerGain, gainBefore);
}

TEST_F(HeaFilesTest, MachineFileBlocksEndAtTheirCapacityZeroRowOrTheEnd) {
    struct Case {
        const char* name;
        HgfSpec spec;
        std::int16_t result;
    };
    // Each variant changes one property of the default file, so a failing case points to one rule.
    // 500 response rows fill the capacity exactly, while 501 must be refused instead of being cut
    // off.
    HgfSpec older, full, tooLong, longSeries, atEnd;
    older.marker = "#001";
    full.responseRows = 500;
    tooLong.responseRows = 501;
    longSeries.seriesRows = 1024;
    atEnd.endWithoutZeroRow = true;
    // Result 2 stands for an older marker and comes without a message, 0 is a refusal with message
    // 0039, and -1 is success. A block that ends with the file instead of a zero row still counts
    // as complete.
    const Case cases[] = {{"older", older, 2},
                          {"full", full, -1},
                          {"tooLong", tooLong, 0},
                          {"series", longSeries, -1},
                          {"atEnd", atEnd, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        tuning::BodeFreqMax = 1000;
        HeaMachineData m;
        // The name is set beforehand to show that a refused file leaves the caller's record as it
        // was, even when the refusal comes late, as with row 501.
        m.MotorName = "untouched";
        EXPECT_EQ(ReadHgfFile(m, Hgf(c.name, c.spec).string()), c.result);
        EXPECT_EQ(tuning::BodeFreqMax, 1000);
        if (c.result != -1) {
            EXPECT_EQ(m.MotorName, "untouched");
            EXPECT_EQ(Shown(), c.result == 0 ? std::vector<std::string>{"0039"} : std::vector<std::string>{});
            continue;
        }
        EXPECT_TRUE(Shown().empty());
        // For the full file this is index 499, the last slot of the 500, so the check reaches the
        // very edge of the capacity.
        const auto last = static_cast<std::size_t>(c.spec.responseRows - 1);
        EXPECT_NEAR(m.Freq[last], test::hea_files::ResponseFreq(static_cast<int>(last), c.spec.responseRows), 1e-3);
        // Row 513 of a series block has no third column: it lands in the first two only.
        if (c.spec.seriesRows == 1024) {
            EXPECT_NEAR(m.Tm222[512], test::hea_files::Excitation(512), 1e-9);
            EXPECT_NEAR(m.Tm177[1023], test::hea_files::Excitation(1023) / 2, 1e-9);
            EXPECT_EQ(m.Tm711.size(), 512u);
        }
        // The model's 0 in exponent form does not end its block.
        EXPECT_EQ(m.ModelA[5], 1);
        EXPECT_EQ(m.ModelA[4], 0.0005);
    }
}

TEST_F(HeaFilesTest, MotorConstantsByNameAlternativeAndSlash) {
    struct Case {
        const char* name;
        std::int16_t result;
        const char* pulses;
    };
    // Blanks around the name are ignored, but case is not. A name with a slash is also tried by
    // the part after it, so AB/XY-12 finds XY-12. That part is not compared with the alternative
    // names, which is why AB/LIN-ALT 7 fails although LIN-ALT 7 alone is found.
    const Case cases[] = {{"MTR-23", -1, "131072"}, {"AB/XY-12", -1, "4096"}, {"LIN-ALT 7", -1, "4096"},
                          {" MTR-13 ", -1, "8192"}, {"mtr-23", 0, ""},        {"AB/LIN-ALT 7", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaMotorConstants m;
        m.MotorName = "before";
        EXPECT_EQ(ReadMotorConstants(c.name, m), c.result);
        EXPECT_TRUE(Shown().empty());
        // An unknown name is an ordinary outcome: result 0, no message, and the record keeps its
        // former contents.
        if (c.result != -1) {
            EXPECT_EQ(m.MotorName, "before");
            continue;
        }
        // The record takes the name as it was asked for, including blanks and any prefix before
        // the slash, not the name in the table row.
        EXPECT_EQ(m.MotorName, c.name);
        EXPECT_EQ(m.Col80To89, c.pulses);
        EXPECT_EQ(m.Col60To69, "0.12");
        EXPECT_EQ(m.Col106To111, "6000");
        // The tenth keeps its fraction: 131072 pulses give the text of 13107.2.
        EXPECT_EQ(m.EncoderResolutionTenth, vb::CStr(std::stod(c.pulses) / 10));
    }
}

// Both a matching row with an empty pulse field and a table without rows return 0, the same result
// as an unknown name. The message 0039 is what tells these failures from a motor that is simply
// not listed.
TEST_F(HeaFilesTest, MotorTableFailuresShow0039) {
    for (const std::vector<std::string>& table :
         {std::vector<std::string>{test::hea_files::MotorLine("MTR-23", "")}, std::vector<std::string>{}}) {
        Forget();
        test::hea_files::WriteMotorTable(dataDir, table);
        HeaMotorConstants m;
        EXPECT_EQ(ReadMotorConstants("MTR-23", m), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_TRUE(m.MotorName.empty());
    }
}

// ---- command files

TEST_F(HeaFilesTest, CommandFileCompatibilityWithTheConnectedAmplifier) {
    struct Case {
        const char* name;
        GpfSpec spec;
        std::int16_t type, subKind, multi;
        const char* message;  // "" accepted
    };
    GpfSpec two21;
    two21.ampType = 21;
    // Copied from two21, so it has the same model number and differs in its kind and its extra
    // field, which together make it the multi-axis file.
    GpfSpec three1 = two21;
    three1.kind = "GRAPH3_FILE";
    three1.extra = "1";
    GpfSpec type12;
    type12.ampType = 12;
    GpfSpec sub3 = type12;
    sub3.subKind = 3;
    // The axis mismatch is judged before the model. The multi-axis file of type 21 gives 0322 on a
    // connected type 20 as well, where a comparison of models first would have given 0317.
    const Case cases[] = {
        {"same model", two21, 21, 0, 0, ""},
        {"same model, multi-axis", two21, 21, 0, 1, "0321"},
        {"multi-axis file, same model", three1, 21, 0, 0, "0322"},
        {"multi-axis file, other model", three1, 20, 0, 0, "0322"},
        {"type 12 on type 21", type12, 21, 0, 0, "0317"},
        // Only sub-kinds 1 and 2 are told apart: 3 is another model than a connected 3.
        {"sub-kind 3", sub3, 12, 3, 0, "0317"},
        {"sub-kind 3 read as 0", sub3, 12, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        graph::GraphMltMode = c.multi;
        // The graph window's globals get recognisable values before each read, so that a reader
        // which borrows them and fails to restore them is noticed, on refused files as well as
        // accepted ones.
        graph::GraphKind = "kind before";
        graph::GraphFileHead = {7, "x", 1};
        graph::FileDataLoaded = false;
        HeaCommandData r;
        const std::int16_t result = ReadCommandFile(r, Gpf("c", c.spec).string());
        EXPECT_EQ(result, std::string(c.message).empty() ? -1 : 0);
        EXPECT_EQ(Shown(),
                  std::string(c.message).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        // The graph window's own state is not the reader's to change.
        EXPECT_EQ(graph::GraphKind, "kind before");
        EXPECT_EQ(graph::GraphFileHead.ampType, 7);
        EXPECT_EQ(graph::GraphFileHead.extraText, "x");
        EXPECT_FALSE(graph::FileDataLoaded);
        if (result == -1 && c.spec.kind == "GRAPH2_FILE") {
            // A two-channel file still yields a third channel: its signal code is -1 and its
            // sample list is as long as the command's.
            EXPECT_EQ(r.GraphAnalogChannels[2].SignalCode, -1);
            EXPECT_EQ(r.GraphAnalogChannels[2].Samples.size(), c.spec.command.size());
        }
    }
}

TEST_F(HeaFilesTest, CommandFileContentsAndItsShortForms) {
    // One record serves all the reads of this test, so anything a read fails to replace would show
    // up in the checks of the next one.
    HeaCommandData r;
    ASSERT_EQ(ReadCommandFile(r, Gpf("full").string()), -1);
    EXPECT_EQ(r.SampleCount, 8);
    EXPECT_EQ(r.GraphAnalogChannels[0].Caption, "Command\r\npulse");
    EXPECT_EQ(r.GraphAnalogChannels[0].SignalCode, 4);
    EXPECT_EQ(r.GraphAnalogChannels[0].Samples, GpfSpec{}.command);
    EXPECT_EQ(r.GraphAnalogChannels[1].ScaleText, "r/min");
    EXPECT_EQ(r.TimeAxis[1], 0.5);
    EXPECT_EQ(r.MachineName, "bench");
    EXPECT_EQ(r.AxisName, "axis 1");
    ASSERT_EQ(r.TuneRows.size(), 16u);
    EXPECT_EQ(r.TuneRows[4].Abbrev, "GD2");
    EXPECT_EQ(r.TuneRows[4].Value, "5");
    // There are 16 tuning rows, but the last has no abbreviation, so code walking the rows must
    // expect a blank one.
    EXPECT_TRUE(r.TuneRows[15].Abbrev.empty());

    GpfSpec three;
    three.kind = "GRAPH3_FILE";
    // The same name is written twice on purpose: the record first takes the two-channel form, then
    // the three-channel form, and must gain the third channel's offset and the motor type.
    ASSERT_EQ(ReadCommandFile(r, Gpf("three").string()), -1);
    ASSERT_EQ(ReadCommandFile(r, Gpf("three", three).string()), -1);
    EXPECT_EQ(r.GraphAnalogChannels[2].Offset, 3);
    EXPECT_EQ(r.MotorTypeName, "MTR-23");

    // A two-channel file that ends after its rows has no tuning values; a three-channel one lacks
    // its offsets.
    const fs::path two = Gpf("short2");
    // The cut removes the tuning values but none of the sample rows. The file is still accepted
    // silently, with the abbreviations present and their values empty.
    test::hea_files::CutLastLines(two, 4);
    ASSERT_EQ(ReadCommandFile(r, two.string()), -1);
    EXPECT_EQ(r.TuneRows[5].Abbrev, "PG1");
    EXPECT_TRUE(r.TuneRows[5].Value.empty());
    EXPECT_TRUE(Shown().empty());
    const fs::path three3 = Gpf("short3", three);
    // Thirteen lines reach further back, into the offsets, and without those a three-channel file
    // is refused.
    test::hea_files::CutLastLines(three3, 13);
    EXPECT_EQ(ReadCommandFile(r, three3.string()), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});

    Forget();
    const fs::path other = tempDir / "other.gpf";
    // An unknown kind in the first field is refused without a message, unlike a damaged file of a
    // known kind, which shows 0039.
    test::WriteBytes(other, "GRAPH9_FILE,20\r\n8\r\n");
    EXPECT_EQ(ReadCommandFile(r, other.string()), 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HeaFilesTest, CompleteMoveAndCommandWaveform) {
    struct Case {
        std::vector<double> samples;
        std::int16_t complete;
    };
    // A complete move starts at 0, leaves it and comes back to 0. In the first case the fourth
    // sample completes it, so the 7 after it does not matter. The others start at 1, do not leave
    // 0, or stay at 3 to the end.
    const Case cases[] = {{{0, 5, 5, 0, 7}, -1}, {{1, 0, 5, 0}, 0}, {{0, 0, 0}, 0}, {{0, 3, 3}, 0}};
    for (const Case& c : cases) {
        HeaGraphChannel ch;
        ch.Samples = c.samples;
        EXPECT_EQ(IsCompleteMove(ch), c.complete) << c.samples.size();
    }
    HeaCommandData r;
    r.TimeAxis = {0, 0, 0};
    // The command sits in the second channel here, so it has to be found by its signal code 4 and
    // not by its position.
    r.GraphAnalogChannels[1].SignalCode = 4;
    r.GraphAnalogChannels[1].Samples = {0, 1, 0};
    std::vector<double> waveform;
    double step = 9;
    // With a time axis of zeros the step is 0 and the call fails, yet the waveform has already
    // been handed over. The step starts at 9 to show that it is written even on failure.
    EXPECT_EQ(GetCommandWaveform(waveform, r, step), 0);
    EXPECT_EQ(waveform, r.GraphAnalogChannels[1].Samples);
    EXPECT_EQ(step, 0);
    r.TimeAxis = {0, 0.25, 0.5};
    EXPECT_EQ(GetCommandWaveform(waveform, r, step), -1);
    EXPECT_EQ(step, 0.25);
}

// ---- the page checks

class HeaFileChecksTest : public HeaFilesTest {
protected:
    // HeaPageDone is shared between tests and one of them sets an entry, so it is cleared here.
    // The GD2 row supplies the range 0.0-30.0 that limits the inertia ratio.
    void SetUp() override {
        HeaFilesTest::SetUp();
        HeaPageDone = {};
        state.ConditionsHea.GainRows = {HeaParamRow{"GD2", "GD2", "", "0", "4", "7.0", "", "0.0-30.0"}};
    }
    // The count and the list are set together, as the record stores both and they must agree.
    void Register(const std::vector<fs::path>& machines) {
        state.ConditionsHea.PositionCount = static_cast<std::int16_t>(machines.size());
        state.ConditionsHea.Positions.clear();
        for (const fs::path& p : machines) state.ConditionsHea.Positions.push_back({"", p.string()});
    }
    void RegisterCommands(const std::vector<fs::path>& commands) {
        state.ConditionsHea.CommandCount = static_cast<std::int16_t>(commands.size());
        state.ConditionsHea.Commands.clear();
        for (const fs::path& p : commands) state.ConditionsHea.Commands.push_back({"", "", "", p.string()});
    }
    // The callback stands in for the motor dialog: it counts its calls and puts the answer into
    // HeaEditData, from which the check takes the name. An empty answer means Cancel.
    bool Check() {
        return CheckMachineFiles(state, [this] {
            ++asked;
            HeaEditData.AmpIdent.MotorName = answer;
        });
    }
    WizardState state;
    int asked = 0;
    std::string answer;
};

TEST_F(HeaFileChecksTest, DisagreeingMachineFilesAreNamedByNumber) {
    HgfSpec other;
    other.motorName = "MTR-13";
    HgfSpec inertia;
    inertia.motorInertiaField = 0.2;
    HgfSpec encoder;
    encoder.encoderPulses = "8192";
    HgfSpec setup;
    setup.param4 = "15";
    HgfSpec range;
    range.param1 = "2000";
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        const char* message;
        const char* detail;
    };
    // All files of the table are written before the first case runs, so files with different
    // contents must have different names or the later one would replace the earlier. File numbers
    // in the messages start at 1.
    const Case cases[] = {
        {"motor", {Hgf("a"), Hgf("b", other), Hgf("c"), Hgf("d", other)}, "0463", "2, 4"},
        {"inertia", {Hgf("a"), Hgf("e", inertia)}, "0416", "2"},
        {"encoder", {Hgf("a"), Hgf("f", encoder)}, "0417", "2"},
        {"set-up", {Hgf("g", setup), Hgf("a"), Hgf("h", range)}, "0418", "1, 3"},
        {"missing", {Hgf("a"), tempDir / "gone.hgf"}, "0414", "2"},
        {"older", {Hgf("old", HgfSpec{"#001"})}, "0415", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        Register(c.files);
        EXPECT_FALSE(Check());
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        const std::string text = LastText();
        // The detail text is compared at its end alone, where the file numbers stand, so its
        // leading words can change freely.
        EXPECT_EQ(text.substr(text.size() - std::string(c.detail).size()), c.detail);
        // A refused set of files must not open the motor dialog.
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(HeaFileChecksTest, AcceptedMachineFilesSetRatioMotorAndEncoder) {
    HgfSpec heavy;
    heavy.totalInertia = 12.0;  // a mean giving a ratio far above the GD2 range
    HgfSpec noPulses;
    noPulses.encoderPulses = "";
    noPulses.totalInertia = 0.30;
    struct Case {
        const char* name;
        std::vector<HgfSpec> files;
        double ratio;
        double resolution;
        bool fromFile;
    };
    // The ratios fit total inertia / 0.12 - 1: 0.36 gives 2.0 and 0.30 gives 1.5. For the first
    // case the mean of 0.36 and 12.0 is 6.18, which would give 50.5 and is held at 30.0, the upper
    // end of the GD2 range. In the last case the file has no pulses, so the motor table's 131072
    // is used and IsEncPulseHgf stays false.
    const Case cases[] = {{"two files", {HgfSpec{}, heavy}, 30.0, 131072, true},
                          {"mean within the range", {HgfSpec{}, HgfSpec{}}, 2.0, 131072, true},
                          {"pulses from the table", {noPulses}, 1.5, 131072, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fs::path> paths;
        for (std::size_t i = 0; i < c.files.size(); ++i) paths.push_back(Hgf(c.name + std::to_string(i), c.files[i]));
        Register(paths);
        // Cleared for each case, since the previous case's motor and encoder would otherwise
        // satisfy the same checks.
        state.ConditionsHea.AmpIdent = {};
        ASSERT_TRUE(Check());
        EXPECT_TRUE(Shown().empty());
        EXPECT_DOUBLE_EQ(state.ConditionsHea.AmpIdent.InertiaRatio, c.ratio);
        EXPECT_EQ(state.ConditionsHea.AmpIdent.MotorName, "MTR-23");
        EXPECT_EQ(state.ConditionsHea.AmpIdent.EncoderResolution, c.resolution);
        EXPECT_EQ(state.IsEncPulseHgf, c.fromFile);
        EXPECT_EQ(state.HeaMotorConstants.MotorName, "MTR-23");
        EXPECT_EQ(state.HeaMachineData.size(), c.files.size());
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(HeaFileChecksTest, UnknownMotorIsAskedFor) {
    HgfSpec unknown;
    unknown.motorName = "NOT-IN-TABLE";
    struct Case {
        const char* name;
        HgfSpec file;
        std::int16_t subKind;
        bool fbDone;
        const char* answer;  // "" Cancel
        bool accepted;
    };
    const Case cases[] = {
        {"chosen", unknown, 0, false, "XY-12", true},
        {"cancelled", unknown, 0, false, "", false},
        // A linear motor is confirmed before the F/B tuning, even a known one.
        {"linear", HgfSpec{}, 2, false, "MTR-13", true},
        {"linear after the tuning", HgfSpec{}, 2, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AmplifierSubKind = c.subKind;
        // Entry 3 records that the F/B tuning is done; once it is set, a known linear motor is
        // accepted without asking again.
        HeaPageDone[3] = c.fbDone;
        // Two files with the same motor are registered so that the count below can show one
        // question for the whole set, not one per file.
        Register({Hgf(c.name, c.file), Hgf(std::string(c.name) + "2", c.file)});
        state.ConditionsHea.AmpIdent = {};
        asked = 0;
        answer = c.answer;
        EXPECT_EQ(Check(), c.accepted);
        EXPECT_TRUE(Shown().empty());
        const bool dialog = std::string(c.name) != "linear after the tuning";
        EXPECT_EQ(asked, dialog ? 1 : 0);
        // After Cancel the stored name is empty, the same as the answer, and the check returns
        // false.
        const std::string motor = dialog ? c.answer : "MTR-23";
        EXPECT_EQ(state.ConditionsHea.AmpIdent.MotorName, motor);
        if (c.accepted) {
            // The chosen name replaces the one read from every file. In the linear case the files
            // say MTR-23, but the records must end up with MTR-13.
            for (const HeaMachineData& m : state.HeaMachineData) EXPECT_EQ(m.MotorName, motor);
        }
    }
}

TEST_F(HeaFileChecksTest, CommandFilesNeedACompleteCommandMove) {
    GpfSpec moving;
    moving.command = {50, 100, 0, 0};
    GpfSpec noCommand;
    noCommand.commandCode = 3;
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        const char* message;  // "" accepted
        const char* detail;
    };
    // In the third case file 1 has an incomplete move and file 2 lacks a command channel, and the
    // message names file 2. A missing command channel therefore takes precedence over an
    // incomplete move in an earlier file.
    const Case cases[] = {
        {"complete", {Gpf("a"), Gpf("b")}, "", ""},
        {"starts moving", {Gpf("a"), Gpf("m", moving)}, "0456", "2"},
        {"no command channel wins", {Gpf("m", moving), Gpf("n", noCommand)}, "0464", "2"},
        {"missing", {Gpf("a"), tempDir / "gone.gpf"}, "0419", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        RegisterCommands(c.files);
        const bool accepted = std::string(c.message).empty();
        EXPECT_EQ(CheckCommandFiles(state), accepted);
        EXPECT_EQ(Shown(), accepted ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        if (!accepted) {
            const std::string text = LastText();
            EXPECT_EQ(text.substr(text.size() - 1), c.detail);
        } else {
            EXPECT_EQ(state.HeaCommandData.size(), 2u);
        }
    }
}

}  // namespace hea_files_test
}  // namespace twr::advgs
