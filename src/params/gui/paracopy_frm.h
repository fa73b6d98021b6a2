// The parameter copy window: reads the connected amplifier's whole parameter set into a copy
// file ("*.prc") and writes such a file into an amplifier of the same model, optionally with a
// four-character option text, after an optional backup of the amplifier's present set. Modeless,
// opened from Parameters > Parameter copy ("ParaCopy_frm"); works only while online. The
// transfers and the copy file are params/param_copy_file.h.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CheckBox;
class CommandButton;
class Label;
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::params {

class ParaCopy_frm final : public forms::Form {
public:
    ParaCopy_frm();
    ~ParaCopy_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1;
    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;
    std::unique_ptr<forms::CheckBox> Check1;
    std::array<std::unique_ptr<forms::Label>, 3> Label3;
    std::unique_ptr<forms::TextBox> Text2;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // open; read and save
    std::unique_ptr<forms::CommandButton> Command2;                 // write
    std::unique_ptr<forms::CommandButton> Command3;                 // close
    std::unique_ptr<forms::Label> Label4;                           // path of the copy file

    std::vector<std::string> FormTexts;

    void Command1_Click(int index);
    void Command2_Click();
    void Command3_Click();
    void Check1_Click();
    void Text2_KeyPress(int& keyAscii);
    void Text2_Validate(bool& cancel);

    // Enables (on) or disables the working controls; Text2 follows only while Check1 is ticked,
    // and the write only for a loaded set with a valid option text.
    void paracopydsp(bool on);
    void OffLineDsp();
    // A read (or backup read) is running: the window refuses to close.
    bool Reading() const { return reading_; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    class View;
    void OpenCopyFile();
    void ReadAndSave();
    void AfterRun(bool writeReady);
    bool OptionTextValid() const;
    void UpdateWriteButton();

    bool reading_ = false;
};

void RegisterParamCopy();

}  // namespace twr::params
