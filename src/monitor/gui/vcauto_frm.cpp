#include "monitor/gui/vcauto_frm.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

constexpr LONG kFirstItem = 18;   // items 18 and 19 are shown
constexpr LONG kActionItem = 20;  // the automatic offset adjustment
constexpr int kLeftTwips = 3000;

}  // namespace

vcauto_frm::vcauto_frm() : MonitorWindow("vcauto_frm", "2001", 10, 0) {
    using namespace forms;
    Label1[0] = std::make_unique<Label>(*this, "Label1", 0);
    Label1[0]->Move(240, 180, 5400, 255);
    for (int i = 0; i < 2; ++i) {
        const int top = 600 + i * 420;
        Label1[i + 1] = std::make_unique<Label>(*this, "Label1", i + 1);
        Label1[i + 1]->Move(360, top, 3000, 255);
        Label2[i] = std::make_unique<Label>(*this, "Label2", i);
        Label2[i]->Move(3460, top, 1900, 255);
        Label2[i]->SetAlignment(1);
    }
    Label1[3] = std::make_unique<Label>(*this, "Label1", 3);
    Label1[3]->Move(240, 1620, 5400, 495);
    Label1[4] = std::make_unique<Label>(*this, "Label1", 4);
    Label1[4]->Move(240, 2280, 2600, 255);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(2940, 2220, 1500, 375);
    Command1->Click = [this] { Command1_Click(); };
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(4560, 2220, 1100, 375);
    Command2->Click = [this] { Command2_Click(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 6000, 3150);
}

vcauto_frm::~vcauto_frm() = default;

void vcauto_frm::Form_Load() {
    try {
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        for (int k = 0; k < 4; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(k + 2)]);
        if (app::AmplifierType == 23) {
            Label1[1]->SetCaption(texts[9]);
            Label1[3]->SetCaption(texts[10]);
        }
        Label1[4]->SetCaption(Label1[0]->Caption());
        unitTexts_ = {texts[6], texts[7]};
        Command1->SetCaption(texts[8]);
        Command2->SetCaption(app::CommonButtonTexts[3]);
        // Below the opening window's title bar, at a fixed distance from the left.
        Move(kLeftTwips, Top() + (Height() - ScaleHeight()));
    } catch (const vb::VbError& e) {
        Trap(e);
        UnloadRequested = true;
    }
}

void vcauto_frm::Form_Activate() {
    try {
        if (!FirstActivation()) return;
        if (app::IsOnline) {
            StartTimer(50);
        } else {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyVc();
        }
        Activated = true;
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

void vcauto_frm::DspDmyVc() {
    for (int i = 0; i < 2; ++i) Label2[i]->SetCaption("----  " + unitTexts_[static_cast<std::size_t>(i)]);
    Command1->SetEnabled(false);
}

void vcauto_frm::Timer1_Timer() {
    try {
        if (!TickMayRun()) return;
        for (int i = 0; i < 2; ++i) {
            if (i == 1 && CloseRequested) return;
            std::string value;
            if (!Checked(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), kFirstItem + i, value))) {
                LoseLink();
                return;
            }
            Label2[i]->SetCaption(value + "  " + unitTexts_[static_cast<std::size_t>(i)]);
        }
    } catch (const vb::VbError& e) {
        Trap(e);
        LoseLink();
    }
}

void vcauto_frm::Command1_Click() {
    try {
        std::string discarded;
        if (!Checked(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), kActionItem, discarded))) Unload();
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

void vcauto_frm::Command2_Click() {
    CloseRequested = true;
    StopTimer();
    Unload();
}

void vcauto_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
