/*
 * Polls the amplifier for its present alarm and shows the answer until the window closes or the
 * link fails. Form_Load fills the captions, the first activation starts the timer when online, and
 * a tick runs AlarmShow, which gets its data from AlarmGet. These helpers report through a text:
 * "0" to go on, empty to stop. Close sets CloseRequested, which turns their answer empty, so a
 * device call that returns late writes nothing into the labels.
 */
#include "monitor/gui/alarm_frm.h"

#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "monitor/monitor_display.h"
#include "platform/forms/controls.h"
#include "platform/forms/multiline_text_box.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

alarm_frm::alarm_frm() : MonitorWindow("alarm_frm", "1001", 8, -1) {
    using namespace forms;
    Frame1 = std::make_unique<Frame>(*this, "Frame1");
    Frame1->Move(120, 60, 6600, 2900);
    QWidget* inside = Frame1->Container();
    const int captionTops[3] = {300, 660, 1020};
    for (int k = 0; k < 3; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k, inside);
        Label1[k]->Move(150, captionTops[k], 1500, 255);
    }
    Label2[0] = std::make_unique<Label>(*this, "Label2", 0, inside);
    Label2[0]->Move(1750, 300, 4700, 255);
    Label2[1] = std::make_unique<Label>(*this, "Label2", 1, inside);
    Label2[1]->Move(1750, 660, 4700, 255);
    Text11 = std::make_unique<MultiLineTextBox>(*this, "Text11", -1, inside);
    Text11->Move(1750, 1020, 4700, 1700);
    Text11->SetLocked(true);
    // The fourth caption stands on the form below the frame, yet it belongs to the same array, so
    // Form_Load's loop over four captions reaches it too.
    Label1[3] = std::make_unique<Label>(*this, "Label1", 3);
    Label1[3]->Move(270, 3080, 1500, 255);
    Label5 = std::make_unique<Label>(*this, "Label5");
    Label5->Move(1870, 3080, 3000, 255);
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(k == 0 ? 4200 : 5620, 3480, 1100, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 7000, 4500);
}

alarm_frm::~alarm_frm() = default;

void alarm_frm::Form_Load() {
    try {
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        Frame1->SetCaption(texts[2]);
        // Captions 0 to 3 take texts 3 to 6; k = 3, the line below the frame, takes text 6.
        for (int k = 0; k < 4; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(k + 3)]);
        Command1[0]->SetCaption(texts[7]);
        NoAlarmText = texts[8];
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
    } catch (const vb::VbError& e) {
        Trap(e);
        forms::SetMousePointer(forms::vbDefault);
        UnloadRequested = true;
    }
}

void alarm_frm::Form_Activate() {
    try {
        if (!FirstActivation()) return;
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            Command1[0]->SetEnabled(false);
        } else {
            Command1[0]->SetEnabled(true);
            StartTimer(50);
        }
        // Set offline too, where no timer was started, so that the offline message belongs to the
        // first activation only.
        Activated = true;
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

std::string alarm_frm::AlarmGet(std::string& number, std::string& name, std::string& message) {
    const LONG r = comm::device::Alarm_GetAlarm(comm::CurrentComm.Get(), 0, number, name, message);
    // -1 is an answer and not a failure: it bypasses Checked and still ends in "0", with the
    // stored time emptied so that the tick blanks Label5.
    if (r == -1) {
        app::AlarmTime.clear();  // the amplifier reports no alarm
    } else if (!Checked(r)) {
        return "";
    }
    return CloseRequested ? "" : "0";
}

std::string alarm_frm::AlarmShow() {
    try {
        std::string number, name, message;
        if (AlarmGet(number, name, message).empty()) return "";
        if (!IsNoAlarm(number)) {
            Label2[0]->SetCaption(AlarmCaption(number));
            Label2[1]->SetCaption(name);
            Text11->SetText(AlarmMessageLines(message));
        } else {
            Label2[0]->SetCaption(NoAlarmText);
            Label2[1]->SetCaption("");
            Text11->SetText("");
            Label5->SetCaption("");
        }
        return "0";
    } catch (const vb::VbError& e) {
        Trap(e);
        return "";
    }
}

std::string alarm_frm::Alarmrst() {
    const LONG r = comm::device::Alarm_ClearAlarm(comm::CurrentComm.Get());
    if (!Checked(r)) return "";
    return CloseRequested ? "" : "0";
}

void alarm_frm::Timer1_Timer() {
    try {
        if (!TickMayRun()) return;
        const std::string shown = AlarmShow();
        if (shown.empty()) {
            LoseLink();
            return;
        }
        // Written after AlarmShow, because AlarmGet may have emptied the time during this same
        // tick.
        if (!CloseRequested) Label5->SetCaption(app::AlarmTime);
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void alarm_frm::Command1_Click(int index) {
    try {
        if (index == 0) {
            // 1 is the OK answer; with any other the alarm is left as it is.
            if (app::ShowMessage("0038", "", app::kStyleOkCancelExclamation, 0) != 1) return;
            // After a successful reset nothing is redrawn here; the next tick reads and shows the
            // new state. A failed reset ends the window, with the timer stopped before the unload.
            if (Alarmrst().empty()) {
                StopTimer();
                Unload();
            }
            return;
        }
        CloseRequested = true;
        StopTimer();
        Unload();
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void alarm_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
