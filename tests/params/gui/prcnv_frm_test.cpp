// The conversion window and its result window as a person uses them, offscreen: the choosers
// answered by the scripted Ui through the parameter tools' dialog hooks, the destination typed,
// Convert clicked, the questions answered; the file written, the messages shown, the result
// lists in both locales, and both forms checked for overlapping controls and cut captions.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/gui/prcnv_frm.h"
#include "params/gui/prcnvrslt_frm.h"
#include "params/hooks.h"
#include "params/param_convert.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "params/wiring.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "support/comm_fixture.h"
#include "support/form_layout.h"

namespace twr::params {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so two results can be compared for equality. A
// path that cannot be opened yields an empty string, not an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces what the file held. The stream is a temporary, so it is flushed and closed at the end
// of the statement and the bytes are there for the next reader.
void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What a person would see wrong: two visible controls that overlap, a control past its window's
// edge, or a caption wider than its label. The path labels show data, not captions: a long path
// may be cut at the label's end.
std::vector<std::string> LayoutFindings(forms::Form& form, const std::vector<forms::Control*>& pathLabels) {
    std::vector<std::string> findings;
    std::vector<forms::Control*> shown;
    for (forms::Control* c : form.Controls()) {
        QWidget* w = c->Widget();
        // isVisibleTo asks whether the widget would show if the form's window did, so the findings
        // do not depend on the window being on screen.
        if (!w || !w->isVisibleTo(form.Window())) continue;
        auto* label = qobject_cast<QLabel*>(w);
        // An empty label without a filled background shows nothing. It is left out before the list
        // is built, so it cannot count as an overlap or as past the edge either.
        if (label && label->text().trimmed().isEmpty() && !label->autoFillBackground()) continue;
        shown.push_back(c);
        // geometry() is in the parent's coordinates and the parent's rect() starts at 0,0, so the
        // two can be compared directly.
        if (!w->parentWidget()->rect().contains(w->geometry()))
            findings.push_back(c->QualifiedName() + " reaches past its window");
        const bool path = std::find(pathLabels.begin(), pathLabels.end(), c) != pathLabels.end();
        // The font check runs only on widgets that carry text: non-empty labels and buttons. Path
        // labels are included here and exempted only from the cut test below.
        if ((label && !label->text().trimmed().isEmpty()) || qobject_cast<QAbstractButton*>(w))
            if (auto face = test::FaceFinding(c->QualifiedName(), w->font())) findings.push_back(*face);
        if (label && !path) {
            const QFontMetrics fm(label->font());
            // The width must fit exactly, while the font height may exceed the label by up to 3
            // pixels: a 16 pixel font passes in a label 13 pixels high and is reported in one of
            // 12.
            if (fm.horizontalAdvance(label->text()) > label->contentsRect().width() ||
                fm.height() > label->contentsRect().height() + 3)
                findings.push_back(c->QualifiedName() + " cuts \"" + label->text().toStdString() + "\"");
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const QFontMetrics fm(button->font());
            // A button needs 8 pixels beyond its text for the frame: a caption 60 pixels wide
            // needs a button of at least 68.
            if (fm.horizontalAdvance(button->text()) + 8 > button->width())
                findings.push_back(c->QualifiedName() + " cuts \"" + button->text().toStdString() + "\"");
        }
    }
    // Compares each pair once. The rectangles are relative to the widgets' parents, so the test is
    // meant for controls with a common parent. Controls that merely touch do not count: one
    // covering x 0 to 9 and one starting at x 10 do not intersect.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->Widget()->geometry().intersects(shown[j]->Widget()->geometry()))
                findings.push_back(shown[i]->QualifiedName() + " overlaps " + shown[j]->QualifiedName());
    for (std::string& f : test::ReadabilityFindings(form)) findings.push_back(std::move(f));
    return findings;
}

// Stands in for the help viewer and notes what was asked for instead of opening it, so a test can
// compare the requested topics as text.
class RecordingHelp final : public app::HelpViewer {
public:
    bool ShowTopic(const std::string& file, std::int32_t topic) override {
        // Keeps the file name without its folder, since the folder may differ from run to run:
        // file "/x/help20.htm" with topic 255 is noted as "help20.htm#255".
        topics.push_back(fs::path(file).filename().string() + "#" + std::to_string(topic));
        return true;
    }
    void CloseAll(const std::string&) override {}
    std::vector<std::string> topics;
};

class ConversionWindowTest : public test::CommFixture {
protected:
    // QApplication keeps a reference to argc and uses argv for as long as it lives, hence the
    // statics. The application is created once and not deleted, because widgets need it and a
    // process can hold only one at a time.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // The base set-up runs first; after it the program's global state is put to known values, so
    // that one test's model, texts or locale do not reach the next.
    void SetUp() override {
        CommFixture::SetUp();
        app::ResetModelTables();
        ResetParamDefinitions();
        vb::ResetFileState();
        // Fixes the decimal symbol, so the expected texts do not depend on the machine's locale.
        // The last test switches it to "," and TearDown resets it.
        text::SetLocaleDecimalSymbol(".");
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        // The type is set before the parameter index is read. The test that goes through the types
        // keeps the same order when it changes models.
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::BufferFlag = false;
        app::ReadParameterIndex(1);
        app::ResetScreenTextService();
        // -1 is the result expected of a successful load. A fatal failure here keeps the test body
        // from running, so no caption is compared against texts that were not loaded.
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        Wire();
        // The common dialogs as project::Wire() fills them: the chosen path in SelectedFilePath.
        auto dialog = [](bool save) {
            // The hook answers 1 for a chosen path and 2 for a cancelled dialog; the path itself
            // travels through app::SelectedFilePath. Only the first of the two extensions goes
            // into the request, as its proposed file name.
            return [save](const std::string& filter, const std::string& defaultExt,
                          const std::array<std::string, 2>& extensions, std::string& startFolder) -> std::int16_t {
                forms::FileDialogRequest request;
                request.filter = filter;
                request.defaultExt = defaultExt;
                request.initDir = startFolder;
                request.fileName = extensions[0];
                const auto chosen =
                    save ? forms::CurrentUi().SaveFileDialog(request) : forms::CurrentUi().OpenFileDialog(request);
                if (!chosen) {
                    // Cleared on cancel, so that a path from an earlier dialog cannot pass for a
                    // new choice.
                    app::SelectedFilePath.clear();
                    return 2;
                }
                app::SelectedFilePath = *chosen;
                // startFolder is the caller's variable, so its next dialog opens where this file
                // was chosen. Cancelling leaves it alone.
                startFolder = text::FolderPart(*chosen);
                return 1;
            };
        };
        // Assigned after Wire(), so these two hooks hold whatever it may have set up.
        Hooks().openFileDialog = dialog(false);
        Hooks().saveFileDialog = dialog(true);
        // The source chooser is expected to start in this folder, which is why the files lie one
        // level below it, in "work".
        app::ProjectFolder = tempDir.string();
        fs::create_directories(tempDir / "work");
        source = tempDir / "work" / "old.prm";
        // The tests overwrite, and one even deletes, their source, so they work on a copy and can
        // read the sample again to restore it.
        fs::copy_file(dataDir / "samples" / "older.prm", source);
        // Drops whatever the set-up left in the script, so that the requests a test counts are its
        // own.
        ui.Clear();
        app::SetHelpViewer(&help);
    }
    void TearDown() override {
        // The viewer is a member of this fixture, so it is unregistered before the fixture is
        // destroyed.
        app::SetHelpViewer(nullptr);
        Hooks().openFileDialog = nullptr;
        Hooks().saveFileDialog = nullptr;
        text::ResetDecimalSymbolState();
        // Windows left loaded are closed, their questions answered OK.
        ui.Clear();
        // Queued before ResetForms, because a question raised while a window closes takes its
        // answer from the script at that moment. Four answers cover up to four such questions.
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        forms::ResetForms();
        CommFixture::TearDown();
    }
    // The button the next message box is answered with.
    void Answer(int button) { ui.PushButton(button); }
    PrCnv_frm& Open() {
        forms::Form* form = forms::ShowForm("PrCnv_frm");
        EXPECT_NE(form, nullptr);
        return *dynamic_cast<PrCnv_frm*>(form);
    }
    // Null while the result window is not loaded, which the tests use to check that it was closed
    // or did not open.
    PrCnvRslt_frm* Result() const { return dynamic_cast<PrCnvRslt_frm*>(forms::FindLoadedForm("PrCnvRslt_frm")); }
    // Sends a real mouse click through Qt's event handling, so the button's own wiring is tested.
    // The click returns only when its handler has finished, so paths and answers must be queued
    // beforehand.
    static void Click(forms::Control& button) {
        QTest::mouseClick(button.Widget(), Qt::LeftButton, Qt::NoModifier, button.Widget()->rect().center());
    }
    // Chooses the source through its chooser and types the destination.
    void Prepare(PrCnv_frm& w, const std::string& destination) {
        // keyClicks adds to what the box already holds, so a destination left from the previous
        // round must go first.
        w.Text1->SetText("");
        ui.PushPath(source.string());
        Click(*w.Command2[0]);
        w.Text1->SetFocus();
        QTest::keyClicks(w.Text1->Widget(), QString::fromStdString(destination));
    }
    // Reads below the heading row, so entry i of the result comes from grid row i + 1.
    std::vector<std::string> Column(forms::FlexGrid& grid, int col) const {
        std::vector<std::string> cells;
        for (int r = 1; r < grid.Rows(); ++r) cells.push_back(grid.TextMatrix(r, col));
        return cells;
    }

    fs::path source;
    RecordingHelp help;
};

TEST_F(ConversionWindowTest, ConvertWritesTheModelsFileAndListsTheResult) {
    PrCnv_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(w.Caption(), "Parameter file conversion");
    EXPECT_EQ(w.Command2[2]->Caption(), "Convert");
    EXPECT_EQ(w.Command1->Caption(), app::CommonButtonTexts[3]);
    EXPECT_EQ(LayoutFindings(w, {}), std::vector<std::string>{});

    ui.PushPath(source.string());
    Click(*w.Command2[0]);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].kind, forms::UiRequestKind::OpenFile);
    EXPECT_EQ(ui.Requests()[0].file.filter, "*.prm|*.prm");
    EXPECT_EQ(ui.Requests()[0].file.defaultExt, "prm");
    EXPECT_EQ(ui.Requests()[0].file.initDir, tempDir.string());
    EXPECT_EQ(w.Label4->Caption(), source.string());
    // The window must take the path over and clear the shared variable, or a later reader could
    // mistake it for its own choice.
    EXPECT_TRUE(app::SelectedFilePath.empty());

    // A bare name goes beside the source and gets the extension; it does not exist yet.
    w.Text1->SetFocus();
    QTest::keyClicks(w.Text1->Widget(), "new");
    Answer(app::kButtonYes);
    // A marker that shows Convert clears the shared path itself: without it, the check after the
    // click would pass on the empty value left by the chooser.
    app::SelectedFilePath = "left over";
    Click(*w.Command2[2]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0275"});
    const fs::path written = tempDir / "work" / "new.prm";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_TRUE(app::SelectedFilePath.empty());

    PrCnvRslt_frm* result = Result();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Caption(), "Conversion result");
    EXPECT_EQ(result->Label5[0]->Caption(), source.string());
    EXPECT_EQ(result->Label5[1]->Caption(), written.string());
    EXPECT_EQ(result->Label4->Caption(), "[Not converted] parameters keep the destination's initial value.");
    forms::FlexGrid& sources = *result->MSFlexGrid1;
    forms::FlexGrid& writes = *result->MSFlexGrid2;
    EXPECT_EQ(sources.TextMatrix(0, 1), "Name");
    EXPECT_EQ(writes.TextMatrix(0, 4), "Initial");
    // The numbers run without a gap up to 8, so until there a parameter stands in row number + 1:
    // parameter 8 in row 9, parameter 4 in row 5. After that the rule no longer holds, as 9 is
    // missing.
    EXPECT_EQ(Column(sources, 0),
              (std::vector<std::string>{"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "10",
                                        "11", "12", "16", "19", "26", "35", "36", "37", "38", "41"}));
    // Parameter 8 has no row in the conversion table: grey; parameter 3 fed nothing (the gear
    // comes from parameter 4 alone): grey; parameter 4 was converted: light yellow.
    EXPECT_EQ(sources.CellBackColorAt(9, 1), kNotConvertedColor);
    EXPECT_EQ(sources.CellBackColorAt(4, 2), kNotConvertedColor);
    EXPECT_EQ(sources.CellBackColorAt(5, 3), kConvertedColor);
    EXPECT_EQ(sources.TextMatrix(5, 2), "4000");
    EXPECT_EQ(Column(writes, 0), (std::vector<std::string>{"PA01", "PA05", "PA08", "PA09", "PA10", "PA11", "PA13",
                                                           "PA15", "PA17", "PA20", "PB03", "PB06", "PB07", "PC05",
                                                           "PC06", "PC07", "PD01", "PD07", "PD11", "PD12"}));
    // Row 2 is PA05. It received the 4000 that parameter 4 shows in the source list, while the
    // next column keeps its initial value, 10000.
    EXPECT_EQ(writes.TextMatrix(2, 3), "4000");
    EXPECT_EQ(writes.TextMatrix(2, 4), "10000");
    EXPECT_EQ(writes.CellBackColorAt(2, 1), kConvertedColor);
    EXPECT_NEAR(writes.ColWidth(2), 4000, 15);  // whole pixels
    EXPECT_EQ(sources.ColAlignment(0), forms::flexAlignRightCenter);
    EXPECT_EQ(sources.AllowUserResizing(), forms::flexResizeColumns);
    EXPECT_EQ(writes.AllowUserResizing(), forms::flexResizeColumns);
    // The two path labels are exempt from the cut test, because the length of the temporary
    // folder's path is not under the form's control.
    EXPECT_EQ(LayoutFindings(*result, {result->Label5[0].get(), result->Label5[1].get()}), std::vector<std::string>{});

    // The file opens in the parameter window's reader without a message.
    ui.Clear();
    // PrmFileLoad is given no path argument; the file to load is passed through the shared path.
    app::SelectedFilePath = written.string();
    ASSERT_TRUE(PrmFileLoad(0, 0));
    EXPECT_TRUE(ui.Requests().empty());

    // Closing the conversion window closes the result window too.
    Click(*w.Command1);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Result(), nullptr);
}

// Message 9714 marks a destination that is the source itself, 0275 one that does not exist yet.
TEST_F(ConversionWindowTest, TheDestinationIsCompletedAndComparedAsAFile) {
    fs::create_directories(tempDir / "a.b");
    fs::create_directories(tempDir / "work" / "sub");
    // A link has a different path but leads to the same file, so comparing path texts alone would
    // let the source be overwritten.
    fs::create_symlink(source, tempDir / "link.prm");
    struct Case {
        std::string typed;
        std::vector<int> answers;
        std::vector<std::string> shown;
        fs::path written;  // empty: nothing written
    };
    // A bare name lands beside the source with ".prm" added, so "old" becomes the source itself.
    // The path through the folder "a.b" is taken as typed: its file is "new", without an
    // extension. Answering No to "second" must write nothing.
    const Case cases[] = {
        {"old", {app::kButtonOk}, {"9714"}, {}},
        {"./old.prm",
         {app::kButtonOk},
         {"9714"},
         {}},  // relative to the current folder: another spelling of the source
        {source.string(), {app::kButtonOk}, {"9714"}, {}},
        {(tempDir / "work" / ".." / "work" / "old.prm").string(), {app::kButtonOk}, {"9714"}, {}},
        {(tempDir / "link.prm").string(), {app::kButtonOk}, {"9714"}, {}},
        {(tempDir / "a.b" / "new").string(), {app::kButtonYes}, {"0275"}, tempDir / "a.b" / "new"},
        {"second", {app::kButtonNo}, {"0275"}, {}},
        // A backslash typed is a folder separator here.
        {"sub\\second", {app::kButtonYes}, {"0275"}, tempDir / "work" / "sub" / "second.prm"},
    };
    // "./old.prm" is resolved against the process's current folder, which later tests share, so
    // the old one is put back after the loop.
    const fs::path previous = fs::current_path();
    fs::current_path(tempDir / "work");
    const std::string sourceBytes = ReadBytes(source);
    PrCnv_frm& w = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Prepare(w, c.typed);
        // Clears the previous round's messages and the chooser's request, so that what is compared
        // below comes from this Convert alone. The answers must be queued after it.
        ui.Clear();
        for (int a : c.answers) Answer(a);
        Click(*w.Command2[2]);
        EXPECT_EQ(Shown(), c.shown);
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(c.written));
        }
        // The source must keep its bytes in each round, above all where the destination is another
        // name for it.
        EXPECT_EQ(ReadBytes(source), sourceBytes);
    }
    fs::current_path(previous);
    // Proves two cases at once: No wrote nothing for "second", and "sub\\second" went into the
    // folder "sub" and not beside the source.
    EXPECT_FALSE(fs::exists(tempDir / "work" / "second.prm"));
}

TEST_F(ConversionWindowTest, AFailedConversionSays0260AndKeepsTheEarlierFile) {
    const fs::path destination = tempDir / "work" / "new.prm";
    const std::string earlier = "an earlier parameter file";
    WriteBytes(destination, earlier);
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const std::string sample = ReadBytes(dataDir / "samples" / "older.prm");
    // Each case spoils the good sample in one way. The first repeats the opening record at the
    // end, so only the number of records is wrong.
    const Case cases[] = {
        {"one record more than the series",
         [&] { WriteBytes(source, sample + sample.substr(0, kOlderParamRecordLength)); }},
        {"another series",
         [&] {
             std::string other = sample;
             // One blanked byte is enough for the file to be refused as belonging to another
             // series.
             other[55 + 9] = ' ';
             WriteBytes(source, other);
         }},
        {"a value rule 10 cannot double",
         [&] {
             std::string bad = sample;
             // Changes the value in the fourth record (index 3). The replacement is padded to 8
             // characters, the width it overwrites, so the records after it do not shift and only
             // the value is at fault.
             bad.replace(3 * kOlderParamRecordLength + 32, 8, "5x      ");
             WriteBytes(source, bad);
         }},
    };
    PrCnv_frm& w = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(source, sample);
        Prepare(w, destination.string());
        // The source is spoiled after Prepare, so the chooser meets the good sample and the
        // failure arises in Convert.
        c.prepare();
        ui.Clear();
        // The destination exists, so 0126 comes first and is answered Yes; the OK is for the
        // failure message 0260.
        Answer(app::kButtonYes);
        Answer(app::kButtonOk);
        Click(*w.Command2[2]);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0126", "0260"}));
        // Even after the user has agreed to 0126, a failed conversion must not leave the
        // destination emptied or half written.
        EXPECT_EQ(ReadBytes(destination), earlier);
    }
    EXPECT_EQ(Result(), nullptr);

    // A FIFO as the source is refused at once (the chooser takes it: it exists).
    fs::remove(source);
    // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so a
    // conversion that just opened its source would hang. The window still holds both paths from
    // the last round.
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    ui.Clear();
    Answer(app::kButtonYes);
    Answer(app::kButtonOk);
    Click(*w.Command2[2]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0126", "0260"}));
    EXPECT_EQ(ReadBytes(destination), earlier);
}

// The window converts into the model of every type, type 25's three-digit values among them
// (that model once always ended in "0260").
TEST_F(ConversionWindowTest, EveryTypesModelTakesTheConversion) {
    // Each type has its own destination name, so the file is new in each round and the question is
    // 0275, not 0126.
    for (std::int16_t type = 20; type <= 25; ++type) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        app::ReadParameterIndex(1);
        ResetParamDefinitions();
        const fs::path destination = tempDir / "work" / ("type" + std::to_string(type) + ".prm");
        PrCnv_frm& w = Open();
        Prepare(w, destination.string());
        ui.Clear();
        Answer(app::kButtonYes);
        Click(*w.Command2[2]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0275"});
        EXPECT_TRUE(fs::exists(destination));
        ASSERT_NE(Result(), nullptr);
        // PA08's last digit carried across in the model's own digits.
        forms::FlexGrid& writes = *Result()->MSFlexGrid2;
        std::string pa08;
        // Looks for the name in any column that still has a third column to its right, where the
        // value stands; the bound Cols() - 3 keeps col + 3 inside the grid. If PA08 is not listed,
        // the text stays empty and the comparison below fails.
        for (int r = 1; r < writes.Rows(); ++r)
            for (int col = 0; col < writes.Cols() - 3; ++col)
                if (text::Trim(writes.TextMatrix(r, col)) == "PA08") pa08 = text::Trim(writes.TextMatrix(r, col + 3));
        EXPECT_EQ(pa08, type == 25 ? "002" : "0002");
        // Both windows are unloaded, so the next round opens them afresh under the next type.
        Result()->Unload();
        w.Unload();
    }
}

TEST_F(ConversionWindowTest, TheChoosersCheckWhatWasChosen) {
    PrCnv_frm& w = Open();
    struct Case {
        std::string chosen;
        std::vector<std::string> shown;
        bool taken;
    };
    // The file exists, so only the mixed case of its extension can be the reason for refusal. Its
    // content is no parameter file, which shows that the chooser does not get as far as judging
    // it.
    WriteBytes(tempDir / "work" / "mixed.Prm", "x");
    const Case cases[] = {
        {(tempDir / "work" / "missing.prm").string(), {"0131"}, false},
        {(tempDir / "work" / "mixed.Prm").string(), {"0277"}, false},
        {source.string(), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Emptied first, so a refused choice is seen to leave the label empty rather than showing
        // the previous round's path.
        w.Label4->SetCaption("");
        ui.Clear();
        ui.PushPath(c.chosen);
        for (std::size_t i = 0; i < c.shown.size(); ++i) Answer(app::kButtonOk);
        Click(*w.Command2[0]);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(w.Label4->Caption(), c.taken ? c.chosen : "");
        if (c.shown == std::vector<std::string>{"0277"}) {
            EXPECT_EQ(Detail(1, "0277"), "prm");
        }
    }
    // The destination chooser: the source's own path says "0131" but stays chosen.
    ui.Clear();
    ui.PushPath(source.string());
    Answer(app::kButtonOk);
    Click(*w.Command2[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0131"});
    // Unlike the source chooser, which drops a path it complains about, this one keeps it in the
    // box.
    EXPECT_EQ(w.Text1->Text(), source.string());
    ASSERT_EQ(ui.Requests()[0].kind, forms::UiRequestKind::SaveFile);
    // Cancelled: nothing changes, no message.
    ui.Clear();
    ui.PushCancel();
    Click(*w.Command2[0]);
    EXPECT_EQ(w.Label4->Caption(), source.string());
    EXPECT_TRUE(Shown().empty());
    // Empty paths end Convert silently.
    w.Text1->SetText("");
    ui.Clear();
    Click(*w.Command2[2]);
    EXPECT_TRUE(ui.Requests().empty());
    // Help opens the model's topic of the window.
    Click(*w.Command3);
    EXPECT_EQ(help.topics, std::vector<std::string>{"help20.htm#255"});
}

TEST_F(ConversionWindowTest, TheResultListsFollowEachConversion) {
    PrCnv_frm& w = Open();
    const fs::path destination = tempDir / "work" / "new.prm";
    Prepare(w, destination.string());
    Answer(app::kButtonYes);
    Click(*w.Command2[2]);
    PrCnvRslt_frm* result = Result();
    ASSERT_NE(result, nullptr);
    // 21 rows are the heading and the 20 entries that the first test lists by name.
    EXPECT_EQ(result->MSFlexGrid1->Rows(), 21);
    EXPECT_EQ(result->MSFlexGrid2->Rows(), 21);

    // A source of the series' layout whose numbers the series does not have: nothing selected,
    // both lists empty, and that is no failure.
    const std::string sample = ReadBytes(dataDir / "samples" / "older.prm");
    // Keeps four records and renumbers them "90 " to "93 ". The number fills exactly three
    // characters, so the rest of each record stays in place.
    std::string unknown = sample.substr(0, 4 * kOlderParamRecordLength);
    for (int r = 0; r < 4; ++r)
        unknown.replace(static_cast<std::size_t>(r) * kOlderParamRecordLength, 3, "9" + std::to_string(r) + " ");
    WriteBytes(source, unknown);
    ui.Clear();
    Answer(app::kButtonYes);
    Click(*w.Command2[2]);
    // The destination now exists from the first conversion, hence 0126. No 0260 follows, though
    // there was nothing to convert.
    EXPECT_EQ(Shown(), std::vector<std::string>{"0126"});
    // Only the heading is left. The same window is refilled, so rows from the earlier conversion
    // must not survive.
    EXPECT_EQ(result->MSFlexGrid1->Rows(), 1);
    EXPECT_EQ(result->MSFlexGrid2->Rows(), 1);
    EXPECT_TRUE(result->IsLoaded());

    // Under the locale's ",", a decimal default and value show with it.
    text::SetLocaleDecimalSymbol(",");
    std::string series = ReadBytes(dataDir / kOlderSeriesDefFile);
    // Sets the default in the tenth record (index 9) to 0.5, padded to the six characters it
    // replaces. The window is already open, so the new default can show only if Convert reads the
    // definitions again.
    series.replace(9 * kOlderDefRecordLength + 63, 6, "0.5   ");
    WriteBytes(dataDir / kOlderSeriesDefFile, series);
    std::string decimal = sample;
    // The source gets 1.5 against that default of 0.5. Parameter 9 does not appear in the first
    // test's list; with this value it must.
    decimal.replace(9 * kOlderParamRecordLength + 32, 8, "1.5     ");
    WriteBytes(source, decimal);
    ui.Clear();
    Answer(app::kButtonYes);
    Click(*w.Command2[2]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0126"});
    const std::vector<std::string> numbers = Column(*result->MSFlexGrid1, 0);
    const auto nine = std::find(numbers.begin(), numbers.end(), "9");
    ASSERT_NE(nine, numbers.end());
    // Column leaves out the heading, hence the + 1: found at index 9, the parameter stands in grid
    // row 10.
    const int row = static_cast<int>(nine - numbers.begin()) + 1;
    EXPECT_EQ(result->MSFlexGrid1->TextMatrix(row, 2), "1,5");
    EXPECT_EQ(result->MSFlexGrid1->TextMatrix(row, 3), "0,5");
    EXPECT_EQ(result->MSFlexGrid1->CellBackColorAt(row, 1), kConvertedColor);
    // The file keeps "." whatever the locale.
    app::SelectedFilePath = destination.string();
    EXPECT_NE(ReadBytes(destination).find("1.5 "), std::string::npos);
    // Closing the result window leaves the conversion window open.
    Click(*result->Command1);
    EXPECT_EQ(Result(), nullptr);
    EXPECT_TRUE(w.IsLoaded());
}

}  // namespace
}  // namespace twr::params
