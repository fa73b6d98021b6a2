// A host start on station 0, as a person sees it: the sample project of three stations (21/0, 22,
// 21/1; the copy between axes on the sample of four, two of them 21/0) comes up with the multi-axis parameter window
// open, one column per station with the values of the host's shared file, the description columns following the kind of
// the column entered; the Parameters menu focuses it again and OK closes it and rebuilds the project tree.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/param_io.h"
#include "main_window_fixture.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "outside/hosttool/host_files.h"
#include "params/entry_rules.h"
#include "params/gui/paramlt_frm.h"
#include "params/gui/parmltcopy_frm.h"
#include "params/host_words.h"
#include "params/multi_axis.h"
#include "params/param_tables.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_string.h"
#include "support/form_layout.h"
#include "support/window_click.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

// Starts the program as a host does, then drives the multi-axis window through its buttons, grid
// and tabs and compares the places that hold a value: the grid cell, MultiAxisParamTable, the
// amplifier behind control, and the host's shared file or image. StartOnStationZero must run
// first, since it fills host and loads the window. Indexes differ by place: PA10 of station 3 is
// At(2, 0, 9) in the table, row 10 and column 7 in the grid, address 2 with group 0 and number 10
// on the amplifier, and bytes 978 and 979 of the image.
class HostMultiAxisWalkTest : public test::HostWalkFixture {
protected:
    // Writes the sample into the test's own folder, has the host's files made from it and runs
    // app::Main with the command line that comes back. The result is null when the reset or the
    // parameter index fails, or when the window did not load, so each caller asserts on it before
    // going on. The sample is copied under a name with a space in it, so that paths of that form
    // are exercised too.
    params::ParaMlt_frm* StartOnStationZero(const std::string& sampleName = "host_zm48d.json") {
        std::ifstream sample(std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/" + sampleName);
        std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
        const std::filesystem::path description = tempDir / "host system.json";
        // The stream is a temporary: it is closed at the end of this statement, so the whole text
        // is on disk before WriteHostFiles reads it.
        std::ofstream(description) << text;
        host = hosttool::WriteHostFiles(description.string(), (tempDir / "host tool").string());
        // The last argument replaces a value that an earlier test of the same process left, which
        // would name a description in another folder. It is set before the reset and the start, so
        // both run with it in place.
        setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
        if (control->ResetAmplifier() != S_OK) return nullptr;
        if (params::LoadParamFileIndex() != -1) return nullptr;
        // Answers queued in advance for whatever the start may ask. Tests clear the queue before
        // they queue their own, so that a leftover answer is not taken for theirs.
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        app::CommandLineText = host.commandLine;
        app::Main();
        return dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
    }
    // Filled by StartOnStationZero. Its parameterFile is the shared file that the window's OK
    // writes, and the tests cut it short, read it back or load it as an image.
    hosttool::HostStart host;

    // The transfers' calls from here on: the addresses and the parameter calls, in order.
    void StartCallLog() {
        // Clearing after switching the log on drops the calls made so far, so the counts cover
        // what follows. A failed assertion here leaves this helper but not the calling test.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    // Reads the log without clearing it, so a second call returns the earlier lines again together
    // with newer ones. The string handed out belongs to the caller: it is converted first and
    // freed afterwards. Calls other than the address and parameter ones are dropped, so that a
    // state query does not disturb the counts.
    std::vector<std::string> TransferCalls() {
        BSTR log = nullptr;
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        std::istringstream in(com::BstrToUtf8(log));
        SysFreeString(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // Searching backwards from position 0 can match at the start alone, so this is a test
            // for a prefix.
            if (line.rfind("SetAccess(", 0) == 0 || line.rfind("Parameter_", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
    // The calls of a group member ("Parameter_SetDataMT"), and the addresses set.
    static int Count(const std::vector<std::string>& lines, const std::string& member) {
        // The bracket added to the name keeps a longer member name with the same beginning out of
        // the count.
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.rfind(member + "(", 0) == 0; }));
    }
    // Runs of one address are folded into one entry, but a return to an earlier address shows:
    // SetAccess(2), SetAccess(2), SetAccess(0), SetAccess(2) gives three entries. The tests loop
    // over the result to prove that no other station was addressed.
    static std::vector<std::string> Addresses(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (l.rfind("SetAccess(", 0) == 0 && (out.empty() || out.back() != l)) out.push_back(l);
        }
        return out;
    }
    // The host tool attached: the shared words go into its image, each reply is kept.
    void AttachHostTool() {
        // Call it after StartOnStationZero, because the image is loaded from host.parameterFile.
        // With the kind set to 1 a successful write changes HostParamImage and sends it to this
        // window, where the tests count the replies.
        replyWindow = winmsg::CreateWindow(
            "host tool stand-in", [this](winmsg::HWND, UINT message, winmsg::WPARAM, winmsg::LPARAM data) {
                if (message == winmsg::WM_COPYDATA) {
                    const auto* record = reinterpret_cast<const winmsg::COPYDATASTRUCT*>(data);
                    // The sender's memory is good only while the message is handled, so the bytes
                    // are copied. The length is passed because the image is binary: a PA01 of 0005
                    // is the bytes 00 05, and a copy up to the first zero would be empty.
                    replies.emplace_back(static_cast<const char*>(record->lpData), record->cbData);
                }
                return winmsg::LRESULT{1};
            });
        app::HostReplyWindow = replyWindow;
        app::HostIdBlock = "";
        app::HostToolKind = 1;
        std::ifstream file(host.parameterFile, std::ios::binary);
        app::HostParamImage.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The kind and the reply handle are cleared before the window is destroyed and before the
    // fixture closes the program, so that nothing done on the way down replies to a window that is
    // gone. A test that attached no host tool has a zero handle and skips the destruction.
    void TearDown() override {
        app::HostToolKind = 0;
        app::HostReplyWindow = 0;
        if (replyWindow != 0) winmsg::DestroyWindow(replyWindow);
        replyWindow = 0;
        HostWalkFixture::TearDown();
    }
    // The word of a value text of axis position k, as its word table gives it.
    static std::string WordOf(int k, int group, int number, const std::string& value) {
        // Takes the axis position counted from 0, the group from 0 and the parameter number from
        // 1: PA10 of station 3 is (2, 0, 10). It leaves that axis's word table selected, so code
        // that converts for another axis has to select its own again.
        std::int16_t position = static_cast<std::int16_t>(k);
        EXPECT_EQ(params::SelectParamWordTable(position), -1);
        std::string word;
        params::ParamTextToWord(static_cast<std::int16_t>(group), static_cast<std::int16_t>(number), value, word);
        return word;
    }
    // The amplifier's value text at axis position k through the window's own objects.
    std::string AmplifierValue(params::ParaMlt_frm& window, int k, int group, int number) {
        // Asks the amplifier and not the table or the grid, which is what proves that a write
        // arrived. It moves the window's current station object to axis k and makes calls that the
        // log records, so take TransferCalls before using it. An empty reply gives an empty text,
        // which the comparison then reports.
        EXPECT_TRUE(window.SelectAxis(k));
        std::vector<std::string> words;
        LONG raw = 0;
        EXPECT_EQ(comm::ReadParameterMT(group, {number}, words, 1, raw, window.Stations.current), -1);
        std::int16_t position = static_cast<std::int16_t>(k);
        EXPECT_EQ(params::SelectParamWordTable(position), -1);
        std::string value;
        std::int32_t format = 0;
        if (!words.empty())
            params::WordToParamText(static_cast<std::int16_t>(group), static_cast<std::int16_t>(number), words[0],
                                    value, format);
        return text::Trim(value);
    }
    // The word of parameter `number` of the first group in station `station`'s block of an image.
    static std::string ImageWord(const std::string& image, int station, int number) {
        // A block is 480 bytes and a word is two, high byte first: for station 3 and number 10 the
        // offset is 2 * 480 + 2 * 9 = 978, and the bytes 01 41 give "0141". An offset past the end
        // makes substr throw, so tests that load the file check its size first.
        std::string digits;
        for (char ch : image.substr(static_cast<std::size_t>((station - 1) * 480 + 2 * (number - 1)), 2)) {
            char hex[8];
            // Without the cast a byte of 80 or above could be widened as a negative number and
            // print as FFFFFF80 instead of 80.
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(ch));
            digits += hex;
        }
        return digits;
    }
    // Zero means that no host tool is attached. TearDown relies on that.
    winmsg::HWND replyWindow = 0;
    // The complete image carried by each reply, in order of arrival.
    std::vector<std::string> replies;
};

// Walks the plain case from start to OK with nothing edited. The later tests rely on what is
// established here: columns 0 to 4 describe the parameter, the axes begin at column 5, and
// entering a column changes whose definitions the description columns show.
TEST_F(HostMultiAxisWalkTest, TheHostsStationZeroOpensTheMultiAxisWindow) {
    params::ParaMlt_frm* window = StartOnStationZero();
    mdimain_frm* main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    // The text after << is evaluated on failure alone, so Shown()[0] is not touched while the list
    // is empty. The same form is used throughout.
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(app::HostEditWindowCount, 1);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    // Five description columns and one for each of the three stations.
    ASSERT_EQ(grid.Cols(), 8);
    EXPECT_EQ(grid.TextMatrix(0, 5), "Axis1");
    EXPECT_EQ(grid.TextMatrix(0, 7), "Axis3");
    // The tabs of the block in use, PA on the first.
    EXPECT_EQ(window->TabStrip1->TabCaption(0), "Basic setting");
    EXPECT_FALSE(window->TabStrip1->TabCaption(5).empty());
    // Each station's own values of the shared file, PA19 its block.
    EXPECT_EQ(text::Trim(grid.TextMatrix(1, 0)), "PA01");
    for (int k = 0; k < 3; ++k) {
        // Row 19 of the grid is index 18 of the table, since row 0 holds the headings. Note the
        // other order of AxisGroupEnabled, which takes the group first and the axis second.
        EXPECT_EQ(grid.TextMatrix(19, 5 + k), text::Trim(params::MultiAxisParamTable.At(k, 0, 18))) << k;
        EXPECT_FALSE(grid.TextMatrix(19, 5 + k).empty()) << k;
        EXPECT_EQ(params::AxisGroupEnabled[0][k], 1) << k;
    }

    // Entering the type-22 column shows its kind's names; back on station 1 its own again.
    const std::string nameOn1 = grid.TextMatrix(1, 2);
    grid.SetCol(6);
    EXPECT_EQ(window->Definitions.ShownAmplifierType, 22);
    EXPECT_NE(window->Label2[1]->Caption().find("2"), std::string::npos);
    const std::string nameOn2 = grid.TextMatrix(1, 2);
    EXPECT_FALSE(nameOn2.empty());
    grid.SetCol(5);
    EXPECT_EQ(window->Definitions.ShownAmplifierType, 21);
    EXPECT_EQ(grid.TextMatrix(1, 2), text::Trim(nameOn1));

    // Parameters > the multi-axis entry brings the same window forward.
    ui.Clear();
    // The index comes from the menu's own table, so the test keeps working when entries of the
    // Parameters menu move.
    main->submenu7_Click(MenuIndexTable[6][7]);
    // The same pointer as before shows that the loaded window was reused and no second one made.
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), window);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];

    // OK without changes: no question, the window closes, the count goes back.
    ui.Clear();
    window->Command2[0]->PerformClick();
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(app::HostEditWindowCount, 0);
    // Closing rebuilds the project tree. The flag must be down again by the time the click
    // returns.
    EXPECT_FALSE(params::TreeRefreshing);
}

// When the host ends the program, pending edits must not be lost: the main window's unload query
// has to run the multi-axis window's OK, which writes the shared file and clears both edit flags.
TEST_F(HostMultiAxisWalkTest, TheHostsCloseWithPendingEditsRunsTheWindowsOk) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    // An edited value of station 3, then the host closes the program.
    ASSERT_NE(text::Trim(params::MultiAxisParamTable.At(2, 0, 0)), "0007");
    // Writing to the table directly goes round the grid's entry handling, which would raise the
    // flags. They are therefore set by hand, or the close would find nothing to save.
    params::MultiAxisParamTable.At(2, 0, 0) = "0007";
    params::MltParamChanged = true;
    app::ParamsEdited = true;
    app::ClosedByHost = true;
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    int cancel = 0;
    // The query is called directly, so the main window itself is not unloaded and its tables can
    // still be inspected.
    main->MDIForm_QueryUnload(cancel, 0);
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    EXPECT_FALSE(app::ParamsEdited);
    EXPECT_FALSE(params::MltParamChanged);
    // Station 3's block of the shared file holds the value now: it loads back as written.
    params::MultiAxisParamTable.At(2, 0, 0) = "";
    // Two ways of counting meet here: the word table is selected by axis position, 2, while the
    // block is loaded by station number, 3. The cell was emptied just before, so "0007" can come
    // only from what was saved.
    std::int16_t position = 2;
    ASSERT_EQ(params::SelectParamWordTable(position), -1);
    ASSERT_EQ(params::LoadStationParams(3), -1);
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(2, 0, 0)), "0007");
}

// Runs one edit through each way of closing. A case names the host tool kind, the way out, whether
// a write is running, the answers to give, the messages expected, and whether the window is closed
// and the value saved at the end. Closed and saved are separate results: Cancel at "0307" closes
// and drops the edit, while Cancel at "0365" keeps the window.
TEST_F(HostMultiAxisWalkTest, OkAndTheCloseBoxSaveAskOrRefuseAsThePendingEditsNeed) {
    struct Case {
        const char* what;
        std::int16_t hostToolKind;
        bool byCloseBox;
        bool writeBusy;
        std::vector<int> answers;
        std::vector<std::string> shown;
        bool closed;
        bool saved;
    };
    // With kind 0 the close box behaves as OK does. With kind 2 OK saves unasked, and the close
    // box asks "0365", where neither answer saves. A running write overrides all this: "9602",
    // nothing closed, nothing saved.
    const Case cases[] = {
        {"OK, Cancel at the question", 0, false, false, {2}, {"0307"}, true, false},
        {"OK, OK at the question", 0, false, false, {1}, {"0307"}, true, true},
        {"OK of a host tool that saves without asking", 2, false, false, {}, {}, true, true},
        {"close box, host tool 0: as OK", 0, true, false, {1}, {"0307"}, true, true},
        {"close box, host tool 2: asked, Cancel keeps it", 2, true, false, {2}, {"0365"}, false, false},
        {"close box, host tool 2: asked, OK closes unsaved", 2, true, false, {1}, {"0365"}, true, false},
        {"close while writing all", 0, true, true, {1}, {"9602"}, false, false},
    };
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
        // A case that closed the window leaves none for the next, so it is opened again from the
        // menu. A case that kept it open hands the same window on.
        if (!window) {
            ui.Clear();
            main->submenu7_Click(MenuIndexTable[6][7]);
            window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
        }
        ASSERT_NE(window, nullptr);
        // A host tool of a later generation hands its image over in memory.
        app::HostToolKind = c.hostToolKind;
        if (c.hostToolKind != 0) {
            std::ifstream in(host.parameterFile, std::ios::binary);
            app::HostParamImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::int16_t position = 0;
        ASSERT_EQ(params::SelectParamWordTable(position), -1);
        ASSERT_EQ(params::LoadStationParams(1), -1);
        const std::string before = text::Trim(params::MultiAxisParamTable.At(0, 0, 0));
        // The edit must differ from what is stored, or saved and unsaved would look alike. A case
        // that saved "0005" makes the next one that finds it use "0006".
        const std::string edited = before == "0005" ? "0006" : "0005";
        params::MultiAxisParamTable.At(0, 0, 0) = edited;
        params::MltParamChanged = true;
        app::ParamsEdited = true;
        // Stands in for a write of all that is still running, without having to interrupt a real
        // one.
        params::ParamWriteBusy = c.writeBusy;
        ui.Clear();
        for (int a : c.answers) ui.PushButton(a);
        if (c.byCloseBox) {
            // The close box reaches the form as an unload with this reason, which is how the
            // window tells it from a close made by code.
            window->Unload(forms::vbFormControlMenu);
        } else {
            window->Command2[0]->PerformClick();
        }
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm") == nullptr, c.closed);
        params::ParamWriteBusy = false;
        // The cell is emptied and the block loaded again, so the comparison sees what was stored
        // and not what the edit left in memory. HostToolKind goes back to 0 only after that, so
        // the value is read under the same kind it was saved under.
        params::MultiAxisParamTable.At(0, 0, 0) = "";
        ASSERT_EQ(params::SelectParamWordTable(position), -1);
        ASSERT_EQ(params::LoadStationParams(1), -1);
        EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(0, 0, 0)), c.saved ? edited : before);
        app::HostToolKind = 0;
        // Whether the edits were saved or given up, a closed window leaves no pending flag and no
        // open window counted.
        if (c.closed) {
            EXPECT_FALSE(app::ParamsEdited);
            EXPECT_EQ(app::HostEditWindowCount, 0);
        }
    }
}

// A save that fails part of the way must leave the user able to try again: the window stays and
// both flags stay up, although the first block has already been written.
TEST_F(HostMultiAxisWalkTest, ASharedFileCutShortKeepsTheWindowAndItsFlags) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    params::MultiAxisParamTable.At(0, 0, 0) = "0005";
    params::MltParamChanged = true;
    app::ParamsEdited = true;
    // The file ends within station 2's block.
    std::filesystem::resize_file(host.parameterFile, 480 + 100);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    window->Command2[0]->PerformClick();
    const std::vector<std::string> shown = Shown();
    // The question "0307" is answered with OK and the save then stops at "0012". The remaining
    // answers stay unused.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "0307");
    EXPECT_EQ(shown[1], "0012");
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), window);
    EXPECT_TRUE(params::MltParamChanged);
    EXPECT_TRUE(app::ParamsEdited);
    std::ifstream in(host.parameterFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The failed save must not lengthen the file either, or the missing part would later pass for
    // real values.
    ASSERT_EQ(bytes.size(), 580u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x05);  // station 1's PA01, saved
}

// Two rules in one start. Without a link the buttons that need an amplifier are off while those
// that work on the table stay on. And a tab change is refused as long as TabLocked is set.
TEST_F(HostMultiAxisWalkTest, OfflineTheTransfersAreOffAndALockedTabStays) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    ui.Clear();
    window->Command2[1]->PerformClick();  // Cancel closes
    ASSERT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    // Changed while the window is closed, because the check is of what the window does when it
    // opens without a link.
    app::IsOnline = false;
    ui.Clear();
    ui.PushButton(1);
    main->submenu7_Click(MenuIndexTable[6][7]);
    window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    // Command1 0 to 3 are write all, write, verify and read, which talk to the amplifier. Button 4
    // sets initial values and 5 opens the copy window, and neither needs the link.
    for (int i = 0; i <= 3; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
    EXPECT_TRUE(window->Command1[4]->Enabled());
    EXPECT_TRUE(window->Command2[0]->Enabled());
    // A second activation does not tell again.
    ui.Clear();
    main->Activate();
    window->Activate();
    EXPECT_TRUE(Shown().empty());

    // A rejected cell entry holds the tab.
    window->TabLocked = true;
    // SetTab counts from 0 and SelectedTab from 1, so a change that is let through by SetTab(2)
    // gives 3. Here the lock holds it at 1.
    window->TabStrip1->SetTab(2);
    EXPECT_EQ(window->SelectedTab(), 1);
    window->TabLocked = false;
    window->TabStrip1->SetTab(2);
    EXPECT_EQ(window->SelectedTab(), 3);
    EXPECT_EQ(window->CurrentTab, 3);
}

// With no station there is no column to edit, copy or save, so each control that would act on an
// axis is off and Cancel remains as the way out.
TEST_F(HostMultiAxisWalkTest, WithoutAxesOnlyCancelCloses) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    mdimain_frm* main = LoadedMainWindow();
    window->Command2[1]->PerformClick();
    ASSERT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
    // The list keeps its length and its entries become empty, so the window has to recognise
    // unused entries and cannot go by the size.
    app::HostStationList.assign(app::HostStationList.size(), "");
    ui.Clear();
    main->submenu7_Click(MenuIndexTable[6][7]);
    window = dynamic_cast<params::ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    // The five description columns alone, with no axis after them.
    EXPECT_EQ(window->VSFlexGrid1->Cols(), 5);
    EXPECT_FALSE(window->Command1[4]->Enabled());
    EXPECT_FALSE(window->Command1[5]->Enabled());
    EXPECT_FALSE(window->Command2[0]->Enabled());
    EXPECT_FALSE(window->TabStrip1->Enabled());
    EXPECT_TRUE(window->Command2[1]->Enabled());
    window->Command2[1]->PerformClick();
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr);
}

// The window's own objects, one per station kind: opened at the first activation, each axis
// reached on its kind's object at its own address, closed when the link goes and opened again.
TEST_F(HostMultiAxisWalkTest, EachAxisIsReachedOnItsKindsOwnObject) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
    // Different words at the two addresses, so that a read which went to the wrong station gives
    // the wrong text and not a chance match.
    ASSERT_EQ(control->PokeStationParameter(1, 0, 2, u"0022"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);
    struct Case {
        int axis;
        const char* word;
    };
    for (const Case& c : {Case{1, "0022"}, Case{2, "0033"}}) {
        ASSERT_TRUE(window->SelectAxis(c.axis));
        // After SelectAxis the current object must be the very one kept for that station's kind,
        // not another opened on the same address.
        ASSERT_NE(window->Stations.current.Get(), nullptr);
        // Station 2 is of type 22 (kind 2), station 3 of type 21/1 (kind 3).
        EXPECT_EQ(window->Stations.current.Get(), window->Stations.Kind(c.axis == 1 ? 2 : 3).Peek());
        std::vector<std::string> words;
        LONG raw = 0;
        EXPECT_EQ(comm::ReadParameterMT(0, {2}, words, 1, raw, window->Stations.current), -1);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0], c.word);
    }
    // No special set on the axis: the type check passes without asking the amplifier.
    std::int16_t flag = 7;
    EXPECT_TRUE(window->GetAmpTypeSp(flag));
    EXPECT_EQ(flag, -1);

    window->CloseTsParaMlt();
    // Closing drops the current object as well. Opening alone is not enough afterwards: the axis
    // has to be selected again before it can be read.
    EXPECT_EQ(window->Stations.current.Get(), nullptr);
    window->OpenTsParaMlt();
    ASSERT_TRUE(window->SelectAxis(1));
    std::vector<std::string> words;
    LONG raw = 0;
    EXPECT_EQ(comm::ReadParameterMT(0, {2}, words, 1, raw, window->Stations.current), -1);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
}

// A read replaces one axis in table and grid and counts as an edit, since the shared file does not
// hold the new values yet. The second half checks that a read which fails part of the way changes
// nothing.
TEST_F(HostMultiAxisWalkTest, ReadAllReplacesTheAxisValuesFromItsAmplifier) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);
    // Station 1's amplifier is changed too, but its column is not the current one, so this word
    // must not turn up in the table.
    ASSERT_EQ(control->PokeStationParameter(0, 0, 2, u"0011"), S_OK);
    const std::string station1 = params::MultiAxisParamTable.At(0, 0, 1);
    std::string expected;
    std::int32_t format = 0;
    std::int16_t position = 2;
    ASSERT_EQ(params::SelectParamWordTable(position), -1);
    ASSERT_EQ(params::WordToParamText(0, 2, "0033", expected, format), -1);
    // The shared file's value has to differ from the amplifier's, or a read that did nothing would
    // pass.
    ASSERT_NE(text::Trim(params::MultiAxisParamTable.At(2, 0, 1)), expected);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    grid.SetCol(7);
    ui.Clear();
    window->Command1[3]->PerformClick();
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(2, 0, 1)), expected);
    EXPECT_EQ(grid.TextMatrix(2, 7), expected);
    // Only the axis read changes.
    EXPECT_EQ(params::MultiAxisParamTable.At(0, 0, 1), station1);
    EXPECT_TRUE(params::MltParamChanged);
    EXPECT_TRUE(app::ParamsEdited);
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
    // The block setting kept for the station must follow the PA19 just read.
    EXPECT_EQ(app::StationBlockSettings[2], text::Trim(params::MultiAxisParamTable.At(2, 0, 18)));

    // A link that drops during the read: the axis keeps its values, the transfers go off.
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0044"), S_OK);
    ASSERT_EQ(control->DropLink(), S_OK);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    window->Command1[3]->PerformClick();
    EXPECT_FALSE(Shown().empty());
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(2, 0, 1)), expected);
    // A lost link turns off the same four buttons as opening without one, and initial values stay
    // available.
    for (int i = 0; i <= 3; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
    EXPECT_TRUE(window->Command1[4]->Enabled());
}

// Verify compares the current axis's table values with the amplifier. The shared file and the
// amplifier need not agree at the start, so the axis is read first and one difference at a time is
// then made on purpose.
TEST_F(HostMultiAxisWalkTest, VerifyListsTheParametersThatDifferFromTheAmplifier) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    grid.SetCol(7);
    // Read first, so that the grid holds what the amplifier holds.
    ui.Clear();
    window->Command1[3]->PerformClick();
    ASSERT_TRUE(Shown().empty()) << Shown()[0];
    ui.PushButton(1);
    window->Command1[2]->PerformClick();
    // "0020" is the answer when all agree, and "0010" the one that lists differences.
    EXPECT_EQ(Shown(), std::vector<std::string>{"0020"});

    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);
    // A difference on station 1 would be listed under the same name, PA02, so verify must ask
    // address 2 for the difference set there.
    ASSERT_EQ(control->PokeStationParameter(0, 0, 2, u"0011"), S_OK);  // another station's
    params::MultiAxisParamTable.At(2, 0, 2) = "---";                   // passed over
    ui.Clear();
    ui.PushButton(1);
    window->Command1[2]->PerformClick();
    ASSERT_EQ(Shown(), std::vector<std::string>{"0010"});
    // The name is looked for with the blank that follows it in the list.
    EXPECT_NE(ui.Requests()[0].text.find("PA02 "), std::string::npos) << ui.Requests()[0].text;
    EXPECT_EQ(ui.Requests()[0].text.find("PA03 "), std::string::npos) << ui.Requests()[0].text;
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
}

}  // namespace

namespace {

// Five description columns plus position 2.
constexpr int kStation3Column = 7;  // axis position 2: station 3, type 21/1

// One click has to do a chain of things in step: select the axis, send the word, read it back, put
// it into the station's block of the host's image and send one reply. The cases that write nothing
// must leave every link of that chain untouched.
TEST_F(HostMultiAxisWalkTest, WritingTheCurrentCellReachesItsAxisAloneAndReadsItBack) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    AttachHostTool();
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    struct Case {
        int row;
        const char* value;
        const char* message;  // "" nothing shown
        bool written;
    };
    // PA01's code begins with "*"; an empty cell and a "---" cell write nothing and answer nothing.
    for (const Case& c : {Case{10, "123", "0022", true}, Case{1, "1002", "0021", true}, Case{10, "", "0009", false},
                          Case{10, "---", "", false}}) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.value);
        // Station 1's value is read before the log is started, because this read sets address 0
        // and would otherwise spoil the check that only address 2 is used.
        const std::string before = AmplifierValue(*window, 0, 0, c.row);
        grid.SetCol(kStation3Column);
        grid.SetRow(c.row);
        // Puts the text into the cell without the editor, so the entry checks do not step in and
        // "" and "---" can be tried.
        grid.SetTextMatrix(c.row, kStation3Column, c.value);
        const std::string image = app::HostParamImage;
        replies.clear();
        StartCallLog();
        ui.Clear();
        ui.PushButton(1);
        window->Command1[1]->PerformClick();
        EXPECT_EQ(Shown(), c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        const std::vector<std::string> calls = TransferCalls();
        // Exactly one write and one read-back. With nothing written there is no read either.
        EXPECT_EQ(Count(calls, "Parameter_SetDataMT"), c.written ? 1 : 0);
        EXPECT_EQ(Count(calls, "Parameter_GetDataMT"), c.written ? 1 : 0);
        for (const std::string& address : Addresses(calls)) EXPECT_EQ(address, "SetAccess(2)");
        EXPECT_EQ(replies.size(), c.written ? 1u : 0u);
        if (c.written) {
            EXPECT_EQ(AmplifierValue(*window, 2, 0, c.row), c.value);
            // Another station of the same object keeps its value.
            EXPECT_EQ(AmplifierValue(*window, 0, 0, c.row), before);
            // The word is in station 3's block of the host's image, and only there.
            const std::string word = WordOf(2, 0, c.row, c.value);
            // Any byte that changed must lie in 960 to 1439, the block of station 3. A wrong
            // station offset would show up here even when the value itself is right.
            for (std::size_t i = 0; i < image.size(); ++i) {
                if (image[i] == app::HostParamImage[i]) continue;
                EXPECT_GE(i, 2u * 480);
                EXPECT_LT(i, 3u * 480);
            }
            // An image word is two bytes, four hex digits, so the last four digits of the word are
            // compared.
            EXPECT_EQ(ImageWord(app::HostParamImage, 3, c.row), text::Right(word, 4));
            EXPECT_EQ(replies.back(), app::HostParamImage);
        } else {
            EXPECT_EQ(app::HostParamImage, image);
        }
    }
}

// With "10AB" in the axis's PA19 the write button sends nothing but still reads the amplifier. The
// result rests on that comparison: a cell that differs gives "9607", a cell that already holds the
// amplifier's value gives "0022" as after a successful write.
TEST_F(HostMultiAxisWalkTest, UnderAWriteLockedBlockOnlyTheReadBackRuns) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    params::MultiAxisParamTable.At(2, 0, 18) = "10AB";
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    // Kept for the whole loop: the second case points at this text, and the last check of each
    // case compares the amplifier with it.
    const std::string held = AmplifierValue(*window, 2, 0, 10);
    struct Case {
        const char* value;
        const char* message;
    };
    for (const Case& c : {Case{"4321", "9607"}, Case{held.c_str(), "0022"}}) {
        grid.SetCol(kStation3Column);
        grid.SetRow(10);
        grid.SetTextMatrix(10, kStation3Column, c.value);
        StartCallLog();
        ui.Clear();
        ui.PushButton(1);
        window->Command1[1]->PerformClick();
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        const std::vector<std::string> calls = TransferCalls();
        EXPECT_EQ(Count(calls, "Parameter_SetDataMT"), 0);
        EXPECT_EQ(Count(calls, "Parameter_GetDataMT"), 1);
        EXPECT_EQ(AmplifierValue(*window, 2, 0, 10), held);
    }
}

// A value out of range must not stop the rest: PA05 is left out and named in "0029", the others
// are written, and the run still ends with its closing message "0021".
TEST_F(HostMultiAxisWalkTest, WriteAllListsAValueOutsideItsRangeAndWritesTheRest) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    AttachHostTool();
    params::MultiAxisParamTable.At(2, 0, 4) = "5";  // PA05 begins at 1000
    params::MultiAxisParamTable.At(2, 0, 9) = "222";
    window->VSFlexGrid1->SetCol(kStation3Column);
    StartCallLog();
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    window->Command1[0]->PerformClick();
    ASSERT_EQ(Shown(), (std::vector<std::string>{"0064", "0029", "0021"}));
    // "PA05 " is five characters long, so finding it first at size - 5 means that the list ends
    // with it.
    EXPECT_EQ(ui.Requests()[1].text.find("PA05 "), ui.Requests()[1].text.size() - 5) << ui.Requests()[1].text;
    const std::vector<std::string> calls = TransferCalls();
    for (const std::string& address : Addresses(calls)) EXPECT_EQ(address, "SetAccess(2)");
    EXPECT_GE(Count(calls, "Parameter_SetDataMT"), 2);
    // Each write must be paired with a read-back. There are at least two writes, since a write of
    // all goes group by group.
    EXPECT_EQ(Count(calls, "Parameter_SetDataMT"), Count(calls, "Parameter_GetDataMT"));
    EXPECT_EQ(AmplifierValue(*window, 2, 0, 10), "222");
    EXPECT_NE(AmplifierValue(*window, 2, 0, 5), "5");
    // The image is sent once, after all groups, not once for each.
    EXPECT_EQ(replies.size(), 1u);
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
    EXPECT_FALSE(params::ParamWriteBusy);
}

// When the amplifier keeps its own PB01, the message depends on the servo of the axis written.
// With the servo off both buttons give "0293"; with it on, write all gives "0019" and the single
// write "9607".
TEST_F(HostMultiAxisWalkTest, AServoTuningModeThatDiffersFollowsTheServoOfTheAxisWritten) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    // The amplifier keeps its own tuning mode, with the servo off too.
    ASSERT_EQ(control->KeepOwnValue(1, 1, 1), S_OK);
    struct Case {
        bool axisServoOn;
        const char* writeAll;
        const char* writeCell;
    };
    for (const Case& c : {Case{false, "0293", "0293"}, Case{true, "0019", "9607"}}) {
        SCOPED_TRACE(c.axisServoOn);
        // The other stations' servo the other way: the state asked must be station 3's.
        for (LONG address : {0, 1}) ASSERT_EQ(control->SetStationServoOn(address, c.axisServoOn ? 0 : 1), S_OK);
        ASSERT_EQ(control->SetStationServoOn(2, c.axisServoOn ? 1 : 0), S_OK);
        // Group 1, index 0 is PB01, a value the amplifier has been told not to take over.
        params::MultiAxisParamTable.At(2, 1, 0) = "0002";
        window->VSFlexGrid1->SetCol(kStation3Column);
        ui.Clear();
        for (int i = 0; i < 2; ++i) ui.PushButton(1);
        window->Command1[0]->PerformClick();
        ASSERT_EQ(Shown(), (std::vector<std::string>{"0064", c.writeAll}));
        EXPECT_EQ(ui.Requests()[1].text.find("PB01 "), ui.Requests()[1].text.size() - 5) << ui.Requests()[1].text;
        // The single write of the cell follows the same rule.
        window->TabStrip1->SetTab(1);
        // The column is entered again after the tab change so that the write goes to station 3's
        // cell whatever the new tab made current.
        window->VSFlexGrid1->SetCol(kStation3Column);
        window->VSFlexGrid1->SetRow(1);
        window->VSFlexGrid1->SetTextMatrix(1, kStation3Column, "0002");
        ui.Clear();
        ui.PushButton(1);
        window->Command1[1]->PerformClick();
        EXPECT_EQ(Shown(), std::vector<std::string>{c.writeCell});
        // Back to the first tab, so that the next case starts where this one did.
        window->TabStrip1->SetTab(0);
    }
    // A servo state that cannot be read ends the write of all without its closing messages.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetSON", static_cast<LONG>(0x80080102)), S_OK);
    window->VSFlexGrid1->SetCol(kStation3Column);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    window->Command1[0]->PerformClick();
    const std::vector<std::string> shown = Shown();
    ASSERT_GE(shown.size(), 2u);
    // None of the three may appear, because each would report a finished write although the
    // outcome is unknown.
    for (const char* closing : {"0019", "0293", "0021"}) {
        EXPECT_EQ(std::find(shown.begin(), shown.end(), closing), shown.end()) << closing;
    }
    for (int i = 0; i <= 3; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
    // An error code of 0 lifts the refusal. This and the next line put the amplifier back as it
    // was.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetSON", 0), S_OK);
    ASSERT_EQ(control->KeepOwnValue(1, 1, 0), S_OK);
}

// Selecting the axis is the gate in front of all four transfers. If it fails, no parameter call
// may follow, or the values would go to the station selected before.
TEST_F(HostMultiAxisWalkTest, AnAxisThatCannotBeSelectedIsNeitherReadNorWritten) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    window->VSFlexGrid1->SetCol(kStation3Column);
    window->VSFlexGrid1->SetRow(10);
    window->VSFlexGrid1->SetTextMatrix(10, kStation3Column, "123");
    // Kept to be put back: the second half needs a station whose kind is known, so that the
    // failure comes from the address alone.
    const std::string model = app::HostStationModels[2];
    struct Case {
        const char* name;
        int button;
    };
    // A station of none of the six kinds: "0039" naming it, for each of the four transfers.
    app::HostStationModels[2] = "XX-UNKNOWN";
    for (const Case& c : {Case{"write all", 0}, Case{"write", 1}, Case{"verify", 2}, Case{"read", 3}}) {
        SCOPED_TRACE(c.name);
        StartCallLog();
        ui.Clear();
        ui.PushButton(1);
        ui.PushButton(1);
        window->Command1[c.button]->PerformClick();
        const std::vector<std::string> shown = Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "0039");
        EXPECT_NE(ui.Requests().back().text.find('3'), std::string::npos);
        // Not even an address was set: an unknown kind is found out before the amplifier is
        // called.
        EXPECT_TRUE(TransferCalls().empty()) << TransferCalls()[0];
        for (int i = 0; i <= 3; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
        // The failure leaves the four transfer buttons off, and the next case could not click its
        // own. The window is made ready again by hand.
        window->BtnEnable(true);
    }
    app::HostStationModels[2] = model;

    // The station refuses its address: the checker's message, nothing sent.
    ASSERT_EQ(control->RefuseCommand(u"SetAccess", static_cast<LONG>(0x80010013)), S_OK);
    StartCallLog();
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    window->Command1[1]->PerformClick();
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown()[0], "0250");
    const std::vector<std::string> calls = TransferCalls();
    // The refused SetAccess itself may be in the log, so just the reads and writes are counted.
    EXPECT_EQ(Count(calls, "Parameter_SetDataMT") + Count(calls, "Parameter_GetDataMT"), 0) << calls.back();
    ASSERT_EQ(control->RefuseCommand(u"SetAccess", 0), S_OK);
}

// Write all goes group by group, and the link fails between two groups. What the amplifier already
// took must reach the host, the busy flag must come down, and the window must go over to its state
// without a link.
TEST_F(HostMultiAxisWalkTest, ALinkLostInTheSecondGroupKeepsTheFirstWrittenAndTakesTheTransfersOff) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    AttachHostTool();
    params::MultiAxisParamTable.At(2, 0, 9) = "321";
    const std::string word = WordOf(2, 0, 10, "321");
    // The last argument lets one write through before the refusals begin, so the first group
    // succeeds and the second fails.
    ASSERT_EQ(control->RefuseCommandAfter(u"Parameter_SetDataMT", static_cast<LONG>(0x80010001), 1), S_OK);
    window->VSFlexGrid1->SetCol(kStation3Column);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    window->Command1[0]->PerformClick();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 3u) << shown.back();
    // The question, the communication error, then the notice that the program is now without a
    // link.
    EXPECT_EQ(shown[0], "0064");
    EXPECT_EQ(shown[1], "0250");
    EXPECT_EQ(shown[2], "0221");
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(window->Stations.current.Get(), nullptr);
    for (int i = 0; i <= 3; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
    EXPECT_TRUE(window->Command1[4]->Enabled());
    // The first group went into the host's image before the link was lost; one reply still.
    EXPECT_EQ(ImageWord(app::HostParamImage, 3, 10), text::Right(word, 4));
    // The host is told once even though the write ended early, since its image has changed.
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_FALSE(params::ParamWriteBusy);
}

}  // namespace

namespace {

// A value that an amplifier holds outside the definition's range is not corrected or dropped on
// reading. It is shown in a marked cell, agrees on verify, and is saved as it stands.
TEST_F(HostMultiAxisWalkTest, AValueReadOutsideItsRangeIsKeptMarkedAndSaved) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 9, u"50"), S_OK);  // PA09 ends at 32
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    grid.SetCol(kStation3Column);
    ui.Clear();
    window->Command1[3]->PerformClick();
    ASSERT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(2, 0, 8)), "50");
    EXPECT_EQ(grid.TextMatrix(9, kStation3Column), "50");
    // The mark is a background colour. The checks below it take one other row and one other
    // column, so that neither a whole row nor a whole column is coloured.
    const forms::VbColor marked = forms::RGB(255, 192, 192);
    EXPECT_EQ(grid.CellBackColorAt(9, kStation3Column), marked);
    EXPECT_NE(grid.CellBackColorAt(10, kStation3Column), marked);
    EXPECT_NE(grid.CellBackColorAt(9, 5), marked);
    // Verify passes over nothing it read: the cell agrees with the amplifier.
    ui.Clear();
    ui.PushButton(1);
    window->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0020"});

    // OK saves the value the amplifier holds into the station's block of the host's file.
    const std::string word = WordOf(2, 0, 9, "50");
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    window->Command2[0]->PerformClick();
    EXPECT_EQ(forms::FindLoadedForm("ParaMlt_frm"), nullptr) << (Shown().empty() ? "" : Shown().back());
    std::ifstream file(host.parameterFile, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Three whole blocks must be there before ImageWord reads from 2 * 480 + 2 * 8 = 976.
    ASSERT_GE(image.size(), 3u * 480);
    EXPECT_EQ(ImageWord(image, 3, 9), text::Right(word, 4));
}

}  // namespace

namespace {

// The station list and the connected amplifier disagree on the model. Write all then asks "9754"
// after its own question, and that answer alone decides whether anything is sent.
TEST_F(HostMultiAxisWalkTest, AStandardAmplifierOnAStationListedWithASpecialSetIsWrittenOnlyAfterOk) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    grid.SetCol(kStation3Column);
    // Station 3 is listed with set 105, but its amplifier is the standard model. The set's
    // definitions are the standard ones.
    app::SpecialStationTable = {{"1", "", 0}, {"3", app::DataFolder, 105}};
    app::SpecialSetActive = true;
    struct Case {
        int answer;
        bool written;
    };
    for (const Case& c : {Case{app::kButtonCancel, false}, Case{app::kButtonOk, true}}) {
        SCOPED_TRACE(c.answer);
        // Different values for the two runs: after Cancel the amplifier must not hold "456", and
        // after OK it must, so the second run cannot pass on something the first one left.
        params::MultiAxisParamTable.At(2, 0, 9) = c.written ? "456" : "789";
        grid.SetCol(kStation3Column);
        StartCallLog();
        ui.Clear();
        ui.PushButton(1);         // "0064"
        ui.PushButton(c.answer);  // "9754"
        ui.PushButton(1);
        window->Command1[0]->PerformClick();
        const std::vector<std::string> shown = Shown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[1], "9754");
        EXPECT_EQ(Count(TransferCalls(), "Parameter_SetDataMT") > 0, c.written);
        EXPECT_EQ(AmplifierValue(*window, 2, 0, 10) == "456", c.written);
        // Cancel is a completed operation: every button comes back.
        for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;
    }
    // Both are shared by the process and would make later tests see a special set on station 3.
    app::SpecialStationTable.clear();
    app::SpecialSetActive = false;
}

// Verify compares fewer parameters when the table's PA19 is "000A". The same difference in PA10 is
// present in both cases, and only the block setting decides whether it is listed.
TEST_F(HostMultiAxisWalkTest, AnAxisOnTheRestrictedBlockIsVerifiedOnItsBlockSettingAlone) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    grid.SetCol(kStation3Column);
    ui.Clear();
    // Reads the axis first, so that the word set next is the one difference between table and
    // amplifier.
    window->Command1[3]->PerformClick();
    ASSERT_TRUE(Shown().empty()) << Shown()[0];
    ASSERT_EQ(control->PokeStationParameter(2, 0, 10, u"4321"), S_OK);
    struct Case {
        const char* block;
        const char* message;
    };
    // The amplifier's PA10 differs; under "000A" it is not compared, PA19 is.
    for (const Case& c : {Case{"000A", "0010"}, Case{nullptr, "0010"}}) {
        const std::string held = params::MultiAxisParamTable.At(2, 0, 18);
        // The changed PA19 is itself a difference from the amplifier, so the first case lists PA19
        // and not PA10. The second keeps the value read and lists PA10 and not PA19.
        if (c.block) params::MultiAxisParamTable.At(2, 0, 18) = c.block;
        window->TabStrip1->SetTab(1);
        grid.SetCol(kStation3Column);
        ui.Clear();
        ui.PushButton(1);
        window->Command1[2]->PerformClick();
        ASSERT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui.Requests()[0].text.find("PA10 ") != std::string::npos, c.block == nullptr)
            << ui.Requests()[0].text;
        EXPECT_EQ(ui.Requests()[0].text.find("PA19 ") != std::string::npos, c.block != nullptr)
            << ui.Requests()[0].text;
        // Put back, since the second case needs the PA19 that was read from the amplifier.
        params::MultiAxisParamTable.At(2, 0, 18) = held;
    }
}

}  // namespace

namespace {

// sendEvent delivers at once, so the effect of a key can be checked on the next line. That is also
// why the events may live on the stack.
void SendKey(QWidget* to, int key, const QString& typed = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(to, &release);
}

// The character travels as the event's text and the key code says nothing, so a control that looks
// at codes alone would not react. It goes char by char, which suits plain ASCII.
void TypeText(QWidget* to, const std::string& text) {
    for (char ch : text) SendKey(to, Qt::Key_unknown, QString(QChar(ch)));
}

// Clicks the tab bar instead of calling SetTab, so that the handling tied to a real click, such as
// ending an open edit, runs too. The index counts from 0, SelectedTab from 1.
void ClickTab(forms::TabControl& tabs, int index) {
    QTabBar* bar = static_cast<QTabWidget*>(tabs.Widget())->tabBar();
    const QPoint at = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
}

}  // namespace

// Types into PA10 of station 1 through the grid's editor. It follows one value through three
// outcomes: accepted on Enter, refused when emptied, which locks the tab, and accepted because
// another tab was clicked.
TEST_F(HostMultiAxisWalkTest, TypingIntoTheGridEditsTheAxisValueWithTheRowsChecks) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    window->Show();
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    QWidget* table = grid.Widget();
    const int row = 10;
    grid.SetCol(5);
    grid.SetRow(row);
    grid.SetFocus();
    const std::string range = grid.TextMatrix(row, 4);
    // The letters below are dropped because the row is decimal. A hex row would let the "a" in and
    // the test would mean something else.
    ASSERT_FALSE(params::IsHexRangeText(range)) << range;
    const std::string minimum = app::SplitRangeText(range, '/').min;
    const std::string before = grid.TextMatrix(row, 5);
    ASSERT_NE(minimum, text::Trim(before));
    app::ParamsEdited = false;
    params::MltParamChanged = false;

    // A typed character opens the editor; letters never reach a decimal row; Enter takes the value.
    ui.Clear();
    TypeText(table, "x");
    ASSERT_TRUE(grid.Editing());
    // The first character opens the editor even when it is not allowed in the row; it is then left
    // out.
    EXPECT_EQ(grid.EditText(), "");
    TypeText(grid.EditWindow(), "a" + minimum + "q");
    EXPECT_EQ(grid.EditText(), minimum);
    SendKey(grid.EditWindow(), Qt::Key_Return);
    EXPECT_FALSE(grid.Editing());
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(grid.TextMatrix(row, 5), minimum);
    // Table entries are padded with blanks to ten characters, while the grid shows the bare text.
    // A minimum of "100" is stored with seven blanks after it.
    EXPECT_EQ(params::MultiAxisParamTable.At(0, 0, row - 1), minimum + std::string(10 - minimum.size(), ' '));
    EXPECT_TRUE(app::ParamsEdited);
    EXPECT_TRUE(params::MltParamChanged);

    // Deleting an open value: "0014", the value back, the editor open, the tab held.
    ui.Clear();
    ui.PushButton(1);
    SendKey(table, Qt::Key_F2);
    ASSERT_TRUE(grid.Editing());
    for (std::size_t i = 0; i < minimum.size(); ++i) SendKey(grid.EditWindow(), Qt::Key_Backspace);
    SendKey(grid.EditWindow(), Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_TRUE(grid.Editing());
    EXPECT_EQ(grid.EditText(), minimum);
    EXPECT_EQ(grid.TextMatrix(row, 5), minimum);
    EXPECT_TRUE(window->TabLocked);
    // The click ends the editing but may not change the tab, as the refused entry still holds it.
    ClickTab(*window->TabStrip1, 1);
    EXPECT_EQ(window->SelectedTab(), 1);
    EXPECT_FALSE(grid.Editing());
    // The grid losing the focus frees the tab.
    window->Command2[0]->SetFocus();
    QApplication::processEvents();
    if (window->TabLocked) {
        // Offscreen without an active window Qt sends no focus change; the grid is validated then.
        if (grid.Validate) {
            bool cancel = false;
            grid.Validate(cancel);
        }
    }
    EXPECT_FALSE(window->TabLocked);

    // An edit ended by a click on another tab: accepted, and the new tab is shown.
    grid.SetFocus();
    grid.SetCol(5);
    grid.SetRow(row);
    ui.Clear();
    // The first character opens the editor and is kept, and the rest goes into the editor: "100"
    // is typed as "1" and then "00".
    TypeText(table, text::Trim(before).substr(0, 1));
    ASSERT_TRUE(grid.Editing());
    TypeText(grid.EditWindow(), text::Trim(before).substr(1));
    ClickTab(*window->TabStrip1, 1);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(window->SelectedTab(), 2);
    EXPECT_EQ(window->CurrentTab, 2);
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(0, 0, row - 1)), text::Trim(before));
    EXPECT_EQ(test::FormLayoutFindings(*window), std::vector<std::string>{});
}

// Initial values replace all groups of the current axis after "0040" is confirmed, with one
// exception: PA19 keeps its value. Nothing is sent, so the change counts as a pending edit.
TEST_F(HostMultiAxisWalkTest, InitialValuesResetTheAxisAndKeepItsBlock) {
    params::ParaMlt_frm* window = StartOnStationZero();
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    const std::string block = params::MultiAxisParamTable.At(0, 0, 18);
    const std::string other = params::MultiAxisParamTable.At(1, 0, 9);
    params::MultiAxisParamTable.At(0, 0, 9) = "12345     ";
    params::MultiAxisParamTable.At(0, 2, 0) = "54321     ";
    // The definitions count group and number from 1, so defs[1][10] describes the parameter that
    // the table holds at At(0, 0, 9).
    const params::MltDefTable& defs = *window->Definitions.MltParamDefs;
    const std::string initial10 = text::Trim(defs[1][10].Value);
    app::ParamsEdited = false;
    params::MltParamChanged = false;
    grid.SetCol(5);
    // Cancel on "0040" leaves everything.
    ui.Clear();
    ui.PushButton(2);
    window->Command1[4]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0040"});
    EXPECT_EQ(params::MultiAxisParamTable.At(0, 0, 9), "12345     ");
    EXPECT_FALSE(app::ParamsEdited);
    ui.Clear();
    ui.PushButton(1);
    window->Command1[4]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0040"});
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(0, 0, 9)), initial10);
    // Initial values must be padded to the table's ten characters as well.
    EXPECT_EQ(params::MultiAxisParamTable.At(0, 0, 9).size(), 10u);
    EXPECT_NE(params::MultiAxisParamTable.At(0, 2, 0), "54321     ");
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(0, 0, 18)), text::Trim(block));
    EXPECT_EQ(params::MultiAxisParamTable.At(1, 0, 9), other);
    EXPECT_EQ(grid.TextMatrix(10, 5), initial10);
    EXPECT_TRUE(app::ParamsEdited);
    EXPECT_TRUE(params::MltParamChanged);
}

namespace {

// A click as the desktop delivers it: to the window under the pointer, whether or not it is the
// active one.
void ClickOn(forms::Control& control) {
    // The event goes to the native window and Qt finds the control under the point, so one that is
    // covered or disabled does not get the click, as on a real desktop. The window must have been
    // shown, or it has no handle.
    QWidget* top = control.Widget()->window();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPointF at = control.Widget()->mapTo(top, QPointF(control.Widget()->rect().center()));
    QMouseEvent press(QEvent::MouseButtonPress, at, handle->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, handle->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

// The list position of a station in the combo boxes (and the grid's axis position).
int AxisOf(const std::string& station) {
    // Station numbers may have gaps, so a position cannot be worked out from the number. Gives -1
    // for a station that is not listed, and callers check for that.
    for (std::size_t k = 0; k < app::HostStationList.size(); ++k) {
        if (text::Trim(app::HostStationList[k]) == station) return static_cast<int>(k);
    }
    return -1;
}

// Chooses list position `to` in a drop-down list with the arrow keys, from where it stands.
void ChooseWithKeys(forms::ComboBox& box, int to) {
    while (box.ListIndex() < to) SendKey(box.Widget(), Qt::Key_Down);
    while (box.ListIndex() > to) SendKey(box.Widget(), Qt::Key_Up);
}

}  // namespace

// The sample has a gap in its station numbers, so two ways of counting part here. Station 5 is 4
// in MultiAxisParamTable and address 4, that is its number less one, but its position in grid,
// combo boxes and AxisGroupEnabled is target, which is at most 3 since the grid ends at column 8.
TEST_F(HostMultiAxisWalkTest, TheColumnCopyGivesTheOtherStationOfTheKindTheValuesAndTheirBlock) {
    params::ParaMlt_frm* window = StartOnStationZero("host_zm48d_four.json");
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    window->Show();
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    ASSERT_EQ(grid.Cols(), 9);
    const int source = AxisOf("1");
    const int target = AxisOf("5");
    const int other = AxisOf("2");  // type 22
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(app::HostStationModels[static_cast<std::size_t>(source)],
              app::HostStationModels[static_cast<std::size_t>(target)]);

    // Station 1 on the block of four groups, read from its amplifier; station 5 keeps one of six.
    ASSERT_EQ(control->PokeStationParameter(0, 0, 19, u"000B"), S_OK);
    grid.SetCol(5 + source);
    ui.Clear();
    window->Command1[3]->PerformClick();
    ASSERT_TRUE(Shown().empty()) << Shown()[0];
    ASSERT_EQ(params::AxisGroupEnabled[4][static_cast<std::size_t>(source)], 0);
    ASSERT_EQ(params::AxisGroupEnabled[4][static_cast<std::size_t>(target)], 1);
    // Values of station 1 that station 5 does not hold yet, and a value of station 5's fifth group.
    const params::MltDefTable& defs = *window->Definitions.MltParamDefs;
    const std::string pa10 = app::SplitRangeText(text::Trim(defs[1][10].Range), '/').min;
    params::MultiAxisParamTable.At(0, 0, 9) = pa10;
    // The target must not hold the value beforehand, or the copy could not be told from doing
    // nothing.
    ASSERT_NE(text::Trim(params::MultiAxisParamTable.At(4, 0, 9)), pa10);
    const std::string pe01 = params::MultiAxisParamTable.At(4, 4, 0);
    app::ParamsEdited = false;
    params::MltParamChanged = false;

    // The copy button, clicked: the copy window opens on the column's station and the first one.
    ClickOn(*window->Command1[5]);
    auto* copy = dynamic_cast<params::ParMltCopy_frm*>(forms::FindLoadedForm("ParMltCopy_frm"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Visible());
    EXPECT_EQ(copy->Combo1[0]->ListIndex(), source);
    EXPECT_EQ(copy->Combo1[1]->ListIndex(), 0);
    EXPECT_EQ(copy->Combo1[0]->ListCount(), 4);
    // While the copy window is open the main buttons are off, so no transfer can run on values
    // that a copy is changing.
    for (int i = 0; i <= 5; ++i) EXPECT_FALSE(window->Command1[i]->Enabled()) << i;
    EXPECT_EQ(test::FormLayoutFindings(*copy), std::vector<std::string>{});

    // The main window in front again; each choice is made in the copy window and its Copy clicked.
    struct Case {
        int to;
        const char* message;
    };
    // The refusals come first and must leave the values and the edit flag alone: the station
    // itself gives "0305" and one of another type "9740". The last case copies and gives "0324".
    for (const Case& c : {Case{source, "0305"}, Case{other, "9740"}, Case{target, "0324"}}) {
        SCOPED_TRACE(c.message);
        QApplication::setActiveWindow(window->Window()->window());
        copy->Combo1[1]->SetFocus();
        ChooseWithKeys(*copy->Combo1[1], c.to);
        ASSERT_EQ(copy->Combo1[1]->ListIndex(), c.to);
        // Makes the copy window inactive again, because choosing from the list gave it the focus,
        // and the click must work from there.
        QApplication::setActiveWindow(window->Window()->window());
        ui.Clear();
        ui.PushButton(1);
        ClickOn(*copy->Command1[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        const bool copied = c.to == target;
        EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(4, 0, 9)) == pa10, copied);
        EXPECT_EQ(app::ParamsEdited, copied);
    }
    // Station 5 takes the block of station 1 with its groups: the fifth is closed, its cells empty.
    EXPECT_EQ(text::Trim(params::MultiAxisParamTable.At(4, 0, 18)), "000B");
    EXPECT_EQ(text::Trim(window->AxisBlockSetting[static_cast<std::size_t>(target)]), "000B");
    EXPECT_EQ(params::AxisGroupEnabled[4][static_cast<std::size_t>(target)], 0);
    // Closing a group hides its cells but does not erase the values held in the table.
    EXPECT_EQ(params::MultiAxisParamTable.At(4, 4, 0), pe01);
    EXPECT_EQ(grid.TextMatrix(10, 5 + target), pa10);
    EXPECT_TRUE(params::MltParamChanged);

    // Close: the buttons come back.
    ClickOn(*copy->Command1[1]);
    EXPECT_FALSE(copy->IsLoaded());
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(window->Command1[i]->Enabled()) << i;

    // Write all on station 5 sends the copied values and leaves the closed group alone.
    const std::string ampPe01 = AmplifierValue(*window, target, 4, 1);
    // A value that surely differs from the amplifier's. If the closed group were sent, PE01 would
    // change and the check after the write would see it.
    params::MultiAxisParamTable.At(4, 4, 0) = ampPe01 == "1" ? "2" : "1";
    grid.SetCol(5 + target);
    StartCallLog();
    ui.Clear();
    ui.PushButton(1);
    ui.PushButton(1);
    window->Command1[0]->PerformClick();
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], "0064");
    EXPECT_EQ(AmplifierValue(*window, target, 0, 10), pa10);
    EXPECT_EQ(AmplifierValue(*window, target, 0, 19), "000B");
    EXPECT_EQ(AmplifierValue(*window, target, 4, 1), ampPe01);
    // Put back before the save, so that the test's own value does not go into the host's file.
    params::MultiAxisParamTable.At(4, 4, 0) = pe01;

    // The close box saves through OK into station 5's block of the host's file.
    const std::string word = WordOf(target, 0, 10, pa10);
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    EXPECT_TRUE(window->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0307"});
    std::ifstream file(host.parameterFile, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Station 5's block is the fifth, 1920 to 2399, whatever its place in the list: PA10 is at
    // 1938 and PA19 at 1956.
    ASSERT_GE(image.size(), 5u * 480);
    EXPECT_EQ(ImageWord(image, 5, 10), text::Right(word, 4));
    EXPECT_EQ(ImageWord(image, 5, 19), "000B");
}

namespace {

// Another feature window of the main window, with a box that holds the focus while it is active.
class OtherWindow final : public forms::Form {
public:
    // An MDI child like the multi-axis window, so showing it takes the activation away from that
    // one. The text box gives it something that can hold the focus.
    OtherWindow() : Form("other_frm", forms::FormKind::MdiChild), box(*this, "Text1") {}
    forms::TextBox box;
};

// On the sample of four stations, as a person does it: another window in front, a click on the
// cell of Axis1's PA09 in the multi-axis window (whose activation fills its grid again), "20" typed
// and Enter: the value is PA09's, the cell current before the click keeps its value.
TEST_F(HostMultiAxisWalkTest, AClickOnACellOfTheInactiveWindowMakesThatCellCurrent) {
    params::ParaMlt_frm* window = StartOnStationZero("host_zm48d_four.json");
    ASSERT_NE(window, nullptr) << (Shown().empty() ? "" : Shown()[0]);
    window->Show();
    QApplication::setActiveWindow(MainWindow().Window());
    QApplication::processEvents();
    forms::FlexGrid& grid = *window->VSFlexGrid1;
    constexpr int kAxis1 = 5, kPa01 = 1, kPa09 = 9;
    // The current cell starts on PA01. If activation refilled the grid and lost the clicked cell,
    // the typed value would land here, and the last check on PA01 would catch it.
    grid.SetRow(kPa01);
    grid.SetCol(kAxis1);
    const std::string pa01 = grid.TextMatrix(kPa01, kAxis1);
    OtherWindow other;
    other.Show();
    test::ClickInWindow(other.box.Widget());
    // The case depends on the other window really being in front, so this is checked before the
    // click.
    ASSERT_EQ(forms::ActiveForm(), &other);
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    auto* table = qobject_cast<QTableWidget*>(grid.Widget());
    // The table's cells are drawn and clicked in its viewport, and visualRect gives the cell in
    // the viewport's coordinates.
    test::ClickInWindow(table->viewport(), table->visualRect(table->model()->index(kPa09, kAxis1)).center());
    EXPECT_EQ(forms::ActiveForm(), window);
    EXPECT_EQ(grid.Row(), kPa09);
    EXPECT_EQ(grid.Col(), kAxis1);
    ui.Clear();
    TypeText(table, "2");
    ASSERT_TRUE(grid.Editing());
    TypeText(grid.EditWindow(), "0");
    SendKey(grid.EditWindow(), Qt::Key_Return);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(text::Trim(grid.TextMatrix(kPa09, kAxis1)), "20");
    EXPECT_EQ(grid.TextMatrix(kPa01, kAxis1), pa01);
    // Unloaded while the local object still exists, before the fixture takes the main window down.
    other.Unload();
}

}  // namespace
