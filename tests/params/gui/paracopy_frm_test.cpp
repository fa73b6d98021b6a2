// The parameter copy window against the simulated amplifier (type 20), used as a person uses it:
// clicks on its buttons, keys in its option text, the close box during a read; the copy files it
// writes and reads in the test's folder, the raw commands in the amplifier's call log.
#include "params/gui/paracopy_frm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "params/hooks.h"
#include "params/param_copy_file.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/window_fixture.h"

namespace twr::params {
namespace {

// Returns the file's raw bytes. Binary mode keeps CR LF and NUL as stored, which the fixed record
// offsets in these tests depend on. A file that cannot be opened gives an empty string, not an
// error.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// SetUp links the window to the simulated amplifier and replaces the file dialogs and the event
// pump with hooks into this object. A test queues its replies with Answer() and its dialog paths
// in `paths` before it clicks, because the click runs the whole operation, messages included,
// before it returns. Afterwards it compares Shown(), the files, the amplifier's values and the
// call log. ui.Clear() and Log() mark the start of the stretch being checked.
class ParaCopyWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);  // manual tuning: values stay
        // Values such as "1000.00" are compared as text, so the decimal symbol is fixed here and
        // not taken from the machine's locale. TearDown resets it.
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::ParamDefFile = "PrmDef20.dat";
        app::ResetScreenTextService();
        // The language and definition file names are set before this point because the loading
        // calls that follow work from global state, not arguments. A result of -1 is success.
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        app::ReadParameterIndex(1);
        app::ProjectFolder = tempDir.string() + "/";
        // The hook captures this object, so it has to be removed before the fixture goes away. The
        // test's callback runs first, then the ordinary events, which lets a test act in the
        // middle of a transfer.
        app::Hooks().processEvents = [this] {
            if (duringTransfer) duringTransfer();
            forms::DoEvents();
        };
        // The dialogs answer from the test's list of paths; an empty path is a cancelled dialog.
        auto dialog = [this](const std::string& filter, const std::string& ext, const std::array<std::string, 2>& exts,
                             std::string& folder) -> std::int16_t {
            // The request is kept as one line of filter, extension, first list entry and folder,
            // for example "*.prc|*.prc prc prc " followed by the project folder.
            dialogs.push_back(filter + " " + ext + " " + exts[0] + " " + folder);
            // Each dialog takes one path from the front. A dialog the test did not plan for finds
            // the list empty and counts as cancelled.
            const std::string path = paths.empty() ? std::string() : paths.front();
            if (!paths.empty()) paths.erase(paths.begin());
            app::SelectedFilePath = path;
            // 1 reports a chosen file and 2 a cancelled dialog. The path itself travels through
            // SelectedFilePath, set just before.
            return path.empty() ? 2 : 1;
        };
        Hooks().openFileDialog = dialog;
        Hooks().saveFileDialog = dialog;
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        // This goes first because a callback may refer to local variables of a test body that has
        // already returned. No event may reach it from here on.
        duringTransfer = nullptr;
        app::Hooks().processEvents = nullptr;
        Hooks().openFileDialog = nullptr;
        Hooks().saveFileDialog = nullptr;
        // A test can fail before it opens a window, so the pointer may be null. A window the test
        // has already closed still comes through here.
        if (window) {
            WriteBusy = false;
            window->Unload();
        }
        // The form is destroyed before the base fixture takes down what it runs on.
        window.reset();
        text::ResetDecimalSymbolState();
        WindowFixture::TearDown();
    }
    // The window belongs to the fixture, so the returned reference stays valid until TearDown or
    // another Open(). Pending events are handled before the test touches any control.
    ParaCopy_frm& Open() {
        window = std::make_unique<ParaCopy_frm>();
        window->Show();
        QApplication::processEvents();
        return *window;
    }
    // A real click in the middle of the control.
    static void Click(forms::Control& c) {
        QTest::mouseClick(c.Widget(), Qt::LeftButton, Qt::NoModifier, c.Widget()->rect().center());
        QApplication::processEvents();
    }
    // Reading the log also clears it, so each call returns only the commands since the previous
    // one. Tests call it and drop the result just before a click to discard earlier traffic.
    std::string Log() {
        BSTR log = nullptr;
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        std::string text = com::BstrToUtf8(log);
        // The string came out of the call as a BSTR owned by the caller, so it is freed once its
        // text has been copied.
        SysFreeString(log);
        EXPECT_EQ(control->ClearCallLog(), S_OK);
        return text;
    }
    std::string Amplifier(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string text;
        EXPECT_EQ(comm::ReadParameter(group, number, type, text), -1);
        return text;
    }
    bool AreaOpen() {
        // Starting from -1 means a call that fails without setting the value reads as open, and
        // the tests that expect a closed area then fail.
        LONG open = -1;
        EXPECT_EQ(control->GetProtectedAreaOpen(&open), S_OK);
        return open != 0;
    }
    // Reads the amplifier into a copy file with the window's read-and-save button.
    void ReadAndSave(ParaCopy_frm& w, const std::filesystem::path& file) {
        paths = {file.string()};
        Click(*w.Command1[1]);
        // A failed ASSERT leaves only this helper. The calling test carries on with its next
        // statement.
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    // The copy file with a record's value (record 1 the first parameter) or the model text replaced.
    static void Patch(const std::filesystem::path& file, std::size_t record, std::size_t at, const std::string& text) {
        std::string bytes = Bytes(file);
        // Record 0 is the model text, so parameter n of the first group is record n: record 9 at
        // offset 112 is the value of PA09. The replacement must be as long as the field, padded
        // with spaces, or it leaves old characters behind or runs into the next field.
        bytes.replace(record * kCopyRecordLength + at, text.size(), text);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the window reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::unique_ptr<ParaCopy_frm> window;
    std::vector<std::string> paths;
    std::vector<std::string> dialogs;
    // Called on every pass of the event hook, so a callback that should act once needs its own
    // guard.
    std::function<void()> duringTransfer;
};

TEST_F(ParaCopyWindowTest, OfflineEveryActivationSaysSoAndOnlyCloseWorks) {
    app::IsOnline = false;
    for (int i = 0; i < 4; ++i) Answer(app::kButtonOk);
    ParaCopy_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(w.Label4->Caption(), "----");
    EXPECT_EQ(w.Text2->Text(), "----");
    for (forms::Control* c : std::initializer_list<forms::Control*>{w.Command1[0].get(), w.Command1[1].get(),
                                                                    w.Command2.get(), w.Check1.get(), w.Text2.get()})
        EXPECT_FALSE(c->Enabled()) << c->QualifiedName();
    EXPECT_TRUE(w.Command3->Enabled());
    app::IsOnline = true;  // the link coming back changes nothing while the window is open
    // Showing another child form takes the activation away, so that w.Activate() below is a new
    // activation and not a repeat on the active form.
    forms::Form other("other_frm", forms::FormKind::MdiChild);
    other.Show();
    app::IsOnline = false;
    w.Activate();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221", "0221"}));
    EXPECT_FALSE(w.Command1[1]->Enabled());
    Click(*w.Command3);
    EXPECT_FALSE(w.IsLoaded());
    other.Unload();
}

// Read and save, change the amplifier, write back after "0229" Yes with the backup's dialog
// cancelled: the loaded values are written and the amplifier holds the first set again.
TEST_F(ParaCopyWindowTest, ReadSaveThenWriteBackAfterACancelledBackup) {
    // 70000 is above 65535, so this round trip also covers a value that does not fit in 16 bits.
    ASSERT_EQ(control->PokeParameter(0, 6, u"70000"), S_OK);
    ParaCopy_frm& w = Open();
    EXPECT_FALSE(w.Command2->Enabled());
    const std::filesystem::path file = tempDir / "first.prc";
    ReadAndSave(w, file);
    EXPECT_EQ(dialogs.back(), "*.prc|*.prc prc prc " + app::ProjectFolder);
    EXPECT_EQ(w.Label4->Caption(), file.string());
    EXPECT_TRUE(w.Command2->Enabled());
    EXPECT_TRUE(FileLoaded);
    EXPECT_FALSE(AreaOpen());
    EXPECT_TRUE(Shown().empty());

    ASSERT_EQ(control->PokeParameter(0, 6, u"5"), S_OK);
    ASSERT_EQ(control->PokeParameter(2, 7, u"100.00"), S_OK);
    // Forgets the messages so far, so that Shown() below lists only those of the write.
    ui.Clear();
    Answer(app::kButtonYes);  // "0229": back up first
    paths = {""};             // the backup's dialog cancelled
    Answer(app::kButtonOk);   // "0230"
    Answer(app::kButtonOk);   // "0231"
    Log();
    Click(*w.Command2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0229", "0230", "0231"}));
    EXPECT_NE(ui.Requests().back().text.find("Option text:     "), std::string::npos);
    EXPECT_EQ(Amplifier("0", "6"), "70000");
    EXPECT_EQ(Amplifier("2", "7"), "1000.00");
    EXPECT_NE(Log().find("Generic_CommandData(\"84\""), std::string::npos);
    EXPECT_FALSE(AreaOpen());
    EXPECT_TRUE(w.Command2->Enabled());
    EXPECT_TRUE(w.Command1[0]->Enabled());
    EXPECT_FALSE(BackupMode);
}

// A negative value of a 16-bit parameter (PF21 -1, answered in the amplifier's 16-bit word) is
// saved as -1 and written back without the write check refusing it.
TEST_F(ParaCopyWindowTest, ANegative16BitValueIsSavedAndWrittenBack) {
    ASSERT_EQ(control->PokeParameter(5, 21, u"-1"), S_OK);
    ParaCopy_frm& w = Open();
    const std::filesystem::path file = tempDir / "signed.prc";
    ReadAndSave(w, file);
    const std::string saved = Bytes(file);
    // The two trailing spaces tie the search to the padded symbol at the start of a record. The
    // value field is then 112 characters further on, ten wide: "-1" and eight spaces.
    const std::size_t pf21 = saved.find("PF21  ");
    ASSERT_NE(pf21, std::string::npos);
    EXPECT_EQ(saved.substr(pf21 + 112, 10), "-1        ");
    EXPECT_TRUE(Shown().empty());

    // The amplifier gets a different value first, so finding -1 there afterwards proves that it
    // came from the file.
    ASSERT_EQ(control->PokeParameter(5, 21, u"100"), S_OK);
    ui.Clear();
    Answer(app::kButtonYes);  // "0229": back up first
    paths = {""};             // the backup's dialog cancelled
    Answer(app::kButtonOk);   // "0230"
    Answer(app::kButtonOk);   // "0231"
    Click(*w.Command2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0229", "0230", "0231"}));
    EXPECT_EQ(Amplifier("5", "21"), "-1");
    EXPECT_FALSE(AreaOpen());
}

// A backup that is saved keeps the loaded values: the write still writes the file's set.
TEST_F(ParaCopyWindowTest, ABackupSavesTheAmplifiersSetAndTheLoadedFileIsWritten) {
    ParaCopy_frm& w = Open();
    const std::filesystem::path file = tempDir / "first.prc", backup = tempDir / "backup.prc";
    ReadAndSave(w, file);
    ASSERT_EQ(control->PokeParameter(0, 6, u"5"), S_OK);
    ui.Clear();
    Answer(app::kButtonYes);
    paths = {backup.string()};
    Answer(app::kButtonOk);
    Answer(app::kButtonOk);
    Click(*w.Command2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0229", "0230", "0231"}));
    // The file was saved before the change to 5, so 1 here shows that the backup's read did not
    // replace the loaded values.
    EXPECT_EQ(Amplifier("0", "6"), "1");
    EXPECT_EQ(w.Label4->Caption(), file.string());
    // Record 6 is PA06 because the model text takes record 0. The backup holds 5, the value in the
    // amplifier just before the write.
    EXPECT_EQ(Bytes(backup).substr(kCopyRecordLength * 6 + 112, 10), "5         ");
}

// The model text of the file decides: "##" after the second "-" matches any two characters, any
// other text is refused before a parameter command is sent, and so is a value outside its range.
TEST_F(ParaCopyWindowTest, TheWriteChecksTheModelTextAndEveryValueBeforeSendingAnything) {
    ParaCopy_frm& w = Open();
    const std::filesystem::path file = tempDir / "set.prc";
    ReadAndSave(w, file);
    struct Case {
        const char* what;
        std::size_t record, at;
        const char* patch;
        std::vector<std::string> shown;
        bool written;
    };
    const Case cases[] = {
        {"wildcard", 0, 0, "VX-RJ-##A", {"0229", "0230", "0231"}, true},
        {"foreign model", 0, 0, "VX-RK-20B", {"0229", "0230", "0228"}, false},
        {"out of range", 9, 112, "5000      ", {"0229", "0230", "0029"}, false},  // PA09: 1-32
        {"not a number", 9, 112, "12a       ", {"0229", "0230", "0029"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved afresh for each case so that one case's patch does not carry over into the next.
        ReadAndSave(w, file);
        Patch(file, c.record, c.at, c.patch);
        paths = {file.string()};
        Click(*w.Command1[0]);
        ASSERT_TRUE(w.Command2->Enabled());
        ui.Clear();
        // No declines the backup, so no dialog opens and `paths` needs no further entry.
        Answer(app::kButtonNo);
        Answer(app::kButtonOk);
        Answer(app::kButtonOk);
        Log();
        Click(*w.Command2);
        EXPECT_EQ(Shown(), c.shown);
        const std::string log = Log();
        // A refused set must leave no parameter command at all in the log, not merely stop at the
        // bad value.
        EXPECT_EQ(log.find("Generic_CommandData(\"84\"") != std::string::npos, c.written);
        EXPECT_EQ(log.find("Generic_CommandData(\"85\", \"01\"") != std::string::npos, c.written);
        if (c.shown.back() == "0029") {
            EXPECT_NE(ui.Requests().back().text.find("PA09"), std::string::npos);
        }
    }
    // The maintenance switch lets the out-of-range value reach the amplifier, which refuses it.
    ReadAndSave(w, file);
    Patch(file, 9, 112, "5000      ");
    paths = {file.string()};
    Click(*w.Command1[0]);
    // Set only around this one write and cleared right after the click, before the ASSERT that
    // could end the test and leave the global on for later ones.
    app::RangeCheckOff = true;
    ui.Clear();
    Answer(app::kButtonNo);
    Answer(app::kButtonOk);
    for (int i = 0; i < 4; ++i) Answer(app::kButtonOk);
    Log();
    Click(*w.Command2);
    app::RangeCheckOff = false;
    ASSERT_GE(Shown().size(), 3u);
    EXPECT_NE(Shown().back(), "0231");  // the refusal is reported, the write not called finished
    // The value goes out in hexadecimal: 5000 is 0x1388, sent as D0001388 for parameter 9. Finding
    // it shows that the window did not stop the value itself.
    EXPECT_NE(Log().find("Generic_CommandData(\"84\", \"9\", 8, \"D0001388\", 0)"), std::string::npos);
    EXPECT_FALSE(AreaOpen());
}

TEST_F(ParaCopyWindowTest, AFailedReadSavesNothingAndTheFileThereStays) {
    ParaCopy_frm& w = Open();
    const std::filesystem::path file = tempDir / "kept.prc";
    // The chosen file already exists, so the test can tell whether it is touched before the read
    // has succeeded.
    std::ofstream(file, std::ios::binary) << "previous contents";
    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"a failing call", [&] { ASSERT_EQ(control->FailCommand(u"Generic_CommandData", E_FAIL, 30, 1), S_OK); }},
        {"a group of 70", [&] { ASSERT_EQ(control->SetGroupSize(1, 70), S_OK); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside the lambda leaves only the lambda, so a fault that could not be set up
        // is reported but the case still runs.
        c.fault();
        ui.Clear();
        for (int i = 0; i < 4; ++i) Answer(app::kButtonOk);
        paths = {file.string()};
        Click(*w.Command1[1]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_EQ(Bytes(file), "previous contents");
        EXPECT_FALSE(AreaOpen());
        EXPECT_FALSE(w.Command2->Enabled());
        EXPECT_TRUE(w.Command1[1]->Enabled());
        // Undoes the resized group before the next read. It runs after the failing-call case too.
        ASSERT_EQ(control->SetGroupSize(1, -1), S_OK);
    }
}

TEST_F(ParaCopyWindowTest, ADamagedFileLeavesNothingToWrite) {
    ParaCopy_frm& w = Open();
    const std::filesystem::path good = tempDir / "good.prc", cut = tempDir / "cut.prc";
    ReadAndSave(w, good);
    // Keeps the model record, two whole parameter records and 50 bytes of the third, so the file
    // breaks off inside a record.
    std::ofstream(cut, std::ios::binary) << Bytes(good).substr(0, 3 * kCopyRecordLength + 50);
    paths = {cut.string()};
    ui.Clear();
    Answer(app::kButtonOk);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(w.Command2->Enabled());
    EXPECT_FALSE(FileLoaded);
    // The first parameter's record was whole in the cut file and had also been loaded from the
    // good one. It is blank all the same, so neither a partial set nor the earlier one remains.
    EXPECT_EQ(text::Trim(CopyParamTable[0][1].Value), "");
    // A file that is not there: "0131", nothing loaded, the path shown stays.
    paths = {(tempDir / "missing.prc").string()};
    ui.Clear();
    Answer(app::kButtonOk);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0131"});
    // The caption still names the damaged file, which was the last one opened even though its
    // contents were rejected.
    EXPECT_EQ(w.Label4->Caption(), cut.string());
    EXPECT_TRUE(RunClosedWindow);
}

TEST_F(ParaCopyWindowTest, TheOptionTextIsCheckedAndAFileHoldingOneShowsIt) {
    ASSERT_EQ(PrmFileRead(), -1);
    ParaCopy_frm& w = Open();
    const std::filesystem::path file = tempDir / "set.prc";
    ReadAndSave(w, file);
    EXPECT_EQ(w.Check1->Value(), 0);  // type 20's index 8 is empty: no option characters
    Click(*w.Check1);
    ASSERT_EQ(w.Check1->Value(), 1);
    ASSERT_TRUE(w.Text2->Enabled());
    ASSERT_TRUE(w.Text2->Widget()->hasFocus());
    struct Case {
        const char* typed;
        bool valid;
    };
    // Hexadecimal digits in either case, "-" and spaces pass, while "G" and "x" are refused.
    // Return triggers the check, and the write button follows its result.
    for (const Case& c : {Case{"G", false}, Case{"A- 1", true}, Case{"ab", true}, Case{"x1", false}}) {
        SCOPED_TRACE(c.typed);
        w.Text2->SetText("");
        ui.Clear();
        Answer(app::kButtonOk);
        QTest::keyClicks(w.Text2->Widget(), c.typed);
        QTest::keyClick(w.Text2->Widget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(Shown(), c.valid ? std::vector<std::string>{} : std::vector<std::string>{"0234"});
        EXPECT_EQ(w.Command2->Enabled(), c.valid);
    }
    // A file whose index 8 holds an option text ticks the box and shows it: a model of nine
    // groups of one parameter each, the option text's group with two.
    Click(*w.Check1);
    ASSERT_EQ(w.Check1->Value(), 0);
    // Box and text are emptied first, so what they show after the load can only come from the
    // file.
    w.Text2->SetText("");
    const char* names[9] = {"PA", "PB", "PC", "PD", "PE", "PF", "PG", "PH", "PI"};
    // The model record is 9 + 11 + 102 characters plus CR LF, 124 bytes, the same as a parameter
    // record. The NULs need the counted constructor, as a string literal would end at the first
    // one.
    std::string groups, def, copy = std::string("VX-RJ-40A") + std::string(11, ' ') + std::string(102, '\0') + "\r\n";
    for (int g = 0; g < 9; ++g) {
        // One group per record: index, symbol with number, then the parameter count, as in "0  PA1
        // 1", padded to 38 characters before CR LF.
        std::string record = std::to_string(g) + "  " + names[g] + std::to_string(g + 1) + "   " + (g == 8 ? "2" : "1");
        record.resize(38, ' ');
        groups += record + "\r\n";
        for (int p = 1; p <= (g == 8 ? 2 : 1); ++p) {
            std::string r = std::string(names[g]) + "0" + std::to_string(p);
            r.resize(91, ' ');
            // After 91 characters come the range in 21 and the initial value in 10. The first 112
            // characters are thus the definition without its initial value, and the copy file puts
            // the stored value in that place.
            r += text::Left(std::string("0000-FFFFh") + std::string(21, ' '), 21) + "0000h     ";
            def += r + "\r\n";
            // Each value holds two character codes: 2D31 is "-1" and 4142 is "AB". The second
            // parameter's pair is shown first, which gives "AB-1".
            const char* value = g != 8 ? "0000      " : p == 1 ? "2D31      " : "4142      ";
            copy += r.substr(0, 112) + value + "\r\n";
        }
    }
    std::ofstream(dataDir / "ninegroups.dat", std::ios::binary) << groups;
    std::ofstream(dataDir / "ninedef.dat", std::ios::binary) << def;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << copy;
    // The names are changed while the window is open, so the load has to pick up the new group and
    // definition files at the click.
    app::ParamGroupFile = "ninegroups.dat";
    app::ParamDefFile = "ninedef.dat";
    app::ParamBlockTable[0].BlockCode = "ABCD";
    app::ParamBlockTable[0].GroupCountInBlock = "9";
    paths = {file.string()};
    ui.Clear();
    Click(*w.Command1[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.Check1->Value(), 1);
    EXPECT_EQ(w.Text2->Text(), "AB-1");
    EXPECT_TRUE(w.Command2->Enabled());
}

TEST_F(ParaCopyWindowTest, TheCloseBoxIsRefusedWhileAReadRuns) {
    ParaCopy_frm& w = Open();
    bool tried = false;
    duringTransfer = [&] {
        if (tried) return;
        // Set before the event is sent, because handling the close may pump events and enter this
        // callback again.
        tried = true;
        ui.Clear();
        Answer(app::kButtonOk);
        QCloseEvent close;
        // sendEvent delivers at once, so the close is handled while the read is still on the
        // stack. A posted event could arrive after it had finished.
        QApplication::sendEvent(w.Window(), &close);
    };
    ReadAndSave(w, tempDir / "set.prc");
    EXPECT_TRUE(tried);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9602"});
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_TRUE(w.Command2->Enabled());
}

TEST_F(ParaCopyWindowTest, AMissingDefinitionFileClosesTheWindowWithoutAMessage) {
    ParaCopy_frm& w = Open();
    // Removed after the window has opened, so it is the read that meets the missing file.
    std::filesystem::remove(dataDir / "PrmDef20.dat");
    ui.Clear();
    const std::filesystem::path file = tempDir / "set.prc";
    paths = {file.string()};
    Click(*w.Command1[1]);
    // Unloading closes the form but does not destroy it. The fixture still owns the object, so it
    // can be queried here.
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(RunClosedWindow);
}

}  // namespace
}  // namespace twr::params
