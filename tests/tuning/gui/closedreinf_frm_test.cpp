// The re variant's extra settings dialog as a person uses it, against the simulated type-21
// amplifier (unit 2) through the real communication path: its raw read, group and value commands
// from the model's command table, the checks before anything is sent, the read-back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.h"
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
#include "platform/text/decimal_symbol.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "tuning/gui/closedre_frm.h"
#include "tuning/gui/closedreinf_frm.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace closedreinf_frm_test {

// Starts from the same connected state as the test of the re window, with helpers for a dialog
// that checks an entry when its box is left and that may give up loading.
class ExtraSettingsDialogTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(control->SelectModel(21), S_OK);
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(142, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(142, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        app::AmplifierType = 21;
        app::AmplifierSubKind = 2;
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        Wire();
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1100);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
    }
    void TearDown() override {
        // The decimal symbol is a setting outside the fixture, and one test changes it to a comma;
        // it is put back here so that the next test does not inherit it.
        text::SetLocaleDecimalSymbol(".");
        WindowFixture::TearDown();
        forms::SetMdiArea(nullptr);
        main_.reset();
    }
    // Looks the dialog up among the loaded forms after showing it, so a load that was given up
    // comes back as null and the caller can assert on it.
    closedreinf_frm* Open() {
        forms::ShowForm("closedreinf_frm");
        QApplication::processEvents();
        return dynamic_cast<closedreinf_frm*>(forms::FindLoadedForm("closedreinf_frm"));
    }
    void Poke(int number, const char16_t* value) { ASSERT_EQ(control->PokeParameter(5, number, value), S_OK); }
    std::string Amplifier(const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter("5", number, type, value), -1);
        return value;
    }
    void Click(forms::Control& c) {
        test::ClickInWindow(c.Widget());
        // Lets the focus change and the work that hangs on it finish before the test looks at the
        // result.
        QApplication::processEvents();
    }
    // Types into a box and moves on to the other one, as a person does.
    void Type(closedreinf_frm& d, int box, const std::string& text) {
        QWidget* edit = d.Text1[static_cast<std::size_t>(box)]->Widget();
        test::ClickInWindow(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
        // 1 - box is the other box: 0 gives 1 and 1 gives 0. Leaving the box starts its check, so
        // answers to the messages it may show must be queued before Type is called.
        Click(*d.Text1[static_cast<std::size_t>(1 - box)]);
    }
    std::string CallLog() {
        BSTR log = nullptr;
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        const std::string all = com::BstrToUtf8(log);
        SysFreeString(log);
        return all;
    }
    // Counts the raw command frames in the log since it was last cleared, whatever they contain.
    std::size_t Sent() {
        const std::string log = CallLog();
        std::size_t n = 0;
        for (std::size_t at = 0; (at = log.find("Generic_CommandData", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

TEST_F(ExtraSettingsDialogTest, ReadShowsTheAmplifiersValuesAndWriteStoresThemWithReadBack) {
    // Set before the read, with values unlike 0000, so that matching boxes can only come from the
    // amplifier.
    Poke(20, u"1122");
    Poke(22, u"0A05");
    closedreinf_frm* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Fully closed loop extra settings");
    EXPECT_EQ(test::FormLayoutFindings(*d), std::vector<std::string>{});
    Answer(1);  // 9503
    Click(*d->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9503"});
    EXPECT_EQ(d->Text1[0]->Text(), "1122");
    EXPECT_EQ(d->Text1[1]->Text(), "0A05");
    // Typed in lower case and short: upper case, four digits (PF22: 0000-0FFF).
    Type(*d, 1, "1a");
    EXPECT_EQ(d->Text1[1]->Text(), "001A");
    ui.Clear();
    // Cleared after the read, so that Sent and the search for frames below cover the write alone.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    // Two questions, 9501 and 9506, come before the sending, and 9507 reports the end.
    Answer(1);  // 9501
    Answer(1);  // 9506
    Answer(1);  // 9507
    Click(*d->Command1[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9501", "9506", "9507"}));
    // PF20 was not edited but is written along with PF22: the button sends both boxes.
    EXPECT_EQ(Amplifier("20"), "1122");
    EXPECT_EQ(Amplifier("22"), "001A");
    // These labels show what the read-back returned, not what was typed.
    EXPECT_EQ(d->Label2[0]->Caption(), "1122");
    EXPECT_EQ(d->Label2[1]->Caption(), "001A");
    // The frames: group 5 as "0005", PF20 as data number "14", PF22 as "16" with "E000001A".
    const std::string log = CallLog();
    // The data numbers are hexadecimal: 20 is 1 * 16 + 4, hence "14", and 22 is 1 * 16 + 6, hence
    // "16". The value frame ends in the padded entry, 001A.
    EXPECT_NE(log.find("0005"), std::string::npos) << log;
    EXPECT_NE(log.find("E000001A"), std::string::npos) << log;
    EXPECT_NE(log.find("16"), std::string::npos) << log;
    // Each pair is a group command and a value command: 2 * 2 + 1 = 5.
    EXPECT_EQ(Sent(), 5u);  // two pairs and the read-back
}

TEST_F(ExtraSettingsDialogTest, EntriesAreCheckedAgainstTheRangeDigitByDigit) {
    closedreinf_frm* d = Open();
    ASSERT_NE(d, nullptr);
    Answer(1);
    Click(*d->Command1[0]);
    ui.Clear();
    // Box 0 is PF20, 0000-1133.
    struct Case {
        const char* text;
        std::vector<std::string> messages;
        const char* shown;
    };
    // With the comma as decimal symbol "12,3" gets the message for decimals, 0014, while the
    // semicolon in "01;3" counts as a wrong character and gets 9513. Of the digits, 0133 stays
    // within 1133 at each place; 1200 fails at the second, 2 against 1.
    text::SetLocaleDecimalSymbol(",");
    for (const Case& c : {Case{"12,3", {"0014"}, "12,3"}, Case{"0133", {}, "0133"}, Case{"1200", {"9513"}, "1200"},
                          Case{"01;3", {"9513"}, "01;3"}, Case{"12345", {"9513"}, "12345"}}) {
        SCOPED_TRACE(c.text);
        ui.Clear();
        for (std::size_t i = 0; i < c.messages.size(); ++i) Answer(1);
        Type(*d, 0, c.text);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(d->Text1[0]->Text(), c.shown);
        // Type has clicked into the other box by now, so the focus here shows that a refused entry
        // takes it back.
        if (!c.messages.empty()) EXPECT_TRUE(d->Text1[0]->Widget()->hasFocus());
    }
}

TEST_F(ExtraSettingsDialogTest, NothingIsSentUnlessBothBoxesPassAndTheUserAgrees) {
    closedreinf_frm* d = Open();
    ASSERT_NE(d, nullptr);
    Answer(1);
    Click(*d->Command1[0]);
    struct Case {
        const char* what;
        const char* first;
        const char* second;
        bool servoOn;
        std::vector<int> answers;
        std::vector<std::string> messages;
    };
    // The cases follow the order of the checks: empty boxes (9514), digits (9513), the first
    // question (9501), the servo (9505), the second question (9506). The servo is looked at only
    // after the first question was answered, which is why that case shows two messages. Cancel at
    // the second question ends with 9510.
    const Case cases[] = {
        {"both empty", "", "", false, {1}, {"9514"}},
        {"one empty", "0001", "", false, {1}, {"9514"}},
        {"one out of its digits", "ZZ", "0001", false, {1}, {"9513"}},
        {"servo on", "0001", "0001", true, {1, 1}, {"9501", "9505"}},
        {"cancel at the second question", "0001", "0001", false, {1, 2, 1}, {"9501", "9506", "9510"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(control->SetServoOn(c.servoOn ? 1 : 0), S_OK);
        // SetText puts the text in without typing and leaving the box, so "ZZ" gets as far as the
        // write button and meets the check made there.
        d->Text1[0]->SetText(c.first);
        d->Text1[1]->SetText(c.second);
        ui.Clear();
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        for (int a : c.answers) Answer(a);
        Click(*d->Command1[1]);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(Sent(), 0u);
    }
    // Several cases held 0001 for PF20, so the old value confirms on the machine what the frame
    // count says.
    EXPECT_EQ(Amplifier("20"), "0000");
}

TEST_F(ExtraSettingsDialogTest, OfflineOnlyCloseWorks) {
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    closedreinf_frm* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Command1[0]->Enabled());
    EXPECT_FALSE(d->Command1[1]->Enabled());
    EXPECT_FALSE(d->Text1[0]->Enabled());
    // The third button needs no connection and still closes the dialog.
    Click(*d->Command1[2]);
    EXPECT_FALSE(d->IsLoaded());
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(ExtraSettingsDialogTest, ACommandTableWithoutItsBlockOrWithALongerOneStopsTheLoad) {
    const std::string path = app::CommandTablePath();
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string table = all.str();
    std::string without, longer;
    // The table is a run of records of 21 bytes, the last two being the line end, so it must be
    // read and written in binary mode for the steps to fit. One copy drops the records starting
    // with "DA"; the other gets an extra DA04 right behind DA03.
    for (std::size_t at = 0; at + 21 <= table.size(); at += 21) {
        const std::string record = table.substr(at, 21);
        if (record.rfind("DA", 0) != 0) without += record;
        longer += record;
        if (record.rfind("DA03", 0) == 0) longer += "DA04 BD 01         \r\n";
    }
    for (const std::string* file : {&without, &longer}) {
        // The temporary stream is closed at the end of this statement, so the whole table is on
        // disk before the dialog loads it.
        std::ofstream(path, std::ios::binary) << *file;
        ui.Clear();
        Answer(1);
        forms::ShowForm("closedreinf_frm");
        QApplication::processEvents();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        // After the message the dialog must not stay behind half loaded.
        EXPECT_EQ(forms::FindLoadedForm("closedreinf_frm"), nullptr);
    }
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(ExtraSettingsDialogTest, TheReWindowsButtonStopsThePollingAndOpensItModally) {
    auto* w = dynamic_cast<closedre_frm*>(forms::ShowForm("closedre_frm"));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(w->Timer1->Enabled());
    bool modal = false;
    // The modal dialog runs its own event loop inside the click below, which does not return until
    // the dialog is gone. The look at it and its closing therefore have to be queued beforehand
    // and run from within that loop.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<closedreinf_frm*>(forms::FindLoadedForm("closedreinf_frm"));
        modal = d && QApplication::activeModalWidget() == d->Window()->window();
        if (d) d->Unload();
    });
    Click(*w->Command5);
    EXPECT_TRUE(modal);
    // Closing the dialog does not start the polling again.
    EXPECT_FALSE(w->Timer1->Enabled());
}

}  // namespace closedreinf_frm_test
}  // namespace twr::tuning
