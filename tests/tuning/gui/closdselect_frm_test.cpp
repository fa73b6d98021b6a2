// The selection dialogs of the two fully closed loop windows as a person uses them: opened from
// the window's buttons, the window's words shown as choices, choices and levels changed, OK
// writing the words back into the window's boxes; the re words then written to the simulated
// amplifier (type 21, unit 2) and acting on its machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "params/param_definition.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "tuning/closed_loop_selection.h"
#include "tuning/gui/closdselect_frm.h"
#include "tuning/gui/closedfc_frm.h"
#include "tuning/gui/closedre_frm.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace closdselect_frm_test {

class SelectionDialogTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1100);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        forms::SetMdiArea(nullptr);
        main_.reset();
    }
    // The amplifier of type 21 opened as `unit` (1: the fc window's, 2: the re window's).
    void Connect(int unit) {
        ASSERT_EQ(control->SelectModel(21), S_OK);
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(140 + unit, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(140 + unit, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        app::AmplifierType = 21;
        app::AmplifierSubKind = static_cast<std::int16_t>(unit);
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        Wire();
        ui.Clear();
    }
    template <class W>
    W& OpenWindow(const char* name) {
        auto* w = dynamic_cast<W*>(forms::ShowForm(name));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return *w;
    }
    template <class D>
    D* Dialog(const char* name) {
        QApplication::processEvents();
        auto* d = dynamic_cast<D*>(forms::FindLoadedForm(name));
        return d;
    }
    // A click as a person aims it: an option button on its circle, anything else in its middle.
    void Click(forms::Control& c) {
        QWidget* w = c.Widget();
        const bool option = std::string(c.TypeName()) == "OptionButton";
        test::ClickInWindow(w, option ? QPoint(8, w->height() / 2) : QPoint());
        QApplication::processEvents();
    }
    void Type(forms::TextBox& box, const std::string& text) {
        QWidget* edit = box.Widget();
        test::ClickInWindow(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    void WriteChoices(const char* file, const std::vector<int>& codes, int length) {
        std::string out;
        for (int c : codes) {
            std::string record = std::to_string(c);
            record.resize(4, ' ');
            record += "Kind " + std::to_string(c);
            record.resize(static_cast<std::size_t>(length - 2), ' ');
            out += record + "\r\n";
        }
        std::ofstream(dataDir / file, std::ios::binary) << out;
    }
    std::string Amplifier(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return value;
    }
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

TEST_F(SelectionDialogTest, TheFcDialogShowsTheWordsAndOkWritesThemBackUnchanged) {
    Connect(1);
    auto& w = OpenWindow<closedfc_frm>("closedfc_frm");
    struct Words {
        const char* selection;  // box 7
        const char* detection;  // box 10
        const char* polarity;   // box 11
    };
    // Digits the dialog has no visible choice for (3 of the detection word's digit 3, a
    // detection code without an entry) go back as they came, also after an opening that chose
    // otherwise.
    for (const Words& c : {Words{"0101", "0003", "0000"}, Words{"0F01", "0110", "0001"}, Words{"0000", "0021", "0000"},
                           Words{"0C01", "0007", "0001"}, Words{"0A00", "1002", "0000"}}) {
        SCOPED_TRACE(c.selection + std::string(" ") + c.detection);
        w.Text1[7]->SetText(c.selection);
        w.Text1[10]->SetText(c.detection);
        w.Text1[11]->SetText(c.polarity);
        Click(*w.Command2);
        auto* d = Dialog<closdselectfc_frm>("closdselectfc_frm");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Option1[1]->Value(), c.selection[3] == '1');
        EXPECT_EQ(d->Option2[1]->Value(), c.polarity[3] == '1');
        EXPECT_EQ(d->Combo1->ItemData(d->Combo1->ListIndex()), std::stoi(std::string(1, c.selection[1]), nullptr, 16));
        EXPECT_EQ(test::FormLayoutFindings(*d), std::vector<std::string>{});
        Click(*d->Command1[0]);
        EXPECT_FALSE(d->IsLoaded());
        EXPECT_EQ(w.Text1[7]->Text(), c.selection);
        EXPECT_EQ(w.Text1[10]->Text(), c.detection);
        EXPECT_EQ(w.Text1[11]->Text(), c.polarity);
        EXPECT_EQ(w.Text1[12]->Text(), c.selection[3] == '1' ? "Fully closed loop" : "Semi-closed loop");
        EXPECT_EQ(w.Command5->Caption(), c.polarity[3] == '1' ? "-" : "+");
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(SelectionDialogTest, TheFcDialogsDetectionChoiceEnablesTheLevels) {
    Connect(1);
    // A choice list with a code beyond the four the rows know, and a scale list without code 5.
    WriteChoices("fctal42.dat", {0, 1, 2, 3, 5}, 32);
    WriteChoices("fctpls.dat", {0, 1, 2, 3}, 18);
    auto& w = OpenWindow<closedfc_frm>("closedfc_frm");
    w.Text1[7]->SetText("0501");
    w.Text1[10]->SetText("0021");
    Click(*w.Command5);  // the polarity button opens it too
    auto* d = Dialog<closdselectfc_frm>("closdselectfc_frm");
    ASSERT_NE(d, nullptr);
    // Digit 3 "2": the hidden button, no visible choice; code 1: the first level only.
    EXPECT_TRUE(d->Option5[2]->Value());
    EXPECT_FALSE(d->Option5[0]->Value() || d->Option5[1]->Value());
    EXPECT_EQ(d->Combo1->ListIndex(), -1);  // no entry for scale code 5
    EXPECT_EQ(d->Combo2->ItemData(d->Combo2->ListIndex()), 1);
    EXPECT_TRUE(d->Text1[0]->Enabled());
    EXPECT_FALSE(d->Text1[1]->Enabled());
    struct Row {
        int entry;
        bool first, second;
    };
    for (const Row& r :
         {Row{0, false, false}, Row{2, false, true}, Row{3, true, true}, Row{4, true, true}, Row{1, true, false}}) {
        SCOPED_TRACE(r.entry);
        d->Combo2->SetListIndex(r.entry);  // as a pick from the list
        EXPECT_EQ(d->Text1[0]->Enabled(), r.first);
        EXPECT_EQ(d->Text1[1]->Enabled(), r.second);
        EXPECT_EQ(d->Label2[1]->Enabled(), r.second);
    }
    d->Combo2->SetListIndex(3);
    d->Combo2->SetListIndex(4);  // code 5: the rows as they were, written as digit 4
    // Levels: as typed, checked against BC1 and BC2, written back without blanks or zeros.
    Type(*d->Text1[0], " 0012 ");
    EXPECT_EQ(d->Text1[0]->Text(), "12");
    Answer(1);
    Type(*d->Text1[1], "999999");
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_EQ(d->Text1[1]->SelLength(), 6);
    Type(*d->Text1[1], "250");
    Click(*d->Option1[0]);
    Click(*d->Option2[1]);
    Click(*d->Command1[0]);
    EXPECT_EQ(w.Text1[7]->Text(), "0500");  // the scale digit kept, the loop chosen
    EXPECT_EQ(w.Text1[10]->Text(), "0025");
    EXPECT_EQ(w.Text1[11]->Text(), "0001");
    EXPECT_EQ(w.Text1[8]->Text(), "12");
    EXPECT_EQ(w.Text1[9]->Text(), "250");
    EXPECT_EQ(w.Command5->Caption(), "-");
}

TEST_F(SelectionDialogTest, ASecondOpeningKeepsTheChoicesAndOfflineNothingCanBeChosen) {
    Connect(1);
    auto& w = OpenWindow<closedfc_frm>("closedfc_frm");
    Click(*w.Command2);
    auto* d = Dialog<closdselectfc_frm>("closdselectfc_frm");
    ASSERT_NE(d, nullptr);
    Click(*d->Option1[1]);
    Click(*w.Command2);
    EXPECT_TRUE(d->Option1[1]->Value());  // not copied from the window again
    Click(*d->Command1[1]);               // close: nothing written
    EXPECT_EQ(w.Text1[7]->Text(), "0000");
    Click(*w.Command4);
    // Offline the dialog only shows the window's settings.
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    Answer(1);
    auto& offline = OpenWindow<closedfc_frm>("closedfc_frm");
    Click(*offline.Command2);
    d = Dialog<closdselectfc_frm>("closdselectfc_frm");
    if (!d) {
        // The window disables its selection buttons offline; the dialog is opened as its button
        // would when enabled.
        forms::ShowForm("closdselectfc_frm");
        d = Dialog<closdselectfc_frm>("closdselectfc_frm");
    }
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Option1[0]->Enabled());
    EXPECT_FALSE(d->Combo2->Enabled());
    EXPECT_FALSE(d->Text1[0]->Enabled());
    EXPECT_FALSE(d->Command1[0]->Enabled());
    EXPECT_TRUE(d->Command1[1]->Enabled());
    Click(*d->Command1[1]);
    EXPECT_FALSE(d->IsLoaded());
}

TEST_F(SelectionDialogTest, TheReDialogShowsTheWordsAndOkWritesThemBackUnchanged) {
    Connect(2);
    auto& w = OpenWindow<closedre_frm>("closedre_frm");
    struct Words {
        const char* selection;  // box 4
        const char* detection;  // box 9
        const char* option;     // box 10 (unit 2: the pair in digit 4)
        const char* polarity;   // box 11
        bool hiddenLoop;
    };
    for (const Words& c : {Words{"0301", "0005", "0000", "0001", false}, Words{"0F03", "0007", "0003", "0000", true},
                           Words{"0002", "0000", "0001", "0001", true}, Words{"0A00", "0003", "0002", "0000", false}}) {
        SCOPED_TRACE(c.selection);
        w.Text1[4]->SetText(c.selection);
        w.Text1[9]->SetText(c.detection);
        w.Text1[10]->SetText(c.option);
        w.Text1[11]->SetText(c.polarity);
        Click(*w.Command2);
        auto* d = Dialog<closdselectre_frm>("closdselectre_frm");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Option1[2]->Value(), c.hiddenLoop);
        EXPECT_EQ(d->Combo1->ListIndex(), std::stoi(std::string(1, c.selection[1]), nullptr, 16));
        EXPECT_EQ(d->Combo2->ListIndex(), c.detection[3] - '0');
        EXPECT_EQ(test::FormLayoutFindings(*d), std::vector<std::string>{});
        Click(*d->Command1[0]);
        EXPECT_FALSE(d->IsLoaded());
        EXPECT_EQ(w.Text1[4]->Text(), c.selection);
        EXPECT_EQ(w.Text1[9]->Text(), c.detection);
        EXPECT_EQ(w.Text1[10]->Text(), c.option);
        EXPECT_EQ(w.Text1[11]->Text(), c.polarity);
        EXPECT_EQ(w.Text1[13]->Text(), c.hiddenLoop            ? "----"
                                       : c.selection[3] == '1' ? "Fully closed loop"
                                                               : "Semi-closed loop");
    }
    // Another type keeps the option pair in digit 2.
    app::AmplifierType = 20;
    w.Text1[10]->SetText("0C00");
    Click(*w.Command6);
    auto* d = Dialog<closdselectre_frm>("closdselectre_frm");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Option3[1]->Value() && d->Option4[1]->Value());
    Click(*d->Option4[0]);
    Click(*d->Command1[0]);
    EXPECT_EQ(w.Text1[10]->Text(), "0400");
    app::AmplifierType = 21;
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(SelectionDialogTest, TheReDialogsDetectionChoiceEnablesTheLevelsBitByBit) {
    Connect(2);
    auto& w = OpenWindow<closedre_frm>("closedre_frm");
    Click(*w.Command2);
    auto* d = Dialog<closdselectre_frm>("closdselectre_frm");
    ASSERT_NE(d, nullptr);
    d->Text1[3]->SetEnabled(false);
    d->Combo2->SetListIndex(5);
    EXPECT_TRUE(d->Text1[0]->Enabled());
    EXPECT_FALSE(d->Text1[1]->Enabled());
    EXPECT_TRUE(d->Text1[2]->Enabled());
    EXPECT_FALSE(d->Text1[3]->Enabled());  // never changed by the choice
    d->Text1[3]->SetEnabled(true);
    Type(*d->Text1[3], " 0012 ");
    EXPECT_EQ(d->Text1[3]->Text(), "0012");
    Click(*d->Command1[0]);
    EXPECT_EQ(w.Text1[8]->Text(), "0012");
    EXPECT_EQ(w.Text1[9]->Text(), "0005");
}

// The re dialog selects the fully closed loop with the load-side encoder reversed and the speed
// check; write all stores the words, the power cycle puts them into effect, and the motor's first
// move runs into the detection, which the next poll reports.
TEST_F(SelectionDialogTest, WordsComposedInTheReDialogDriveTheMachine) {
    Connect(2);
    auto& w = OpenWindow<closedre_frm>("closedre_frm");
    Click(*w.Command2);
    auto* d = Dialog<closdselectre_frm>("closdselectre_frm");
    ASSERT_NE(d, nullptr);
    Click(*d->Option1[1]);
    Click(*d->Option2[1]);
    d->Combo2->SetListIndex(1);
    Click(*d->Command1[0]);
    EXPECT_EQ(w.Text1[4]->Text(), "0001");
    EXPECT_EQ(w.Text1[9]->Text(), "0001");
    EXPECT_EQ(w.Text1[11]->Text(), "0001");
    EXPECT_EQ(w.Command6->Caption(), "-");
    Answer(1);  // 9301
    Answer(1);  // 0021
    Click(*w.Command4[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9301", "0021"}));
    EXPECT_EQ(Amplifier("5", "12"), "0001");
    EXPECT_EQ(Amplifier("5", "19"), "0001");
    Click(*w.Command4[2]);
    ASSERT_EQ(control->PowerCycle(-1), S_OK);
    ASSERT_EQ(control->AdvanceClock(1200), S_OK);
    ui.Clear();
    auto& again = OpenWindow<closedre_frm>("closedre_frm");
    EXPECT_EQ(again.Text1[13]->Text(), "Fully closed loop");
    EXPECT_EQ(again.Command6->Caption(), "-");
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(400), S_OK);
    for (int i = 0; i < 4; ++i) Answer(1);
    again.Timer1->Fire();
    QApplication::processEvents();
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().front(), "0004");  // the amplifier's alarm
}

}  // namespace closdselect_frm_test
}  // namespace twr::tuning
