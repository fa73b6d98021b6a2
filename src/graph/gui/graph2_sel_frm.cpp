/*
 * Builds and runs the modal dialog in which each graph channel gets a signal, a colour and, in
 * axis mode, an axis. The constructor creates, places and wires the controls, and Setup, run from
 * Form_Load, fills them from the owner's clsGraph2 and the axis records. Axis lists are filled
 * before signal lists, because TablesOf picks a channel's signal table from its axis choice. While
 * loaded_ is false the signal and axis handlers do nothing. BtnOK_Click first runs its checks on
 * copies of the axis records, then writes the graph, the axis records and the settings record of
 * the window.
 */
#include "graph/gui/graph2_sel_frm.h"

#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"
#include "graph/time_base.h"
#include "platform/forms/controls.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// Rounds to the nearest twip, halves away from zero, so a fractional product is not simply cut
// off.
int Graph2SelTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
void Graph2SelPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(Graph2SelTw(left), Graph2SelTw(top), Graph2SelTw(width), Graph2SelTw(height));
}
// An index of -1 marks a control that stands alone; members of a control array pass their position
// from 0.
template <class T, class... A>
std::unique_ptr<T> Graph2SelMake(forms::Form& f, const char* name, int index, A&&... a) {
    return std::make_unique<T>(f, name, index, std::forward<A>(a)...);
}

// The leading number of a box ("." decimal point; none reads 0), rounded half to even.
std::int32_t BoxNumber(const forms::TextBox& box) { return vb::CLng(vb::Round(vb::Val(box.Text()))); }

// Returns -1 when no row is selected. The blank axis row also carries -1, so callers treat
// "nothing selected" and "blank selected" alike.
long Graph2SelShownData(const forms::ComboBox& list) {
    const int i = list.ListIndex();
    return i < 0 ? -1 : list.ItemData(i);
}

// The list is cleared first, so row i is items[i] and the item data lands on the row just added.
// Clearing also drops the selection, so a caller that wants to keep it must read it beforehand.
void Fill(forms::ComboBox& list, const std::vector<SignalItem>& items) {
    list.Clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        list.AddItem(items[i].text);
        list.SetItemData(static_cast<int>(i), items[i].data);
    }
}

// The channels in the order the OK checks go through them: analog 0, digital 0, analog 1, ...
struct ChannelRef {
    bool analog;
    int ch;
};
// BtnOK_Click builds its conflict list in this same order and uses the returned index to pick an
// entry here, so both must stay in step. Digital 3 comes last because it has no analog partner.
constexpr ChannelRef kCheckOrder[] = {{true, 0}, {false, 0}, {true, 1}, {false, 1}, {true, 2}, {false, 2}, {false, 3}};

}  // namespace

// The dialog keeps a reference to the owner, which must outlive it. Nothing is read from the owner
// here; the contents come later, in Setup.
graph2Sel_frm::graph2Sel_frm(graph2_frm& owner) : forms::Form("graph2Sel_frm", forms::FormKind::Dialog), owner_(owner) {
    using namespace forms;
    Form& f = *this;
    for (int i = 0; i < 11; ++i) lblGraphSel[i] = Graph2SelMake<Label>(f, "lblGraphSel", i);
    for (int i = 0; i < 3; ++i) {
        CmbACh[i] = Graph2SelMake<ComboBox>(f, "CmbACh", i);
        CmbAChColor[i] = Graph2SelMake<ComboBox>(f, "CmbAChColor", i);
        Combo1[i] = Graph2SelMake<ComboBox>(f, "Combo1", i);
        ShapeAChColor[i] = Graph2SelMake<ShapeControl>(f, "ShapeAChColor", i);
    }
    for (int i = 0; i < 4; ++i) {
        CmbDCh[i] = Graph2SelMake<ComboBox>(f, "CmbDCh", i);
        CmbDChColor[i] = Graph2SelMake<ComboBox>(f, "CmbDChColor", i);
        Combo2[i] = Graph2SelMake<ComboBox>(f, "Combo2", i);
        ShapeDChColor[i] = Graph2SelMake<ShapeControl>(f, "ShapeDChColor", i);
    }
    Label1 = Graph2SelMake<Label>(f, "Label1", -1);
    ComboSeitei = Graph2SelMake<ComboBox>(f, "ComboSeitei", -1);
    ComboOverS = Graph2SelMake<ComboBox>(f, "ComboOverS", -1);
    txtSeiteiP = Graph2SelMake<TextBox>(f, "txtSeiteiP", -1);
    txtSeiteiV = Graph2SelMake<TextBox>(f, "txtSeiteiV", -1);
    txtOverST = Graph2SelMake<TextBox>(f, "txtOverST", -1);
    // This array and the next are parallel: name i goes to the label pointer at i, and the loop
    // length is taken from the names. Add or move entries in both together.
    const char* names[] = {"lblSeitei",   "lblSeitei2", "lblSeitei3", "lblSeiteiP", "lblSeiteiPU", "lblSeiteiV",
                           "lblSeiteiVU", "lblOverS",   "lblOverS2",  "lblOverS3",  "lblOverST",   "lblOverSTU"};
    std::unique_ptr<Label>* labels[] = {&lblSeitei,   &lblSeitei2, &lblSeitei3, &lblSeiteiP, &lblSeiteiPU, &lblSeiteiV,
                                        &lblSeiteiVU, &lblOverS,   &lblOverS2,  &lblOverS3,  &lblOverST,   &lblOverSTU};
    for (std::size_t i = 0; i < std::size(names); ++i) *labels[i] = Graph2SelMake<Label>(f, names[i], -1);
    BtnOK = Graph2SelMake<CommandButton>(f, "BtnOK", -1);
    BtnCancel = Graph2SelMake<CommandButton>(f, "BtnCancel", -1);

    // Design places (pixels): the analog block, the digital block, the evaluations, the buttons.
    Graph2SelPlace(*lblGraphSel[0], 8, 4, 200, 14);
    Graph2SelPlace(*Label1, 8, 20, 60, 14);
    Graph2SelPlace(*lblGraphSel[8], 300, 20, 100, 14);
    // The analog rows use labels 1, 2 and 10, because 3 is already the heading of the digital
    // block and 4 to 7 are its row captions.
    const int anaHead[3] = {1, 2, 10};
    for (int i = 0; i < 3; ++i) {
        // Rows are 26 pixels apart, so the analog rows start at 38, 64 and 90 and end above the
        // digital heading at 118.
        const double y = 38 + i * 26;
        Graph2SelPlace(*lblGraphSel[anaHead[i]], 8, y + 3, 40, 14);
        Graph2SelPlace(*Combo1[i], 50, y, 60, 21);
        Graph2SelPlace(*CmbACh[i], 114, y, 180, 21);
        Graph2SelPlace(*CmbAChColor[i], 300, y, 90, 21);
        Graph2SelPlace(*ShapeAChColor[i], 396, y + 2, 24, 16);
    }
    Graph2SelPlace(*lblGraphSel[3], 8, 118, 200, 14);
    Graph2SelPlace(*lblGraphSel[9], 300, 118, 100, 14);
    for (int i = 0; i < 4; ++i) {
        const double y = 136 + i * 26;
        Graph2SelPlace(*lblGraphSel[4 + i], 8, y + 3, 40, 14);
        Graph2SelPlace(*Combo2[i], 50, y, 60, 21);
        Graph2SelPlace(*CmbDCh[i], 114, y, 180, 21);
        Graph2SelPlace(*CmbDChColor[i], 300, y, 90, 21);
        Graph2SelPlace(*ShapeDChColor[i], 396, y + 2, 24, 16);
    }
    Graph2SelPlace(*lblSeitei, 440, 8, 120, 14);
    Graph2SelPlace(*lblSeitei2, 440, 24, 120, 14);
    Graph2SelPlace(*lblSeitei3, 440, 40, 160, 14);
    Graph2SelPlace(*ComboSeitei, 440, 58, 160, 21);
    // The value captions are as wide as "In-position width" needs at the installation's font.
    Graph2SelPlace(*lblSeiteiP, 440, 84, 104, 14);
    Graph2SelPlace(*txtSeiteiP, 546, 82, 56, 18);
    Graph2SelPlace(*lblSeiteiPU, 606, 84, 40, 14);
    Graph2SelPlace(*lblSeiteiV, 440, 106, 104, 14);
    Graph2SelPlace(*txtSeiteiV, 546, 104, 56, 18);
    Graph2SelPlace(*lblSeiteiVU, 606, 106, 40, 14);
    Graph2SelPlace(*lblOverS, 440, 136, 120, 14);
    Graph2SelPlace(*lblOverS2, 440, 152, 120, 14);
    Graph2SelPlace(*lblOverS3, 440, 168, 160, 14);
    Graph2SelPlace(*ComboOverS, 440, 186, 160, 21);
    Graph2SelPlace(*lblOverST, 440, 212, 104, 14);
    Graph2SelPlace(*txtOverST, 546, 210, 56, 18);
    Graph2SelPlace(*lblOverSTU, 606, 212, 40, 14);
    Graph2SelPlace(*BtnOK, 440, 244, 90, 26);
    Graph2SelPlace(*BtnCancel, 540, 244, 90, 26);
    SetWidth(Graph2SelTw(660));
    SetHeight(Graph2SelTw(310));

    BtnOK->Click = [this] { BtnOK_Click(); };
    BtnCancel->Click = [this] {
        // The flag is set before Unload, so whoever reads it after the window closes sees a
        // cancel.
        m_bCancel = true;
        Unload();
    };
    for (int i = 0; i < 3; ++i) {
        CmbACh[i]->Click = [this, i] { CmbACh_Click(i); };
        // A new axis can mean another signal table, so this channel's signal list is refilled.
        // AnaCmbSet counts channels from 1 because 0 means all of them, hence i + 1.
        Combo1[i]->Click = [this, i] {
            if (GraphMltMode != 0 && loaded_) AnaCmbSet(i + 1);
        };
        // The row number in a colour list is the colour number itself, so it goes straight to
        // ColorRGB.
        CmbAChColor[i]->Click = [this, i] {
            ShapeAChColor[i]->SetBackColor(owner_.m_clsGraph2->ColorRGB(CmbAChColor[i]->ListIndex()));
        };
    }
    for (int i = 0; i < 4; ++i) {
        Combo2[i]->Click = [this, i] {
            if (GraphMltMode != 0 && loaded_) DigCmbSet(i + 1);
        };
        CmbDChColor[i]->Click = [this, i] {
            ShapeDChColor[i]->SetBackColor(owner_.m_clsGraph2->ColorRGB(CmbDChColor[i]->ListIndex()));
        };
    }
    ComboSeitei->Click = [this] { ComboSeitei_Click(); };
    // txtSeiteiP serves both settling choices that need a number, 1 and 2, so it and the overshoot
    // box get the key filter and the clamp.
    for (forms::TextBox* box : {txtSeiteiP.get(), txtOverST.get()}) {
        box->KeyPress = [](int& key) { key = DigitKeyFilter(key); };
        box->LostFocus = [this, box] { ClampBox(*box); };
    }
}

graph2Sel_frm::~graph2Sel_frm() = default;

// Axis lists are shown for types 12 and 13 even when GraphMltMode is 0. In that case the axis is
// stored but does not change the signals offered, since TablesOf then returns the standard tables.
bool graph2Sel_frm::AxisMode() const {
    return app::AmplifierType == 12 || app::AmplifierType == 13 || GraphMltMode != 0;
}

void graph2Sel_frm::Form_Load() {
    // Closing the window any other way than OK counts as Cancel.
    m_bCancel = true;
    // Until Setup sets this, CmbACh_Click and the axis handlers return without acting, so a Click
    // raised while the lists are being filled cannot write axis records from half-filled lists.
    loaded_ = false;
    try {
        Setup();
    } catch (const vb::VbError& e) {
        // Setup may have thrown before its own reset of the busy flag, so the flag is cleared here
        // as well.
        SelectionDialogBusy = false;
        forms::SetMousePointer(forms::vbDefault);
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

void graph2Sel_frm::Form_Unload(int&) { loaded_ = false; }

// The order matters: captions and texts, then axis lists, then signal lists, which depend on the
// axis rows and on ChSelText, then the evaluations. Setting loaded_ and calling CmbACh_Click come
// last.
void graph2Sel_frm::Setup() {
    // Gives valid indexes 0 to 300; fillList below stops at 300 for that reason.
    ChSelText.assign(301, std::string());
    Label1->SetVisible(false);
    for (auto& c : Combo1) c->SetVisible(false);
    for (auto& c : Combo2) c->SetVisible(false);
    app::ApplyFormLook(*this, 0);
    SetCaption(GraphUiText[0]);
    for (int i = 0; i <= 8; ++i)
        lblGraphSel[static_cast<std::size_t>(i)]->SetCaption(GraphUiText[static_cast<std::size_t>(i) + 1]);
    // Labels 8 and 9 both head a colour column and share text 9. Label 10, the third analog row,
    // shares text 7 with label 6, the third digital row.
    lblGraphSel[9]->SetCaption(GraphUiText[9]);
    lblGraphSel[10]->SetCaption(GraphUiText[7]);
    BtnOK->SetCaption(GraphUiText[11]);
    BtnCancel->SetCaption(GraphUiText[12]);
    // Without its texts the dialog closes at once. m_bCancel is still true from Form_Load, so the
    // caller sees a cancel.
    if (app::LoadFormTexts(ChSelText, "6101") == 0) {
        SelectionDialogBusy = false;
        Unload();
        return;
    }
    if (AxisMode()) {
        Label1->SetCaption(GraphUiText[13]);
        // The list is kept in axes_ while the dialog is open: FillAxisList builds rows from it,
        // and TablesOf and BtnOK_Click look up the type and unit of the chosen axis in it.
        axes_ = CopyDialogAxisList();
        Label1->SetVisible(true);
        for (auto& c : Combo1) c->SetVisible(true);
        for (auto& c : Combo2) c->SetVisible(true);
        const std::vector<std::int16_t> usable = UsableAxes(axes_);
        // One loop serves both groups; the inner test keeps the fourth pass away from the
        // three-element analog arrays.
        for (int n = 0; n < 4; ++n) {
            const auto i = static_cast<std::size_t>(n);
            if (n < 3) {
                FillAxisList(*Combo1[i], usable);
                if (AnaChAxis[i] == -1) {
                    Combo1[i]->SetListIndexQuiet(0);
                } else {
                    int found = -1;
                    // The row is found by comparing its text with the axis caption shown in the
                    // owner window, not by axis number. Without a match the blank row is shown and
                    // the recorded position stays as it was.
                    for (int k = 0; k < Combo1[i]->ListCount(); ++k)
                        if (Combo1[i]->List(k) == owner_.lblCHJK[i]->Caption()) {
                            found = k;
                            break;
                        }
                    Combo1[i]->SetListIndexQuiet(found < 0 ? 0 : found);
                    if (found >= 0) AnaChAxis[3 + i] = static_cast<std::int16_t>(found);
                }
            }
            FillAxisList(*Combo2[i], usable);
            if (DigChAxis[i] == -1) {
                Combo2[i]->SetListIndexQuiet(0);
            } else {
                int found = -1;
                for (int k = 0; k < Combo2[i]->ListCount(); ++k)
                    if (Combo2[i]->List(k) == owner_.LblDigJK[i]->Caption()) {
                        found = k;
                        break;
                    }
                Combo2[i]->SetListIndexQuiet(found < 0 ? 0 : found);
                if (found >= 0) DigChAxis[4 + i] = static_cast<std::int16_t>(found);
            }
        }
    }
    clsGraph2& g = *owner_.m_clsGraph2;
    // Colour number and row number are the same, so the list is filled in ColorName order without
    // gaps. The swatch is coloured directly here instead of through the list's Click handler.
    const auto fillColours = [&](forms::ComboBox& list, forms::ShapeControl& swatch, int colour) {
        list.Clear();
        for (int i = 0; i < clsGraph2::ColorMAX(); ++i) list.AddItem(g.ColorName(i));
        // The swatch shows its back colour: no fill drawn over it.
        swatch.SetFillStyle(1);
        swatch.SetBackStyle(1);
        swatch.SetBackColor(g.ColorRGB(colour));
        list.SetListIndexQuiet(colour);
    };
    for (int c = 0; c < 3; ++c) fillColours(*CmbAChColor[c], *ShapeAChColor[c], g.AChColor(c));
    for (int c = 0; c < 4; ++c) fillColours(*CmbDChColor[c], *ShapeDChColor[c], g.DChColor(c));
    AnaCmbSet(0);
    // DigDefName must be set before DigCmbSet(0), which hands it to DigitalDefault to find the
    // preselected signal. Types not listed pass an empty name.
    switch (app::AmplifierType) {
    case 10:
    case 15: DigDefName = "ZSP"; break;
    case 11:
    case 12:
    case 13:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25: DigDefName = "INP"; break;
    case 14: DigDefName = "MBR"; break;
    default: DigDefName.clear(); break;
    }
    DigCmbSet(0);
    SelectionDialogBusy = false;
    AnaChCode = {-1, -1, -1};
    // The evaluation texts and lists.
    const auto t = [&](int n) -> const std::string& { return ChSelText[static_cast<std::size_t>(n)]; };
    lblSeitei->SetCaption(t(100));
    lblSeitei3->SetCaption(t(101));
    lblSeiteiP->SetCaption(t(102));
    // Going through Val and CStr reduces the text to its leading number; a text without one shows
    // 0.
    txtSeiteiP->SetText(vb::CStr(vb::Val(t(103))));
    lblSeiteiPU->SetCaption(t(104));
    lblSeiteiV->SetCaption(t(105));
    txtSeiteiV->SetText(vb::CStr(vb::Val(t(106))));
    lblSeiteiVU->SetCaption(t(107));
    lblOverS->SetCaption(t(112));
    lblOverS2->SetCaption(t(113));
    lblOverS3->SetCaption(t(114));
    lblOverST->SetCaption(t(115));
    lblOverSTU->SetCaption(t(117));
    // The text at countText holds the number of entries and the entries follow it. With "3" at
    // 108, the rows are texts 109, 110 and 111. A count of 0 leaves the list empty with no row
    // selected.
    const auto fillList = [&](forms::ComboBox& list, int countText) {
        list.Clear();
        const int n = static_cast<int>(vb::Val(t(countText)));
        for (int k = 0; k < n && countText + 1 + k <= 300; ++k) list.AddItem(t(countText + 1 + k));
        list.SetListIndexQuiet(list.ListCount() > 0 ? 0 : -1);
    };
    fillList(*ComboSeitei, 108);
    fillList(*ComboOverS, 118);
    // Everything starts disabled; the stored choices below and then CmbACh_Click switch on what
    // applies.
    for (forms::Control* c :
         {static_cast<forms::Control*>(ComboSeitei.get()), static_cast<forms::Control*>(ComboOverS.get()),
          static_cast<forms::Control*>(txtSeiteiP.get()), static_cast<forms::Control*>(txtSeiteiV.get()),
          static_cast<forms::Control*>(txtOverST.get())})
        c->SetEnabled(false);
    txtOverST->SetText("0");
    // A negative SeiteiNo means the settling evaluation is off. Choices 1 and 2 load different
    // graph values, SeiteiP or SeiteiV, into the same box; for other choices the default text
    // stays.
    if (g.SeiteiNo() >= 0) {
        ComboSeitei->SetEnabled(true);
        ComboSeitei->SetListIndexQuiet(g.SeiteiNo());
        if (g.SeiteiNo() == 1) txtSeiteiP->SetText(std::to_string(g.SeiteiP()));
        if (g.SeiteiNo() == 2) txtSeiteiP->SetText(std::to_string(g.SeiteiV()));
        // Called directly because the row was set with the quiet call, and the number box and unit
        // labels must still follow it.
        ComboSeitei_Click();
    }
    if (g.OverSNo() >= 0) {
        ComboOverS->SetEnabled(true);
        ComboOverS->SetListIndexQuiet(g.OverSNo());
        txtOverST->SetText(std::to_string(g.OverST()));
        txtOverST->SetEnabled(true);
    }
    loaded_ = true;
    // Needs loaded_ to be true, or it would return at once. It sets the enabled state from the
    // analog signals now shown and so overrides the enabling done just above: a stored settling
    // choice stays enabled only if some analog list shows code 19.
    CmbACh_Click(0);
}

// Row 0 is blank with data -1, meaning no axis. Since entries are skipped, a row number is not an
// index into axes_; the axis number travels as item data. For axes 1, 2, 3 with usable -1, 0, -1
// the rows are blank, 1 and 3.
void graph2Sel_frm::FillAxisList(forms::ComboBox& list, const std::vector<std::int16_t>& usable) {
    list.Clear();
    list.AddItem(" ");
    list.SetItemData(0, -1);
    for (std::size_t i = 0; i < axes_.number.size(); ++i) {
        // In usable, -1 marks an axis that may be offered and any other value excludes it. Entries
        // without a matching usable value or with a blank number are left out too.
        if (i >= usable.size() || usable[i] != -1 || text::Trim(axes_.number[i]).empty()) continue;
        list.AddItem(GraphUiText[14] + axes_.number[i]);
        list.SetItemData(list.ListCount() - 1, static_cast<long>(vb::Val(axes_.number[i])));
    }
}

// Falls back to StandardSignals outside GraphMltMode, with no axis or the blank row chosen, or
// when the number is not in axes_. The result is a reference to the table set, not a copy.
SignalTableSet& graph2Sel_frm::TablesOf(const forms::ComboBox& axisList) const {
    if (GraphMltMode == 0 || axisList.ListIndex() < 0 || text::Trim(axisList.Text()).empty()) return StandardSignals;
    const long axis = Graph2SelShownData(axisList);
    // The loop does not stop at a match, so if a number occurs twice the later entry supplies type
    // and unit.
    int last = -1;
    for (std::size_t i = 0; i < axes_.number.size(); ++i)
        if (!text::Trim(axes_.number[i]).empty() && vb::Val(axes_.number[i]) == axis) last = static_cast<int>(i);
    if (last < 0) return StandardSignals;
    const auto k = static_cast<std::size_t>(last);
    return SignalTablesFor(static_cast<std::int16_t>(axis), axes_.type[k], axes_.unit[k]);
}

// Refills one analog list (1 to 3) or all (0). With 0 the stored selection of the graph is the
// starting point; with a single channel the row shown before the refill is passed on as well.
void graph2Sel_frm::AnaCmbSet(int channel) {
    clsGraph2& g = *owner_.m_clsGraph2;
    int prev = 0;
    for (int ch = 0; ch < 3; ++ch) {
        if (channel != 0 && ch != channel - 1) continue;
        forms::ComboBox& list = *CmbACh[static_cast<std::size_t>(ch)];
        // Must be read before Fill, which clears the list. With no row selected, prev stays 0.
        if (channel != 0 && list.ListIndex() >= 0) prev = list.ListIndex();
        const AnaSigTable& table = TablesOf(*Combo1[static_cast<std::size_t>(ch)]).ana;
        const std::vector<SignalItem> items = AnalogItems(table, ch == 2, ChSelText[94]);
        Fill(list, items);
        const int p = AnalogShownPosition(items, table, ch, channel == 0, g.AChSel(ch), owner_.m_bWaveOK, prev,
                                          GraphMltMode != 0 || app::AmplifierType == 22, app::AmplifierType == 22);
        list.SetListIndex(p);
    }
}

void graph2Sel_frm::DigCmbSet(int channel) {
    clsGraph2& g = *owner_.m_clsGraph2;
    // The default position is looked up in the standard tables for every channel, even where an
    // axis supplies its own tables.
    const int def = DigitalDefault(StandardSignals.dig1, StandardSignals.dig2, DigDefName);
    for (int ch = 0; ch < 4; ++ch) {
        if (channel != 0 && ch != channel - 1) continue;
        forms::ComboBox& list = *CmbDCh[static_cast<std::size_t>(ch)];
        int prev = 0;
        std::string prevText;
        if (channel != 0 && list.ListIndex() >= 0) {
            prev = list.ListIndex();
            // Blanks are removed so that the name can be compared regardless of padding: "S 1 "
            // becomes "S1". Like prev, the text has to be taken before Fill clears the list.
            for (char c : list.Text())
                if (c != ' ') prevText += c;
        }
        const SignalTableSet& set = TablesOf(*Combo2[static_cast<std::size_t>(ch)]);
        const std::vector<SignalItem> items = DigitalItems(set.dig1, set.dig2, ChSelText[94]);
        Fill(list, items);
        list.SetListIndex(DigitalShownPosition(items, set.dig1, set.dig2, ch, channel == 0, g.DChSel(ch),
                                               owner_.m_bWaveOK, def, prev, prevText));
    }
}

// Works out from all three analog lists which evaluation controls are enabled. BtnOK_Click later
// reads the enabled state of ComboSeitei and ComboOverS as the on/off choice, so this state is
// data, not just appearance.
void graph2Sel_frm::CmbACh_Click(int index) {
    if (!loaded_) return;
    // Slots 9 to 11 hold the signal code of each analog channel. They are written at the click,
    // and the copy taken in BtnOK_Click carries them along unchanged.
    if (GraphMltMode != 0)
        AnaChAxis[static_cast<std::size_t>(9 + index)] =
            static_cast<std::int16_t>(Graph2SelShownData(*CmbACh[static_cast<std::size_t>(index)]));
    // All three are read again, not just the clicked one, because an evaluation stays on as long
    // as any channel shows its code: 19 for settling, 20 for overshoot.
    for (int i = 0; i < 3; ++i)
        AnaChCode[static_cast<std::size_t>(i)] = Graph2SelShownData(*CmbACh[static_cast<std::size_t>(i)]);
    const bool settling = AnaChCode[0] == 19 || AnaChCode[1] == 19 || AnaChCode[2] == 19;
    const bool overshoot = AnaChCode[0] == 20 || AnaChCode[1] == 20 || AnaChCode[2] == 20;
    if (settling) {
        for (forms::Control* c :
             {static_cast<forms::Control*>(ComboSeitei.get()), static_cast<forms::Control*>(lblSeitei.get()),
              static_cast<forms::Control*>(lblSeitei2.get()), static_cast<forms::Control*>(lblSeitei3.get())})
            c->SetEnabled(true);
        // The number box depends on the chosen criterion as well, so its state is worked out again
        // from the current row.
        ComboSeitei_Click();
    } else {
        for (forms::Control* c :
             {static_cast<forms::Control*>(ComboSeitei.get()), static_cast<forms::Control*>(txtSeiteiP.get()),
              static_cast<forms::Control*>(txtSeiteiV.get()), static_cast<forms::Control*>(lblSeitei.get()),
              static_cast<forms::Control*>(lblSeitei2.get()), static_cast<forms::Control*>(lblSeitei3.get())})
            c->SetEnabled(false);
    }
    // No overshoot control depends on the chosen row, so one flag switches the whole group on or
    // off.
    for (forms::Control* c :
         {static_cast<forms::Control*>(ComboOverS.get()), static_cast<forms::Control*>(txtOverST.get()),
          static_cast<forms::Control*>(lblOverS.get()), static_cast<forms::Control*>(lblOverS2.get()),
          static_cast<forms::Control*>(lblOverS3.get()), static_cast<forms::Control*>(lblOverST.get()),
          static_cast<forms::Control*>(lblOverSTU.get())})
        c->SetEnabled(overshoot);
}

// Row 1 enables the box with the unit label lblSeiteiPU, row 2 the same box with lblSeiteiVU. Any
// other row, or none, needs no number and disables the box.
void graph2Sel_frm::ComboSeitei_Click() {
    const int p = ComboSeitei->ListIndex();
    lblSeiteiP->SetEnabled(p == 1 || p == 2);
    txtSeiteiP->SetEnabled(p == 1 || p == 2);
    lblSeiteiPU->SetEnabled(p == 1);
    lblSeiteiVU->SetEnabled(p == 2);
}

// Rewrites the text only when it is out of range: "70000" becomes "65535", while "12.5" stays and
// is rounded to 12 by BoxNumber when stored. Text without a number counts as 0 and is left as
// typed.
void graph2Sel_frm::ClampBox(forms::TextBox& box) {
    const double v = vb::Val(box.Text());
    if (v < 0)
        box.SetText("0");
    else if (v > 65535)
        box.SetText("65535");
}

// Puts the focus on the axis list that needs a choice, then shows the message for the amplifier
// type. The caller must return afterwards, as nothing here stops the OK.
void graph2Sel_frm::Refuse(forms::ComboBox& axisList) {
    axisList.SetFocus();
    app::ShowMessage(app::AmplifierType == 12 ? "0183" : "0149", "", app::kStyleExclamation, 0);
}

void graph2Sel_frm::BtnOK_Click() {
    clsGraph2& g = *owner_.m_clsGraph2;
    // Asked only when the graph holds history entries. Answering Cancel returns to the open dialog
    // with nothing stored.
    if (g.HistCount() != 0 && app::ShowMessage("9704", "", app::kStyleOkCancelExclamation, 0) == forms::vbCancel)
        return;
    const auto signalList = [&](const ChannelRef& r) -> forms::ComboBox& {
        return r.analog ? *CmbACh[static_cast<std::size_t>(r.ch)] : *CmbDCh[static_cast<std::size_t>(r.ch)];
    };
    const auto axisList = [&](const ChannelRef& r) -> forms::ComboBox& {
        return r.analog ? *Combo1[static_cast<std::size_t>(r.ch)] : *Combo2[static_cast<std::size_t>(r.ch)];
    };
    // A signal code of -1 means the channel is unused and needs no axis. The first used channel
    // without one, in check order, is refused.
    if (GraphMltMode != 0) {
        for (const ChannelRef& r : kCheckOrder) {
            forms::ComboBox& axis = axisList(r);
            if (Graph2SelShownData(signalList(r)) != -1 && (axis.ListIndex() < 0 || text::Trim(axis.Text()).empty())) {
                Refuse(axis);
                return;
            }
        }
    }
    // Clamped again so that the stored value does not depend on LostFocus having run before the
    // click. Disabled boxes are skipped.
    if (txtSeiteiP->Enabled()) ClampBox(*txtSeiteiP);
    if (txtOverST->Enabled()) ClampBox(*txtOverST);
    // Everything is checked before anything is stored: a refused OK leaves the choice in force
    // as it was, so a following Cancel keeps it.
    std::array<std::int16_t, 15> ana = AnaChAxis;
    std::array<std::int16_t, 16> dig = DigChAxis;
    if (AxisMode()) {
        // Fills the four axis words of one channel. Choosing axis 3 in row 2 gives number 3 and
        // position 2, with type and unit taken from axes_. If AxisEntryOf finds no entry, type and
        // unit keep their previous words.
        const auto axisWords = [&](forms::ComboBox& list, std::int16_t& number, std::int16_t& position,
                                   std::int16_t& type, std::int16_t& unit) {
            number = static_cast<std::int16_t>(Graph2SelShownData(list));
            position = static_cast<std::int16_t>(list.ListIndex());
            const int e = AxisEntryOf(axes_, number);
            if (e >= 0) {
                type = axes_.type[static_cast<std::size_t>(e)];
                unit = axes_.unit[static_cast<std::size_t>(e)];
            }
        };
        // Analog words come in groups of three: number 0-2, position 3-5, type 6-8, signal code
        // 9-11, unit 12-14. Digital words come in groups of four: number 0-3, position 4-7, type
        // 8-11, unit 12-15, with no signal code group.
        for (std::size_t c = 0; c < 3; ++c) axisWords(*Combo1[c], ana[c], ana[3 + c], ana[6 + c], ana[12 + c]);
        for (std::size_t c = 0; c < 4; ++c) axisWords(*Combo2[c], dig[c], dig[4 + c], dig[8 + c], dig[12 + c]);
        // Repeats the axis test on the collected numbers. This is the test that covers types 12
        // and 13 when GraphMltMode is 0 and the first loop did not run.
        for (const ChannelRef& r : kCheckOrder) {
            const std::int16_t number =
                r.analog ? ana[static_cast<std::size_t>(r.ch)] : dig[static_cast<std::size_t>(r.ch)];
            if (number == -1 && Graph2SelShownData(signalList(r)) != -1) {
                Refuse(axisList(r));
                return;
            }
        }
    }
    if (GraphMltMode != 0) {
        // Two-axis units (type 24): channels on both axes of one unit cannot record together.
        std::vector<ChannelAxis> channels;
        for (const ChannelRef& r : kCheckOrder) {
            const auto ch = static_cast<std::size_t>(r.ch);
            channels.push_back(r.analog ? ChannelAxis{ana[ch], ana[6 + ch]} : ChannelAxis{dig[ch], dig[8 + ch]});
        }
        // k is a position in the check order, not a channel number: 3 stands for digital 1. A
        // negative result means no conflict.
        if (const int k = TwoAxisUnitConflict(channels); k >= 0) {
            axisList(kCheckOrder[static_cast<std::size_t>(k)]).SetFocus();
            app::ShowMessage("0334", "", app::kStyleExclamation, 0);
            return;
        }
    }
    // Accepted: the graph, the axis records and the window's settings record.
    for (int c = 0; c < 3; ++c)
        g.SetAChColor(c, static_cast<std::int16_t>(CmbAChColor[static_cast<std::size_t>(c)]->ListIndex()));
    for (int c = 0; c < 4; ++c)
        g.SetDChColor(c, static_cast<std::int16_t>(CmbDChColor[static_cast<std::size_t>(c)]->ListIndex()));
    g.SetAChSel(0, static_cast<std::int16_t>(Graph2SelShownData(*CmbACh[0])));
    g.SetAChSel(1, static_cast<std::int16_t>(Graph2SelShownData(*CmbACh[1])));
    // For the third analog channel, row 0 or no selection is stored as -1 whatever data the row
    // carries.
    g.SetAChSel(
        2, CmbACh[2]->ListIndex() <= 0 ? std::int16_t{-1} : static_cast<std::int16_t>(Graph2SelShownData(*CmbACh[2])));
    for (int c = 0; c < 4; ++c)
        g.SetDChSel(c, static_cast<std::int16_t>(Graph2SelShownData(*CmbDCh[static_cast<std::size_t>(c)])));
    // The enabled state set by CmbACh_Click tells whether an analog channel shows the settling
    // signal.
    const bool settling = ComboSeitei->Enabled();
    if (settling) {
        g.SetSeiteiNo(static_cast<std::int16_t>(ComboSeitei->ListIndex()));
        // Only the value belonging to the chosen criterion is replaced; the other keeps what the
        // graph already had.
        if (ComboSeitei->ListIndex() == 1) g.SetSeiteiP(BoxNumber(*txtSeiteiP));
        if (ComboSeitei->ListIndex() == 2) g.SetSeiteiV(BoxNumber(*txtSeiteiP));
    } else {
        // Setup reads -1 as "evaluation off" the next time the dialog opens.
        g.SetSeiteiNo(-1);
    }
    const bool overshoot = ComboOverS->Enabled();
    if (overshoot) {
        g.SetOverSNo(static_cast<std::int16_t>(ComboOverS->ListIndex()));
        g.SetOverST(BoxNumber(*txtOverST));
    } else {
        g.SetOverSNo(-1);
    }
    // The checked copies replace the shared records in one step, after the last point at which the
    // OK can be refused.
    AnaChAxis = ana;
    DigChAxis = dig;
    app::ClearLabelText(*owner_.lblFileName);
    m_bCancel = false;
    GraphSetRecord& r = AxGraphSet.At(owner_.m_iSetNo);
    r.chValid = 1;
    if (AxisMode()) {
        for (std::size_t c = 0; c < 3; ++c) {
            // The record holds axis number and position as text; type and unit are not written to
            // it here.
            r.aChAxis[c] = std::to_string(AnaChAxis[c]);
            r.aChAxisPos[c] = std::to_string(AnaChAxis[3 + c]);
        }
        for (std::size_t c = 0; c < 4; ++c) {
            r.dChAxis[c] = std::to_string(DigChAxis[c]);
            r.dChAxisPos[c] = std::to_string(DigChAxis[4 + c]);
        }
    }
    for (int c = 0; c < 3; ++c) {
        // Read back from the graph rather than from the lists, so the record also gets the -1 rule
        // of the third analog channel.
        r.aChSel[static_cast<std::size_t>(c)] = g.AChSel(c);
        r.aChColor[static_cast<std::size_t>(c)] = g.AChColor(c);
    }
    for (int c = 0; c < 4; ++c) {
        r.dChSel[static_cast<std::size_t>(c)] = g.DChSel(c);
        r.dChColor[static_cast<std::size_t>(c)] = g.DChColor(c);
    }
    r.seiteiNo = settling ? static_cast<std::int16_t>(ComboSeitei->ListIndex()) : std::int16_t{-1};
    // When settling is off, the record keeps its earlier values and seiteiNo alone marks it as
    // off. Overshoot below works the same way.
    if (settling) {
        r.seiteiP = g.SeiteiP();
        r.seiteiV = g.SeiteiV();
    }
    r.overSNo = overshoot ? static_cast<std::int16_t>(ComboOverS->ListIndex()) : std::int16_t{-1};
    if (overshoot) r.overST = BoxNumber(*txtOverST);
    Unload();
}

}  // namespace twr::graph
