// The dialogs the gain search opens beside its map and its wizard: the search conditions
// `bfgainserch_frm` (the range of the four gains from two response levels or a percentage band
// of the gains set now, and the grid), the plot settings `gainplot_frm` (display ranges,
// thresholds, graded colours or two levels) and the in-position range `inpset_frm`. The
// conditions live in GainSearchData; the dialogs hold nothing after they close. GUI thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
}  // namespace twr::forms

namespace twr::tuning {

class bfgainserch_frm final : public forms::Form {
public:
    bfgainserch_frm();
    ~bfgainserch_frm() override;

    std::unique_ptr<forms::Frame> Frame1;
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option2;  // response levels, percentages
    std::array<std::unique_ptr<forms::TextBox>, 2> Text1;         // lowest, highest level
    std::array<std::unique_ptr<forms::TextBox>, 2> Text2;         // lower, upper percentage
    std::array<std::unique_ptr<forms::Label>, 3> Label3;
    std::array<std::unique_ptr<forms::Label>, 2> Label4;
    std::array<std::unique_ptr<forms::Label>, 3> Label5;            // averaging count labels, hidden
    std::unique_ptr<forms::ComboBox> Combo1, Combo2, Combo3;        // search item, grid, averaging
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // OK, Cancel
    std::vector<std::string> texts;                                 // block "C601"

    void Option2_Click(int index);
    void Combo2_Click();
    void Combo3_Click();
    void Command2_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void Ok();
    bool closeOnActivation_ = false;
    std::string minimumLevel_, maximumLevel_;
};

class gainplot_frm final : public forms::Form {
public:
    gainplot_frm();
    ~gainplot_frm() override;

    // Per column (settling time, overshoot, external signal) box 0 the lower end of the display
    // range, box 1 the upper end, box 2 the two-level threshold.
    std::array<std::unique_ptr<forms::TextBox>, 3> Text1, Text2, Text3;
    std::array<std::unique_ptr<forms::OptionButton>, 2> Option1;  // graded colours, two levels
    std::unique_ptr<forms::Label> Label1;
    std::array<std::unique_ptr<forms::Label>, 2> Label2;
    std::array<std::unique_ptr<forms::Label>, 3> Label3;
    std::array<std::unique_ptr<forms::Label>, 5> Label4;
    std::array<std::unique_ptr<forms::Label>, 3> Label5;
    std::array<std::unique_ptr<forms::Label>, 2> Label6, Label7, Label8;  // units
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;        // OK, Cancel
    std::vector<std::string> texts;                                       // block "C701"

    void Option1_Click() {}
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void Ok();
};

class inpset_frm final : public forms::Form {
public:
    inpset_frm();
    ~inpset_frm() override;

    std::unique_ptr<forms::Label> Label1;
    std::unique_ptr<forms::TextBox> Text1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // Set, Cancel
    std::vector<std::string> texts;                                 // block "8301"

    void Text1_KeyPress(int& keyAscii);
    void Command1_Click(int index);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool EntryAccepted() const;
    void Set();
};

}  // namespace twr::tuning
