// The fully closed loop window of the re variant `closedre_frm` (Diagnosis > Fully closed loop
// (re)): twelve parameters read from the amplifier, range-checked and written back with
// read-back, the scale and option names of the selection word, up to six status and diagnosis
// values polled every 100 ms (two can be cleared) and the lamp pair of the load-side encoder's
// flag. Which parameters and items these are comes from the data folder's re lists
// (tuning/closed_loop_files.h); the last two parameters of the list belong to the extra
// settings dialog.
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
class Frame;
class Label;
class LineShape;
class ShapeControl;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::tuning {

// Brings a modeless dialog a window opened to the front, after the click that opened it.
void BringToFront(forms::Form& dialog);

class closedre_frm final : public forms::Form {
public:
    closedre_frm();
    ~closedre_frm() override;

    std::array<std::unique_ptr<forms::TextBox>, 14> Text1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command1;  // clear items 0 and 2
    std::unique_ptr<forms::CommandButton> Command2;                 // the selection dialog
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command3;  // start, stop
    std::array<std::unique_ptr<forms::CommandButton>, 3> Command4;  // read all, write all, close
    std::unique_ptr<forms::CommandButton> Command5;                 // the extra settings dialog
    std::unique_ptr<forms::CommandButton> Command6;                 // the polarity: the selection dialog
    std::unique_ptr<forms::Timer> Timer1;                           // the graph window slows it while it records
    std::unique_ptr<forms::Frame> Frame2;                           // the diagnosis items
    std::array<std::unique_ptr<forms::Label>, 6> Label2, Label3, Label4;
    std::array<std::unique_ptr<forms::Label>, 1> Label8, Label11;
    std::array<std::unique_ptr<forms::Label>, 2> Label13, Label14, Label15;
    std::array<std::unique_ptr<forms::Label>, 5> Label6;
    std::array<std::unique_ptr<forms::Label>, 4> Label1;
    std::array<std::unique_ptr<forms::Label>, 3> Label5, Label12;
    std::unique_ptr<forms::Label> Label10, Label7, Label9;
    std::unique_ptr<forms::ShapeControl> Shape1;
    std::unique_ptr<forms::LineShape> Line2, Line3, Line5;

    std::vector<ClosedLoopParamRecord> Params;  // the whole re list: N parameters, then the extra two
    std::size_t ParamCount = 0;                 // N
    std::vector<std::array<std::string, 2>> Symbols;
    std::vector<ClosedLoopMonitorRecord> Items;
    std::vector<ClosedLoopChoice> Scales;
    LONG MonitorSize = 0;
    bool LoadFailed = false;
    bool Activated = false;
    bool Closing = false;
    std::vector<std::string> texts;

    void Command1_Click(int index);
    void Command2_Click();
    void Command3_Click(int index);
    void Command4_Click(int index);
    void Command5_Click();
    void Command6_Click();
    void Timer1_Timer();
    void Text1_Validate(int index, bool& cancel);

    void Allpararead();
    void Allparawrite2();
    void getmoni();
    void MoniClear(int labelIndex, int itemIndex);
    // 0 accepted, -1 refused ("9300" first when message is -1). The selection dialog uses it too.
    std::int16_t ChkParaRange(std::int16_t entry, std::string& value, std::int16_t message);
    void DspDmyCls();
    void Set1Kaiten(int scaleEntry);
    void DspLIT1();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    bool counted_ = false;
    bool inStep_ = false;
    std::string ParamName(const ClosedLoopParamRecord& p) const;
    static bool Checked(LONG code);
    void LoseLink();
    void ShowValue(std::size_t entry, const std::string& value);
    void ShowUnreadable(std::size_t entry);
    void SetSelectionButtons(bool enabled);
    void ShowScale();
    void StopPolling();
    void StartPolling();
    void ShowDialog(const char* name, int modal);
};

}  // namespace twr::tuning
