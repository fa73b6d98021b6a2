#include "io/gui/didoprint_frm.h"

#include <QImage>
#include <QWidget>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/model_tables.h"
#include "io/device_tables.h"
#include "io/gui/device_windows.h"
#include "io/gui/didodevchk_frm.h"
#include "io/gui/didodevset_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"

namespace twr::io {

namespace {

const char* const kDidoprintCrLf = "\r\n";
constexpr std::int32_t kPaperGrey = kCheckGrey;  // what the window shows green or yellow
constexpr std::int32_t kPaperWhite = 0xFFFFFF;

constexpr int kDidoprintRowHeight = 240;
constexpr int kDidoprintPinWidth = 1305;
constexpr int kColumnWidth = 855;
constexpr int kUnitPinWidth = 1185;
constexpr int kUnitRowsTop = 720;

constexpr int kCheckRowsPerColumn = 21;
constexpr int kCheckRowTop = 840;
constexpr int kCheckRowStep = 465;
constexpr int kCheckRowHeight = 480;
constexpr int kCheckNameWidth = 960;
constexpr int kCheckCellWidth = 720;

std::unique_ptr<forms::Label> MakeLabel(forms::Form& f, const char* name, int index, int left, int top, int width,
                                        int height, QWidget* container = nullptr) {
    auto label = std::make_unique<forms::Label>(f, name, index, container);
    label->Move(left, top, width, height);
    return label;
}

void CopyCaption(forms::Label& to, const forms::Label& from) { to.SetCaption(from.Caption()); }
void CopyLabel(forms::Label& to, const forms::Label& from) {
    to.SetCaption(from.Caption());
    to.SetVisible(from.Visible());
}

// The live window the layout copies; it is loaded whenever its print is started.
template <class W>
W& LiveWindow(const char* name) {
    auto* window = dynamic_cast<W*>(forms::FindLoadedForm(name));
    if (!window) vb::RaiseVbError(vb::VbErrObjectNotSet);
    return *window;
}

bool ShowsName(const forms::Label& name) { return name.Visible() && !name.Caption().empty(); }

}  // namespace

// ---- the device setting layout -------------------------------------------------------------

DidoDevSetPri_frm::DidoDevSetPri_frm() : Form(kDeviceSettingPrintLayout, forms::FormKind::TopLevel) {
    Form& f = *this;
    Label1 = MakeLabel(f, "Label1", -1, 330, 360, 1695, 255);
    Label16 = MakeLabel(f, "Label16", -1, 2130, 360, 6645, 255);
    Label50 = MakeLabel(f, "Label50", -1, 8895, 150, 2115, 255);
    const int sideLeft[2] = {330, 5085}, functionLeft[2] = {1650, 6405};
    for (int s = 0; s < 2; ++s) {
        const auto i = static_cast<std::size_t>(s);
        Label2[i] = MakeLabel(f, "Label2", s, sideLeft[s], 960, 3855, 375);
        Label3[i] = MakeLabel(f, "Label3", s, sideLeft[s], 1440, 1335, 735);
        Label4[i] = MakeLabel(f, "Label4", s, functionLeft[s], 1440, 2535, 375);
        Label5[i] = MakeLabel(f, "Label5", s, functionLeft[s], 1800, kColumnWidth, 375);
        Label6[i] = MakeLabel(f, "Label6", s, functionLeft[s] + 840, 1800, kColumnWidth, 375);
        Label7[i] = MakeLabel(f, "Label7", s, functionLeft[s] + 1680, 1800, kColumnWidth, 375);
    }
    for (int r = 0; r < 10; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const int top = 2160 + kDidoprintRowHeight * r;
        Label8[i] = MakeLabel(f, "Label8", r, 330, top, kDidoprintPinWidth, kDidoprintRowHeight);
        Label9[i] = MakeLabel(f, "Label9", r, 1650, top, kColumnWidth, kDidoprintRowHeight);
        Label10[i] = MakeLabel(f, "Label10", r, 2490, top, kColumnWidth, kDidoprintRowHeight);
        Label11[i] = MakeLabel(f, "Label11", r, 3330, top, kColumnWidth, kDidoprintRowHeight);
        Label12[i] = MakeLabel(f, "Label12", r, 5085, top, kDidoprintPinWidth, kDidoprintRowHeight);
        Label13[i] = MakeLabel(f, "Label13", r, 6405, top, kColumnWidth, kDidoprintRowHeight);
        Label14[i] = MakeLabel(f, "Label14", r, 7245, top, kColumnWidth, kDidoprintRowHeight);
        Label15[i] = MakeLabel(f, "Label15", r, 8085, top, kColumnWidth, kDidoprintRowHeight);
    }
    // The unit boxes: headers at the top, then one row per unit pin.
    const int boxWidth = 1170 + kColumnWidth, boxHeight = kUnitRowsTop + kDidoprintRowHeight * 12;
    Picture1 = std::make_unique<forms::PictureBox>(f, "Picture1", -1);
    Picture1->Move(2505, 1440, boxWidth, boxHeight);
    Picture2 = std::make_unique<forms::PictureBox>(f, "Picture2", -1);
    Picture2->Move(7260, 1440, boxWidth, boxHeight);
    forms::PictureBox* boxes[2] = {Picture1.get(), Picture2.get()};
    for (int s = 0; s < 2; ++s) {
        QWidget* box = boxes[s]->Widget();
        Label3[static_cast<std::size_t>(2 + s)] = MakeLabel(f, "Label3", 2 + s, 0, 0, kUnitPinWidth, 735, box);
        Label4[static_cast<std::size_t>(2 + s)] = MakeLabel(f, "Label4", 2 + s, 1170, 0, kColumnWidth, 735, box);
        auto& pins = s == 0 ? Label20 : Label30;
        auto& functions = s == 0 ? Label21 : Label31;
        for (int r = 0; r < 12; ++r) {
            const int top = kUnitRowsTop + kDidoprintRowHeight * r;
            pins[static_cast<std::size_t>(r)] =
                MakeLabel(f, s == 0 ? "Label20" : "Label30", r, 0, top, kUnitPinWidth, kDidoprintRowHeight, box);
            functions[static_cast<std::size_t>(r)] =
                MakeLabel(f, s == 0 ? "Label21" : "Label31", r, 1170, top, kColumnWidth, kDidoprintRowHeight, box);
        }
    }
    Move(0, 0, 11100, 5100);
}

DidoDevSetPri_frm::~DidoDevSetPri_frm() = default;

void DidoDevSetPri_frm::Form_Load() {
    app::ApplyFormLook(*this, -1);
    const auto& board = LiveWindow<DidoDevSet_frm>(kDeviceSettingWindow);
    CopyCaption(*Label1, *board.Label1);
    CopyCaption(*Label16, *board.Label16);
    for (std::size_t i = 0; i < 2; ++i) {
        CopyCaption(*Label2[i], *board.Label2[i]);
        CopyCaption(*Label3[i], *board.Label3[i]);
        CopyCaption(*Label4[i], *board.Label4[i]);
        CopyCaption(*Label5[i], *board.Label5[i]);
        CopyCaption(*Label6[i], *board.Label6[i]);
        CopyCaption(*Label7[i], *board.Label7[i]);
    }
    for (std::size_t r = 0; r < 10; ++r) {
        CopyLabel(*Label8[r], *board.Label8[r]);
        CopyLabel(*Label9[r], *board.Label9[r]);
        CopyLabel(*Label10[r], *board.Label10[r]);
        CopyLabel(*Label11[r], *board.Label11[r]);
        CopyLabel(*Label12[r], *board.Label12[r]);
        CopyLabel(*Label13[r], *board.Label13[r]);
        CopyLabel(*Label14[r], *board.Label14[r]);
        CopyLabel(*Label15[r], *board.Label15[r]);
    }
    // One function column per pin: its header covers both header lines.
    if (app::AmplifierType == 23 || (app::AmplifierType == 20 && app::AmplifierSubKind == 1)) {
        for (std::size_t i = 0; i < 2; ++i) {
            Label4[i]->Move(Label4[i]->Left(), Label4[i]->Top(), kColumnWidth, 735);
            Label5[i]->SetVisible(false);
            Label6[i]->SetVisible(false);
            Label7[i]->SetVisible(false);
        }
    }
    const int frame = Height() - ScaleHeight();
    if (app::ExtUnitType == 0 || app::SpecialFlag != 0) {
        Picture1->SetVisible(false);
        Picture2->SetVisible(false);
        SetHeight(frame + Label8[9]->Top() + Label8[9]->Height() + 50);
        return;
    }
    Picture1->SetVisible(true);
    Picture2->SetVisible(true);
    Picture1->Move(Label5[0]->Left() + Label5[0]->Width(), Label3[0]->Top());
    Picture2->Move(Label5[1]->Left() + Label5[1]->Width(), Label3[0]->Top());
    SetHeight(frame + Picture1->Top() + Picture1->Height() + 50);
    Label3[2]->SetCaption(Label3[0]->Caption());
    Label3[3]->SetCaption(Label3[1]->Caption());
    Label4[2]->SetCaption(Label4[0]->Caption());
    Label4[3]->SetCaption(Label4[1]->Caption());
    for (std::size_t r = 0; r < 12; ++r) {
        CopyLabel(*Label20[r], *board.Label20[r]);
        CopyLabel(*Label21[r], *board.Label21[r]);
        CopyLabel(*Label30[r], *board.Label30[r]);
        CopyLabel(*Label31[r], *board.Label31[r]);
    }
}

// ---- the device check layout ---------------------------------------------------------------

DidoDevChkPri_frm::DidoDevChkPri_frm() : Form(kDeviceCheckPrintLayout, forms::FormKind::TopLevel) {
    Form& f = *this;
    Label1[0] = MakeLabel(f, "Label1", 0, 645, 120, 3360, 255);
    Label1[1] = MakeLabel(f, "Label1", 1, 4245, 120, 3360, 255);
    Label6 = MakeLabel(f, "Label6", -1, 9840, 120, 2115, 255);
    const int nameLeft[4] = {645, 2325, 4245, 5925}, cellLeft[4] = {1605, 3285, 5205, 6885};
    for (int j = 0; j < 4; ++j) {
        const auto i = static_cast<std::size_t>(j);
        Label2[i] = MakeLabel(f, "Label2", j, nameLeft[j], 480, kCheckNameWidth, 255);
        Label3[i] = MakeLabel(f, "Label3", j, cellLeft[j], 480, kCheckCellWidth, 255);
    }
    for (int k = 0; k < kCheckRows; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const int column = k / kCheckRowsPerColumn;
        const int top = kCheckRowTop + kCheckRowStep * (k % kCheckRowsPerColumn);
        Label4[i] = MakeLabel(f, "Label4", k, nameLeft[column], top, kCheckNameWidth, kCheckRowHeight);
        Label5[i] = MakeLabel(f, "Label5", k, cellLeft[column], top, kCheckCellWidth, kCheckRowHeight);
        Label8[i] = MakeLabel(f, "Label8", k, nameLeft[2 + column], top, kCheckNameWidth, kCheckRowHeight);
        Label9[i] = MakeLabel(f, "Label9", k, cellLeft[2 + column], top, kCheckCellWidth, kCheckRowHeight);
        Shape1[i] = std::make_unique<forms::ShapeControl>(f, "Shape1", k);
        Shape1[i]->Move(nameLeft[column], top, kCheckNameWidth + kCheckCellWidth, kCheckRowHeight);
        Shape2[i] = std::make_unique<forms::ShapeControl>(f, "Shape2", k);
        Shape2[i]->Move(nameLeft[2 + column], top, kCheckNameWidth + kCheckCellWidth, kCheckRowHeight);
    }
    const int legendTop[4] = {480, 945, 1545, 2010}, textTop[4] = {585, 1035, 1680, 2160};
    for (int j = 0; j < 4; ++j) {
        const auto i = static_cast<std::size_t>(j);
        Label10[i] = MakeLabel(f, "Label10", j, 9420, legendTop[j], 735, 480);
        Label10[i]->SetAlignment(2);
        Label11[i] = MakeLabel(f, "Label11", j, 7680, textTop[j], 1695, 255);
    }
    // The frame around the legend.
    Shape3 = std::make_unique<forms::ShapeControl>(f, "Shape3", 1);
    Shape3->Move(7620, 420, 2640, 2130);
    Move(0, 0, 12100, kCheckRowTop + kCheckRowStep * kCheckRowsPerColumn + 120);
}

DidoDevChkPri_frm::~DidoDevChkPri_frm() = default;

void DidoDevChkPri_frm::Form_Load() {
    app::ApplyFormLook(*this, -1);
    const auto& check = LiveWindow<DidoDevChk_frm>(kDeviceCheckWindow);
    SetCaption(check.Caption());
    for (std::size_t i = 0; i < 2; ++i) CopyCaption(*Label1[i], *check.Label1[i]);
    for (std::size_t j = 0; j < 4; ++j) {
        CopyCaption(*Label2[j], *check.Label2[j]);
        CopyCaption(*Label3[j], *check.Label3[j]);
        CopyCaption(*Label11[j], *check.Label11[j]);
    }
    Label10[0]->SetBackColor(kPaperGrey);
    Label10[1]->SetBackColor(kPaperWhite);
    Label10[2]->SetBackColor(kPaperGrey);
    Label10[3]->SetBackColor(kPaperGrey);
    // The second columns' headers only over a second column (a table of 20 elements or more).
    if (InputDeviceTable.size() < 20) {
        Label2[1]->SetVisible(false);
        Label3[1]->SetVisible(false);
    }
    if (OutputDeviceTable.size() < 20) {
        Label2[3]->SetVisible(false);
        Label3[3]->SetVisible(false);
    }
    for (std::size_t k = 0; k < kCheckRows; ++k) {
        for (forms::Label* l : {Label4[k].get(), Label5[k].get(), Label8[k].get(), Label9[k].get()}) {
            l->SetVisible(false);
            l->SetBackColor(kPaperWhite);
        }
        Shape1[k]->SetVisible(false);
        Shape2[k]->SetVisible(false);
    }
    // Each copied text stands on the second line of its row. A name in grey text (a function
    // neither offered nor assigned) is not printed: its box stays empty.
    for (std::size_t k = 0; k < kCheckRows; ++k) {
        const forms::Label& inName = *check.Label4[k];
        const forms::Label& outName = *check.Label8[k];
        if (ShowsName(inName)) {
            Label4[k]->SetVisible(true);
            Label5[k]->SetVisible(true);
            if (inName.ForeColor() != kCheckGrey) Label4[k]->SetCaption(kDidoprintCrLf + inName.Caption());
        }
        if (ShowsName(outName)) {
            Label8[k]->SetVisible(true);
            Label9[k]->SetVisible(true);
            if (outName.ForeColor() != kCheckGrey) Label8[k]->SetCaption(kDidoprintCrLf + outName.Caption());
        }
        if (inName.BackColor() == kCheckUsed) Label4[k]->SetBackColor(kPaperGrey);
        if (outName.BackColor() == kCheckUsed) Label8[k]->SetBackColor(kPaperGrey);
        if (check.Label5[k]->BackColor() == kCheckSelectable) Label5[k]->SetBackColor(kPaperGrey);
        if (check.Label9[k]->BackColor() == kCheckSelectable) Label9[k]->SetBackColor(kPaperGrey);
    }
    for (std::size_t k = 0; k < kCheckRows; ++k) {
        if (!check.Label5[k]->Caption().empty()) Label5[k]->SetCaption(kDidoprintCrLf + check.Label5[k]->Caption());
        if (!check.Label9[k]->Caption().empty()) Label9[k]->SetCaption(kDidoprintCrLf + check.Label9[k]->Caption());
    }
    Label10[3]->SetCaption(kDidoprintCrLf + check.Label10[3]->Caption());
}

// ---- printing ------------------------------------------------------------------------------

void PrintLayoutPage(forms::Form& layout, forms::Label& dateLabel) {
    struct UnloadAfter {
        forms::Form& layout;
        ~UnloadAfter() {
            if (layout.IsLoaded()) layout.Unload();
        }
    } unloadAfter{layout};
    layout.Load();
    dateLabel.SetCaption(vb::FormatDateTime(vb::LocalNow(), "General Date"));
    layout.Widget()->update();
    const QImage image = forms::GrabWidget(layout.Widget());
    std::string error;
    if (!forms::PrintImage(image, forms::CurrentPrinter(), &error))
        throw vb::VbError(482, error.empty() ? vb::VbErrorText(482) : error);
}

void DidoDevSet_frm::DioDevPrint() {
    DidoDevSetPri_frm layout;
    PrintLayoutPage(layout, *layout.Label50);
}

void DidoDevChk_frm::DioChkPrint() {
    DidoDevChkPri_frm layout;
    PrintLayoutPage(layout, *layout.Label6);
}

}  // namespace twr::io
