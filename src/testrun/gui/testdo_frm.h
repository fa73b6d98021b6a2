// The forced-output window: the amplifier in test mode 4 lets the engineer switch its digital
// outputs, and those of a selected extension I/O unit, on and off by hand; a 10 ms refresh shows
// each output's state by the colour of its row. Closing it normally switches the own outputs off
// and takes the amplifier out of the test mode.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/wintypes.h"

namespace twr::forms {
class ComboBox;
class CommandButton;
class Label;
class OptionButton;
class ShapeControl;
class Timer;
}  // namespace twr::forms

namespace twr::testrun {

class TestDo_frm final : public forms::Form {
public:
    static constexpr int kRows = 30;
    static constexpr std::int16_t kOwnRows = 10;  // rows 0-9 the own outputs, 10-29 the unit's

    TestDo_frm();
    ~TestDo_frm() override;

    std::array<std::unique_ptr<forms::OptionButton>, kRows> Option1;
    std::array<std::unique_ptr<forms::ShapeControl>, kRows> Shape1;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // on, off
    std::unique_ptr<forms::CommandButton> Command1;                 // close
    std::array<std::unique_ptr<forms::Label>, 2> Label3;            // texts beside the switch buttons
    std::array<std::unique_ptr<forms::Label>, 2> Label1;            // legend: on, off
    std::array<std::unique_ptr<forms::Label>, 2> Label5;            // unit title, card name
    std::unique_ptr<forms::Label> Label4;
    std::unique_ptr<forms::ComboBox> Combo1;
    std::unique_ptr<forms::Timer> Timer1;

    // The window state (put back when it loads).
    std::int16_t Activated = 0, Entered = 0, Closing = 0, FailureClose = 0;
    std::int16_t SelectedOutput = 0, OutputCount = 0, ExtOutputCount = 0, ExtOutputBase = kOwnRows;
    std::int16_t CardMatches = -1;
    LONG ToleratedCode = 0;
    std::vector<std::string> FormTexts;        // "2601" from 1
    std::array<std::string, 2> BoardCommands;  // block "26": the board's test-state read, its arming write

    void Timer1_Timer();
    // One refresh of the rows' colours; false when the window must end.
    bool DooutProc();
    void Command2_Click(int index);
    // Switches the own outputs off and leaves the test mode.
    void Testrst();
    void DspDmyDoOut();
    // Lists the extension unit's outputs; false after a failure.
    bool UnitSizeInfo(LONG extUnit);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

private:
    void Activation();
    // A failing result of a tolerant call is reported; true when the window may go on.
    bool Tolerated(LONG ret);
    void FailClose();
    // The rows the listing and the refresh use of the own outputs.
    int OwnRows() const;
    bool loadFailed_ = false;
    bool ticking_ = false;
};

}  // namespace twr::testrun
