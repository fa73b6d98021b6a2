// The two notice windows whose words come from the screen texts: RebMes_frm, shown modally before
// all child windows are closed (its button closes it), and RDmsg_frm, shown modelessly while the
// program waits for the amplifier (its callers close it). Both sit centred on the main window.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class PictureBox;
}  // namespace twr::forms

namespace twr::app {

class RebMes_frm final : public forms::Form {
public:
    RebMes_frm();
    ~RebMes_frm() override;

    std::unique_ptr<forms::PictureBox> Picture1;
    std::unique_ptr<forms::Label> Label1;
    std::unique_ptr<forms::CommandButton> Command1;
    std::vector<std::string> FormTexts;  // the "D7" block from 1: caption, label, button

protected:
    void Form_Load() override;
};

class RDmsg_frm final : public forms::Form {
public:
    RDmsg_frm();
    ~RDmsg_frm() override;

    std::unique_ptr<forms::Label> Label1;
    std::vector<std::string> FormTexts;  // the "DE" block from 1: caption, label

protected:
    void Form_Load() override;
    // The user cannot close it: only its callers unload it.
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

// Places a notice in the middle of the main window's outer rectangle (on the screen, wherever
// the main window is); a minimized main window is maximized first. Without a main window the
// notice is centred like any dialog.
void CenterOnMainWindow(forms::Form& window);

}  // namespace twr::app
