// The editor box's text without a font: soft breaks made real, the 125-line limit after a paste
// with both answers, the program line a double-click selects, and the line-number labels.
#include "testrun/program_editor_text.h"

#include "app/app_state.h"
#include "platform/forms/scripted_ui.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::testrun {
namespace {

class ProgramEditorTextTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    forms::ScriptedUi ui;
    forms::ScopedUi scoped{ui};
};

// `count` lines "Lk" each ended by CR LF, and the starts of its display lines (one a line, and
// the empty one after the last line end).
struct Lines {
    std::string text;
    std::vector<int> starts;
};
Lines MakeLines(int count) {
    Lines l;
    for (int k = 1; k <= count; ++k) {
        l.starts.push_back(static_cast<int>(l.text.size()));
        l.text += "L" + std::to_string(k) + "\r\n";
    }
    l.starts.push_back(static_cast<int>(l.text.size()));
    return l;
}

TEST_F(ProgramEditorTextTest, SoftBreaksBecomeLineEnds) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> starts;
        std::string expected;
    };
    const Case cases[] = {
        {"no wrap", "SPN(1)\r\nSTOP\r\n", {0, 8, 14}, "SPN(1)\r\nSTOP\r\n"},
        {"a line wrapping once", "MOV(1) SPN(2)\r\nSTOP", {0, 7, 15}, "MOV(1) \r\nSPN(2)\r\nSTOP"},
        {"a line wrapping twice", "ABCDEFGHI", {0, 3, 6}, "ABC\r\nDEF\r\nGHI"},
        {"the empty last line", "A\r\n", {0, 3}, "A\r\n"},
        {"starts out of order or outside are ignored", "ABCD", {0, 2, 1, 9}, "AB\r\nCD"},
        {"an empty text", "", {0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormalizeEditorText(c.text, c.starts), c.expected);
    }
}

TEST_F(ProgramEditorTextTest, APasteBeyond125LinesIsCutOrTakenBack) {
    // 130 display lines, the last one wrapped from line 129.
    Lines l = MakeLines(129);
    l.text += "WRAPPED";
    l.starts.back() = static_cast<int>(l.text.size()) - 3;  // "WRAP" | "PED"
    l.starts.insert(l.starts.end() - 1, static_cast<int>(l.text.size()) - 7);
    ASSERT_EQ(l.starts.size(), 131u);

    ui.PushButton(forms::IDOK);
    const auto cut = LimitProgramLines(l.text, l.starts, "before", 3);
    ASSERT_TRUE(cut);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9415"});
    const Lines kept = MakeLines(125);
    EXPECT_EQ(cut->text, kept.text.substr(0, kept.text.size() - 2));  // no line end after line 125
    EXPECT_EQ(cut->caret, kept.starts[124]);
    EXPECT_EQ(cut->text.substr(static_cast<std::size_t>(cut->caret)), "L125");

    // Cancel takes the paste back, with the caret where it was (the text beyond 125 is kept).
    ui.Clear();
    ui.PushButton(forms::IDCANCEL);
    const auto back = LimitProgramLines(l.text, l.starts, "before", 3);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "before");
    EXPECT_EQ(back->caret, 3);

    // 125 display lines (124 lines and the empty one after the last line end) need nothing.
    ui.Clear();
    const Lines full = MakeLines(124);
    EXPECT_FALSE(LimitProgramLines(full.text, full.starts, "", 0));
    EXPECT_TRUE(ui.Requests().empty());
    // A wrapped line counts: 125 lines of text plus their empty last display line are 126.
    const Lines over = MakeLines(125);
    ui.PushButton(forms::IDOK);
    const auto trimmed = LimitProgramLines(over.text, over.starts, "", 0);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->text, over.text.substr(0, over.text.size() - 2));
}

TEST_F(ProgramEditorTextTest, ADoubleClickSelectsItsProgramLine) {
    const std::string text = "SPN(1)\r\nSTC(20)\r\nSTOP";
    struct Case {
        int line;
        std::optional<std::pair<int, int>> span;
    };
    for (const Case& c : {Case{1, {{0, 6}}}, Case{2, {{8, 7}}}, Case{3, {{17, 4}}}, Case{4, {}}, Case{0, {}}}) {
        SCOPED_TRACE(c.line);
        const auto span = ProgramLineSpan(text, c.line);
        ASSERT_EQ(span.has_value(), c.span.has_value());
        if (span) {
            EXPECT_EQ(std::make_pair(span->start, span->length), *c.span);
        }
    }
    // After the last line end there is no program line left to select.
    EXPECT_FALSE(ProgramLineSpan("A\r\n", 2));
    EXPECT_TRUE(ProgramLineSpan("", 1));
}

TEST_F(ProgramEditorTextTest, LineNumbersFollowTheFirstVisibleLine) {
    const auto us = LineNumberCaptions(40, 0, "US");
    ASSERT_EQ(us.size(), 13u);
    EXPECT_EQ(us.front(), "1");
    EXPECT_EQ(us.back(), "13");
    const auto jp = LineNumberCaptions(40, 30, "JP");
    ASSERT_EQ(jp.size(), 17u);
    EXPECT_EQ(jp[0], "31");
    EXPECT_EQ(jp[9], "40");
    EXPECT_EQ(jp[10], "");  // past the last line
    EXPECT_EQ(LineNumberCaptions(1, 0, "JP")[0], "1");
}

}  // namespace
}  // namespace twr::testrun
