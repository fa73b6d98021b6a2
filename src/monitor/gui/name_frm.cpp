#include "monitor/gui/name_frm.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

constexpr int kNameEnter = 13;
constexpr forms::VbColor kDisabledBack = 12632256;  // light grey
// The amplifier keeps a name of four characters; type 25 one of three.
std::size_t NameLength() { return app::AmplifierType == 25 ? 3 : 4; }

}  // namespace

name_frm::name_frm() : MonitorWindow("name_frm", "5001", 5, -1) {
    using namespace forms;
    const int tops[3] = {240, 720, 1200};
    for (int k = 0; k < 3; ++k) {
        Label1[k] = std::make_unique<Label>(*this, "Label1", k);
        Label1[k]->Move(240, tops[k], k < 2 ? 2200 : 5000, 255);
    }
    Label2 = std::make_unique<Label>(*this, "Label2");
    Label2->Move(2600, 240, 1500, 255);
    Text1 = std::make_unique<TextBox>(*this, "Text1");
    Text1->Move(2600, 680, 1500, 330);
    Text1->Validate = [this](bool& cancel) { Text1_Validate(cancel); };
    Text1->KeyPress = [this](int& key) { Text1_KeyPress(key); };
    Label3 = std::make_unique<Label>(*this, "Label3");
    Label3->Move(240, 1560, 5000, 255);
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(k == 0 ? 2700 : 4080, 2220, 1200, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    // Close leaves the entry without checking it.
    Command1[1]->SetCausesValidation(false);
    Move(0, 0, 5600, 3150);
}

name_frm::~name_frm() = default;

void name_frm::Form_Load() {
    try {
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        for (int k = 0; k < 3; ++k) Label1[k]->SetCaption(texts[static_cast<std::size_t>(k + 2)]);
        Label3->SetCaption(texts[5]);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
    } catch (const vb::VbError& e) {
        Trap(e);
        UnloadRequested = true;
    }
}

void name_frm::Form_Activate() {
    try {
        if (!FirstActivation()) return;
        Activated = true;
        if (app::IsOnline) {
            std::string name;
            if (!GetAmpName(name)) {
                Unload();
                return;
            }
            Label2->SetCaption(name);
        } else {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyName();
        }
    } catch (const vb::VbError& e) {
        Trap(e);
        Unload();
    }
}

bool name_frm::GetAmpName(std::string& name) {
    try {
        return Checked(comm::device::System_GetAmplifierName(comm::CurrentComm.Get(), name));
    } catch (const vb::VbError& e) {
        Trap(e);
        return false;
    }
}

bool name_frm::PutAmpName(const std::string& name) {
    try {
        return Checked(comm::device::System_SetAmplifierName(comm::CurrentComm.Get(), name));
    } catch (const vb::VbError& e) {
        Trap(e);
        return false;
    }
}

void name_frm::DspDmyName() {
    Command1[0]->SetEnabled(false);
    Text1->SetText("----");
    Text1->SetEnabled(false);
    Text1->SetBackColor(kDisabledBack);
}

void name_frm::Text1_Validate(bool& cancel) {
    const std::string entry = Text1->Text();
    if (entry.size() <= NameLength() && app::HasNonHexChar(entry) == 0) return;
    app::ShowMessage("0394", "", app::kStyleExclamation, 0);
    Text1->SetSelStart(0);
    Text1->SetSelLength(static_cast<int>(entry.size()));
    Text1->SetFocus();
    cancel = true;
}

void name_frm::Text1_KeyPress(int& keyAscii) {
    if (keyAscii != kNameEnter) return;
    bool cancel = false;
    Text1_Validate(cancel);
}

void name_frm::Command1_Click(int index) {
    try {
        if (index == 1) {
            Unload();
            return;
        }
        std::string name = Text1->Text();
        if (name.size() < 4) name.append(4 - name.size(), ' ');
        if (!PutAmpName(name)) {
            Unload();
            return;
        }
        std::string readBack;
        if (!GetAmpName(readBack)) {
            Unload();
            return;
        }
        Label2->SetCaption(readBack);
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void name_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
