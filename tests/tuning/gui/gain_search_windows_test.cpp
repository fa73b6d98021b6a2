// The gain search's wizard pages, its preparation of the amplifier, the conditions and plot
// settings dialogs of the map and the in-position range dialog, used as a person uses them
// against the simulated type-20 amplifier.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "monitor/hooks.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/com/oleauto.h"
#include "platform/forms/animation.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/gain_search_file.h"
#include "support/form_layout.h"
#include "support/window_fixture.h"
#include "tuning/gain_search_prep.h"
#include "tuning/gui/gain_frm.h"
#include "tuning/gui/gain_search_dialogs.h"
#include "tuning/gui/gain_search_pages.h"
#include "tuning/gui/gainsearch_frm.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

using project::GainSearchData;

// Given to RefuseCommand to make the simulated amplifier turn a command down; the tests pass 0 for
// the same command to lift the refusal. The cast is needed because the literal is above the
// largest positive LONG, so the stored value is negative.
constexpr LONG kRefusedCode = static_cast<LONG>(0x80A00102);

// The main-menu items asked for; they start enabled and report their state before each change.
struct SearchMenuShell : app::MainShell {
    // Last flag set for each menu item, -1 for enabled and 0 for disabled. An item gets its entry
    // at its first change. Reading with operator[] adds an item that was not changed yet with 0,
    // so a check for -1 also proves that the item was set at some time.
    std::map<int, std::int16_t> enabled;
    void SetMenuState(std::int16_t, std::int16_t) override {}
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) override {
        // try_emplace puts in -1 only for a code not seen before, so the first change reports
        // "enabled" and later ones report the flag set last. Item 2 set to 0 and then to -1
        // reports -1 first and 0 second.
        const auto at = enabled.try_emplace(code, std::int16_t{-1}).first;
        previous = at->second;
        at->second = flag;
    }
};

// Measures the real widgets of an open form and returns one text per problem, so a good layout
// compares equal to an empty list. It looks at visible labels, buttons, options and check boxes
// with a caption: their font, whether they stay inside their parent, whether each caption line
// fits, and whether two of them overlap.
std::vector<std::string> Layout(forms::Form& form) {
    std::vector<std::string> findings;
    std::vector<forms::Control*> shown;
    for (forms::Control* c : form.Controls()) {
        QWidget* w = c->Widget();
        // The null check has to come first. isVisibleTo asks whether the widget would show along
        // with its form, so controls hidden on purpose are skipped whether or not the form itself
        // is on the screen.
        if (!w || !w->isVisibleTo(form.Window()) || c->Caption().empty()) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QPushButton*>(w) && !qobject_cast<QRadioButton*>(w) &&
            !qobject_cast<QCheckBox*>(w))
            continue;
        shown.push_back(c);
        if (auto face = test::FaceFinding(c->QualifiedName(), w->font())) findings.push_back(*face);
        // geometry() is in the parent's coordinates, which is why it is held against the parent's
        // own rectangle and not the form's.
        if (!w->parentWidget()->rect().contains(w->geometry())) findings.push_back(c->QualifiedName() + " reaches out");
        const QFontMetrics fm(w->font());
        // Pixels left for text. A label offers its contents rectangle; the other kinds lose 24
        // pixels of their width, so a button 100 wide has room for 76.
        const int room = qobject_cast<QLabel*>(w) ? w->contentsRect().width() : w->width() - 24;
        // A caption breaks into lines at each carriage return, and each line is measured by
        // itself. A caption with two lines that are too wide is listed twice.
        for (const QString& line : QString::fromStdString(c->Caption()).split('\r'))
            if (fm.horizontalAdvance(line) > room)
                findings.push_back(c->QualifiedName() + " cuts \"" + c->Caption() + "\"");
    }
    // Starting j after i compares each pair once and keeps a control from being compared with
    // itself.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown[i]->Widget();
            QWidget* b = shown[j]->Widget();
            // Positions can be compared only under a common parent, because each parent has its
            // own origin. Controls that merely touch at their edges share no pixel and do not
            // count as overlapping.
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                findings.push_back(shown[i]->QualifiedName() + " overlaps " + shown[j]->QualifiedName());
        }
    return findings;
}

// Base of the window tests: a simulated type-20 amplifier on an open link, the model tables and
// texts loaded, the windows wired, and a main window with an MDI area for the forms. The helpers
// act on the forms with clicks and look at the result from the amplifier's side. Messages are
// compared by their numbers through Shown(), and the replies to them are queued with Answer()
// before the step that raises them.
class GainSearchWindowsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        text::SetLocaleDecimalSymbol(".");
        project::ResetGainSearchData();
        // Set ahead of the table loads below. A test that only changes AmplifierType keeps the
        // tables loaded here; the type-25 test repeats the loads after setting its type.
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        ui.Clear();
        Wire();
        // Reports a window as open only for kind 10 and only while advancedOpen is set. The flag
        // is read at each call, so a test can set it after SetUp. The lambda holds this fixture's
        // address, so TearDown has to remove it.
        monitor::Hooks().isHeaFormOpen = [this](std::int16_t kind, std::int16_t& answer) {
            answer = kind == 10 && advancedOpen ? -1 : 0;
        };
        app::SetShell(&shell);
        main_ = std::make_unique<QMainWindow>();
        // Held by a plain pointer because setCentralWidget hands the area to the main window,
        // which deletes it.
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        forms::SetMdiArea(area_);
        main_->show();
        // Qt gives the keyboard focus only within an active window, so the main window is shown
        // and activated before any form opens.
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        // The base class goes first, while the hook, the shell and the MDI area are still in
        // place. The global pointers are cleared next, and the main window goes last.
        WindowFixture::TearDown();
        monitor::Hooks().isHeaFormOpen = nullptr;
        app::SetShell(nullptr);
        // Has to come before main_.reset(), which deletes the area this pointer refers to.
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    // Shows a form, activates it and lets its events run, then looks it up again by name instead
    // of keeping the pointer from ShowForm, because a form may unload itself while opening. The
    // result is null if it did so or if it is of another type than W.
    template <typename W>
    W* Open(const char* name) {
        if (forms::Form* w = forms::ShowForm(name)) w->Activate();
        QApplication::processEvents();
        return dynamic_cast<W*>(forms::FindLoadedForm(name));
    }
    // Sets a value inside the simulated amplifier directly, past the program's own link. A failed
    // ASSERT here ends only this helper; the calling test goes on.
    void Poke(int group, int number, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(group, number, value.c_str()), S_OK);
    }
    // Reads a parameter back through the program's link, so it needs that link to be working. Text
    // is compared and not a number, so the count of digits matters: type 20 holds "0003" where
    // type 25 holds "003".
    static std::string Held(const char* group, const char* number) {
        LONG valueType = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, valueType, value), -1);
        return text::Trim(value);
    }
    // Sends a real mouse click to the middle of the control, so a disabled button does not react.
    // The events run before returning, so a window that the click opens or closes has done so by
    // then.
    static void Press(forms::Control& c) {
        QWidget* w = c.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    // An option is clicked on its round mark.
    static void Choose(forms::OptionButton& option) {
        // The middle of a wide option with a short caption lies beyond its text, where a click has
        // no effect. The point 8 pixels from the left edge at half height hits the mark whatever
        // the caption's length.
        QWidget* w = option.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
        QApplication::processEvents();
    }
    static void Type(forms::TextBox& box, const std::string& text) {
        box.SetText(text);
        QApplication::processEvents();
    }
    // The writes the amplifier received since the last look, one a line.
    std::vector<std::string> Writes() {
        // The log is fetched and then cleared, so each call returns only what came after the one
        // before. Tests call it with the result unused just to drop earlier writes. Logging has to
        // be switched on with KeepCallLog(1), and the fetched string is freed here.
        BSTR log = nullptr;
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        const std::string all = com::BstrToUtf8(log);
        SysFreeString(log);
        EXPECT_EQ(control->ClearCallLog(), S_OK);
        std::vector<std::string> writes;
        std::size_t at = 0;
        while (at < all.size()) {
            // The last line may lack a line feed; find then gives npos and min cuts it to the
            // text's end. For "a\nb" the first round ends at 1 and goes on at 2; the second ends
            // at 3 and moves to 4, past the size, which stops the loop.
            const std::size_t end = std::min(all.find('\n', at), all.size());
            const std::string line = all.substr(at, end - at);
            // Leaves out the link's own word that opens every write.
            if (line.find("SetData") != std::string::npos && line.find(", -1, ") == std::string::npos)
                writes.push_back(line);
            at = end + 1;
        }
        return writes;
    }
    static bool Loaded(const char* name) { return forms::FindLoadedForm(name) != nullptr; }
    static std::string Focused() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "";
    }

    bool advancedOpen = false;
    SearchMenuShell shell;
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

// ---- the preparation ----

TEST(HexValueDigitTest, DigitsOfTheFourDigitText) {
    // Digits count from the left of a four-digit text, 1 to 4. A shorter value is filled with
    // zeros in front, so "001" has "0" at 1 and "1" at 4. Extra leading zeros are accepted, as in
    // "00000003", but "10000" needs a fifth digit and gives an empty text, as do an empty value, a
    // character that is no hex digit and position 5. Blanks around the value are dropped and
    // letters come back in upper case.
    struct Case {
        const char* value;
        int n;
        const char* digit;
    };
    for (const Case c : {Case{"0001", 4, "1"}, Case{"0401", 2, "4"}, Case{"001", 4, "1"}, Case{"001", 1, "0"},
                         Case{"00000003", 4, "3"}, Case{" 00a0 ", 3, "A"}, Case{"G001", 4, ""}, Case{"10000", 1, ""},
                         Case{"", 4, ""}, Case{"0001", 5, ""}})
        EXPECT_EQ(HexValueDigit(c.value, c.n), c.digit) << c.value << " " << c.n;
}

TEST_F(GainSearchWindowsTest, PreparationOfflineTouchesNothing) {
    // Only the program's flag changes; the simulated link stays open. A read or write made in
    // spite of the flag would therefore reach the amplifier and be counted.
    app::IsOnline = false;
    ASSERT_EQ(control->ResetCounts(), S_OK);
    EXPECT_EQ(PrepareGainSearchParams(), 0);
    EXPECT_EQ(Calls(u"Parameter_GetData2"), 0);
    EXPECT_EQ(Calls(u"Parameter_SetData2"), 0);
    EXPECT_TRUE(Shown().empty());
}

// The result tells the caller whether the map may open: 0 lets it, 1 keeps it closed. Answering
// "0078" with 2 gives 1 and leaves the mode alone, while answering with 1 writes the mode and
// gives 0. The write carries eight digits, "00000003", and the amplifier holds "0003".
TEST_F(GainSearchWindowsTest, PreparationSetsTheManualModeOfTypes20To24) {
    struct Case {
        int answer;  // at "0078"
        const char* held;
        std::int16_t result;
    };
    // The accepting case comes last on purpose: it leaves "0003" in the amplifier, which the check
    // after the loop starts from.
    for (const Case c : {Case{2, "0001", 1}, Case{1, "0003", 0}}) {
        app::AmplifierType = 22;
        Poke(0, 8, u"0001");
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        Writes();
        ui.Clear();
        Answer(1);
        Answer(c.answer);
        EXPECT_EQ(PrepareGainSearchParams(), c.result) << c.answer;
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0115", "0078"}));
        EXPECT_EQ(Writes(), c.result == 1 ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Parameter_SetData2(0, 8, \"00000003\")"});
        EXPECT_EQ(Held("0", "8"), c.held);
    }
    // The mode already right is written again, with no question.
    ui.Clear();
    // One reply is enough, because with the mode already at 3 only "0115" is expected.
    Answer(1);
    Writes();
    EXPECT_EQ(PrepareGainSearchParams(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0115"});
    EXPECT_EQ(Writes(), std::vector<std::string>{"Parameter_SetData2(0, 8, \"00000003\")"});
    EXPECT_EQ(Held("0", "8"), "0003");
}

// Type 25 on its own amplifier (three-digit values): the adaptive and vibration-suppression modes
// are checked and the auto-tuning mode is put into the manual mode the search needs, as on its
// sister types; without it the map opened on the amplifier's automatic tuning.
TEST_F(GainSearchWindowsTest, PreparationSetsTheManualModeOfType25) {
    // The model is changed in the simulator first, then both connections are closed and opened
    // again and the current one is selected anew. The tables loaded by the fixture belong to type
    // 20, so they are loaded once more after AmplifierType is set to 25.
    ASSERT_EQ(control->SelectModel(25), S_OK);
    LONG ret = -1;
    comm::OnlineComm->Close(&ret);
    comm::OfflineComm->Close(&ret);
    ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    ASSERT_EQ(comm::OnlineComm->Open(19, 1, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    ASSERT_EQ(comm::OfflineComm->Open(19, 2, &ret), S_OK);
    comm::SelectCurrentConnection();
    app::IsOnline = true;
    app::AmplifierType = 25;
    std::int16_t error = -1;
    ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
    params::ResetParamDefinitions();
    params::LoadSeriesParamTables();
    ASSERT_EQ(Held("0", "8"), "001");  // auto tuning mode 1
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    Writes();
    ui.Clear();
    Answer(1);
    Answer(1);
    EXPECT_EQ(PrepareGainSearchParams(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0115", "0078"}));
    // The text written has the same eight digits as on the four-digit types; only the value read
    // back is shorter.
    EXPECT_EQ(Writes(), std::vector<std::string>{"Parameter_SetData2(0, 8, \"00000003\")"});
    EXPECT_EQ(Held("0", "8"), "003");
    // The adaptive tuning on: "0264", the mode left as it is.
    Poke(0, 8, u"001");
    Poke(1, 1, u"001");
    ui.Clear();
    Answer(1);
    Answer(1);
    EXPECT_EQ(PrepareGainSearchParams(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0115", "0264"}));
    EXPECT_EQ(Held("0", "8"), "001");
}

TEST_F(GainSearchWindowsTest, PreparationRefusesASettingWhoseTestedDigitIsOn) {
    // Row 12 (CDP) for type 20 keeps the map closed; row 10 (FILT) for type 21 does not.
    struct Case {
        std::int16_t type;
        int group, number;
        std::vector<std::string> shown;
        std::int16_t result;
    };
    // Type 20 is turned away with "0073" before any other question and gives 1. Type 21 is asked
    // "0115", then shown "0264", and still gives 0.
    for (const Case& c : {Case{20, 1, 24, {"0073"}, 1}, Case{21, 1, 1, {"0115", "0264"}, 0}}) {
        app::AmplifierType = c.type;
        // Starting from mode 1 lets the check at the end prove that neither case moved the mode to
        // 3.
        Poke(0, 8, u"0001");
        Poke(c.group, c.number, u"0001");
        ui.Clear();
        Answer(1);
        Answer(1);
        EXPECT_EQ(PrepareGainSearchParams(), c.result) << c.type;
        EXPECT_EQ(Shown(), c.shown) << c.type;
        EXPECT_EQ(Held("0", "8"), "0001") << c.type;
        // The digit is switched off again so that the next case meets only its own setting.
        Poke(c.group, c.number, u"0000");
    }
}

// The older types on the type-20 amplifier, its control mode set to position control: the rows
// their checks name are the gain list's rows of this model.
TEST_F(GainSearchWindowsTest, PreparationOfTheOlderTypes) {
    Poke(0, 1, u"000B");
    // Type 13 with the servo-on input off counts as test operation and stops at "0162", as the end
    // of this test shows, so the input has to be on for the other checks.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    // Type 12 with the mode digit right: no question, the value written again. Its mode parameter
    // (row 2 of a fixture list: group 0 number 4) is the one written, not group 0 number 8.
    app::AmplifierType = 12;
    // Element 1 of a row holds the parameter's number and element 4 its group, so row 2 now names
    // group 0 number 4.
    app::GainParamTable.at(2)[1] = "4";
    app::GainParamTable.at(2)[4] = "0";
    Poke(0, 4, u"0400");
    Writes();
    EXPECT_EQ(PrepareGainSearchParams(), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Writes(), std::vector<std::string>{"Parameter_SetData2(0, 4, \"00000400\")"});
    EXPECT_EQ(Held("0", "4"), "0400");
    EXPECT_EQ(Held("0", "8"), "0001");
    // Type 13 with row 12 digit 4 on: "0073", but the map opens.
    app::AmplifierType = 13;
    Poke(1, 24, u"0001");
    ui.Clear();
    Answer(1);
    Answer(1);
    // The same setting gives 1 on type 20 in the test above; here the result stays 0, and the mode
    // is not written.
    EXPECT_EQ(PrepareGainSearchParams(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0115", "0073"}));
    EXPECT_EQ(Writes(), std::vector<std::string>{});
    // Type 13 in test operation (the amplifier's servo-on input off): "0162" and nothing else.
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    ui.Clear();
    Answer(1);
    // In test operation the preparation ends with 1 at the first message, before "0115" is asked.
    EXPECT_EQ(PrepareGainSearchParams(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0162"});
    EXPECT_EQ(Writes(), std::vector<std::string>{});
}

// ---- the wizard pages ----

TEST_F(GainSearchWindowsTest, PagesLeadToTheMapWithTheAmplifierInManualMode) {
    Poke(0, 8, u"0001");
    auto* first = Open<gainsearchwiz1_frm>("gainsearchwiz1_frm");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GainSearchWindowName, "gainsearchwiz1_frm");
    EXPECT_EQ(shell.enabled[2], 0);
    EXPECT_EQ(shell.enabled[13], 0);
    EXPECT_EQ(Layout(*first), std::vector<std::string>{});
    Press(*first->Command1);
    // Looked up and not opened, because the Next button itself has to have brought the second page
    // up and closed the first.
    auto* second = dynamic_cast<gainsearchwiz2_frm*>(forms::FindLoadedForm("gainsearchwiz2_frm"));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Loaded("gainsearchwiz1_frm"));
    EXPECT_EQ(GainSearchWindowName, "gainsearchwiz2_frm");
    EXPECT_EQ(Layout(*second), std::vector<std::string>{});
    EXPECT_TRUE(second->Command2->Enabled());
    // The in-position range dialog from the second page; Next closes it.
    Press(*second->Command2);
    ASSERT_TRUE(Loaded("inpset_frm"));
    ui.Clear();
    Answer(1);
    Answer(1);
    Press(*second->Command1);
    EXPECT_FALSE(Loaded("gainsearchwiz2_frm"));
    EXPECT_FALSE(Loaded("inpset_frm"));
    EXPECT_TRUE(Loaded("gain_frm"));
    // Type 20 is asked "0078" alone; the tests of types 21, 22 and 25 expect "0115" ahead of it.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0078"}));
    EXPECT_EQ(Held("0", "8"), "0003");
    // The map found the items as the user had them and gives them back.
    EXPECT_EQ(shell.enabled[2], 0);
    forms::FindLoadedForm("gain_frm")->Unload();
    EXPECT_EQ(shell.enabled[2], -1);
    EXPECT_EQ(shell.enabled[3], -1);
    EXPECT_EQ(shell.enabled[13], -1);
}

TEST_F(GainSearchWindowsTest, FirstPageClosesWhileTheAdvancedGainSearchIsOpen) {
    // Set before the page opens, because the page asks the hook while opening. It then shows
    // "0385" and unloads itself inside Open, so the returned pointer is of no use here.
    advancedOpen = true;
    Answer(1);
    Open<gainsearchwiz1_frm>("gainsearchwiz1_frm");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0385"});
    EXPECT_FALSE(Loaded("gainsearchwiz1_frm"));
    // An item without an entry would read as 0, so -1 shows that item 13 was set and that the page
    // left it enabled.
    EXPECT_EQ(shell.enabled[13], -1);
}

TEST_F(GainSearchWindowsTest, AnUnwiredWindowCheckIsARunTimeErrorAndThePageStays) {
    // With the hook empty the page's check cannot be answered. The error arrives as message "0039"
    // instead of ending the program, and the page remains loaded, unlike when the check answers
    // "open".
    monitor::Hooks().isHeaFormOpen = nullptr;
    Answer(1);
    Open<gainsearchwiz1_frm>("gainsearchwiz1_frm");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(Loaded("gainsearchwiz1_frm"));
}

TEST_F(GainSearchWindowsTest, SecondPageOfflineExplainsAndKeepsSettingsOff) {
    app::IsOnline = false;
    for (int i = 0; i < 4; ++i) Answer(1);
    auto* second = Open<gainsearchwiz2_frm>("gainsearchwiz2_frm");
    ASSERT_NE(second, nullptr);
    // The page is already the active one, so this adds no second "0221".
    second->Activate();
    EXPECT_FALSE(second->Command2->Enabled());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    // Opening the other page takes the activation away. Coming back to the second page is a real
    // change, and "0221" appears again.
    Open<gainsearchwiz1_frm>("gainsearchwiz1_frm");
    second->Activate();
    QApplication::processEvents();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221", "0221"}));
}

TEST_F(GainSearchWindowsTest, NextWithThePreparationRefusingClosesEverythingAndOpensNoMap) {
    Poke(1, 24, u"0001");  // row 12 digit 4 on: type 20 refuses
    auto* second = Open<gainsearchwiz2_frm>("gainsearchwiz2_frm");
    ASSERT_NE(second, nullptr);
    Press(*second->Command2);
    ASSERT_TRUE(Loaded("inpset_frm"));
    Answer(1);
    Press(*second->Command1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0073"});
    EXPECT_FALSE(Loaded("gainsearchwiz2_frm"));
    EXPECT_FALSE(Loaded("inpset_frm"));
    EXPECT_FALSE(Loaded("gain_frm"));
    // The menu item is enabled again even though no map opened that could have given it back
    // later.
    EXPECT_EQ(shell.enabled[2], -1);
}

TEST_F(GainSearchWindowsTest, TypeFourteenPagesGiveBackOnlyItemThirteen) {
    app::AmplifierType = 14;
    auto* first = Open<gainsearchwiz1_frm>("gainsearchwiz1_frm");
    ASSERT_NE(first, nullptr);
    first->Unload();
    // On type 20 the map's close sets items 2, 3 and 13 to enabled; unloading this page on type 14
    // leaves 2 and 3 at 0.
    EXPECT_EQ(shell.enabled[2], 0);
    EXPECT_EQ(shell.enabled[3], 0);
    EXPECT_EQ(shell.enabled[13], -1);
}

TEST_F(GainSearchWindowsTest, TheMapsVerifyListsTheDifferingGainAndTheMapGetsTheFocusBack) {
    Poke(0, 8, u"0003");  // manual tuning: the amplifier keeps the gains it is given
    auto* map = Open<gain_frm>("gain_frm");
    ASSERT_NE(map, nullptr);
    // The four labels show group 1 numbers 7 to 10 in that order. All are first made equal to the
    // amplifier's values; the next two lines then make only number 10 differ, with 30.0 on the map
    // and 12.5 in the amplifier.
    for (std::size_t i = 0; i < 4; ++i) map->Label2[i]->SetCaption(Held("1", std::array{"7", "8", "9", "10"}[i]));
    map->Label2[3]->SetCaption("30.0");
    Poke(1, 10, u"12.5");
    ui.Clear();
    Answer(1);
    map->Command9_Click();
    QApplication::processEvents();
    auto* list = dynamic_cast<gainsearchmsg_frm*>(forms::FindLoadedForm("gainsearchmsg_frm"));
    ASSERT_NE(list, nullptr);
    // One listed gain takes three labels: its name, the amplifier's value and the map's value. The
    // empty fourth label shows that no second gain is listed.
    EXPECT_EQ(list->Label4[0]->Caption(), map->texts[42]);
    EXPECT_EQ(list->Label4[1]->Caption(), "12.5");
    EXPECT_EQ(list->Label4[2]->Caption(), "30.0");
    EXPECT_EQ(list->Label4[3]->Caption(), "");
    EXPECT_EQ(GainSearchWindowName, "gainsearchmsg_frm");
    EXPECT_NE(list->Label1->Caption().find('\r'), std::string::npos);
    EXPECT_EQ(Layout(*list), std::vector<std::string>{});
    Press(*list->Command1);
    EXPECT_FALSE(Loaded("gainsearchmsg_frm"));
    EXPECT_EQ(GainSearchWindowName, "gain_frm");
}

// ---- the search conditions ----

TEST_F(GainSearchWindowsTest, ConditionsStartFromTheAmplifiersResponseLevel) {
    struct Case {
        const char16_t* level;
        const char *low, *high;
    };
    // The lower limit is four below the amplifier's level, so 12 gives 8 to 12. It stops at 1, so
    // 3 gives 1 to 3. Level 1 would leave both limits equal, so the upper one becomes 2.
    for (const Case c : {Case{u"12", "8", "12"}, Case{u"3", "1", "3"}, Case{u"1", "1", "2"}}) {
        // Emptied because the dialog prefers limits stored earlier; only without them does it
        // start from the amplifier's level.
        GainSearchData.LevelLow.clear();
        GainSearchData.LevelHigh.clear();
        Poke(0, 9, c.level);
        auto* w = Open<bfgainserch_frm>("bfgainserch_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Text1[0]->Text(), c.low);
        EXPECT_EQ(w->Text1[1]->Text(), c.high);
        EXPECT_EQ(w->Text2[0]->Text(), "70");
        EXPECT_EQ(w->Text2[1]->Text(), "100");
        EXPECT_EQ(GainSearchData.LevelLow, c.low);
        EXPECT_TRUE(w->Text1[0]->Enabled());
        EXPECT_FALSE(w->Text2[0]->Enabled());
        EXPECT_EQ(Layout(*w), std::vector<std::string>{});
        w->Unload();
    }
    EXPECT_TRUE(Shown().empty());
}

// Limits have to be whole numbers without blanks, the lower one below the upper one, inside 1 to
// 32 for levels and 50 to 100 for percentages. Equal limits are reported at the lower box. An
// upper level of 40 is also reported at the lower box, while an upper percentage of 101 is
// reported at its own. The eleven-digit entry, too large for a 32-bit integer, gets the same
// message.
TEST_F(GainSearchWindowsTest, ConditionsRefuseBadEntriesAtTheNamedBox) {
    struct Case {
        int base;
        const char *a, *b;
        int box;  // 0/1 Text1(0)/(1), 2/3 Text2(0)/(1)
    };
    // The level range of group 0 number 9 is 1 to 32 in the simulated amplifier.
    for (const Case c :
         {Case{0, "8", "8", 0}, Case{0, "0", "5", 0}, Case{0, "5", "40", 0}, Case{0, " 5", "9", 0},
          Case{0, "5", "-5", 1}, Case{0, "5.0", "9", 0}, Case{0, "5", "", 1}, Case{0, "99999999999", "9", 0},
          Case{1, "49", "100", 2}, Case{1, "50", "101", 3}, Case{1, "80", "80", 2}}) {
        Poke(0, 9, u"12");
        project::ResetGainSearchData();
        auto* w = Open<bfgainserch_frm>("bfgainserch_frm");
        ASSERT_NE(w, nullptr);
        w->Option2[static_cast<std::size_t>(c.base)]->SetValue(true);
        auto& boxes = c.base == 0 ? w->Text1 : w->Text2;
        Type(*boxes[0], c.a);
        Type(*boxes[1], c.b);
        ui.Clear();
        Answer(1);
        Press(*w->Command2[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0014"}) << c.a << " " << c.b;
        forms::TextBox& named = *(c.box < 2 ? w->Text1 : w->Text2)[static_cast<std::size_t>(c.box % 2)];
        // The refused entry is selected over its whole length, so the next typing replaces it.
        EXPECT_EQ(named.SelLength(), static_cast<int>(named.Text().size())) << c.a << " " << c.b;
        EXPECT_TRUE(Loaded("bfgainserch_frm"));
        // OK stores the percentage limits, so an empty one shows that the refused entry left the
        // stored conditions alone.
        EXPECT_EQ(GainSearchData.PercentLow, "") << c.a;
        w->Unload();
    }
}

TEST_F(GainSearchWindowsTest, ConditionsOkGivesTheMapAnEmptyGridWithTheNewLimits) {
    Poke(0, 9, u"12");
    auto* map = Open<gain_frm>("gain_frm");
    ASSERT_NE(map, nullptr);
    // The map is drawn with a valid result first, so that the checks below can see OK take the
    // result and its marks away.
    GainSearchData.ResultValid = true;
    map->Graph();
    auto* w = Open<bfgainserch_frm>("bfgainserch_frm");
    ASSERT_NE(w, nullptr);
    w->Option2[1]->SetValue(true);
    Type(*w->Text2[0], "50");
    Type(*w->Text2[1], "100");
    w->Combo2->SetListIndex(2);
    Press(*w->Command2[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(Loaded("bfgainserch_frm"));
    const auto& d = GainSearchData;
    EXPECT_EQ(d.BaseKind, 1);
    EXPECT_EQ(d.GridChoice, 2);
    EXPECT_EQ(d.GridPoints, 20);
    EXPECT_EQ(d.PercentLow, "50");
    EXPECT_FALSE(d.ResultValid);
    // The percentages apply to the gain the amplifier holds now: 100 gives the gain itself and 50
    // half of it, so a gain of 30 would be searched from 15 to 30.
    EXPECT_DOUBLE_EQ(vb::Val(d.PG1High), vb::Val(Held("1", "7")));
    EXPECT_DOUBLE_EQ(vb::Val(d.PG1Low), vb::Val(Held("1", "7")) * 0.5);
    EXPECT_EQ(map->Label8[0]->Caption(), d.PG1Low);
    // This label shows the number's shortest form and not the stored text, so the expected value
    // goes through Val and CStr first.
    EXPECT_EQ(map->Label9[1]->Caption(), vb::CStr(vb::Val(d.VG2High)));
    // The cursor, the best-cell mark and Command4 belong to a finished search, so they go away
    // together with the old result.
    EXPECT_FALSE(map->PicCursorH->Visible());
    EXPECT_FALSE(map->Shape1->Visible());
    EXPECT_FALSE(map->Command4->Enabled());
    // Reopened, the dialog shows what was stored.
    w = Open<bfgainserch_frm>("bfgainserch_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Option2[1]->Value());
    EXPECT_EQ(w->Text2[0]->Text(), "50");
    EXPECT_EQ(w->Combo2->ListIndex(), 2);
}

TEST_F(GainSearchWindowsTest, ConditionsCancelKeepsOnlyWhatTheClicksStored) {
    Poke(0, 9, u"12");
    auto* map = Open<gain_frm>("gain_frm");
    ASSERT_NE(map, nullptr);
    const std::string pg1 = map->Label8[1]->Caption();
    auto* w = Open<bfgainserch_frm>("bfgainserch_frm");
    ASSERT_NE(w, nullptr);
    Choose(*w->Option2[1]);
    w->Combo2->SetListIndex(2);
    Press(*w->Command2[1]);
    EXPECT_FALSE(Loaded("bfgainserch_frm"));
    // The click on the option and the choice in the list store at once, and Cancel does not undo
    // them. GridChoice and the percentages are stored only by OK, so after Cancel GridPoints is 20
    // while GridChoice is still 1.
    EXPECT_EQ(GainSearchData.BaseKind, 1);
    EXPECT_EQ(GainSearchData.GridPoints, 20);
    EXPECT_EQ(GainSearchData.GridChoice, 1);
    EXPECT_EQ(GainSearchData.PercentLow, "");
    EXPECT_EQ(map->Label8[1]->Caption(), pg1);
}

TEST_F(GainSearchWindowsTest, ConditionsCloseAfterARefusedLevelRead) {
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", kRefusedCode), S_OK);
    for (int i = 0; i < 3; ++i) Answer(1);
    Open<bfgainserch_frm>("bfgainserch_frm");
    // Lifted before the checks, so that nothing later in this test or its clean-up meets the
    // refusal.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", 0), S_OK);
    EXPECT_FALSE(Shown().empty());
    // "0014" is the message for a bad entry; a refused read has to be reported as something else.
    EXPECT_NE(Shown()[0], "0014");
    EXPECT_FALSE(Loaded("bfgainserch_frm"));
}

// ---- the plot settings ----

TEST_F(GainSearchWindowsTest, PlotSettingsCheckEachBoxInTurn) {
    struct Case {
        int column;  // 0 settling time, 1 overshoot
        const char *low, *high;
        bool accepted;
    };
    // Settling time takes whole numbers up to 999 and overshoot up to 99999, with the lower limit
    // below the upper one. The pairs on either side of each bound, such as 999 and 1000, fix the
    // exact limit.
    for (const Case c : {Case{0, "0", "1000", false}, Case{0, "0", "999", true}, Case{1, "0", "100000", false},
                         Case{1, "0", "99999", true}, Case{0, "50", "50", false}, Case{1, "7", "7", false},
                         Case{0, "1.5", "100", false}}) {
        // Puts both upper limits back to "100", the value a refused entry has to leave in place.
        project::ResetGainSearchData();
        auto* w = Open<gainplot_frm>("gainplot_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Layout(*w), std::vector<std::string>{});
        auto& boxes = c.column == 0 ? w->Text1 : w->Text2;
        Type(*boxes[0], c.low);
        Type(*boxes[1], c.high);
        ui.Clear();
        Answer(1);
        Press(*w->Command1[0]);
        EXPECT_EQ(Shown().empty(), c.accepted) << c.low << "-" << c.high;
        EXPECT_EQ(Loaded("gainplot_frm"), !c.accepted);
        const std::string& stored = c.column == 0 ? GainSearchData.SettleMax : GainSearchData.OvershootMax;
        EXPECT_EQ(stored, c.accepted ? c.high : "100");
        if (!c.accepted) {
            // Refused at the upper box when it is too large, else at the lower one.
            const bool upper = std::string(c.high).size() > 3 && std::string(c.low) == "0";
            forms::TextBox& named = *boxes[upper ? 1 : 0];
            EXPECT_EQ(named.SelLength(), static_cast<int>(named.Text().size())) << c.low << "-" << c.high;
            w->Unload();
        }
    }
}

TEST_F(GainSearchWindowsTest, PlotSettingsSwitchTheMapBetweenGradedColoursAndTwoLevels) {
    auto* map = Open<gain_frm>("gain_frm");
    ASSERT_NE(map, nullptr);
    // With the settling time on view, the map's legend follows the limits typed in the dialog, so
    // the 250 typed below has to appear in Label11.
    map->Option1[0]->SetValue(true);
    struct Case {
        int option;
        bool twoLevels;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        auto* w = Open<gainplot_frm>("gainplot_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Option1[1]->Value(), GainSearchData.TwoLevelDisplay);
        Choose(*w->Option1[static_cast<std::size_t>(c.option)]);
        ASSERT_TRUE(w->Option1[static_cast<std::size_t>(c.option)]->Value());
        Type(*w->Text1[1], "250");
        Press(*w->Command1[0]);
        EXPECT_FALSE(Loaded("gainplot_frm"));
        EXPECT_EQ(GainSearchData.TwoLevelDisplay, c.twoLevels);
        EXPECT_EQ(map->Label11[1]->Caption(), "250");
        EXPECT_EQ(map->Label12[0]->Caption(), w->texts[12]);
    }
    // With the evaluation shown the labels stay; Cancel changes nothing at all.
    map->Option1[2]->SetValue(true);
    const std::string evalHigh = map->Label11[1]->Caption();
    auto* w = Open<gainplot_frm>("gainplot_frm");
    ASSERT_NE(w, nullptr);
    Choose(*w->Option1[1]);
    Type(*w->Text1[1], "300");
    Press(*w->Command1[0]);
    EXPECT_TRUE(GainSearchData.TwoLevelDisplay);
    EXPECT_EQ(map->Label11[1]->Caption(), evalHigh);
    w = Open<gainplot_frm>("gainplot_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Option1[1]->Value());
    // Unlike in the search conditions dialog, a click here stores nothing until OK, so Cancel
    // leaves both the display mode and the limit as they were.
    Choose(*w->Option1[0]);
    Type(*w->Text1[1], "400");
    Press(*w->Command1[1]);
    EXPECT_TRUE(GainSearchData.TwoLevelDisplay);
    EXPECT_EQ(GainSearchData.SettleMax, "300");
}

// ---- the in-position range ----

TEST_F(GainSearchWindowsTest, InPositionRangeChecksTheEntryAndReadsBackAsText) {
    Poke(0, 10, u"100");
    auto* w = Open<inpset_frm>("inpset_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(text::Trim(w->Text1->Text()), "100");
    EXPECT_TRUE(w->Command1[0]->Enabled());
    EXPECT_EQ(Layout(*w), std::vector<std::string>{});
    // Counting restarts here so that the check after the declined "0259" proves that nothing was
    // written up to that point, by Enter, by the refused entries or by the declined question.
    ASSERT_EQ(control->ResetCounts(), S_OK);
    // Enter on a valid entry: nothing.
    Type(*w->Text1, "200");
    QTest::keyClick(w->Text1->Widget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(Shown().empty());
    // Only plain digits pass. A decimal point, a sign, a leading blank and an empty box are each
    // stopped at "0014", before the question "0259".
    for (const char* bad : {"1.5", "+1", " 1", ""}) {
        Type(*w->Text1, bad);
        ui.Clear();
        Answer(1);
        Press(*w->Command1[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0014"}) << bad;
    }
    Type(*w->Text1, "200");
    ui.Clear();
    Answer(2);
    Press(*w->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0259"});
    EXPECT_EQ(Calls(u"Parameter_SetData2"), 0);
    // A leading zero typed reads back without it: a difference, the dialog stays.
    Type(*w->Text1, "0150");
    ui.Clear();
    Answer(1);
    Answer(1);
    Press(*w->Command1[0]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0259", "9607"}));
    // The value was written in spite of "9607". That message comes from comparing the typed text
    // "0150" with the "150" read back, not from a failed write.
    EXPECT_EQ(Held("0", "10"), "150");
    EXPECT_TRUE(Loaded("inpset_frm"));
    Type(*w->Text1, "120");
    ui.Clear();
    Answer(1);
    Press(*w->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0259"});
    EXPECT_EQ(Held("0", "10"), "120");
    EXPECT_FALSE(Loaded("inpset_frm"));
}

TEST_F(GainSearchWindowsTest, InPositionRangeOfflineOrRefusedShowsDashes) {
    app::IsOnline = false;
    Answer(1);
    auto* w = Open<inpset_frm>("inpset_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(w->Text1->Text(), "----");
    EXPECT_FALSE(w->Text1->Enabled());
    EXPECT_FALSE(w->Command1[0]->Enabled());
    w->Unload();
    app::IsOnline = true;
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", kRefusedCode), S_OK);
    ui.Clear();
    for (int i = 0; i < 3; ++i) Answer(1);
    w = Open<inpset_frm>("inpset_frm");
    // The refusal is lifted before the assertions, since a failing ASSERT would otherwise leave
    // the test with it still in force.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", 0), S_OK);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text1->Text(), "----");
    EXPECT_FALSE(w->Command1[0]->Enabled());
}

// ---- the run window ----

class GainRunWindowTest : public GainSearchWindowsTest {
protected:
    // Adds what a search needs to the base fixture: a 5 by 5 grid with one pass per cell, limits
    // for the four gains, and an amplifier with its servo on that repeats a move. The base has to
    // run first, because it opens the link and resets the search data filled in here.
    void SetUp() override {
        GainSearchWindowsTest::SetUp();
        auto& d = GainSearchData;
        d.GridPoints = 5;
        d.AverageCount = 1;
        d.PG1Low = "21", d.PG1High = "40", d.PG2Low = "20", d.PG2High = "40";
        // The VIC pair runs from the larger value down to the smaller one, while the other three
        // pairs rise.
        d.VG2Low = "100", d.VG2High = "300", d.VICLow = "40", d.VICHigh = "20.5";
        Poke(0, 8, u"0003");  // manual mode: the written gains drive the loops
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(control->SetMoveProfile(20000, 1000, 20, 400), S_OK);
        // 1 starts the repeated moves the search measures; CloseMidRun passes 0 so that none
        // arrives and the measurement keeps waiting.
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
        ASSERT_EQ(control->SetClock(1, 10.0), S_OK);
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        // The gains before any window opens, in the order of numbers 7 to 10. The tests compare
        // with them to see that a finished or closed run has put the gains back.
        before = {Held("1", "7"), Held("1", "8"), Held("1", "9"), Held("1", "10")};
    }
    // Opens the map and presses its button for the run window. The map comes back through the
    // argument; the result is null if either window did not open, so the tests check it before
    // use.
    gainsearch_frm* OpenRun(gain_frm*& map) {
        map = Open<gain_frm>("gain_frm");
        if (!map) return nullptr;
        Press(*map->Command3);
        return dynamic_cast<gainsearch_frm*>(forms::FindLoadedForm("gainsearch_frm"));
    }
    // Fires the run window's timer until it is gone or `times` times.
    void Tick(int times) {
        for (int i = 0; i < times; ++i) {
            // Looked up again in each round, because a tick can finish the run and unload the
            // window, and a pointer kept from before would then be invalid.
            auto* w = dynamic_cast<gainsearch_frm*>(forms::FindLoadedForm("gainsearch_frm"));
            if (!w) return;
            w->Timer1->Fire();
        }
    }
    std::vector<std::string> Gains() { return {Held("1", "7"), Held("1", "8"), Held("1", "9"), Held("1", "10")}; }
    std::vector<std::string> before;
};

// A 5 x 5 search with one pass on the simulated amplifier: the result is valid, "0094", the map
// drawn with a marked cell, and the gains of the opening given back.
TEST_F(GainRunWindowTest, RunToTheEnd) {
    gain_frm* map = nullptr;
    auto* w = OpenRun(map);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(GainRunWindowOpen);
    EXPECT_FALSE(map->Command10->Enabled());
    EXPECT_EQ(Layout(*w), std::vector<std::string>{});
    // The run window reads the gains as it opens; these saved values are what it writes back when
    // it closes.
    EXPECT_EQ(w->SavedGains()[0], before[0]);
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    Press(*w->Command1[0]);
    EXPECT_FALSE(w->Command1[0]->Enabled());
    // The clip plays the data folder's "search.gif" while the run is in progress.
    EXPECT_TRUE(w->Animation1->HasClip());
    EXPECT_TRUE(w->Animation1->Playing());
    // The count is only an upper bound. Tick returns as soon as the window has unloaded itself at
    // the end of the search.
    Tick(200000);
    EXPECT_FALSE(Loaded("gainsearch_frm"));
    EXPECT_TRUE(GainSearchData.ResultValid);
    // "0094" reports the end of the search and "0101" comes with the window's closing, the same
    // message CloseMidRun gets without "0094".
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0094", "0101"}));
    // Rows and columns of the marked cell count from 1.
    EXPECT_GE(GainSearchData.MarkRow, 1);
    EXPECT_GE(GainSearchData.MarkCol, 1);
    EXPECT_EQ(Gains(), before);
    EXPECT_FALSE(GainRunWindowOpen);
    EXPECT_TRUE(map->Command1->Enabled());
    // The settling-time view (this machine settles in about 180-340 ms, beyond the default 0-100):
    // its legend holds every measured time, and the quickest and the slowest cell differ in colour.
    const auto& d = GainSearchData;
    const int n = d.GridPoints;
    const auto [low, high] = FindMatrixMinMax(d.SettleMap, n, n);
    // Makes sure the case is a real one: with a slowest time of 100 or less the default legend
    // would fit already, and the checks of Label11 would prove nothing.
    ASSERT_GT(vb::Val(high), 100);
    // A click on the option's mark (a click beside its caption does not reach an option button).
    QWidget* settling = map->Option1[0]->Widget();
    QTest::mouseClick(settling, Qt::LeftButton, Qt::NoModifier, QPoint(6, settling->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(map->Option1[0]->Value());
    EXPECT_LE(vb::Val(map->Label11[0]->Caption()), vb::Val(low));
    EXPECT_GE(vb::Val(map->Label11[1]->Caption()), vb::Val(high));
    // The cells start at index 2 of the map array, so with n = 5 they take indexes 2 to 26.
    std::size_t quickest = 2, slowest = 2;
    for (std::size_t k = 2; k < static_cast<std::size_t>(2 + n * n); ++k) {
        if (d.SettleMap[k] < d.SettleMap[quickest]) quickest = k;
        if (d.SettleMap[k] > d.SettleMap[slowest]) slowest = k;
    }
    // A point of the cell away from its centre's best-cell mark and its corner's break mark.
    const QImage& picture = map->Picture1->Image();
    const auto inside = [&](std::size_t k) {
        // Turns an array index into a row and a column, both counted from 1, with the column
        // running fastest. With n = 5, index 8 gives 6 / 5 + 1 = 2 and 6 % 5 + 1 = 2.
        const int r = static_cast<int>(k - 2) / n + 1, c = static_cast<int>(k - 2) % n + 1;
        const int w = picture.width() / n, h = picture.height() / n;
        // Row 1 lies at the bottom of the picture, so y counts rows down from n. The point sits in
        // the lower left quarter of the cell: in a 400 by 400 picture, row 2 and column 2 give x =
        // 80 + 20 = 100 and y = 240 + 60 = 300.
        return QPoint((c - 1) * w + w / 4, (n - r) * h + h * 3 / 4);
    };
    EXPECT_NE(picture.pixelColor(inside(quickest)), picture.pixelColor(inside(slowest)));
}

// Closing during a run (no move comes, so the measurement stays armed): the measurement is left,
// "0101", the gains of the opening written back in order, the flag released; nothing is called
// after the window is gone.
TEST_F(GainRunWindowTest, CloseMidRun) {
    // Has to come before the run starts, so that no move is there to complete a measurement and
    // the 300 ticks below cannot finish the search.
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);
    gain_frm* map = nullptr;
    auto* w = OpenRun(map);
    ASSERT_NE(w, nullptr);
    Press(*w->Command1[0]);
    Tick(300);
    ASSERT_TRUE(Loaded("gainsearch_frm"));
    // Drops the writes made by the run itself, so that the list taken after the close holds only
    // the restoring ones.
    Writes();
    ui.Clear();
    Answer(1);
    Press(*w->Command2);
    EXPECT_FALSE(Loaded("gainsearch_frm"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0101"});
    const std::vector<std::string> restored = Writes();
    ASSERT_EQ(restored.size(), 4u);
    // A logged write reads like Parameter_SetData2(1, 7, ...), so the number stands between two
    // commas. The loop expects 7, 8, 9 and 10 in that order.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(restored[static_cast<std::size_t>(i)].find(", " + std::to_string(7 + i) + ", "), std::string::npos);
    EXPECT_EQ(Gains(), before);
    EXPECT_FALSE(GainRunWindowOpen);
    QApplication::processEvents();
    Writes();
    // Gives timers or posted events left over from the closed window a chance to run; a late write
    // to the amplifier would show up in the log.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_TRUE(Writes().empty());
}

// Pause, Resume and Stop through the buttons.
TEST_F(GainRunWindowTest, PauseResumeStop) {
    gain_frm* map = nullptr;
    auto* w = OpenRun(map);
    ASSERT_NE(w, nullptr);
    Press(*w->Command1[0]);
    Tick(20);
    ASSERT_EQ(w->Run().State(), kGainRunning);
    // One button both pauses and resumes, so pressing it a second time continues the run. Stop is
    // disabled during the pause, which is why the test resumes before stopping.
    Press(*w->Command1[1]);
    EXPECT_EQ(w->Run().State(), kGainPaused);
    EXPECT_FALSE(w->Command1[2]->Enabled());
    EXPECT_FALSE(w->Animation1->Playing());
    Press(*w->Command1[1]);
    EXPECT_EQ(w->Run().State(), kGainRunning);
    EXPECT_TRUE(w->Animation1->Playing());
    ui.Clear();
    Answer(1);
    Press(*w->Command1[2]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0095"});
    EXPECT_EQ(w->Run().State(), kGainStopped);
    EXPECT_FALSE(w->Animation1->HasClip());
    // After Stop the timer runs twice more before Run is expected to be enabled again. The window
    // stays open, unlike at the end of a complete search.
    Tick(2);
    EXPECT_TRUE(w->Command1[0]->Enabled());
    EXPECT_TRUE(Loaded("gainsearch_frm"));
    Answer(1);
    Press(*w->Command2);
    EXPECT_EQ(Gains(), before);
}

// A gain that could not be read at the opening: Run is refused with "0103" and the close writes
// nothing back.
TEST_F(GainRunWindowTest, GainNotSavedRefusesTheRun) {
    // The fourth read of the opening (VIC, after the map's own read of PG1) fails at the COM layer.
    auto* map = Open<gain_frm>("gain_frm");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(control->FailCommand(u"Parameter_Read2", E_FAIL, 4, 1), S_OK);
    ui.Clear();
    Answer(1);
    Press(*map->Command3);
    auto* w = dynamic_cast<gainsearch_frm*>(forms::FindLoadedForm("gainsearch_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SavedGains()[2], before[2]);
    // An empty text marks a gain that was not read, and Run looks for that before it starts.
    EXPECT_EQ(w->SavedGains()[3], "");
    // Reads work again from here on, so the refusal below can only come from the empty saved gain
    // and not from a new failing call.
    ASSERT_EQ(control->FailCommand(u"Parameter_Read2", S_OK, 0, 0), S_OK);
    ui.Clear();
    Answer(1);
    Writes();
    Press(*w->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0103"});
    EXPECT_TRUE(w->Command1[0]->Enabled());
    Press(*w->Command2);
    EXPECT_FALSE(Loaded("gainsearch_frm"));
    // The three gains that were read are not written back either: the restore is left out as a
    // whole.
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(GainRunWindowOpen);
}

// The link dropped during a run: "0103" and the window unloaded, with no "0000" sent by the run.
TEST_F(GainRunWindowTest, LinkDroppedMidRun) {
    gain_frm* map = nullptr;
    auto* w = OpenRun(map);
    ASSERT_NE(w, nullptr);
    Press(*w->Command1[0]);
    Tick(100);
    ASSERT_TRUE(Loaded("gainsearch_frm"));
    ASSERT_EQ(control->DropLink(), S_OK);
    // Emptied after the drop, so that the search for "0000" below covers only calls made once the
    // link was gone.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    for (int i = 0; i < 6; ++i) Answer(1);
    Tick(100);
    EXPECT_FALSE(Loaded("gainsearch_frm"));
    const std::vector<std::string> shown = Shown();
    // Other messages may come along with the lost link, so "0103" is looked for among them instead
    // of the whole list being compared.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "0103"), shown.end());
    BSTR log = nullptr;
    ASSERT_EQ(control->GetCallLog(&log), S_OK);
    // The complete log is searched here, because Writes() would keep only the SetData lines and
    // leave out some of them.
    const std::string calls = com::BstrToUtf8(log);
    SysFreeString(log);
    EXPECT_EQ(calls.find("\"0000\""), std::string::npos);
    EXPECT_FALSE(GainRunWindowOpen);
}

// Offline: closing makes no amplifier call and releases the flag.
TEST_F(GainRunWindowTest, CloseOffline) {
    gain_frm* map = nullptr;
    auto* w = OpenRun(map);
    ASSERT_NE(w, nullptr);
    // Only the flag says offline; the simulated link still works, so a write attempted during the
    // close would be logged and fail the check below.
    app::IsOnline = false;
    Writes();
    Press(*w->Command2);
    EXPECT_FALSE(Loaded("gainsearch_frm"));
    EXPECT_FALSE(GainRunWindowOpen);
    EXPECT_TRUE(Writes().empty());
    app::IsOnline = true;
}

}  // namespace
}  // namespace twr::tuning
