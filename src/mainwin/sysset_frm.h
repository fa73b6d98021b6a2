// The system settings dialog sysset_frm: the user chooses the amplifier model and class, the
// connection (serial port and baud rate, or USB), the station, whether to start online, the
// extension unit, the range flag and, for one model family, an axis. OK saves the choices and
// restarts the program on them; Cancel changes nothing. In a host start it shows the route to the
// host's motion controller and the board and station choices instead.
//
// The dialog works on its own copies of the saved settings and the axis selection; they reach
// the program's values only through OK (and the start-up run it makes).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::mainwin {

class sysset_frm final : public forms::Form {
public:
    sysset_frm();
    ~sysset_frm() override;

    // One row of the model list: kind code and sub-kind as decimal texts, the name (at most 24
    // characters; the list shows it padded with blanks to 24).
    struct KindRowText {
        std::string Code;
        std::string SubKind;
        std::string Name;
    };

    // Event handlers.
    void Combo1_Click(int index);
    void Combo1_Change(int index);
    void Check2_Click();
    void Option2_Click(int index);
    void Option3_Click(int index);
    void Command1_Click(int index);
    // Fills the baud-rate list; mode 0 chooses the dialog's baud index, 1 the code-0 row (USB),
    // 2 the code-1 row.
    void SetBltName(int mode);
    // Enables (state not 0, first class chosen) or disables the class list.
    void siriesH(int state);
    // The host-start lists: in host-start mode 1 the host project's stations; in mode 2 the
    // board units and heads that answer a probe and the stations behind the chosen ones.
    void SetMTPBCmb();
    // Probes units 0 to 3 and heads 1 to 4 of the board; grid[u][h - 1] is true when that unit
    // and head answered. False (nothing probed, or a run-time error) leaves the grid as it is.
    bool ChkPBUnit(std::array<std::array<bool, 4>, 4>& grid);
    // OK in host-start mode 2: the chosen board unit and head become the program's.
    void SetPBDt();
    // A board unit (0) or head (1) was chosen: probes and fills again (host-start mode 2).
    void Combo2_Change(int index);
    // A host route (3) was chosen: the route text and code (host-start mode 1).
    void Combo2_Click(int index);

    // Controls.
    forms::ComboBox& Combo1(int index) { return *combo1_.at(static_cast<std::size_t>(index)); }
    forms::Label& Label1(int index) { return *label1_.at(static_cast<std::size_t>(index)); }
    forms::ComboBox& Combo2(int index) { return *combo2_.at(static_cast<std::size_t>(index)); }
    forms::Label& Label3(int index) { return *label3_.at(static_cast<std::size_t>(index)); }
    forms::OptionButton& Option2(int index) { return *option2_.at(static_cast<std::size_t>(index)); }
    forms::OptionButton& Option3(int index) { return *option3_.at(static_cast<std::size_t>(index)); }
    forms::CommandButton& Command1(int index) { return *command1_.at(static_cast<std::size_t>(index)); }
    forms::Frame Frame4;
    forms::Frame Frame1;
    forms::Frame Frame2;
    forms::Frame Frame3;
    forms::Frame Frame5;
    forms::Frame Frame6;
    forms::CheckBox Check1;
    forms::CheckBox Check2;
    forms::Label Label2;
    forms::ComboBox Combo3;

    // The dialog's members: they keep their values while the program runs.
    std::vector<KindRowText> KindRows;
    std::vector<std::string> KindSpecialNo;
    std::vector<std::string> PortNames;
    std::vector<std::string> ConnCodes;
    std::vector<std::string> ConnNames;
    std::vector<std::string> StationLabels;
    std::int16_t CurKindsSub = 0;
    std::int16_t CurBuffer = 0;
    std::int16_t CurKind = 0;
    std::int16_t CurPortIndex = 0;
    bool WasOnline = false;
    bool ParityFlagShown = false;
    bool ShowModel22 = false;
    bool ShowModel24 = false;
    bool ShowModel20Sub1 = false;
    bool ShowModel20Sub2 = false;
    bool ShowModel23Sub3 = false;
    std::string BoardUnitText;
    std::string BoardHeadText;
    bool LoadFailed = false;
    bool HeightAdjusted = false;

    // The dialog's copies of the saved settings (read at load, applied by OK).
    struct Choices {
        std::int16_t baudIndex = 0;
        std::int16_t station = 0;
        std::int16_t specialFlag = 0;
        std::int16_t extUnit = 0;
        std::int16_t rangeFlag = 0;
        std::int16_t axisSelectOn = 0;
        std::int16_t axisSelectIndex = 0;
        std::int16_t bufferFlag = 0;
        std::string bufferSuffix;
    };
    const Choices& DialogChoices() const { return choices_; }

    // The model list's text of a row name: padded with blanks to 24 characters.
    static std::string ListName(const std::string& name);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void RunLoad();
    void FillKindRows(std::int16_t savedKind, std::int16_t savedSub, int& selectedRow);
    // The first KindRows row whose name equals the model list's text; -1 when none.
    int ChosenKindRow() const;
    void ModelChosen();
    void ConnectionChosen();
    void ClassChosen();
    void AxisSelectionOff();
    void FillClassList(int kind, int subKind);
    void Ok();
    void OkHostStarted();
    void RestartProgram();
    // Setting a list row, an option or a check value in code runs that control's click handling
    // now; a run-time error inside it comes back to the code that set it.
    void Select(forms::ComboBox& list, int row);
    void SetOption(forms::OptionButton& option);
    void SetCheck(forms::CheckBox& box, int value);
    // Runs a click handler; its run-time error goes back to the code that set the control, or
    // is shown ("0039") when the user made the choice.
    void Raised(const std::function<void()>& handler);
    void RethrowPending();
    bool IsUsbText(const std::string& text) const;

    std::array<std::unique_ptr<forms::Label>, 9> label1_;
    std::array<std::unique_ptr<forms::ComboBox>, 9> combo1_;
    std::array<std::unique_ptr<forms::Label>, 5> label3_;
    std::array<std::unique_ptr<forms::ComboBox>, 4> combo2_;
    std::array<std::unique_ptr<forms::OptionButton>, 2> option2_;
    std::array<std::unique_ptr<forms::OptionButton>, 2> option3_;
    std::array<std::unique_ptr<forms::CommandButton>, 3> command1_;
    std::vector<std::string> texts_;
    Choices choices_;
    // A list handler that is running: its own refill of its list does not run it again.
    std::array<bool, 9> combo1Running_{};
    int codeDepth_ = 0;
    // The host-start lists being filled: their own selections do not probe again.
    bool fillingBoardLists_ = false;
    int pendingError_ = 0;
    std::string pendingDescription_;
};

// Registers "sysset_frm" with the window factory.
void RegisterSystemSettingsWindow();

}  // namespace twr::mainwin
