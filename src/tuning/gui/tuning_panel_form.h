// The tuning-item panel on a window: the label arrays Label1 to Label22 and Label27 to Label31
// that the write window and the read-back monitor share, placed in two columns of blocks, and the
// panel routines of tuning_panel.h working on such a window through its controls' names.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tuning/tuning_panel.h"

namespace twr::forms {
class Form;
class Label;
}  // namespace twr::forms

namespace twr::tuning {

class TuningPanelControls {
public:
    explicit TuningPanelControls(forms::Form& window);
    ~TuningPanelControls();
    TuningPanelControls(const TuningPanelControls&) = delete;
    TuningPanelControls& operator=(const TuningPanelControls&) = delete;

    // Top of the window's buttons below the panel, twips.
    static constexpr int kButtonTop = 6540;
    // Width of the panel with its margins, twips.
    static constexpr int kWidth = 8160;

private:
    std::vector<std::unique_ptr<forms::Label>> labels_;
};

// The window as the panel routines see it: its labels and buttons found by name (a missing one
// raises VbError 9).
class FormPanelView final : public TuningPanelView {
public:
    explicit FormPanelView(forms::Form& window) : window_(window) {}
    std::string WindowName() const override;
    void SetWindowCaption(const std::string& caption) override;
    void SetCaption(const std::string& label, int index, const std::string& caption) override;
    std::string Caption(const std::string& label, int index) const override;
    void SetVisible(const std::string& label, int index, bool visible) override;
    bool Visible(const std::string& label, int index) const override;
    void SetEnabled(const std::string& label, int index, bool enabled) override;

private:
    forms::Form& window_;
};

bool ShowTuningParamList(std::int16_t mode, forms::Form& window, const std::vector<std::string>& texts,
                         TuningParamLists& lists);
void ShowTuningParamValues(forms::Form& window, const std::vector<std::string>& values, std::size_t filterCount,
                           std::size_t vibrationCount);
void RevealHiddenTuningRows(forms::Form& window);

// The key chord Ctrl+Win+K that reveals the hidden rows.
bool IsRevealChord(int keyCode, int shift);

}  // namespace twr::tuning
