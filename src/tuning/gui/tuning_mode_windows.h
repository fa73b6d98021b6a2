// The two tuning windows the Parameters menu's tuning item opens by the amplifier's tuning mode:
// `TunMnul_frm`, the manual tuning window (GD2, PG1, PG2, VG2 and VIC set by hand), and
// `TunAuto_frm`, the auto tuning window (the two automatic modes, the response level, the load
// inertia ratio). Both read, write (through the write window, or at once in continuous-write
// mode) and verify the tuning values through the tuning routines, and open the tuning
// sub-windows. Each is the tuning host while it is loaded.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "tuning/window_host.h"

namespace twr::forms {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class PictureBox;
class TextBox;
class Timer;
class UpDown;
}  // namespace twr::forms

namespace twr::tuning {

class TunMnul_frm final : public forms::Form, public TuningWindowHost {
public:
    TunMnul_frm();
    ~TunMnul_frm() override;

    std::unique_ptr<forms::Frame> Frame2;
    std::array<std::unique_ptr<forms::Label>, 5> Label1, Label3, Label4;
    std::array<std::unique_ptr<forms::TextBox>, 5> Text8;  // GD2, PG1, PG2, VG2, VIC
    std::array<std::unique_ptr<forms::UpDown>, 4> UpDown1;
    std::unique_ptr<forms::CheckBox> Check1, Check2;
    std::unique_ptr<forms::PictureBox> Picture2, Picture10;
    std::unique_ptr<forms::Label> Label16;
    std::unique_ptr<forms::CommandButton> Command1, Command8, Command9, Command10, Command11, Command17, Command18,
        Command7, Command2, Command14, Command5, Command15;
    std::unique_ptr<forms::Timer> TmrMoniVrfFlt;
    std::vector<std::string> texts;  // block "6701"

    bool LoadFailed = false, Activated = false, Closing = false;
    std::string VicDecimals = "0";
    float VicLast = 0;

    bool ChkLine();
    void DspDmyTunMnul();
    void GainMark();
    void Command1_Click();
    void Command9_Click();
    void Text8_Validate(int index, bool& cancel);
    void UpDown1_Change(int index);
    void UpDn(int index);
    void TmrMoniVrfFlt_Timer();

    // TuningWindowHost
    std::string Name() const override { return Form::Name(); }
    void SetContinuousWritePicture(const std::string& path) override;
    void SetWriteButtonEnabled(bool enabled) override;
    void SetContinuousWriteButtonColor(std::int32_t color) override;
    void ShowOfflineDisplay() override { DspDmyTunMnul(); }
    std::int16_t GainSwitchingCheck() const override;
    void SetMonitorTimer(bool enabled, int intervalMs) override;
    int WindowHeight() const override { return Height(); }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    void dspmode();
    void UpDnInit();
    void StepVic();
    bool syncing_ = false;  // a spinner follows its box: no step
};

class TunAuto_frm final : public forms::Form, public TuningWindowHost {
public:
    TunAuto_frm();
    ~TunAuto_frm() override;

    std::unique_ptr<forms::Frame> Frame2;
    std::unique_ptr<forms::Label> Label9, Label12, Label11, Label14, Label13, Label16, Label10, Label18, Label3, Label4,
        lblNH1, lblHz, lblNhDsp, lblNHQ1, lbldB, lblNhqDsp, lblFltmnul;
    std::unique_ptr<forms::TextBox> Text8;
    std::unique_ptr<forms::PictureBox> Picture8, Picture10;
    std::unique_ptr<forms::CommandButton> Command16, Command12, Command13, Command3, Command4, Command6, Command1,
        Command8, Command9, Command10, Command11, Command17, Command18, Command7, Command14, Command5, Command15,
        Command19;
    std::unique_ptr<forms::CheckBox> chkAutoFlt, Check2;
    std::unique_ptr<forms::Timer> Timer1, Timer2, Timer3, TmrMoniVrfFlt;
    std::vector<std::string> texts;  // block "6801"

    bool LoadFailed = false, Activated = false, Closing = false, AutoFilterArmed = false, AutoFilterStarted = false;

    bool ChkLine();
    void DspDmyTunAt();
    void dspmode();
    void Command1_Click();
    void Command8_Click();
    void Command9_Click();
    void Command16_Click();
    void Text8_Validate(bool& cancel);
    void Command3_Click();
    void Command4_Click();
    void Command19_Click();
    void chkAutoFlt_Click();
    // One response step: direction 1 up, any other down. false after a failure (the caller shows
    // the offline display).
    bool TunRealUpDn(std::int16_t direction);
    void Timer1_Timer();  // the load-inertia refresh
    void Timer2_Timer();  // the watch of an adaptive filter tuning this window started
    void Timer3_Timer();  // the filter state display and the armed filter start
    void TmrMoniVrfFlt_Timer();

    // TuningWindowHost
    std::string Name() const override { return Form::Name(); }
    void SetContinuousWritePicture(const std::string& path) override;
    void SetWriteButtonEnabled(bool enabled) override;
    void SetContinuousWriteButtonColor(std::int32_t color) override;
    void ShowOfflineDisplay() override { DspDmyTunAt(); }
    void RedrawModeDisplay() override { dspmode(); }
    void SetMonitorTimer(bool enabled, int intervalMs) override;
    int WindowHeight() const override { return Height(); }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    // The level picture of the level; a picture that cannot be loaded is reported ("0039").
    void ShowLevelPicture(std::int16_t level);
    void StartFilterWatch();
    void StopTimer(forms::Timer& timer);
};

// The key chord Ctrl+Win+K (other modifiers allowed) that reveals the hidden controls.
bool IsTuningRevealChord(int keyCode, int shift);

}  // namespace twr::tuning
