// The parameter list as printed, through a printer that records each line.
#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/forms/line_printer.h"
#include "platform/text/vb_string.h"
#include "support/recording_printer.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

// Gives the print fixed texts in place of a real window. PrintHeading numbers its columns, H0 to
// H5 on paper, so Shape can tell a heading by its first piece.
struct Window : ParamFileView {
    std::string caption = "Parameter setting";
    // Counts the KeepPainted calls, so a test can compare them with the number of parameter lines.
    int painted = 0;
    std::string Caption() const override { return caption; }
    std::string PrintTitle() const override { return "Parameter list"; }
    std::string PrintHeading(int column) const override { return "H" + std::to_string(column); }
    void KeepPainted() override { ++painted; }
};

class ParamPrintTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetModelTables();
        app::ResetParamTableState();
        ResetParamTables();
        app::UiFontName = "Sans";
        app::LanguageCode = "US";
        app::ParamGroupCount = 4;
        // Every printer made by this factory writes into the same `printed`, which the tests read
        // after PrmPrint returns.
        previous = forms::SetLinePrinterFactory([this] { return std::make_unique<test::RecordingPrinter>(printed); });
    }
    void TearDown() override {
        // The factory captures this fixture, so it must be replaced before the fixture dies; a
        // later print would otherwise write into a destroyed record.
        forms::SetLinePrinterFactory(previous);
        ResetParamTables();
        app::ResetParamTableState();
        TwrFixture::TearDown();
    }
    // Group g with `count` parameters "Xg01"...
    static void Fill(int g, int count, const std::string& prefix) {
        for (int p = 1; p <= count; ++p) {
            app::ParamRecord& r = app::ParamTable[p][g];
            r.Symbol = prefix + (p < 10 ? "0" : "") + std::to_string(p);
            // The blanks on both sides show that the print trims the field before it pads it to
            // the column width.
            r.Abbrev = " AB ";
            r.Name = "Name";
            r.Value = "12        ";
            r.Unit = "ms";
            r.Range = "0-100";
        }
        GroupEnabled[g] = 1;
    }
    // The shape of the print: H heading, R rule, P parameter line, E empty line.
    std::string Shape() const {
        std::string shape;
        const std::vector<std::string> lines = Lines();
        // The first two lines, the title and the empty line after it, are left out; they are
        // checked on their own.
        for (std::size_t i = 2; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            // Compares the whole line, because a rule also starts with "0:" and is told apart by
            // its dashes. Any other text counts as a parameter line, so no symbol may start with
            // "H0".
            if (l == "0:")
                shape += 'E';
            else if (l.find(":---") != std::string::npos)
                shape += 'R';
            else if (l.find(":H0") != std::string::npos)
                shape += 'H';
            else
                shape += 'P';
        }
        return shape;
    }

    // Every printed line of every page in turn, its pieces "x:text" joined by " / ".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int page = 0; page < printed.pages; ++page)
            for (const std::string& row : printed.Rows(page)) lines.push_back(row);
        return lines;
    }

    test::PrintRecord printed;
    forms::LinePrinterFactory previous;
    Window window;
};

// n must not be negative: the cast would turn -1 into a huge size and the string constructor would
// throw.
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST_F(ParamPrintTest, GroupsPrintWithRulesEveryTenLines) {
    Fill(1, 25, "PA");
    Fill(2, 20, "PB");
    GroupEnabled[3] = 1;  // first symbol empty: heading, rule, the empty lines
    Fill(4, 3, "PD");
    // Must follow Fill, which sets the flag to 1. The three filled entries show that the flag
    // alone keeps the group off the paper.
    GroupEnabled[4] = 0;  // not in use: nothing
    PrmPrint(window);
    EXPECT_EQ(printed.documents, 1);
    EXPECT_EQ(printed.fontName, "Sans");
    EXPECT_EQ(printed.fontSize, 8);
    // The caption holds no path here, so nothing follows the blank after the title.
    EXPECT_EQ(Lines()[0], "250:Parameter list ");
    EXPECT_EQ(Lines()[1], "0:");
    // Each group ends with one rule and three empty lines. With 20 parameters the rule after the
    // tenth line of the second block is also the closing one, so it isn't doubled; with 25 the
    // closing rule follows the last five.
    EXPECT_EQ(Shape(), "HR" + Repeat('P', 10) + "R" + Repeat('P', 10) + "R" + Repeat('P', 5) + "REEE" +  // 25
                           "HR" + Repeat('P', 10) + "R" + Repeat('P', 10) + "REEE" +                     // 20
                           "HREEE");                                                                     // empty
    // The columns at their positions, fields trimmed and padded to their widths.
    EXPECT_EQ(Lines()[2], "350:H0 / 1050:H1 / 1900:H2 / 6800:H3 / 7800:H4 / 9100:H5");
    // The padded widths are 6, 10, 60, 10, 15 and 21 characters; "Name", for example, gets 56
    // blanks.
    EXPECT_EQ(Lines()[4], "350:PA01   / 1050:AB         / 1900:Name" + Repeat(' ', 56) + " / 6800:12" + Repeat(' ', 8) +
                              " / 7800:ms" + Repeat(' ', 13) + " / 9100:0-100" + Repeat(' ', 16));
    EXPECT_EQ(Lines()[3], "0:" + Repeat('-', 205));
    // One call for each parameter line: 25 + 20; headings, rules and empty lines add none.
    EXPECT_EQ(window.painted, 45);
}

TEST_F(ParamPrintTest, TitleRuleLengthAndHostGroups) {
    Fill(1, 1, "PA");
    Fill(2, 2, "PG");
    // Group 2 stays enabled and keeps both symbols, so the cleared value is what the print has to
    // react to.
    app::ParamTable[1][2].Value.clear();
    // The path has a blank of its own, which must survive when the title replaces the words before
    // it.
    window.caption = "Parameter setting   /home/user/one file.prm";
    app::LanguageCode = "JP";
    app::HostStartMode = 1;
    PrmPrint(window);
    EXPECT_EQ(Lines()[0], "250:Parameter list /home/user/one file.prm");
    // The rule has 135 dashes under "JP", against 205 under "US" in the test above.
    EXPECT_EQ(Lines()[3], "0:" + Repeat('-', 135));
    // The host-only group whose first value is empty is left out in host mode.
    EXPECT_EQ(Shape(), "HRPREEE");
}

}  // namespace
}  // namespace twr::params
