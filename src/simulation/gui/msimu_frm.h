// The machine simulator window: so far the part the File menu fills, the four gain boxes Text1(0)
// to Text1(3) and the response-level picture Picture8; its simulation comes with its own work.
#pragma once
#include <array>
#include <memory>

#include "platform/forms/form.h"

namespace twr::forms {
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::simulation {

constexpr std::int16_t kSimulatorWindowKind = 12;

class msimu_frm final : public forms::Form {
public:
    msimu_frm();
    ~msimu_frm() override;

    std::array<std::unique_ptr<forms::TextBox>, 4> Text1;
    std::unique_ptr<forms::PictureBox> Picture8;

protected:
    void Form_Deactivate() override;
};

// Registers the window with the window factory and its File-menu entry (gains from a parameter
// file).
void RegisterWindows();

}  // namespace twr::simulation
