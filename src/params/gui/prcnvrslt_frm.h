// The result window of the parameter file conversion: the selected source parameters, light
// yellow when converted and grey when not, and the destination parameters written with their new
// and initial values. Informative only; modeless ("PrCnvRslt_frm").
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "params/param_convert.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class FlexGrid;
class Label;
}  // namespace twr::forms

namespace twr::params {

// The row colours of both lists.
constexpr forms::VbColor kConvertedColor = forms::RGB(255, 255, 192);
constexpr forms::VbColor kNotConvertedColor = forms::RGB(192, 192, 192);

class PrCnvRslt_frm final : public forms::Form {
public:
    PrCnvRslt_frm();
    ~PrCnvRslt_frm() override;

    std::unique_ptr<forms::FlexGrid> MSFlexGrid1;       // the source parameters
    std::unique_ptr<forms::FlexGrid> MSFlexGrid2;       // the written destination parameters
    std::vector<std::unique_ptr<forms::Label>> Label1;  // 0-2 captions
    std::vector<std::unique_ptr<forms::Label>> Label5;  // 0 source path, 1 destination path
    std::vector<std::unique_ptr<forms::Label>> Label2;  // 0-1 colour swatches
    std::vector<std::unique_ptr<forms::Label>> Label3;  // 0-1 legend captions
    std::unique_ptr<forms::Label> Label4;               // the note on unconverted parameters
    std::unique_ptr<forms::CommandButton> Command1;     // close

    std::vector<std::string> FormTexts;
    bool LoadFailed = false;

    // Fills both lists (row counts set again, so rows of an earlier conversion go).
    void ShowResult(const ConversionResultRows& rows, const std::string& source, const std::string& destination);
    void Command1_Click();

protected:
    void Form_Load() override;
};

}  // namespace twr::params
