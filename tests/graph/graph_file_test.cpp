// Graph files and the CSV export without Qt: the graph class saving and loading through a window
// of plain members (the graph window's mode and the simulation graph's), the compatibility table,
// the reading of older and cut files, broken files refused as a whole, write failures that keep
// the old file, and the export's rows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "graph/cls_graph2.h"
#include "graph/graph_file.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"
#include "recording_window.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

namespace fs = std::filesystem;

// A graph window (or, in window mode 1, a simulation graph window) of plain members.
class FileWindow : public test::RecordingWindow {
public:
    // The mode has to agree with the last argument the test gives to clsGraph2::Init. Here it
    // decides how missing channels are shown, and Fill uses it to leave out the digital samples.
    explicit FileWindow(std::int16_t mode = 0) : mode(mode) {}
    // A save takes its captions from here, so whatever a test has put in texts is what goes into
    // the file.
    void ReadGraphFileTexts(GraphFileTexts& t) const override { t = texts; }
    // Keeps the record's texts twice: unchanged in shown, and merged into texts under the window's
    // rules. The merged set is what a second save writes, which is how the round-trip test can
    // compare bytes.
    void ShowGraphFileTexts(const GraphFileRecord& r) override {
        shown = r.texts;
        // Without a third channel its caption falls back to the standard text. The loop below
        // overwrites just the channels the record has, so the fallback survives.
        if (mode == 0 && !r.ThreeChannels()) texts.chCaption[2] = GraphUiText[10];
        for (int c = 0; c < r.AnalogChannelCount(); ++c) texts.chCaption[c] = r.texts.chCaption[c];
        for (int c = 0; c < 4; ++c) texts.digCaption[c] = r.texts.digCaption[c];
        // A record without axis labels leaves the labels already on display alone instead of
        // blanking them.
        if (r.axisLabels) {
            texts.chAxis = r.texts.chAxis;
            texts.digAxis = r.texts.digAxis;
            texts.trigAxis = r.texts.trigAxis;
        }
        texts.trigCaption = r.texts.trigCaption;
        texts.machineName = r.texts.machineName;
        texts.ampName = r.texts.ampName;
        // The motor type is cleared for a two-channel record in the graph window. Otherwise it
        // changes only if the record has its cursor group, so a file cut before that group keeps
        // the name shown.
        if (mode == 0 && !r.ThreeChannels())
            texts.motorTypeName.clear();
        else if (r.hasCursorGroup)
            texts.motorTypeName = r.texts.motorTypeName;
        // Stays 0 as long as no load has reached the window, which is what the broken-file test
        // checks.
        ++textsShown;
    }
    std::string FileNameCaption() const override { return fileName; }
    void SetFileNameCaption(const std::string& caption) override { fileName = caption; }
    // A scale in use selects its first stored choice, so the choices "500", "1000", "2000" put
    // "500" into yDivText. A channel that is not in use loses its choices and its text.
    void ShowLoadedYScale(int ch, bool inUse, const std::string& caption,
                          const std::vector<std::string>& choices) override {
        texts.scaleCaption[ch] = caption;
        texts.scaleChoices[ch] = inUse ? choices : std::vector<std::string>();
        yDivText[ch] = inUse && !choices.empty() ? choices.front() : "";
        yDivEnabled[ch] = inUse;
    }
    // The text is left as it was when the channel is not in use, so in a fresh window it stays
    // empty.
    void ShowLoadedOffset(int ch, bool inUse, std::int16_t value) override {
        offsetEnabled[ch] = inUse;
        if (inUse) offsetText[ch] = std::to_string(value);
    }
    // The period is the distance between the first two time stamps, 0.25 for the samples Fill
    // makes. With fewer than two samples there is no second stamp to read, and the period is 0.
    void HandLoadedRecordToFft(const clsGraph2& graph) override {
        fftCount = graph.BuffSize();
        fftPeriod = graph.BuffSize() >= 2 ? graph.TimeSum(1) - graph.TimeSum(0) : 0;
    }

    std::int16_t mode;
    // What the window currently displays; loads change it and saves read it.
    GraphFileTexts texts;
    // The texts of the last record handed over, before the mode rules are applied.
    GraphFileTexts shown;
    int textsShown = 0;
    // Starts with a recognisable name, so a test can tell an untouched caption from one set by a
    // save or a load.
    std::string fileName = "before.gpf";
    std::array<bool, 3> offsetEnabled{};
    std::array<std::string, 3> offsetText;
    // Starts at -1, which no sample count can be, so a record that was never handed over is
    // distinguishable.
    std::int32_t fftCount = -1;
    double fftPeriod = -1;
};

// Gives each test the real message and text indexes, amplifier type 20 and a scripted user
// interface that answers message boxes. The graph code works on global state, so that state is
// reset both before and after a test.
class GraphFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        // The settings below come after the reset so that it cannot undo them.
        Reset();
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        // Both loaders answer -1 for success.
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        // Saves write this type on the first line, as in "GRAPH3_FILE,20". A load in the same test
        // therefore finds its own type and asks no question unless the test changes it.
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        // Reset does not cover the decimal symbol, and some tests end with a comma still set.
        text::ResetDecimalSymbolState();
        Reset();
        TwrFixture::TearDown();
    }
    static void Reset() {
        vb::ResetFileState();
        app::ResetAppState();
        app::ResetStartup();
        app::ResetSharedTables();
        app::ResetMessageService();
        app::ResetScreenTextService();
        ResetGraphState();
    }

    std::string PathOf(const std::string& name) const { return (tempDir / name).string(); }
    // Binary mode keeps the "\r\n" pairs as they are on disk. A file that cannot be opened also
    // gives an empty string, so a test for an empty file has to check separately that the file
    // exists.
    std::string Bytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::string& path, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the next line opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    // A recording of `count` samples in the window's graph: three (or two) analog channels,
    // four digital ones, captions with line breaks, axis labels, cursors and tuning values.
    static void Fill(clsGraph2& g, FileWindow& w, bool three, std::int32_t count) {
        // Mode 1 stands for three analog channels and mode 0 for two, as the load tests check
        // afterwards.
        g.SetNumChMode(three ? 1 : 0);
        g.SetBuffSize(count);
        for (std::int32_t n = 0; n < count; ++n) {
            g.SetTimeSum(n, n * 0.25);
            // Sample 0 gets 0.5, 999.875 and 2000.25001, and channel 0 then rises by 0.5 a sample.
            // The broken-file test searches for the text of the first sample, "0,.5,", and of the
            // second time stamp, ".25,", so changing these formulas breaks its searches.
            for (int c = 0; c < 3; ++c)
                g.SetACh(c, n, (c == 0 ? 0.5 : c == 1 ? -0.25 : 1e-05) * (n + 1) + c * 1000.125);
            // Neighbouring channels have opposite levels and each one toggles with every sample,
            // so a swapped channel or a shifted row shows up. The simulation graph gets no digital
            // samples.
            if (w.mode == 0)
                for (int c = 0; c < 4; ++c) g.SetDCh(c, n, static_cast<std::int16_t>((n + c) % 2));
        }
        // The selections and settings from here on mostly differ from each other, so a value read
        // into the wrong field does not pass unnoticed. -1 marks the third channel as unselected.
        g.SetAChSel(0, 3);
        g.SetAChSel(1, 17);
        g.SetAChSel(2, three ? 255 : -1);
        for (int c = 0; c < 4; ++c) g.SetDChSel(c, c == 3 ? 1005 : static_cast<std::int16_t>(c));
        g.SetTrigSrc(2001);
        g.SetTrigUp(false);
        g.SetTrigLev(true);
        g.SetTrigLevVal(-12.5);
        g.SetTrigPos(25);
        g.SetGraphTrigPos(30);
        // Gives -3, 4 and 11. The test of cut files finds its place by searching for the line
        // "-3,4,11".
        for (int c = 0; c < 3; ++c) g.SetAOffset(c, static_cast<std::int16_t>(c * 7 - 3));
        g.SetCursorSelCh(2);
        g.SetCursorSelHV(1);
        // Positions on a drawing of 1000 by 500; the rescaling test loads them into one of half
        // that size.
        g.SetCursorPosH(0, 100);
        g.SetCursorPosH(1, 900);
        g.SetCursorPosV(0, 40);
        g.SetCursorPosV(1, 460);
        g.SetChainHOn(false);
        g.SetSeiteiNo(2);
        g.SetSeiteiP(120);
        g.SetSeiteiV(-7);
        g.SetOverSNo(1);
        g.SetOverST(300);
        GraphFileTexts& t = w.texts;
        // The outer blanks are there to be dropped: the name comes back as "Press 4".
        t.machineName = "  Press 4 ";
        t.ampName = "AMP-20";
        // The line break has to survive a graph file, while the CSV export turns it into a blank.
        t.chCaption = {"Motor speed\r\n[r/min]", "Torque", "Droop"};
        t.chAxis = {"Axis1", "Axis2", "Axis3"};
        t.digCaption = {"SON", "RDY", "INP", "ALM"};
        t.digAxis = {"Axis1", "Axis1", "Axis2", "Axis4"};
        t.trigCaption = {"Speed\r\nlevel", "Rising"};
        t.trigAxis = "Axis 12";
        t.scaleCaption = {"r/min/Div", "%/Div", "pulse/Div"};
        // The empty choice in the third list has to keep its place, so that three choices come
        // back and not two.
        t.scaleChoices = {std::vector<std::string>{"500", "1000", "2000"}, {"50", "100"}, {"10", "", "20"}};
        t.motorTypeName = "HM-100";
        // The decimals are written with a comma and then changed to the current symbol, "2,5"
        // becoming "2.5" under a dot. The locale symbol must therefore be set before Fill is
        // called.
        GraphTuneData = {"1", "2,5", "3", "4", "0,5", "6,25", "7", "8", "9,5", "10", "11", "12", "13", "1,5", "2,5"};
        // Held in the locale's form.
        for (std::string& item : GraphTuneData)
            if (item.find(',') != std::string::npos) item.replace(item.find(','), 1, text::LocaleDecimalSymbol());
    }

    forms::ScriptedUi ui;
    // Declared after ui, which it was built from, so it is destroyed first even if TearDown does
    // not get to release it.
    std::unique_ptr<forms::ScopedUi> scoped;
};

// Both path separators count, and a path ending in one has no file name. The CSV test looks at the
// last extension, ignores case and needs the dot, so "csv" alone does not qualify.
TEST(GraphFileNames, FileNameAndCsvTest) {
    EXPECT_EQ(FileNameOfPath("C:\\data\\a.gpf"), "a.gpf");
    EXPECT_EQ(FileNameOfPath("/home/user/My graphs/b.gpf"), "b.gpf");
    EXPECT_EQ(FileNameOfPath("c.gpf"), "c.gpf");
    EXPECT_EQ(FileNameOfPath("/tmp/"), "");
    EXPECT_TRUE(IsCsvPath("/x/a.CSV"));
    EXPECT_TRUE(IsCsvPath("a.csv"));
    EXPECT_FALSE(IsCsvPath("/x/a.csv.gpf"));
    EXPECT_FALSE(IsCsvPath("csv"));
}

// Every row of the compatibility table.
TEST(GraphFileNames, CompatibilityTable) {
    using C = GraphFileCompatibility;
    // same tells whether the file's amplifier type is the current one, multi whether the window is
    // in multi-axis mode, and type12or13 concerns the file's type. extra is the third field of the
    // file's first line, "1" for a file saved in multi-axis mode.
    struct Row {
        bool same, multi, type12or13;
        const char* extra;
        C outcome;
    };
    // For example, a type 21 file without a third field, opened in a single-axis window of type
    // 20, is {false, false, false, ""} and leads to the question. The same file with "1" is
    // refused, since a single-axis window takes no multi-axis file.
    const Row rows[] = {
        {true, false, false, "", C::Load},        {true, false, true, "", C::Load},
        {true, false, false, "1", C::Refuse0322}, {true, true, false, "1", C::Load},
        {true, true, true, "", C::Refuse0321},    {true, true, false, "2", C::Refuse0321},
        {false, false, true, "", C::Refuse0317},  {false, false, true, "1", C::Refuse0317},
        {false, false, false, "", C::Ask},        {false, false, false, "1", C::Refuse0322},
        {false, true, true, "", C::Ask},          {false, true, true, "1", C::Ask},
        {false, true, false, "1", C::Load},       {false, true, false, "", C::Refuse0321},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.same << r.multi << r.type12or13 << " '" << r.extra << "'");
        EXPECT_EQ(DecideGraphFileCompatibility(r.same, r.multi, r.type12or13, r.extra), r.outcome);
    }
}

// Window mode 0 x kind x single/multi-axis x decimal symbol: what comes back is what was saved,
// and a file saved twice is the same bytes.
TEST_F(GraphFileTest, RoundTripsInTheGraphWindow) {
    for (bool three : {true, false}) {
        for (std::int16_t multi : {0, 1}) {
            for (const char* symbol : {".", ","}) {
                SCOPED_TRACE(::testing::Message() << three << multi << symbol);
                // Set before Fill, which puts the tuning texts into this symbol.
                text::SetLocaleDecimalSymbol(symbol);
                GraphMltMode = multi;
                FileWindow w1, w2;
                clsGraph2 g1, g2;
                g1.Init(&w1, nullptr, nullptr, "", 0);
                g2.Init(&w2, nullptr, nullptr, "", 0);
                Fill(g1, w1, three, 37);
                const auto heldTuning = GraphTuneData;
                const std::string a = PathOf("a.gpf"), b = PathOf("b.gpf");
                // The path is a global input to both GraphSave and GraphLoad. A successful call
                // empties it, so it has to be set again before each one.
                app::SelectedFilePath = a;
                ASSERT_EQ(g1.GraphSave(), clsGraph2::SaveResult::Written);
                EXPECT_EQ(app::SelectedFilePath, "");
                EXPECT_EQ(w1.fileName, "a.gpf");
                EXPECT_EQ(GraphTuneData, heldTuning);  // converted in the written copy only
                const std::string bytes = Bytes(a);
                // The first line holds the kind and the amplifier type, with a third field only in
                // multi-axis mode: "GRAPH3_FILE,20" or "GRAPH3_FILE,20,1".
                EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")),
                          std::string(three ? "GRAPH3_FILE" : "GRAPH2_FILE") + ",20" + (multi ? ",1" : ""));
                // The file holds the tuning texts with a dot under either symbol, so a held "0,5"
                // must not appear in it.
                EXPECT_NE(bytes.find("\"2.5\""), std::string::npos);
                EXPECT_EQ(bytes.find("\"0,5\""), std::string::npos);

                // The array is global and still holds what Fill put there; overwriting it makes
                // the later comparison prove that the load restored it.
                GraphTuneData.fill("--");
                app::SelectedFilePath = a;
                ASSERT_TRUE(g2.GraphLoad());
                EXPECT_TRUE(FileDataLoaded);
                EXPECT_EQ(GraphFileMismatch, 0);
                EXPECT_EQ(app::SelectedFilePath, "");
                EXPECT_EQ(GraphTuneData, heldTuning);  // back in the locale's form
                EXPECT_EQ(g2.NumChMode(), three ? 1 : 0);
                EXPECT_EQ(GraphKind, three ? kGraph3Kind : kGraph2Kind);
                ASSERT_EQ(g2.BuffSize(), 37);
                for (int n : {0, 1, 36}) {
                    // Compared exactly, without a tolerance: the text form in the file has to give
                    // back the same double.
                    EXPECT_EQ(g2.TimeSum(n), g1.TimeSum(n));
                    for (int c = 0; c < (three ? 3 : 2); ++c) EXPECT_EQ(g2.ACh(c, n), g1.ACh(c, n));
                    for (int c = 0; c < 4; ++c) EXPECT_EQ(g2.DCh(c, n), g1.DCh(c, n));
                }
                EXPECT_EQ(g2.AChSel(2), three ? 255 : -1);
                EXPECT_EQ(g2.DChSel(3), 1005);
                EXPECT_EQ(g2.TrigSrc(), 2001);
                EXPECT_FALSE(g2.TrigUp());
                EXPECT_EQ(g2.TrigLevVal(), -12.5);
                EXPECT_EQ(g2.GraphTrigPos(), 30);
                EXPECT_EQ(g2.SeiteiV(), -7);
                EXPECT_EQ(g2.OverST(), 300);
                EXPECT_TRUE(g2.GraphDataOK());
                EXPECT_EQ(w2.texts.chCaption[0], "Motor speed\r\n[r/min]");
                EXPECT_EQ(w2.texts.trigCaption[0], "Speed\r\nlevel");
                // The name was already trimmed when it was written, or the second save below could
                // not give the same bytes.
                EXPECT_EQ(w2.texts.machineName, "Press 4");
                // The axis labels travel with a multi-axis file only.
                EXPECT_EQ(w2.texts.trigAxis, multi ? "Axis 12" : "");
                // Y scales: the first stored choice, zero line 5, digital group 1.
                EXPECT_EQ(w2.yDivText[0], "500");
                EXPECT_EQ(g2.GraphYDiv(0), 500);
                EXPECT_EQ(g2.GraphZeroPos(0), 5);
                EXPECT_EQ(g2.GraphZeroPos(3), 1);
                EXPECT_EQ(w2.yDivEnabled[2], three);
                EXPECT_EQ(w2.texts.scaleChoices[2].size(), three ? 3u : 0u);
                // Fill's offset for the third channel is 2 * 7 - 3 = 11.
                EXPECT_EQ(w2.offsetText[2], three ? "11" : "");
                // The offsets come back from a three-channel file only. After a two-channel load
                // channel 0 answers 0, although the saved graph held -3.
                EXPECT_EQ(g2.AOffset(0), three ? -3 : 0);
                EXPECT_EQ(w2.fftCount, 37);
                EXPECT_EQ(w2.fftPeriod, 0.25);
                // The cursor settings and the motor type are checked for three channels only; a
                // two-channel load clears the motor type and puts the standard text in the third
                // caption.
                if (three) {
                    EXPECT_EQ(g2.CursorPosH(1), 900);  // same drawing size: not rescaled
                    EXPECT_EQ(g2.CursorSelCh(), 2);
                    EXPECT_FALSE(g2.ChainHOn());
                    EXPECT_EQ(w2.texts.motorTypeName, "HM-100");
                } else {
                    EXPECT_EQ(w2.texts.chCaption[2], GraphUiText[10]);
                }

                app::SelectedFilePath = b;
                ASSERT_EQ(g2.GraphSave(), clsGraph2::SaveResult::Written);
                // Covers the fields that are not compared one by one: a written value that the
                // load dropped or altered would change the second file.
                EXPECT_EQ(Bytes(b), bytes);
                // Both globals go back to their defaults here, so the next combination does not
                // start with the settings of this one.
                text::ResetDecimalSymbolState();
                GraphMltMode = 0;
            }
        }
    }
}

// The simulation graph: channel names in place of the names, two channels of samples.
TEST_F(GraphFileTest, RoundTripInTheSimulationGraph) {
    FileWindow w1(1), w2(1);
    clsGraph2 g1, g2;
    g1.Init(&w1, nullptr, nullptr, "MSIM_GRAPH_FILE", 1);
    g2.Init(&w2, nullptr, nullptr, "MSIM_GRAPH_FILE", 1);
    Fill(g1, w1, false, 5);
    // In this form the two name fields carry the channel names. They are set after Fill, which
    // writes its own texts to both.
    w1.texts.machineName = "Speed command";
    w1.texts.ampName = "Motor speed";
    app::SelectedFilePath = PathOf("sim.gpf");
    ASSERT_EQ(g1.GraphSave(), clsGraph2::SaveResult::Written);
    const std::string bytes = Bytes(PathOf("sim.gpf"));
    // Fill did put "SON" into the window's texts, so its absence shows that the save left the
    // digital captions out.
    EXPECT_EQ(bytes.find("SON"), std::string::npos);  // no digital captions in this form
    app::SelectedFilePath = PathOf("sim.gpf");
    ASSERT_TRUE(g2.GraphLoad());
    EXPECT_EQ(w2.texts.machineName, "Speed command");
    EXPECT_EQ(w2.texts.ampName, "Motor speed");
    // The last sample of the second channel, -0.25 * 5 + 1000.125 = 998.875.
    EXPECT_EQ(g2.ACh(1, 4), g1.ACh(1, 4));
    EXPECT_EQ(g2.AChSel(1), 17);
    app::SelectedFilePath = PathOf("sim2.gpf");
    ASSERT_EQ(g2.GraphSave(), clsGraph2::SaveResult::Written);
    EXPECT_EQ(Bytes(PathOf("sim2.gpf")), bytes);
    // Its CSV export is an empty file.
    app::SelectedFilePath = PathOf("sim.csv");
    ASSERT_EQ(g2.GraphSave(), clsGraph2::SaveResult::Written);
    // Checked on its own because Bytes also gives an empty string for a file that is not there.
    EXPECT_TRUE(fs::exists(PathOf("sim.csv")));
    EXPECT_EQ(Bytes(PathOf("sim.csv")), "");
}

// A loaded three-channel file opens with its cursors hidden; a file drawn at another width has
// its cursors moved to this one.
TEST_F(GraphFileTest, CursorsHiddenAndRescaled) {
    FileWindow w1;
    clsGraph2 g1, g2;
    g1.Init(&w1, nullptr, nullptr, "", 0);
    Fill(g1, w1, true, 3);
    // The file is saved with the cursors on, and the "#TRUE#" checked below confirms it. That they
    // are hidden afterwards is then the work of the load, not of the file.
    g1.SetCursorBtn(true);
    app::SelectedFilePath = PathOf("c.gpf");
    ASSERT_EQ(g1.GraphSave(), clsGraph2::SaveResult::Written);
    EXPECT_NE(Bytes(PathOf("c.gpf")).find("#TRUE#"), std::string::npos);
    FileWindow half;
    // Half the width and height of the drawing the file was saved from.
    half.graph = test::RecordingSurface(500, 250);
    g2.Init(&half, nullptr, nullptr, "", 0);
    app::SelectedFilePath = PathOf("c.gpf");
    ASSERT_TRUE(g2.GraphLoad());
    EXPECT_FALSE(g2.CursorBtn());
    // Each position is scaled by new size over saved size: 100 * 500 / 1000 = 50 and 900 * 500 /
    // 1000 = 450 across, 460 * 250 / 500 = 230 down.
    EXPECT_EQ(g2.CursorPosH(0), 50);
    EXPECT_EQ(g2.CursorPosH(1), 450);
    EXPECT_EQ(g2.CursorPosV(1), 230);
}

// Line 1 and the sub-kind line, and files that end before their optional groups.
TEST_F(GraphFileTest, ReadingHeadsAndShortFiles) {
    FileWindow w1;
    clsGraph2 g1;
    g1.Init(&w1, nullptr, nullptr, "", 0);
    Fill(g1, w1, true, 2);
    app::SelectedFilePath = PathOf("full.gpf");
    ASSERT_EQ(g1.GraphSave(), clsGraph2::SaveResult::Written);
    const std::string full = Bytes(PathOf("full.gpf"));
    const std::size_t head = full.find("\r\n");
    const std::string body = full.substr(head);
    const std::string sub = "GRAPH_KINDSSUB,0,0\r\n";
    // The cases below cut this line off by its length, which works only while it is the last one
    // in the file.
    ASSERT_EQ(full.substr(full.size() - sub.size()), sub);
    const std::string withoutSub = body.substr(0, body.size() - sub.size());

    struct Case {
        const char* name;
        std::string bytes;
        std::int16_t ampType, subKind;
        const char* extra;
        bool headComma;
    };
    // The sub-kind comes from the first digit: "12" gives 1 and "2" gives 2. "7" gives 0, and so
    // does a line that is followed by a blank one. A first line without a comma gives type 10 and
    // an empty third field.
    const Case cases[] = {
        {"no comma", "GRAPH3_FILE" + withoutSub, 10, 0, "", false},
        {"two digits", "GRAPH3_FILE,20" + withoutSub + "GRAPH_KINDSSUB,12,0\r\n", 20, 1, "", true},
        {"seven", "GRAPH3_FILE,20" + withoutSub + "GRAPH_KINDSSUB,7,0\r\n", 20, 0, "", true},
        {"blank after", "GRAPH3_FILE,20" + withoutSub + "GRAPH_KINDSSUB,3,0\r\n\r\n", 20, 0, "", true},
        {"third field", "GRAPH3_FILE,20,2" + withoutSub + "GRAPH_KINDSSUB,2,0", 20, 2, "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(PathOf("h.gpf"), c.bytes);
        GraphFileRecord r;
        // The reader only fills the record; the compatibility check and the window come in with
        // GraphLoad.
        ASSERT_EQ(ReadGraphFile(PathOf("h.gpf"), 0, r), GraphFileReadResult::Read);
        EXPECT_EQ(r.ampType, c.ampType);
        EXPECT_EQ(r.subKind, c.subKind);
        EXPECT_EQ(r.extra, c.extra);
        EXPECT_EQ(r.headComma, c.headComma);
        EXPECT_TRUE(r.hasSize);
    }
    // A first line without a comma keeps the head of the file read before.
    app::AmplifierType = 10;
    // Stands for the head of an earlier file. The amplifier type is 10 at this point, the type the
    // reader gives a file without a comma, so the load passes without a question and the held 21
    // and 3 stay.
    GraphFileHead = {21, "1", 3};
    WriteBytes(PathOf("old.gpf"), "GRAPH3_FILE" + withoutSub);
    FileWindow w2;
    clsGraph2 g2;
    g2.Init(&w2, nullptr, nullptr, "", 0);
    app::SelectedFilePath = PathOf("old.gpf");
    ASSERT_TRUE(g2.GraphLoad());
    EXPECT_TRUE(FileDataLoaded);
    EXPECT_EQ(GraphFileHead.ampType, 21);
    EXPECT_EQ(GraphFileHead.subKind, 3);
    // The cut files below carry type 20 on their first line.
    app::AmplifierType = 20;

    // Cut after the samples, or after the tuning line: the groups keep their values, the tuning
    // texts are put in the locale's form, the cursors are not moved.
    text::SetLocaleDecimalSymbol(",");
    const std::size_t offsets = full.find("\r\n-3,4,11\r\n");
    ASSERT_NE(offsets, std::string::npos);
    const std::size_t tuning = full.find("\"1\",\"2.5\"");
    ASSERT_NE(tuning, std::string::npos);
    // The 2 takes in the line break, so this cut ends with a complete tuning line.
    const std::size_t tuningEnd = full.find("\r\n", tuning) + 2;
    for (const std::string& cut : {full.substr(0, offsets + 2), full.substr(0, tuningEnd)}) {
        FileWindow w;
        // Half the saved size, so that an unwanted rescaling would show as 450 instead of 900.
        w.graph = test::RecordingSurface(500, 250);
        clsGraph2 g;
        g.Init(&w, nullptr, nullptr, "", 0);
        const bool afterSamples = cut.size() == offsets + 2;
        // Values held before the load; those whose group is missing from the cut file must still
        // be there afterwards.
        g.SetCursorPosH(1, 777);
        g.SetSeiteiP(55);
        // Held with a dot although the locale symbol is now a comma, so the conversion is visible
        // even when the file brings no tuning line.
        GraphTuneData = {"--", "1.5", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--", "--"};
        WriteBytes(PathOf("cut.gpf"), cut);
        app::SelectedFilePath = PathOf("cut.gpf");
        ASSERT_TRUE(g.GraphLoad());
        EXPECT_TRUE(FileDataLoaded);
        // The file's positions (or the ones held) as they are: no drawing size to rescale from.
        EXPECT_EQ(g.CursorPosH(1), afterSamples ? 777 : 900);
        // This value stands after the tuning line in the file, so neither cut contains it.
        EXPECT_EQ(g.SeiteiP(), 55);
        // The shorter cut converts the held "1.5" to "1,5"; the longer one reads "2.5" from the
        // file and converts that.
        EXPECT_EQ(GraphTuneData[1], afterSamples ? "1,5" : "2,5");
    }
}

// Broken files are refused as a whole ("0295" by the caller): the record on display stays.
TEST_F(GraphFileTest, BrokenFilesAreRefusedAndTheRecordStays) {
    FileWindow w1;
    clsGraph2 g1;
    g1.Init(&w1, nullptr, nullptr, "", 0);
    Fill(g1, w1, true, 4);
    app::SelectedFilePath = PathOf("good.gpf");
    ASSERT_EQ(g1.GraphSave(), clsGraph2::SaveResult::Written);
    const std::string good = Bytes(PathOf("good.gpf"));
    // The line that starts at byte `start` replaced.
    auto replaceLine = [&](std::size_t start, const std::string& text) {
        // start has to be the first byte of a line; the line's own break is kept.
        const std::size_t end = good.find("\r\n", start);
        return good.substr(0, start) + text + good.substr(end);
    };
    // The second line holds the number of samples.
    const std::size_t countLine = good.find("\r\n") + 2;
    const std::size_t firstSample = good.find("\r\n0,.5,") + 2;
    // A failed search gives npos, and adding 2 wraps it round, so the comparison needs the same 2.
    ASSERT_NE(firstSample, std::string::npos + 2);
    struct Case {
        const char* name;
        std::string bytes;
        GraphFileReadResult result;
    };
    // Keeps the line break and ".2" of the second sample's time stamp, so the file ends in the
    // middle of a number.
    const std::size_t cutInSamples = good.find("\r\n.25,") + 4;
    // A count has to be a number from 1 up to the cap, and as many sample rows have to follow. A
    // wrong word at the start has a result of its own, while an empty file or an unreadable type
    // counts as broken.
    const Case cases[] = {
        {"count 0", replaceLine(countLine, "0"), GraphFileReadResult::Broken},
        {"count -5", replaceLine(countLine, "-5"), GraphFileReadResult::Broken},
        {"count 1e9", replaceLine(countLine, "1000000000"), GraphFileReadResult::Broken},
        {"count past the cap", replaceLine(countLine, "51201"), GraphFileReadResult::Broken},
        {"count abc", replaceLine(countLine, "abc"), GraphFileReadResult::Broken},
        {"text in a sample", replaceLine(firstSample, "0,abc,1,2,0,0,0,0"), GraphFileReadResult::Broken},
        {"cut in the samples", good.substr(0, cutInSamples), GraphFileReadResult::Broken},
        {"not a graph file", "GRAPH9_FILE,20\r\n" + good.substr(good.find("\r\n") + 2),
         GraphFileReadResult::NotGraphFile},
        {"empty", "", GraphFileReadResult::Broken},
        {"type not a number", "GRAPH3_FILE,x2" + good.substr(good.find("\r\n")), GraphFileReadResult::Broken},
    };
    FileWindow w;
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "", 0);
    Fill(g, w, false, 3);
    // One history entry, so that a refused load that cleared or extended the history would be
    // noticed.
    g.Add_HistData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(PathOf("bad.gpf"), c.bytes);
        GraphFileRecord r;
        EXPECT_EQ(ReadGraphFile(PathOf("bad.gpf"), 0, r), c.result);
        // However large the count in the file, the record must not have been sized beyond the cap.
        EXPECT_LE(r.timeSum.size(), static_cast<std::size_t>(kMaxRecordSamples));
        FileDataLoaded = false;
        // The two names differ, so the check below shows that a refusal puts the previous name
        // back in the caption.
        w.fileName = "shown.gpf";
        PrevGraphFileName = "previous.gpf";
        app::SelectedFilePath = PathOf("bad.gpf");
        // False leaves the message to the caller. True means the matter is settled: loaded,
        // declined by the user, or already reported. FileDataLoaded is what tells whether a record
        // came in.
        EXPECT_FALSE(g.GraphLoad());
        EXPECT_FALSE(FileDataLoaded);
        EXPECT_EQ(w.fileName, "previous.gpf");
        EXPECT_EQ(app::SelectedFilePath, "");
        EXPECT_EQ(g.BuffSize(), 3);
        EXPECT_EQ(g.NumChMode(), 0);
        EXPECT_EQ(g.AChSel(2), -1);
        EXPECT_EQ(g.HistCount(), 1);
        EXPECT_EQ(w.textsShown, 0);
    }
    // Seeded mutants of the good file: each is read whole or refused; a refusal changes nothing.
    std::mt19937 random(51);
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        // Each round makes one change to a fresh copy: a byte overwritten, up to 8 bytes removed,
        // up to 12 bytes copied in from elsewhere in the file, or the end cut off.
        std::string m = good;
        const std::size_t at = random() % m.size();
        switch (random() % 4) {
        // The literal has ten characters; the eleventh index picks its terminating null, so a zero
        // byte is among the replacements.
        case 0: m[at] = "x,\"-9.\r\n#@"[random() % 11]; break;
        case 1: m.erase(at, 1 + random() % 8); break;
        case 2: m.insert(at, m.substr(random() % m.size(), 1 + random() % 12)); break;
        // The position can be 0, which leaves an empty file.
        default: m.resize(at); break;
        }
        WriteBytes(PathOf("m.gpf"), m);
        GraphFileRecord r;
        GraphFileReadResult result = GraphFileReadResult::Broken;
        ASSERT_NO_THROW(result = ReadGraphFile(PathOf("m.gpf"), 0, r));
        // A mutant may still be a valid file. Then the count must be in range and match the
        // samples held. It is not loaded into g, whose three samples the later checks rely on.
        if (result == GraphFileReadResult::Read) {
            EXPECT_GE(r.count, 1);
            EXPECT_LE(r.count, kMaxRecordSamples);
            EXPECT_EQ(r.timeSum.size(), static_cast<std::size_t>(r.count));
            continue;
        }
        ++refused;
        app::SelectedFilePath = PathOf("m.gpf");
        EXPECT_FALSE(g.GraphLoad());
        EXPECT_EQ(g.BuffSize(), 3);
        EXPECT_EQ(g.HistCount(), 1);
    }
    // Makes sure the changes do real damage; if nearly all mutants were read, the refusal checks
    // would hardly run.
    EXPECT_GT(refused, 50);
    EXPECT_EQ(w.textsShown, 0);
    // A file that cannot be opened is a file error, reported by the reader itself.
    ui.Clear();
    // Queues the answer to the message box that is about to appear: 1 is OK, 2 is Cancel.
    ui.PushButton(1);
    app::SelectedFilePath = PathOf("missing.gpf");
    // True although nothing was loaded, because the message has already been shown and the caller
    // has nothing to add.
    EXPECT_TRUE(g.GraphLoad());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(g.BuffSize(), 3);
}

// What is not a regular file, or is longer than any graph file of the window, is refused before
// it is opened ("0295" by the caller); the longest file the writer makes still loads.
TEST_F(GraphFileTest, WhatCannotBeAGraphFileIsRefusedUnread) {
    FileWindow w;
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "", 0);
    Fill(g, w, true, kMaxRecordSamples);
    // Gives each number a long text form: a sign, fifteen digits and a three-digit exponent, and
    // for the digital channels -32768, the longest 16-bit value. With the maximum number of
    // samples this tests the size limit from below.
    for (std::int32_t n = 0; n < kMaxRecordSamples; ++n) {
        g.SetTimeSum(n, -1.23456789012345e-300);
        for (int c = 0; c < 3; ++c) g.SetACh(c, n, -1.23456789012345e-300);
        for (int c = 0; c < 4; ++c) g.SetDCh(c, n, -32768);
    }
    app::SelectedFilePath = PathOf("longest.gpf");
    ASSERT_EQ(g.GraphSave(), clsGraph2::SaveResult::Written);
    EXPECT_LE(static_cast<std::int64_t>(fs::file_size(PathOf("longest.gpf"))), LargestGraphFileBytes(0));
    GraphFileRecord read;
    EXPECT_EQ(ReadGraphFile(PathOf("longest.gpf"), 0, read), GraphFileReadResult::Read);

    // Back to three samples, so that the size check after each refusal has a small, known value.
    Fill(g, w, true, 3);
    fs::create_directory(PathOf("folder.gpf"));
    // Opening a pipe for reading normally waits for a writer, and there is none. If the loader
    // opened the file before checking what it is, this test would hang.
    ASSERT_EQ(mkfifo(PathOf("pipe.gpf").c_str(), 0600), 0);
    fs::copy_file(PathOf("longest.gpf"), PathOf("long.gpf"));
    // One byte over the limit.
    fs::resize_file(PathOf("long.gpf"), LargestGraphFileBytes(0) + 1);
    for (const char* name : {"folder.gpf", "pipe.gpf", "long.gpf"}) {
        SCOPED_TRACE(name);
        ui.Clear();
        PrevGraphFileName = "previous.gpf";
        app::SelectedFilePath = PathOf(name);
        EXPECT_FALSE(g.GraphLoad());
        // The loader itself shows nothing for these; the message is left to the caller.
        EXPECT_TRUE(ui.Requests().empty());
        EXPECT_EQ(w.fileName, "previous.gpf");
        EXPECT_EQ(g.BuffSize(), 3);
    }
}

// A refusal or a declined question leaves the record, its kind and channel 3; an accepted one
// loads with the measuring buttons off.
TEST_F(GraphFileTest, CompatibilityQuestionsAndRefusals) {
    FileWindow w1;
    clsGraph2 g1;
    g1.Init(&w1, nullptr, nullptr, "", 0);
    Fill(g1, w1, true, 3);
    struct Case {
        const char* name;
        std::int16_t fileType, fileMulti, type, multi;
        int answer;           // 0 no question
        const char* message;  // "" none
        bool loaded;
        // 0 when no question was asked, 1 when it was accepted, 2 when it was declined.
        std::int16_t mismatch;
    };
    // The first two cases differ only in the answer. The refusals also show a message box, but its
    // button decides nothing, so their answer is 0.
    const Case cases[] = {
        {"other model, OK", 21, 0, 20, 0, 1, "0316", true, 1},
        {"other model, Cancel", 21, 0, 20, 0, 2, "0316", false, 2},
        {"type 12 file", 12, 0, 20, 0, 0, "0317", false, 0},
        {"multi file, single window", 20, 1, 20, 0, 0, "0322", false, 0},
        {"single file, multi window", 20, 0, 20, 1, 0, "0321", false, 0},
        // A multi-axis file let through "0316" into a type-13 window reads its axis labels.
        {"multi file, type 13 window", 13, 1, 20, 1, 1, "0316", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AmplifierType = c.fileType;
        GraphMltMode = c.fileMulti;
        app::SelectedFilePath = PathOf("x.gpf");
        ASSERT_EQ(g1.GraphSave(), clsGraph2::SaveResult::Written);
        app::AmplifierType = c.type;
        GraphMltMode = c.multi;
        FileWindow w;
        clsGraph2 g;
        g.Init(&w, nullptr, nullptr, "", 0);
        // Two channels and two samples against the file's three of each, so both counts show
        // whether the record was replaced.
        Fill(g, w, false, 2);
        w.texts.chCaption[2] = "unused";
        ui.Clear();
        ui.PushButton(c.answer ? c.answer : 1);
        PrevGraphFileName = "previous.gpf";
        FileDataLoaded = false;
        app::SelectedFilePath = PathOf("x.gpf");
        EXPECT_TRUE(g.GraphLoad());
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(FileDataLoaded, c.loaded);
        EXPECT_EQ(GraphFileMismatch, c.mismatch);
        if (c.loaded) {
            EXPECT_EQ(g.BuffSize(), 3);
            EXPECT_EQ(g.NumChMode(), 1);
            EXPECT_EQ(w.fileName, "x.gpf");
            EXPECT_EQ(w.shown.chAxis[0], c.fileType == 13 ? "Axis1" : "");
            // Three analog labels, four digital ones and the trigger's make 8.
            EXPECT_EQ(GraphFileAxisLabels.size(), c.fileType == 13 ? 8u : 0u);
        } else {
            EXPECT_EQ(g.BuffSize(), 2);
            EXPECT_EQ(g.NumChMode(), 0);
            EXPECT_EQ(GraphKind, kGraph2Kind);
            EXPECT_EQ(g.AChSel(2), -1);
            EXPECT_EQ(w.texts.chCaption[2], "unused");
            EXPECT_EQ(w.fileName, "previous.gpf");
        }
    }
}

// A failed write keeps the old file, is reported and answered as a failure; no samples opens
// nothing.
TEST_F(GraphFileTest, WriteFailuresKeepTheOldFile) {
    FileWindow w;
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "", 0);
    app::SelectedFilePath = PathOf("none.gpf");
    // Nothing has been recorded in g yet, so there is nothing to write.
    EXPECT_EQ(g.GraphSave(), clsGraph2::SaveResult::NoSamples);
    EXPECT_FALSE(fs::exists(PathOf("none.gpf")));
    EXPECT_TRUE(Shown().empty());

    Fill(g, w, true, 3);
    const std::string old = PathOf("old.gpf");
    WriteBytes(old, "the old file");
    chmod(old.c_str(), 0444);
    // An ordinary file where the paths below need a folder, so nothing can be created under it.
    WriteBytes(PathOf("plain"), "x");
    for (const std::string& target : {old, PathOf("plain") + "/under.gpf", PathOf("plain") + "/under.csv"}) {
        SCOPED_TRACE(target);
        ui.Clear();
        ui.PushButton(1);
        app::SelectedFilePath = target;
        EXPECT_EQ(g.GraphSave(), clsGraph2::SaveResult::Failed);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
        // A failed save keeps the path, unlike a successful one, which empties it.
        EXPECT_EQ(app::SelectedFilePath, target);
        EXPECT_EQ(w.fileName, "before.gpf");
    }
    EXPECT_EQ(Bytes(old), "the old file");
}

// The export's rows in both decimal symbols, for both kinds, with and without the axis row.
TEST_F(GraphFileTest, CsvExport) {
    // The expected headings come from the same form texts that are loaded here, so they are not
    // spelled out in the test.
    std::vector<std::string> t(301);
    ASSERT_EQ(app::LoadFormTexts(t, "6101"), -1);
    auto heading = [&](int x, int y) { return t[x] + " " + t[y]; };
    for (bool three : {true, false}) {
        for (std::int16_t multi : {0, 1}) {
            for (const char* symbol : {".", ","}) {
                SCOPED_TRACE(::testing::Message() << three << multi << symbol);
                text::SetLocaleDecimalSymbol(symbol);
                GraphMltMode = multi;
                FileWindow w;
                clsGraph2 g;
                g.Init(&w, nullptr, nullptr, "", 0);
                // Fill supplies captions, units and axis labels; its single sample is then
                // replaced by values whose text is easy to write down.
                Fill(g, w, three, 1);
                g.SetTimeSum(0, 0.5);
                g.SetACh(0, 0, 1.5);
                g.SetACh(1, 0, -2);
                g.SetACh(2, 0, 3);
                for (int c = 0; c < 4; ++c) g.SetDCh(c, 0, c == 1 ? 1 : 0);
                // Fill does not set this caption. It goes into the second row as it stands, with
                // its dot even when the locale symbol is a comma.
                w.texts.samplingCaption = "0.25";
                // The extension alone selects the export, and in capitals it has to work too.
                app::SelectedFilePath = PathOf("e.CSV");
                ASSERT_EQ(g.GraphSave(), clsGraph2::SaveResult::Written);
                // An export does not become the window's current file, so the caption keeps its
                // name.
                EXPECT_EQ(w.fileName, "before.gpf");
                // When the comma is the decimal symbol, cells are separated by semicolons;
                // otherwise "0,5" would read as two cells.
                const std::string s = std::string(symbol) == "." ? "," : ";";
                auto join = [&](const std::vector<std::string>& cells) {
                    std::string line;
                    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? s : "") + cells[i];
                    return line + "\r\n";
                };
                std::string expected = join({t[97], "1"}) + join({t[98], "0.25"});
                if (three) {
                    // The empty first cell stands above the time column. Three analog headings
                    // follow, then four digital ones.
                    expected += join({"", heading(49, 53), heading(49, 54), heading(49, 55), heading(52, 53),
                                      heading(52, 54), heading(52, 55), heading(52, 56)});
                    // The axis row belongs to the three-channel form in multi-axis mode; the
                    // two-channel form below has none in either mode.
                    if (multi) expected += join({"", "Axis1", "Axis2", "Axis3", "Axis1", "Axis1", "Axis2", "Axis4"});
                    expected += join({t[99], "Motor speed [r/min]", "Torque", "Droop", "SON", "RDY", "INP", "ALM"});
                    // The row of units stops after the analog channels.
                    expected += join({"", "r/min/Div", "%/Div", "pulse/Div"});
                    const std::string p = symbol;
                    // The three-channel form writes plain numbers with a leading zero: 0.5 becomes
                    // "0.5", or "0,5" with a comma.
                    expected += join({"0" + p + "5", "1" + p + "5", "-2", "3", "0", "1", "0", "0"});
                } else {
                    expected += join({"", heading(49, 53), heading(49, 54), heading(52, 53), heading(52, 54),
                                      heading(52, 55), heading(52, 56)});
                    expected += join({t[99], "Motor speed [r/min]", "Torque", "SON", "RDY", "INP", "ALM"});
                    expected += join({"", "r/min/Div", "%/Div"});
                    const std::string p = symbol;
                    // The two-channel form pads its numbers: a blank in the sign's place when not
                    // negative, a blank behind, and no zero before the decimal symbol. So 0.5
                    // becomes " .5 " and -2 becomes "-2 ".
                    expected += join({" " + p + "5 ", " 1" + p + "5 ", "-2 ", " 0 ", " 1 ", " 0 ", " 0 "});
                }
                EXPECT_EQ(Bytes(PathOf("e.CSV")), expected);
                text::ResetDecimalSymbolState();
                GraphMltMode = 0;
            }
        }
    }
    // A name ending ".csv.gpf" is a graph file.
    FileWindow w;
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "", 0);
    Fill(g, w, true, 1);
    app::SelectedFilePath = PathOf("f.csv.gpf");
    ASSERT_EQ(g.GraphSave(), clsGraph2::SaveResult::Written);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // file begins with the graph file's first line.
    EXPECT_EQ(Bytes(PathOf("f.csv.gpf")).rfind("GRAPH3_FILE,20", 0), 0u);
}

}  // namespace
}  // namespace twr::graph
