// The device setting check window: every input and output function of the model, green when the
// pin board's assignment (or a code the model fixes) uses it, grey when nothing does; and the
// automatic selection of the input functions, shown as marks in the cells beside them, which the
// user edits and reads from, writes to (with read-back) and compares with the amplifier or takes
// from the parameters' initial values. Opened from the device list once every pin has a function.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/device_check.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class ShapeControl;
}  // namespace twr::forms

namespace twr::io {

class DidoDevChk_frm final : public forms::Form {
public:
    DidoDevChk_frm();
    ~DidoDevChk_frm() override;

    template <int N>
    using Labels = std::array<std::unique_ptr<forms::Label>, N>;
    Labels<2> Label1;            // titles of the input and output halves
    Labels<4> Label2, Label3;    // name and cell column headers
    Labels<kCheckRows> Label4;   // input names
    Labels<kCheckRows> Label5;   // input selection cells
    Labels<kCheckRows> Label8;   // output names
    Labels<kCheckRows> Label9;   // output cells
    Labels<4> Label10, Label11;  // legend boxes and texts
    std::unique_ptr<forms::Label> Label6, Label12;
    std::unique_ptr<forms::ShapeControl> Label7;
    // 0 read, 1 write, 2 compare, 3 initial values, 4 close.
    std::array<std::unique_ptr<forms::CommandButton>, 5> Command1;

    bool LoadErr = false;
    std::int32_t UntType = 0;
    std::vector<std::string> FrmMsg;
    std::vector<std::string> DiDevName, DoDevName;

    // 1 read from the amplifier, 2 no read, 3 from the device-setting table, 4 initial values.
    void DevAutoDsp(std::int16_t RdFlg);
    void AllAutoWrite();
    void AllComp();
    void SetDevUndrFrm();
    void DspDmyDioDevChk();
    void Command1_Click(int index);
    void Label5_Click(int index);
    void Label9_Click(int index);
    // The activation run again (a device file was loaded while this window is the active one).
    void Refresh();
    // Prints the check as one page with the moment of printing; a failed print raises VbError 482.
    void DioChkPrint();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void DspDevName();
    void DspDevAsgn();
    void CloseAfterFailure();
    std::string Mark() const;
};

}  // namespace twr::io
