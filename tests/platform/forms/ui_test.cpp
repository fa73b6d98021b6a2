/*
 * Tests the seam between the program and its dialogs without showing a window. A ScopedUi installs
 * a ScriptedUi as CurrentUi(); answers queued beforehand are handed out in order, and each request
 * is recorded for later checks. The other tests cover the helpers that work out buttons, defaults,
 * filters and file extensions from their arguments.
 */
#include <gtest/gtest.h>

#include "platform/forms/scripted_ui.h"

namespace twr::forms {
namespace {

TEST(ScriptedUiTest, RecordsEveryRequestAndAnswersInOrder) {
    ScriptedUi ui;
    ScopedUi scope(ui);
    // The order of the pushes must match the order of the calls below, since an answer is taken
    // from the front and must suit the kind of request.
    ui.PushButton(IDCANCEL);
    ui.PushPath("/tmp/a");
    ui.PushCancel();
    ui.PushText("42");
    PrinterSettings chosen;
    chosen.deviceName = "LASER";
    chosen.copies = 3;
    ui.PushPrinter(chosen);
    ui.PushPath("/data/proj");

    // 49 is 1 for OK and Cancel plus 0x30 for the icon, so IDCANCEL is an answer this box can
    // give.
    EXPECT_EQ(CurrentUi().MsgBox("Write?", 49, "Confirm"), IDCANCEL);
    FileDialogRequest open;
    open.title = "Open";
    open.filter = "Parameter (*.prm)|*.prm";
    EXPECT_EQ(CurrentUi().OpenFileDialog(open), "/tmp/a");
    // A queued cancel reaches the caller as an empty optional, distinct from an empty path.
    EXPECT_EQ(CurrentUi().SaveFileDialog(open), std::nullopt);
    EXPECT_EQ(CurrentUi().InputBox("Value", "Enter", "0"), "42");
    // Left at its defaults, unlike the queued answer, so the comparison shows that the answer came
    // back and not the settings passed in.
    PrinterSettings current;
    auto printer = CurrentUi().PrintDialog(current, PD_PRINTSETUP);
    ASSERT_TRUE(printer);
    EXPECT_EQ(*printer, chosen);
    EXPECT_EQ(CurrentUi().FolderDialog("Folder", "/data"), "/data/proj");

    const auto& r = ui.Requests();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].kind, UiRequestKind::MsgBox);
    EXPECT_EQ(r[0].text, "Write?");
    EXPECT_EQ(r[0].style, 49);
    EXPECT_EQ(r[0].title, "Confirm");
    EXPECT_EQ(r[1].kind, UiRequestKind::OpenFile);
    EXPECT_EQ(r[1].file.filter, "Parameter (*.prm)|*.prm");
    EXPECT_EQ(r[2].kind, UiRequestKind::SaveFile);
    EXPECT_EQ(r[3].defaultText, "0");
    EXPECT_EQ(r[4].style, PD_PRINTSETUP);
    EXPECT_EQ(r[5].initialFolder, "/data");
    EXPECT_EQ(ui.PendingAnswers(), 0u);
}

TEST(ScriptedUiTest, FailsClearlyOnMissingOrWrongAnswers) {
    ScriptedUi ui;
    try {
        ui.MsgBox("Lost link", 48, "Error");
        FAIL() << "an empty queue must throw";
    } catch (const ScriptedUiError& e) {
        // The exception quotes the text of the request, so a failing test tells which dialog had
        // no answer.
        EXPECT_NE(std::string(e.what()).find("Lost link"), std::string::npos);
    }
    EXPECT_EQ(ui.Requests().size(), 1u);  // the unanswered request is still recorded

    ui.PushPath("/x");
    EXPECT_THROW(ui.MsgBox("a", 0, "t"), ScriptedUiError);  // a path for a message box
    ui.PushButton(IDOK);
    EXPECT_THROW(ui.InputBox("p", "t", ""), ScriptedUiError);  // a button for an input box
    ui.PushButton(IDCANCEL);
    // The kind of answer is right here, but an OK box has no Cancel button, so the code is refused
    // as well.
    EXPECT_THROW(ui.MsgBox("only OK", MB_OK | MB_ICONEXCLAMATION, "t"), ScriptedUiError);
}

TEST(ScriptedUiTest, SaveDialogAddsTheDefaultExtension) {
    ScriptedUi ui;
    ui.PushPath("/p/graph");
    ui.PushPath("/p/graph.old");
    FileDialogRequest save;
    save.defaultExt = "gpf";
    EXPECT_EQ(ui.SaveFileDialog(save), "/p/graph.gpf");
    // A name that already has an extension keeps it, even one other than the default.
    EXPECT_EQ(ui.SaveFileDialog(save), "/p/graph.old");
}

TEST(UiSeamTest, NoUiInstalledThrowsAndScopeRestores) {
    // Holds only while no UI is installed, so earlier tests must have ended their scopes.
    EXPECT_THROW(CurrentUi().MsgBox("x", 0, "t"), std::logic_error);
    ScriptedUi outer, inner;
    ScopedUi a(outer);
    {
        // Scopes nest: the inner one remembers the UI it replaced and puts it back when the block
        // ends.
        ScopedUi b(inner);
        EXPECT_EQ(&CurrentUi(), &inner);
    }
    EXPECT_EQ(&CurrentUi(), &outer);
}

TEST(UiSeamTest, ButtonsDefaultAndEscapeOfStyles) {
    struct Case {
        int style;
        std::vector<int> buttons;
        int defaultButton;
        int escape;
    };
    // The low four bits choose the buttons and 0x100 the second one as default: 257 is 0x101, OK
    // and Cancel with Cancel as default. Escape gives Cancel where there is one, OK in a box with
    // OK alone, and 0 where Escape has no answer.
    const Case cases[] = {
        {48, {IDOK}, IDOK, IDOK},
        {0, {IDOK}, IDOK, IDOK},
        {49, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {257, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {321, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {36, {IDYES, IDNO}, IDYES, 0},
        {308, {IDYES, IDNO}, IDNO, 0},
        {51, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, 0},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {IDRETRY, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_OK | MB_DEFBUTTON2, {IDOK}, IDOK, IDOK},  // default beyond the buttons: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        MsgBoxButtons b = ButtonsOfStyle(c.style);
        EXPECT_EQ(std::vector<int>(b.codes, b.codes + b.count), c.buttons);
        EXPECT_EQ(DefaultButtonOfStyle(c.style), c.defaultButton);
        EXPECT_EQ(EscapeButtonOfStyle(c.style), c.escape);
    }
}

TEST(UiSeamTest, DialogFilterAndDefaultExtension) {
    // The text splits at the bars into five pieces, read as description and patterns in turn. The
    // fifth has no patterns and is dropped.
    auto entries = ParseDialogFilter("Text (*.txt)|*.txt|Graph (*.gpf;*.csv)|*.gpf;*.csv|Dangling");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "Text (*.txt)");
    EXPECT_EQ(entries[0].patterns, "*.txt");
    EXPECT_EQ(entries[1].patterns, "*.gpf;*.csv");
    EXPECT_TRUE(ParseDialogFilter("").empty());

    // The dot in the folder name does not count as an extension; only the last part of the path is
    // looked at.
    EXPECT_EQ(ApplyDefaultExtension("/a.b/name", "prm"), "/a.b/name.prm");
    EXPECT_EQ(ApplyDefaultExtension("/a/name.x", "prm"), "/a/name.x");
    EXPECT_EQ(ApplyDefaultExtension("/a/name", ".prm"), "/a/name.prm");
    EXPECT_EQ(ApplyDefaultExtension("/a/name", ""), "/a/name");
}

}  // namespace
}  // namespace twr::forms
