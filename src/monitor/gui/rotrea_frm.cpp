#include "monitor/gui/rotrea_frm.h"

#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

rotrea_frm::rotrea_frm() : MonitorWindow("rotrea_frm", "1401", 4, -1) {
    using namespace forms;
    Label1[0] = std::make_unique<Label>(*this, "Label1", 0);
    Label1[0]->Move(240, 120, 6000, 255);
    Label1[1] = std::make_unique<Label>(*this, "Label1", 1);
    Label1[1]->Move(240, 420, 6000, 255);
    List1 = std::make_unique<ListBox>(*this, "List1");
    List1->Move(240, 780, 6000, 2200);
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(3580, 3180, 1200, 375);
    Command2->Click = [this] { Command2_Click(); };
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(5040, 3180, 1200, 375);
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, 6600, 4200);
}

rotrea_frm::~rotrea_frm() = default;

void rotrea_frm::Form_Load() {
    try {
        if (!LoadPattern()) return;
        List1->SetBackColor(forms::vbWhite);
        forms::SetMousePointer(forms::vbHourglass);
        SetCaption(texts[1]);
        Label1[0]->SetCaption(texts[2]);
        Label1[1]->SetCaption(texts[3]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        Command2->SetCaption(texts[4]);
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        Trap(e);
        forms::SetMousePointer(forms::vbDefault);
        UnloadRequested = true;
    }
}

void rotrea_frm::Form_Activate() {
    try {
        if (!FirstActivation()) return;
        Activated = true;
        if (app::IsOnline) {
            RotreaProc();  // a failure has unloaded the window
        } else {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyRot();
        }
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

bool rotrea_frm::RotreaProc() {
    try {
        LONG size = 0;
        if (!Checked(comm::device::Diagnosis_GetRotReasonSize(comm::CurrentComm.Get(), size))) {
            Unload();
            return true;
        }
        for (LONG i = 0; i < size; ++i) {
            std::string text;
            if (!Checked(comm::device::Diagnosis_GetRotReason(comm::CurrentComm.Get(), i, text))) {
                Unload();
                return false;
            }
            List1->AddItem(WithoutTrailingBlanks(text));
        }
        return true;
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
        return false;
    }
}

void rotrea_frm::DspDmyRot() { Command2->SetEnabled(false); }

void rotrea_frm::Command1_Click() { Unload(); }

void rotrea_frm::Command2_Click() {
    try {
        List1->Clear();
        RotreaProc();
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void rotrea_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
