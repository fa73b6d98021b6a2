// The maintenance window `debugmod_frm`: reads the amplifier's memory at a base plus an address
// (repeatedly), shows two dump areas of eight data (repeatedly while the dump is on) and writes
// one datum; data of 1, 2 or 4 bytes, shown in hexadecimal or binary, in big or little byte
// order. Only the version window's hidden key chord shows it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::monitor {

class debugmod_frm final : public forms::Form {
public:
    debugmod_frm();
    ~debugmod_frm() override;

    std::unique_ptr<forms::TextBox> Text1, Text2;
    std::array<std::unique_ptr<forms::TextBox>, 2> Text3, Text4;
    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::unique_ptr<forms::Label> Label2;
    std::array<std::unique_ptr<forms::Label>, 4> Label3;
    std::array<std::unique_ptr<forms::Label>, 8> Label4, Label5, Label6, Label7;  // Label4/5 use 1-7
    std::unique_ptr<forms::Frame> Frame1, Frame2, Frame3, Frame4;
    std::unique_ptr<forms::CheckBox> Check1;
    std::array<std::unique_ptr<forms::OptionButton>, 3> Option2;
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option3, Option4;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;
    std::unique_ptr<forms::Timer> Timer1, Timer2;

    std::int16_t DataSize = 4;
    std::int16_t DispMode = 1;
    std::int16_t EndianMode = 2;
    std::int16_t DumpFlg = 0;
    std::string ReadCmd;
    std::array<std::string, 8> AddrBuf, DataBuf;
    std::vector<std::string> texts;

    // mode 2 single read, 4 dump area 0, 5 dump area 1: "0" when the read went through, "" when it
    // stopped.
    std::string DataRead(int mode);
    std::string Datawrite();
    // mode 1 Text1, 2 Text2, 3 Text3(0), 4 Text4(0), 5 Text4(1): 1 accepted (padded to 8), 0 refused.
    int InputChk(int mode);
    void HexChg();
    void BinChg();
    void EndianChg();

    void Text12_KeyPress(int box, int& keyAscii);
    void Text3_KeyPress(int index, int& keyAscii);
    void Text4_KeyPress(int index, int& keyAscii);
    void Check1_Click();
    void Option2_Click(int index);
    void Option3_Click(int index);
    void Option4_Click(int index);
    void Command1_Click(int index);
    void Timer1_Timer();
    void Timer2_Timer();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    forms::TextBox& BoxOf(int mode);
    void Refuse(forms::TextBox& box, bool focus);
    bool ReadRow(int row);
    // The value labels the conversions work on, each with whether it shows binary digits now.
    std::vector<std::pair<forms::Label*, bool*>> ValueLabels();
    void ShowValue(forms::Label& label, const std::string& text);
    std::array<bool, 17> binaryShown_{};
    bool loadFailed_ = false;  // Label2, Label6(0..7), Label7(0..7)
};

}  // namespace twr::monitor
