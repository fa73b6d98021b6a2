// Write single on the basic-settings page as a person does it in the main window: the parameter
// window is an inactive MDI child behind another one, a click goes into an editor, a value is
// typed or chosen, and a click on Write single writes exactly that editor's parameter to the
// simulated amplifier. Every editor the page shows for the model, for types 20 and 22.
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <map>
#include <set>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

// Another feature window: an MDI child with a text box that holds the focus while it is active.
class OtherWindow final : public forms::Form {
public:
    OtherWindow() : Form("other_frm", forms::FormKind::MdiChild), box(*this, "Text1") {}
    forms::TextBox box;
};

class BasicWriteFocusTest : public test::CommFixture {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        CommFixture::SetUp();
        ui.Clear();
        for (int i = 0; i < 400; ++i) ui.PushButton(app::kButtonOk);
        app::ResetModelTables();
        app::ResetSharedTables();
        app::ResetParamTableState();
        ResetParamTables();
        ResetParamDefinitions();
        text::SetLocaleDecimalSymbol(".");
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
    }
    void TearDown() override {
        if (window && window->IsLoaded()) {
            WindowBusyFlags[0] = false;
            window->Unload();
        }
        window.reset();
        if (other && other->IsLoaded()) other->Unload();
        other.reset();
        forms::SetMdiArea(nullptr);
        main_.reset();
        text::ResetDecimalSymbolState();
        ResetParamTables();
        app::ResetParamTableState();
        app::ResetModelTables();
        CommFixture::TearDown();
    }

    // The model of `type` on the simulated amplifier's link, its tables loaded, the parameter
    // window read from the amplifier and showing the basic page, the other window in front.
    void Start(int type, LONG systemCode) {
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(systemCode, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(systemCode, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = 0;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        window = std::make_unique<paramet_frm>();
        window->Show();
        Press(*window->Command1[3]);  // Read all
        window->TabStrip1->SetTab(0);
        other = std::make_unique<OtherWindow>();
        other->Show();
        QApplication::processEvents();
    }

    // A real click in the middle of a control's widget (at `at` when given). With the program in
    // the background the window system brings it to the front as the click arrives.
    void Press(forms::Control& control, QPoint at = {}) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
        if (!QApplication::activeWindow()) QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
    }
    // Another program's window in front: the program has no active window.
    static void ProgramToBackground() {
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
    }

    // The other window is the active MDI child, its text box has the focus.
    void ActivateOther() {
        Press(other->box);
        ASSERT_EQ(area_->activeSubWindow(), other->Window());
        ASSERT_TRUE(other->box.Widget()->hasFocus());
    }

    // Clicks into the editor and changes its value as a person would: a text typed over the old
    // one, the next (or previous) entry of a list chosen in its opened list, a box ticked.
    void ChangeBy(forms::Control& editor) {
        QWidget* w = editor.Widget();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            Press(editor);  // opens the list
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            QWidget* list = QApplication::focusWidget();
            ASSERT_TRUE(list && popup->isAncestorOf(list));
            const bool last = combo->currentIndex() >= combo->count() - 1;
            QTest::keyClick(list, last ? Qt::Key_Up : Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else if (auto* text = dynamic_cast<forms::TextBox*>(&editor)) {
            Press(editor);
            const std::string now = text::Trim(text->Text());
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w, now.rfind("50", 0) == 0 ? "60" : "50");
        } else {
            // A check box: a click on its box.
            Press(editor, QPoint(7, w->height() / 2));
        }
        QApplication::processEvents();
    }

    std::map<int, std::string> Amplifier() {
        std::map<int, std::string> values;
        for (int p = 1; p <= 19; ++p) {
            LONG type = 0;
            std::string value;
            EXPECT_EQ(comm::ReadParameter("0", std::to_string(p), type, value), -1) << p;
            values[p] = value;
        }
        return values;
    }
    static std::map<int, std::string> Table() {
        std::map<int, std::string> values;
        for (int p = 1; p <= 19; ++p) values[p] = text::Trim(app::ParamTable[static_cast<std::size_t>(p)][1].Value);
        return values;
    }
    static std::set<int> Changed(const std::map<int, std::string>& before, const std::map<int, std::string>& after) {
        std::set<int> changed;
        for (const auto& [p, value] : after) {
            if (before.at(p) != value) changed.insert(p);
        }
        return changed;
    }

    // Every editor of the basic page.
    std::vector<std::pair<std::string, forms::Control*>> Editors() const {
        paramet_frm& w = *window;
        std::vector<std::pair<std::string, forms::Control*>> all = {
            {"Text8", w.Text8.get()},       {"Text12", w.Text12.get()},  {"Text9(0)", w.Text9[0].get()},
            {"Text9(1)", w.Text9[1].get()}, {"Check5", w.Check5.get()},  {"Combo3", w.Combo3.get()},
            {"Combo4", w.Combo4.get()},     {"Combo5", w.Combo5.get()},  {"Combo6", w.Combo6.get()},
            {"Combo11", w.Combo11.get()},   {"Combo14", w.Combo14.get()}};
        for (std::size_t i = 0; i < 2; ++i) {
            all.emplace_back("Combo7(" + std::to_string(i) + ")", w.Combo7[i].get());
            all.emplace_back("Combo1(" + std::to_string(i) + ")", w.Combo1[i].get());
        }
        for (std::size_t i = 0; i < 3; ++i) {
            all.emplace_back("Combo2(" + std::to_string(i) + ")", w.Combo2[i].get());
            all.emplace_back("Combo8(" + std::to_string(i) + ")", w.Combo8[i].get());
            all.emplace_back("Combo9(" + std::to_string(i) + ")", w.Combo9[i].get());
        }
        return all;
    }

    std::unique_ptr<paramet_frm> window;
    std::unique_ptr<OtherWindow> other;

private:
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

struct Model {
    int type;
    LONG systemCode;
    int editors;  // the editors the basic page shows for the model
};

class BasicWriteFocusModelTest : public BasicWriteFocusTest, public ::testing::WithParamInterface<Model> {};

TEST_P(BasicWriteFocusModelTest, ClickIntoAnEditorOfTheInactiveWindowWritesThatEditorsParameter) {
    Start(GetParam().type, GetParam().systemCode);
    int tried = 0;
    for (const auto& [name, editor] : Editors()) {
        if (!editor->Widget()->isVisible() || !editor->Widget()->isEnabled()) continue;
        ++tried;
        // The program in the background, and the program in front with the other window active.
        for (bool background : {true, false}) {
            SCOPED_TRACE(name + (background ? " from the background" : ""));
            ActivateOther();
            if (background) ProgramToBackground();
            const auto amplifierBefore = Amplifier();
            const auto tableBefore = Table();
            ChangeBy(*editor);
            Press(*window->Command1[1]);  // Write single
            const std::set<int> edited = Changed(tableBefore, Table());
            EXPECT_FALSE(edited.empty()) << "the entry changed no parameter";
            EXPECT_EQ(Changed(amplifierBefore, Amplifier()), edited);
        }
    }
    EXPECT_EQ(tried, GetParam().editors);
}

INSTANTIATE_TEST_SUITE_P(Types, BasicWriteFocusModelTest, ::testing::Values(Model{20, 13, 12}, Model{22, 15, 6}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// The write itself refuses a pending value that another editor's validation left when the
// focused editor is a different one: nothing is written, "0009" says nothing is selected.
TEST_F(BasicWriteFocusTest, WriteSingleRefusesAValueOfAnotherEditor) {
    Start(20, 13);
    window->FocusParamNo = 1;
    window->PendingText = {"0150", ""};
    window->PendingParamNo = 10;
    const auto before = Amplifier();
    ASSERT_EQ(control->ResetCounts(), S_OK);
    ui.Clear();
    for (int i = 0; i < 10; ++i) ui.PushButton(app::kButtonOk);
    window->Command1_Click(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0009"});
    EXPECT_EQ(Calls(u"Parameter_SetData2") + Calls(u"Parameter_Write2"), 0);
    EXPECT_EQ(Amplifier(), before);
}

}  // namespace
}  // namespace twr::params
