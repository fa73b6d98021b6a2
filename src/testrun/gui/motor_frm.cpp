#include "testrun/gui/motor_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

namespace {

IDispTsSvCommunication* MotorComm() { return comm::CurrentComm.Get(); }
LONG MotorCode(LONG ret) { return ret == -1 ? 0 : ret; }

}  // namespace

motor_frm::motor_frm() : Form("motor_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 2; ++i) {
        auto& label = Label1[static_cast<std::size_t>(i)];
        label = std::make_unique<forms::Label>(*this, "Label1", i);
        label->Move(240, 240 + i * 600, 5520, 495);
        label->SetWordWrap(true);
    }
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Label2->Move(240, 1500, 5520, 255);
    Label2->SetFontBold(true);
    Label3 = std::make_unique<forms::Label>(*this, "Label3");
    Label3->Move(240, 1860, 5520, 255);
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(2520, 2340, 1560, 375);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(4200, 2340, 1560, 375);
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Move(0, 0, 6240, 3360);
    Command2->Click = [this] { Command2_Click(); };
    Command1->Click = [this] { Unload(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
}

motor_frm::~motor_frm() = default;

void motor_frm::Fail() {
    CloseRequested = true;
    if (IsLoaded() && !IsUnloading()) Unload();
}

void motor_frm::Form_Load() {
    try {
        CloseRequested = TestEntered = Unloading = false;
        app::CommLost = false;
        app::ApplyFormLook(*this, 0);
        FormTexts.assign(8, std::string());
        if (app::LoadFormTexts(FormTexts, "2501") != -1 || FormTexts[1].empty()) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        Label1[0]->SetCaption(FormTexts[2]);
        Label1[1]->SetCaption(FormTexts[3]);
        Command2->SetCaption(FormTexts[4]);
        NoticeText = FormTexts[5];
        Command1->SetCaption(app::CommonButtonTexts[3]);
        if (app::AmplifierType == 20 && app::AmplifierSubKind == 1) Label3->SetCaption(FormTexts[6]);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        CloseRequested = true;
    }
}

void motor_frm::Form_Activate() {
    if (CloseRequested) {
        Unload();
        return;
    }
    if (TestEntered) return;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        DspDmyMotor();
        TestEntered = true;
        return;
    }
    std::int16_t match = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(match, typeText) == 0) {
        Unload();
        return;
    }
    if (match != -1) {
        app::ShowMessage("9738", "", app::kStyleExclamation, 0);
        Unload();
        return;
    }
    Timer1->SetInterval(50);
    Timer1->SetEnabled(true);
    TestEntered = true;
}

void motor_frm::Command2_Click() {
    try {
        LONG mode = 0;
        if (const LONG code = MotorCode(comm::device::TestRun_GetCurrentMode(MotorComm(), mode)); code != 0) {
            if (comm::CheckComResult(code) == 0) {
                Fail();
                return;
            }
        }
        if (mode != 0) {
            app::ShowReasonMessage(mode);
            Fail();
            return;
        }
        if (Unloading) return;
        const std::string servo = params::GetServoOnState(13);
        if (servo.empty()) {
            Fail();
            return;
        }
        if (servo == "1") {
            app::ShowMessage("0049", "", app::kStyleExclamation, 0);
            return;
        }
        if (const LONG code = MotorCode(comm::device::TestRun_SelectRunMode(MotorComm(), TestRunMode::MotorLess));
            code < 0) {
            comm::CheckComResult(code);
            Fail();
            return;
        }
        LONG readBack = 0;
        if (const LONG code = MotorCode(comm::device::TestRun_GetCurrentMode(MotorComm(), readBack)); code < 0) {
            comm::CheckComResult(code);
            Fail();
            return;
        }
        app::CurrentTestMode = readBack;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Fail();
    }
}

void motor_frm::Timer1_Timer() {
    if (app::CommLost) {
        Unload();
        return;
    }
    try {
        LONG mode = 0;
        if (const LONG code = MotorCode(comm::device::TestRun_GetCurrentMode(MotorComm(), mode)); code != 0) {
            if (comm::CheckComResult(code) == 0) {
                Timer1->SetEnabled(false);
                app::CommLost = true;
                Fail();
                return;
            }
        }
        if (Unloading) return;
        const bool on = mode == TestRunMode::MotorLess;
        Command2->SetEnabled(!on);
        Label2->SetCaption(on ? NoticeText : std::string());
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Timer1->SetEnabled(false);
        app::CommLost = true;
        Fail();
    }
}

void motor_frm::Form_Unload(int& /*cancel*/) {
    // The mode stays on: nothing is sent to the amplifier.
    Timer1->SetEnabled(false);
    if (!app::IsOnline && CloseRequested && app::CurrentTestMode != 0) {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
    Unloading = true;
    CloseRequested = false;
}

void motor_frm::DspDmyMotor() { Command2->SetEnabled(false); }

}  // namespace twr::testrun
