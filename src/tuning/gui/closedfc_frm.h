// The fully closed loop window `closedfc_frm` (Diagnosis > Fully closed loop): the function's
// twelve parameters read from the amplifier, range-checked and written back with read-back, its
// status and diagnosis values polled every 100 ms (four of them can be cleared), and the lamps of
// the loop's diagnosis flags on a block diagram. Which parameters and items these are comes from
// the data folder's fc lists (tuning/closed_loop_files.h).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/wintypes.h"
#include "tuning/closed_loop_files.h"

namespace twr::forms {
class CommandButton;
class Label;
class LineShape;
class ShapeControl;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::tuning {

class closedfc_frm final : public forms::Form {
public:
    closedfc_frm();
    ~closedfc_frm() override;

    std::array<std::unique_ptr<forms::TextBox>, 13> Text1;
    std::array<std::unique_ptr<forms::CommandButton>, 4> Command1;
    std::unique_ptr<forms::CommandButton> Command2;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3;
    std::unique_ptr<forms::CommandButton> Command4;  // Command4(2), the Close button
    std::unique_ptr<forms::CommandButton> Command5;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command6;
    std::unique_ptr<forms::Timer> Timer1;  // the graph window slows it while it records
    std::array<std::unique_ptr<forms::Label>, 9> Label2, Label3, Label4;
    std::array<std::unique_ptr<forms::Label>, 5> Label8;  // 0 the polling lamp, 1-4 the diagnosis lamps
    std::array<std::unique_ptr<forms::Label>, 2> Label12;
    std::unique_ptr<forms::Label> Label13;
    std::array<std::unique_ptr<forms::Label>, 9> Label6;
    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::array<std::unique_ptr<forms::Label>, 4> Label5;
    std::unique_ptr<forms::Label> Label7;
    std::array<std::unique_ptr<forms::Label>, 3> Label9, Label10;
    std::unique_ptr<forms::Label> Label11;
    std::unique_ptr<forms::ShapeControl> Shape1;
    std::unique_ptr<forms::LineShape> Line2, Line3, Line5;
    std::unique_ptr<forms::LineShape> Line25, Line32, Line33, Line26, Line34, Line35;

    std::vector<ClosedLoopParamRecord> Params;
    std::vector<ClosedLoopMonitorRecord> Items;
    std::vector<std::array<std::string, 2>> Symbols;  // the number symbol and the abbreviation
    std::array<std::int16_t, 4> ButtonItems{0, 3, 4, 8};
    LONG MonitorSize = 0;
    bool LoadFailed = false;
    bool Activated = false;
    bool Closing = false;
    std::vector<std::string> texts;

    void Command1_Click(int index);
    void Command2_Click();
    void Command3_Click(int index);
    void Command4_Click();
    void Command5_Click();
    void Command6_Click(int index);
    void Timer1_Timer();
    void Text1_Validate(int index, bool& cancel);

    void Allpararead();
    void Allparawrite2();
    void MoniRead();
    void MoniClear(int labelIndex, int itemIndex);
    // 0 accepted, -1 refused ("9300" first when message is -1). The selection dialog uses it too.
    std::int16_t ChkParaRange(std::int16_t entry, std::string& value, std::int16_t message);
    void DspDmyCls();
    void DspFCT1();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    bool counted_ = false;  // added itself to the host's count of editing windows
    bool inStep_ = false;   // a polling step or the first activation runs (a tick never nests)
    static bool Checked(LONG code);
    void LoseLink();
    void ShowValue(std::size_t entry, const std::string& value);
    void ShowUnreadable(std::size_t entry);
    void StopPolling();
    void StartPolling();
};

}  // namespace twr::tuning
