// The device-function list beside the pin board and the device check window, as a person uses
// them against the simulated amplifier through the automation server and the generated data
// folder: the list's labels, its size and its buttons; a function dragged from it onto a pin; the
// check window's colours, its selection cells and its read, write, compare and initial values;
// the check printed on paper.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <fstream>

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "io/device_check.h"
#include "io/device_setting.h"
#include "io/device_setting_save.h"
#include "io/device_tables.h"
#include "io/dido_check_list.h"
#include "io/gui/device_windows.h"
#include "io/gui/didodevchk_frm.h"
#include "io/gui/didodevlst_frm.h"
#include "io/gui/didodevset_frm.h"
#include "io/gui/didoprint_frm.h"
#include "io/wiring.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_string.h"
#include "project/device_file.h"
#include "project/project_state.h"
#include "support/host_image.h"
#include "support/pdf_pages.h"
#include "support/window_fixture.h"
#include "testrun/model_table_wiring.h"

namespace twr::io {
namespace {

LONG SystemCode(int type) {
    const LONG codes[] = {13, 14, 15, 16, 17, 19};
    return codes[type - 20];
}

std::string T(const std::string& s) { return text::Trim(s); }
bool Shows(const forms::Control& c) { return c.Widget()->isVisibleTo(c.Widget()->window()); }

class DeviceListCheckTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        testrun::WireModelTableRoutines();
        Wire();
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
    }
    void TearDown() override {
        project::ClosingWindows = true;  // the windows close without their question
        WindowFixture::TearDown();
        project::ClosingWindows = false;
        app::HostStartMode = 0;
        app::HostEditWindowCount = 0;
        app::ResetSharedParamFile();
        params::ResetHostWords();
        params::MultiAxisParamTable.Clear();
        comm::CurrentStationKey.clear();
        app::WorkFolder.clear();
    }

    // The amplifier of this type online by USB, a control mode that allows every operation.
    void Use(int type) {
        ASSERT_EQ(control->SelectModel(type), S_OK);
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        comm::OfflineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(SystemCode(type), 1, &ret), S_OK);
        ASSERT_EQ(comm::OfflineComm->Open(SystemCode(type), 2, &ret), S_OK);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = 0;
        app::ExtUnitNumber = 0;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();
        ASSERT_EQ(control->PokeParameter(0, 19, u"000C"), S_OK);
        ui.Clear();
    }
    void Offline() {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
    // The board as the menu opens it, then the list beside it.
    DidoDevLst_frm* OpenBoardAndList(bool initialValues = true) {
        board = dynamic_cast<DidoDevSet_frm*>(forms::ShowForm(kDeviceSettingWindow));
        EXPECT_TRUE(board && board->IsLoaded());
        if (!board || !board->IsLoaded()) return nullptr;
        if (initialValues) board->Command1[3]->PerformClick();
        auto* list = dynamic_cast<DidoDevLst_frm*>(forms::ShowForm(kDeviceListWindow));
        EXPECT_TRUE(list && list->IsLoaded());
        return list && list->IsLoaded() ? list : nullptr;
    }
    DidoDevChk_frm* OpenCheck() {
        DidoDevLst_frm* list = OpenBoardAndList();
        if (!list) return nullptr;
        EXPECT_TRUE(board->ChkSetData());
        list->Command1[1]->PerformClick();
        auto* check = dynamic_cast<DidoDevChk_frm*>(forms::FindLoadedForm(kDeviceCheckWindow));
        EXPECT_NE(check, nullptr);
        return check;
    }
    static int Row(const std::vector<std::string>& table, const std::string& code) {
        for (std::size_t e = 0; e < table.size(); ++e)
            if (DeviceFunctionCode(table[e]) == code) return static_cast<int>(e);
        ADD_FAILURE() << "no function " << code;
        return 0;
    }
    // The check window's name and cell of an input function, by code (element e in row e - 1).
    forms::Label& InputName(DidoDevChk_frm& w, const std::string& code) {
        return *w.Label4.at(static_cast<std::size_t>(Row(InputDeviceTable, code) - 1));
    }
    forms::Label& InputCell(DidoDevChk_frm& w, const std::string& code) {
        return *w.Label5.at(static_cast<std::size_t>(Row(InputDeviceTable, code) - 1));
    }
    std::int16_t& Flag(const std::string& code) {
        return DeviceOnFlags.at(static_cast<std::size_t>(Row(InputDeviceTable, code)));
    }
    static void Chord(forms::Form& w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        QApplication::sendEvent(w.Widget(), &press);
    }
    std::string Amplifier(const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter("3", number, type, value), -1);
        return value;
    }
    std::string SelectionRow(std::size_t i) { return T(app::DevSetTable.at(i).Value); }
    // A host start of this amplifier as station 1 of the host tool's project: its word table, its
    // block of the shared parameter image (all words 0) read into the station's values.
    void HostStart(int type) {
        Use(type);
        params::WireHostWords();
        app::HostStartMode = 1;
        app::HostStationList = {"1"};
        app::HostStationTypes = {std::to_string(type)};
        app::HostStationSubKinds = {"0"};
        comm::CurrentStationKey = "1";
        app::WorkFolder = tempDir.string() + "/work/";
        app::HostToolCode = "KT1P";
        test::PutHostImage();
        ASSERT_EQ(params::LoadParamFileIndex(), -1);
        std::int16_t listIndex = 0;
        ASSERT_EQ(params::SelectParamWordTable(listIndex), -1);
        ASSERT_EQ(params::LoadStationParams(1), -1);
        // Offline, as a host tool starts the program for its project; the board says so once.
        Offline();
        ui.Clear();
        Answer(app::kButtonOk);
    }

    DidoDevSet_frm* board = nullptr;
};

// ---- the list window ----

TEST_F(DeviceListCheckTest, TheListShowsEveryOfferedFunctionAndHidesTheOthers) {
    Use(20);
    DidoDevLst_frm* w = OpenBoardAndList();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Caption(), "Device list");
    // Thirteen input rows: the record of class "2" (TLC) has no label.
    ASSERT_EQ(InputDeviceTable.size(), 13u);
    EXPECT_TRUE(Shows(*w->Label1[12]));
    EXPECT_FALSE(Shows(*w->Label1[13]));
    EXPECT_EQ(w->Label1[1]->Caption(), "SON     Servo-on");
    EXPECT_EQ(w->Label1[1]->BackColor(), DidoDevLst_frm::kLabelBack);
    EXPECT_EQ(w->Label1[1]->Top() - w->Label1[0]->Top(), 225);
    for (std::size_t k = 0; k < 13; ++k) EXPECT_NE(w->Label1[k]->Caption().find("TLC"), 0u) << "class 2 never listed";
    // Class "1" (LOP, SOS): visible but empty; the "FF" output keeps its row, hidden.
    const auto lop = static_cast<std::size_t>(Row(InputDeviceTable, "0E"));
    const auto sos = static_cast<std::size_t>(Row(OutputDeviceTable, "0C"));
    const auto ff = static_cast<std::size_t>(Row(OutputDeviceTable, "FF"));
    EXPECT_TRUE(Shows(*w->Label1[lop]));
    EXPECT_EQ(w->Label1[lop]->Caption(), "");
    EXPECT_EQ(w->Label3[sos]->Caption(), "");
    EXPECT_EQ(ff, OutputDeviceTable.size() - 1);
    EXPECT_FALSE(Shows(*w->Label3[ff]));
    EXPECT_EQ(w->Label3[ff]->Caption(), "");
    // Ctrl+Win+K shows them; the hidden output stays hidden and empty.
    Chord(*w);
    EXPECT_EQ(T(w->Label1[lop]->Caption()), "LOP     Control switching");
    EXPECT_EQ(T(w->Label3[sos]->Caption()), "SOS     Servo-on state");
    EXPECT_EQ(w->Label3[ff]->Caption(), "");
    // Type 20: the fixed size.
    EXPECT_NEAR(w->ScaleHeight(), 7215, 15);
    EXPECT_NEAR(w->Command1[0]->Left(), 8015, 15);
    EXPECT_NEAR(w->Command1[0]->Top(), 6705, 15);
    EXPECT_FALSE(Shows(*w->Command1[2]));
    EXPECT_EQ(w->Command1[0]->Caption(), "Close");
}

TEST_F(DeviceListCheckTest, OnTypeTwentyThreeTheSizeFollowsTheFrames) {
    Use(23);
    DidoDevLst_frm* w = OpenBoardAndList();
    ASSERT_NE(w, nullptr);
    const int f1 = w->Frame1->Height(), f2 = w->Frame2->Height();
    ASSERT_GT(f1, f2);  // 13 inputs, 10 outputs
    EXPECT_EQ(f1, 270 + 12 * 225 + 225 + 30);
    // Within a pixel (15 twips).
    EXPECT_NEAR(w->Command1[1]->Top(), f2 + 60, 15);
    EXPECT_NEAR(w->Command1[0]->Top(), w->Command1[1]->Top() + w->Command1[1]->Height() + 20, 15);
    EXPECT_NEAR(w->Command1[0]->Left(), 8000, 15);
    EXPECT_NEAR(w->ScaleHeight(), f2 + w->Command1[0]->Height() + w->Command1[1]->Height() + 80 + 20, 15);
}

TEST_F(DeviceListCheckTest, TheSelectionFlagsComeFromTheAmplierTheDefinitionsOrTheDeviceFile) {
    struct Case {
        const char* what;
        bool online;
        bool deviceFile;
        std::int16_t son, res;
    };
    // The amplifier holds SON and RES on; the initial value none; the device file only RES.
    const Case cases[] = {
        {"online", true, false, 1, 1}, {"offline", false, false, 0, 0}, {"device file", false, true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(20);
        ASSERT_EQ(control->PokeParameter(3, 1, u"0003"), S_OK);
        app::DevSetTable.clear();
        if (c.deviceFile) {
            ASSERT_TRUE(project::LoadDeviceSettings(1));
            app::DevSetTable.at(1).Value = "0002h";
        }
        if (!c.online) Offline();
        for (int i = 0; i < 4; ++i) Answer(app::kButtonOk);
        DidoDevLst_frm* w = OpenBoardAndList(false);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(DevAmpRead, c.online);
        EXPECT_EQ(Flag("02"), c.son);
        EXPECT_EQ(Flag("03"), c.res);
        project::ClosingWindows = true;
        forms::ResetForms();
        project::ClosingWindows = false;
        app::DevSetClosed = false;
        ui.Clear();
    }
}

TEST_F(DeviceListCheckTest, TheListClosesOnceTheBoardIsClosed) {
    Use(20);
    DidoDevLst_frm* w = OpenBoardAndList();
    ASSERT_NE(w, nullptr);
    Answer(app::kButtonOk);  // "0181": every device window closes
    EXPECT_TRUE(board->Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(app::DevSetClosed);
    EXPECT_FALSE(w->IsLoaded());
    // A list activated after the board was closed closes at once, with no question.
    w->Show();
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0181"});
}

TEST_F(DeviceListCheckTest, TheCheckButtonNeedsEveryPinAssigned) {
    Use(20);
    DidoDevLst_frm* w = OpenBoardAndList(false);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(board->ChkSetData());
    Answer(app::kButtonOk);
    QTest::mouseClick(w->Command1[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0197"});
    EXPECT_EQ(forms::FindLoadedForm(kDeviceCheckWindow), nullptr);
    EXPECT_TRUE(w->IsLoaded());
    ui.Clear();
    board->Command1[3]->PerformClick();
    ASSERT_TRUE(board->ChkSetData());
    QTest::mouseClick(w->Command1[1]->Widget(), Qt::LeftButton);
    EXPECT_TRUE(Shown().empty());
    forms::Form* check = forms::FindLoadedForm(kDeviceCheckWindow);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(forms::ActiveForm(), check);
}

TEST_F(DeviceListCheckTest, AListLabelDraggedOntoAPinAssignsItsFunction) {
    Use(20);
    DidoDevLst_frm* w = OpenBoardAndList();
    ASSERT_NE(w, nullptr);
    const auto cdp = static_cast<std::size_t>(Row(InputDeviceTable, "0D"));
    forms::Label& source = *w->Label1[cdp];
    forms::Label& target = *board->Label9[0];
    // Both windows side by side on the screen, the list in front.
    QWidget* top = source.Widget()->window();
    auto at = [top](const forms::Control& c) {
        return top->mapFromGlobal(c.Widget()->mapToGlobal(c.Widget()->rect().center()));
    };
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(source));
    QTest::mouseMove(top->windowHandle(), at(target));
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(target));
    QApplication::processEvents();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(target.Caption(), "CDP");
    EXPECT_EQ(target.BackColor(), kPinAssigned);
    EXPECT_EQ(DiDevDt[0].PrmVal.substr(6, 2), "0D");
    EXPECT_EQ(T(app::DevSetTable.at(InputSettingRow(0)).Value).substr(6, 2), "0D");
    // A hidden function's empty label starts no drag.
    const auto lop = static_cast<std::size_t>(Row(InputDeviceTable, "0E"));
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(*w->Label1[lop]));
    QTest::mouseMove(top->windowHandle(), at(*board->Label9[1]));
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(*board->Label9[1]));
    QApplication::processEvents();
    EXPECT_NE(board->Label9[1]->Caption(), "LOP");
    EXPECT_NE(board->Label9[1]->BackColor(), kPinAssigned);
}

TEST_F(DeviceListCheckTest, InAHostStartOkHandsTheSettingsToTheStation) {
    HostStart(23);
    DidoDevLst_frm* w = OpenBoardAndList();
    ASSERT_NE(w, nullptr);
    ui.Clear();
    EXPECT_TRUE(Shows(*w->Command1[2]));
    EXPECT_EQ(w->Command1[2]->Caption(), "OK");
    EXPECT_EQ(w->Command1[0]->Caption(), "Cancel");
    EXPECT_EQ(app::HostEditWindowCount, 1);
    EXPECT_TRUE(app::ParamsEdited);  // the board's initial values went into the station
    // The four selection words of the table, the station holding others.
    const char* words[] = {"0001", "0002", "0004", "0008"};
    for (std::size_t i = 0; i < 4; ++i) {
        app::DevSetTable.at(i + 1).Value = std::string(words[i]) + "h";
        StationParameterCell("3", std::to_string(19 + i)) = "0000";
    }
    Answer(app::kButtonOk);  // "0307"
    Answer(app::kButtonOk);  // "0181": the device windows close together
    QTest::mouseClick(w->Command1[2]->Widget(), Qt::LeftButton);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0307", "0181"}));
    EXPECT_FALSE(forms::FindLoadedForm(kDeviceListWindow));
    EXPECT_FALSE(forms::FindLoadedForm(kDeviceSettingWindow));
    EXPECT_FALSE(app::ParamsEdited);
    EXPECT_EQ(app::HostEditWindowCount, 0);
    params::MultiAxisParamTable.Clear();
    ASSERT_EQ(params::LoadStationParams(1), -1);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(T(StationParameterCell("3", std::to_string(19 + i))), words[i]) << 19 + i;
    EXPECT_EQ(T(StationParameterCell("3", "3")), T(app::DevSetTable.at(InputSettingRow(0)).Value).substr(0, 4));
}

TEST_F(DeviceListCheckTest, InAHostStartAFailedSaveKeepsTheEditAndStillCloses) {
    HostStart(23);
    DidoDevLst_frm* w = OpenBoardAndList();
    ASSERT_NE(w, nullptr);
    ui.Clear();
    ASSERT_TRUE(app::ParamsEdited);
    // The host tool's folder is a regular file: the station's block cannot be written.
    app::WorkFolder = tempDir.string() + "/plain/";
    std::ofstream(tempDir / "plain").flush();
    app::HostParamImage.clear();
    for (int i = 0; i < 4; ++i) Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.front(), "0307");
    EXPECT_EQ(shown.back(), "0181");  // the failed write was reported between them
    EXPECT_TRUE(app::ParamsEdited);
    EXPECT_FALSE(forms::FindLoadedForm(kDeviceListWindow));
    // Cancel at "0307" copies nothing and closes too.
    ui.Clear();
    app::WorkFolder = tempDir.string() + "/work/";
    app::DevSetClosed = false;  // as the menu opens the board again
    Answer(app::kButtonOk);     // the board's "0221"
    w = OpenBoardAndList();
    ASSERT_NE(w, nullptr);
    StationParameterCell("3", "19") = "0003";
    ui.Clear();
    Answer(app::kButtonCancel);
    Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0307", "0181"}));
    EXPECT_TRUE(app::ParamsEdited);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(StationParameterCell("3", "19"), "0003");
}

// ---- the check window ----

TEST_F(DeviceListCheckTest, InAHostStartTheCheckWindowTakesTheMarksFromTheStation) {
    HostStart(23);
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    StationParameterCell("3", "19") = "0002";  // RES
    StationParameterCell("3", "22") = "0001";  // CDP
    w->Refresh();
    EXPECT_TRUE(project::DevFileDsp);
    EXPECT_EQ(SelectionRow(1), "0002h");
    EXPECT_EQ(Flag("02"), 0);
    EXPECT_EQ(Flag("03"), 1);
    EXPECT_EQ(Flag("0D"), 1);
    EXPECT_EQ(InputCell(*w, "03").Caption(), "ON");
    EXPECT_EQ(InputCell(*w, "0D").Caption(), "ON");
    EXPECT_EQ(InputCell(*w, "02").Caption(), "");
}

TEST_F(DeviceListCheckTest, TheCheckWindowColoursWhatTheAssignmentUses) {
    Use(20);
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Caption(), "I/O device check");
    // Under the board, at the left edge.
    EXPECT_NEAR(w->Top(), board->Height() + 5, 15);
    EXPECT_EQ(w->Left(), 0);
    // Pin 1 carries three codes on type 20 sub-kind 0; LOP is not offered.
    DiDevDt[0].PrmVal = "00050304";
    for (auto& r : DiDevDt)
        if (&r != &DiDevDt[0]) r.PrmVal = "00000000";
    w->Refresh();
    for (const char* code : {"05", "03", "04"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(InputName(*w, code).BackColor(), kCheckUsed);
        EXPECT_EQ(InputName(*w, code).ForeColor(), kCheckBlack);
        EXPECT_EQ(InputCell(*w, code).BackColor(), kCheckSelectable);
    }
    EXPECT_EQ(InputName(*w, "0A").BackColor(), kCheckGrey);  // used by nothing
    EXPECT_EQ(InputName(*w, "0E").ForeColor(), kCheckGrey);
    EXPECT_EQ(InputCell(*w, "0E").BackColor(), kCheckGrey);
    EXPECT_EQ(T(InputName(*w, "0E").Caption()), "LOP");
    // Not offered but assigned: black text and a selectable cell.
    DiDevDt[1].PrmVal = "0000000E";
    w->Refresh();
    EXPECT_EQ(InputName(*w, "0E").BackColor(), kCheckUsed);
    EXPECT_EQ(InputName(*w, "0E").ForeColor(), kCheckBlack);
    EXPECT_EQ(InputCell(*w, "0E").BackColor(), kCheckSelectable);
    // A function only a fixed code of the model names is used too.
    bool fixedSeen = false;
    for (std::size_t e = 0; e + 1 < app::DioParamTable.size(); ++e) {
        const std::string fixed = app::DoFixedCode(app::DioParamTable[e]);
        if (fixed.empty()) continue;
        fixedSeen = true;
        const int row = Row(OutputDeviceTable, text::Mid(fixed, 3, 2));
        for (auto& r : DoDevDt) r.PrmVal = "0000";
        w->Refresh();
        EXPECT_EQ(w->Label8.at(static_cast<std::size_t>(row - 1))->BackColor(), kCheckUsed) << fixed;
    }
    EXPECT_TRUE(fixedSeen);
    EXPECT_EQ(w->Label8.at(static_cast<std::size_t>(Row(OutputDeviceTable, "08") - 1))->BackColor(), kCheckGrey);
    // The no-function output leaves its row empty; 12 inputs: no second column headers.
    EXPECT_FALSE(Shows(*w->Label8.at(static_cast<std::size_t>(Row(OutputDeviceTable, "FF") - 1))));
    EXPECT_FALSE(Shows(*w->Label2[1]));
    EXPECT_FALSE(Shows(*w->Label3[3]));
    EXPECT_TRUE(Shows(*w->Label2[0]));
}

TEST_F(DeviceListCheckTest, ClickingTheCellsSetsAndClearsTheSelection) {
    Use(20);
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    for (auto& f : DeviceOnFlags) f = 0;
    w->Refresh();
    forms::Label& son = InputCell(*w, "02");
    ASSERT_EQ(son.BackColor(), kCheckSelectable);
    QTest::mouseClick(son.Widget(), Qt::LeftButton);
    EXPECT_EQ(son.Caption(), "ON");
    EXPECT_EQ(Flag("02"), 1);
    EXPECT_EQ(SelectionRow(1), "0001h");
    QTest::mouseClick(son.Widget(), Qt::LeftButton);
    EXPECT_EQ(son.Caption(), "");
    EXPECT_EQ(Flag("02"), 0);
    EXPECT_EQ(SelectionRow(1), "0000h");
    // A grey cell with its flag set (kept from the amplifier) clears the flag.
    Flag("0E") = 1;
    forms::Label& lop = InputCell(*w, "0E");
    ASSERT_EQ(lop.BackColor(), kCheckGrey);
    QTest::mouseClick(lop.Widget(), Qt::LeftButton);
    EXPECT_EQ(Flag("0E"), 0);
    // An output cell never changes.
    const std::vector<std::int16_t> flags = DeviceOnFlags;
    const std::string row = SelectionRow(1);
    QTest::mouseClick(w->Label9[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(w->Label9[1]->Caption(), "");
    EXPECT_EQ(DeviceOnFlags, flags);
    EXPECT_EQ(SelectionRow(1), row);
    // Ctrl+Win+K: every name black, every function with a bit selectable.
    Chord(*w);
    for (std::size_t e = 1; e < InputDeviceTable.size(); ++e) {
        EXPECT_EQ(w->Label4[e - 1]->ForeColor(), kCheckBlack) << e;
        EXPECT_EQ(w->Label5[e - 1]->BackColor() == kCheckSelectable, HasSelectionBit(InputDeviceTable[e])) << e;
    }
    // The next activation greys them again.
    w->Refresh();
    EXPECT_EQ(InputName(*w, "0E").ForeColor(), kCheckGrey);
}

TEST_F(DeviceListCheckTest, WritingTheSelectionSendsTheWordsAndChecksTheReadBack) {
    struct Case {
        int type;
        std::vector<std::string> numbers;
    };
    for (const Case& c : {Case{20, {"1", "2"}}, Case{23, {"19", "20", "21", "22"}}}) {
        SCOPED_TRACE(c.type);
        Use(c.type);
        for (const std::string& n : c.numbers) ASSERT_EQ(control->PokeParameter(3, std::stol(n), u"0001"), S_OK);
        DidoDevChk_frm* w = OpenCheck();
        ASSERT_NE(w, nullptr);
        ui.Clear();
        // No flags: "0000" for every word.
        for (auto& f : DeviceOnFlags) f = 0;
        Answer(app::kButtonOk);  // "0175"
        Answer(app::kButtonOk);  // "0178"
        w->Command1[1]->PerformClick();
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0178"}));
        for (const std::string& n : c.numbers) EXPECT_EQ(Amplifier(n), "0000") << n;
        // SON and the first function of the last word on: each in its own word.
        Flag("02") = 1;
        Flag("0D") = 1;
        ui.Clear();
        Answer(app::kButtonOk);
        Answer(app::kButtonOk);
        w->Command1[1]->PerformClick();
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0178"}));
        EXPECT_EQ(Amplifier(c.numbers.front()), "0001");
        EXPECT_EQ(Amplifier(c.numbers.back()), "0001");  // CDP is bit 0 of the last word on both
        if (c.type == 23) {
            EXPECT_EQ(Amplifier("20"), "0000");
            EXPECT_EQ(Amplifier("21"), "0000");
        }
        EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
        project::ClosingWindows = true;
        forms::ResetForms();
        project::ClosingWindows = false;
        app::DevSetClosed = false;
    }
}

TEST_F(DeviceListCheckTest, AReadBackOtherThanWrittenCountsOnlyInTheFunctionsBits) {
    Use(20);
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    for (auto& f : DeviceOnFlags) f = 0;
    // Bit 15 of the first word belongs to no function: the amplifier keeps it, no complaint.
    ASSERT_EQ(control->PokeParameter(3, 1, u"8000"), S_OK);
    ASSERT_EQ(control->KeepOwnValue(3, 1, 1), S_OK);
    ui.Clear();
    Answer(app::kButtonOk);
    Answer(app::kButtonOk);
    w->Command1[1]->PerformClick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0178"}));
    EXPECT_EQ(Amplifier("1"), "8000");
    // A kept bit of a function (RES): "0177" with its symbol.
    ASSERT_EQ(control->PokeParameter(3, 1, u"0002"), S_OK);
    ui.Clear();
    Answer(app::kButtonOk);
    Answer(app::kButtonOk);
    w->Command1[1]->PerformClick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0177"}));
    EXPECT_EQ(Detail(1, "0177"), "\r\nRES\r\n");
    ASSERT_EQ(control->KeepOwnValue(3, 1, 0), S_OK);
}

TEST_F(DeviceListCheckTest, ComparingListsTheFunctionsWhoseFlagDiffers) {
    Use(20);
    ASSERT_EQ(control->PokeParameter(3, 1, u"0001"), S_OK);
    ASSERT_EQ(control->PokeParameter(3, 2, u"0000"), S_OK);
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    // Read: SON marked, from the amplifier; the board's table follows.
    ui.Clear();
    w->Command1[0]->PerformClick();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Flag("02"), 1);
    EXPECT_EQ(InputCell(*w, "02").Caption(), "ON");
    EXPECT_EQ(SelectionRow(1), "0001h");
    Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0174"});
    // One flag differing: "0010" with that function's symbol.
    QTest::mouseClick(InputCell(*w, "0D").Widget(), Qt::LeftButton);
    ui.Clear();
    Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_EQ(Detail(0, "0010"), "\r\nCDP\r\n");
    // Another model on the link: "9738" and nothing compared.
    ASSERT_EQ(control->SelectModel(21), S_OK);
    ui.Clear();
    Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9738"});
}

TEST_F(DeviceListCheckTest, OfflineTheCheckWindowShowsAndTakesTheInitialValues) {
    Use(20);
    Offline();
    for (int i = 0; i < 4; ++i) Answer(app::kButtonOk);  // the board's "0221"
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    ui.Clear();
    for (std::size_t b = 0; b < 3; ++b) EXPECT_FALSE(w->Command1[b]->Enabled()) << b;
    EXPECT_TRUE(w->Command1[3]->Enabled());
    EXPECT_EQ(T(InputName(*w, "02").Caption()), "SON");
    // Button 3: the initial values (none on), and the table rebuilt.
    Flag("02") = 1;
    app::DevSetTable.at(1).Value = "0001h";
    w->Command1[3]->PerformClick();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Flag("02"), 0);
    EXPECT_EQ(InputCell(*w, "02").Caption(), "");
    EXPECT_EQ(SelectionRow(1), "0000h");
}

TEST_F(DeviceListCheckTest, ADeviceFileOpenedReloadsTheListAndTheActiveCheckWindow) {
    Use(20);
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    auto* list = dynamic_cast<DidoDevLst_frm*>(forms::FindLoadedForm(kDeviceListWindow));
    ASSERT_NE(list, nullptr);
    // A device file with RES selected, then the selection cleared in the windows.
    for (auto& f : DeviceOnFlags) f = 0;
    Flag("03") = 1;
    DevDtSv();
    app::SelectedFilePath = (tempDir / "selection.prd").string();
    ASSERT_EQ(project::PrdFileSave(), -1);
    w->Refresh();
    ASSERT_EQ(InputCell(*w, "03").Caption(), "ON");
    QTest::mouseClick(InputCell(*w, "03").Widget(), Qt::LeftButton);
    ASSERT_EQ(Flag("03"), 0);
    ASSERT_EQ(forms::ActiveForm(), w);
    ui.Clear();
    ASSERT_EQ(project::OpenDeviceFileOfWindows(), -1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(list->IsLoaded());
    EXPECT_TRUE(list->ActDone);
    EXPECT_EQ(Flag("03"), 1);
    EXPECT_EQ(InputCell(*w, "03").Caption(), "ON");
    EXPECT_EQ(T(list->Label1[1]->Caption()), "SON     Servo-on");
}

// ---- the routines under the windows ----

TEST_F(DeviceListCheckTest, TheWordsAndTheirComparisonCoverTheFunctionsBitsOnly) {
    Use(23);
    ASSERT_TRUE(FillDeviceTables());
    for (auto& f : DeviceOnFlags) f = 0;
    Flag("03") = 1;  // word 1 bit 1
    Flag("09") = 1;  // word 2 bit 2
    Flag("0B") = 1;  // word 3 bit 1
    EXPECT_EQ(SelectionWords(), (std::array<std::string, 4>{"0002", "0004", "0002", "0000"}));
    SelectionWrite write;
    ASSERT_TRUE(SelectionWriteOf(23, write));
    EXPECT_EQ(write.group, "3");
    EXPECT_EQ(write.numbers, (std::vector<std::string>{"19", "20", "21", "22"}));
    EXPECT_EQ(write.count, 4);
    EXPECT_FALSE(SelectionWriteOf(21, write));
    struct Case {
        std::vector<std::string> words;
        const char* differing;
    };
    const Case cases[] = {
        {{"0002", "0004", "0002", "0000"}, ""},
        {{"FFE2h", "0004", "0002", "FFF8"}, ""},               // bits of no function
        {{"0000", "0004", "0003", "0000"}, "RES\r\nLSP\r\n"},  // RES missing, LSP extra
        {{"0002", "0000", "0002", "0001"}, "ST2\r\nCDP\r\n"},  // ST2's symbol list starts empty
    };
    for (const Case& c : cases) {
        std::string list;
        EXPECT_EQ(DspComp(4, c.words, list), std::string(c.differing).empty()) << c.differing;
        EXPECT_EQ(list, c.differing);
    }
    // Only the words asked for are compared.
    std::string list;
    EXPECT_TRUE(DspComp(1, {"0002"}, list));
}

// ---- the check on paper ----

TEST_F(DeviceListCheckTest, TheCheckPageGreysWhatTheWindowColoursAndPrintsOnePage) {
    Use(20);
    DidoDevChk_frm* w = OpenCheck();
    ASSERT_NE(w, nullptr);
    DiDevDt[0].PrmVal = "00050304";  // pin 1 carries SON, RES and PC
    for (auto& r : DiDevDt)
        if (&r != &DiDevDt[0]) r.PrmVal = "00000000";
    w->Refresh();
    QTest::mouseClick(InputCell(*w, "05").Widget(), Qt::LeftButton);
    ASSERT_FALSE(InputCell(*w, "05").Caption().empty());
    const std::string mark = InputCell(*w, "05").Caption();
    const auto row = [this](const std::string& code) {
        return static_cast<std::size_t>(Row(InputDeviceTable, code) - 1);
    };
    {
        DidoDevChkPri_frm page;
        page.Load();
        EXPECT_EQ(page.Caption(), w->Caption());
        EXPECT_EQ(page.Label1[1]->Caption(), w->Label1[1]->Caption());
        struct Case {
            const char* code;
            std::int32_t nameBack, cellBack;
            bool namePrinted;
            bool marked;
        };
        for (const Case c : {Case{"05", kCheckGrey, kCheckGrey, true, true},   // assigned, selected
                             Case{"03", kCheckGrey, kCheckGrey, true, false},  // assigned, selectable
                             Case{"0A", 0xFFFFFF, kCheckGrey, true, false},    // used by nothing
                             Case{"0E", 0xFFFFFF, 0xFFFFFF, false, false}}) {  // neither offered nor assigned
            SCOPED_TRACE(c.code);
            const std::size_t k = row(c.code);
            EXPECT_TRUE(page.Label4[k]->Visible());
            EXPECT_TRUE(page.Label5[k]->Visible());
            EXPECT_EQ(page.Label4[k]->BackColor(), c.nameBack);
            EXPECT_EQ(page.Label5[k]->BackColor(), c.cellBack);
            EXPECT_EQ(page.Label4[k]->Caption(), c.namePrinted ? "\r\n" + w->Label4[k]->Caption() : "");
            EXPECT_EQ(page.Label5[k]->Caption(), c.marked ? "\r\n" + mark : "");
        }
        // Rows past the table, the second columns' headers (12 inputs) and the legend.
        EXPECT_FALSE(page.Label4[InputDeviceTable.size() - 1]->Visible());
        EXPECT_FALSE(page.Label2[1]->Visible());
        EXPECT_FALSE(page.Label3[3]->Visible());
        EXPECT_TRUE(page.Label2[0]->Visible());
        EXPECT_EQ(page.Label10[0]->BackColor(), kCheckGrey);
        EXPECT_EQ(page.Label10[1]->BackColor(), 0xFFFFFF);
        EXPECT_EQ(page.Label10[3]->Caption(), "\r\n" + w->Label10[3]->Caption());
        EXPECT_EQ(page.Label11[2]->Caption(), w->Label11[2]->Caption());
        page.Unload();
    }
    // File > Print with the check window active prints the check layout as one page.
    const auto pdf = tempDir / "check.pdf";
    forms::CurrentPrinter() = forms::PrinterSettings{};
    forms::CurrentPrinter().outputFile = pdf.string();
    ASSERT_EQ(forms::ActiveForm(), w);
    const app::WindowFileOperations* files = app::FindWindowFileOperations(project::kDeviceWindowKind);
    ASSERT_TRUE(files && files->print);
    files->print();
    forms::CurrentPrinter() = forms::PrinterSettings{};
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_EQ(forms::FindLoadedForm(kDeviceCheckPrintLayout), nullptr);
    EXPECT_EQ(forms::FindLoadedForm(kDeviceSettingPrintLayout), nullptr);
}

TEST_F(DeviceListCheckTest, PrintingFromTheListWindowPrintsTheBoard) {
    Use(20);
    DidoDevLst_frm* list = OpenBoardAndList();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->Widget(), Qt::LeftButton);
    ASSERT_EQ(forms::ActiveForm(), list);
    const auto pdf = tempDir / "board.pdf";
    forms::CurrentPrinter() = forms::PrinterSettings{};
    forms::CurrentPrinter().outputFile = pdf.string();
    // No check window is loaded: only the board's layout can be printed.
    const app::WindowFileOperations* files = app::FindWindowFileOperations(project::kDeviceWindowKind);
    ASSERT_TRUE(files && files->print);
    EXPECT_NO_THROW(files->print());
    forms::CurrentPrinter() = forms::PrinterSettings{};
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_EQ(forms::FindLoadedForm(kDeviceSettingPrintLayout), nullptr);
}

}  // namespace
}  // namespace twr::io
