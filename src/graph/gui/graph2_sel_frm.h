// The channel selection dialog of the graph window `graph2Sel_frm`: a signal, a colour and (in
// axis mode) an axis for each of the three analog and four digital channels, and the criteria of
// the settling-time and overshoot evaluations. Created for one modal use; an accepted OK writes
// the graph, the channel axis records and the window's settings record.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/channel_lists.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Label;
class ShapeControl;
class TextBox;
}  // namespace twr::forms

namespace twr::graph {

class graph2_frm;

class graph2Sel_frm final : public forms::Form {
public:
    explicit graph2Sel_frm(graph2_frm& owner);
    ~graph2Sel_frm() override;

    // -1 after Cancel or a close of the window, 0 after an accepted OK.
    bool m_bCancel = true;
    // Refills digital list `channel` (1-4), or all four (0), keeping the shown signal by name.
    void DigCmbSet(int channel);

    std::array<std::unique_ptr<forms::ComboBox>, 3> CmbACh, CmbAChColor, Combo1;
    std::array<std::unique_ptr<forms::ComboBox>, 4> CmbDCh, CmbDChColor, Combo2;
    std::array<std::unique_ptr<forms::ShapeControl>, 3> ShapeAChColor;
    std::array<std::unique_ptr<forms::ShapeControl>, 4> ShapeDChColor;
    std::unique_ptr<forms::Label> Label1;
    std::array<std::unique_ptr<forms::Label>, 11> lblGraphSel;
    std::unique_ptr<forms::ComboBox> ComboSeitei, ComboOverS;
    std::unique_ptr<forms::TextBox> txtSeiteiP, txtSeiteiV, txtOverST;
    std::unique_ptr<forms::Label> lblSeitei, lblSeitei2, lblSeitei3, lblSeiteiP, lblSeiteiPU, lblSeiteiV, lblSeiteiVU;
    std::unique_ptr<forms::Label> lblOverS, lblOverS2, lblOverS3, lblOverST, lblOverSTU;
    std::unique_ptr<forms::CommandButton> BtnOK, BtnCancel;

    void BtnOK_Click();
    void CmbACh_Click(int index);
    void ComboSeitei_Click();
    // Range clamp of a number box (0..65535).
    void ClampBox(forms::TextBox& box);

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void Setup();
    void AnaCmbSet(int channel);
    void FillAxisList(forms::ComboBox& list, const std::vector<std::int16_t>& usable);
    SignalTableSet& TablesOf(const forms::ComboBox& axisList) const;
    bool AxisMode() const;
    void Refuse(forms::ComboBox& axisList);

    graph2_frm& owner_;
    bool loaded_ = false;
    std::array<long, 3> AnaChCode{-1, -1, -1};
    std::vector<std::string> ChSelText;
    std::string DigDefName;
    DialogAxisList axes_;
};

}  // namespace twr::graph
