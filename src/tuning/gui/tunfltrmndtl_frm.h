// The notch-filter detail dialog `TunFltrMnDtl_frm`: the low-pass filter's value (item 11), the
// two switches packed into item 28 and the coded notch of item 31, whose frequency and depth are
// chosen from the data folder's choice files. Edits are written at once in continuous-write mode,
// handed to the analyzer's confirmed write at OK while the machine analyzer is active, or only
// kept for the tuning window's write. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/notch_tables.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
class LineShape;
class PictureBox;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

class TunFltrMnDtl_frm final : public forms::Form {
public:
    TunFltrMnDtl_frm();
    ~TunFltrMnDtl_frm() override;

    std::array<std::unique_ptr<forms::Label>, 2> Label4;          // headings: item 11, the notch
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo1;       // switches: item 11, the notch
    std::array<std::unique_ptr<forms::ComboBox>, 2> Combo2;       // frequency, depth
    std::array<std::unique_ptr<forms::Label>, 3> Label1, Label2;  // item 11, frequency, depth
    std::unique_ptr<forms::TextBox> Text1;                        // item 11
    std::unique_ptr<forms::Label> Label3, Label5;                 // note, continuous-write warning
    std::array<std::unique_ptr<forms::PictureBox>, 2> Picture1;
    std::array<std::unique_ptr<forms::LineShape>, 2> Line1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // OK, close
    std::vector<std::string> texts;                                 // block "C001"
    FilterChoiceTable DepthTable, FrequencyTable;
    std::int16_t WriteFailed = 0;

    // A selection in Combo1 (combo 1) or Combo2 (combo 2): the governed controls follow a switch,
    // and in continuous-write mode the composed text is written and read back.
    void WtNhf(int combo, int index);
    // OK: the three texts composed and kept; with the analyzer active, written after its
    // confirmation. false when that was cancelled (the dialog stays).
    bool SetNhf();
    void Text1_Validate(bool& cancel);
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void ShowSection(bool shown);
    void WriteItem(int item, const std::string& text);
    bool loaded_ = false;
};

}  // namespace twr::tuning
