// The overshoot compensation dialog `TunMcn_frm` of the tuning windows: tuning item 40 set with a
// slider. In continuous-write mode every finished move is written to the amplifier at once and
// read back; otherwise OK keeps the value for the tuning window's own write.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class Slider;
}  // namespace twr::forms

namespace twr::tuning {

class TunMcn_frm final : public forms::Form {
public:
    // The tuning item the dialog sets.
    static constexpr int kItem = 40;

    TunMcn_frm();
    ~TunMcn_frm() override;

    std::unique_ptr<forms::Slider> Slider1;
    std::array<std::unique_ptr<forms::Label>, 4> Label1;
    std::unique_ptr<forms::Label> Label2, Label3, Label4;           // notice, unit, value
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, Cancel
    std::vector<std::string> texts;

    void Slider1_Change();
    void Command1_Click(int index);
    void SetMcn();

protected:
    void Form_Load() override;

private:
    // Set once the range and the value are in place: setting them writes nothing.
    bool loaded_ = false;
};

}  // namespace twr::tuning
