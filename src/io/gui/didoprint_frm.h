// The paper versions of the device setting window and of the device setting check window: two
// hidden windows of labels, loaded only to be printed. Loading one copies the texts, the
// visibility and (for the check) the colour states of the live window, which must be loaded;
// printing stamps the moment of printing on it and prints its picture as one page.
#pragma once
#include <array>
#include <memory>

#include "io/device_check.h"
#include "platform/forms/form.h"

namespace twr::forms {
class Label;
class PictureBox;
class ShapeControl;
}  // namespace twr::forms

namespace twr::io {

inline constexpr const char* kDeviceSettingPrintLayout = "DidoDevSetPri_frm";
inline constexpr const char* kDeviceCheckPrintLayout = "DidoDevChkPri_frm";

// The device setting window's pin board on paper.
class DidoDevSetPri_frm final : public forms::Form {
public:
    DidoDevSetPri_frm();
    ~DidoDevSetPri_frm() override;

    template <int N>
    using Labels = std::array<std::unique_ptr<forms::Label>, N>;
    std::unique_ptr<forms::Label> Label1, Label16, Label50;  // title, device file, date of printing
    Labels<2> Label2, Label5, Label6, Label7;
    Labels<4> Label3, Label4;                               // (2) and (3) inside the unit boxes
    Labels<10> Label8, Label9, Label10, Label11;            // amplifier inputs: pin, columns 1-3
    Labels<10> Label12, Label13, Label14, Label15;          // amplifier outputs
    std::unique_ptr<forms::PictureBox> Picture1, Picture2;  // the unit's inputs and outputs
    Labels<12> Label20, Label21, Label30, Label31;          // unit pins and their functions

protected:
    void Form_Load() override;
};

// The device setting check window on paper: grey where the window shows green or yellow.
class DidoDevChkPri_frm final : public forms::Form {
public:
    DidoDevChkPri_frm();
    ~DidoDevChkPri_frm() override;

    template <int N>
    using Labels = std::array<std::unique_ptr<forms::Label>, N>;
    Labels<2> Label1;
    Labels<4> Label2, Label3, Label10, Label11;
    Labels<kCheckRows> Label4, Label5, Label8, Label9;
    std::unique_ptr<forms::Label> Label6;  // date of printing
    std::array<std::unique_ptr<forms::ShapeControl>, kCheckRows> Shape1, Shape2;
    std::unique_ptr<forms::ShapeControl> Shape3;

protected:
    void Form_Load() override;
};

// Loads `layout` (its Load copies the live window), sets its date label `dateLabel` to the
// moment of printing, prints its picture as one page on the current printer and unloads it,
// also when the print fails. A failed print raises VbError 482.
void PrintLayoutPage(forms::Form& layout, forms::Label& dateLabel);

}  // namespace twr::io
