#include "app/gui/form_look.h"

#include <QMdiArea>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"

namespace twr::app {

namespace {

// The windows laid out as printable pages.
constexpr std::string_view kPrintWindows[] = {"graphFFTprt_frm",    "graph3Print_frm", "prtmacana_frm",
                                              "msimGraphPrint_frm", "graph2Print_frm", "DidoDevChkPri_frm",
                                              "DidoDevSetPri_frm"};

// How a control takes the look, by the forms layer's type name of its kind.
enum class LookKind {
    Untouched,     // no font, no colour
    FontFaceOnly,  // tab controls: the face, not the size, no colour
    Grid,          // the font (and size), never the colour
    TextBox,       // white on a print page, else as designed
    NoColour,      // combo boxes and the common dialog: the font only
    PrintWhite,    // option buttons, frames, labels: white on a print page
    Other,         // every other control: button face on an ordinary window
};

struct KindEntry {
    std::string_view typeName;
    LookKind kind;
};

constexpr KindEntry kKinds[] = {
    {"Timer", LookKind::Untouched},         {"SSTab", LookKind::FontFaceOnly}, {"TabStrip", LookKind::FontFaceOnly},
    {"Line", LookKind::Untouched},          {"Shape", LookKind::Untouched},    {"VScrollBar", LookKind::Untouched},
    {"HScrollBar", LookKind::Untouched},    {"Image", LookKind::Untouched},    {"Menu", LookKind::Untouched},
    {"ProgressBar", LookKind::Untouched},   {"Slider", LookKind::Untouched},   {"ListView", LookKind::Untouched},
    {"ImageList", LookKind::Untouched},     {"Toolbar", LookKind::Untouched},  {"UpDown", LookKind::Untouched},
    {"Animation", LookKind::Untouched},     {"FlexGrid", LookKind::Grid},      {"VSFlexGrid", LookKind::Grid},
    {"TextBox", LookKind::TextBox},         {"ComboBox", LookKind::NoColour},  {"CommonDialog", LookKind::NoColour},
    {"OptionButton", LookKind::PrintWhite}, {"Frame", LookKind::PrintWhite},   {"Label", LookKind::PrintWhite},
};

LookKind KindOf(const forms::Control& control) {
    const std::string_view name = control.TypeName() ? control.TypeName() : "";
    for (const KindEntry& entry : kKinds) {
        if (entry.typeName == name) return entry.kind;
    }
    return LookKind::Other;
}

bool IsPrintWindow(const std::string& name) {
    for (std::string_view print : kPrintWindows) {
        if (print == name) return true;
    }
    return false;
}

// A chart control keeps its own colours and font: its name begins with "TChart".
bool IsChart(const forms::Control& control) { return control.Name().compare(0, 6, "TChart") == 0; }

// A control of a kind that takes the look but has no window (so no font) cannot take it.
void RequireFont(const forms::Control& control) {
    if (!control.Widget()) vb::RaiseVbError(438);
}

}  // namespace

void CenterForm(forms::Form& window) {
    const QMdiArea* area = forms::MdiArea();
    if (window.Name() != "setup_frm" && area != nullptr && area->width() > 0) {
        window.Move(forms::PixelsToTwips(area->width()) / 2 - window.Width() / 2,
                    forms::PixelsToTwips(area->height()) / 2 - window.Height() / 2);
        return;
    }
    // The splash window, or no main window to centre in: the screen.
    const int top = static_cast<int>(forms::ScreenHeight() * 0.85 / 2) - window.Height() / 2;
    const int left = forms::ScreenWidth() / 2 - window.Width() / 2;
    window.Move(left, top);
}

void ApplyFormLook(forms::Form& window, std::int16_t setSize) {
    const std::string& windowName = window.Name();
    const bool printLook = IsPrintWindow(windowName);
    const bool mainWindow = windowName == "mdimain_frm";
    const forms::VbColor buttonFace = forms::SystemButtonFace();
    if (printLook) {
        window.SetBackColor(forms::vbWhite);
    } else if (!mainWindow) {
        window.SetBackColor(buttonFace);
    }
    const bool keepsControlColours = mainWindow || windowName == "graph2_frm" || windowName == "graph3_frm";

    // A copy: a control's own handlers never run here, but the list must not move under the loop.
    const std::vector<forms::Control*> controls = window.Controls();
    for (forms::Control* control : controls) {
        const LookKind kind = KindOf(*control);
        if (kind == LookKind::Untouched) continue;
        if (kind == LookKind::FontFaceOnly) {
            RequireFont(*control);
            control->SetFontName(UiFontName);
            continue;
        }
        const bool chart = IsChart(*control);
        switch (kind) {
        case LookKind::Grid:
        case LookKind::NoColour: break;
        case LookKind::TextBox:
            if (printLook) control->SetBackColor(forms::vbWhite);
            break;
        case LookKind::PrintWhite:
            if (printLook) {
                control->SetBackColor(forms::vbWhite);
                break;
            }
            [[fallthrough]];
        default:
            if (!printLook && !keepsControlColours && !chart) control->SetBackColor(buttonFace);
            break;
        }
        if (chart) continue;
        RequireFont(*control);
        control->SetFontName(UiFontName);
        if (setSize == -1) control->SetFontSize(9);
    }

    if (setSize == -1 && !mainWindow && window.Kind() == forms::FormKind::MdiChild &&
        window.WindowState() != forms::vbMaximized)
        window.Move(0, 0);
}

void EmptyHandler(forms::Form& /*window*/) {}

}  // namespace twr::app
