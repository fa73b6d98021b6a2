#include "advgs/gui/heaGpfSave_frm.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/records/work_folders.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongestGraphTarget = 259;  // bytes; 260 or more is refused

// Copies a work folder's tree into `into`, overwriting files of the same name; links are skipped.
void CopyGraphTree(const fs::path& from, const fs::path& into) {
    std::error_code ec;
    fs::create_directories(into, ec);
    if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (e.is_symlink(ec)) continue;
        if (e.is_directory(ec)) {
            CopyGraphTree(e.path(), into / e.path().filename());
        } else if (e.is_regular_file(ec)) {
            fs::copy_file(e.path(), into / e.path().filename(), fs::copy_options::overwrite_existing, ec);
            if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
        }
    }
    if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
}

}  // namespace

std::string NewGraphFolderId() {
    const auto now = std::chrono::system_clock::now();
    std::mt19937 generator(static_cast<std::uint32_t>(now.time_since_epoch().count()));
    const float r = std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
    const auto days = std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
    constexpr long kOleDayOfUnixEpoch = 25569;  // 1 January 1970 as a day number from 30 December 1899
    return vb::CStr(static_cast<double>(r < 1.0f ? r : 0.0f) * static_cast<double>(days + kOleDayOfUnixEpoch));
}

heaGpfSave_frm::heaGpfSave_frm() : Form("heaGpfSave_frm", forms::FormKind::Dialog) {
    using namespace forms;
    Frame1 = std::make_unique<Frame>(*this, "Frame1");
    Frame1->Move(120, 120, 5400, 2160);
    QWidget* in = Frame1->Container();
    for (int i = 0; i < 3; ++i) Label1[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label1", i, in);
    Label1[0]->Move(120, 300, 5160, 240);
    Label1[1]->Move(120, 780, 5160, 240);
    TextFolderName = std::make_unique<TextBox>(*this, "TextFolderName", -1, in);
    TextFolderName->Move(120, 1050, 5160, 315);
    Label1[2]->Move(120, 1560, 5160, 240);
    CommandOK = std::make_unique<CommandButton>(*this, "CommandOK");
    CommandOK->Move(2760, 2400, 1320, 375);
    CommandCancel = std::make_unique<CommandButton>(*this, "CommandCancel");
    CommandCancel->Move(4200, 2400, 1320, 375);
    CommandOK->Click = [this] { CommandOK_Click(); };
    CommandCancel->Click = [this] { CommandCancel_Click(); };
    SetWidth(5760 + 240);
    SetHeight(2900 + 600);
}

heaGpfSave_frm::~heaGpfSave_frm() = default;

void heaGpfSave_frm::Form_Load() {
    wizard_ = dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm"));
    app::ApplyFormLook(*this, 0);
    texts_.assign(20, std::string());
    if (app::LoadFormTexts(texts_, "EF01") == 0 || !wizard_) {
        Unload();
        return;
    }
    SetCaption(texts_[1]);
    Label1[0]->SetCaption(texts_[2]);
    Label1[1]->SetCaption(texts_[3]);
    Label1[2]->SetCaption(texts_[4]);
    CommandOK->SetCaption(texts_[5]);
    CommandCancel->SetCaption(texts_[6]);
    Frame1->SetBackColor(forms::SystemColor(22));
    wizard_->ResultSaveGpfFile = 2;
    wizard_->GpfFolderName.clear();
    std::string name;
    FileNamePart(app::SelectedFilePath, name, true);
    TextFolderName->SetText(name);
}

std::string heaGpfSave_frm::Target() const {
    std::string folder;
    FolderPart(app::SelectedFilePath, folder);
    return folder + TextFolderName->Text();
}

void heaGpfSave_frm::CommandCancel_Click() {
    if (wizard_) wizard_->ResultSaveGpfFile = 2;
    Unload();
}

void heaGpfSave_frm::CommandOK_Click() {
    const std::string name = TextFolderName->Text();
    // One plain name: no reserved character, and not the folder itself or the one above it.
    if (text::IsReservedPathChar(name) || name == "." || name == "..") {
        app::ShowMessage("0436", "", app::kStyleExclamation, 0);
        return;
    }
    if (Target().size() > kLongestGraphTarget) {
        app::ShowMessage("0374", "", app::kStyleExclamation, 0);
        return;
    }
    if (CopyGpfFile()) {
        wizard_->ResultSaveGpfFile = 1;
        wizard_->GpfFolderName = name;
    } else {
        wizard_->ResultSaveGpfFile = 7;
        app::ShowMessage("0437", "", app::kStyleExclamation, 0);
    }
    Unload();
}

bool heaGpfSave_frm::CopyGpfFile() {
    target_ = Target();
    std::error_code ec;
    if (fs::exists(target_, ec)) {
        if (app::ShowMessage("0438", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) return false;
    } else if (!fs::create_directory(target_, ec) || ec) {
        return false;
    }
    forms::SetMousePointer(forms::vbHourglass);
    bool copied = false;
    try {
        if (CreateIDFile()) {
            CopyGraphTree(OffGsFolder, fs::path(target_) / "OffGS");
            CopyGraphTree(OnGsFolder, fs::path(target_) / "OnGs");
            copied = true;
        }
    } catch (const vb::VbError&) {
        copied = false;
    }
    forms::SetMousePointer(forms::vbDefault);
    return copied;
}

bool heaGpfSave_frm::CreateIDFile() {
    int f = 0;
    try {
        f = vb::OpenFreeFile((fs::path(target_) / "GraphID.dat").string(), vb::OpenMode::Output);
        vb::WriteLine(f, {0, 0, 0, 0});
        wizard_->GpfFileID = NewGraphFolderId();
        vb::WriteLine(f, {wizard_->GpfFileID});
        vb::Close(f);
        return true;
    } catch (const vb::VbError&) {
        if (f != 0 && vb::IsFileOpen(f)) vb::Close(f);
        return false;
    }
}

}  // namespace twr::advgs
