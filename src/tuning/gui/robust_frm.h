// The robust disturbance compensation's tuning window and its start page. The tuning window
// reads the amplifier's gains once, at its first activation, computes kvg, WL and the filter
// constants in one of three modes, verifies the amplifier's compensation parameters against the
// result or reads them back, and opens the parameter, on/off and Bode graph windows by name. Its
// display state outlives it in RobustSavedState. GUI thread only.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/robust_compensation.h"

namespace twr::forms {
class CommandButton;
class Label;
class OptionButton;
class PictureBox;
class TextBox;
class UpDown;
}  // namespace twr::forms

namespace twr::tuning {

// The colours of the on/off buttons: the state in force light cyan, the other light grey.
inline constexpr forms::VbColor kRobustStateColor = forms::RGB(192, 255, 255);
inline constexpr forms::VbColor kRobustOtherColor = forms::RGB(192, 192, 192);

class robust_frm final : public forms::Form, private RobustComputationView {
public:
    robust_frm();
    ~robust_frm() override;

    std::array<std::unique_ptr<forms::OptionButton>, 3> Option1;    // mode 0, 1, 2
    std::unique_ptr<forms::CommandButton> Command1;                 // choose the analyzer file
    std::unique_ptr<forms::Label> Label6;                           // the file's path
    std::unique_ptr<forms::Label> Label5;                           // RD_kr
    std::array<std::unique_ptr<forms::TextBox>, 3> Text1;           // 1 kvg, 2 WL (0 unused)
    std::array<std::unique_ptr<forms::UpDown>, 3> UpDown1;          // RD_kr, kvg, WL
    std::array<std::unique_ptr<forms::Label>, 2> Label4;            // VG2, compensated VG2
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command2;  // off, on
    // write list, verify, close, list, read
    std::array<std::unique_ptr<forms::CommandButton>, 5> Command3;
    std::array<std::unique_ptr<forms::Label>, 2> Label1;
    std::array<std::unique_ptr<forms::Label>, 3> Label2;
    std::array<std::unique_ptr<forms::Label>, 4> Label3;
    std::vector<std::string> texts;  // block "CC01"

    void Option1_Click(int index);
    void Command1_Click();
    void Command2_Click(int index);
    void Command3_Click(int index);
    void Text1_Validate(int index, bool& cancel);
    void UpDown1_Step(int index, int direction);
    void UpDown1_Change(int index);
    // The on/off buttons coloured for the state the compensation is in (RobustStateOn).
    void ShowSwitchState();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    // RobustComputationView
    bool GainsRead() const override { return gainsRead_; }
    std::string KvgText() const override;
    void SetKvgText(const std::string& text) override;
    std::string WlText() const override;
    void SetWlText(const std::string& text) override;
    std::string RdKrText() const override;
    std::string FilePath() const override;
    void SetVg2Caption(const std::string& text) override;
    void SetCompensatedVg2Caption(const std::string& text) override;
    void EnableResultButtons() override;

    int SelectedMode() const;
    void Compute(int mode) { robust_call(mode, *this); }
    bool FirstActivation();
    void EnableModeInputs(int mode);
    void OfflineDisplay();
    // The file checks of mode 0: a path is shown and can be read ("9731", "9732").
    bool FileChecks();
    // The amplifier's PE27 to PE33; false after a failure (reported).
    bool ReadCompensationWords(std::vector<std::string>& words);
    void Verify();
    void ReadBack();
    void OpenList(bool forWriting);
    // Opens a dependent window by name; "9900" with the name when this build has none.
    static void OpenDependent(const char* name);

    bool activated_ = false;
    bool keepOpen_ = true;
    bool gainsRead_ = false;
    bool validationFailed_ = false;
    int previousMode_ = 2;
    bool restoring_ = false;
};

// The start page: a picture and the explanation, Next to the tuning window.
class robustwiz_frm final : public forms::Form {
public:
    robustwiz_frm();
    ~robustwiz_frm() override;

    std::unique_ptr<forms::PictureBox> Picture2;
    std::array<std::unique_ptr<forms::Label>, 19> Label1;
    std::unique_ptr<forms::CommandButton> Command1;  // Next
    std::vector<std::string> texts;                  // block "CF01"
    bool LoadFailed = false;

    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
};

}  // namespace twr::tuning
