// The positioning programs' editors and the Program Data window as a person uses them, against
// the simulated amplifier: typing, checking and storing a program, the error list leading to the
// faulty line, the 125-line limit, the line numbers beside the text, and reading, writing and
// comparing all programs.
#include "testrun/gui/program_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/multiline_text_box.h"
#include "support/recording_clipboard.h"
#include "support/window_fixture.h"
#include "testrun/program_compiler.h"
#include "testrun/program_transfer.h"
#include "testrun/wiring.h"

namespace twr::testrun {
namespace {

// The fixture opens the Program Data window and its editors on a simulated link and drives them
// with real mouse and key events. The programs and their flags are shared globals, so both the
// windows and the tests read and change them directly.
class ProgramWindowsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        app::AmplifierType = 20;
        app::IsOnline = true;
        // These values outlive a window and a single test. Without the reset, a program text, an
        // overflow bit or a busy flag from one test would change the word counts or block the
        // buttons in the next.
        ClearProgramTable(ProgramTable);
        WordOverflowMask = 0;
        ProgramsModified = false;
        ResetProgramTransfer();
        params::WindowBusyFlags[3] = 0;
        Wire();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        // The sink is removed after the base class has closed down, so a later compile does not
        // report to windows of this test.
        SetProgramCheckSink(nullptr);
    }
    // Also forgets the messages shown so far, so Shown afterwards lists only new ones. Ten spare
    // answers of button 1 follow the given ones: an unexpected message is answered and then
    // appears in Shown, where the comparison catches it.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    prgope2_frm* Open() {
        Answers({});
        auto* w = dynamic_cast<prgope2_frm*>(forms::ShowForm("prgope2_frm"));
        // The second reset drops whatever the opening itself showed. A test of those messages must
        // show the window without this helper.
        Answers({});
        return w;
    }
    static void Click(forms::CommandButton& b) { QTest::mouseClick(b.Widget(), Qt::LeftButton); }
    static QPlainTextEdit* Box(prgedit2_frm& e) { return static_cast<QPlainTextEdit*>(e.Text1->Widget()); }
    // Opens the program's editor with the Edit button.
    prgedit2_frm* Edit(prgope2_frm& w, int program) {
        // Programs are counted from 0 here and from 1 on the screen: index 7 is the entry " 8".
        // The same index finds the editor in EditorWindows.
        w.Combo1->SetListIndex(program);
        Click(*w.Command1[2]);
        return EditorWindows[static_cast<std::size_t>(program)];
    }
    static void DoubleClick(forms::ListBox& list, int row) {
        // The mouse events go to the viewport, because the rows of a Qt item view are drawn and
        // hit there. The row's rectangle is in the coordinates of that viewport.
        auto* widget = static_cast<QListWidget*>(list.Widget());
        const QPoint at = widget->visualItemRect(widget->item(row)).center();
        // A person's double-click begins with a single click, so both are sent to the same point.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
    }
    static void Type(prgedit2_frm& e, const std::string& text) {
        QTest::keyClicks(Box(e), QString::fromStdString(text));
    }
    static void TypeLines(prgedit2_frm& e, std::initializer_list<const char*> lines) {
        bool first = true;
        for (const char* line : lines) {
            // Return is pressed between lines but not after the last one, so four lines stay four
            // and no empty fifth line is made.
            if (!first) QTest::keyClick(Box(e), Qt::Key_Return);
            first = false;
            Type(e, line);
        }
    }
    static std::string Lines(int n, const char* line = "NOP") {
        std::string text;
        // The line end goes in front of each line except the first: 3 gives "NOP", "NOP", "NOP"
        // with two line ends, and 0 gives an empty text.
        for (int i = 0; i < n; ++i) text += std::string(i ? "\r\n" : "") + line;
        return text;
    }
};

TEST_F(ProgramWindowsTest, EditCheckAndStoreUpdatesTheWordCounts) {
    prgope2_frm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Program data");
    EXPECT_EQ(w->Combo1->ListCount(), 8);
    EXPECT_EQ(w->Combo1->List(7), " 8");
    EXPECT_EQ(w->Text1[0]->Text(), "0");
    // The two boxes always add up to 120 in this test: 0 and 120 at first, then 4 and 116 after
    // four statements are stored.
    EXPECT_EQ(w->Text1[1]->Text(), "120");
    EXPECT_TRUE(w->Command1[0]->Enabled());

    prgedit2_frm* e = Edit(*w, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Name(), "prgedit2_frm1");
    EXPECT_EQ(e->Label1[3]->Caption(), "1");
    EXPECT_EQ(EditorOpen[0], -1);
    // The transfer buttons are off while an editor is open, since its text may not be in the
    // program table yet.
    EXPECT_FALSE(w->Command1[0]->Enabled());
    EXPECT_FALSE(w->Command1[1]->Enabled());
    EXPECT_FALSE(w->Command1[3]->Enabled());
    TypeLines(*e, {"spn(10)", "stc(100)", "mov(1000)", "stop"});
    EXPECT_EQ(e->EditorModified, -1);
    EXPECT_TRUE(ProgramsModified);
    EXPECT_EQ(e->Label3[0]->Caption(), "1");
    EXPECT_EQ(e->Label3[3]->Caption(), "4");
    // The number labels cover only existing lines: with four lines the fifth label is empty.
    EXPECT_EQ(e->Label3[4]->Caption(), "");
    Click(*e->Command1[3]);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_FALSE(e->IsLoaded());
    EXPECT_EQ(EditorOpen[0], 0);
    // OK stores the checked text in upper case and adds a line end after the last statement, which
    // was typed without one.
    EXPECT_EQ(ProgramTable[0].Text, "SPN(10)\r\nSTC(100)\r\nMOV(1000)\r\nSTOP\r\n");
    EXPECT_EQ(w->Text1[0]->Text(), "4");
    EXPECT_EQ(w->Text1[1]->Text(), "116");
    // The transfers come back as the last editor closes, before the window is clicked.
    for (int i : {0, 1, 3}) EXPECT_TRUE(w->Command1[static_cast<std::size_t>(i)]->Enabled()) << i;
    // With two editors open, closing one keeps them off.
    prgedit2_frm* first = Edit(*w, 0);
    prgedit2_frm* second = Edit(*w, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The editor opened last is closed first, so the buttons must depend on the number still open
    // and not on which one closes.
    Click(*second->Command1[3]);
    EXPECT_FALSE(w->Command1[0]->Enabled());
    Click(*first->Command1[3]);
    EXPECT_TRUE(w->Command1[0]->Enabled());
}

TEST_F(ProgramWindowsTest, AFailingCheckLeadsToTheFaultyLine) {
    prgope2_frm* w = Open();
    prgedit2_frm* e = Edit(*w, 1);
    TypeLines(*e, {"SPN(10)", "STC(100)", "XYZ(3)", "STOP"});
    Click(*e->Command1[3]);
    EXPECT_TRUE(e->IsLoaded());
    EXPECT_EQ(e->Height(), 6000);
    ASSERT_TRUE(e->List1->Visible());
    ASSERT_GE(e->List1->ListCount(), 1);
    EXPECT_EQ(e->List1->ListIndex(), 0);
    // An entry begins with its line number, counted from 1, and the conversion stops at the first
    // character that is not a digit.
    EXPECT_EQ(static_cast<int>(std::stoi(e->List1->List(0))), 3);
    EXPECT_EQ(e->Text1->SelStart(), e->Text1->LineIndex(2));
    // A program that fails the check is not stored, so the table keeps its earlier empty text.
    EXPECT_EQ(ProgramTable[1].Text, "");

    // A double-click on the entry selects its line whole, without the line end.
    e->Text1->SetSelStart(0);
    DoubleClick(*e->List1, 0);
    EXPECT_EQ(e->Text1->SelText(), "XYZ(3)");
    // An entry whose line no longer exists does nothing.
    e->List1->AddItem("9:no such line");
    e->Text1->SetSelStart(0);
    DoubleClick(*e->List1, e->List1->ListCount() - 1);
    EXPECT_EQ(e->Text1->SelStart(), 0);
    EXPECT_EQ(e->Text1->SelLength(), 0);

    // Closing with unchecked changes asks "9400"; Cancel keeps the editor.
    Answers({app::kButtonCancel});
    Click(*e->Command1[4]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9400"});
    EXPECT_TRUE(e->IsLoaded());
    Answers({app::kButtonOk});
    Click(*e->Command1[4]);
    EXPECT_FALSE(e->IsLoaded());
}

TEST_F(ProgramWindowsTest, TheLineLimitHoldsKeysAndPastes) {
    prgope2_frm* w = Open();
    prgedit2_frm* e = Edit(*w, 0);
    // Exactly at the limit, a further Return is refused and the count stays at 125.
    e->Text1->SetText(Lines(125));
    e->Text1->SetSelStart(static_cast<int>(e->Text1->Text().size()));
    QTest::keyClick(Box(*e), Qt::Key_Return);
    EXPECT_EQ(e->Text1->LineCount(), 125);
    // Text set by the program is not held to the limit, so 126 lines can be put in. A typed letter
    // is then refused, but Backspace still works, so the text can be made shorter again.
    e->Text1->SetText(Lines(126));
    e->Text1->SetSelStart(static_cast<int>(e->Text1->Text().size()));
    QTest::keyClick(Box(*e), Qt::Key_A);
    EXPECT_EQ(e->Text1->Text(), Lines(126));
    QTest::keyClick(Box(*e), Qt::Key_Backspace);
    EXPECT_NE(e->Text1->Text(), Lines(126));

    for (const int answer : {app::kButtonOk, app::kButtonCancel}) {
        SCOPED_TRACE(answer);
        // The old lines are STOP and the pasted ones NOP, so the result shows which of them were
        // kept.
        const std::string before = Lines(120, "STOP");
        e->Text1->SetText(before);
        e->Text1->SetSelStart(static_cast<int>(before.size()));
        QApplication::clipboard()->setText(QString::fromStdString("\r\n" + Lines(10)));
        Answers({answer});
        QTest::keyClick(Box(*e), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9415"});
        if (answer == app::kButtonOk) {
            EXPECT_EQ(e->Text1->LineCount(), 125);
            EXPECT_EQ(e->Text1->Text(), before + "\r\n" + Lines(5));
            EXPECT_EQ(e->Text1->SelStart(), e->Text1->LineIndex(124));
        } else {
            EXPECT_EQ(e->Text1->Text(), before);
        }
    }
}

// Copy, Cut and Paste clicked: the selection goes to the clipboard, Cut takes it out, Paste puts
// the clipboard's text at the caret and is held to the line limit as a pasted key is.
TEST_F(ProgramWindowsTest, CopyCutAndPasteButtonsUseTheClipboard) {
    test::RecordingClipboard clipboard;
    prgope2_frm* w = Open();
    prgedit2_frm* e = Edit(*w, 0);
    e->Text1->SetText("SPN(10)\r\nSTOP");
    e->Text1->SetSelStart(0);
    // The seven characters of "SPN(10)" without the line end, so Cut leaves an empty first line.
    e->Text1->SetSelLength(7);
    Click(*e->Command1[0]);
    EXPECT_EQ(clipboard.text, "SPN(10)");
    EXPECT_EQ(e->Text1->Text(), "SPN(10)\r\nSTOP");
    Click(*e->Command1[2]);
    EXPECT_EQ(clipboard.text, "SPN(10)");
    EXPECT_EQ(e->Text1->Text(), "\r\nSTOP");
    e->Text1->SetSelStart(0);
    e->Text1->SetSelLength(0);
    clipboard.text = "STC(100)";
    Click(*e->Command1[1]);
    EXPECT_EQ(e->Text1->Text(), "STC(100)\r\nSTOP");
    // The focus belongs back in the text after a click on the button. Where the platform gives no
    // widget the focus, there is nothing to compare.
    EXPECT_TRUE(Box(*e)->hasFocus() || !QApplication::focusWidget());

    const std::string before = Lines(120, "STOP");
    e->Text1->SetText(before);
    e->Text1->SetSelStart(static_cast<int>(before.size()));
    clipboard.text = "\r\n" + Lines(10);
    Answers({app::kButtonOk});
    Click(*e->Command1[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9415"});
    EXPECT_EQ(e->Text1->LineCount(), 125);
}

TEST_F(ProgramWindowsTest, LineNumbersFollowWrapsScrollingAndLanguage) {
    for (const char* language : {"US", "JP"}) {
        SCOPED_TRACE(language);
        // Set before the window is opened, as the number of visible line labels depends on it: 13
        // for "US" and 17 for "JP".
        app::LanguageCode = language;
        prgope2_frm* w = Open();
        prgedit2_frm* e = Edit(*w, 0);
        int shown = 0;
        for (auto& l : e->Label3) shown += l->Visible() ? 1 : 0;
        EXPECT_EQ(shown, std::string(language) == "US" ? 13 : 17);
        e->Text1->SetText(Lines(40));
        EXPECT_EQ(e->Label3[0]->Caption(), "1");
        Box(*e)->verticalScrollBar()->setValue(10);
        EXPECT_EQ(e->Label3[0]->Caption(), std::to_string(e->Text1->FirstVisibleLine() + 1));
        EXPECT_GT(e->Text1->FirstVisibleLine(), 0);
        Answers({});
        // The window is closed so that the next language starts with new windows. The answers
        // queued above serve the questions about the changed text.
        w->Unload();
    }
    // A line longer than the box wraps: two numbers, and the check makes two program lines.
    prgope2_frm* w = Open();
    prgedit2_frm* e = Edit(*w, 0);
    std::string longLine = "NOP";
    e->Text1->SetText(longLine);
    // The width at which a line wraps depends on the font, so the line is made longer until it
    // takes two rows.
    while (e->Text1->LineCount() < 2) {
        longLine += " NOP";
        e->Text1->SetText(longLine);
    }
    e->Text1->SetText(longLine + "\r\nSTOP");
    ASSERT_EQ(e->Text1->LineCount(), 3);
    EXPECT_EQ(e->Label3[2]->Caption(), "3");
    // Taken before the text is normalized, which replaces the wrap by a real line end at this very
    // position. The number of lines stays 3.
    const int wrapAt = e->Text1->LineIndex(1);
    std::string normalized = e->NormalizeEditorText();
    EXPECT_EQ(normalized.substr(static_cast<std::size_t>(wrapAt), 2), "\r\n");
    EXPECT_EQ(e->Text1->Text(), normalized);
    EXPECT_EQ(e->Text1->LineCount(), 3);
}

TEST_F(ProgramWindowsTest, EditorsCascadeAndClosingClearsTheOverflowBit) {
    prgope2_frm* w = Open();
    prgedit2_frm* a = Edit(*w, 0);
    prgedit2_frm* b = Edit(*w, 1);
    EXPECT_EQ(a->Left(), 300);
    EXPECT_EQ(a->Top(), 300);
    // Each further editor is placed 300 to the right of and 300 below the one before.
    EXPECT_EQ(b->Left(), 600);
    EXPECT_EQ(b->Top(), 600);

    // Each program has one bit, and 3 stands for programs 0 and 1. Closing the first clears bit 0
    // and leaves 2; closing the second leaves 0. The counts show dashes as long as a bit is set.
    WordOverflowMask = 3;
    w->StepDsp();
    EXPECT_EQ(w->Text1[0]->Text(), "----");
    Click(*a->Command1[4]);
    EXPECT_EQ(WordOverflowMask, 2);
    w->StepDsp();
    EXPECT_EQ(w->Text1[1]->Text(), "----");
    Click(*b->Command1[4]);
    EXPECT_EQ(WordOverflowMask, 0);
    w->Activate();
    EXPECT_EQ(w->Text1[1]->Text(), "120");
}

TEST_F(ProgramWindowsTest, WriteReadAndCompareWithTheAmplifier) {
    prgope2_frm* w = Open();
    ProgramTable[0].Text = "SPN(10)\r\nSTC(100)\r\nMOV(1000)\r\nSTOP\r\n";
    ProgramTable[3].Text = "SPN(5)\r\nSTOP\r\n";
    Answers({app::kButtonCancel});
    Click(*w->Command1[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9409"});
    Answers({});
    // Reads into the same table, so it overwrites the texts set above. They are therefore filled
    // in again before the confirmed write.
    ReadProgramsFromAmp(ProgramTable, kReadForCompare);
    EXPECT_EQ(ProgramTable[0].Text, "");  // nothing was written: the amplifier holds no programs

    ProgramTable[0].Text = "SPN(10)\r\nSTC(100)\r\nMOV(1000)\r\nSTOP\r\n";
    ProgramTable[3].Text = "SPN(5)\r\nSTOP\r\n";
    Answers({app::kButtonOk});
    Click(*w->Command1[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9409", "9401"}));
    EXPECT_EQ(params::WindowBusyFlags[3], 0);
    EXPECT_TRUE(w->Command1[0]->Enabled());

    ClearProgramTable(ProgramTable);
    // A file name is shown so that its clearing can be seen: after a read, the programs no longer
    // come from that file.
    w->Label2->SetCaption("progs.pgf");
    Answers({});
    Click(*w->Command1[0]);
    EXPECT_EQ(w->Label2->Caption(), "");
    EXPECT_EQ(ProgramTable[0].Text, "SPN(10)\r\nSTC(100)\r\nMOV(1000)\r\nSTOP\r\n");
    EXPECT_EQ(ProgramTable[3].Text, "SPN(5)\r\nSTOP\r\n");
    // Four words of the first program and two of the fourth.
    EXPECT_EQ(w->Text1[0]->Text(), "6");

    Answers({});
    Click(*w->Command1[3]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9410"});
    EXPECT_EQ(w->Height(), 4335);
    EXPECT_FALSE(w->List1->Visible());

    // Changes one word in the amplifier only. The comparison lists one row with "STC(1)", which is
    // in neither program of the table and so must come from that word.
    ASSERT_EQ(control->SetProgramWord(2, 0x05000001), S_OK);
    Answers({});
    Click(*w->Command1[3]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9414"});
    EXPECT_NEAR(w->Height(), 6400, 15);  // whole pixels
    EXPECT_TRUE(w->List1->Visible());
    ASSERT_EQ(w->List1->ListCount(), 1);
    EXPECT_NE(w->List1->List(0).find("STC(1)"), std::string::npos);

    // Closing while a write runs is refused.
    params::WindowBusyFlags[3] = 1;
    Answers({});
    Click(*w->Command1[4]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9602"});
    EXPECT_TRUE(w->IsLoaded());
    // Cleared again because the window refuses to close while it is set, and the fixture still has
    // to close it.
    params::WindowBusyFlags[3] = 0;
}

TEST_F(ProgramWindowsTest, OfflineShowsTheNoticeOnceAndKeepsTransfersOff) {
    app::IsOnline = false;
    Answers({});
    // The window is shown directly, because the fixture's helper would forget the notice this test
    // looks for.
    auto* w = dynamic_cast<prgope2_frm*>(forms::ShowForm("prgope2_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_FALSE(w->Command1[0]->Enabled());
    Answers({});
    w->Activate();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    app::IsOnline = true;
    prgedit2_frm* e = Edit(*w, 2);
    Click(*e->Command1[4]);
    // The return to online is picked up when the window is activated, and with the editor closed
    // the transfers come on.
    w->Activate();
    EXPECT_TRUE(w->Command1[0]->Enabled());
}

TEST_F(ProgramWindowsTest, ACheckErrorOpensTheWindowAndAHiddenEditor) {
    ASSERT_EQ(ProgramDataWindow(), nullptr);
    LoadInstructionTable();
    std::string text = "SPN(10)\r\nBAD\r\nSTOP\r\n";
    Answers({});
    // The check runs with no window open. Its error is reported through the sink, which loads the
    // window and an editor for program index 4 without showing that editor.
    EXPECT_FALSE(CompileProgram(4, text));
    prgope2_frm* w = ProgramDataWindow();
    ASSERT_NE(w, nullptr);
    prgedit2_frm* e = EditorWindows[4];
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsLoaded());
    EXPECT_FALSE(e->Visible());
    // A hidden editor counts as open too, just as a visible one does.
    EXPECT_EQ(EditorOpen[4], -1);
    ASSERT_GE(e->List1->ListCount(), 1);
    EXPECT_EQ(std::stoi(e->List1->List(0)), 2);
}

TEST_F(ProgramWindowsTest, TransfersStayOffForAnAmplifierWithoutPositioningData) {
    // With no points the read ends in "9762", and the transfers stay off even after the window is
    // activated again.
    ASSERT_EQ(control->SetPointCount(0), S_OK);
    prgope2_frm* w = Open();
    Click(*w->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9762"});
    EXPECT_FALSE(w->Command1[0]->Enabled());
    w->Activate();
    EXPECT_FALSE(w->Command1[1]->Enabled());
}

TEST_F(ProgramWindowsTest, SaveAndOpenTakeTheOpenEditorsTexts) {
    prgope2_frm* w = Open();
    ProgramTable[0].Text = "SPN(10)\r\nSTOP\r\n";
    prgedit2_frm* e = Edit(*w, 2);
    TypeLines(*e, {"spn(5)", "stc(10)", "stop"});
    const app::WindowFileOperations* files = app::FindWindowFileOperations(18);
    ASSERT_NE(files, nullptr);
    app::SelectedFilePath = (tempDir / "progs.pgf").string();
    // Saving also takes the text still being typed in the open editor, which has not been stored
    // by its OK.
    files->save();
    EXPECT_EQ(w->Label2->Caption(), "progs.pgf");
    EXPECT_FALSE(ProgramsModified);

    Answers({app::kButtonOk});
    ASSERT_TRUE(e->Unload());
    // Emptied so that the texts below can only have come from the file.
    ClearProgramTable(ProgramTable);
    app::SelectedFilePath = (tempDir / "progs.pgf").string();
    Answers({});
    files->open();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(ProgramTable[0].Text, "SPN(10)\r\nSTOP\r\n");
    EXPECT_EQ(ProgramTable[2].Text, "SPN(5)\r\nSTC(10)\r\nSTOP\r\n");
    // Two words of the first program and three of the third, counted again by the opening.
    EXPECT_EQ(w->Text1[0]->Text(), "5");
}

}  // namespace
}  // namespace twr::testrun
