// The read-only parameter list: the parameters of the connected amplifier whose value differs from
// the initial value, read from the amplifier once, at the window's first activation. It neither
// uses nor changes ParamTable. Opened from Parameters > Parameter list ("paralist2_frm").
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class FlexGrid;
}  // namespace twr::forms

namespace twr::params {

class paralist2_frm final : public forms::Form {
public:
    paralist2_frm();
    ~paralist2_frm() override;

    std::unique_ptr<forms::FlexGrid> Grid1;
    std::unique_ptr<forms::CommandButton> Command1;  // close

    std::vector<std::string> FormTexts;
    bool LoadFailed = false;
    bool ListBuilt = false;
    bool Closing = false;

    void Command1_Click();
    // The listed rows (grid rows 1 to Rows() - 1).
    int ListedRows() const;

    // The most rows the list holds.
    static constexpr int kMostRows = 256;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void BuildList();
};

void RegisterParamList();

}  // namespace twr::params
