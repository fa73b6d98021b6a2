#include "app/gui/minimum_size.h"

#include <QMdiArea>
#include <QWidget>
#include <algorithm>

#include "platform/forms/form.h"
#include "platform/forms/twips.h"

namespace twr::app {

bool KeepMinimumSize(forms::Form& window, int minWidthPixels, int minHeightPixels) {
    QWidget* mainWindow = nullptr;
    if (const QMdiArea* area = forms::MdiArea()) mainWindow = area->window();
    if (window.WindowState() == forms::vbMinimized || (mainWindow && mainWindow->isMinimized())) return false;
    if (window.WindowState() == forms::vbMaximized) {
        if (!mainWindow) return true;
        int needW = minWidthPixels, needH = minHeightPixels;
        const auto visiblePart = [&](const char* name) -> const QWidget* {
            const QWidget* part = mainWindow->findChild<QWidget*>(name);
            return part && part->isVisible() ? part : nullptr;
        };
        if (const QWidget* pane = visiblePart("Picture2")) needW += pane->width();
        if (const QWidget* bar = visiblePart("Toolbar1")) needH += bar->height();
        if (const QWidget* bar = visiblePart("StatusBar1")) needH += bar->height();
        if (mainWindow->width() < needW || mainWindow->height() < needH)
            mainWindow->resize(std::max(mainWindow->width(), needW), std::max(mainWindow->height(), needH));
        return true;
    }
    if (window.Width() < forms::PixelsToTwips(minWidthPixels)) window.SetWidth(forms::PixelsToTwips(minWidthPixels));
    if (window.Height() < forms::PixelsToTwips(minHeightPixels))
        window.SetHeight(forms::PixelsToTwips(minHeightPixels));
    return true;
}

}  // namespace twr::app
