// The extra settings dialog of the re variant's fully closed loop window `closedreinf_frm`: the
// two last parameters of the re list, read with one raw command and written each with a group
// and a value command (the command codes come from the model's command table, block "DA01"),
// read back and compared. Modal; opened by the re window's extra settings button.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/wintypes.h"
#include "tuning/closed_loop_files.h"

namespace twr::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

class closedreinf_frm final : public forms::Form {
public:
    closedreinf_frm();
    ~closedreinf_frm() override;

    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;
    std::array<std::unique_ptr<forms::Label>, 3> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command1;  // read, write, close
    std::vector<ClosedLoopParamRecord> Params;
    std::size_t First = 0;              // list index of Text1(0)'s parameter (N - 2)
    std::vector<std::string> Commands;  // read, group and value command texts
    std::vector<std::string> texts;

    void Command1_Click(int index);
    void Text1_LostFocus(int index);
    LONG Allpararead();
    LONG Allparawrite2();
    // 0 accepted, -1 refused after "9513".
    std::int16_t ChkParaRange(std::int16_t listIndex, std::string& value);
    void DspDmyCls();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool activated_ = false;
    bool loadFailed_ = false;
    // Normalises and checks box i as leaving it does; false when it refuses (focus kept there).
    bool CheckBox(int index);
    std::string ParamName(const ClosedLoopParamRecord& p) const;
    LONG Send(int command, const std::string& dataNo, const std::string& data, LONG outSize, std::string& answer);
};

}  // namespace twr::tuning
