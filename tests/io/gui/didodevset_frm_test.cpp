// The pin board as a person uses it, against the simulated amplifier through the automation
// server and the generated data folder: opened from nothing online and offline, on type 20 (three
// function columns) and on type 23 with the I/O extension unit fitted, refreshed by a device
// file, closed with its question; and printed as one page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "io/device_setting.h"
#include "io/device_tables.h"
#include "io/gui/didodevset_frm.h"
#include "io/gui/didoprint_frm.h"
#include "io/wiring.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/drag.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "project/device_file.h"
#include "project/project_state.h"
#include "support/pdf_pages.h"
#include "support/window_fixture.h"
#include "testrun/model_table_wiring.h"

namespace twr::io {
namespace {

LONG DevSetSystemCode(int type) {
    const LONG codes[] = {13, 14, 15, 16, 17, 19};
    return codes[type - 20];
}

class DeviceSettingWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        testrun::WireModelTableRoutines();
        Wire();
    }
    void TearDown() override {
        project::ClosingWindows = false;
        list.reset();
        WindowFixture::TearDown();
    }

    // The amplifier of this type, online by USB, with the program's tables of that type and, with
    // `unit`, the I/O extension unit configured and its card fitted.
    void Use(int type, int subKind = 0, bool unit = false) {
        ASSERT_EQ(control->SelectModel(type), S_OK);
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        comm::OfflineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(DevSetSystemCode(type), 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(DevSetSystemCode(type), 2, &ret), S_OK);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = static_cast<std::int16_t>(subKind);
        app::ExtUnitNumber = unit ? 1 : 0;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();  // the control-mode parameter of the checks
        ui.Clear();
        if (unit) {
            ASSERT_EQ(control->FitOptionCard(u"EXIO-16"), S_OK);
        }
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    void Offline() {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
    DidoDevSet_frm* Open() {
        auto* w = dynamic_cast<DidoDevSet_frm*>(forms::ShowForm("DidoDevSet_frm"));
        EXPECT_NE(w, nullptr);
        if (w && w->IsLoaded()) QApplication::setActiveWindow(w->Window());
        return w;
    }
    std::vector<std::string> Calls(const std::string& prefix) {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        for (const std::string& line : text::Split(log.Utf8(), "\n"))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    static std::string T(const std::string& s) { return text::Trim(s); }
    static bool Shows(const forms::Control& c) { return c.Widget()->isVisibleTo(c.Widget()->window()); }
    // The device-setting table filled with the initial values, as a device file holds them.
    void SettingsFromDefinitions() { ASSERT_TRUE(project::LoadDeviceSettings(1)); }
    // The device list's labels as drag sources: Label1 the input functions, Label3 the output
    // functions, each at the index of its device table row (the list window fills the tables).
    struct ListWindow : forms::Form {
        ListWindow() : Form("listsource_frm", forms::FormKind::TopLevel) {
            Move(0, 9000, 4000, 3000);
            for (int i = 0; i < 16; ++i) {
                Label1.push_back(std::make_unique<forms::Label>(*this, "Label1", i));
                Label1.back()->Move(120, 120 + i * 150, 1500, 150);
                Label3.push_back(std::make_unique<forms::Label>(*this, "Label3", i));
                Label3.back()->Move(1800, 120 + i * 150, 1500, 150);
            }
        }
        std::vector<std::unique_ptr<forms::Label>> Label1, Label3;
    };
    void OpenList() {
        ASSERT_TRUE(FillDeviceTables());
        list = std::make_unique<ListWindow>();
        for (std::size_t i = 0; i < InputDeviceTable.size(); ++i)
            list->Label1[i]->SetCaption(DeviceSymbolList(InputDeviceTable[i]));
        for (std::size_t i = 0; i < OutputDeviceTable.size(); ++i)
            list->Label3[i]->SetCaption(DeviceSymbolList(OutputDeviceTable[i]));
        list->Show();
    }
    forms::Label& InputFunction(const std::string& code) {
        return Function(*list, InputDeviceTable, list->Label1, code);
    }
    forms::Label& OutputFunction(const std::string& code) {
        return Function(*list, OutputDeviceTable, list->Label3, code);
    }
    static forms::Label& Function(ListWindow&, const std::vector<std::string>& table,
                                  std::vector<std::unique_ptr<forms::Label>>& labels, const std::string& code) {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (DeviceFunctionCode(table[i]) == code) return *labels[i];
        ADD_FAILURE() << "no function " << code;
        return *labels[0];
    }
    // A drag of `source` entering `target`, then dropped on it, as the label events raise it.
    static void DropOn(forms::Label& source, forms::Label& target) {
        target.DragOver(source, 0);
        target.DragOver(source, 2);
        target.DragDrop(source);
    }
    // The pin board with the initial assignment shown (button 3) and every colour white.
    DidoDevSet_frm* OpenWithInitialValues() {
        DidoDevSet_frm* w = Open();
        if (!w || !w->IsLoaded()) return w;
        w->Command1[3]->PerformClick();
        EXPECT_TRUE(Shown().empty());
        return w;
    }
    std::unique_ptr<ListWindow> list;

    // The table row of a parameter of group PD.
    app::ParamRecord& Setting(const std::string& symbol) {
        for (app::ParamRecord& r : app::DevSetTable)
            if (T(r.Symbol) == symbol) return r;
        ADD_FAILURE() << "no row " << symbol;
        return app::DevSetTable.at(0);
    }
};

TEST_F(DeviceSettingWindowTest, FirstOpeningOnlineShowsTheDesignationsAndRowsOfZeros) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Caption(), "I/O device setting");
    // Four assignable inputs and three outputs; the fixed EMG and ALM pins have no row.
    EXPECT_EQ(w->areacnt1, 1);
    EXPECT_EQ(w->areacnt2, 1);
    ASSERT_EQ(DiDevDt.size(), 4u);
    ASSERT_EQ(DoDevDt.size(), 3u);
    const char* inputs[] = {"DI1-CN1-15", "DI2-CN1-16", "DI3-CN1-17", "DI4-CN1-18"};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Shown whole, kept as 8 characters in the row.
        EXPECT_EQ(w->Label8[k]->Caption(), inputs[k]);
        EXPECT_EQ(DiDevDt[k].PinNm, std::string(inputs[k]).substr(0, 8));
        EXPECT_EQ(w->Label9[k]->Caption(), "");  // nothing read yet: the limits differ
        EXPECT_EQ(DiDevDt[k].FncNm1, std::string(8, ' '));
        EXPECT_EQ(DiDevDt[k].PrmGrp, "3");
        EXPECT_EQ(DiDevDt[k].PrmNo, "0" + std::to_string(k + 3));
        EXPECT_EQ(DiDevDt[k].PrmVal, "00000000");
        EXPECT_TRUE(Shows(*w->Label10[k]));  // three columns on type 20
        EXPECT_EQ(w->Label9[k]->BackColor(), kPinNormal);
    }
    EXPECT_FALSE(Shows(*w->Label8[4]));
    EXPECT_FALSE(Shows(*w->Label11[4]));
    EXPECT_EQ(DoDevDt[2].PinNm, "DO3-CN1-");
    EXPECT_EQ(DoDevDt[2].PrmNo, "09");
    EXPECT_EQ(DoDevDt[2].PrmVal, "00  ");  // outputs have no preset code
    EXPECT_FALSE(Shows(*w->Label12[3]));
    EXPECT_FALSE(ChkSetData(20, 0, 0));
    // No unit: its boxes below the window and hidden, and no unit request.
    EXPECT_FALSE(Shows(*w->Picture1));
    EXPECT_GT(w->Picture1->Top(), w->ScaleHeight());
    for (const std::string& c : Calls("Diagnosis_GetDio")) EXPECT_NE(c.find("(0,"), std::string::npos) << c;
    EXPECT_EQ(Calls("Diagnosis_GetDioInfo2").size(), 7u);
    // Every later activation only sets the menus.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w->Activate();
    EXPECT_TRUE(Calls("Diagnosis_").empty());
}

TEST_F(DeviceSettingWindowTest, TypeTwentyThreeWithTheUnitShowsOneColumnAndTheUnitRows) {
    Use(23, 0, true);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->UntType, 1);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(Shows(*w->Label9[k]));
        EXPECT_FALSE(Shows(*w->Label10[k]));
        EXPECT_FALSE(Shows(*w->Label15[k]));
        EXPECT_EQ(DiDevDt[k].PrmVal, "0000    ");  // four digits in the eight-wide field
    }
    EXPECT_FALSE(Shows(*w->Label5[0]));
    EXPECT_NEAR(w->Label17[0]->Width(), w->Label9[0]->Width() + w->Label8[0]->Width() + 40, 15);  // a pixel
    // The unit's eight inputs over four parameters and four outputs over two.
    ASSERT_TRUE(Shows(*w->Picture1));
    EXPECT_EQ(w->Picture1->Left(), w->Label9[0]->Left() + w->Label9[0]->Width());
    EXPECT_EQ(w->Label17[0]->Height(), w->Picture1->Height());
    ASSERT_EQ(DiDevDt_UNT.size(), 8u);
    ASSERT_EQ(DoDevDt_UNT.size(), 4u);
    EXPECT_EQ(w->Label20[0]->Caption(), "DI1-CN2-10");
    EXPECT_EQ(DiDevDt_UNT[7].PinNm, "DI8-CN2-");
    EXPECT_EQ(DiDevDt_UNT[0].PrmNo, "13");
    EXPECT_EQ(DiDevDt_UNT[1].PrmNo, "13");
    EXPECT_EQ(DiDevDt_UNT[0].PrmVal, "00  ");
    EXPECT_EQ(DoDevDt_UNT[3].PrmNo, "18");
    EXPECT_TRUE(Shows(*w->Label21[7]));
    EXPECT_FALSE(Shows(*w->Label21[8]));
    EXPECT_FALSE(Shows(*w->Label31[4]));
    EXPECT_EQ(Calls("Diagnosis_GetDioInfo2(1,").size(), 12u);
    // Type 23's input-function enable parameter, whose bits the written assignment sets.
    ASSERT_EQ(app::DiOnFuncTable.size(), 1u);
    const std::string& enable = app::DiOnFuncTable[0];
    EXPECT_EQ(app::DiOnFuncType(enable), 23);
    EXPECT_EQ(app::DiOnFuncGroup(enable), 3);
    EXPECT_EQ(app::DiOnFuncNumber(enable), "10");
    EXPECT_EQ(app::DiOnFuncBitCode(enable, 0), "02");
    EXPECT_EQ(app::DiOnFuncBitCode(enable, 10), "0D");
    EXPECT_EQ(app::DiOnFuncBitCode(enable, 15), "00");
    // Read from the amplifier: each unit pin's code at its own position of the shared parameter.
    ASSERT_EQ(control->PokeParameter(3, 14, u"0A0B"), S_OK);
    ASSERT_EQ(control->PokeParameter(3, 17, u"0805"), S_OK);
    DevAmpRead = true;
    ASSERT_TRUE(w->SetFuncNameUnt());
    EXPECT_EQ(w->Label21[2]->Caption(), "LSP");
    EXPECT_EQ(w->Label21[3]->Caption(), "LSN");
    EXPECT_EQ(DiDevDt_UNT[2].PrmVal, "0A00");
    EXPECT_EQ(DiDevDt_UNT[3].PrmVal, "000B");
    EXPECT_EQ(w->Label31[0]->Caption(), "MBR");
    EXPECT_EQ(w->Label31[1]->Caption(), "ZSP");
}

TEST_F(DeviceSettingWindowTest, OfflineWithoutSettingsTellsSoOnceAndDisablesTheAmplifierButtons) {
    Use(20);
    Offline();
    Answer(app::kButtonOk);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    for (std::size_t j = 0; j < 3; ++j) EXPECT_FALSE(w->Command1[j]->Enabled()) << j;
    EXPECT_TRUE(w->Command1[3]->Enabled());
    EXPECT_EQ(w->Command1[3]->Caption(), "Initial values");
    // The board is built through the offline object.
    EXPECT_EQ(w->Label8[3]->Caption(), "DI4-CN1-18");
    EXPECT_EQ(DiDevDt.size(), 4u);
    ui.Clear();
    w->Activate();
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceSettingWindowTest, ADeviceFileShowsItsAssignmentOnEveryPin) {
    Use(20);
    SettingsFromDefinitions();
    Setting("PD03").Value = "00020302h";  // columns 1-3: SON, RES, SON
    Setting("PD04").Value = "000A0B0Ah";
    Setting("PD07").Value = "0003h";
    const std::string file = (tempDir / "board.prd").string();
    app::SelectedFilePath = file;
    ASSERT_EQ(project::PrdFileSave(), -1);
    app::DevSetTable.assign(app::DevSetTable.size(), app::ParamRecord{});

    // The board opened online from nothing, then File > Open with the board active.
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Label9[0]->Caption(), "");
    w->Label16->SetCaption("earlier.prd");
    ASSERT_EQ(project::OpenDeviceFileOfWindows(), -1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Label16->Caption(), file);
    EXPECT_TRUE(project::DevFileDsp);
    EXPECT_EQ(w->Label9[0]->Caption(), "SON");
    EXPECT_EQ(w->Label10[0]->Caption(), "RES");
    EXPECT_EQ(w->Label11[0]->Caption(), "SON");
    EXPECT_EQ(DiDevDt[0].FncNm1, "SON     ");
    EXPECT_EQ(DiDevDt[0].PrmVal, "00020302");
    EXPECT_EQ(DiDevDt[1].PrmVal, "000A0B0A");
    EXPECT_EQ(w->Label9[1]->Caption(), "LSP");
    EXPECT_EQ(w->Label10[1]->Caption(), "LSN");
    EXPECT_EQ(w->Label11[1]->Caption(), "----");  // LSP has no third-column symbol
    EXPECT_EQ(w->Label13[0]->Caption(), "ALM");
    EXPECT_EQ(DoDevDt[0].PrmVal, "0003");
    // The designations the board already shows stay; every pin from the file.
    EXPECT_EQ(w->Label8[0]->Caption(), "DI1-CN1-15");
    for (const DioDevRec& r : DiDevDt) EXPECT_NE(T(r.FncNm1), "") << r.PinNm;

    // A refused file puts the file label's caption back.
    const std::string bad = (tempDir / "bad.prd").string();
    std::ofstream(bad, std::ios::binary) << "short";
    app::SelectedFilePath = bad;
    Answer(app::kButtonOk);
    ASSERT_EQ(project::OpenDeviceFileOfWindows(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(w->Label16->Caption(), file);
    EXPECT_EQ(w->Label9[0]->Caption(), "SON");

    // Offline the board opens from the table without "0221".
    ui.Clear();
    Answer(app::kButtonOk);
    ASSERT_TRUE(w->Unload());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0181"});
    ui.Clear();
    SettingsFromDefinitions();
    app::SelectedFilePath = file;
    ASSERT_TRUE(project::LoadDeviceSettings(2));
    Offline();
    w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Label9[1]->Caption(), "LSP");
}

TEST_F(DeviceSettingWindowTest, UnitRowsOfOneParameterShareItsSettingRow) {
    Use(23, 0, true);
    SettingsFromDefinitions();
    Setting("PD13").Value = "0A0Bh";  // unit inputs 1 and 2: LSP at position 1, LSN at 3
    Setting("PD14").Value = "0203h";
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_TRUE(project::DevFileDsp);
    EXPECT_EQ(w->Label21[0]->Caption(), "LSP");
    EXPECT_EQ(w->Label21[1]->Caption(), "LSN");
    EXPECT_EQ(w->Label21[2]->Caption(), "SON");
    EXPECT_EQ(w->Label21[3]->Caption(), "RES");
    EXPECT_EQ(DiDevDt_UNT[0].PrmVal, "0A00");
    EXPECT_EQ(DiDevDt_UNT[1].PrmVal, "000B");
    EXPECT_EQ(DiDevDt_UNT[3].PrmVal, "0003");
}

TEST_F(DeviceSettingWindowTest, FixedAssignmentsAreGreyAndFixedCodesNameTheLabelsOnly) {
    Use(20);
    SettingsFromDefinitions();
    // A pin whose range allows one value: its names shown and its labels grey.
    Setting("PD05").Range = "00000E0E-00000E0Eh";
    Setting("PD05").Value = "00000E0Eh";
    // A fixed-code text on the list row of the first output: the labels show its function,
    // the row keeps the parameter's own code.
    std::string& list = app::DioParamTable.at(0);
    list.replace(49, 8, "0008    ");
    Setting("PD07").Value = "0004h";
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Label9[2]->Caption(), "LOP");
    for (forms::Label* l : {w->Label8[2].get(), w->Label9[2].get(), w->Label10[2].get(), w->Label11[2].get()})
        EXPECT_EQ(l->BackColor(), kPinFixed) << l->QualifiedName();
    EXPECT_EQ(w->Label9[1]->BackColor(), kPinNormal);
    EXPECT_EQ(w->Label13[0]->Caption(), "MBR");
    EXPECT_EQ(DoDevDt[0].FncNm1, "MBR     ");
    EXPECT_EQ(DoDevDt[0].PrmVal, "0004");
    EXPECT_EQ(w->DoFnc[0], "04");
    // The reset leaves grey labels grey.
    w->SetLblCol(0, 1, 0, "", 0);
    EXPECT_EQ(w->Label9[2]->BackColor(), kPinFixed);
}

TEST_F(DeviceSettingWindowTest, ReadingTheAmplifierTakesEachAssignmentParameter) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    ASSERT_EQ(control->PokeParameter(3, 3, u"00020302"), S_OK);
    ASSERT_EQ(control->PokeParameter(3, 8, u"0005"), S_OK);
    DevAmpRead = true;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ASSERT_TRUE(w->SetFuncName());
    EXPECT_EQ(w->Label9[0]->Caption(), "SON");
    EXPECT_EQ(w->Label10[0]->Caption(), "RES");
    EXPECT_EQ(DiDevDt[0].PrmVal, "00020302");
    // The other pins have their initial values.
    EXPECT_EQ(w->Label9[1]->Caption(), "LSN");
    EXPECT_EQ(DiDevDt[1].PrmVal, "00000B0B");
    EXPECT_EQ(w->Label13[1]->Caption(), "ZSP");
    EXPECT_EQ(DoDevDt[1].PrmVal, "0005");
    EXPECT_FALSE(Calls("Parameter_GetData2").empty());
    EXPECT_TRUE(ChkSetData(20, 0, 0));
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    // A code no row has shows "----"; an empty code names the row of code 0.
    ASSERT_EQ(control->PokeParameter(3, 4, u"0000003F"), S_OK);
    ASSERT_TRUE(w->SetFuncName());
    EXPECT_EQ(w->Label9[1]->Caption(), "----");
    EXPECT_EQ(DiDevDt[1].PrmVal, "0000003F");
    EXPECT_EQ(w->Label10[1]->Caption(), w->FrmMsg[14]);  // code 00: no function, the default text
    EXPECT_EQ(w->FrmMsg[14], "----");
}

TEST_F(DeviceSettingWindowTest, ADeviceFileOpenedBeforeTheBoardWasShownKeepsItsRowsInPlace) {
    Use(20);
    SettingsFromDefinitions();
    Setting("PD06").Value = "00000E0Eh";  // the last amplifier input
    Setting("PD07").Value = "0005h";      // the first output
    const std::vector<app::ParamRecord> saved = app::DevSetTable;
    app::SelectedFilePath = (tempDir / "early.prd").string();
    ASSERT_EQ(project::PrdFileSave(), -1);
    SettingsFromDefinitions();
    ASSERT_TRUE(project::LoadDeviceSettings(2));
    EXPECT_EQ(T(Setting("PD06").Value), "00000E0Eh");
    EXPECT_EQ(T(Setting("PD07").Value), "0005h");
    for (std::size_t r = 0; r < saved.size(); ++r) EXPECT_EQ(app::DevSetTable[r].Value, saved[r].Value) << r;
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Label9[3]->Caption(), "LOP");
    EXPECT_EQ(w->Label13[0]->Caption(), "ZSP");
    ui.Clear();
    Answer(app::kButtonOk);
    ASSERT_TRUE(w->Unload());

    // A model with two input pins of a fixed function: the outputs still follow the four
    // assignable inputs (the count comes from the pin map, not from a window).
    app::DiPinMap.push_back(app::DiPinMap.back());
    app::DioParamTable.push_back(app::DioParamTable.back());
    for (auto* list : {&app::DiParamGroup, &app::DiParamNo, &app::DoParamGroup, &app::DoParamNo}) list->push_back("");
    ASSERT_EQ(app::CountFixedPins(app::DiPinMap), 2);
    SettingsFromDefinitions();
    Setting("PD07").Value = "0005h";
    Setting("PD08").Value = "0008h";
    const std::vector<app::ParamRecord> two = app::DevSetTable;
    ASSERT_EQ(project::PrdFileSave(), -1);
    SettingsFromDefinitions();
    ASSERT_TRUE(project::LoadDeviceSettings(2));
    for (std::size_t r = 0; r < two.size(); ++r) EXPECT_EQ(app::DevSetTable[r].Value, two[r].Value) << r;
}

TEST_F(DeviceSettingWindowTest, MoreInputsThanTheBoardHoldsCloseItWithTheRunTimeError) {
    // The amplifier reports eleven inputs; the board has ten rows.
    std::string model;
    {
        std::ifstream in(dataDir / "models" / "type20_std.json");
        model.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = model.find("\"inputs\": [", model.find("\"pins\"")) + 11;
    std::string pins;
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(30 + i);
        pins += R"({"pin": "CN1-)" + n + R"(", "name": "DX-CN1-)" + n + R"(", "bit": )" + std::to_string(10 + i) +
                R"(, "kind": 0},)";
    }
    model.insert(at, pins);
    UseModels({model});
    Use(20);
    LONG size = 0;
    ASSERT_EQ(comm::device::Diagnosis_GetDioSize2(comm::CurrentComm.Get(), 0, 1, size), -1);
    ASSERT_EQ(size, 11);
    Answer(app::kButtonOk);
    auto* w = dynamic_cast<DidoDevSet_frm*>(forms::ShowForm("DidoDevSet_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(w->IsLoaded());
}

TEST_F(DeviceSettingWindowTest, ClosingAsksOnceAndCancelKeepsTheBoard) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    // Cancel: the board stays, and the next close asks again.
    Answer(app::kButtonCancel);
    EXPECT_FALSE(w->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0181"});
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(DevQueryCnt, 0);
    ui.Clear();
    Answer(app::kButtonOk);
    EXPECT_TRUE(w->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0181"});
    EXPECT_TRUE(app::DevSetClosed);
    EXPECT_FALSE(project::DevFileDsp);
    // Opened again, the next close asks again; while the program closes its windows it does not.
    ui.Clear();
    w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    project::ClosingWindows = true;
    EXPECT_TRUE(w->Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceSettingWindowTest, TheCloseBoxOfTheWindowAsksTheQuestion) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    Answer(app::kButtonOk);
    w->Window()->close();
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0181"});
    EXPECT_FALSE(w->IsLoaded());
}

TEST_F(DeviceSettingWindowTest, AFunctionDraggedFromTheListByThePersonIsAssignedToThePin) {
    Use(20);
    DidoDevSet_frm* w = OpenWithInitialValues();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_EQ(w->Label9[0]->Caption(), "LSP");
    OpenList();
    forms::Label& cdp = InputFunction("0D");
    cdp.MouseDown = [&cdp](int button, int, int, int) {
        if (button == 1 && !cdp.Caption().empty()) cdp.Drag();
    };
    QWidget* top = cdp.Widget()->window();
    auto at = [top](const forms::Control& c) {
        return top->mapFromGlobal(c.Widget()->mapToGlobal(c.Widget()->rect().center()));
    };
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(cdp));
    QTest::mouseMove(top->windowHandle(), at(*w->Label9[1]));
    // The preview on the label under the mouse, undone when the mouse goes on.
    EXPECT_EQ(w->Label9[1]->BackColor(), kDragPreview);
    EXPECT_EQ(w->Label9[1]->Caption(), "CDP,CDP,");
    QTest::mouseMove(top->windowHandle(), at(*w->Label9[0]));
    EXPECT_EQ(w->Label9[1]->Caption(), "LSN");
    EXPECT_EQ(w->Label9[1]->BackColor(), kPinNormal);
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(*w->Label9[0]));
    QApplication::processEvents();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Label9[0]->Caption(), "CDP");
    EXPECT_EQ(w->Label9[0]->BackColor(), kPinAssigned);
    EXPECT_EQ(w->DiFnc3[0], "0D");
    EXPECT_EQ(DiDevDt[0].PrmVal, "00000A0D");
    EXPECT_EQ(T(Setting("PD03").Value), "00000A0Dh");
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
}

TEST_F(DeviceSettingWindowTest, DropsFollowTheDuplicateAndColumnRules) {
    Use(20);
    DidoDevSet_frm* w = OpenWithInitialValues();
    ASSERT_TRUE(w && w->IsLoaded());
    OpenList();
    struct Case {
        const char* function;  // input code
        forms::Label* target;
        const char* message;  // "" accepted
        const char* detail;
    };
    const Case cases[] = {
        {"0A", w->Label9[0].get(), "0169", "DI1-CN1-15"},  // the pin holds it already
        {"02", w->Label9[0].get(), "0169", "DI3-CN1-17"},  // DI3 holds SON in column 1
        {"0A", w->Label11[2].get(), "0291", ""},           // LSP has no third column
        {"0D", w->Label9[0].get(), "", ""},
        {"0D", w->Label10[1].get(), "", ""},  // the same function in another column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " on " + c.target->QualifiedName());
        const std::string before = c.target->Caption();
        ui.Clear();
        Answer(app::kButtonOk);
        DropOn(InputFunction(c.function), *c.target);
        if (*c.message) {
            EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
            EXPECT_EQ(Detail(0, c.message), c.detail);
            EXPECT_EQ(c.target->Caption(), before);
            EXPECT_EQ(c.target->BackColor(), kPinNormal);
        } else {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(c.target->Caption(), "CDP");
            EXPECT_EQ(c.target->BackColor(), kPinAssigned);
        }
    }
    EXPECT_EQ(DiDevDt[1].PrmVal, "00000D0B");
    // An output function on the second output column names all three columns, all green.
    ui.Clear();
    DropOn(OutputFunction("06"), *w->Label14[0]);
    EXPECT_EQ(w->Label13[0]->Caption(), "TLC");
    EXPECT_EQ(w->Label14[0]->Caption(), "TLC");
    EXPECT_EQ(w->Label15[0]->Caption(), "VLC");
    for (auto* l : {w->Label13[0].get(), w->Label14[0].get(), w->Label15[0].get()})
        EXPECT_EQ(l->BackColor(), kPinAssigned);
    EXPECT_EQ(T(Setting("PD07").Value), "0006h");
    // The list's no-function entry frees the pin like a click.
    DropOn(InputFunction("00"), *w->Label9[3]);
    EXPECT_EQ(w->Label9[3]->Caption(), w->FrmMsg[14]);
    EXPECT_EQ(w->Label9[3]->BackColor(), kPinFreed);
    EXPECT_EQ(w->DiFnc3[3], "00");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceSettingWindowTest, DropsOfTheWrongKindOnGreyOrMissingPinsChangeNothing) {
    Use(20);
    DidoDevSet_frm* w = OpenWithInitialValues();
    ASSERT_TRUE(w && w->IsLoaded());
    OpenList();
    const std::vector<app::ParamRecord> table = app::DevSetTable;
    // An output function over an input label: no preview, no change.
    DropOn(OutputFunction("05"), *w->Label9[1]);
    DropOn(InputFunction("0D"), *w->Label13[1]);
    EXPECT_EQ(w->Label9[1]->Caption(), "LSN");
    EXPECT_EQ(w->Label13[1]->Caption(), "SOS");
    EXPECT_EQ(w->Label9[1]->BackColor(), kPinNormal);
    // A grey pin and a label without a pin show the preview and are as before after the drop.
    w->SetLblCol(0, 4, 1, "", 2);
    for (forms::Label* l : {w->Label9[2].get(), w->Label9[5].get()}) {
        const std::string caption = l->Caption();
        const auto colour = l->BackColor();
        l->DragOver(InputFunction("0D"), 0);
        EXPECT_EQ(l->BackColor(), kDragPreview);
        l->DragDrop(InputFunction("0D"));
        EXPECT_EQ(l->Caption(), caption);
        EXPECT_EQ(l->BackColor(), colour);
        l->Click();
        EXPECT_EQ(l->BackColor(), colour);
    }
    EXPECT_EQ(w->DiFnc3[2], "02");
    EXPECT_TRUE(Shown().empty());
    // A drag over the window outside its labels gives it the focus.
    list->Activate();
    ASSERT_EQ(forms::ActiveForm(), list.get());
    std::unique_ptr<QMimeData> data(forms::ControlDragData(InputFunction("0D")));
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->Widget(), &enter);
    EXPECT_EQ(forms::ActiveForm(), w);
    for (std::size_t r = 0; r < table.size(); ++r) EXPECT_EQ(app::DevSetTable[r].Value, table[r].Value) << r;
}

TEST_F(DeviceSettingWindowTest, AClickFreesAnAssignedPinAndOnlyColoursAFreeOne) {
    Use(20);
    DidoDevSet_frm* w = OpenWithInitialValues();
    ASSERT_TRUE(w && w->IsLoaded());
    QTest::mouseClick(w->Label9[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(w->Label9[1]->Caption(), w->FrmMsg[14]);
    EXPECT_EQ(w->Label9[1]->BackColor(), kPinFreed);
    EXPECT_EQ(T(Setting("PD04").Value), "00000B00h");
    EXPECT_EQ(w->Label8[1]->BackColor(), kPinNormal);
    // A free input: cyan only, the table as it was.
    QTest::mouseClick(w->Label11[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(w->Label11[1]->BackColor(), kPinFreed);
    EXPECT_EQ(T(Setting("PD04").Value), "00000B00h");
    // A freed output takes the list's first row on its three labels.
    QTest::mouseClick(w->Label15[2]->Widget(), Qt::LeftButton);
    EXPECT_EQ(w->Label13[2]->Caption(), T(w->DoDevLst.at(0).symbols[0]));
    EXPECT_EQ(w->Label15[2]->Caption(), T(w->DoDevLst.at(0).symbols[2]));
    EXPECT_EQ(w->DoFnc[2], "00");
    EXPECT_EQ(T(Setting("PD09").Value), "0000h");
    EXPECT_EQ(w->Label13[2]->BackColor(), kPinFreed);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceSettingWindowTest, WithTheUnitShownAFunctionGoesOnOnePinOfBothDevices) {
    Use(23, 0, true);
    ASSERT_EQ(control->PokeParameter(0, 19, u"000E"), S_OK);
    DidoDevSet_frm* w = OpenWithInitialValues();
    ASSERT_TRUE(w && w->IsLoaded());
    OpenList();
    // LSP on the first unit input, then on the first amplifier column: refused, naming the unit pin.
    DropOn(InputFunction("0D"), *w->Label21[0]);
    EXPECT_EQ(w->Label21[0]->Caption(), "CDP");
    EXPECT_EQ(w->DiFnc_UNT[0], "0D");
    EXPECT_EQ(DiDevDt_UNT[0].PrmVal, "0D00");
    Answer(app::kButtonOk);
    DropOn(InputFunction("0D"), *w->Label9[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0169"});
    EXPECT_EQ(Detail(0, "0169"), "DI1-CN2-10");
    // The second column is not scanned against the unit.
    ui.Clear();
    DropOn(InputFunction("0D"), *w->Label10[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->DiFnc2[0], "0D");
    // An output held by an amplifier pin cannot go on a unit output.
    Answer(app::kButtonOk);
    DropOn(OutputFunction("02"), *w->Label31[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0169"});
}

TEST_F(DeviceSettingWindowTest, TheButtonsReadWriteCompareAndShowTheAssignment) {
    Use(20);
    ASSERT_EQ(control->PokeParameter(0, 19, u"000C"), S_OK);
    ASSERT_EQ(control->PokeParameter(3, 4, u"00000B03"), S_OK);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    w->Command1[0]->PerformClick();  // read
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Label9[1]->Caption(), "RES");
    EXPECT_TRUE(DevAmpRead);
    EXPECT_EQ(T(Setting("PD04").Value), "00000B03h");
    // A freed pin written and read back.
    QTest::mouseClick(w->Label9[1]->Widget(), Qt::LeftButton);
    ui.Clear();
    Answer(app::kButtonOk);
    Answer(app::kButtonOk);
    w->Command1[1]->PerformClick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0178"}));
    EXPECT_EQ(w->Label9[1]->BackColor(), kPinNormal);
    LONG type = 0;
    std::string value;
    ASSERT_EQ(comm::ReadParameter("3", "4", type, value), -1);
    EXPECT_EQ(value, "00000B00");
    // A compare leaves the colours of the edits.
    QTest::mouseClick(w->Label9[2]->Widget(), Qt::LeftButton);
    ui.Clear();
    Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_EQ(Detail(0, "0010"), "DI3-CN1-\r\n");
    EXPECT_EQ(w->Label9[2]->BackColor(), kPinFreed);
    // The initial assignment, and white again.
    ui.Clear();
    w->Command1[3]->PerformClick();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Label9[1]->Caption(), "LSN");
    EXPECT_EQ(w->Label9[2]->BackColor(), kPinNormal);
    EXPECT_TRUE(DevAmpRead);
    // Another model on the link: "9738" and nothing read.
    ASSERT_EQ(control->SelectModel(21), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(app::kButtonOk);
    w->Command1[0]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9738"});
    EXPECT_TRUE(Calls("Parameter_GetData2").empty());
}

TEST_F(DeviceSettingWindowTest, OfflineOnlyTheDisplayButtonWorks) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    Offline();
    w->Command1[3]->PerformClick();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Label9[0]->Caption(), "LSP");
    for (int j = 0; j < 3; ++j) {
        ui.Clear();
        Answer(app::kButtonOk);
        w->Command1_Click(j);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0221"}) << j;
        EXPECT_FALSE(w->Command1[static_cast<std::size_t>(j)]->Enabled());
    }
}

TEST_F(DeviceSettingWindowTest, ALinkLostWhileWritingDisablesTheAmplifierButtons) {
    Use(20);
    ASSERT_EQ(control->PokeParameter(0, 19, u"000C"), S_OK);
    DidoDevSet_frm* w = OpenWithInitialValues();
    ASSERT_TRUE(w && w->IsLoaded());
    ASSERT_EQ(control->RefuseCommandAfter(u"Parameter_Write2", static_cast<LONG>(0x80010001), 1), S_OK);
    for (int i = 0; i < 3; ++i) Answer(app::kButtonOk);
    w->Command1[1]->PerformClick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0250"}));
    for (std::size_t j = 0; j < 3; ++j) EXPECT_FALSE(w->Command1[j]->Enabled()) << j;
    EXPECT_TRUE(w->Command1[3]->Enabled());
}

TEST_F(DeviceSettingWindowTest, ACardThatDoesNotFitTheUnitReadsNothing) {
    Use(23, 0, true);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    ASSERT_EQ(control->FitOptionCard(u"OTHER-CARD"), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(app::kButtonOk);
    w->Command1[0]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9750"});
    EXPECT_TRUE(Calls("Parameter_GetData2").empty());
    EXPECT_TRUE(w->Command1[0]->Enabled());
}

// The main road as a person walks it on the simulated type-20 amplifier: the parameter block
// opened (PA19 000C, as the check asks), the amplifier read, a pin freed, written and verified,
// compared, the initial assignment shown, and the board saved in the project and opened again.
TEST_F(DeviceSettingWindowTest, TheBoardIsReadEditedWrittenComparedAndKeptInTheProject) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    // The amplifier's own block setting does not open the device parameters for writing.
    Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0171"});
    EXPECT_EQ(Detail(0, "0171"), "000C");
    // The person sets PA19 in the parameter window, which writes it as this does.
    ASSERT_EQ(comm::WriteParameter("0", {"19"}, {"000C"}, 1), -1);

    ui.Clear();
    w->Command1[0]->PerformClick();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->Label9[3]->Caption(), "RES");
    QTest::mouseClick(w->Label9[3]->Widget(), Qt::LeftButton);
    QTest::mouseClick(w->Label10[3]->Widget(), Qt::LeftButton);
    EXPECT_EQ(DiDevDt[3].PrmVal, "00000000");
    for (int i = 0; i < 2; ++i) Answer(app::kButtonOk);
    w->Command1[1]->PerformClick();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0178"}));
    ui.Clear();
    Answer(app::kButtonOk);
    w->Command1[2]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0174"});

    // Saved with the project and opened again: the board shows the saved assignment.
    const std::string folder = (tempDir / "project").string();
    std::filesystem::create_directories(folder);
    ASSERT_EQ(project::SaveProjectDeviceFile(folder), -1);
    ui.Clear();
    w->Command1[3]->PerformClick();  // the initial assignment
    EXPECT_EQ(w->Label9[3]->Caption(), "RES");
    Answer(app::kButtonOk);
    ASSERT_TRUE(w->Unload());
    app::DevSetTable.clear();
    ASSERT_TRUE(project::OpenProjectDeviceFile(folder));
    ui.Clear();
    w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    EXPECT_TRUE(project::DevFileDsp);
    EXPECT_EQ(w->Label9[3]->Caption(), w->FrmMsg[14]);
    EXPECT_EQ(w->Label9[0]->Caption(), "LSP");
    EXPECT_EQ(DiDevDt[3].PrmVal, "00000000");
}

// ---- the board on paper ----

class DeviceSettingPrintTest : public DeviceSettingWindowTest {
protected:
    void SetUp() override {
        DeviceSettingWindowTest::SetUp();
        pdf = tempDir / "board.pdf";
        forms::CurrentPrinter() = forms::PrinterSettings{};
        forms::CurrentPrinter().outputFile = pdf.string();
    }
    void TearDown() override {
        forms::CurrentPrinter() = forms::PrinterSettings{};
        DeviceSettingWindowTest::TearDown();
    }
    std::filesystem::path pdf;
};

TEST_F(DeviceSettingPrintTest, ThePageCopiesTheBoardAndEndsBelowItsLastGroup) {
    struct Case {
        int type;
        bool unit;
        bool special;
        bool oneColumn;
        bool boxes;
    };
    for (const Case c :
         {Case{20, false, false, false, false}, Case{23, true, false, true, true}, Case{23, true, true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.type) + (c.unit ? " unit" : "") + (c.special ? " special" : ""));
        Use(c.type, 0, c.unit);
        DidoDevSet_frm* w = Open();
        ASSERT_TRUE(w && w->IsLoaded());
        w->Label8[2]->SetVisible(false);  // a pin row the board does not show
        app::SpecialFlag = c.special ? 1 : 0;
        DidoDevSetPri_frm page;
        page.Load();
        EXPECT_EQ(page.Label1->Caption(), w->Label1->Caption());
        EXPECT_EQ(page.Label8[0]->Caption(), w->Label8[0]->Caption());
        EXPECT_EQ(page.Label9[1]->Caption(), w->Label9[1]->Caption());
        EXPECT_FALSE(page.Label8[2]->Visible());
        EXPECT_EQ(page.Label10[0]->Visible(), w->Label10[0]->Visible());
        EXPECT_EQ(page.Label5[0]->Visible(), !c.oneColumn);
        EXPECT_EQ(page.Label4[1]->Height(), c.oneColumn ? 735 : 375);
        EXPECT_EQ(page.Label4[1]->Width(), c.oneColumn ? 855 : 2535);
        EXPECT_EQ(page.Picture1->Visible(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(page.Picture1->Left(), 1650 + 855);
            EXPECT_EQ(page.Picture2->Top(), page.Label3[0]->Top());
            EXPECT_NEAR(page.ScaleHeight(), page.Picture1->Top() + page.Picture1->Height() + 50, 15);  // a pixel
            EXPECT_EQ(page.Label20[0]->Caption(), "DI1-CN2-10");
            EXPECT_EQ(page.Label21[7]->Visible(), w->Label21[7]->Visible());
            EXPECT_FALSE(page.Label21[8]->Visible());
            EXPECT_EQ(page.Label3[2]->Caption(), page.Label3[0]->Caption());
            EXPECT_EQ(page.Label4[3]->Caption(), page.Label4[1]->Caption());
        } else {
            EXPECT_NEAR(page.ScaleHeight(), 2160 + 9 * 240 + 240 + 50, 15);
        }
        page.Unload();
        app::SpecialFlag = 0;
        project::ClosingWindows = true;
        w->Unload();
        project::ClosingWindows = false;
    }
}

TEST_F(DeviceSettingPrintTest, PrintingGivesOnePageWithTheMomentOfPrinting) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    DidoDevSetPri_frm page;
    const std::string before = vb::FormatDateTime(vb::LocalNow(), "General Date");
    PrintLayoutPage(page, *page.Label50);
    const std::string after = vb::FormatDateTime(vb::LocalNow(), "General Date");
    EXPECT_TRUE(page.Label50->Caption() == before || page.Label50->Caption() == after) << page.Label50->Caption();
    EXPECT_FALSE(page.IsLoaded());
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    // File > Print with the board active.
    std::filesystem::remove(pdf);
    const app::WindowFileOperations* files = app::FindWindowFileOperations(project::kDeviceWindowKind);
    ASSERT_TRUE(files && files->print);
    files->print();
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_EQ(forms::FindLoadedForm(kDeviceSettingPrintLayout), nullptr);
}

TEST_F(DeviceSettingPrintTest, AFailingPrinterRaisesThePrinterErrorAndLeavesNoLayout) {
    Use(20);
    DidoDevSet_frm* w = Open();
    ASSERT_TRUE(w && w->IsLoaded());
    std::ofstream(tempDir / "file") << "a file";
    forms::CurrentPrinter().outputFile = (tempDir / "file" / "x.pdf").string();
    try {
        w->DioDevPrint();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 482);
    }
    EXPECT_EQ(forms::FindLoadedForm(kDeviceSettingPrintLayout), nullptr);
}

}  // namespace
}  // namespace twr::io
