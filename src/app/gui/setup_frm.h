// The splash window shown for two seconds on a first start, with the picture "open.bmp" of the
// data folder; and the timed waits of the start-up, which keep the program's events running.
#pragma once
#include <functional>
#include <memory>

#include "platform/forms/form.h"

namespace twr::forms {
class PictureBox;
}

namespace twr::app {

class setup_frm final : public forms::Form {
public:
    setup_frm();
    ~setup_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1;

protected:
    // Raises VbError 53 when the picture is missing, so the start-up gives its error report.
    void Form_Load() override;
};

// Waits `seconds` while events run; ends early once `done` answers true (checked after each
// pass). Returns whether `done` ended it. A steady clock: a wait over midnight lasts as long.
bool TimedWait(double seconds, const std::function<bool()>& done = {});

// Shows the splash window, waits two seconds and unloads it.
void ShowSplash();

}  // namespace twr::app
