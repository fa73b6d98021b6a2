// The trigger dialog `graph2Trigger_frm`: trigger axis, source, level, edge and position of a
// recording. It serves the graph window (TrigDlgCaller 0: the window's graph and settings record)
// and the multi-axis graph window (1: a scratch graph and the shared TriggerSetting, with the
// four-character trigger command text). Created for one modal use.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graph/channel_lists.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class ComboBox;
class Label;
}  // namespace twr::forms

namespace twr::graph {

class clsGraph2;
class graph2_frm;

// What the trigger dialog reads of the multi-axis graph window that opens it (that window copies
// its own edge pictures into GraphBtnPicture 0-3 and sets TrigDlgCaller 1 first).
class TriggerDialogCaller {
public:
    virtual ~TriggerDialogCaller() = default;
    // The caption of its trigger-axis label lblTrgJK.
    virtual std::string TriggerAxisLabel() const = 0;
};

class graph2Trigger_frm final : public forms::Form {
public:
    // For the graph window (TrigDlgCaller 0).
    explicit graph2Trigger_frm(graph2_frm* window);
    // For the multi-axis graph window (TrigDlgCaller 1).
    explicit graph2Trigger_frm(const TriggerDialogCaller& caller);
    ~graph2Trigger_frm() override;

    // -1 after Cancel or a close of the window, 0 after an accepted OK.
    bool m_bCancel = true;

    std::unique_ptr<forms::Label> lblTrgJK, LblUnit;
    std::unique_ptr<forms::ComboBox> Combo1, CmbSource, CmbLevel, CmbPosition;
    std::array<std::unique_ptr<forms::CommandButton>, 2> cmdUpDown;
    std::array<std::unique_ptr<forms::Label>, 5> lblTriggrt;
    std::unique_ptr<forms::CommandButton> BtnOK, BtnCancel;

    void BtnOK_Click();
    void Combo1_Click();
    void CmbSource_Click();
    void cmdUpDown_Click(int index);
    // The level check; false (after "0014") when the level is refused.
    bool CmbLevel_LostFocus();
    std::int16_t Edge() const { return edge_; }

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    graph2Trigger_frm(graph2_frm* window, const TriggerDialogCaller* caller);
    void Setup();
    void BuildTriggerSourceList(bool restoreStored = true);
    bool MultiAxisGraphMode() const { return caller_ != nullptr; }
    bool AxisMode() const;
    void ShowOnly(forms::ComboBox& list, long data, int fallback);
    bool OkMultiAxisGraph();
    bool OkGraphWindow();

    graph2_frm* window_ = nullptr;
    const TriggerDialogCaller* caller_ = nullptr;
    std::unique_ptr<clsGraph2> scratch_;
    clsGraph2* model_ = nullptr;
    DialogAxisList axes_;
    std::int16_t edge_ = -1;
    std::int16_t axisType_ = 0, axisUnit_ = 0;
    std::string axisNumberText_;
    std::int16_t setNo_ = 0;
    const AnaDefTable* defTable_ = nullptr;
    std::array<std::int16_t, 4> savedTrigAxis_{};
    bool shown_ = false;
    std::string checkedLevel_;
    bool checkedResult_ = false;
};

}  // namespace twr::graph
