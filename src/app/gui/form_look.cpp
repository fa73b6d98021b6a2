#include "app/gui/form_look.h"

#include <QMdiArea>

#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"

namespace twr::app {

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

void ApplyFormLook(forms::Form& window, std::int16_t mode) {
    window.SetBackColor(forms::vbButtonFaceRgb);
    for (forms::Control* control : window.Controls()) {
        if (!control->Widget()) continue;
        if (!UiFontName.empty()) control->SetFontName(UiFontName);
        if (mode == -1) control->SetFontSize(9);
    }
    if (mode == -1 && window.Kind() == forms::FormKind::MdiChild && window.WindowState() != forms::vbMaximized)
        window.Move(0, 0);
}

}  // namespace twr::app
