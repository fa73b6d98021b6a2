#include "app/gui/minimum_size.h"

#include "app/shell.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"

namespace twr::app {

bool KeepMinimumSize(forms::Form& form, int minimumWidth, int minimumHeight) {
    MainShell* shell = Shell();
    if (form.WindowState() == forms::vbMinimized || (shell && shell->MainWindowMinimized())) return false;
    if (form.WindowState() == forms::vbMaximized) {
        if (shell)
            shell->EnlargeMainWindow(minimumWidth + shell->SidePanelWidth(),
                                     minimumHeight + shell->ToolbarHeight() + shell->StatusBarHeight());
        return true;
    }
    // Windows are sized in whole pixels: the minimum is rounded up to one, so that the raised
    // window is not again below it.
    const auto whole = [](int twips) {
        return (twips + forms::kTwipsPerPixel - 1) / forms::kTwipsPerPixel * forms::kTwipsPerPixel;
    };
    if (form.Width() < minimumWidth) form.SetWidth(whole(minimumWidth));
    if (form.Height() < minimumHeight) form.SetHeight(whole(minimumHeight));
    return true;
}

}  // namespace twr::app
