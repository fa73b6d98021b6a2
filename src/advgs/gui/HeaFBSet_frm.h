// The F/B tuning page's two small windows. `HeaFBSet_frm` (modal): the settings the feedback
// gain tuning starts from (the load-inertia ratio and where it comes from, notch filters 1 and 2,
// the vibration suppression, the low-pass filter), edited on a copy of HeaEditData and handed back
// on OK after the wizard's discard question. `HeaFBCursor_frm` (modeless): the frequency, gain and
// phase under the F/B charts' cursor; closing it switches both charts' cursor off. GUI thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Frame;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::advgs {

class HeaFBSet_frm final : public forms::Form {
public:
    HeaFBSet_frm();
    ~HeaFBSet_frm() override;

    std::array<std::unique_ptr<forms::Frame>, 4> Frame1;  // GD2, notches, vibration suppression, low-pass
    std::unique_ptr<forms::ComboBox> ComboGD2, ComboVRFT, ComboVFBF;
    std::array<std::unique_ptr<forms::ComboBox>, 2> ComboNH, ComboNHWidth, ComboNHDeep;
    std::unique_ptr<forms::TextBox> TextGD2, TextLPF;
    std::array<std::unique_ptr<forms::TextBox>, 2> TextNHFrq, TextVRF;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // 0 OK, 1 Cancel
    std::array<std::unique_ptr<forms::Label>, 23> Label;

    HeaData WorkCopy;
    std::string EstimateText;
    bool Loaded = false;
    std::vector<std::string> Texts;

    void Command1_Click(int index);

protected:
    void Form_Load() override;

private:
    void LoadSettings();
    void BoxEvents(forms::TextBox& box, const char* abbrev);
    void ApplyBox(forms::TextBox& box, const char* abbrev);
};

class HeaFBCursor_frm final : public forms::Form {
public:
    HeaFBCursor_frm();
    ~HeaFBCursor_frm() override;

    std::array<std::unique_ptr<forms::Label>, 9> Label1;
    std::vector<std::string> Texts;

    // [0] the cursor's frequency, [1] the gain chart's value, [2] the phase chart's value.
    void UpData(const std::array<double, 3>& values);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace twr::advgs
