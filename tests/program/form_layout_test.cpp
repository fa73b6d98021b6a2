// Every window the program registers, as a person sees it: started on each amplifier type whose
// windows are laid out differently, with the installation's font, at the window's design size and
// again after its own resize at a larger size. A window fails with its controls and their
// rectangles when two visible sibling controls overlap (but the pairs stacked on purpose, listed
// below), a caption is wider or taller than its control (the text is cut), a control reaches past
// its container or out of the window's visible area, the window opens larger than the main
// window's client area, a button or tab shows neither caption nor picture, or a text is painted in
// a colour too close to its background to be read.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/saved_settings.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/text/vb_string.h"
#include "program/program.h"
#include "support/comm_fixture.h"
#include "support/form_layout.h"
#include "support/qt_application.h"

using namespace twr;

namespace {

// Pairs of sibling controls a window lays over each other on purpose: alternates of which only
// one is shown at a time never appear here, as the check looks at visible controls only.
struct IntendedStack {
    const char* form;
    const char* first;  // control name, without its index: every member of an array
    const char* second;
    const char* why;
};
constexpr IntendedStack kIntendedStacks[] = {
    {"graph2_frm", "PicScale", "lblCH1Zero", "the zero-scale labels stand on the scale strip at its ticks"},
    {"graph2_frm", "PicScale", "lblCH2Zero", "the zero-scale labels stand on the scale strip at its ticks"},
    {"graph2_frm", "PicScale", "lblCH3Zero", "the zero-scale labels stand on the scale strip at its ticks"},
    {"graph2_frm", "PicScale", "BtnGraphUp",
     "the zero-line up buttons stand on the strip's top margin, above its first tick"},
    {"macana_frm", "Label3", "Picture1", "the gain graph's frequency labels stand on its bottom edge"},
    {"DivoDevUDE_frm", "Image_F", "Label_F", "the flow chart's captions stand on their node's box picture"},
    {"DivoDevUDE_frm", "Image_F", "Label_F2", "the flow chart's captions stand on their node's box picture"},
    {"DivoDevUDE_frm", "Image_F", "Label_F3", "the flow chart's captions stand on their node's box picture"},
};

bool IsIntendedStack(const std::string& form, const forms::Control& a, const forms::Control& b) {
    for (const IntendedStack& s : kIntendedStacks) {
        if (form != s.form) continue;
        if ((a.Name() == s.first && b.Name() == s.second) || (a.Name() == s.second && b.Name() == s.first)) return true;
    }
    return false;
}

std::string Rect(const QRect& r) {
    std::ostringstream out;
    out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    return out.str();
}

// A caption as painted: "&&" shows "&", a single "&" underlines the next letter.
QString Painted(const std::string& caption) {
    QString text = QString::fromStdString(caption);
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Relative luminance and the contrast ratio of two colours (1: the same, 21: black on white).
double Luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Below this a text cannot be read on its background.
constexpr double kMinContrast = 1.6;
// The least perceived contrast of any text (test::PerceivedContrast).
constexpr double kMinPerceivedContrast = 45;

// The colour behind a control: its own when it paints its background; else an opaque shape it
// stands on (the panels drawn under labels); else its container's.
QColor Background(forms::Form& form, forms::Control& c) {
    const QWidget* w = c.Widget();
    if (qobject_cast<const QPushButton*>(w) || w->inherits("QLineEdit") || w->inherits("QComboBox") ||
        w->autoFillBackground())
        return w->palette().color(w->backgroundRole());
    const QPoint centre = w->geometry().center();
    for (forms::Control* other : form.Controls()) {
        auto* shape = dynamic_cast<forms::ShapeControl*>(other);
        if (!shape || !shape->Widget() || shape->Widget()->parentWidget() != w->parentWidget()) continue;
        if (!shape->Widget()->isVisibleTo(form.Window()) || !shape->Widget()->geometry().contains(centre)) continue;
        if (shape->FillStyle() == 0)
            return QColor(forms::RedOf(shape->FillColor()), forms::GreenOf(shape->FillColor()),
                          forms::BlueOf(shape->FillColor()));
        if (shape->BackStyle() == 1)
            return QColor(forms::RedOf(shape->BackColor()), forms::GreenOf(shape->BackColor()),
                          forms::BlueOf(shape->BackColor()));
    }
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow()) return p->palette().color(p->backgroundRole());
    }
    return QColor(Qt::white);
}

class LayoutCheck {
public:
    // `opening`: the window as it opens, which must fit the main window's client area.
    explicit LayoutCheck(forms::Form& form, bool opening = false) : form_(form), opening_(opening) {}

    std::vector<std::string> Run() {
        findings_.clear();
        if (opening_) FitsTheMainWindow();
        std::vector<forms::Control*> shown;
        for (forms::Control* c : form_.Controls()) {
            QWidget* w = c->Widget();
            if (!w || !w->isVisibleTo(form_.Window())) continue;
            shown.push_back(c);
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            Inside(*shown[i]);
            InTheVisibleArea(*shown[i]);
            Blank(*shown[i]);
            Caption(*shown[i]);
            Colours(*shown[i]);
            GridHeadings(*shown[i]);
            if (!PaintsOwnArea(*shown[i])) continue;
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                if (PaintsOwnArea(*shown[j])) Overlap(*shown[i], *shown[j]);
            }
        }
        return findings_;
    }

private:
    void Add(const forms::Control& c, const std::string& what) {
        findings_.push_back(c.QualifiedName() + " " + Rect(c.Widget()->geometry()) + ": " + what);
    }

    // Lines and shapes are drawn under the controls (frames, panels and marks around them); a
    // label without a caption and without a background of its own paints nothing (a click area).
    static bool PaintsOwnArea(forms::Control& c) {
        if (dynamic_cast<forms::LineShape*>(&c) || dynamic_cast<forms::ShapeControl*>(&c)) return false;
        if (auto* label = qobject_cast<QLabel*>(c.Widget()))
            return !label->text().trimmed().isEmpty() || label->autoFillBackground();
        return true;
    }

    void Overlap(forms::Control& a, forms::Control& b) {
        QWidget* wa = a.Widget();
        QWidget* wb = b.Widget();
        if (wa->parentWidget() != wb->parentWidget()) return;
        const QRect ra = wa->geometry(), rb = wb->geometry();
        if (!ra.intersects(rb)) return;
        // A tab control holds the frames laid over its pages.
        auto holds = [](forms::Control& outer, const QRect& ro, const QRect& ri) {
            return dynamic_cast<forms::TabControl*>(&outer) && ro.contains(ri);
        };
        if (holds(a, ra, rb) || holds(b, rb, ra)) return;
        if (IsIntendedStack(form_.Name(), a, b)) return;
        Add(a, "overlaps " + b.QualifiedName() + " " + Rect(rb));
    }

    void Inside(forms::Control& c) {
        QWidget* w = c.Widget();
        const QWidget* parent = w->parentWidget();
        if (!parent) return;
        if (!parent->rect().contains(w->geometry())) Add(c, "reaches past its container " + Rect(parent->rect()));
    }

    // A window of the main window opens inside its client area.
    void FitsTheMainWindow() {
        auto* sub = qobject_cast<QMdiSubWindow*>(form_.Window());
        QMdiArea* area = sub ? sub->mdiArea() : nullptr;
        if (!area) return;
        const QRect client = area->viewport()->rect();
        if (sub->width() > client.width() || sub->height() > client.height())
            findings_.push_back(form_.Name() + " opens at " + Rect(sub->geometry()) +
                                ", larger than the main window's client area " + Rect(client));
    }

    // Every control lies wholly inside what the window shows of it: within each container it
    // stands in, up to the window's client area.
    void InTheVisibleArea(forms::Control& c) {
        QWidget* w = c.Widget();
        QWidget* top = form_.Widget();
        if (w == top || !top->isAncestorOf(w)) return;
        const QRect own(w->mapTo(top, QPoint(0, 0)), w->size());
        QRect shown = own;
        for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
            shown &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
        shown &= top->rect();
        if (shown != own) Add(c, "lies partly outside the window's visible area " + Rect(top->rect()));
    }

    // A button or a tab that a person sees shows a caption or a picture.
    void Blank(forms::Control& c) {
        QWidget* w = c.Widget();
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().trimmed().isEmpty() && button->icon().isNull()) Add(c, "is a blank button");
            return;
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->tabText(i).trimmed().isEmpty() && tabs->tabIcon(i).isNull())
                    Add(c, "tab " + std::to_string(i) + " has no caption");
        }
    }

    void Caption(forms::Control& c) {
        QWidget* w = c.Widget();
        const QFontMetrics fm(w->font());
        QString text;
        int room = 0;
        int roomHeight = w->height();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            if (text.isEmpty() || label->textFormat() == Qt::RichText) return;
            const QRect area = label->contentsRect();
            if (label->wordWrap()) {
                const QRect need = fm.boundingRect(QRect(0, 0, area.width(), 10000), Qt::TextWordWrap, text);
                if (need.height() > area.height() + 2 || need.width() > area.width())
                    Add(c, "caption \"" + text.toStdString() + "\" needs " + Rect(need));
                return;
            }
            room = area.width();
            roomHeight = area.height();
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            text = Painted(box->title().toStdString());
            room = w->width() - 2 * fm.averageCharWidth();
            roomHeight = 10000;
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            text = Painted(check->text().toStdString());
            room = w->width() - w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) -
                   w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
            text = Painted(option->text().toStdString());
            room = w->width() - w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) -
                   w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = Painted(button->text().toStdString());
            room = w->width() - 4;
            if (!button->icon().isNull()) room -= button->iconSize().width();
        } else {
            return;
        }
        if (text.isEmpty()) return;
        int widest = 0;
        const QStringList lines = text.split('\n');
        for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
        if (widest > room) {
            Add(c, "caption \"" + text.toStdString() + "\" is " + std::to_string(widest) + " pixels wide, room for " +
                       std::to_string(room));
        } else if (static_cast<int>(lines.size()) * fm.height() > roomHeight + 3) {
            Add(c, "caption \"" + text.toStdString() + "\" is " + std::to_string(lines.size() * fm.height()) +
                       " pixels high, room for " + std::to_string(roomHeight));
        }
    }

    void Colours(forms::Control& c) {
        QWidget* w = c.Widget();
        if (auto* grid = qobject_cast<QTableWidget*>(w)) {
            for (int r = 0; r < grid->rowCount(); ++r) {
                for (int col = 0; col < grid->columnCount(); ++col) {
                    const QTableWidgetItem* item = grid->item(r, col);
                    if (!item || item->text().trimmed().isEmpty()) continue;
                    const QColor fg = item->foreground().style() == Qt::NoBrush ? grid->palette().color(QPalette::Text)
                                                                                : item->foreground().color();
                    const QColor bg = item->background().style() == Qt::NoBrush ? grid->palette().color(QPalette::Base)
                                                                                : item->background().color();
                    if (Contrast(fg, bg) < kMinContrast) {
                        Add(c, "cell (" + std::to_string(r) + "," + std::to_string(col) + ") \"" +
                                   item->text().toStdString() + "\" in " + fg.name().toStdString() + " on " +
                                   bg.name().toStdString());
                        return;
                    }
                }
            }
            return;
        }
        if (text::Trim(c.Caption()).empty()) return;
        if (dynamic_cast<forms::TabControl*>(&c) || dynamic_cast<forms::Frame*>(&c)) return;
        const QColor fg = w->palette().color(w->foregroundRole());
        const QColor bg = Background(form_, c);
        // A disabled caption is dimmed on purpose.
        if (Contrast(fg, bg) < kMinContrast ||
            (w->isEnabled() && test::PerceivedContrast(fg, bg) < kMinPerceivedContrast))
            Add(c, "text \"" + c.Caption() + "\" in " + fg.name().toStdString() + " on " + bg.name().toStdString() +
                       " is hard to read");
    }

    // A grid's heading rows (its fixed rows): each heading fits its column, as a caption fits its
    // control.
    void GridHeadings(forms::Control& c) {
        auto* grid = dynamic_cast<forms::FlexGrid*>(&c);
        auto* table = qobject_cast<QTableWidget*>(c.Widget());
        if (!grid || !table) return;
        for (int r = 0; r < std::min(grid->FixedRows(), table->rowCount()); ++r) {
            for (int col = 0; col < table->columnCount(); ++col) {
                const QTableWidgetItem* item = table->item(r, col);
                const int width = table->columnWidth(col);
                if (!item || width <= 0 || table->isColumnHidden(col)) continue;
                const QString text = item->text().trimmed();
                if (text.isEmpty()) continue;
                const QFontMetrics fm(item->data(Qt::FontRole).isValid() ? item->font() : table->font());
                const int need = fm.horizontalAdvance(text) + 6;  // the cell's margins
                // A wrapping grid may take a heading on more lines where its row is high enough.
                const bool wraps =
                    table->wordWrap() &&
                    fm.boundingRect(QRect(0, 0, width - 6, 10000), Qt::TextWordWrap, text).height() <=
                        table->rowHeight(r) - 2 &&
                    fm.boundingRect(QRect(0, 0, width - 6, 10000), Qt::TextWordWrap, text).width() <= width - 6;
                if (need > width && !wraps)
                    Add(c, "heading (" + std::to_string(r) + "," + std::to_string(col) + ") \"" + text.toStdString() +
                               "\" is " + std::to_string(need) + " pixels wide, column " + std::to_string(width));
            }
        }
    }

    forms::Form& form_;
    bool opening_ = false;
    std::vector<std::string> findings_;
};

class FormLayoutTest : public test::CommFixture, public ::testing::WithParamInterface<int> {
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
        if (control) control->SelectModel(20);
        CommFixture::TearDown();
    }

    // The I/O extension unit chosen (its card fitted, the program's unit tables loaded) or not.
    void UseExtensionUnit(bool on) {
        ASSERT_EQ(control->FitOptionCard(on ? u"EXIO-16" : nullptr), S_OK);
        app::ExtUnitNumber = on ? 1 : 0;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ASSERT_EQ(app::ExtUnitType, on ? 1 : 0);
    }

    test::QtApp qt;
};

std::string Report(forms::Form& form, const char* when, const std::vector<std::string>& findings) {
    std::string out = form.Name() + " " + when + " " + Rect(form.Widget()->rect()) + ":";
    for (const std::string& f : findings) out += "\n  " + f;
    return out;
}

// With TWR_LAYOUT_PICTURES set to a folder, each window checked is also saved there as a picture
// of what a person sees.
void Picture(forms::Form& form, int type, const char* when) {
    const char* folder = std::getenv("TWR_LAYOUT_PICTURES");
    if (!folder || !*folder) return;
    form.Window()->grab().save(QString::fromStdString(std::string(folder) + "/" + form.Name() + "_" +
                                                      std::to_string(type) + "_" + when + ".png"));
}

TEST_P(FormLayoutTest, EveryRegisteredWindowIsReadableAtDesignSizeAndLarger) {
    const int type = GetParam();
    ASSERT_EQ(control->SelectModel(type), S_OK);
    char kind[3];
    std::snprintf(kind, sizeof kind, "%02d", type);
    // Types 21 and 25 are reached through the USB link, the others through the serial one.
    if (type == 21 || type == 25) {
        ASSERT_TRUE(app::SaveSystemSettings({kind, "00", "10", "00", "01", "00", "01", "01", "0", "00", "00"}));
    } else {
        ASSERT_TRUE(app::SaveSystemSettings({kind, "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"}));
    }
    for (int i = 0; i < 40; ++i) ui.PushButton(1);
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    ASSERT_EQ(app::AmplifierType, type);
    // The windows that read the amplifier at their first activation (and close when it does not
    // answer) find an amplifier at the station the program's link addresses, whatever station the
    // saved settings name.
    ASSERT_EQ(control->AddStation(0), S_OK);
    // Test operation on type 20 needs the fourth digit of its parameter writing inhibit at 0.
    if (type == 20) {
        ASSERT_EQ(control->PokeParameter(0, 19, u"0000"), S_OK);
    }

    // The windows' polling stays still while they are looked at: on a slow machine a window's
    // first tick could otherwise come before the check and close a window that reads stations the
    // test does not provide.
    forms::HoldTimers(true);
    // A window whose factory needs another one open is tried again once the others are.
    std::set<std::string> checked;
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& name : forms::RegisteredFormTypes()) {
            if (checked.count(name)) continue;
            forms::Form* form = forms::FormInstance(name);
            if (!form) continue;
            checked.insert(name);
            // The fully closed loop windows exist on the types with the function (20 and 21):
            // on the others the data folder names no lists for them and they close, as the menu
            // never offers them there.
            if ((name == "closedfc_frm" || name == "closedre_frm" || name == "closedreinf_frm") && type != 20 &&
                type != 21)
                continue;
            for (int i = 0; i < 40; ++i) ui.PushButton(1);
            // The diagnosis window leaves the amplifier in its diagnosis mode, which only the
            // amplifier ends: each window meets it out of test operation, as after that end.
            ASSERT_EQ(control->DropTestMode(-1), S_OK);
            // The load-inertia and gain map windows need a control mode that allows them: type 20's
            // own setting.
            const bool modeWindow = type == 20 && (name == "inertia_frm" || name == "gain_frm");
            if (modeWindow) {
                ASSERT_EQ(control->PokeParameter(0, 19, u"000B"), S_OK);
            }
            // The step-feed window refuses a control-mode selection (PA01) whose first digit is 1,
            // as the shipped descriptions of types 20 to 24 have it.
            const bool stepWindow = type != 25 && name == "stepsend_frm";
            if (stepWindow) {
                ASSERT_EQ(control->PokeParameter(0, 1, u"0000"), S_OK);
                for (LONG address : {0, 1}) control->PokeStationParameter(address, 0, 1, u"0000");
            }
            // The multi-axis monitor and its selection window serve a program a host tool
            // started: they are looked at on an offline host project of three stations.
            const bool hostWindow = name == "moniMlt_frm" || name == "moniMltSel_frm";
            if (hostWindow) {
                app::HostStartMode = 1;
                app::HostStationList = {"1", "2", "3"};
                app::HostStationModels.assign(3, app::KindTypeText[1]);
                app::HostMonitorItemFile = "MoniItm21_0.dat";
                app::IsOnline = false;
            }
            // The extension I/O unit's displays are reached with the unit chosen and its card
            // fitted: they are looked at so.
            const bool unitWindow = name == "DidoOption_frm" || name == "didodsp_frm";
            if (unitWindow) UseExtensionUnit(true);
            // The project's graph-folder dialog serves the advanced gain search wizard: it is
            // looked at over the wizard.
            forms::Form* wizard = nullptr;
            if (name == "heaGpfSave_frm") {
                wizard = forms::FormInstance("DivoDevUDE_frm");
                ASSERT_NE(wizard, nullptr);
                wizard->Show(forms::vbModeless);
                QApplication::processEvents();
            }
            form->Show(forms::vbModeless);
            QApplication::processEvents();
            if (!form->IsLoaded()) {
                ADD_FAILURE() << name << " did not open on type " << type;
                continue;
            }
            Picture(*form, type, "design");
            const std::vector<std::string> atDesign = LayoutCheck(*form, true).Run();
            EXPECT_TRUE(atDesign.empty()) << Report(*form, "at design size", atDesign);
            QWidget* window = form->Window();
            window->resize(window->width() * 5 / 4, window->height() * 5 / 4);
            QApplication::processEvents();
            Picture(*form, type, "larger");
            const std::vector<std::string> larger = LayoutCheck(*form).Run();
            EXPECT_TRUE(larger.empty()) << Report(*form, "larger", larger);
            if (modeWindow) {
                ASSERT_EQ(control->PokeParameter(0, 19, u"0000"), S_OK);
            }
            // The advanced gain search wizard excludes the gain search wizard: it closes once looked at.
            if (name == "DivoDevUDE_frm") form->Unload();
            if (stepWindow) {
                form->Unload();
                ASSERT_EQ(control->PokeParameter(0, 1, u"1000"), S_OK);
                for (LONG address : {0, 1}) control->PokeStationParameter(address, 0, 1, u"1000");
            }
            if (unitWindow) {
                form->Unload();
                UseExtensionUnit(false);
            }
            if (wizard) {
                form->Unload();
                wizard->Unload();
            }
            if (hostWindow) {
                form->Unload();
                app::HostStartMode = 0;
                app::HostStationList.clear();
                app::HostStationModels.clear();
                app::IsOnline = true;
            }
        }
    }
    for (const std::string& name : forms::RegisteredFormTypes())
        EXPECT_TRUE(checked.count(name)) << name << " could not be made on type " << type;
}

// The I/O device setting window with the extension unit's boxes beside its single function
// column (type 23 with the I/O extension unit configured and its card fitted).
TEST_F(FormLayoutTest, TheDeviceSettingWindowWithTheExtensionUnitIsReadable) {
    ASSERT_EQ(control->SelectModel(23), S_OK);
    ASSERT_EQ(control->FitOptionCard(u"EXIO-16"), S_OK);
    ASSERT_TRUE(app::SaveSystemSettings({"23", "3", "0", "0", "0", "0", "1", "0", "0", "1", "0"}));
    for (int i = 0; i < 40; ++i) ui.PushButton(1);
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    ASSERT_EQ(app::ExtUnitType, 1);
    ASSERT_EQ(control->AddStation(0), S_OK);
    forms::HoldTimers(true);
    forms::Form* form = forms::FormInstance("DidoDevSet_frm");
    ASSERT_NE(form, nullptr);
    form->Show(forms::vbModeless);
    QApplication::processEvents();
    ASSERT_TRUE(form->IsLoaded());
    forms::Control* unitBox = form->FindControl("Picture1");
    ASSERT_NE(unitBox, nullptr);
    ASSERT_TRUE(unitBox->Widget()->isVisibleTo(form->Window()));
    Picture(*form, 23, "unit");
    const std::vector<std::string> findings = LayoutCheck(*form).Run();
    EXPECT_TRUE(findings.empty()) << Report(*form, "with the unit", findings);
}

// A grid whose heading does not fit its column (the point table's "Acceleration time constant"
// planted in a column as narrow as a short one) is a finding; widened, it is none.
TEST_F(FormLayoutTest, ACutGridHeadingIsFound) {
    class GridForm final : public forms::Form {
    public:
        GridForm() : forms::Form("grid_check_frm", forms::FormKind::TopLevel) {
            grid = std::make_unique<forms::FlexGrid>(*this, "MSFlexGrid1");
            grid->Move(0, 0, 6000, 1500);
            grid->SetRows(3);
            grid->SetCols(3);
            grid->SetTextMatrix(0, 1, "Position");
            grid->SetTextMatrix(0, 2, "Acceleration time constant");
            grid->SetTextMatrix(1, 2, "20");
        }
        std::unique_ptr<forms::FlexGrid> grid;
    } form;
    form.Show(forms::vbModeless);
    QApplication::processEvents();
    form.grid->SetColWidth(2, 600);
    const std::vector<std::string> cut = LayoutCheck(form).Run();
    ASSERT_EQ(cut.size(), 1u) << testing::PrintToString(cut);
    EXPECT_NE(cut[0].find("heading (0,2) \"Acceleration time constant\""), std::string::npos) << cut[0];
    form.grid->SetColWidth(2, 4000);
    form.grid->SetColWidth(1, 1200);
    EXPECT_EQ(LayoutCheck(form).Run(), std::vector<std::string>{});
    form.Unload();
}

// Each rule of the readability check on a window of its own: a button with neither caption nor
// picture, a tab without a caption, a control past the window's edge, black on pure red, a
// caption of three lines in a label of one; mended, the window has no finding. The window folders'
// checks (ReadabilityFindings) find the same.
TEST_F(FormLayoutTest, BlankButtonsCaptionlessTabsHiddenControlsAndFaintCaptionsAreFound) {
    class PlantedForm final : public forms::Form {
    public:
        PlantedForm() : forms::Form("planted_frm", forms::FormKind::TopLevel) {
            Move(0, 0, 6000, 4500);
            button = std::make_unique<forms::CommandButton>(*this, "Command1");
            button->Move(120, 120, 1200, 375);
            tabs = std::make_unique<forms::TabControl>(*this, "SSTab1", -1, nullptr, 2);
            tabs->Move(1500, 120, 3000, 1200);
            tabs->SetTabCaption(0, "First");
            tabs->SetTabCaption(1, "");
            far = std::make_unique<forms::Label>(*this, "Label1");
            far->Move(120, 1500, 1500, 255);
            far->SetCaption("Far");
            faint = std::make_unique<forms::Label>(*this, "Label2");
            faint->Move(120, 2000, 1500, 255);
            faint->SetCaption("Resonance");
            faint->SetBackColor(forms::RGB(255, 0, 0));
            lines = std::make_unique<forms::Label>(*this, "Label3");
            lines->Move(120, 2500, 2400, 255);
            lines->SetCaption("Motor speed\n[r/min]\n(operating point)");
        }
        std::unique_ptr<forms::CommandButton> button;
        std::unique_ptr<forms::TabControl> tabs;
        std::unique_ptr<forms::Label> far, faint, lines;
    } form;
    form.Show(forms::vbModeless);
    QApplication::processEvents();
    form.far->Move(form.ScaleWidth() - 300, 1500, 1500, 255);
    const auto has = [](const std::vector<std::string>& findings, const std::string& part) {
        return std::any_of(findings.begin(), findings.end(),
                           [&](const std::string& f) { return f.find(part) != std::string::npos; });
    };
    const std::vector<std::string> found = LayoutCheck(form).Run();
    EXPECT_TRUE(has(found, "Command1 (")) << testing::PrintToString(found);
    EXPECT_TRUE(has(found, "is a blank button"));
    EXPECT_TRUE(has(found, "tab 1 has no caption"));
    EXPECT_TRUE(has(found, "Label1 (") && has(found, "outside the window's visible area"));
    EXPECT_TRUE(has(found, "\"Resonance\" in #000000 on #ff0000 is hard to read"));
    EXPECT_TRUE(has(found, "Label3 (") && has(found, "pixels high"));
    const std::vector<std::string> folders = test::ReadabilityFindings(form);
    for (const char* part : {"Command1 is a blank button", "SSTab1 tab 1 has no caption", "Label1 lies partly outside",
                             "Label2 \"Resonance\" is hard to read", "Label3 cuts its lines"})
        EXPECT_TRUE(has(folders, part)) << part << ": " << testing::PrintToString(folders);

    form.button->SetCaption("Apply");
    form.tabs->SetTabCaption(1, "Second");
    form.far->Move(120, 1500, 1500, 255);
    form.faint->SetForeColor(forms::vbWhite);
    form.lines->Move(120, 2500, 2400, 900);
    QApplication::processEvents();
    EXPECT_EQ(LayoutCheck(form).Run(), std::vector<std::string>{});
    EXPECT_EQ(test::ReadabilityFindings(form), std::vector<std::string>{});
    form.Unload();
}

INSTANTIATE_TEST_SUITE_P(Types, FormLayoutTest, ::testing::Values(20, 21, 22, 23, 24, 25),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

}  // namespace
