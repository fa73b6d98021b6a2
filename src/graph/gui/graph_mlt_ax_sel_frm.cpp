#include "graph/gui/graph_mlt_ax_sel_frm.h"

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/board_scan.h"
#include "comm/station_selection.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/time_base.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr const char* kDialogName = "graphMltAxSel_frm";
constexpr std::int16_t kStyleOkCancelQuestion = 33;
constexpr forms::VbColor kWhite = forms::RGB(255, 255, 255);
constexpr forms::VbColor kLightGrey = forms::RGB(224, 224, 224);
// The text of a disabled list on its light grey: dimmed, still readable.
constexpr forms::VbColor kDimText = forms::RGB(96, 96, 96);

int GraphMltAxSelTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
void GraphMltAxSelPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(GraphMltAxSelTw(left), GraphMltAxSelTw(top), GraphMltAxSelTw(width), GraphMltAxSelTw(height));
}

long ShownCode(const forms::ComboBox& list) {
    const int i = list.ListIndex();
    return i < 0 ? -1 : list.ItemData(i);
}

// The codes of a list's entries, in list order.
std::vector<SignalItem> CodesOf(const forms::ComboBox& list) {
    std::vector<SignalItem> items;
    for (int i = 0; i < list.ListCount(); ++i) items.push_back({std::string(), list.ItemData(i)});
    return items;
}

void Append(forms::ComboBox& list, const std::vector<SignalItem>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
        list.AddItem(items[i].text);
        list.SetItemData(list.ListCount() - 1, items[i].data);
    }
}

// The position a stored channel shows: the stored position while its entry carries the stored
// code, else the entry of that code (0 when the list lacks it).
int StoredPosition(const forms::ComboBox& list, int position, long code, bool inUse) {
    const bool keep =
        position >= 0 && position < list.ListCount() && !(position == 0 && inUse) && list.ItemData(position) == code;
    if (keep) return position;
    const int found = GetAnaDgiIdx(CodesOf(list), code);
    return found < 0 ? 0 : found;
}

// Row geometry in pixels: the analog channels on a row's first line, the digital on its second.
constexpr double kGraphMltAxSelRowTop = 22, kGraphMltAxSelRowStep = 54;
constexpr double kAnaStep = 174, kDigStep = 138;
constexpr double kPanelWidth = 664;
constexpr double kEvalTop = kGraphMltAxSelRowTop + kAxChSelRows * kGraphMltAxSelRowStep + 6;

}  // namespace

graphMltAxSel_frm::graphMltAxSel_frm() : forms::Form(kDialogName, forms::FormKind::Dialog) { Layout(); }

graphMltAxSel_frm::~graphMltAxSel_frm() = default;

forms::ComboBox& graphMltAxSel_frm::AnaList(int row, int channel) const {
    if (row < 0 || row >= kAxChSelRows || channel < 0 || channel >= 3) vb::RaiseVbError(vb::VbErrSubscript);
    return *CmbACh[static_cast<std::size_t>(channel)][static_cast<std::size_t>(row)];
}

forms::ComboBox& graphMltAxSel_frm::DigList(int row, int channel) const {
    if (row < 0 || row >= kAxChSelRows || channel < 0 || channel >= 4) vb::RaiseVbError(vb::VbErrSubscript);
    return *CmbDCh[static_cast<std::size_t>(channel)][static_cast<std::size_t>(row)];
}

void graphMltAxSel_frm::Layout() {
    using namespace forms;
    Form& f = *this;
    Picture1 = std::make_unique<PictureBox>(f, "Picture1", -1);
    QWidget* panel = Picture1->Widget();
    const auto label = [&](const char* name, int index, double x, double y, double w) {
        auto l = std::make_unique<Label>(f, name, index, panel);
        GraphMltAxSelPlace(*l, x, y, w, 14);
        return l;
    };
    Label1[0] = label("Label1", 0, 8, 4, 90);
    Label1[1] = label("Label1", 1, 104, 4, 270);
    Label1[2] = label("Label1", 2, 380, 4, 270);
    static constexpr const char* kAna[3] = {"CmbACh_1", "CmbACh_2", "CmbACh_3"};
    static constexpr const char* kAnaLabel[3] = {"lblCh1_a", "lblCh2_a", "lblCh3_a"};
    static constexpr const char* kDig[4] = {"CmbDCh_1", "CmbDCh_2", "CmbDCh_3", "CmbDCh_4"};
    static constexpr const char* kDigLabel[4] = {"lblCh1_d", "lblCh2_d", "lblCh3_d", "lblCh4_d"};
    for (int r = 0; r < kAxChSelRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const double y = kGraphMltAxSelRowTop + r * kGraphMltAxSelRowStep;
        Combo1[i] = std::make_unique<ComboBox>(f, "Combo1", r, panel);
        GraphMltAxSelPlace(*Combo1[i], 8, y, 90, 21);
        Combo1[i]->Click = [this, r] { Combo1_Click(r); };
        for (std::size_t k = 0; k < 3; ++k) {
            const double x = 104 + kAnaStep * static_cast<double>(k);
            lblCh_a[k][i] = label(kAnaLabel[k], r, x, y + 3, 28);
            CmbACh[k][i] = std::make_unique<ComboBox>(f, kAna[k], r, panel);
            GraphMltAxSelPlace(*CmbACh[k][i], x + 30, y, 140, 21);
            CmbACh[k][i]->Click = [this] { ChgSettleOvr(); };
        }
        for (std::size_t k = 0; k < 4; ++k) {
            const double x = 104 + kDigStep * static_cast<double>(k);
            lblCh_d[k][i] = label(kDigLabel[k], r, x, y + 27, 28);
            CmbDCh[k][i] = std::make_unique<ComboBox>(f, kDig[k], r, panel);
            GraphMltAxSelPlace(*CmbDCh[k][i], x + 30, y + 24, 104, 21);
        }
        Line1[i] = std::make_unique<LineShape>(f, "Line1", r, panel);
        Line1[i]->SetPoints(GraphMltAxSelTw(8), GraphMltAxSelTw(y + 50), GraphMltAxSelTw(kPanelWidth - 8),
                            GraphMltAxSelTw(y + 50));
    }
    // The settling-time section on the left, the overshoot section on the right.
    const double e = kEvalTop;
    lblSeitei = label("lblSeitei", -1, 8, e, 150);
    lblSeitei2 = label("lblSeitei2", -1, 160, e, 20);
    lblSeitei3 = label("lblSeitei3", -1, 8, e + 22, 90);
    ComboSeitei = std::make_unique<ComboBox>(f, "ComboSeitei", -1, panel);
    GraphMltAxSelPlace(*ComboSeitei, 100, e + 19, 180, 21);
    lblSeiteiP = label("lblSeiteiP", -1, 8, e + 48, 110);
    txtSeiteiP = std::make_unique<TextBox>(f, "txtSeiteiP", -1, panel);
    GraphMltAxSelPlace(*txtSeiteiP, 120, e + 46, 60, 19);
    lblSeiteiPU = label("lblSeiteiPU", -1, 184, e + 48, 50);
    lblSeiteiV = label("lblSeiteiV", -1, 8, e + 72, 110);
    txtSeiteiV = std::make_unique<TextBox>(f, "txtSeiteiV", -1, panel);
    GraphMltAxSelPlace(*txtSeiteiV, 120, e + 70, 60, 19);
    lblSeiteiVU = label("lblSeiteiVU", -1, 184, e + 72, 50);
    lblOverS = label("lblOverS", -1, 340, e, 150);
    lblOverS2 = label("lblOverS2", -1, 340, e + 22, 70);
    lblOverS3 = label("lblOverS3", -1, 412, e + 22, 70);
    ComboOverS = std::make_unique<ComboBox>(f, "ComboOverS", -1, panel);
    GraphMltAxSelPlace(*ComboOverS, 484, e + 19, 150, 21);
    lblOverST = label("lblOverST", -1, 340, e + 48, 110);
    txtOverST = std::make_unique<TextBox>(f, "txtOverST", -1, panel);
    GraphMltAxSelPlace(*txtOverST, 452, e + 46, 60, 19);
    lblOverSTU = label("lblOverSTU", -1, 516, e + 48, 50);
    const double panelHeight = e + 100;
    GraphMltAxSelPlace(*Picture1, 0, 0, kPanelWidth, panelHeight);

    BtnOK = std::make_unique<CommandButton>(f, "BtnOK", -1);
    GraphMltAxSelPlace(*BtnOK, kPanelWidth + 8, 8, 100, 26);
    BtnCancel = std::make_unique<CommandButton>(f, "BtnCancel", -1);
    GraphMltAxSelPlace(*BtnCancel, kPanelWidth + 8, 40, 100, 26);
    BtnIni = std::make_unique<CommandButton>(f, "BtnIni", -1);
    GraphMltAxSelPlace(*BtnIni, kPanelWidth + 8, 80, 100, 26);
    VScroll1 = std::make_unique<ScrollBar>(f, "VScroll1", -1, nullptr, true);
    GraphMltAxSelPlace(*VScroll1, kPanelWidth + 116, 0, 17, panelHeight);
    VScroll1->SetVisible(false);

    BtnOK->Click = [this] { BtnOK_Click(); };
    BtnCancel->Click = [this] { BtnCancel_Click(); };
    BtnIni->Click = [this] { BtnIni_Click(); };
    ComboSeitei->Click = [this] { ChgSettleEnb(ComboSeitei->ListIndex()); };
    for (TextBox* box : {txtSeiteiP.get(), txtOverST.get()})
        box->KeyPress = [](int& key) { key = DigitKeyFilter(key); };
    VScroll1->Change = [this] { VScroll1_Change(); };
    // Client area: the panel, the button column and the scroll bar.
    SetWidth(GraphMltAxSelTw(kPanelWidth + 140));
    SetHeight(GraphMltAxSelTw(panelHeight + 8) + (Height() - ScaleHeight()));
    designHeight_ = Height();
}

void graphMltAxSel_frm::RunTimeError(int number) {
    app::ShowMessage("0039", std::to_string(number), app::kStyleExclamation, 0);
    forms::SetMousePointer(forms::vbDefault);
}

void graphMltAxSel_frm::Form_Load() {
    activated_ = settleRestored_ = overRestored_ = false;
    RowInUse.fill(0);
    marks = EvaluationMarks{};
    AxCount = AxRows = 0;
    try {
        app::ApplyFormLook(*this, 0);
        if (app::LanguageCode != "JP") {
            for (auto& l : Label1) l->SetFontSize(8);
            for (std::size_t i = 0; i < static_cast<std::size_t>(kAxChSelRows); ++i) {
                Combo1[i]->SetFontSize(8);
                for (std::size_t k = 0; k < 3; ++k) {
                    CmbACh[k][i]->SetFontSize(8);
                    lblCh_a[k][i]->SetFontSize(8);
                }
                for (std::size_t k = 0; k < 4; ++k) {
                    CmbDCh[k][i]->SetFontSize(8);
                    lblCh_d[k][i]->SetFontSize(8);
                }
            }
        }
        // The dialog is used again and again: each use starts at its full height, unscrolled.
        SetHeight(designHeight_);
        VScroll1->SetVisible(false);
        VScroll1->SetValue(0);
        Picture1->SetTop(0);
        FormText.assign(33, std::string());
        if (app::LoadFormTexts(FormText, "E201") == 0) {
            Unload();
            return;
        }
        SetChr();
        WorkSel = AxChSel;
        for (int r = 0; r < kAxChSelRows; ++r) {
            int off = 0;
            ChgCmbEnb(r, off);
        }
        ChgSettleEnb(-1);
        ChgOvrShtEnb(false);
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
    }
}

void graphMltAxSel_frm::SetChr() {
    const auto t = [this](int n) -> const std::string& { return FormText[static_cast<std::size_t>(n)]; };
    SetCaption(t(1));
    for (std::size_t h = 0; h < 3; ++h) Label1[h]->SetCaption(t(2 + static_cast<int>(h)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(kAxChSelRows); ++i) {
        for (std::size_t k = 0; k < 3; ++k) lblCh_a[k][i]->SetCaption(t(5 + static_cast<int>(k)));
        for (std::size_t k = 0; k < 4; ++k) lblCh_d[k][i]->SetCaption(t(5 + static_cast<int>(k)));
    }
    lblSeitei->SetCaption(t(9));
    lblSeitei3->SetCaption(t(10));
    lblSeiteiP->SetCaption(t(11));
    txtSeiteiP->SetText(vb::CStr(vb::Val(t(12))));
    lblSeiteiPU->SetCaption(t(13));
    lblSeiteiV->SetCaption(t(14));
    lblSeiteiVU->SetCaption(t(16));
    lblOverS->SetCaption(t(21));
    lblOverS2->SetCaption(t(22));
    lblOverS3->SetCaption(t(23));
    lblOverST->SetCaption(t(24));
    txtOverST->SetText(vb::CStr(vb::Val(t(25))));
    lblOverSTU->SetCaption(t(26));
    const auto fill = [&](forms::ComboBox& list, int countEntry) {
        list.Clear();
        const int n = static_cast<int>(vb::Val(t(countEntry)));
        for (int k = 0; k < n && countEntry + 1 + k < static_cast<int>(FormText.size()); ++k)
            list.AddItem(t(countEntry + 1 + k));
        list.SetListIndexQuiet(list.ListCount() > 0 ? 0 : -1);
    };
    fill(*ComboSeitei, 17);
    fill(*ComboOverS, 27);
    BtnOK->SetCaption(app::CommonButtonTexts[1]);
    BtnCancel->SetCaption(app::CommonButtonTexts[3]);
    BtnIni->SetCaption(t(32));
}

void graphMltAxSel_frm::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    FirstActivation();
}

void graphMltAxSel_frm::FirstActivation() {
    try {
        if (const int h = ScrolledDialogHeight(Height(), forms::ScreenHeight()); h > 0) {
            SetHeight(h);
            VScroll1->Move(VScroll1->Left(), 0, VScroll1->Width(), ScaleHeight());
            VScroll1->SetMin(0);
            VScroll1->SetMax(100);
            VScroll1->SetLargeChange(50);
            VScroll1->SetSmallChange(10);
            VScroll1->SetVisible(true);
            Picture1->SetTop(0);
        }
        if (!app::IsOnline) app::ShowMessage("0221", "", app::kStyleInformation, 0);
        if (!SetAxData(AxCount, AxRows)) {
            Unload();
            return;
        }
        ClrChCmb(1, -1);
        ClrChCmb(2, -1);
        ShwCmbDt();
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
    }
}

bool graphMltAxSel_frm::SetAxData(int& axCount, int& axRows) {
    try {
        AxLists = MultiAxisStations(GraphMltMode);
        std::vector<bool> available(AxLists.size(), false);
        if (GraphMltMode == 1) {
            std::vector<std::int16_t> present(AxLists.size(), 0);
            if (!comm::ReadAmplifierInfo(present)) return false;
            available = AnsweringFromInfo(AxLists, present);
        } else if (GraphMltMode == 2) {
            // A fresh look behind the board: an axis that stopped answering is not offered.
            app::BoardAxisListSet scanned;
            if (comm::ScanBoardStations(app::BoardUnit, app::BoardHead, scanned) == -1)
                available = AnsweringFromScan(AxLists, scanned.axisNumbers);
        }
        axCount = static_cast<int>(std::count(available.begin(), available.end(), true));
        MatchStoredRows(WorkSel, AxLists, available, FormText[30]);
        for (auto& list : Combo1) {
            list->Clear();
            list->AddItem(" ");
            list->SetItemData(0, -1);
        }
        axRows = 0;
        if (axCount == 0) return true;
        axRows = std::min(kAxChSelRows, axCount);
        const std::vector<SignalItem> items = AxisItems(AxLists, available, FormText[31]);
        for (int d = 0; d < axRows; ++d) {
            int on = -1;
            ChgCmbEnb(d, on);
            forms::ComboBox& list = *Combo1[static_cast<std::size_t>(d)];
            Append(list, items, 1);
            MltAxChSelRec& row = WorkSel[static_cast<std::size_t>(d)];
            for (int p = 1; p < list.ListCount(); ++p)
                if (list.ItemData(p) == row.axis) row.axisPos = static_cast<std::int16_t>(p);
        }
        return true;
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
        return false;
    }
}

void graphMltAxSel_frm::ShwCmbDt() {
    for (int r = 0; r < kAxChSelRows; ++r) {
        const MltAxChSelRec& row = WorkSel[static_cast<std::size_t>(r)];
        Combo1[static_cast<std::size_t>(r)]->SetListIndexQuiet(row.axisPos);
        Combo1_Click(r);
        const bool inUse = row.inUse == 1;
        for (int k = 0; k < 3; ++k) {
            forms::ComboBox& list = AnaList(r, k);
            const auto c = static_cast<std::size_t>(k);
            list.SetListIndex(StoredPosition(list, row.aChPos[c], row.aChCode[c], inUse));
        }
        for (int k = 0; k < 4; ++k) {
            forms::ComboBox& list = DigList(r, k);
            const auto c = static_cast<std::size_t>(k);
            list.SetListIndex(StoredPosition(list, row.dChPos[c], row.dChCode[c], inUse));
        }
        RestoreEvaluation(row);
    }
}

void graphMltAxSel_frm::RestoreEvaluation(const MltAxChSelRec& row) {
    if (!settleRestored_ && row.seiteiSel != -1 && ComboSeitei->Enabled()) {
        settleRestored_ = true;
        ComboSeitei->SetListIndex(row.seiteiSel);
        ChgSettleEnb(ComboSeitei->ListIndex());
        if (row.seiteiSel == 1) txtSeiteiP->SetText(std::to_string(row.seiteiVal1));
        if (row.seiteiSel == 2) txtSeiteiP->SetText(std::to_string(row.seiteiVal2));
    }
    if (!overRestored_ && row.overSSel != -1 && ComboOverS->Enabled()) {
        overRestored_ = true;
        ComboOverS->SetListIndex(row.overSSel);
        if (txtOverST->Enabled()) txtOverST->SetText(std::to_string(row.overSTime));
    }
}

int graphMltAxSel_frm::RowKind(int row) const {
    return RowKindOf(AxLists, ShownCode(*Combo1[static_cast<std::size_t>(row)]));
}

void graphMltAxSel_frm::Combo1_Click(int row) {
    try {
        const auto i = static_cast<std::size_t>(row);
        int on = -1;
        if (!text::Trim(Combo1[i]->Text()).empty()) {
            RowInUse[i] = 1;
            ChgCmbEnb(row, on);
            std::array<long, 3> ana{};
            std::array<long, 4> dig{};
            for (int k = 0; k < 3; ++k) ana[static_cast<std::size_t>(k)] = ShownCode(AnaList(row, k));
            for (int k = 0; k < 4; ++k) dig[static_cast<std::size_t>(k)] = ShownCode(DigList(row, k));
            SetAnaData(row);
            SetDigData(row);
            for (int k = 0; k < 3; ++k) {
                forms::ComboBox& list = AnaList(row, k);
                const long code = ana[static_cast<std::size_t>(k)];
                if (const int p = GetAnaDgiIdx(CodesOf(list), code); code != -1 && p >= 0) list.SetListIndex(p);
            }
            for (int k = 0; k < 4; ++k) {
                forms::ComboBox& list = DigList(row, k);
                const long code = dig[static_cast<std::size_t>(k)];
                if (const int p = GetAnaDgiIdx(CodesOf(list), code); code != -1 && p >= 0) list.SetListIndex(p);
            }
        } else {
            RowInUse[i] = 0;
            ChgCmbEnb(row, on);
            ClrChCmb(1, row);
            ClrChCmb(2, row);
        }
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
    }
}

void graphMltAxSel_frm::ChgCmbEnb(int row, int& enable) {
    if (enable == -1 && row >= AxRows) return;
    const auto i = static_cast<std::size_t>(row);
    forms::VbColor color = enable == -1 ? kWhite : kLightGrey;
    forms::ComboBox& axis = *Combo1[i];
    axis.SetEnabled(enable == -1);
    axis.SetBackColor(color);
    axis.SetForeColor(enable == -1 ? forms::vbBlack : kDimText);
    const bool blank = text::Trim(axis.Text()).empty();
    if (blank && AnaList(row, 0).Enabled()) {
        enable = 0;
        color = kLightGrey;
    }
    if ((!blank && enable == -1) || enable == 0) {
        const bool on = enable == -1;
        for (std::size_t k = 0; k < 3; ++k) {
            CmbACh[k][i]->SetEnabled(on);
            CmbACh[k][i]->SetBackColor(color);
            CmbACh[k][i]->SetForeColor(on ? forms::vbBlack : kDimText);
            lblCh_a[k][i]->SetEnabled(on);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            CmbDCh[k][i]->SetEnabled(on);
            CmbDCh[k][i]->SetBackColor(color);
            CmbDCh[k][i]->SetForeColor(on ? forms::vbBlack : kDimText);
            lblCh_d[k][i]->SetEnabled(on);
        }
    }
}

void graphMltAxSel_frm::ClrChCmb(int kind, int row) {
    for (int r = 0; r < kAxChSelRows; ++r) {
        if (row != -1 && r != row) continue;
        const int channels = kind == 1 ? 3 : 4;
        for (int k = 0; k < channels; ++k) {
            forms::ComboBox& list = kind == 1 ? AnaList(r, k) : DigList(r, k);
            list.Clear();
            list.AddItem(FormText[30]);
            list.SetItemData(0, -1);
            list.SetListIndexQuiet(0);
        }
    }
    if (kind == 1) ChgSettleOvr();
}

void graphMltAxSel_frm::SetAnaData(int row) {
    const int kind = RowKind(row);
    ClrChCmb(1, row);
    const std::vector<SignalItem> items = FillRowAnalog(row, kind, FormText[30]);
    for (int k = 0; k < 3; ++k) Append(AnaList(row, k), items, 1);
}

void graphMltAxSel_frm::SetDigData(int row) {
    const int kind = RowKind(row);
    ClrChCmb(2, row);
    const std::vector<SignalItem> items = FillRowDigital(row, kind, FormText[30]);
    for (int k = 0; k < 4; ++k) Append(DigList(row, k), items, 1);
}

void graphMltAxSel_frm::ChgSettleOvr() {
    try {
        std::array<std::array<long, 3>, kAxChSelRows> codes{};
        for (int r = 0; r < kAxChSelRows; ++r)
            for (int k = 0; k < 3; ++k) {
                const forms::ComboBox& list = AnaList(r, k);
                codes[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] =
                    list.ListIndex() < 0 ? kNoSelection : list.ItemData(list.ListIndex());
            }
        marks = MarkEvaluationRows(codes);
        ChgSettleEnb(marks.settleState);
        ChgOvrShtEnb(marks.overshoot);
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
    }
}

void graphMltAxSel_frm::ChgSettleEnb(int state) {
    SettleSection s{ComboSeitei->Enabled(), lblSeitei->Enabled(),   txtSeiteiP->Enabled(),
                    lblSeiteiP->Enabled(),  lblSeiteiPU->Enabled(), lblSeiteiVU->Enabled()};
    ChangeSettleSection(state, ComboSeitei->ListIndex(), s);
    ComboSeitei->SetEnabled(s.combo);
    for (forms::Label* l : {lblSeitei.get(), lblSeitei2.get(), lblSeitei3.get()}) l->SetEnabled(s.labels);
    txtSeiteiP->SetEnabled(s.valueBox);
    lblSeiteiP->SetEnabled(s.valueCaption);
    lblSeiteiPU->SetEnabled(s.unitWidth);
    lblSeiteiVU->SetEnabled(s.unitLevel);
    // The level has no box of its own: the value box takes it at position 2.
    txtSeiteiV->SetEnabled(false);
}

void graphMltAxSel_frm::ChgOvrShtEnb(bool on) {
    ComboOverS->SetEnabled(on);
    txtOverST->SetEnabled(on);
    for (forms::Label* l : {lblOverS.get(), lblOverS2.get(), lblOverS3.get(), lblOverST.get(), lblOverSTU.get()})
        l->SetEnabled(on);
}

void graphMltAxSel_frm::BtnOK_Click() {
    try {
        std::array<bool, kAxChSelRows> inUse{};
        std::array<int, kAxChSelRows> position{};
        std::array<long, kAxChSelRows> station{};
        for (std::size_t r = 0; r < inUse.size(); ++r) {
            inUse[r] = RowInUse[r] == 1;
            position[r] = Combo1[r]->ListIndex();
            station[r] = ShownCode(*Combo1[r]);
        }
        if (const int r = SameAxisRow(inUse, position); r >= 0) {
            app::ShowMessage("0342", "", app::kStyleExclamation, 0);
            return;
        }
        if (const int r = TwoAxisUnitRow(inUse, station, AxLists); r >= 0) {
            app::ShowMessage("0334", "", app::kStyleExclamation, 0);
            return;
        }
        // The whole choice is built first: AxChSel changes all at once or not at all.
        AxChSelArray out;
        ClrAxChSel(out, true, FormText[30]);
        for (int r = 0; r < kAxChSelRows; ++r) {
            const auto i = static_cast<std::size_t>(r);
            MltAxChSelRec& row = out[i];
            row.inUse = RowInUse[i];
            const int p = Combo1[i]->ListIndex();
            if (p <= 0) continue;
            row.axis = static_cast<std::int16_t>(Combo1[i]->ItemData(p));
            row.axisPos = static_cast<std::int16_t>(p);
            if (const int e = AxLists.IndexOf(row.axis); e >= 0) {
                row.AxKind = AxLists.StnKind[static_cast<std::size_t>(e)];
                row.AxUnit = AxLists.StnUnit[static_cast<std::size_t>(e)];
            }
            for (int k = 0; k < 3; ++k) {
                const forms::ComboBox& list = AnaList(r, k);
                const auto c = static_cast<std::size_t>(k);
                row.aChPos[c] = static_cast<std::int16_t>(list.ListIndex());
                row.aChCode[c] = static_cast<std::int16_t>(ShownCode(list));
                row.aChName[c] = text::Trim(list.Text());
                row.AChCap[c] = row.aChCode[c] == -1 ? row.aChName[c] : AxAnaTbl.At(row.aChCode[c], r).caption;
            }
            for (int k = 0; k < 4; ++k) {
                const forms::ComboBox& list = DigList(r, k);
                const auto c = static_cast<std::size_t>(k);
                row.dChPos[c] = static_cast<std::int16_t>(list.ListIndex());
                row.dChCode[c] = static_cast<std::int16_t>(ShownCode(list));
                row.dChName[c] = text::Trim(list.Text());
            }
        }
        EvaluationChoice choice;
        const auto boxValue = [](forms::TextBox& box) {
            std::string text = box.Text();
            const std::int32_t v = LimitedBoxValue(text);
            if (box.Enabled() && text != box.Text()) box.SetText(text);
            return v;
        };
        choice.settleOn = ComboSeitei->Enabled();
        choice.settlePosition = ComboSeitei->ListIndex();
        choice.settleValue = boxValue(*txtSeiteiP);
        choice.overOn = ComboOverS->Enabled();
        choice.overPosition = ComboOverS->ListIndex();
        choice.overTime = boxValue(*txtOverST);
        StoreEvaluation(out, marks, choice);
        AxChSel = out;
        ChSelChg = true;
        Unload();
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
    }
}

void graphMltAxSel_frm::BtnCancel_Click() { Unload(); }

void graphMltAxSel_frm::BtnIni_Click() {
    try {
        if (app::ShowMessage("0346", "", kStyleOkCancelQuestion, 0) == forms::vbCancel) return;
        static constexpr std::array<long, 3> kAnalog = {0, 1, 5};
        static constexpr std::array<long, 3> kDigital = {1005, 1008, 0};
        for (int b = 0; b < kAxChSelRows; ++b) {
            forms::ComboBox& axis = *Combo1[static_cast<std::size_t>(b)];
            if (!axis.Enabled()) continue;
            axis.SetListIndexQuiet(b + 1);
            Combo1_Click(b);
            const auto pick = [](forms::ComboBox& list, long code) {
                if (const int p = GetAnaDgiIdx(CodesOf(list), code); p >= 0) list.SetListIndex(p);
            };
            for (int k = 0; k < 3; ++k) pick(AnaList(b, k), kAnalog[static_cast<std::size_t>(k)]);
            for (int k = 0; k < 3; ++k) pick(DigList(b, k), kDigital[static_cast<std::size_t>(k)]);
            DigList(b, 3).SetListIndex(0);
        }
    } catch (const vb::VbError& e) {
        RunTimeError(e.number);
    }
}

void graphMltAxSel_frm::VScroll1_Change() {
    Picture1->SetTop(ScrolledPanelTop(Picture1->Height(), ScaleHeight(), VScroll1->Value()));
}

void RegisterMultiAxisSelectionDialog() {
    forms::RegisterFormType(kDialogName, [] { return std::make_unique<graphMltAxSel_frm>(); });
}

}  // namespace twr::graph
