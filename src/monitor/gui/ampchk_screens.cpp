#include "monitor/gui/ampchk_screens.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "monitor/amp_diagnosis.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

// The icon of a confirmation or a notice, drawn from the desktop's own.
forms::Picture StandardIcon(QStyle::StandardPixmap which) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QApplication::style()->standardIcon(which).paint(&painter, image.rect());
    painter.end();
    return forms::Picture::FromImage(image);
}

// A column of explanatory labels, one text line each.
template <std::size_t N>
void PlaceLines(forms::Form& form, std::array<std::unique_ptr<forms::Label>, N>& labels, int left, int top, int width) {
    for (std::size_t k = 0; k < N; ++k) {
        labels[k] = std::make_unique<forms::Label>(form, "Label1", static_cast<int>(k));
        labels[k]->Move(left, top + static_cast<int>(k) * 300, width, 255);
    }
}

}  // namespace

DiagnosisScreen::DiagnosisScreen(std::string name, std::string textKey, int textCount)
    : forms::Form(std::move(name), forms::FormKind::MdiChild),
      texts(static_cast<std::size_t>(textCount + 1)),
      textKey_(std::move(textKey)) {}

bool DiagnosisScreen::LoadScreen() {
    loadFailed_ = false;
    app::ApplyFormLook(*this, -1);
    std::fill(texts.begin(), texts.end(), std::string());
    if (app::LoadFormTexts(texts, textKey_) == 0) {
        loadFailed_ = true;
        return false;
    }
    return true;
}

// ---- the start screen

AmpChk_frm::AmpChk_frm() : DiagnosisScreen("AmpChk_frm", "B001", 18) {
    PlaceLines(*this, Label1, 240, 240, 5300);
    Image1 = std::make_unique<forms::PictureBox>(*this, "Image1");
    Image1->Move(5760, 480, 3600, 2250);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(8060, 5160, 1300, 400);
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, 9800, 6200);
}

AmpChk_frm::~AmpChk_frm() = default;

bool AmpChk_frm::GetFULO(std::string& word) {
    try {
        word.clear();
        const LONG r = comm::device::Generic_CommandData(comm::CurrentComm.Get(), "21", "06", 0, "", 4, word);
        if (r == -1) return true;
        // The amplifier's alarm 16 belongs to the diagnosis cable: the checker keeps it to itself.
        comm::TestFormActive = true;
        const bool go = comm::CheckComResult(r) != 0;
        comm::TestFormActive = false;
        return go;
    } catch (const vb::VbError& e) {
        comm::TestFormActive = false;
        app::ReportRunTimeError(e);
        return false;
    }
}

void AmpChk_frm::Form_Load() {
    try {
        if (!LoadScreen()) return;
        SetCaption(texts[1]);
        for (std::size_t k = 0; k < Label1.size(); ++k) Label1[k]->SetCaption(texts[k + 2]);
        Command1->SetCaption(texts[18]);
        Label1[4]->SetVisible(false);
        std::string file = "AmpChk1.bmp";
        if (app::IsOnline) {
            std::string word;
            if (GetFULO(word) && word != "0000") file = "AmpChk2.bmp";
        }
        ShownPicture.clear();
        try {
            Image1->SetPicture(forms::LoadPicture(app::DataFolder + file));
            ShownPicture = file;
        } catch (const vb::VbError& e) {
            app::ReportRunTimeError(e);  // the window opens without its picture
        }
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        loadFailed_ = true;
    }
}

void AmpChk_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    if (!app::IsOnline) app::ShowMessage("0221", "", app::kStyleInformation, 0);
}

void AmpChk_frm::Command1_Click() {
    Unload();
    forms::ShowForm("AmpChkRun_frm");
}

// ---- the confirmation

AmpChkRun_frm::AmpChkRun_frm() : DiagnosisScreen("AmpChkRun_frm", "B101", 17) {
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture1->Move(240, 240, 480, 480);
    PlaceLines(*this, Label1, 960, 240, 5600);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(3900, 5160, 1200, 400);
    Command1->Click = [this] { Command1_Click(); };
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(5280, 5160, 1200, 400);
    Command2->Click = [this] { Command2_Click(); };
    Move(0, 0, 6900, 6200);
}

AmpChkRun_frm::~AmpChkRun_frm() = default;

void AmpChkRun_frm::Form_Load() {
    try {
        if (!LoadScreen()) return;
        Picture1->SetPicture(StandardIcon(QStyle::SP_MessageBoxQuestion));
        SetCaption(texts[1]);
        for (std::size_t k = 0; k < Label1.size(); ++k) Label1[k]->SetCaption(texts[k + 2]);
        Command1->SetCaption(app::CommonButtonTexts[1]);
        Command2->SetCaption(app::CommonButtonTexts[2]);
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        loadFailed_ = true;
    }
}

void AmpChkRun_frm::Form_Activate() {
    if (loadFailed_) Unload();
}

void AmpChkRun_frm::Command1_Click() {
    Unload();
    forms::ShowForm("AmpChkAns_frm");
}

void AmpChkRun_frm::Command2_Click() { Unload(); }

// ---- the stop notice

AmpChkStop_frm::AmpChkStop_frm() : DiagnosisScreen("AmpChkStop_frm", "CA01", 6) {
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Picture1->Move(240, 240, 480, 480);
    PlaceLines(*this, Label1, 960, 240, 5000);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(4760, 1980, 1200, 400);
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, 6400, 3000);
}

AmpChkStop_frm::~AmpChkStop_frm() = default;

void AmpChkStop_frm::Form_Load() {
    try {
        if (!LoadScreen()) return;
        Picture1->SetPicture(StandardIcon(QStyle::SP_MessageBoxWarning));
        SetCaption(texts[1]);
        for (std::size_t k = 0; k < Label1.size(); ++k) Label1[k]->SetCaption(texts[k + 2]);
        Command1->SetCaption(app::CommonButtonTexts[1]);
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        loadFailed_ = true;
    }
}

void AmpChkStop_frm::Form_Activate() {
    if (loadFailed_) Unload();
}

void AmpChkStop_frm::Command1_Click() { Unload(); }

// ---- the pin details

AmpChkDetl_frm::AmpChkDetl_frm() : DiagnosisScreen("AmpChkDetl_frm", "CB01", 5) {
    using namespace forms;
    constexpr int kTop = 600, kPitch = 300;
    Label1[0] = std::make_unique<Label>(*this, "Label1", 0);
    Label1[0]->Move(240, 240, 3000, 255);
    Label1[1] = std::make_unique<Label>(*this, "Label1", 1);
    Label1[1]->Move(5040, 240, 2000, 255);
    for (int r = 0; r < 12; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const int y = kTop + r * kPitch;
        Label2[i] = std::make_unique<Label>(*this, "Label2", r);
        Label2[i]->Move(240, y, 1300, 255);
        Label3[i] = std::make_unique<Label>(*this, "Label3", r);
        Label3[i]->Move(1600, y, 700, 255);
        Label4[i] = std::make_unique<Label>(*this, "Label4", r);
        Label4[i]->Move(5040, y, 1300, 255);
        Label5[i] = std::make_unique<Label>(*this, "Label5", r);
        Label5[i]->Move(6400, y, 700, 255);
        if (r >= 5) continue;
        Label6[i] = std::make_unique<Label>(*this, "Label6", r);
        Label6[i]->Move(2520, y, 1300, 255);
        Label7[i] = std::make_unique<Label>(*this, "Label7", r);
        Label7[i]->Move(3880, y, 700, 255);
    }
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(5900, kTop + 12 * kPitch + 120, 1200, 400);
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, 7500, kTop + 12 * kPitch + 1100);
}

AmpChkDetl_frm::~AmpChkDetl_frm() = default;

void AmpChkDetl_frm::Form_Load() {
    try {
        if (!LoadScreen()) return;
        SetCaption(texts[1]);
        Label1[0]->SetCaption(texts[2]);
        Label1[1]->SetCaption(texts[3]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        forms::SetMousePointer(forms::vbDefault);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        loadFailed_ = true;
    }
}

bool AmpChkDetl_frm::GetPinData() {
    try {
        const PinTable table = ReadPinTable(app::DataFolder + "AmpChkDetl.dat");
        InputPinNames = table.InputPinNames;
        OutputPinNames = table.OutputPinNames;
        InputPinBits = table.InputPinBits;
        OutputPinBits = table.OutputPinBits;
        const DetailGrid grid = BuildDetailGrid(table, AmpChkWord03, AmpChkWord04, AmpChkWord05);
        auto fill = [&](const std::vector<DetailRow>& rows, auto& names, auto& states, bool hideRest) {
            for (std::size_t r = 0; r < names.size(); ++r) {
                const bool filled = r < rows.size();
                names[r]->SetCaption(filled ? rows[r].name : "");
                states[r]->SetCaption(filled ? texts[rows[r].on ? 5 : 4] : "");
                if (hideRest) {
                    names[r]->SetVisible(filled);
                    states[r]->SetVisible(filled);
                }
            }
        };
        fill(grid.inputs, Label2, Label3, true);
        fill(grid.highInputs, Label6, Label7, false);
        fill(grid.outputs, Label4, Label5, true);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void AmpChkDetl_frm::Form_Activate() {
    if (loadFailed_ || !GetPinData()) Unload();
}

void AmpChkDetl_frm::Command1_Click() { Unload(); }

}  // namespace twr::monitor
