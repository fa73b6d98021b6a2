// The motor dialog of the advanced gain search: asks for the motor model of the tuned axis when
// the machine files name none the motor table knows (and always for a linear motor before the F/B
// tuning), and for a linear motor whose machine files carry no encoder resolution the resolution
// of its linear encoder, from which the encoder pulses of the record follow. It works on a copy of
// HeaEditData and writes it back only on OK; Cancel leaves HeaEditData as it was. Modal.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "advgs/records/sim_inputs.h"
#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Frame;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::advgs {

class GetMotName_frm final : public forms::Form {
public:
    GetMotName_frm();
    ~GetMotName_frm() override;

    std::unique_ptr<forms::Frame> Frame1;
    std::unique_ptr<forms::ComboBox> Combo1;  // series
    std::unique_ptr<forms::ComboBox> Combo2;  // models
    std::unique_ptr<forms::TextBox> Text1;    // linear encoder resolution
    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> CommandOK;  // 0 OK, 1 Cancel
    std::unique_ptr<forms::CommandButton> Command_LM_OK;

    void Combo1_Click();
    void CommandOK_Click(int index);
    void Command_LM_OK_Click();
    // The resolution box: a number within its range formatted "0.000000", else the last
    // accepted text back.
    void CheckEncInp();

protected:
    void Form_Load() override;

private:
    // The resolution step follows the model step: a linear motor without the machine file's
    // encoder resolution.
    bool ResolutionStepUsed() const;
    void BoxEvents();

    std::vector<std::string> texts_;
    HeaData work_;
    ::twr::advgs::HeaMotorConstants motor_;
    std::string lastAccepted_;
};

}  // namespace twr::advgs
