/*
 * Builds two notice windows, fills them with their texts and puts them over the main window. Each
 * constructor only creates the controls at fixed places in twips; the load handler then applies
 * the look, reads the texts, sets the captions and centres the window last. The texts are used
 * from index 1, so each array is one longer than the number of texts shown. When the texts cannot
 * be read, the window unloads itself inside its own load handler, and a VbError raised there is
 * reported instead of passed on.
 */
#include "app/gui/notice_windows.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"

namespace twr::app {

namespace {

// Icon side in twips (32 pixels).
constexpr int kIconSize = 480;

}  // namespace

void CenterOnMainWindow(forms::Form& window) {
    forms::Form* main = forms::FindLoadedForm("mdimain_frm");
    if (!main) {
        CenterForm(window);
        return;
    }
    // Maximizing comes first because the sums below read the main window's position and size.
    if (main->WindowState() == forms::vbMinimized) main->SetWindowState(forms::vbMaximized);
    // With a main window 9000 wide at left 1000 and a notice 5400 wide, the left edge is 4500 +
    // 1000 - 2700 = 2800.
    window.Move(main->Width() / 2 + main->Left() - window.Width() / 2,
                main->Height() / 2 + main->Top() - window.Height() / 2);
}

// ---- RebMes_frm

RebMes_frm::RebMes_frm() : Form("RebMes_frm", forms::FormKind::Dialog) {
    Picture1 = std::make_unique<forms::PictureBox>(*this, "Picture1");
    Label1 = std::make_unique<forms::Label>(*this, "Label1");
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Move(0, 0, 5400, 1980);
    Picture1->Move(240, 240, kIconSize, kIconSize);
    Label1->Move(960, 240, 4200, 900);
    Label1->SetWordWrap(true);
    Command1->Move(2040, 1320, 1320, 375);
    Command1->Click = [this] { Unload(); };
}

RebMes_frm::~RebMes_frm() = default;

void RebMes_frm::Form_Load() {
    try {
        ApplyFormLook(*this, 0);
        // Without an application object there is no style to ask for the icon, and the picture
        // stays empty.
        if (qApp) {
            const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
            Picture1->PaintPicture(icon.pixmap(32, 32).toImage(), 0, 0, Picture1->ScaleWidth(),
                                   Picture1->ScaleHeight());
        }
        FormTexts.assign(4, std::string());
        if (LoadFormTexts(FormTexts, "D701") != -1) {
            // The text service has reported it.
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        Label1->SetCaption(FormTexts[2]);
        Command1->SetCaption(FormTexts[3]);
        CenterOnMainWindow(*this);
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
    }
}

// ---- RDmsg_frm

RDmsg_frm::RDmsg_frm() : Form("RDmsg_frm", forms::FormKind::Dialog) {
    Label1 = std::make_unique<forms::Label>(*this, "Label1");
    Move(0, 0, 4800, 1200);
    Label1->Move(240, 300, 4320, 600);
    Label1->SetAlignment(2);
    Label1->SetWordWrap(true);
}

RDmsg_frm::~RDmsg_frm() = default;

void RDmsg_frm::Form_Load() {
    try {
        ApplyFormLook(*this, 0);
        Label1->SetFontBold(true);
        FormTexts.assign(3, std::string());
        if (LoadFormTexts(FormTexts, "DE01") != -1) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        Label1->SetCaption(FormTexts[2]);
        CenterOnMainWindow(*this);
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
    }
}

void RDmsg_frm::Form_QueryUnload(int& cancel, int unloadMode) {
    // Any other unload mode leaves cancel as it was.
    if (unloadMode == forms::vbFormControlMenu) cancel = 1;
}

}  // namespace twr::app
