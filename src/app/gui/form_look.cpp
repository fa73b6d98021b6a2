#include "app/gui/form_look.h"

#include <QMdiArea>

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

}  // namespace twr::app
