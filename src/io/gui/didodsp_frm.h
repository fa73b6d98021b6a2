// The option-card I/O display `didodsp_frm`: the plain live display of the extension I/O unit's
// signals for a special-specification data set: a bordered cell per input and output signal
// with the name the amplifier gives it, coloured by its state, and the option card type read from
// the amplifier. Polls every 200 ms through Timer1 while online; offline it shows the names once.
// The routines are Qt-free (io/unit_display.h); this window holds the cells and runs them.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/unit_display.h"
#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::io {

inline constexpr const char* kOptionCardDisplayWindow = "didodsp_frm";

class didodsp_frm final : public monitor::MonitorWindow, private OptionCardView {
public:
    didodsp_frm();
    ~didodsp_frm() override;

    // A label of one of the window's label arrays (nullptr when there is none at that index).
    forms::Label* Lbl(const std::string& array, int index) const;

    std::unique_ptr<forms::CommandButton> Command1;  // close
    OptionCardBoard board;
    bool LoadFailed = false;
    int ActState = 0;

    void Timer1_Timer();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    // OptionCardView
    bool HasLabel(const std::string& array, int index) const override;
    std::string LabelCaption(const std::string& array, int index) const override;
    void SetLabelCaption(const std::string& array, int index, const std::string& caption) override;
    void SetLabelColour(const std::string& array, int index, std::int32_t colour) override;
    void SetCellBorder(const std::string& array, int index, bool border) override;
    void Yield() override;

    void AddLabels(const std::string& name, int count);
    bool FirstActivationWork();

    std::map<std::string, std::vector<std::unique_ptr<forms::Label>>> labels_;
};

}  // namespace twr::io
