// The vibration-suppression dialog `TunVrfMnul_frm` of the tuning windows: the four settings of
// the amplifier's vibration suppression (items 32-35; the last two shown after a key chord) and
// the vibration-suppression tuning mode, the last digit of item 30 (0 off, 1 the amplifier's own
// tuning running, 2 manual setting), switched with three buttons. While the amplifier tunes, a
// timer follows the run and reports its end with the values found. GUI thread only.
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
class LineShape;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::tuning {

class TunVrfMnul_frm final : public forms::Form {
public:
    TunVrfMnul_frm();
    ~TunVrfMnul_frm() override;

    std::array<std::unique_ptr<forms::Label>, 4> Label1, Label2;    // name, range of items 32-35
    std::array<std::unique_ptr<forms::TextBox>, 4> Text1;           // values of items 32-35
    std::unique_ptr<forms::Label> Label8, Label3;                   // mode heading, continuous-write notice
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command3;  // off, start tuning, manual
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, close
    std::unique_ptr<forms::Timer> Timer1;
    std::unique_ptr<forms::LineShape> Line2;
    std::vector<std::string> texts;  // block "BC01"
    std::int16_t WriteFailed = 0;

    void Command3_Click(int index);
    void Command1_Click(int index);
    void Timer1_Timer();
    void Text1_Validate(int index, bool& cancel);
    // The tuning mode digit of item 30 written and read back: -1 written, 1 read back different
    // (reported), 0 a communication failure (reported).
    std::int16_t SetVrfTun(int mode);
    // Offers to switch the amplifier from auto tuning mode 1 to mode 2: 0 go on, 1 stop (a failed
    // read or write, reported), 2 the dialog closed.
    std::int16_t ChkATU();
    void DspStt(int state);
    void NotUseBtn();
    bool GetDspVrf();
    void SetVrf();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_Unload(int& cancel) override;

private:
    bool offChosen_ = false;
    bool manualChosen_ = false;
    // An activation that arrives while the previous one still runs (the refocus after the
    // switch of the tuning mode) does nothing.
    bool activating_ = false;
    std::array<int, 4> decimals_{};
};

}  // namespace twr::tuning
