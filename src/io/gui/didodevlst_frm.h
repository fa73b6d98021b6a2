// The device-function list beside the pin board: every input and every output function of the
// model as a label the user drags onto a pin of the board, the check button that opens the
// device check window once every pin has a function, and in a host start the OK button that
// hands the device settings back to the host tool. Loading it fills the device tables the board
// and the check window read.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Frame;
class Label;
}  // namespace twr::forms

namespace twr::io {

class DidoDevLst_frm final : public forms::Form {
public:
    DidoDevLst_frm();
    ~DidoDevLst_frm() override;

    static constexpr int kLabels = 43;
    static constexpr std::int32_t kLabelBack = 0xE0E0E0;
    std::unique_ptr<forms::Frame> Frame1, Frame2;
    std::array<std::unique_ptr<forms::Label>, kLabels> Label1;  // input functions
    std::array<std::unique_ptr<forms::Label>, kLabels> Label3;  // output functions
    // 0 close, 1 check, 2 OK (host start only).
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;

    bool LoadErr = false;
    bool ActDone = false;
    std::vector<std::string> FrmMsg;
    std::vector<std::string> DiLstTxt, DoLstTxt;

    void Command1_Click(int index);
    // Load and Activate again on the window as it is (a device file was loaded into the table).
    void Reload();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    bool Fill();
    void LayOut();
    void FitHeight();
    int innerHeight_ = 0;
    void CloseAfterFailure();
    bool closingAfterFailure_ = false;
    bool counted_ = false;  // this load raised HostEditWindowCount
};

}  // namespace twr::io
