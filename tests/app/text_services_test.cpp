// Message service and screen-text service over files written into the fixture's data folder.
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

#include <string>
#include <vector>

namespace twr::app {
namespace {

using forms::ScopedUi;
using forms::ScriptedUi;

// A 32-byte index record: type, sub-kind, file name, CR LF.
std::string IndexRecord(const std::string& type, const std::string& sub, const std::string& file) {
    // Blanks fill what the fields leave over, so a type of "2" occupies one column and the
    // positions of the sub-kind and file name stay fixed.
    std::string r(32, ' ');
    r.replace(0, type.size(), type);
    r.replace(3, 1, sub);
    r.replace(7, file.size(), file);
    // The line end sits at bytes 30 and 31, which leaves bytes 7 to 29 for the file name, 23
    // characters at most.
    r[30] = '\r';
    r[31] = '\n';
    return r;
}

// Gives each test a fresh message.dat, amplifier type 20 with sub-kind 0, and reset services,
// since the loaded index and override live in globals that would carry over.
class TextServicesTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetMessageService();
        ResetScreenTextService();
        DataFolder = dataDir.string() + "/";
        AmplifierType = 20;
        AmplifierSubKind = 0;
        // A message starts with a four-digit number, a one-word title and the text, parted by
        // single blanks. Lines below it serve as its continuation when the caller asks for more
        // than one line.
        Write("message.dat", {
                                 "0039 Error A run-time error occurred: ",
                                 "0064 Confirm Write the parameters?",
                                 "0283 Start The program ends.",
                                 "     xxxxxxxxxxxx second line of 0283",
                                 "0300 Multi first",
                                 "1234567890second",
                                 "short",
                                 "0043 Busy In JOG operation.",
                                 "0047 Busy In step feed.",
                                 "9438 Busy In step feed (special).",
                                 "0400 NoTitle",
                             });
    }
    void Write(const std::string& name, const std::vector<std::string>& lines) {
        text::WriteAllLines((dataDir / name).string(), lines);
    }
    // Index files need exact bytes: IndexRecord already supplies its own CR LF, and some tests
    // want an empty file or a broken tail.
    void WriteBytes(const std::string& name, const std::string& bytes) {
        text::WriteFileBytes((dataDir / name).string(), bytes, false);
    }
    ScriptedUi ui;
};

TEST_F(TextServicesTest, ShowMessageBuildsTitleTextAndDetail) {
    ScopedUi scoped(ui);
    ui.PushButton(forms::IDOK);
    // The detail is appended directly to the text, whose trailing blank in message.dat separates
    // it from 13. The result is the pushed button, 1 for OK.
    EXPECT_EQ(ShowMessage("0039", "13", 48, 0), 1);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].title, "Error");
    EXPECT_EQ(ui.Requests()[0].text, "A run-time error occurred: 13");
    EXPECT_EQ(ui.Requests()[0].style, 48);
    EXPECT_FALSE(MessageBoxShown);

    // Continuation lines are cut at the first line's text column; a short one gives "".
    ui.PushButton(forms::IDOK);
    // The count 3 includes the first line. The text "first" begins at column 12, so
    // "1234567890second" loses eleven characters and leaves "econd", and "short" ends before that
    // column and adds an empty last line.
    ShowMessage("0300", "", 0, 3);
    EXPECT_EQ(ui.Requests()[1].title, "Multi");
    EXPECT_EQ(ui.Requests()[1].text, "first\necond\n");
}

TEST_F(TextServicesTest, UnreadableMessagesStillShowNumberAndDetail) {
    ScopedUi scoped(ui);
    struct Case {
        std::string number;
        int lines;
    } cases[] = {
        {"7777", 0},  // number not in the file
        {"0400", 0},  // first line without a title
        {"0400", 2},  // more lines asked than the file has
    };
    // When a message can't be read, the box still appears with the caller's style, and its text is
    // the number, a blank and the detail.
    for (const Case& c : cases) {
        ui.PushButton(forms::IDOK);
        EXPECT_EQ(ShowMessage(c.number, "x", 48, c.lines), forms::IDOK);
        EXPECT_EQ(ui.Requests().back().text, c.number + " x");
        EXPECT_EQ(ui.Requests().back().style, 48);
    }
    // Without message.dat even the error message 0039 can't be looked up, so the report itself
    // falls back to its number and the error code 53.
    std::filesystem::remove(dataDir / "message.dat");
    ui.PushButton(forms::IDOK);
    ReportRunTimeError(vb::VbError(53));
    EXPECT_EQ(ui.Requests().back().text, "0039 53");
    EXPECT_FALSE(MessageBoxShown);
}

TEST_F(TextServicesTest, OverrideReplacesFirstLineOnlyAndLastIndexMatchWins) {
    // Type and sub-kind must both match the globals, 20 and 0. The records for 2 and 21 are passed
    // over, and of the two for 20 the later one supplies msg_b.dat.
    WriteBytes("message.idx", IndexRecord("20", "0", "msg_a.dat") + IndexRecord("2", "0", "msg_x.dat") +
                                  IndexRecord("20", "0", "msg_b.dat") + IndexRecord("21", "0", "msg_c.dat"));
    Write("msg_b.dat", {"0283 Ending Bye now."});
    ASSERT_EQ(LoadMessageFileIndex(), -1);
    EXPECT_EQ(MessageOverrideFile, "msg_b.dat");
    ScopedUi scoped(ui);
    ui.PushButton(forms::IDOK);
    // Two lines are asked for: the first comes from the override, the second from message.dat.
    // Cutting at column 13 drops five blanks and seven of the twelve x characters, so five remain.
    ShowMessage("0283", "", 48, 2);
    EXPECT_EQ(ui.Requests()[0].title, "Ending");
    // the continuation line is cut at the override line's text column (13)
    EXPECT_EQ(ui.Requests()[0].text, "Bye now.\nxxxxx second line of 0283");
}

TEST_F(TextServicesTest, LoadMessageFileIndexOutcomes) {
    // No index: failure. One-digit type: no record matches, no override.
    std::filesystem::remove(dataDir / "message.idx");
    // The loader returns 0 for failure and -1 for success, and success includes finding no
    // matching record.
    EXPECT_EQ(LoadMessageFileIndex(), 0);
    // The four bytes after the record are too short for another one and must not make the load
    // fail.
    WriteBytes("message.idx", IndexRecord("2", "0", "msg.dat") + "junk");
    AmplifierType = 2;
    EXPECT_EQ(LoadMessageFileIndex(), -1);
    EXPECT_EQ(MessageOverrideFile, "");
    // A matching record whose file is empty or missing fails.
    AmplifierType = 20;
    WriteBytes("message.idx", IndexRecord("20", "0", "empty.dat"));
    WriteBytes("empty.dat", "");
    EXPECT_EQ(LoadMessageFileIndex(), 0);
    WriteBytes("message.idx", IndexRecord("20", "0", "gone.dat"));
    EXPECT_EQ(LoadMessageFileIndex(), 0);
}

// A box that offers a choice shows the question mark when its caller names no icon; an icon the
// caller names, and a box with only OK, keep theirs.
TEST_F(TextServicesTest, AChoiceWithoutAnIconAsksWithTheQuestionMark) {
    ScopedUi scoped(ui);
    // The low four bits of a style choose the buttons, the next group the icon, and 256 the second
    // button as default. Without an icon a choice gains 32, so 257 becomes 289 with its default
    // button kept; 308 is 256 + 48 + 4 and already has an icon, so it stays.
    const std::pair<int, int> cases[] = {{1, 33},  {4, 36},  {257, 289}, {3, 35},  {0, 0},
                                         {48, 48}, {64, 64}, {49, 49},   {36, 36}, {308, 308}};
    for (const auto& [given, shown] : cases) {
        // The button sets differ, for example 4 offers Yes and No but no OK, so the answer is
        // taken from the buttons that the style really has.
        ui.PushButton(forms::ButtonsOfStyle(given).codes[0]);
        ShowMessage("0064", "", static_cast<std::int16_t>(given), 0);
        EXPECT_EQ(ui.Requests().back().style, shown) << given;
    }
}

TEST_F(TextServicesTest, ReasonAndConfirmMessages) {
    ScopedUi scoped(ui);
    ui.PushButton(forms::IDCANCEL);
    EXPECT_EQ(AskMessage0064(), forms::IDCANCEL);
    // 49 is OK and Cancel (1) with the exclamation icon (48), so no question mark is added.
    EXPECT_EQ(ui.Requests()[0].style, 49);
    ui.PushButton(forms::IDOK);
    ShowReasonMessage(1);
    EXPECT_EQ(ui.Requests()[1].text, "In JOG operation.");
    ui.PushButton(forms::IDOK);
    ShowReasonMessage(5);
    EXPECT_EQ(ui.Requests()[2].text, "In step feed.");
    // Reason 5 depends on the model: it showed message 0047 for type 20, and for type 14 with
    // sub-kind 1 it shows 9438.
    AmplifierType = 14;
    AmplifierSubKind = 1;
    ui.PushButton(forms::IDOK);
    ShowReasonMessage(5);
    EXPECT_EQ(ui.Requests()[3].text, "In step feed (special).");
}

// Adds the screen texts to the message files of the base fixture, which are still needed because
// text loading errors are reported through message 0039.
class ScreenTextTest : public TextServicesTest {
protected:
    void SetUp() override {
        TextServicesTest::SetUp();
        // Records with ** name the common text file, and the later one wins, so disp.dat replaces
        // old.dat. The record for 20 and 0 names the override that is laid over it.
        WriteBytes("dispchr.idx", IndexRecord("**", " ", "old.dat") + IndexRecord("**", " ", "disp.dat") +
                                      IndexRecord("20", "0", "disp20.dat"));
        Write("disp.dat", {"1101 Eleven one", "1107 Eleven seven", "1108 Eleven eight", "1901 A", "1902 B", "2001 C",
                           "2002 Up<&CR>Down", "2003 x<y<&CR>z", "2004 a<&CR>b<&CR>c", "3001 last"});
        Write("disp20.dat", {"1902 X"});
    }
};

TEST_F(ScreenTextTest, BlocksOverridesAndMarkers) {
    ASSERT_EQ(LoadTextFileIndex(), -1);
    EXPECT_EQ(ScreenTextFile, "disp.dat");
    EXPECT_EQ(TextOverrideFile, "disp20.dat");

    std::vector<std::string> texts(4);
    // Texts are stored from index 1 on. The block ends where the first two digits of the number
    // change, so 2001 is not read into index 3.
    ASSERT_EQ(LoadFormTexts(texts, "1901"), -1);
    EXPECT_EQ(texts[1], "A");
    EXPECT_EQ(texts[2], "X");  // from the model's override
    EXPECT_EQ(texts[3], "");

    std::vector<std::string> eleven(3);
    // A block may be entered in the middle: reading starts at 1107, skips 1101 and puts 1107 at
    // index 1.
    ASSERT_EQ(LoadFormTexts(eleven, "1107"), -1);
    EXPECT_EQ(eleven[1], "Eleven seven");
    EXPECT_EQ(eleven[2], "Eleven eight");

    std::vector<std::string> twenty(5);
    // A marker becomes LF CR, in that order, and at most once per text, so the second one in 2004
    // stays. In 2003 an earlier < comes before the marker, and the text is left unchanged.
    ASSERT_EQ(LoadFormTexts(twenty, "2002"), -1);
    EXPECT_EQ(twenty[1], "Up\n\rDown");
    EXPECT_EQ(twenty[2], "x<y<&CR>z");
    EXPECT_EQ(twenty[3], "a\n\rb<&CR>c");

    std::vector<std::string> last(2);
    ASSERT_EQ(LoadFormTexts(last, "3001"), -1);
    EXPECT_EQ(last[1], "last");

    std::vector<std::string> untouched(2, "keep");
    // A start number that is not in the file counts as success and leaves the array as it was.
    ASSERT_EQ(LoadFormTexts(untouched, "7701"), -1);
    EXPECT_EQ(untouched[1], "keep");
}

TEST_F(ScreenTextTest, ReadingAnIndexAgainDropsThePreviousModelsOverride) {
    // Types 20 and 22 have a message override listed, but gone.dat is not written; dispchr.idx has
    // an override for type 20 only.
    WriteBytes("message.idx", IndexRecord("20", "0", "msg20.dat") + IndexRecord("22", "0", "gone.dat"));
    Write("msg20.dat", {"0283 Ending Bye now."});
    ASSERT_EQ(LoadMessageFileIndex(), -1);
    ASSERT_EQ(LoadTextFileIndex(), -1);
    ASSERT_EQ(TextOverrideFile, "disp20.dat");
    ScopedUi scoped(ui);
    std::vector<std::string> texts(3);
    for (std::int16_t type : {21, 22}) {  // no override listed; an override whose file is missing
        SCOPED_TRACE(type);
        AmplifierType = type;
        // The results are not checked here because type 22 fails on its missing file; what matters
        // is that the lines loaded for type 20 are gone either way.
        LoadMessageFileIndex();
        LoadTextFileIndex();
        EXPECT_TRUE(MessageOverrideLines.empty());
        EXPECT_TRUE(TextOverrideLines.empty());
        ui.PushButton(forms::IDOK);
        ShowMessage("0283", "", 48, 0);
        EXPECT_EQ(ui.Requests().back().text, "The program ends.");
        ASSERT_EQ(LoadFormTexts(texts, "1901"), -1);
        // B comes from disp.dat; X would mean that the override for type 20 was still applied.
        EXPECT_EQ(texts[2], "B");
    }
}

TEST_F(ScreenTextTest, ErrorsReport0039) {
    ASSERT_EQ(LoadTextFileIndex(), -1);
    ScopedUi scoped(ui);
    ui.PushButton(forms::IDOK);
    std::vector<std::string> small(2);
    // Two elements leave room only at index 1. 1901 is stored there, then 1902 needs index 2 and
    // raises error 9, subscript out of range; what was stored before stays.
    EXPECT_EQ(LoadFormTexts(small, "1901"), 0);  // the block is longer than the array
    EXPECT_EQ(small[1], "A");
    EXPECT_EQ(ui.Requests().back().text, "A run-time error occurred: 9");

    ui.PushButton(forms::IDOK);
    // Replaces the name that the index load had set, so opening the file fails with error 53, file
    // not found.
    ScreenTextFile = "missing.dat";
    EXPECT_EQ(LoadFormTexts(small, "1901"), 0);
    EXPECT_EQ(ui.Requests().back().text, "A run-time error occurred: 53");
}

}  // namespace
}  // namespace twr::app
