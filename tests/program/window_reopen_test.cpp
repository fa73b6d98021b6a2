// Every window of the factory opened a second time looks as it did at its first opening, after a
// person changed its entries and boxes and closed it: the forms layer keeps a window's object
// across a close, so a load that counts on its controls' design values shows stale ones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/saved_settings.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "program/program.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"

namespace twr {
namespace {

// What a person sees of each control: its text, whether it can be used and is shown, and the
// state of a check or option box. Timers show nothing.
std::map<std::string, std::string> Looks(const forms::Form& form) {
    std::map<std::string, std::string> looks;
    for (const forms::Control* c : form.Controls()) {
        if (dynamic_cast<const forms::Timer*>(c)) continue;
        std::string look =
            c->Caption() + "|" + (c->Enabled() ? "on" : "off") + "|" + (c->Visible() ? "shown" : "hidden");
        if (const auto* box = dynamic_cast<const forms::CheckBox*>(c)) look += "|" + std::to_string(box->Value());
        if (const auto* option = dynamic_cast<const forms::OptionButton*>(c))
            look += option->Value() ? "|set" : "|clear";
        looks[c->QualifiedName()] = look;
    }
    return looks;
}

// A person's changes: a digit typed into every entry, every check box clicked once (what is shown
// and can be used).
void Change(forms::Form& form) {
    for (forms::Control* c : form.Controls()) {
        if (!form.IsLoaded()) return;
        if (!c->Enabled() || !c->Visible()) continue;
        if (dynamic_cast<forms::TextBox*>(c)) QTest::keyClicks(c->Widget(), "7");
        if (dynamic_cast<forms::CheckBox*>(c)) QTest::mouseClick(c->Widget(), Qt::LeftButton);
    }
}

class WindowReopenTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        ui.Clear();
        forms::ResetForms();
        program::ResetProgram();
        program::WireProgram();
    }
    void TearDown() override {
        ui.Clear();
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
        forms::ResetForms();
        program::ResetProgram();
        CommFixture::TearDown();
    }
    void Answers() {
        ui.Clear();
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
    }
    test::QtApp qt;
};

// The shipped type-20 machine, the windows opened offline (they show their offline state and
// send nothing), each opened, changed, closed and opened again.
TEST_F(WindowReopenTest, EveryWindowLooksTheSameAtItsSecondOpening) {
    ASSERT_EQ(control->SelectModel(20), S_OK);
    ASSERT_TRUE(app::SaveSystemSettings({"20", "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"}));
    Answers();
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    app::IsOnline = false;
    forms::HoldTimers(true);
    std::set<std::string> tried;
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& name : forms::RegisteredFormTypes()) {
            if (tried.count(name)) continue;
            forms::Form* form = forms::FormInstance(name);
            if (!form) continue;
            tried.insert(name);
            if (name == "mdimain_frm") continue;  // the main window stays open
            // The robust tuning window restores the file, mode and entries of its last opening
            // (its saved state), as it is meant to: its own tests check what it restores.
            if (name == "robust_frm") continue;
            Answers();
            form->Show(forms::vbModeless);
            QApplication::processEvents();
            if (!form->IsLoaded()) continue;  // a window that does not open offline
            const auto first = Looks(*form);
            Answers();
            Change(*form);
            QApplication::processEvents();
            if (form->IsLoaded()) form->Unload();
            Answers();
            form = forms::FormInstance(name);
            ASSERT_NE(form, nullptr) << name;
            form->Show(forms::vbModeless);
            QApplication::processEvents();
            if (!form->IsLoaded()) {
                ADD_FAILURE() << name << " did not open the second time";
                continue;
            }
            const auto second = Looks(*form);
            for (const auto& [control, look] : first) {
                const auto again = second.find(control);
                EXPECT_TRUE(again != second.end() && again->second == look)
                    << name << "." << control << ": first \"" << look << "\", then \""
                    << (again == second.end() ? std::string("(none)") : again->second) << "\"";
            }
            form->Unload();
        }
    }
    EXPECT_GT(tried.size(), 50u);
}

}  // namespace
}  // namespace twr
