#include "params/gui/paracopy_frm.h"

#include <filesystem>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/result_checker.h"
#include "params/hooks.h"
#include "params/param_copy_file.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

constexpr int kTextCount = 15;
constexpr std::int16_t kStyleYesNoQuestion = 36;
constexpr std::int16_t kStyleOkCancelQuestion = 33;
constexpr int kKeyReturn = 13;
constexpr const char* kCopyFilter = "*.prc|*.prc";
constexpr const char* kCopyExtension = "prc";

// The two characters after the second "-" of a model text (empty when it has no second "-").
std::size_t AfterSecondDash(const std::string& t) {
    const std::size_t first = t.find('-');
    if (first == std::string::npos) return std::string::npos;
    const std::size_t second = t.find('-', first + 1);
    return second == std::string::npos ? std::string::npos : second + 1;
}

}  // namespace

// What the transfers ask of the window.
class ParaCopy_frm::View final : public ParamCopyView {
public:
    explicit View(ParaCopy_frm& w) : w_(w) {}
    void SetBusyPointer(bool busy) override { forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }
    void paracopydsp(bool on) override { w_.paracopydsp(on); }
    bool OptionChecked() const override { return w_.Check1->Value() == 1; }
    std::string OptionEntry() const override { return w_.Text2->Text(); }

private:
    ParaCopy_frm& w_;
};

ParaCopy_frm::ParaCopy_frm() : Form("ParaCopy_frm", forms::FormKind::MdiChild) {
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture1->Move(120, 120, 1440, 720);
    for (int i = 0; i < 5; ++i) {
        auto& l = Label1[static_cast<std::size_t>(i)];
        l = std::make_unique<forms::Label>(*this, "Label1", i);
        l->Move(120, 960 + 300 * i, 8160, 300);
    }
    for (int i = 0; i < 2; ++i)
        Label2[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label2", i);
    Label2[0]->Move(120, 2640, 1400, 300);
    Label4 = std::make_unique<forms::Label>(*this, "Label4");
    Label4->Move(1620, 2640, 6660, 300);
    Label2[1]->Move(120, 3060, 1400, 300);
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1");
    Check1->Move(1620, 3030, 4000, 330);
    for (int i = 0; i < 3; ++i)
        Label3[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label3", i);
    Label3[0]->Move(1620, 3480, 2300, 300);
    Text2 = std::make_unique<forms::TextBox>(*this, "Text2");
    Text2->Move(4000, 3440, 900, 360);
    Text2->SetMaxLength(4);
    Label3[1]->Move(5000, 3480, 3280, 300);
    Label3[2]->Move(5000, 3780, 3280, 300);
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        b->Move(120 + 2060 * i, 4320, 1960, 420);
        b->Click = [this, i] { Command1_Click(i); };
    }
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(4240, 4320, 1960, 420);
    Command2->Click = [this] { Command2_Click(); };
    Command3 = std::make_unique<forms::CommandButton>(*this, "Command3");
    Command3->Move(6320, 4320, 1960, 420);
    Command3->Click = [this] { Command3_Click(); };
    Check1->Click = [this] { Check1_Click(); };
    Text2->KeyPress = [this](int& keyAscii) { Text2_KeyPress(keyAscii); };
    Text2->Validate = [this](bool& cancel) { Text2_Validate(cancel); };
    // Large enough for the texts and the row of buttons below them.
    Move(0, 0, 8520, 5400);
}

ParaCopy_frm::~ParaCopy_frm() = default;

void ParaCopy_frm::Form_Load() {
    LoadFailed = false;
    FileLoaded = false;
    reading_ = false;
    try {
        app::ApplyFormLook(*this, -1);
        FormTexts.assign(kTextCount + 1, std::string());
        if (app::LoadFormTexts(FormTexts, "B401") != -1) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        for (int i = 0; i < 5; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(2 + i)]);
        for (int i = 0; i < 2; ++i)
            Label2[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(7 + i)]);
        Check1->SetCaption(FormTexts[9]);
        for (int i = 0; i < 3; ++i)
            Label3[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(10 + i)]);
        Command1[0]->SetCaption(FormTexts[13]);
        Command1[1]->SetCaption(FormTexts[14]);
        Command2->SetCaption(FormTexts[15]);
        Command3->SetCaption(app::CommonButtonTexts[3]);
        Label4->SetCaption("");
        Command2->SetEnabled(false);
        Picture1->SetPicture(forms::LoadPicture(app::DataFolder + "ParaCopy.bmp"));
        Text2->SetEnabled(false);
        for (auto& l : Label3) l->SetEnabled(false);
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadFailed = true;
        forms::SetMousePointer(forms::vbDefault);
    }
}

void ParaCopy_frm::Form_Activate() {
    if (LoadFailed) {
        Unload();
        return;
    }
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        Text2->SetText("");
        OffLineDsp();
    }
    forms::SetMousePointer(BusyCursor ? forms::vbHourglass : forms::vbDefault);
}

void ParaCopy_frm::Form_Deactivate() { forms::SetMousePointer(forms::vbDefault); }

void ParaCopy_frm::Form_QueryUnload(int& cancel, int) {
    // A transfer lets window events run: the window must outlive it.
    if (WriteBusy || reading_) {
        app::ShowMessage("9602", "", app::kStyleExclamation, 0);
        cancel = 1;
    }
}

void ParaCopy_frm::Form_Unload(int&) { app::EmptyHandler(*this); }

bool ParaCopy_frm::OptionTextValid() const { return app::HasNonHexChar(Text2->Text()) == 0; }

void ParaCopy_frm::UpdateWriteButton() {
    Command2->SetEnabled(FileLoaded && Command1[0]->Enabled() && (Check1->Value() != 1 || OptionTextValid()));
}

void ParaCopy_frm::paracopydsp(bool on) {
    Command1[0]->SetEnabled(on);
    Command1[1]->SetEnabled(on);
    Label4->SetEnabled(on);
    Check1->SetEnabled(on);
    Text2->SetEnabled(on && Check1->Value() == 1);
    UpdateWriteButton();
}

void ParaCopy_frm::OffLineDsp() {
    for (auto& l : Label2) l->SetEnabled(false);
    for (auto& l : Label3) l->SetEnabled(false);
    Label4->SetBackColor(BackColor());
    Text2->SetBackColor(BackColor());
    Label4->SetCaption("----");
    Text2->SetText("----");
    paracopydsp(false);
}

void ParaCopy_frm::Command1_Click(int index) {
    if (index == 0)
        OpenCopyFile();
    else
        ReadAndSave();
}

void ParaCopy_frm::OpenCopyFile() {
    RunClosedWindow = false;
    const std::int16_t chosen =
        app::CallHook(Hooks().openFileDialog, "params::Hooks().openFileDialog", std::int16_t{2}, kCopyFilter,
                      kCopyExtension, std::array<std::string, 2>{kCopyExtension, ""}, app::ProjectFolder);
    const std::string path = app::SelectedFilePath;
    if (chosen != 1 || path.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        app::ShowMessage("0131", "", app::kStyleExclamation, 0);
        RunClosedWindow = true;
        return;
    }
    Label4->SetCaption(path);
    // A failed load leaves no values and no write: no mix of two files can be written.
    const bool loaded = ReadAllPara(path);
    AfterRun(loaded);
    if (!loaded) Command2->SetEnabled(false);
    forms::SetMousePointer(forms::vbDefault);
}

void ParaCopy_frm::ReadAndSave() {
    RunClosedWindow = false;
    std::int16_t match = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(match, typeText) == 0) return;
    if (match == 0) {
        app::ShowMessage("9738", "", app::kStyleExclamation, 0);
        return;
    }
    const std::int16_t chosen =
        app::CallHook(Hooks().saveFileDialog, "params::Hooks().saveFileDialog", std::int16_t{2}, kCopyFilter,
                      kCopyExtension, std::array<std::string, 2>{kCopyExtension, ""}, app::ProjectFolder);
    if (chosen != 1 || app::SelectedFilePath.empty()) return;
    SavePath = app::SelectedFilePath;
    if (!BackupMode) Label4->SetCaption(SavePath);
    forms::SetMousePointer(forms::vbHourglass);
    paracopydsp(false);
    Command2->SetEnabled(false);
    reading_ = true;
    struct ReadingEnds {
        bool& flag;
        ~ReadingEnds() { flag = false; }
    } readingEnds{reading_};

    if (PrmFileRead() != -1) {
        forms::SetMousePointer(forms::vbDefault);
        reading_ = false;
        RunClosedWindow = true;
        Unload();
        return;
    }
    View view(*this);
    const LONG r = GetAllPara(view);
    if (r != -1 && r != 0 && comm::CheckComResult(r) == 0) {
        forms::SetMousePointer(forms::vbDefault);
        reading_ = false;
        RunClosedWindow = true;
        Unload();
        return;
    }
    // Only a completed read is saved: a failed one leaves an existing file as it was.
    const bool saved = r != 0 && FileSave() == -1;
    reading_ = false;
    if (!saved && !BackupMode) {
        Check1->SetEnabled(true);
        Check1->SetValue(0);
        Command1[0]->SetEnabled(true);
        Command1[1]->SetEnabled(true);
    }
    AfterRun(saved);
    if (!saved) Command2->SetEnabled(false);
    forms::SetMousePointer(forms::vbDefault);
}

void ParaCopy_frm::AfterRun(bool writeReady) {
    if (writeReady) {
        FileLoaded = true;
        const auto& group = CopyParamTable[8];
        const std::string option = OptionTextFromValues(group[2].Value, group[1].Value);
        if (!BackupMode) {
            if (Check1->Value() != 1 && !text::Trim(option).empty()) {
                Text2->SetText(option);
                Check1->SetValue(1);
            } else if (Check1->Value() == 1) {
                Text2->SetText(option);
            }
        }
        BackupMode = false;
        if (!Label4->Caption().empty()) paracopydsp(true);
        UpdateWriteButton();
        return;
    }
    FileLoaded = false;
    if (BackupMode) {
        paracopydsp(true);
        BackupMode = false;
    }
}

void ParaCopy_frm::Command2_Click() {
    RunClosedWindow = false;
    std::int16_t match = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(match, typeText) == 0) return;
    if (match == 0) {
        app::ShowMessage("9738", "", app::kStyleExclamation, 0);
        return;
    }
    const std::string fileModel = AmpTypeText;
    if (app::ShowMessage("0229", "", kStyleYesNoQuestion, 0) == app::kButtonYes) {
        BackupMode = true;
        ReadAndSave();
        // The backup read sets the model text of the amplifier; the loaded file's stays.
        AmpTypeText = fileModel;
        BackupMode = false;
    }
    if (!app::IsOnline || RunClosedWindow || !FileLoaded || !IsLoaded()) return;
    if (app::ShowMessage("0230", "", kStyleOkCancelQuestion, 0) == app::kButtonCancel) return;
    comm::AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex) % comm::AxisAlarmShown.size()] = 0;

    std::string ampModel;
    try {
        const LONG r = comm::device::System_GetAmplifierType(comm::CurrentComm.Get(), ampModel);
        if (r != -1 && comm::CheckComResult(r) == 0) {
            Unload();
            return;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return;
    }
    std::string fileText = fileModel;
    if (const std::size_t f = AfterSecondDash(fileText); f != std::string::npos && fileText.substr(f, 2) == "##") {
        if (const std::size_t a = AfterSecondDash(ampModel); a != std::string::npos)
            fileText.replace(f, 2, ampModel.substr(a, 2));
    }
    if (text::Trim(fileText) != text::Trim(ampModel)) {
        app::ShowMessage("0228", "", app::kStyleInformation, 0);
        return;
    }
    // Every value is checked before the first parameter command: a set that cannot be written
    // whole is not written at all.
    if (const std::vector<std::string> refused = UnwritableCopyValues(); !refused.empty()) {
        std::string list;
        for (const std::string& s : refused) list += (list.empty() ? "" : ", ") + s;
        app::ShowMessage("0029", list, app::kStyleExclamation, 0);
        return;
    }
    View view(*this);
    const LONG r = WtAllPara(view);
    // A write that did not finish is not reported as finished.
    if (r == 0) return;
    if (r != -1 && comm::CheckComResult(r) == 0) {
        Unload();
        return;
    }
    OptionText = text::Left(Text2->Text(), 4);
    if (OptionText.empty()) OptionText = "    ";
    if (app::AmplifierType == 20)
        app::ShowMessage("0231", OptionText, app::kStyleInformation, 2);
    else
        app::ShowMessage("0231", "", app::kStyleInformation, 0);
}

void ParaCopy_frm::Command3_Click() { Unload(); }

void ParaCopy_frm::Check1_Click() {
    const bool on = Check1->Value() == 1;
    Text2->SetEnabled(on && Check1->Enabled());
    for (auto& l : Label3) l->SetEnabled(on);
    if (on && Text2->Enabled()) Text2->SetFocus();
    UpdateWriteButton();
}

void ParaCopy_frm::Text2_KeyPress(int& keyAscii) {
    if (keyAscii != kKeyReturn) return;
    keyAscii = 0;
    bool cancel = false;
    Text2_Validate(cancel);
}

void ParaCopy_frm::Text2_Validate(bool& cancel) {
    if (!OptionTextValid()) {
        app::ShowMessage("0234", "", app::kStyleExclamation, 0);
        cancel = true;
    }
    UpdateWriteButton();
}

void RegisterParamCopy() {
    forms::RegisterFormType("ParaCopy_frm", [] { return std::make_unique<ParaCopy_frm>(); });
}

}  // namespace twr::params
