// The multi-axis graph file without Qt: the saved file byte for byte in both locales, the settings
// read back, the refusals that leave the window as it was, the save preconditions, the texts that
// hold a separator, a failed write that keeps the old file, the file guard and seeded mutants.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/multi_axis_file.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

namespace fs = std::filesystem;

// The window of plain members: its displays follow the shared settings as the real window's do.
class MultiAxisWindow : public MultiAxisFileWindow {
public:
    // The state is handed out by reference, so the reader and writer work on the same `s` that the
    // tests inspect afterwards.
    MultiAxisGraphState& State() override { return s; }
    MultiAxisFileView ShownTexts() const override { return v; }
    void ChgCsvRd(bool fromFile, const std::string& name) override {
        s.CsvRdFlg = fromFile;
        fileName = name;
    }
    void DspSetChDt(std::int16_t) override {
        // The argument is ignored and the labels and captions of the whole table are rebuilt from
        // `AxChSel`. An axis of 0 gives the text 28, "----"; an axis of 4 gives text 29 plus the
        // number, "Axis4".
        for (std::size_t r = 0; r < kAxChSelRows; ++r) {
            const MltAxChSelRec& row = AxChSel[r];
            v.axisLabel[r] = row.axis != 0 ? s.MltTxt[29] + std::to_string(row.axis) : s.MltTxt[28];
            v.aCaption[r] = row.AChCap;
            v.dCaption[r] = row.dChName;
        }
    }
    void DspSetTrgDt(std::int16_t) override {
        const TriggerSettingRecord& t = TriggerSetting;
        // Both conditions are needed: a trigger can be set while its axis number is -1, which is
        // what a trigger row without a digit in its label leaves behind. It then shows "----"
        // instead of "Axis-1".
        v.trigAxisLabel = t.set == 1 && t.axisNumber > 0 ? s.MltTxt[29] + std::to_string(t.axisNumber) : s.MltTxt[28];
        v.trigSource = t.sourceCaption;
        // A level of 12.5 with the unit "r/min" becomes "12.5 r/min", the sixth field of the
        // trigger line in the saved file.
        v.trigLevel = vb::CStr(t.level) + " " + t.sourceUnit;
    }
    void SetFileNameCaption(const std::string& caption) override { fileName = caption; }
    std::string FileNameCaption() const override { return fileName; }

    // Public so that a test can spoil a single precondition or compare a display directly.
    MultiAxisGraphState s;
    MultiAxisFileView v;
    // A recognisable starting name: a refused read must leave it standing, while a successful read
    // or save replaces it with the path.
    std::string fileName = "shown.csv";
};

// Shortest decimal text of a value with the decimal symbol: what a spreadsheet reads back.
std::string Dec(double value, char symbol) {
    char buffer[64];
    // `std::to_chars` writes no terminating null, so the string is built from the start and end
    // pointers.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // `std::to_chars` writes a point whatever the locale, so the symbol is exchanged afterwards:
    // 0.5 becomes "0,5" for a decimal comma.
    for (char& c : text)
        if (c == '.') c = symbol;
    return text;
}

// The graph tables and the application state are globals shared by the tests, so they are reset
// both before and after a test. The usual order in a test is to set the decimal symbol, call
// `Measure()`, then `Save()` or `Read()`, and look at `Shown()` last.
class MultiAxisFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        Reset();
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        // -1 is the success value here, as it is for saving and reading. Without the message index
        // the numbers compared through `Shown()` would have no table behind them, so the test
        // stops at once.
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        // From here on dialogs and messages go to the scripted `ui`, which answers from the queue
        // filled by `Save()` and `Read()`.
        scoped = std::make_unique<forms::ScopedUi>(ui);
        app::ProjectFolder = tempDir.string();
        // Pairs of text number and text. The numbers are indexes into `MltTxt`, and the texts
        // reappear literally in `Expected()`, so a change here has to be made there too.
        const char* texts[][2] = {{"11", "----"},    {"28", "----"}, {"29", "Axis"}, {"31", "Station"},
                                  {"32", "Trigger"}, {"33", "On"},   {"34", "Off"},  {"35", "Points"},
                                  {"36", "Period"},  {"37", "CH"},   {"38", "DI"},   {"39", "1"},
                                  {"40", "2"},       {"41", "3"},    {"42", "4"},    {"43", "ms"}};
        for (const auto& [n, t] : texts) w.s.MltTxt[static_cast<std::size_t>(std::stoi(n))] = t;
        // Two rows share the key "24", "0" on purpose: the expected file holds MODEL24, so the
        // first matching row must win and SECOND24 must not appear.
        app::KindTable = {{"21", "0", "MODEL21", ""}, {"24", "0", "MODEL24", ""}, {"24", "0", "SECOND24", ""}};
    }
    void TearDown() override {
        // The scripted dialogs are detached before the state they report on is reset.
        scoped.reset();
        // Tests that loop over both locales end with the comma set; without this the next test
        // would start with it.
        text::ResetDecimalSymbolState();
        Reset();
        TwrFixture::TearDown();
    }
    static void Reset() {
        vb::ResetFileState();
        app::ResetAppState();
        app::ResetStartup();
        app::ResetStartTables();
        app::ResetSharedTables();
        app::ResetMessageService();
        app::ResetScreenTextService();
        ResetGraphState();
    }
    std::string PathOf(const std::string& name) const { return (tempDir / name).string(); }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Binary mode keeps the CR LF pairs as they are, which the byte comparison needs. A file
        // that cannot be opened gives an empty string, so a comparison with real content fails
        // instead of throwing.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        // The stream is a temporary that is closed at the end of the statement, so the bytes are
        // written before a test opens the file for reading.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // A finished measurement of rows 0 (station 1, 1000 points) and 3 (station 4, 400 points).
    void Measure() {
        // Starting from cleared rows makes the function repeatable: tests call it again to undo
        // what a read or a spoilt case has left.
        ClrAxChSel(AxChSel, true, "----");
        MltAxChSelRec& a = AxChSel[0];
        a.inUse = 1;
        a.axis = 1;
        a.AxKind = 21;
        // Codes 19 and 20 matter beyond their channel: with 19 in a row the settling fields of its
        // line are read, with 20 the overshoot fields. Row 0 covers the first case and row 3 the
        // second. -1 marks an unused channel.
        a.aChCode = {3, 19, -1};
        a.dChCode = {0, 1005, -1, -1};
        a.seiteiSel = 1;
        a.seiteiVal1 = 120;
        // The line break inside the first caption tests two conversions: it is written as "@" in
        // the caption block and as one blank in the column headings.
        a.AChCap = {"Motor speed\r\n[r/min]", "Settling", "----"};
        a.dChName = {"SON", "INP", "----", "----"};
        MltAxChSelRec& b = AxChSel[3];
        b.inUse = 1;
        b.axis = 4;
        b.AxKind = 24;
        b.aChCode = {20, -1, -1};
        b.dChCode = {-1, -1, -1, -1};
        b.overSSel = 0;
        b.overSTime = 50;
        b.AChCap = {"Overshoot", "----", "----"};
        // The trailing blank is deliberate: the unit row of the expected file holds "r/min"
        // without it.
        AxAnaTbl.At(3, 0).unit = "r/min ";
        AxAnaTbl.At(19, 0).unit = "ms";
        AxAnaTbl.At(20, 3).unit = "%";
        TriggerSettingRecord& t = TriggerSetting;
        t.set = 1;
        t.axisNumber = 1;
        t.typeText = "21";
        t.unitText = "0";
        t.source = 3;
        // -1 is the true value of these flags; both this one and `edge` stand as "On" in fields 7
        // and 8 of the trigger line.
        t.levelGiven = -1;
        t.level = 12.5;
        t.edge = -1;
        t.position = 25;
        t.sourceUnit = "r/min";
        t.sourceCaption = "Motor speed";
        w.s.SmplCnt.fill(0);
        w.s.SmplCnt[0] = 1000;
        // Fewer points than row 0, so the data rows from 400 on must leave this station's columns
        // blank while row 0 goes on to 999.
        w.s.SmplCnt[3] = 400;
        for (std::size_t r : {0u, 3u}) {
            AxisSamples& d = AxSmplDt[r];
            // The sample vectors get exactly the length announced in `SmplCnt`.
            const auto n = static_cast<std::size_t>(w.s.SmplCnt[r]);
            d.SmplTime.resize(n);
            d.SmplAna.resize(n);
            d.SmplDig.resize(n);
            for (std::size_t k = 0; k < n; ++k) {
                const double x = static_cast<double>(k);
                d.SmplTime[k] = x * 0.5;
                // The subtraction from 0.0 avoids a negative zero: -0.25 * 0 would be -0.0 and
                // print as "-0", while 0.0 - 0.0 prints as "0". `Expected()` uses the same form.
                d.SmplAna[k] =
                    r == 0 ? std::array<double, 3>{x, 0.0 - 0.25 * x, 0} : std::array<double, 3>{1.5 * x, 0, 0};
                d.SmplDig[k] = r == 0 ? std::array<double, 4>{double(k % 2), 1, 0, 0} : std::array<double, 4>{};
            }
        }
        MultiAxisRun.AxMotNm[0] = "HM-100";
        MultiAxisRun.AxMotNm[3] = "----";
        // Either change flag blocks saving, so both must be down for the measurement to count as
        // current.
        ChSelChg = TrgSelChg = false;
        w.s.DataValid = true;
        // The displays are copies, so they are refreshed after the records they are built from are
        // complete.
        w.DspSetChDt(0);
        w.DspSetTrgDt(0);
        // The sampling text takes the decimal symbol in force now, so a test that changes the
        // locale has to do so before it calls `Measure()`.
        w.v.sampling = Dec(0.5, text::LocaleDecimalSymbol()[0]);
    }

    // The file the measurement above gives, written out independently of the writer.
    static std::string Expected(char sep, char sym) {
        std::string out;
        // Lines are written with "|" for the separator and "." for the decimal symbol and
        // translated in one pass. The else branch keeps a replaced character from being replaced
        // again. For the same reason the texts used below must hold neither character for another
        // purpose.
        auto line = [&](std::string l) {
            for (char& c : l)
                if (c == '|')
                    c = sep;
                else if (c == '.')
                    c = sym;
            out += l + "\r\n";
        };
        line("GRAPH_MLT_AXES");
        line("TWRSETUP|C4");
        line("Station");
        for (int r = 0; r < 10; ++r) {
            const std::string n = " " + std::to_string(r) + " ";
            if (r == 0)
                line(n + "|Axis1| 21 | 0 | 3 | 19 |-1 | 0 | 1005 |-1 |-1 | 1 | 120 | 0 |-1 | 0 ");
            else if (r == 3)
                line(n + "|Axis4| 24 | 0 | 20 |-1 |-1 |-1 |-1 |-1 |-1 |-1 | 0 | 0 | 0 | 50 ");
            else
                line(n + "|----| 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |-1 | 0 | 0 |-1 | 0 ");
        }
        for (int i = 0; i < 7; ++i) line("");
        for (int r = 0; r < 10; ++r)
            line(r == 0   ? "||||Motor speed@[r/min]|Settling|----|SON|INP|----|----"
                 : r == 3 ? "||||Overshoot|----|----|----|----|----|----"
                          : "||||----|----|----|----|----|----|----");
        for (int i = 0; i < 7; ++i) line("");
        line("Trigger|Axis1|21|0| 3 |12.5 r/min|On|On| 12.5 | 25 |r/min");
        line("Motor speed");
        for (int i = 0; i < 4; ++i) line("");
        line("Points|1000|0|0|400|0|0|0|0|0|0");
        line("Period|0.5");
        line("");
        // Four heading lines over the data: station with model and motor, channel names, captions,
        // and units. They are built side by side, eight columns for each station.
        std::string a, b, c, d;
        for (int r = 0; r < 10; ++r) {
            // The separator between two groups. With seven inside each group, a full line holds 10
            // * 7 + 9 = 79 separators, or 80 columns.
            const std::string g = r ? "|" : "";
            a += g + (r == 0 ? "Axis1|MODEL21|HM-100" : r == 3 ? "Axis4|MODEL24|----" : "----||") + "|||||";
            b += g + "|CH 1|CH 2|CH 3|DI 1|DI 2|DI 3|DI 4";
            c += g + (r == 0   ? "ms|Motor speed [r/min]|Settling|----|SON|INP|----|----"
                      : r == 3 ? "ms|Overshoot|----|----|----|----|----|----"
                               : "ms|----|----|----|----|----|----|----");
            d += g + (r == 0 ? "|r/min|ms|||||" : r == 3 ? "|%||||||" : "|||||||");
        }
        for (const std::string* h : {&a, &b, &c, &d}) line(*h);
        // Seven separators are eight blank cells, the width of one station.
        const std::string empty = "|||||||";
        // The longest count, 1000, sets the number of data lines; shorter stations are padded.
        for (int k = 0; k < 1000; ++k) {
            // For k = 3 the columns of row 0 read 1.5, 3, -0.75, 0, 1, 1, 0, 0: the time, three
            // analog and four digital values.
            const double x = k;
            std::string row;
            for (int r = 0; r < 10; ++r) {
                if (r) row += "|";
                if (r == 0)
                    row += Dec(x * 0.5, '.') + "|" + Dec(x, '.') + "|" + Dec(0.0 - 0.25 * x, '.') + "|0|" +
                           std::to_string(k % 2) + "|1|0|0";
                else if (r == 3 && k < 400)
                    row += Dec(x * 0.5, '.') + "|" + Dec(1.5 * x, '.') + "|0|0|0|0|0|0";
                else
                    row += empty;
            }
            line(row);
        }
        return out;
    }

    // The dialog answered with `path`, a message that follows with OK.
    std::int16_t Save(const std::string& path) {
        // Clearing first limits `Shown()` to the messages of this one call. The result is -1 for a
        // saved file, 0 when there is nothing to save, and 1 when the dialog is cancelled or the
        // write fails.
        ui.Clear();
        ui.PushPath(path);
        ui.PushButton(1);
        return WriteMultiAxisCsv(w);
    }
    std::int16_t Read(const std::string& path) {
        // The same script as for saving: a path for the dialog and an OK for a possible message.
        // The result is -1 when the file was read and 1 when it was refused.
        ui.Clear();
        ui.PushPath(path);
        ui.PushButton(1);
        return ReadMultiAxisCsv(w);
    }

    forms::ScriptedUi ui;
    // Declared after `ui`, so it is destroyed before the object it refers to, even if `TearDown()`
    // did not get to release it.
    std::unique_ptr<forms::ScopedUi> scoped;
    MultiAxisWindow w;
};

TEST(MultiAxisFileFields, SeparatorPositions) {
    // Positions count from 1: the commas at the indexes 1, 3 and 4 are reported as 2, 4 and 5.
    // Neighbouring separators are reported one by one, so an empty field is kept.
    EXPECT_EQ(GetCmaNum("a,b,,c", ','), (std::vector<std::size_t>{2, 4, 5}));
    EXPECT_TRUE(GetCmaNum("abc", ',').empty());
    EXPECT_EQ(GetCmaNum(",", ','), (std::vector<std::size_t>{1}));
}

// The saved file is the expected one byte for byte in both locales, and the same when saved twice.
TEST_F(MultiAxisFileTest, GoldenFileInBothLocales) {
    for (const char* symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        Measure();
        // A decimal comma rules out the comma as separator, so the fields are then divided by
        // semicolons.
        const std::string expected = Expected(symbol[0] == '.' ? ',' : ';', symbol[0]);
        const std::string path = PathOf(std::string("golden") + (symbol[0] == '.' ? "p" : "c") + ".csv");
        ASSERT_EQ(Save(path), -1);
        EXPECT_EQ(Bytes(path), expected);
        EXPECT_EQ(w.fileName, path);
        // The path chosen in the dialog is shared state and must not linger after the call.
        EXPECT_EQ(app::SelectedFilePath, "");
        // The second save goes onto an existing file and has to replace it, not append to it.
        EXPECT_EQ(Save(path), -1);
        EXPECT_EQ(Bytes(path), expected);
        EXPECT_TRUE(Shown().empty());
    }
}

// Reading the saved file back gives the rows, captions and trigger that were measured; nothing
// can be saved afterwards.
TEST_F(MultiAxisFileTest, SettingsReadBack) {
    for (const char* symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        Measure();
        // Copies taken before the globals are wiped below; references would be compared with
        // themselves.
        const AxChSelArray saved = AxChSel;
        const TriggerSettingRecord trigger = TriggerSetting;
        ASSERT_EQ(Save(PathOf("m.csv")), -1);
        // Cleared with "x" instead of the usual "----", so a caption that the reader fails to set
        // is noticed even in an unused row.
        ClrAxChSel(AxChSel, true, "x");
        ClrTrgSet(-1, "x");
        w.s.CsvRdFlg = false;
        ASSERT_EQ(Read(PathOf("m.csv")), -1);
        EXPECT_TRUE(Shown().empty());
        for (std::size_t r = 0; r < kAxChSelRows; ++r) {
            SCOPED_TRACE(r);
            const MltAxChSelRec& a = AxChSel[r];
            const MltAxChSelRec& e = saved[r];
            EXPECT_EQ(a.inUse, e.inUse);
            EXPECT_EQ(a.axis, e.axis);
            // Codes and evaluation fields are compared for used rows alone; for unused ones the
            // axis, the in-use mark and the captions have to agree.
            if (e.inUse) {
                EXPECT_EQ(a.AxKind, e.AxKind);
                EXPECT_EQ(a.aChCode, e.aChCode);
                EXPECT_EQ(a.dChCode, e.dChCode);
                EXPECT_EQ(a.seiteiSel, e.seiteiSel);
                EXPECT_EQ(a.seiteiVal1, e.seiteiVal1);
                EXPECT_EQ(a.overSSel, e.overSSel);
                EXPECT_EQ(a.overSTime, e.overSTime);
            }
            EXPECT_EQ(a.AChCap, e.AChCap);
            EXPECT_EQ(a.dChName, e.dChName);
        }
        const TriggerSettingRecord& t = TriggerSetting;
        EXPECT_EQ(t.set, 1);
        EXPECT_EQ(t.axisNumber, trigger.axisNumber);
        EXPECT_EQ(t.typeText, "21");
        EXPECT_EQ(t.source, 3);
        EXPECT_EQ(t.edge, -1);
        EXPECT_EQ(t.levelGiven, -1);
        EXPECT_DOUBLE_EQ(t.level, 12.5);
        EXPECT_EQ(t.position, 25);
        EXPECT_EQ(t.sourceUnit, "r/min");
        EXPECT_EQ(t.sourceCaption, "Motor speed");
        EXPECT_TRUE(w.s.CsvRdFlg);
        EXPECT_EQ(w.fileName, PathOf("m.csv"));
        EXPECT_EQ(w.v.axisLabel[3], "Axis4");
        // A file brings settings but no samples into the window. The counts drop to 0, and that is
        // why the save below returns 0.
        for (std::int32_t n : w.s.SmplCnt) EXPECT_EQ(n, 0);
        EXPECT_EQ(WriteMultiAxisCsv(w), 0);
        EXPECT_TRUE(ui.Requests().size() == 0 || Shown().empty());
    }
}

// Reading edited files: what is read, and every refusal leaves the window as it was.
TEST_F(MultiAxisFileTest, EditedFilesReadOrRefused) {
    Measure();
    ASSERT_EQ(Save(PathOf("good.csv")), -1);
    const std::string good = Bytes(PathOf("good.csv"));
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < good.size();) {
        // Each line is cut before its CR LF, and the search goes on two bytes later. The saved
        // file ends with CR LF, so a line end is found for the last line too.
        const std::size_t e = good.find("\r\n", p);
        lines.push_back(good.substr(p, e - p));
        p = e + 2;
    }
    auto file = [&](std::vector<std::string> l) {
        std::string out;
        for (const std::string& s : l) out += s + "\r\n";
        return out;
    };
    auto with = [&](std::size_t lineNo, const std::string& text) {
        auto l = lines;
        l[lineNo - 1] = text;
        return file(l);
    };
    const std::string row0 = lines[3];
    auto row0With = [&](std::size_t field, const std::string& value) {
        std::vector<std::string> f;
        std::size_t p = 0;
        // The loop collects the fields that end at a comma; the last field has none behind it and
        // is added after the loop. Field numbers count from 1 as well.
        for (std::size_t q; (q = row0.find(',', p)) != std::string::npos; p = q + 1) f.push_back(row0.substr(p, q - p));
        f.push_back(row0.substr(p));
        f[field - 1] = value;
        std::string l;
        for (std::size_t i = 0; i < f.size(); ++i) l += (i ? "," : "") + f[i];
        return with(4, l);
    };
    const std::string trig = lines[37];
    auto trigWith = [&](std::size_t field, const std::string& value) {
        std::vector<std::string> f;
        std::size_t p = 0;
        for (std::size_t q; (q = trig.find(',', p)) != std::string::npos; p = q + 1) f.push_back(trig.substr(p, q - p));
        f.push_back(trig.substr(p));
        f[field - 1] = value;
        std::string l;
        for (std::size_t i = 0; i < f.size(); ++i) l += (i ? "," : "") + f[i];
        return with(38, l);
    };
    std::string semicolons = good;
    for (char& c : semicolons)
        if (c == ',') c = ';';
    auto three = lines;
    three[6] = "";  // rows 0-2, an empty line, thirteen more lines of the block
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // "" read
    };
    // The limits are tried from just outside, such as 256 for an analog code, or 101 for the
    // trigger position. The message tells the kind of failure: "0340" for content that does not
    // fit the format, "0012" for a file that ends too early, "0039" for a kind that is not
    // numeric.
    const Case cases[] = {
        {"separators after the mark", with(1, "GRAPH_MLT_AXES,,,"), ""},
        {"lower-case mark", with(1, "graph_mlt_axes"), "0340"},
        {"three rows and an empty line", file(three), ""},
        {"label without a digit", row0With(2, "none"), ""},
        {"code 19 on CH2 only, settling read", row0With(12, " 2 "), ""},
        {"no 19 or 20: fields 12-16 ignored", with(5, " 1 ,----, 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 ,x,y,z,u,v"), ""},
        {"trigger label without a digit", trigWith(2, "none"), ""},
        {"fourteen separators", with(4, row0.substr(0, row0.rfind(','))), "0340"},
        {"ends at line 30", file({lines.begin(), lines.begin() + 30}), "0012"},
        {"written under a decimal comma", semicolons, "0340"},
        {"analog code 256", row0With(5, " 256 "), "0340"},
        {"digital code 1300", row0With(8, " 1300 "), "0340"},
        {"station 40", row0With(2, "Axis40"), "0340"},
        {"unit 7", row0With(4, " 7 "), "0340"},
        {"evaluation value 70000", row0With(13, " 70000 "), "0340"},
        {"evaluation selection past the list", row0With(12, " 3 "), "0340"},
        {"level 1e400", trigWith(9, "1e400"), "0340"},
        {"trigger position 101", trigWith(10, " 101 "), "0340"},
        {"trigger source 3000", trigWith(5, " 3000 "), "0340"},
        {"a kind that is no number", row0With(3, "x"), "0039"},
        {"empty trigger row", with(38, ""), "0340"},
    };
    const AxChSelArray before = AxChSel;
    const TriggerSettingRecord trigBefore = TriggerSetting;
    const auto countsBefore = w.s.SmplCnt;
    const MultiAxisFileView viewBefore = w.v;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case overwrites the globals, so the starting state is put back before every
        // case; otherwise the comparisons for a refused one would see its predecessor's values.
        AxChSel = before;
        TriggerSetting = trigBefore;
        w.s.SmplCnt = countsBefore;
        w.s.CsvRdFlg = false;
        w.fileName = "shown.csv";
        w.v = viewBefore;
        WriteBytes(PathOf("e.csv"), c.bytes);
        const std::int16_t result = Read(PathOf("e.csv"));
        EXPECT_EQ(app::SelectedFilePath, "");
        if (*c.message == 0) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(Shown().empty());
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(w.s.SmplCnt, countsBefore);
        EXPECT_FALSE(w.s.CsvRdFlg);
        EXPECT_EQ(w.fileName, "shown.csv");  // the settings shown are still that file's
        EXPECT_EQ(w.v.axisLabel, viewBefore.axisLabel);
        EXPECT_EQ(w.v.aCaption, viewBefore.aCaption);
        EXPECT_EQ(w.v.trigAxisLabel, viewBefore.trigAxisLabel);
        EXPECT_EQ(w.v.trigLevel, viewBefore.trigLevel);
        EXPECT_EQ(AxChSel[0].aChCode, before[0].aChCode);
        EXPECT_EQ(AxChSel[0].AChCap, before[0].AChCap);
        EXPECT_EQ(TriggerSetting.source, trigBefore.source);
        EXPECT_EQ(TriggerSetting.sourceCaption, trigBefore.sourceCaption);
    }
    // What the accepted edits read.
    auto readOk = [&](const std::string& bytes) {
        AxChSel = before;
        WriteBytes(PathOf("e.csv"), bytes);
        ui.Clear();
        // Inside a lambda a failed ASSERT leaves the lambda but not the test, so the checks after
        // the call would still run.
        ASSERT_EQ(Read(PathOf("e.csv")), -1);
    };
    readOk(file(three));
    EXPECT_EQ(AxChSel[0].axis, 1);
    // An empty line ends the station rows early, so station 4 is no longer in use.
    EXPECT_EQ(AxChSel[3].inUse, 0);
    EXPECT_EQ(AxChSel[3].AChCap[0], "Overshoot");  // the caption block still from line 21
    readOk(row0With(2, "none"));
    // A label without a digit turns the row off and its codes become 0, yet its captions are still
    // taken from their own block.
    EXPECT_EQ(AxChSel[0].inUse, 0);
    EXPECT_EQ(AxChSel[0].aChCode[0], 0);
    EXPECT_EQ(AxChSel[0].AChCap[0], "Motor speed\r\n[r/min]");
    readOk(row0With(12, " 2 "));
    EXPECT_EQ(AxChSel[0].seiteiSel, 2);
    readOk(with(5, " 1 ,Axis2, 21 , 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 ,x,y,z,u,v"));
    EXPECT_EQ(AxChSel[1].axis, 2);
    // With neither 19 nor 20 among the codes, the letters in the last five fields are not parsed
    // and both selections become -1.
    EXPECT_EQ(AxChSel[1].seiteiSel, -1);
    EXPECT_EQ(AxChSel[1].overSSel, -1);
    readOk(with(24, ",,,,a@b,c,d,e@f,g,h,i"));
    // "@" turns into a line break in analog captions only; a digital name keeps it as an ordinary
    // character.
    EXPECT_EQ(AxChSel[3].AChCap[0], "a\r\nb");
    EXPECT_EQ(AxChSel[3].dChName[0], "e@f");
    readOk(trigWith(2, "none"));
    // The trigger stays set without an axis, unlike a station row, which is switched off by the
    // same kind of label.
    EXPECT_EQ(TriggerSetting.axisNumber, -1);
    EXPECT_EQ(TriggerSetting.set, 1);
}

// Seeded mutants of a good file: each is read or refused, and a refusal changes nothing.
TEST_F(MultiAxisFileTest, SeededMutants) {
    Measure();
    for (std::size_t r : {0u, 3u}) {  // the settings part is what the reader reads
        // Five points in place of 1000 and 400 keep the file short, since it is written and read
        // again for 400 mutants.
        w.s.SmplCnt[r] = 5;
        AxSmplDt[r].SmplTime.resize(5);
    }
    ASSERT_EQ(Save(PathOf("good.csv")), -1);
    const std::string good = Bytes(PathOf("good.csv"));
    const AxChSelArray before = AxChSel;
    const TriggerSettingRecord trigBefore = TriggerSetting;
    // A fixed seed, so a mutant that fails comes up again on the next run.
    std::mt19937 random(115);
    int refused = 0;
    // Changes stay in front of the "Points" line; damage to the sample data behind it would not
    // exercise the settings.
    const std::size_t settings = good.find("Points");
    for (int i = 0; i < 400; ++i) {
        std::string m = good;
        const std::size_t at = random() % settings;
        switch (random() % 4) {
        // The literal has ten characters, and the remainder of 11 also reaches its terminator, so
        // a null byte is among the replacements.
        case 0: m[at] = "x,-9.\r\n@ 7"[random() % 11]; break;
        case 1: m.erase(at, 1 + random() % 8); break;
        // A piece of 1 to 12 bytes from the settings is doubled elsewhere, which tends to add
        // separators or line ends in plausible places.
        case 2: m.insert(at, m.substr(random() % settings, 1 + random() % 12)); break;
        default: m.resize(at); break;
        }
        AxChSel = before;
        TriggerSetting = trigBefore;
        w.s.SmplCnt = {};
        // A marker: a successful read sets the counts to 0, a refused one has to leave the 7.
        w.s.SmplCnt[0] = 7;
        WriteBytes(PathOf("m.csv"), m);
        std::int16_t result = 0;
        ASSERT_NO_THROW(result = Read(PathOf("m.csv")));
        const std::vector<std::string> shown = Shown();
        if (result == -1) {
            EXPECT_TRUE(shown.empty());
            for (const MltAxChSelRec& row : AxChSel)
                if (row.inUse) {
                    EXPECT_GE(row.axis, 1);
                    EXPECT_LE(row.axis, 32);
                    // No lower bound is checked because -1 is a valid code for an unused channel.
                    for (std::int16_t code : row.aChCode) EXPECT_LE(code, 255);
                }
            continue;
        }
        ++refused;
        // A refusal is reported once, not once for every fault the mutant contains.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0] == "0340" || shown[0] == "0012" || shown[0] == "0039") << shown[0];
        EXPECT_EQ(w.s.SmplCnt[0], 7);
        EXPECT_EQ(AxChSel[3].overSTime, before[3].overSTime);
        EXPECT_EQ(AxChSel[0].AChCap, before[0].AChCap);
        EXPECT_EQ(TriggerSetting.level, trigBefore.level);
    }
    // Guards the test itself: if nearly every mutant were accepted, the checks for refusals would
    // hardly run.
    EXPECT_GT(refused, 100);
}

// Nothing to save: no dialog, result 0 (the window then shows "0294").
TEST_F(MultiAxisFileTest, NothingToSave) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; two
        // of them change globals and so ignore the window.
        void (*spoil)(MultiAxisWindow&);
    };
    const Case cases[] = {
        {"no counts", [](MultiAxisWindow& f) { f.s.SmplCnt.fill(0); }},
        {"channels changed", [](MultiAxisWindow&) { ChSelChg = true; }},
        {"trigger changed", [](MultiAxisWindow&) { TrgSelChg = true; }},
        {"no valid data", [](MultiAxisWindow& f) { f.s.DataValid = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The measurement is rebuilt for each case, so exactly one precondition is broken at a
        // time.
        Measure();
        c.spoil(w);
        ui.Clear();
        EXPECT_EQ(WriteMultiAxisCsv(w), 0);
        EXPECT_TRUE(ui.Requests().empty());
    }
    Measure();
    ui.PushCancel();
    // A cancelled dialog gives 1 like a failed write, but without a message; `Shown()` tells the
    // two apart.
    EXPECT_EQ(WriteMultiAxisCsv(w), 1);
    EXPECT_TRUE(Shown().empty());
}

// A separator inside a text is written as a blank and the file reads back with every field in
// place; a failed write keeps the old file and is reported.
TEST_F(MultiAxisFileTest, SeparatorsInTextsAndFailedWrites) {
    Measure();
    // The comma becomes one blank and the blank behind it stays, so "Load, peak" is saved as "Load
    // peak" with two blanks.
    AxChSel[3].AChCap[1] = "Load, peak";
    MultiAxisRun.AxMotNm[0] = "HM,100";
    w.DspSetChDt(0);
    ASSERT_EQ(Save(PathOf("s.csv")), -1);
    const std::string bytes = Bytes(PathOf("s.csv"));
    EXPECT_NE(bytes.find(",Overshoot,Load  peak,----,"), std::string::npos);
    EXPECT_NE(bytes.find("Axis1,MODEL21,HM 100,"), std::string::npos);
    ASSERT_EQ(Read(PathOf("s.csv")), -1);
    EXPECT_EQ(AxChSel[3].AChCap[1], "Load  peak");
    // The neighbours of the changed caption show that no field has moved: an unreplaced comma
    // would have pushed "peak" into this one.
    EXPECT_EQ(AxChSel[3].AChCap[2], "----");
    EXPECT_EQ(AxChSel[3].dChName[3], "----");

    // The read above set the counts to 0, and without new samples the saves below would return 0
    // before reaching the disk.
    Measure();
    const std::string old = Bytes(PathOf("s.csv"));
    WriteBytes(PathOf("plain"), "x");
    // "plain" is a regular file, so no path below it can be created and the write has to fail.
    EXPECT_EQ(Save(PathOf("plain") + "/under.csv"), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    // A file whose mode bits allow no writing is not replaced: the old bytes stay.
    chmod(PathOf("s.csv").c_str(), 0444);
    // On POSIX the mode of a file does not prevent another one from being renamed over it, as that
    // depends on the directory. The old bytes staying in place shows that the file's own mode is
    // respected.
    EXPECT_EQ(Save(PathOf("s.csv")), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(Bytes(PathOf("s.csv")), old);
    EXPECT_EQ(app::SelectedFilePath, "");
    // The caption still names the last file saved and read, not the path of either failed save.
    EXPECT_EQ(w.fileName, PathOf("s.csv"));
}

// What is not a regular file of this format's size is refused at once, nothing read.
TEST_F(MultiAxisFileTest, FileGuard) {
    Measure();
    const AxChSelArray before = AxChSel;
    // Opening a FIFO for reading normally blocks until a writer appears, so the reader must look
    // at the file type before it opens the path, or this test would hang.
    ASSERT_EQ(mkfifo(PathOf("x.csv").c_str(), 0600), 0);
    WriteBytes(PathOf("long.csv"), "GRAPH_MLT_AXES\r\n");
    // The file starts with a valid mark and is one byte over the limit; the bytes added by the
    // resize are zeros.
    fs::resize_file(PathOf("long.csv"), LargestMultiAxisFileBytes() + 1);
    for (const char* name : {"x.csv", "long.csv"}) {
        SCOPED_TRACE(name);
        w.fileName = "shown.csv";
        EXPECT_EQ(Read(PathOf(name)), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0340"});
        EXPECT_EQ(w.fileName, "shown.csv");
        // The count of 1000 from `Measure()` shows that the refusal came before the counts were
        // cleared.
        EXPECT_EQ(w.s.SmplCnt[0], 1000);
        EXPECT_EQ(AxChSel[0].aChCode, before[0].aChCode);
    }
    // A path that does not exist has a message of its own, "0131", apart from the "0340" for a
    // file of the wrong type or size.
    EXPECT_EQ(Read(PathOf("missing.csv")), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0131"});
}

}  // namespace
}  // namespace twr::graph
