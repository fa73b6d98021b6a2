// The parameter file conversion window: the engineer picks a parameter file of the older
// amplifier generation and a destination, and Convert writes a parameter file of the selected
// model from it (params/param_convert.h) and shows the result window. Modeless; opened from
// Parameters > the converter entry ("PrCnv_frm").
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "params/param_convert.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace twr::forms

namespace twr::params {

class PrCnv_frm final : public forms::Form {
public:
    PrCnv_frm();
    ~PrCnv_frm() override;

    std::vector<std::unique_ptr<forms::Label>> Label1;            // 0-2 captions
    std::vector<std::unique_ptr<forms::Label>> Label3;            // 0-8 notes
    std::unique_ptr<forms::Label> Label4;                         // Label4(0): the source path
    std::unique_ptr<forms::TextBox> Text1;                        // the destination path
    std::vector<std::unique_ptr<forms::CommandButton>> Command2;  // 0 source, 1 destination, 2 convert
    std::unique_ptr<forms::CommandButton> Command3;               // help
    std::unique_ptr<forms::CommandButton> Command1;               // close

    std::vector<std::string> FormTexts;
    // The tables of the last conversion.
    ParamConversion Conversion;

    void Command2_Click(int index);
    void Command3_Click();
    void Command1_Click();

    // Step 5: shows the result window and fills its lists. False after a run-time error.
    bool SetCnvRslt();

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void ChooseSource();
    void ChooseDestination();
    void CommonEnding();
    void Convert();
};

// Registers the conversion window and its result window.
void RegisterConversionWindows();

}  // namespace twr::params
