// The analyzer's parameter list: the ten amplifier parameters kept with a measurement, with the
// speed loop gain and the speed integral compensation editable for the closed-loop graph. OK keeps
// the two texts with the result; nothing is written to the amplifier.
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
class TextBox;
}  // namespace twr::forms

namespace twr::analyzer {

class macanapr_frm final : public forms::Form {
public:
    macanapr_frm();
    ~macanapr_frm() override;

    std::unique_ptr<forms::Label> Label1;                  // header
    std::array<std::unique_ptr<forms::Label>, 10> Label2;  // symbol and short name
    std::array<std::unique_ptr<forms::Label>, 8> Label3;   // values of items 0..7
    std::array<std::unique_ptr<forms::Label>, 10> Label4;  // units
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;  // VG2, VIC
    std::unique_ptr<forms::CommandButton> Command2;        // OK
    std::unique_ptr<forms::CommandButton> Command1;        // Cancel
    std::vector<std::string> FormTexts;

    // The TuningParamTable rows of the ten items.
    static constexpr std::array<std::int16_t, 10> kItemRows{9, 26, 10, 27, 31, 11, 28, 4, 6, 7};
    // Per item the decimals of its definition value and a text of that many "0".
    std::array<std::int16_t, 10> Decimals{};
    std::array<std::string, 10> DecimalZeros;
    std::string EditedVg2;
    std::string EditedVic;

    void Text1_Validate(int index, bool& cancel);
    void Command2_Click();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

}  // namespace twr::analyzer
