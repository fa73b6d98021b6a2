// The load-inertia window `inertia_frm`: the load-to-motor inertia ratio and the related values
// the amplifier estimates (diagnosis items 12 and 14 to 17), read every 50 ms and shown exactly
// as the amplifier returns them. Row 1 has no item and is never written. Follows the monitoring
// windows' pattern (monitor_window.h); the graph window slows its Timer1 while it records.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "monitor/gui/monitor_window.h"

namespace twr::forms {
class CommandButton;
class Label;
}  // namespace twr::forms

namespace twr::monitor {

class inertia_frm final : public MonitorWindow {
public:
    static constexpr int kRows = 5;

    inertia_frm();
    ~inertia_frm() override;

    std::array<std::unique_ptr<forms::Label>, 3> Label1;      // headings
    std::array<std::unique_ptr<forms::Label>, kRows> Label3;  // row captions
    std::array<std::unique_ptr<forms::Label>, kRows> Label5;  // row values
    std::array<std::unique_ptr<forms::Label>, kRows> Label4;  // row units
    std::unique_ptr<forms::Label> Label2;                     // the total inertia
    std::unique_ptr<forms::Label> Label6;                     // its caption
    std::unique_ptr<forms::CommandButton> Command1;           // Close

    // "0" after a complete pass over the items (or a pass the closing window stopped); an empty
    // text after a failed read (the result checker has shown it) or a trapped error.
    std::string Dataget();
    void DspDmyInrt();
    void Timer1_Timer();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    std::string totalCaption_;                  // text 5
    std::array<std::string, kRows> unitTexts_;  // texts 11 to 15
};

}  // namespace twr::monitor
