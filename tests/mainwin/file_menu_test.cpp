// The File menu against the simulated amplifier and the generated type-20 data: the window
// classification, Save file and Open file of the parameter window with its caption, printing
// the parameter list, Close project and Exit.
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/window_files.h"
#include "mainwin/file_menu.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "params/series_tables.h"
#include "params/sim_files.h"
#include "platform/forms/controls.h"
#include "platform/forms/line_printer.h"
#include "platform/forms/paged_line_printer.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/file_dialogs.h"
#include "project/project_state.h"
#include "project/wiring.h"
#include "simulation/gui/msimu_frm.h"
#include "simulation/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "support/recording_printer.h"
#include "testrun/program_compiler.h"
#include "testrun/program_files.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

// Item numbers of the File menu, which is menu 1 of the main window. The same number is handed to
// submenu1_Click to run an item and to SubMenu(1, n) to look at its enabled state.
constexpr int kOpenFile = 6, kSaveFile = 7, kPrint = 10, kCloseProject = 2, kExit = 12;

// A stand-in feature window; it can refuse to close.
class StandIn final : public forms::Form {
public:
    // The caller chooses the form name, so one class can stand for an ordinary feature window, for
    // one that refuses, or for one of the names that Close project spares.
    StandIn(const std::string& name, bool refuse) : Form(name, forms::FormKind::MdiChild), refuse_(refuse) {}

protected:
    // A nonzero cancel keeps the form loaded. The Close project test counts on this to show that
    // one refusal does not stop the other windows from closing.
    void Form_QueryUnload(int& cancel, int) override {
        if (refuse_) cancel = 1;
    }

private:
    bool refuse_;
};

// The scripted Ui whose print dialog fails with a printer error.
class FailingPrintDialog final : public forms::Ui {
public:
    // Holds only a reference, so the wrapped Ui must outlive this object. Everything except
    // PrintDialog is forwarded, so scripted answers are still used up and requests still recorded
    // in the fixture's ui while this one is installed.
    explicit FailingPrintDialog(forms::Ui& inner) : inner_(inner) {}
    int MsgBox(const std::string& text, int style, const std::string& title) override {
        return inner_.MsgBox(text, style, title);
    }
    std::optional<std::string> OpenFileDialog(const forms::FileDialogRequest& r) override {
        return inner_.OpenFileDialog(r);
    }
    std::optional<std::string> SaveFileDialog(const forms::FileDialogRequest& r) override {
        return inner_.SaveFileDialog(r);
    }
    std::optional<std::string> FolderDialog(const std::string& t, const std::string& f) override {
        return inner_.FolderDialog(t, f);
    }
    // Throws where a cancel would return an empty optional, so the caller meets a runtime error
    // and not a user's refusal. The print test expects message "0284" for it.
    std::optional<forms::PrinterSettings> PrintDialog(const forms::PrinterSettings&, int) override {
        throw vb::VbError(484, "Problem getting printer information");
    }
    std::optional<std::string> InputBox(const std::string& p, const std::string& t, const std::string& d) override {
        return inner_.InputBox(p, t, d);
    }

private:
    forms::Ui& inner_;
};

// Gives each test a freshly reset program with the type-20 parameter model loaded and a recording
// printer installed. Tests call Open first, then ParamWindow or Activate, because a feature window
// can only be made active inside the main window's MDI area.
class FileMenuTest : public test::CommFixture {
protected:
    // The program's state is global, so it is all reset before anything is wired or loaded;
    // otherwise values left by an earlier test would leak in. The wiring then comes before the
    // parameter data and before any window is opened.
    void SetUp() override {
        CommFixture::SetUp();
        ui.Clear();
        forms::ResetForms();
        ResetMainState();
        ResetMenuModel();
        ResetFileMenu();
        project::ResetProjectState();
        app::ResetWindowFileOperations();
        kinemath::test::Reset();
        app::ResetModelTables();
        app::ResetParamTableState();
        params::ResetParamTables();
        params::ResetParamDefinitions();
        params::ResetSimFiles();
        app::HostDataBlockCount = 1;
        app::LanguageCode = "US";
        app::WorkFolder = logDir.string() + "/";
        app::AmplifierType = 20;
        // The loaders report success as -1, the value of True in Visual Basic. A fatal failure
        // here makes googletest skip the test body but still run TearDown.
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        // The folders the main window needs wired, in layer order.
        project::Wire();
        tuning::Wire();
        simulation::Wire();
        Wire();
        params::RegisterWindows();
        BuildMenuIndex();
        // The factory captures this fixture and passes its print record to each printer it makes,
        // so it must not stay installed after the fixture is gone. The factory it replaces is kept
        // for TearDown to put back.
        previousPrinter =
            forms::SetLinePrinterFactory([this] { return std::make_unique<test::RecordingPrinter>(printed); });
        // The type-20 model with its initial values.
        app::ReadParameterIndex(1);
        app::DefaultBlockSetting = "000B";
        ASSERT_EQ(params::LoadParamDefaults(), -1);
        // Set by hand because the defaults were loaded directly and not through a window.
        // DisableIndexedMenus reads this flag to decide on the parameter file items.
        app::ParamDataLoaded = true;
        params::TableModelName = "MODEL-20";
        app::ProjectFolder = tempDir.string();
    }
    void TearDown() override {
        ui.Clear();
        // Spare OK answers for messages that may come up while ResetForms takes the windows down.
        // The Clear before them drops answers a test left unused, which would otherwise be taken
        // first.
        for (int i = 0; i < 6; ++i) ui.PushButton(1);
        forms::ResetForms();
        // Put back only after the forms are gone, and also after tests that installed the paged
        // printer, so the next test starts from the factory that was there before SetUp.
        forms::SetLinePrinterFactory(previousPrinter);
        ResetMainState();
        ResetFileMenu();
        app::ResetWindowFileOperations();
        params::ResetSimFiles();
        kinemath::test::Reset();
        CommFixture::TearDown();
    }

    // The main window is obtained by reference and not owned by the test; ResetForms in TearDown
    // disposes of its state.
    mdimain_frm& Open() {
        mdimain_frm& w = MainWindow();
        w.Show();
        return w;
    }
    // Shows a feature window and makes it the active child.
    forms::Form& Activate(mdimain_frm& main, const std::string& name) {
        forms::Form* window = forms::FormInstance(name);
        EXPECT_NE(window, nullptr) << name;
        window->Show();
        // Activation is asked of the MDI area explicitly, matching the child by object name, so
        // the result does not hang on which window Show happens to bring forward. The check after
        // the loop proves that the main window sees the same child as active, which is what the
        // File menu goes by.
        for (QMdiSubWindow* sub : main.MdiClient()->subWindowList()) {
            if (sub->widget() && sub->widget()->objectName().toStdString() == name)
                main.MdiClient()->setActiveSubWindow(sub);
        }
        EXPECT_EQ(main.ActiveChildName(), name);
        return *window;
    }
    // Opens the parameter window and leaves the script empty. The second Clear matters: tests
    // count requests and read the first one, so neither the opening notices nor unused answers may
    // remain. The cast to a reference throws if the name gives a form of another class.
    params::paramet_frm& ParamWindow(mdimain_frm& main) {
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);  // the window's first notices
        auto& w = dynamic_cast<params::paramet_frm&>(Activate(main, "paramet_frm"));
        ui.Clear();
        return w;
    }
    // The first index is the parameter number and the second its group: 1 for PA here, 2 for PB in
    // the simulator test. Stored values are padded with blanks, so they are trimmed before
    // comparing.
    static std::string Pa09() { return text::Trim(app::ParamTable[9][1].Value); }

    test::QtApp qt;
    // Shared by all recording printers of one test, so its document count adds up over several
    // print clicks.
    test::PrintRecord printed;
    forms::LinePrinterFactory previousPrinter;
};

TEST_F(FileMenuTest, ClassificationOfTheActiveWindow) {
    struct Case {
        std::string window;
        std::int16_t type;
        int item;
        std::int16_t kind;
        std::string filter;
        std::array<std::string, 2> extensions;
    };
    // The window name, the amplifier type and the menu item together decide the result. The
    // parameter window offers prm for type 20 but pri and all files for type 12; graph2_frm offers
    // csv only when saving. Its save filter lists all eight upper and lower case spellings of each
    // three-letter extension.
    const Case cases[] = {
        {"paramet_frm", 20, kOpenFile, 2, "*.prm|*.prm", {"prm", ""}},
        {"paramet_frm", 12, kOpenFile, 2, "*.pri|*.pri|All File|*.*", {"pri", ""}},
        {"graph2_frm", 20, kOpenFile, 11, "*.gpf|*.gpf", {"gpf", ""}},
        {"graph2_frm",
         20,
         kSaveFile,
         11,
         "*.gpf|*.gpf;*.GPF;*.GPf;*.GpF;*.Gpf;*.gPF;*.gPf;*.gpF|*.csv|*.csv;*.CSV;*.CSv;*.CsV;*.Csv;*.cSV;*.cSv;*.csV",
         {"gpf", "csv"}},
        {"PointDt_frm", 25, kOpenFile, 17, "*.ptbn|*.ptbn|*.csv|*.csv", {"ptbn", "csv"}},
        {"prgedit2_frm", 20, kSaveFile, 18, "*.pgfn|*.pgfn", {"pgfn", ""}},
        {"msimu_frm", 20, kOpenFile, 12, "*.prm|*.prm", {"prm", ""}},
        {"DidoDevSet_frm", 20, kOpenFile, 16, "*.prd|*.prd", {"prd", ""}},
        {"", 20, kOpenFile, 0, "unchanged", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window + " " + std::to_string(c.item));
        app::AmplifierType = c.type;
        // A marker that no real case yields. The last row, with no window active, must leave it in
        // place, which shows that the filter is not touched when the kind is 0.
        DialogFilter = "unchanged";
        project::DialogExtensionList = {};
        ClassifyActiveWindow(c.window, c.item);
        EXPECT_EQ(WindowKind, c.kind);
        EXPECT_EQ(DialogFilter, c.filter);
        EXPECT_EQ(project::DialogExtensionList, c.extensions);
    }
}

// Follows one parameter file through save, change and reopen, then tries three files that must not
// be loaded. Later steps rely on the file, the caption and the table value left by earlier ones.
TEST_F(FileMenuTest, SaveChangeOpenGivesTheSavedValuesAndThePathInTheCaption) {
    mdimain_frm& main = Open();
    params::paramet_frm& window = ParamWindow(main);
    const std::string title = text::Trim(window.Caption());
    const std::string path = (tempDir / "saved values.prm").string();

    // Save file: the dialog offers parameter files; the file is written and named in the caption.
    ui.PushPath(path);
    main.submenu1_Click(kSaveFile);
    ASSERT_TRUE(std::filesystem::exists(path)) << test::ShownMessages(ui, dataDir).size();
    EXPECT_EQ(ui.Requests().at(0).file.filter, "*.prm|*.prm");
    EXPECT_EQ(window.Caption(), title + "   " + path);
    // The extension list is only needed while the dialog runs and must be empty again when the
    // click ends, so that it cannot affect a later dialog.
    EXPECT_EQ(project::DialogExtensionList, (std::array<std::string, 2>{"", ""}));

    // A changed value comes back with Open file; the caption keeps one title part.
    const std::string saved = Pa09();
    app::ParamTable[9][1].Value = "33        ";
    // The second round opens the file while the caption already carries a path. If the path were
    // simply appended, the caption would grow with each opening; one round alone would not show
    // that.
    for (int round = 0; round < 2; ++round) {
        ui.Clear();
        ui.PushPath(path);
        main.submenu1_Click(kOpenFile);
        EXPECT_TRUE(ui.Requests().size() == 1) << Shown().size();
        EXPECT_EQ(Pa09(), saved);
        EXPECT_EQ(window.Caption().substr(0, title.size() + 1), title + " ");
        EXPECT_EQ(window.Caption().substr(window.Caption().size() - path.size()), path);
        // Searching from position 1 skips the title at the start, so any hit would be a second
        // copy of it.
        EXPECT_EQ(window.Caption().find(title, 1), std::string::npos);
    }
    // The label is 24 characters wide: "MODEL-20" has 8, so 16 blanks follow it.
    EXPECT_EQ(window.Label16[1]->Caption(), text::Trim(params::TableModelName) + std::string(24 - 8, ' '));
    EXPECT_TRUE(main.SubMenu(1, kPrint)->Enabled());  // window state 1

    // A file of another model is refused and changes nothing, caption included.
    const std::string caption = window.Caption();
    // The temporary stream lives until the end of the full expression, long enough for the string
    // to be read from it. Binary mode keeps the line ends as they were written.
    std::string other =
        std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(path, std::ios::binary)), {});
    // The file begins with the amplifier type, so changing only these two characters turns a valid
    // type-20 file into one for type 21, with everything else still correct.
    other.replace(0, 2, "21");
    const std::string otherPath = (tempDir / "other.prm").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the click reads it.
    std::ofstream(otherPath, std::ios::binary) << other;
    // A new value set just before the attempt: if it is still 34 afterwards, the refused file has
    // written nothing to the table.
    app::ParamTable[9][1].Value = "34        ";
    ui.Clear();
    ui.PushPath(otherPath);
    ui.PushButton(1);
    main.submenu1_Click(kOpenFile);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0235"});
    EXPECT_EQ(Pa09(), "34");
    EXPECT_EQ(window.Caption(), caption);

    // A file of another extension is refused by the dialog; a vanished file gets "0131".
    ui.Clear();
    ui.PushPath((tempDir / "values.txt").string());
    main.submenu1_Click(kOpenFile);
    EXPECT_EQ(Pa09(), "34");
    EXPECT_EQ(app::SelectedFilePath, "");
    ui.Clear();
    // The extension is right but the file was never created, so the path gets past the extension
    // check and fails on existence. The queued OK answers the message.
    ui.PushPath((tempDir / "gone.prm").string());
    ui.PushButton(1);
    main.submenu1_Click(kOpenFile);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0131"});
}

TEST_F(FileMenuTest, OpenFileWithoutAFeatureWindowAcceptsNoFile) {
    mdimain_frm& main = Open();
    const std::string path = (tempDir / "a.prm").string();
    // The file really exists with a parameter extension, so its refusal cannot be put down to a
    // missing file. With no active child the window kind is 0 and the extension list offers
    // nothing to match.
    std::ofstream(path) << "x";
    ui.PushPath(path);
    main.submenu1_Click(kOpenFile);
    EXPECT_EQ(WindowKind, 0);
    EXPECT_EQ(app::SelectedFilePath, "");
    EXPECT_EQ(ui.Requests().size(), 1u);  // the dialog only
}

// Goes through the three outcomes of the printer dialog: cancelled, failed and accepted. The
// document count must stay 0 through the first two.
TEST_F(FileMenuTest, PrintAndItsPreparation) {
    mdimain_frm& main = Open();
    ParamWindow(main);
    // Cancelled at the printer dialog: nothing printed, nothing said.
    ui.PushCancel();
    main.submenu1_Click(kPrint);
    EXPECT_EQ(printed.documents, 0);
    EXPECT_EQ(ui.Requests().size(), 1u);
    // A preparation that fails with a printer error ends the click after its message.
    ui.Clear();
    ui.PushButton(1);
    {
        // Declared before the scope, so it is destroyed after it: the scripted ui is back in place
        // before the failing one goes away. The OK queued above still answers the error message,
        // because MsgBox is forwarded.
        FailingPrintDialog failing(ui);
        forms::ScopedUi scope(failing);
        main.submenu1_Click(kPrint);
    }
    EXPECT_EQ(printed.documents, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0284"});
    // File > Print and the toolbar's print key print the list.
    ui.Clear();
    ui.PushPrinter(forms::PrinterSettings{});
    main.submenu1_Click(kPrint);
    EXPECT_EQ(printed.documents, 1);
    ui.Clear();
    ui.PushPrinter(forms::PrinterSettings{});
    main.ToolBarSelect("Print");
    // The count runs on from the menu click, so 2 means that the toolbar key printed exactly one
    // more list.
    EXPECT_EQ(printed.documents, 2);
}

TEST_F(FileMenuTest, PrintToAPdfFile) {
    // Replaces the fixture's recording factory, so the list goes through the real page layout and
    // the record stays untouched. TearDown puts the earlier factory back.
    forms::InstallPagedLinePrinter();
    mdimain_frm& main = Open();
    ParamWindow(main);
    forms::PrinterSettings pdf;
    pdf.outputFile = (tempDir / "list.pdf").string();
    ui.PushPrinter(pdf);
    main.submenu1_Click(kPrint);
    EXPECT_TRUE(ui.Requests().size() == 1) << Shown().size();
    ASSERT_TRUE(std::filesystem::exists(pdf.outputFile));
    std::ifstream in(pdf.outputFile, std::ios::binary);
    // A PDF file starts with the signature "%PDF-", so five bytes are enough to tell it from an
    // empty or plain text file.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

// With another window of the desktop active (a menu, a dialog, another program in front), the
// File menu still works on the child that was active last.
TEST_F(FileMenuTest, PrintGoesToTheLastActiveChildWhileAnotherWindowIsActive) {
    forms::InstallPagedLinePrinter();
    mdimain_frm& main = Open();
    ParamWindow(main);
    QWidget other;
    other.show();
    other.activateWindow();
    // The change of active window reaches Qt through events, so they are processed first. The
    // assertion that follows makes sure the situation under test has really been set up.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    EXPECT_EQ(main.ActiveChildName(), "paramet_frm");
    forms::PrinterSettings pdf;
    pdf.outputFile = (tempDir / "list.pdf").string();
    ui.PushPrinter(pdf);
    main.submenu1_Click(kPrint);
    EXPECT_EQ(WindowKind, 2);
    EXPECT_TRUE(std::filesystem::exists(pdf.outputFile));
}

TEST_F(FileMenuTest, LongListsContinueOnTheNextPage) {
    forms::PagedLinePrinter printer(forms::PrinterSettings{});
    printer.SetFontSize(10);
    const int height = printer.TextHeight();
    ASSERT_GT(height, 0);
    const int perPage = printer.PrintableHeight() / height;
    ASSERT_GT(perPage, 20);
    // Two full pages and 10 lines more. With 60 lines to a page that is 130 lines, split 60, 60
    // and 10. The check above for more than 20 lines a page guarantees that the remainder fits on
    // the third page.
    const int count = 2 * perPage + 10;
    for (int i = 0; i < count; ++i) {
        printer.SetCurrentX(350);
        // False leaves the line open and true ends it, so the two calls make two pieces on one
        // line. A full page therefore holds twice as many pieces as lines, and the last page holds
        // 20.
        printer.Print("line " + std::to_string(i), false);
        printer.SetCurrentX(1050);
        printer.Print("x", true);
    }
    const auto pages = printer.Pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].pieces.size(), 2u * static_cast<std::size_t>(perPage));
    // Lines are numbered from 0, so the first page ends with line perPage - 1 and the second
    // begins with line perPage.
    EXPECT_EQ(pages[1].pieces.front().text, "line " + std::to_string(perPage));
    EXPECT_EQ(pages[1].pieces.front().yTwips, 0);
    // Pieces 0 and 1 share the first line of the page, so piece 2 is the first one that lies a
    // text height lower.
    EXPECT_EQ(pages[1].pieces[2].yTwips, height);
    EXPECT_EQ(pages[2].pieces.back().text, "x");
    EXPECT_EQ(pages[2].pieces.size(), 20u);
    // A piece printed without a position follows the one before on the same line.
    EXPECT_EQ(pages[0].pieces[1].xTwips, 1050);
    // The last line of the loop was ended, so these two start a new one. Neither has a position
    // set, and the second gets the marker kFollows in place of a coordinate.
    printer.Print("a", false);
    printer.Print("b", true);
    EXPECT_EQ(printer.Pages().back().pieces.back().xTwips, forms::PagedLinePrinter::kFollows);

    // A page asked for starts at its top; lines and boxes stay on the page they were drawn on.
    forms::PagedLinePrinter paged(forms::PrinterSettings{});
    paged.SetFontSize(10);
    paged.Print("one", false);
    EXPECT_EQ(paged.CurrentY(), 0);  // the line is still open
    paged.DrawLine(450, 100, 9000, 100, 5);
    paged.NewPage();
    EXPECT_EQ(paged.CurrentY(), 0);
    paged.SetCurrentY(600);
    paged.Print("two", true);
    // Ending the line moves down by one text height from the position that was set, not from the
    // top of the page.
    EXPECT_EQ(paged.CurrentY(), 600 + height);
    paged.DrawBox(450, 600, 9000, 2000, 2);
    paged.NewPage();  // nothing follows: no empty last page
    const auto asked = paged.Pages();
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_EQ(asked[0].strokes.size(), 1u);
    EXPECT_FALSE(asked[0].strokes[0].box);
    EXPECT_EQ(asked[0].strokes[0].width, 5);
    ASSERT_EQ(asked[1].pieces.size(), 1u);
    EXPECT_EQ(asked[1].pieces[0].yTwips, 600);
    ASSERT_EQ(asked[1].strokes.size(), 1u);
    EXPECT_TRUE(asked[1].strokes[0].box);
    // The frames are 9000 twips wide, 6.25 inches at 1440 twips to the inch, and have to fit
    // between the margins.
    EXPECT_GT(paged.PrintableWidth(), 9000);
}

// The positioning programs' printout on paper: a page of 60 program lines fits the page with its
// head and frame, so only the printout's own page breaks make pages.
TEST_F(FileMenuTest, TheProgramPrintoutKeepsItsPagesOnPaper) {
    forms::InstallPagedLinePrinter();
    const forms::PrinterSettings before = forms::CurrentPrinter();
    forms::CurrentPrinter().outputFile = (tempDir / "programs.pdf").string();
    // Counts page objects in the PDF text. The character after "/Page" must not be an s, because
    // the page tree node "/Type /Pages" would otherwise be counted as one page more.
    auto pdfPages = [&] {
        std::ifstream in(forms::CurrentPrinter().outputFile, std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::regex page("/Type\\s*/Page[^s]");
        return std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    };
    // Fills one program of the global table with numbered lines, each ended by a carriage return
    // and line feed, so that the printout sees exactly the given number of lines.
    auto program = [](int p, int lines) {
        std::string text;
        for (int k = 1; k <= lines; ++k) text += "MOV(" + std::to_string(k) + ")\r\n";
        testrun::ProgramTable[static_cast<std::size_t>(p)].Text = text;
    };
    struct Case {
        std::vector<int> lines;
        long pages;
    };
    // The first case has 63 lines in all but takes one page, so programs do not simply follow one
    // another; the length of the single program counts. With 61 lines a second page is needed. In
    // the last case 120 lines still fill just two pages, and the eight programs together take
    // four.
    for (const Case& c : {Case{{60, 3}, 1}, Case{{61, 3}, 2}, Case{{61, 60, 60, 60, 60, 60, 61, 120}, 4}}) {
        // The table outlives each case, so programs left from a longer case would add pages to a
        // shorter one.
        testrun::ClearProgramTable(testrun::ProgramTable);
        for (std::size_t p = 0; p < c.lines.size(); ++p) program(static_cast<int>(p), c.lines[p]);
        testrun::PgfPrint();
        // The printout takes the current printer settings directly and must ask nothing; no answer
        // is queued for it.
        EXPECT_TRUE(ui.Requests().empty());
        EXPECT_EQ(pdfPages(), c.pages);
    }
    // The printer settings are global too. The copy taken at the start is put back so that later
    // printing does not go to this test's file.
    forms::CurrentPrinter() = before;
    testrun::ClearProgramTable(testrun::ProgramTable);
}

TEST_F(FileMenuTest, SimulatorTakesItsGainsFromAParameterFile) {
    mdimain_frm& main = Open();
    ParamWindow(main);
    const std::string path = (tempDir / "gains.prm").string();
    ui.PushPath(path);
    main.submenu1_Click(kSaveFile);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The generated simulation list: PG1, PG2, VG2, VIC are PB07 to PB10, the level PA09; the
    // model's values of the four gains differ, so each box shows whose value it got.
    params::LoadSeriesParamTables();
    const auto pb = [](int number) { return text::Trim(app::ParamTable[static_cast<std::size_t>(number)][2].Value); };
    const std::set<std::string> gains = {pb(7), pb(8), pb(9), pb(10)};
    // If two gains were equal, a box that received the wrong one of them would still pass, so the
    // test insists on four different values.
    ASSERT_EQ(gains.size(), 4u);
    // The level picture of the data folder for PA09's value.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string level = Pa09();
    // The file name is built from the level, padded to two digits: a level of 8 gives 12m08.bmp.
    // The picture has to exist before the parameter file is opened, because opening it sets the
    // level and shows the picture.
    ASSERT_TRUE(red.save(
        QString::fromStdString((dataDir / ("12m" + vb::Format(vb::Val(level), "00") + ".bmp")).string()), "BMP"));
    auto& simulator = dynamic_cast<simulation::msimu_frm&>(Activate(main, "msimu_frm"));
    ui.Clear();
    ui.PushPath(path);
    // This is the same menu item that loads the parameter window. Only the active child has
    // changed, so the file now fills the simulator's boxes.
    main.submenu1_Click(kOpenFile);
    EXPECT_EQ(simulator.Text1[0]->Text(), pb(7));
    EXPECT_EQ(simulator.Text1[1]->Text(), pb(8));
    EXPECT_EQ(simulator.Text1[2]->Text(), pb(9));
    EXPECT_EQ(simulator.Text1[3]->Text(), pb(10));
    EXPECT_EQ(params::SimResponseLevelText, level);
    EXPECT_EQ(params::SimResponseLevel, vb::CInt(vb::Val(level)));
    const QImage& shown = simulator.Picture8->Image();
    ASSERT_FALSE(shown.isNull());
    // The middle pixel is compared, so a border around the picture cannot disturb the result.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    app::ResetSharedTables();
}

TEST_F(FileMenuTest, CloseProjectClosesTheFeatureWindows) {
    mdimain_frm& main = Open();
    // Main runs again (its first step tells the windows' folders to reset, not as a first run).
    std::vector<bool> mainRuns;
    app::Hooks().resetWindowState.Add([&](bool firstRun) { mainRuns.push_back(firstRun); });
    ParamWindow(main);
    StandIn feature("feature_frm", false);
    feature.Load();
    StandIn refusing("refusing_frm", true);
    refusing.Load();
    StandIn settings("sysset_frm", false);
    settings.Load();
    project::SetProjectOpen(true);
    project::ProjectLabel = "Label";
    project::ProjectFolderName = "Project";

    // Yes at "0205", No at "0206": every feature window but the refusing one is gone.
    ui.Clear();
    ui.PushButton(forms::IDYES);
    ui.PushButton(forms::IDNO);
    // More answers than needed, for the messages that may follow while windows unload and Main
    // runs again. Only the first two requests are checked by number.
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    main.submenu1_Click(kCloseProject);
    EXPECT_EQ(Shown().at(0), "0205");
    EXPECT_EQ(Shown().at(1), "0206");
    EXPECT_EQ(forms::FindLoadedForm("paramet_frm"), nullptr);
    EXPECT_FALSE(feature.IsLoaded());
    EXPECT_TRUE(refusing.IsLoaded());
    EXPECT_TRUE(settings.IsLoaded());
    EXPECT_TRUE(main.IsLoaded());
    EXPECT_EQ(project::ProjectLabel, "");
    EXPECT_EQ(project::ProjectFolderName, "");
    EXPECT_FALSE(project::ProjectOpen);
    EXPECT_FALSE(project::ProjectHasFolder);
    EXPECT_FALSE(app::ParamDataLoaded);
    // One entry means that Main ran exactly once, and false that it was not told it was a first
    // run.
    EXPECT_EQ(mainRuns, std::vector<bool>{false});
    EXPECT_FALSE(project::ClosingWindows);
    EXPECT_FALSE(main.SubMenu(1, kPrint)->Enabled());  // menu state 0
    EXPECT_EQ(app::ProjectFolder, "");
    // Having refused, it is still loaded, so it is hidden before the local object goes out of
    // scope.
    refusing.SetVisible(false);
}

TEST_F(FileMenuTest, CloseProjectKeepsTheProgramsOwnWindowsAndStopsAtNo) {
    mdimain_frm& main = Open();
    std::vector<std::unique_ptr<StandIn>> own;
    for (const char* name : {"sysset_frm", "commun_frm", "cmddialo_frm"}) {
        own.push_back(std::make_unique<StandIn>(name, false));
        own.back()->Load();
    }
    // No at "0205": nothing is closed but the hidden dialog host, which every File-menu click
    // unloads when it ends.
    ui.PushButton(forms::IDNO);
    main.submenu1_Click(kCloseProject);
    EXPECT_EQ(forms::LoadedForms().size(), 3u);
    EXPECT_FALSE(own[2]->IsLoaded());
    // Loaded again so that the walk meets all three names. It is not checked afterwards, because
    // the end of the click unloads it anyway.
    own[2]->Load();
    // Yes: the walk unloads none of them.
    ui.Clear();
    ui.PushButton(forms::IDYES);
    ui.PushButton(forms::IDNO);
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    main.submenu1_Click(kCloseProject);
    EXPECT_TRUE(own[0]->IsLoaded());
    EXPECT_TRUE(own[1]->IsLoaded());
    EXPECT_TRUE(main.IsLoaded());
}

TEST_F(FileMenuTest, ExitCancelledKeepsTheProgramRunning) {
    mdimain_frm& main = Open();
    // Cancel answers message "9600", and the main window must then still be loaded.
    ui.PushButton(forms::IDCANCEL);
    main.submenu1_Click(kExit);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9600"});
    EXPECT_TRUE(main.IsLoaded());
}

}  // namespace

TEST_F(FileMenuTest, ParameterFileItemsAreDisabledOnlyWithoutParameterData) {
    mdimain_frm& main = Open();
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        // All three items are switched on first, in each round. DisableIndexedMenus is then the
        // only thing that can have switched one off, and the result of the round before does not
        // matter.
        for (int row : {6, 7, 8}) main.SubMenu(1, MenuIndexTable[0][static_cast<std::size_t>(row)])->SetEnabled(true);
        app::ParamDataLoaded = loaded;
        DisableIndexedMenus();
        // Rows 6 and 8 follow the loaded flag, while row 7 stays enabled in both rounds. The item
        // numbers are read from the menu index table rather than fixed here.
        EXPECT_EQ(main.SubMenu(1, MenuIndexTable[0][6])->Enabled(), loaded);
        EXPECT_EQ(main.SubMenu(1, MenuIndexTable[0][8])->Enabled(), loaded);
        EXPECT_TRUE(main.SubMenu(1, MenuIndexTable[0][7])->Enabled());
    }
}
