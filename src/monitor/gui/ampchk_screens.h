// The four small windows around the diagnosis run window: the start screen `AmpChk_frm` with its
// picture chosen by the amplifier's start-screen word, the start confirmation `AmpChkRun_frm`,
// the stop notice `AmpChkStop_frm` the run window shows when the amplifier does not enter its
// diagnosis mode, and the pin detail window `AmpChkDetl_frm`, rebuilt from AmpChkDetl.dat and
// the status words of the last result at every activation. Each button that leads on closes its
// own window first.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class PictureBox;
}  // namespace twr::forms

namespace twr::monitor {

// The common part: the look, the text block (a block that cannot be read unloads the window at
// its activation), the default mouse pointer.
class DiagnosisScreen : public forms::Form {
public:
    std::vector<std::string> texts;  // element 1 first

protected:
    DiagnosisScreen(std::string name, std::string textKey, int textCount);
    // False when the window is to unload.
    bool LoadScreen();
    bool loadFailed_ = false;

private:
    std::string textKey_;
};

class AmpChk_frm final : public DiagnosisScreen {
public:
    AmpChk_frm();
    ~AmpChk_frm() override;

    std::array<std::unique_ptr<forms::Label>, 16> Label1;
    std::unique_ptr<forms::PictureBox> Image1;
    std::unique_ptr<forms::CommandButton> Command1;
    std::string ShownPicture;  // the file shown, empty when none could be loaded

    // The start-screen word (raw "21"/"06"); false after a failure the checker reported.
    bool GetFULO(std::string& word);
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

class AmpChkRun_frm final : public DiagnosisScreen {
public:
    AmpChkRun_frm();
    ~AmpChkRun_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1;
    std::array<std::unique_ptr<forms::Label>, 16> Label1;
    std::unique_ptr<forms::CommandButton> Command1, Command2;
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

class AmpChkStop_frm final : public DiagnosisScreen {
public:
    AmpChkStop_frm();
    ~AmpChkStop_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1;
    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::unique_ptr<forms::CommandButton> Command1;
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

class AmpChkDetl_frm final : public DiagnosisScreen {
public:
    AmpChkDetl_frm();
    ~AmpChkDetl_frm() override;

    std::array<std::unique_ptr<forms::Label>, 2> Label1;
    // Rows of the named pins: inputs at places 0-11, outputs at places 0-11, inputs at places 12
    // and up.
    std::array<std::unique_ptr<forms::Label>, 12> Label2, Label3, Label4, Label5;
    std::array<std::unique_ptr<forms::Label>, 5> Label6, Label7;
    std::unique_ptr<forms::CommandButton> Command1;
    std::vector<std::string> InputPinNames, OutputPinNames;
    std::vector<std::int16_t> InputPinBits, OutputPinBits;

    bool GetPinData();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

}  // namespace twr::monitor
