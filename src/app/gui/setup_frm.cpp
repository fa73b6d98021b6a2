/*
 * Shows a picture window for a fixed time while events keep running. ShowSplash owns the window as
 * a local object, so it lives only for that call; loading it sizes the window and its picture box
 * to the bitmap, and TimedWait then holds the call until the time is up.
 */
#include "app/gui/setup_frm.h"

#include <QImage>
#include <chrono>
#include <thread>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"

namespace twr::app {

setup_frm::setup_frm() : Form("setup_frm", forms::FormKind::TopLevel) {
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
}

setup_frm::~setup_frm() = default;

void setup_frm::Form_Load() {
    const std::string path = DataFolder + "open.bmp";
    // Tested apart from the read below, so that a missing file and an unreadable picture raise
    // different errors.
    if (!text::FileExists(path)) throw vb::VbError(vb::VbErrFileNotFound);
    QImage picture(QString::fromStdString(path));
    if (picture.isNull()) throw vb::VbError(vb::VbErrInvalidPropertyValue);
    const int width = forms::PixelsToTwips(picture.width());
    const int height = forms::PixelsToTwips(picture.height());
    Move(Left(), Top(), width, height);
    Picture1->Move(0, 0, width, height);
    Picture1->PaintPicture(picture, 0, 0, Picture1->ScaleWidth(), Picture1->ScaleHeight());
    // Centring needs the final size, so it follows the Move above.
    CenterForm(*this);
}

bool TimedWait(double seconds, const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Events run and done is asked before the clock is read, so even a wait of 0 seconds makes one
    // full pass.
    for (;;) {
        forms::DoEvents();
        if (done && done()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ShowSplash() {
    setup_frm splash;
    splash.Show();
    TimedWait(2.0);
    splash.Unload();
}

}  // namespace twr::app
