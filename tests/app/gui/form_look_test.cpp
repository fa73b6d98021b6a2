// The program's look on windows built with one control of each kind, and window placement.
#include <gtest/gtest.h>
#include <QMdiArea>
#include <memory>
#include <string>

#include "app/gui/form_look.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/list_view.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// The designed values differ from those the look sets, so a property left alone can be told from
// one that was set.
constexpr forms::VbColor kDesigned = forms::RGB(10, 20, 30);
constexpr double kDesignedSize = 13;
const std::string kDesignedFace = "DesignedFace";
const std::string kUiFont = "UiFace";

// A control of a kind that takes the look but has no window, so no font to set.
class FontlessControl final : public forms::Control {
public:
    FontlessControl(forms::Form& form, std::string name) : Control(form, std::move(name), -1, "Custom") {}
};

// One control of each kind the look tells apart, all with the designed colour, face and size.
class LookForm : public forms::Form {
public:
    // The members below are built after the Form base and before this body runs, so Controls()
    // already holds them. Only the controls get the designed colour; a test that needs a known
    // colour on the window itself sets it there.
    explicit LookForm(const std::string& name, forms::FormKind kind = forms::FormKind::MdiChild) : Form(name, kind) {
        for (forms::Control* c : Controls()) {
            c->SetBackColor(kDesigned);
            c->SetFontName(kDesignedFace);
            c->SetFontSize(kDesignedSize);
        }
    }
    forms::Label Label1{*this, "Label1"};
    forms::CommandButton Command1{*this, "Command1"};
    forms::Frame Frame1{*this, "Frame1"};
    forms::PictureBox Picture1{*this, "Picture1"};
    forms::OptionButton Option1{*this, "Option1"};
    forms::TextBox Text1{*this, "Text1"};
    forms::ComboBox Combo1{*this, "Combo1"};
    forms::FlexGrid Grid1{*this, "Grid1"};
    forms::TabControl Tab1{*this, "Tab1"};
    forms::PictureBox TChart1{*this, "TChart1"};
    // Same type as TChart1 and nearly the same name, but the look leaves TChart1 alone and treats
    // this one like Picture1.
    forms::PictureBox TChar{*this, "TChar"};
    forms::Timer Timer1{*this, "Timer1"};
    forms::LineShape Line1{*this, "Line1"};
    forms::ScrollBar HScroll1{*this, "HScroll1"};
    forms::ProgressBar Progress1{*this, "Progress1"};
    forms::UpDown UpDown1{*this, "UpDown1"};
    forms::ListView ListView1{*this, "ListView1"};
    forms::MenuItem mnuFile{*this, "mnuFile"};  // no window: a look that touched it would fail
};

class FormLookTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        UiFontName = kUiFont;
    }
    // A test's QMdiArea is local to its body and already destroyed here, so the pointer to it must
    // not stay set.
    void TearDown() override {
        forms::SetMdiArea(nullptr);
        ResetStartup();
        TwrFixture::TearDown();
    }
    test::QtApp app;
};

struct Expect {
    const char* control;
    bool buttonFace;  // else the designed colour
    bool uiFace;      // else the designed face
    double size;      // the size it ends with
};

// A name the window does not have ends only this helper, not the test that called it.
void CheckControls(const LookForm& w, const std::vector<Expect>& table) {
    const forms::VbColor face = forms::SystemButtonFace();
    for (const Expect& e : table) {
        SCOPED_TRACE(std::string(w.Name()) + " " + e.control);
        const forms::Control* c = w.FindControl(e.control);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->BackColor(), e.buttonFace ? face : kDesigned);
        EXPECT_EQ(c->FontName(), e.uiFace ? kUiFont : kDesignedFace);
        EXPECT_DOUBLE_EQ(c->FontSize(), e.size);
    }
}

// Mode -1 also sets the font size to 9, while 0 leaves it at 13. Text1, Combo1 and Grid1 keep
// their colour but take the face; Tab1 takes the face and keeps its size in both modes. Timer1 and
// mnuFile have no row: for them the test only shows that the call gets past them.
TEST_F(FormLookTest, OrdinaryWindowByKindOfControl) {
    // With equal colours the checks below could not tell a set colour from a kept one.
    ASSERT_NE(forms::SystemButtonFace(), kDesigned);
    for (std::int16_t setSize : {0, -1}) {
        LookForm w("ordinary_frm");
        ApplyFormLook(w, setSize);
        const double sized = setSize == -1 ? 9 : kDesignedSize;
        EXPECT_EQ(w.BackColor(), forms::SystemButtonFace());
        CheckControls(w, {
                             {"Label1", true, true, sized},
                             {"Command1", true, true, sized},
                             {"Frame1", true, true, sized},
                             {"Picture1", true, true, sized},
                             {"Option1", true, true, sized},
                             {"Text1", false, true, sized},
                             {"Combo1", false, true, sized},
                             {"Grid1", false, true, sized},
                             {"Tab1", false, true, kDesignedSize},
                             {"TChart1", false, false, kDesignedSize},
                             {"TChar", true, true, sized},
                             {"Line1", false, false, kDesignedSize},
                             {"HScroll1", false, false, kDesignedSize},
                             {"Progress1", false, false, kDesignedSize},
                             {"UpDown1", false, false, kDesignedSize},
                             {"ListView1", false, false, kDesignedSize},
                         });
    }
}

// White goes to the window and to four kinds of control, among them text boxes, which keep their
// colour in an ordinary window. Buttons and picture boxes, otherwise set to the button face, keep
// theirs here. The font face is set on all the controls checked.
TEST_F(FormLookTest, PrintWindowGetsAWhitePage) {
    LookForm w("graph2Print_frm");
    w.SetBackColor(kDesigned);
    ApplyFormLook(w, 0);
    EXPECT_EQ(w.BackColor(), forms::vbWhite);
    for (const char* white : {"Label1", "Frame1", "Option1", "Text1"}) {
        SCOPED_TRACE(white);
        EXPECT_EQ(w.FindControl(white)->BackColor(), forms::vbWhite);
        EXPECT_EQ(w.FindControl(white)->FontName(), kUiFont);
    }
    for (const char* kept : {"Command1", "Picture1", "Combo1", "Grid1", "TChar"}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(w.FindControl(kept)->BackColor(), kDesigned);
        EXPECT_EQ(w.FindControl(kept)->FontName(), kUiFont);
    }
}

// The window's name decides. The graph windows get the button face on the window itself but not on
// the controls checked, and the main window not even that; the font face is set in all three.
TEST_F(FormLookTest, GraphAndMainWindowsKeepTheirControlColours) {
    for (const char* name : {"graph2_frm", "graph3_frm", "mdimain_frm"}) {
        SCOPED_TRACE(name);
        LookForm w(name);
        w.SetBackColor(kDesigned);
        ApplyFormLook(w, 0);
        EXPECT_EQ(w.BackColor(), std::string(name) == "mdimain_frm" ? kDesigned : forms::SystemButtonFace());
        for (const char* control : {"Label1", "Command1", "Frame1"}) {
            EXPECT_EQ(w.FindControl(control)->BackColor(), kDesigned);
            EXPECT_EQ(w.FindControl(control)->FontName(), kUiFont);
        }
    }
}

// Only the first case meets all three conditions: mode -1, a normal window state and a name other
// than mdimain_frm. Each of the others breaks just one of them and must stay where it was.
TEST_F(FormLookTest, SizeModeMovesANormalChildToTheTopLeftOnly) {
    QMdiArea area;
    area.resize(800, 600);
    forms::SetMdiArea(&area);
    struct Case {
        const char* name;
        std::int16_t setSize;
        int state;
        bool moves;
    };
    for (const Case& c :
         {Case{"child_frm", -1, forms::vbNormal, true}, Case{"child_frm", 0, forms::vbNormal, false},
          Case{"child_frm", -1, forms::vbMaximized, false}, Case{"mdimain_frm", -1, forms::vbNormal, false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.setSize) + " " + std::to_string(c.state));
        LookForm w(c.name);
        w.Show();
        w.SetWindowState(c.state);
        if (c.state == forms::vbNormal) w.Move(1500, 900, 3000, 2000);
        // Read back instead of taken from the numbers above, as pixel rounding or the maximized
        // state can give other values.
        const int left = w.Left(), top = w.Top();
        ApplyFormLook(w, c.setSize);
        if (c.moves) {
            EXPECT_EQ(w.Left(), 0);
            EXPECT_EQ(w.Top(), 0);
        } else {
            EXPECT_EQ(w.Left(), left);
            EXPECT_EQ(w.Top(), top);
        }
        w.Unload();
    }
}

// The look reaches the controls in the order they are declared. Label1 gets its face, Custom1
// raises 438 (object doesn't support this property or method), and Label2 is not reached. What was
// set before the error stays set.
TEST_F(FormLookTest, AControlWithoutAFontEndsTheCallThere) {
    class Refusing : public forms::Form {
    public:
        Refusing() : Form("refusing_frm", forms::FormKind::Dialog) {
            Label1.SetFontName(kDesignedFace);
            Label2.SetFontName(kDesignedFace);
        }
        forms::Label Label1{*this, "Label1"};
        FontlessControl Custom1{*this, "Custom1"};
        forms::Label Label2{*this, "Label2"};
    } w;
    try {
        ApplyFormLook(w, -1);
        FAIL() << "no error raised";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 438);
    }
    EXPECT_EQ(w.Label1.FontName(), kUiFont);
    EXPECT_EQ(w.Label2.FontName(), kDesignedFace);
    EmptyHandler(w);  // does nothing, whatever the window
}

// The position is half the area minus half the window and is not held at 0. At 15 twips to a pixel
// the area is 3000 by 1500 twips, so a window of 6000 by 3000 goes to 1500 - 3000 = -1500 and 750
// - 1500 = -750.
TEST_F(FormLookTest, CenterFormOnASmallerMainWindowGoesNegative) {
    QMdiArea area;
    area.resize(200, 100);
    forms::SetMdiArea(&area);
    forms::Form w("dialog_frm", forms::FormKind::Dialog);
    w.Move(0, 0, 6000, 3000);
    CenterForm(w);
    EXPECT_EQ(w.Left(), forms::PixelsToTwips(200) / 2 - w.Width() / 2);
    EXPECT_EQ(w.Top(), forms::PixelsToTwips(100) / 2 - w.Height() / 2);
    EXPECT_LT(w.Left(), 0);
    EXPECT_LT(w.Top(), 0);
}

}  // namespace
}  // namespace twr::app
