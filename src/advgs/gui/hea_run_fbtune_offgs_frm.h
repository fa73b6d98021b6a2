// The load-inertia-ratio dialog ("HeaRunFBtuneAndOffGs_frm", modal): the ratio estimated from the
// machine characteristic or one typed by hand, beside the amplifier's own live estimate polled on
// a timer. OK hands the confirmed record back in HeaEditData; in the automatic run it then runs
// the F/B tuning and the off-line search with their phase captions and progress. The wizard's
// AutoTuneCancelFlg is set from the dialog's load until OK succeeds. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "platform/forms/form.h"

namespace twr::forms {
class CommandButton;
class Frame;
class Label;
class OptionButton;
class ProgressBar;
class TextBox;
class Timer;
}  // namespace twr::forms

namespace twr::advgs {

class HeaRunFBtuneAndOffGs_frm final : public forms::Form {
public:
    HeaRunFBtuneAndOffGs_frm();
    ~HeaRunFBtuneAndOffGs_frm() override;

    std::unique_ptr<forms::TextBox> TextMaChineAGD2, TextGD2, TextMonitorGD2;
    std::array<std::unique_ptr<forms::OptionButton>, 2> OptionGD2Setting;
    std::unique_ptr<forms::Frame> Frame1;
    std::unique_ptr<forms::Timer> Timer1;
    std::array<std::unique_ptr<forms::Label>, 5> Label1;
    std::unique_ptr<forms::ProgressBar> ProgressBar;
    std::array<std::unique_ptr<forms::CommandButton>, 2> Command;

    // The record the dialog works on (a copy of HeaEditData).
    HeaData Record;

    void Command_Click(int index);
    void OptionGD2Setting_Click(int index);
    void TextGD2_GotFocus();
    void TextGD2_KeyDown(int& keyCode, int shift);
    void TextGD2_LostFocus();
    void TextGD2_Validate(bool& cancel);
    void Timer1_Timer();
    // A progress step of the automatic run's off-line search.
    void UpdateProgBar(std::int32_t gsIndex, std::int32_t gsCount, std::int16_t cellIndex, std::int16_t cellCount,
                       std::int16_t positionIndex, std::int16_t commandIndex);
    // The phase caption of the automatic run.
    void ShowPhase(const std::string& caption);

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;

private:
    void RunConfirmed();
    bool TakeTypedRatio();
    std::vector<std::string> texts_;
    bool running_ = false;
};

}  // namespace twr::advgs
