// The version window `version_frm`: the tool's identification, the registered company and user,
// the special data set in use and the product ID. Two key chords pressed in it open the
// hidden maintenance window (Ctrl+Win+K) and switch the error texts to the maker's variant
// (Ctrl+Win+J).
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class version_frm final : public forms::Form {
public:
    version_frm();
    ~version_frm() override;

    std::array<std::unique_ptr<forms::Label>, 9> Label1;
    std::array<std::unique_ptr<forms::Label>, 5> Label2;
    std::array<std::unique_ptr<forms::Label>, 4> Label3;  // 2 and 3 used
    std::array<std::unique_ptr<forms::Label>, 4> Label4;  // 1 to 3 used
    std::unique_ptr<forms::CommandButton> Command1;
    std::vector<std::string> texts;

    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    bool loadFailed_ = false;
};

}  // namespace twr::monitor
