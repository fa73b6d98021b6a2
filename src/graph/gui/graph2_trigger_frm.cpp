/*
 * Runs the trigger dialog: axis, source, level, edge and position are filled from stored settings,
 * checked, and written back on OK. Values are read through model_, which is the graph window's own
 * clsGraph2 or, in multi-axis graph mode, a scratch object filled from TriggerSetting. Choosing an
 * axis in a multi-axis mode rebuilds the source list, and choosing a source refills the level list
 * and enables the controls that apply. OK passes an enabled level only after its check. While
 * open, the dialog changes the shared TrigAxis and the active trigger tables; closing puts
 * TrigAxis back in multi-axis graph mode.
 */
#include "graph/gui/graph2_trigger_frm.h"

#include <QWidget>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "graph/cls_graph2.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/selection_codes.h"
#include "platform/forms/controls.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// The layout in the constructor is written in pixels; forms take twips, so each value is scaled
// and rounded here.
int Graph2TriggerTw(double pixels) { return static_cast<int>(std::lround(pixels * forms::kTwipsPerPixel)); }
void Graph2TriggerPlace(forms::Control& c, double left, double top, double width, double height) {
    c.Move(Graph2TriggerTw(left), Graph2TriggerTw(top), Graph2TriggerTw(width), Graph2TriggerTw(height));
}

// Returns -1 when nothing is selected. The "no source" and blank axis entries carry the same -1,
// so callers handle both cases alike.
long Graph2TriggerShownData(const forms::ComboBox& list) {
    const int i = list.ListIndex();
    return i < 0 ? -1 : list.ItemData(i);
}

bool Blank(const forms::ComboBox& list) { return list.ListIndex() < 0 || text::Trim(list.Text()).empty(); }

// A level typed with the user's decimal symbol ("." read as well).
double LevelNumber(const std::string& text) {
    double v = 0;
    // The strict parse comes first; text it refuses goes to Val, which reads a leading number and
    // gives 0 if there is none.
    if (vb::TryParseNumber(text::Trim(text), v)) return v;
    return vb::Val(text);
}

}  // namespace

graph2Trigger_frm::graph2Trigger_frm(graph2_frm* window) : graph2Trigger_frm(window, nullptr) {}
// The caller is kept as a pointer and asked for its axis label in Setup, so it must outlive the
// loading of the dialog. On this path window_ is null, and each later use of it has to allow for
// that.
graph2Trigger_frm::graph2Trigger_frm(const TriggerDialogCaller& caller) : graph2Trigger_frm(nullptr, &caller) {}

graph2Trigger_frm::graph2Trigger_frm(graph2_frm* window, const TriggerDialogCaller* caller)
    : forms::Form("graph2Trigger_frm", forms::FormKind::Dialog), window_(window), caller_(caller) {
    using namespace forms;
    Form& f = *this;
    lblTrgJK = std::make_unique<Label>(f, "lblTrgJK");
    LblUnit = std::make_unique<Label>(f, "LblUnit");
    Combo1 = std::make_unique<ComboBox>(f, "Combo1");
    CmbSource = std::make_unique<ComboBox>(f, "CmbSource");
    CmbLevel = std::make_unique<ComboBox>(f, "CmbLevel", -1, nullptr, 0);
    CmbPosition = std::make_unique<ComboBox>(f, "CmbPosition");
    for (int i = 0; i < 2; ++i) cmdUpDown[i] = std::make_unique<CommandButton>(f, "cmdUpDown", i);
    for (int i = 0; i < 5; ++i) lblTriggrt[i] = std::make_unique<Label>(f, "lblTriggrt", i);
    BtnOK = std::make_unique<CommandButton>(f, "BtnOK");
    BtnCancel = std::make_unique<CommandButton>(f, "BtnCancel");

    Graph2TriggerPlace(*lblTrgJK, 8, 8, 80, 14);
    Graph2TriggerPlace(*Combo1, 90, 6, 90, 21);
    Graph2TriggerPlace(*lblTriggrt[0], 8, 36, 80, 14);
    Graph2TriggerPlace(*CmbSource, 90, 34, 180, 21);
    Graph2TriggerPlace(*lblTriggrt[1], 8, 64, 80, 14);
    Graph2TriggerPlace(*CmbLevel, 90, 62, 100, 21);
    Graph2TriggerPlace(*LblUnit, 196, 64, 70, 14);
    Graph2TriggerPlace(*lblTriggrt[2], 8, 94, 80, 14);
    Graph2TriggerPlace(*cmdUpDown[0], 90, 88, 30, 30);
    Graph2TriggerPlace(*cmdUpDown[1], 124, 88, 30, 30);
    Graph2TriggerPlace(*lblTriggrt[3], 8, 128, 80, 14);
    Graph2TriggerPlace(*CmbPosition, 90, 126, 60, 21);
    Graph2TriggerPlace(*lblTriggrt[4], 154, 128, 20, 14);
    Graph2TriggerPlace(*BtnOK, 90, 160, 84, 26);
    Graph2TriggerPlace(*BtnCancel, 186, 160, 84, 26);
    SetWidth(Graph2TriggerTw(290));
    SetHeight(Graph2TriggerTw(230));

    Combo1->Click = [this] { Combo1_Click(); };
    CmbSource->Click = [this] { CmbSource_Click(); };
    // Selecting the whole text on entry lets typing replace the old level.
    CmbLevel->GotFocus = [this] {
        CmbLevel->SetSelStart(0);
        CmbLevel->SetSelLength(static_cast<int>(CmbLevel->Text().size()));
    };
    // Enter (13) runs the same check as leaving the field, and the key is zeroed so that it is not
    // processed further.
    CmbLevel->KeyPress = [this](int& key) {
        if (key != 13) return;
        key = 0;
        CmbLevel_LostFocus();
    };
    CmbLevel->LostFocus = [this] { CmbLevel_LostFocus(); };
    for (int i = 0; i < 2; ++i) cmdUpDown[i]->Click = [this, i] { cmdUpDown_Click(i); };
    BtnOK->Click = [this] { BtnOK_Click(); };
    BtnCancel->Click = [this] {
        m_bCancel = true;
        Unload();
    };
}

graph2Trigger_frm::~graph2Trigger_frm() = default;

// Decides whether the axis list is shown and whether the OK step for the graph window stores an
// axis.
bool graph2Trigger_frm::AxisMode() const {
    return app::AmplifierType == 12 || app::AmplifierType == 13 || GraphMltMode != 0;
}

void graph2Trigger_frm::Form_Load() {
    // Closing the window any other way than OK counts as Cancel.
    m_bCancel = true;
    try {
        Setup();
    } catch (const vb::VbError& e) {
        SelectionDialogBusy = false;
        forms::SetMousePointer(forms::vbDefault);
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

// Setup overwrites TrigAxis in multi-axis graph mode, and this puts the saved value back, after OK
// as well, since the result is then in TriggerSetting. shown_ prevents restoring a value that was
// never saved. model_ is cleared before scratch_ because it may point to that object.
void graph2Trigger_frm::Form_Unload(int&) {
    if (MultiAxisGraphMode() && shown_) TrigAxis = savedTrigAxis_;
    shown_ = false;
    model_ = nullptr;
    scratch_.reset();
}

// Fills the dialog in a fixed order: model, settings slot, captions, axis list, source list, edge,
// position. Later steps read what earlier ones set; the source list, for instance, needs the axis
// and model_.
void graph2Trigger_frm::Setup() {
    if (MultiAxisGraphMode()) {
        // Saved before the overwrite below. TrigAxis holds axis number, list position, type and
        // unit; -1 in the first two means that no axis is chosen.
        savedTrigAxis_ = TrigAxis;
        shown_ = true;
        const TriggerSettingRecord& s = TriggerSetting;
        if (s.set != 0)
            TrigAxis = {s.axisNumber, s.axisPosition, static_cast<std::int16_t>(vb::Val(s.typeText)),
                        static_cast<std::int16_t>(vb::Val(s.unitText))};
        else
            TrigAxis = {-1, -1, 0, 0};
        // The scratch object lets the rest of the dialog read stored values in the same way in
        // both modes. OK writes to TriggerSetting, not to this object.
        scratch_ = std::make_unique<clsGraph2>();
        model_ = scratch_.get();
        model_->SetTrigSrc(s.source);
        model_->SetTrigLev(s.levelGiven != 0);
        model_->SetTrigLevVal(s.level);
        model_->SetTrigPos(s.position);
        model_->SetTrigUp(s.edge != 0);
    } else {
        // Without a graph window there is no model to edit; Form_Load catches this error and
        // reports its number.
        if (!window_ || !window_->m_clsGraph2) vb::RaiseVbError(vb::VbErrObjectNotSet);
        model_ = window_->m_clsGraph2.get();
    }
    if (window_)
        setNo_ = window_->m_iSetNo;
    else
        ChooseGraphSettingsSlot(app::SpecialFlag, app::AmplifierType, app::AmplifierSubKind, app::SpecialEntryIndex,
                                setNo_);
    app::ApplyFormLook(*this, 0);
    axisType_ = app::AmplifierType;
    axisUnit_ = app::AmplifierSubKind;
    SetCaption(TrigDlgText[0]);
    for (int i = 0; i < 5; ++i)
        lblTriggrt[static_cast<std::size_t>(i)]->SetCaption(TrigDlgText[static_cast<std::size_t>(i) + 1]);
    BtnOK->SetCaption(TrigDlgText[7]);
    BtnCancel->SetCaption(TrigDlgText[8]);
    Combo1->Clear();
    // Entry 0 is the blank choice, with -1 as its data.
    Combo1->AddItem(" ");
    Combo1->SetItemData(0, -1);
    if (AxisMode()) {
        lblTrgJK->SetCaption(GraphUiText[13]);
        axes_ = CopyDialogAxisList();
        const std::vector<std::int16_t> usable = UsableAxes(axes_);
        for (std::size_t i = 0; i < axes_.number.size(); ++i) {
            // Skipped axes make list positions differ from indexes in axes_. If axes 1, 2 and 3
            // exist and 2 is not usable, the list is blank, 1, 3, and position 2 stands for axis
            // 3. Look an axis up by its item data and AxisEntryOf, not by its position.
            if (i >= usable.size() || usable[i] != -1 || text::Trim(axes_.number[i]).empty()) continue;
            Combo1->AddItem(GraphUiText[14] + axes_.number[i]);
            Combo1->SetItemData(Combo1->ListCount() - 1, static_cast<long>(vb::Val(axes_.number[i])));
        }
        const std::string label = caller_ ? caller_->TriggerAxisLabel() : window_->LblTrgJK->Caption();
        if (TrigAxis[0] == -1) {
            Combo1->SetListIndexQuiet(0);
        } else {
            // The stored position may belong to a list with other axes, so the entry is searched
            // by its label and the position corrected. If no entry has that label, the blank one
            // is chosen.
            for (int k = 0; k < Combo1->ListCount(); ++k)
                if (Combo1->List(k) == label) {
                    TrigAxis[1] = static_cast<std::int16_t>(k);
                    break;
                }
            const int p = TrigAxis[1];
            Combo1->SetListIndex(p >= 0 && p < Combo1->ListCount() && Combo1->List(p) == label ? p : 0);
        }
    } else {
        lblTrgJK->SetVisible(false);
        Combo1->SetVisible(false);
        Combo1->SetListIndexQuiet(0);
    }
    BuildTriggerSourceList();
    CmbSource_Click();
    edge_ = model_->TrigUp() ? -1 : 0;
    // Calling the click handler sets the pictures and edge_ together: -1 goes with button 0, and 0
    // with button 1.
    cmdUpDown_Click(edge_ != 0 ? 0 : 1);
    CmbPosition->Clear();
    for (int p = 10; p <= 90; p += 10) {
        CmbPosition->AddItem(std::to_string(p));
        CmbPosition->SetItemData(CmbPosition->ListCount() - 1, p);
    }
    // A position of -1 is what the OK steps store when there is no source; the list then shows its
    // first entry, 10.
    if (model_->TrigPos() == -1)
        CmbPosition->SetListIndexQuiet(0);
    else
        ShowOnly(*CmbPosition, model_->TrigPos(), 0);
    SelectionDialogBusy = false;
    // The position list is filled by now, so a rebuild that restores the stored record can find
    // its position there.
    if (MultiAxisGraphMode()) BuildTriggerSourceList();
}

// Selects the first entry with the given data, otherwise the entry at index fallback. A stored
// position of 35, for example, is not among 10 to 90, so fallback 0 shows 10.
void graph2Trigger_frm::ShowOnly(forms::ComboBox& list, long data, int fallback) {
    for (int k = 0; k < list.ListCount(); ++k)
        if (list.ItemData(k) == data) {
            list.SetListIndex(k);
            return;
        }
    list.SetListIndex(fallback);
}

// Rebuilds the source list for the chosen axis and keeps the selection where it can. The item data
// tell the kind of source: -1 none, below 1000 an analog code, 1000 + i an entry of the first
// digital list, 2000 + i one of the second. The other methods decode these ranges, so they must
// change together.
void graph2Trigger_frm::BuildTriggerSourceList(bool restoreStored) {
    long prevCode = 0;
    std::string prevText;
    int prevPos = 0;
    // Read before Clear(), which removes the selection needed further down.
    if (CmbSource->ListIndex() >= 0) {
        prevCode = Graph2TriggerShownData(*CmbSource);
        prevText = text::Trim(CmbSource->Text());
        prevPos = CmbSource->ListIndex();
    }
    CmbSource->Clear();
    CmbSource->AddItem(TrigDlgText[6]);
    CmbSource->SetItemData(0, -1);
    // The tables of the axis the list shows.
    const SignalTableSet* set = &StandardSignals;
    // The standard tables stay in use outside multi-axis operation, when no axis is chosen, and
    // when the axis is not found in axes_.
    if (!(GraphMltMode == 0 || (Blank(*Combo1) && TrigAxis[0] == -1))) {
        if (Blank(*Combo1)) {
            // TrigAxis names an axis while the list is still blank, so the list is moved to it
            // first. The search starts at 1 because entry 0 is the blank one.
            for (int k = 1; k < Combo1->ListCount(); ++k)
                if (Combo1->ItemData(k) == TrigAxis[0]) {
                    Combo1->SetListIndexQuiet(k);
                    TrigAxis[1] = static_cast<std::int16_t>(k);
                    break;
                }
        }
        const long axis = Graph2TriggerShownData(*Combo1);
        const int e = AxisEntryOf(axes_, axis);
        if (e >= 0) {
            const auto i = static_cast<std::size_t>(e);
            set = &SignalTablesFor(static_cast<std::int16_t>(axis), axes_.type[i], axes_.unit[i]);
            // The trigger axis's tables become the active trigger tables (the OK step and the
            // multi-axis graph read the source's code and factor there).
            TrigAnaTable = set->ana;
            TrigDigList1 = set->dig1;
            TrigDigList2 = set->dig2;
            TrigTablesChosen = true;
        }
    }
    // Must belong to the same table set as the list: CmbLevel_LostFocus indexes it with the analog
    // code to get the limits for the level.
    defTable_ = &set->def;
    for (int code = 0; code < kSignalEntries; ++code) {
        const std::string& name = set->ana[static_cast<std::size_t>(code)].name;
        // Unnamed codes are left out, so a list position is not a code; the code travels as item
        // data.
        if (name.empty()) continue;
        CmbSource->AddItem(name);
        CmbSource->SetItemData(CmbSource->ListCount() - 1, code);
    }
    const int n1 = DigitalListCount(set->dig1), n2 = DigitalListCount(set->dig2);
    for (int i = 0; i < n1; ++i) {
        CmbSource->AddItem(set->dig1[static_cast<std::size_t>(i)].name);
        CmbSource->SetItemData(CmbSource->ListCount() - 1, 1000 + i);
    }
    for (int i = 0; i < n2; ++i) {
        CmbSource->AddItem(set->dig2[static_cast<std::size_t>(i)].name);
        CmbSource->SetItemData(CmbSource->ListCount() - 1, 2000 + i);
    }
    const auto indexOfData = [&](long data) {
        for (int k = 0; k < CmbSource->ListCount(); ++k)
            if (CmbSource->ItemData(k) == data) return k;
        return -1;
    };
    const auto indexOfText = [&](const std::string& t) {
        for (int k = 0; k < CmbSource->ListCount(); ++k)
            if (text::Trim(CmbSource->List(k)) == t) return k;
        return -1;
    };
    int shown = 0;
    if (!prevText.empty() || prevPos != 0) {
        // The entry of the code chosen before; a digital signal found by its name when the new
        // list holds another one under that code.
        const int p = indexOfData(prevCode);
        // Suppose 1003 was chosen under the name A. If the new list has 1003 under the name B, the
        // entry named A is shown, or entry 0 if there is none. Analog sources are matched by code
        // alone.
        shown = p < 0 ? 0 : p;
        if (prevCode >= 1000 && !prevText.empty() && (p < 0 || text::Trim(CmbSource->List(p)) != prevText)) {
            const int byName = indexOfText(prevText);
            shown = byName < 0 ? 0 : byName;
        }
    } else {
        // With no earlier choice the model's source is shown. A missing one falls back to the
        // first of its group: 2005 becomes 2000, 1005 becomes 1000, an analog code becomes 0. If
        // that is missing too, entry 0 is shown.
        const std::int16_t src = model_->TrigSrc();
        if (src != -1) {
            const int p = indexOfData(src);
            const long fallback = src >= 2000 ? 2000 : src >= 1000 ? 1000 : 0;
            const int q = p >= 0 ? p : indexOfData(fallback);
            shown = q < 0 ? 0 : q;
        }
    }
    CmbSource->SetListIndex(shown);
    // Applies the stored record over the selection made above. If the list shows another axis, it
    // is moved to the stored one first and the sources are rebuilt for it. The nested call gets
    // false, so the stored values are applied once, on the right list.
    if (restoreStored && MultiAxisGraphMode() && TriggerSetting.set == 1) {
        const TriggerSettingRecord& s = TriggerSetting;
        if (s.axisPosition >= 0 && s.axisPosition < Combo1->ListCount() && Combo1->ListIndex() != s.axisPosition) {
            Combo1->SetListIndexQuiet(s.axisPosition);
            const int e = AxisEntryOf(axes_, Graph2TriggerShownData(*Combo1));
            if (e >= 0) {
                axisType_ = axes_.type[static_cast<std::size_t>(e)];
                axisUnit_ = axes_.unit[static_cast<std::size_t>(e)];
                axisNumberText_ = axes_.number[static_cast<std::size_t>(e)];
            }
            BuildTriggerSourceList(false);
        }
        ShowOnly(*CmbSource, s.source, 0);
        // Must come after the source is selected, because CmbSource_Click empties the level field.
        if (CmbLevel->Enabled()) CmbLevel->SetText(vb::CStr(s.level));
        if (s.source != -1) ShowOnly(*CmbPosition, s.position, CmbPosition->ListIndex());
        edge_ = s.edge;
        cmdUpDown_Click(edge_ != 0 ? 0 : 1);
    }
}

// Adapts the dialog to the source. No source disables level, position and edge; a digital one
// leaves only the level disabled; an analog one enables all of them and fills the level list and
// unit.
void graph2Trigger_frm::CmbSource_Click() {
    CmbLevel->Clear();
    LblUnit->SetCaption("");
    const long code = Graph2TriggerShownData(*CmbSource);
    const bool on = code != -1;
    CmbLevel->SetEnabled(on && code < 1000);
    CmbPosition->SetEnabled(on);
    cmdUpDown[0]->SetEnabled(on);
    cmdUpDown[1]->SetEnabled(on);
    // A check made for the previous source says nothing about this one, so OK has to check the
    // level again.
    checkedLevel_.clear();
    if (!on || code >= 1000) return;
    const auto field = [&](std::int16_t f) {
        return GetAnaSigName(*model_, -1, static_cast<std::int16_t>(code), axisType_, axisUnit_, axisNumberText_, f);
    };
    for (const std::string& item : SplitTabList(field(5))) CmbLevel->AddItem(item);
    // The stored level is shown only for the source it was stored with; another source starts with
    // its first suggested level.
    if (model_->TrigSrc() == code && model_->TrigLev())
        CmbLevel->SetText(vb::CStr(model_->TrigLevVal()));
    else
        CmbLevel->SetText(CmbLevel->List(0));
    LblUnit->SetCaption(field(1));
}

void graph2Trigger_frm::Combo1_Click() {
    const long axis = Graph2TriggerShownData(*Combo1);
    if (GraphMltMode != 0) {
        const int e = AxisEntryOf(axes_, axis);
        // A blank or unknown axis leaves the three axis fields as they were.
        if (e >= 0) {
            axisType_ = axes_.type[static_cast<std::size_t>(e)];
            axisUnit_ = axes_.unit[static_cast<std::size_t>(e)];
            axisNumberText_ = axes_.number[static_cast<std::size_t>(e)];
        }
    } else {
        axisType_ = app::AmplifierType;
        axisUnit_ = app::AmplifierSubKind;
    }
    // Must be written before the rebuild below. BuildTriggerSourceList compares the list with this
    // position and would otherwise move it back to the axis stored before.
    if (MultiAxisGraphMode()) TriggerSetting.axisPosition = static_cast<std::int16_t>(Combo1->ListIndex());
    if (GraphMltMode != 0) {
        try {
            BuildTriggerSourceList();
        } catch (const vb::VbError& e) {
            app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        }
    }
}

// The two buttons work as a pair: one click sets both pictures and edge_. Any index other than 0
// or 1 changes nothing.
void graph2Trigger_frm::cmdUpDown_Click(int index) {
    if (index == 0) {
        cmdUpDown[0]->SetPicture(GraphBtnPicture[0]);
        cmdUpDown[1]->SetPicture(GraphBtnPicture[3]);
        edge_ = -1;
    } else if (index == 1) {
        cmdUpDown[0]->SetPicture(GraphBtnPicture[1]);
        cmdUpDown[1]->SetPicture(GraphBtnPicture[2]);
        edge_ = 0;
    }
}

// Checks the typed level and returns whether it is accepted. It runs when the field loses the
// focus, on Enter, and from BtnOK_Click when the present text has not been checked. Empty text is
// refused, and so is text whose check raises an error.
bool graph2Trigger_frm::CmbLevel_LostFocus() {
    const std::string typed = CmbLevel->Text();
    bool accepted = false;
    try {
        const long code = Graph2TriggerShownData(*CmbSource);
        if (text::Trim(typed).empty()) {
            accepted = false;
        } else if (BtnCancel->Widget()->hasFocus() || code < 0 || code > 999) {
            accepted = true;
        } else {
            const AnaDefEntry& d = (*defTable_)[static_cast<std::size_t>(code)];
            const float factor = static_cast<float>(LevelNumber(
                GetAnaSigName(*model_, -1, static_cast<std::int16_t>(code), axisType_, axisUnit_, axisNumberText_, 4)));
            std::string shown;
            accepted = CheckTriggerLevel(typed, d.c, d.d, factor, shown);
            // The check may return the level in another form, which then replaces the typed text.
            if (!shown.empty() && shown != typed) CmbLevel->SetText(shown);
        }
    } catch (const vb::VbError&) {
        accepted = false;
    }
    // Stored after that replacement, so BtnOK_Click compares with the text now in the field.
    checkedLevel_ = CmbLevel->Text();
    checkedResult_ = accepted;
    if (!accepted) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        CmbLevel->SetSelStart(0);
        CmbLevel->SetSelLength(static_cast<int>(CmbLevel->Text().size()));
        CmbLevel->SetFocus();
    }
    return accepted;
}

void graph2Trigger_frm::BtnOK_Click() {
    // Only a level the check accepted goes further.
    if (CmbLevel->Enabled()) {
        // Text that differs from the last checked one is checked now. Unchanged text that was
        // refused stops here without a second message, and unchanged text that was accepted goes
        // on.
        if (CmbLevel->Text() != checkedLevel_ || checkedLevel_.empty()) {
            if (!CmbLevel_LostFocus()) return;
        } else if (!checkedResult_) {
            return;
        }
    }
    // A refusal keeps the dialog open with m_bCancel still set; it is cleared just before the
    // successful unload.
    const bool done = MultiAxisGraphMode() ? OkMultiAxisGraph() : OkGraphWindow();
    if (!done) return;
    m_bCancel = false;
    Unload();
}

// Writes the choice to TriggerSetting and builds its command text: one digit for the position, one
// for the edge, then the signal code. It returns false, with nothing written, when a source has no
// axis.
bool graph2Trigger_frm::OkMultiAxisGraph() {
    const long source = Graph2TriggerShownData(*CmbSource);
    if (source != -1 && Blank(*Combo1)) {
        app::ShowMessage("0149", "", app::kStyleExclamation, 0);
        return false;
    }
    ClrTrgSet(-1, GraphUiText[10]);
    TrgSelChg = true;
    TriggerSettingRecord& s = TriggerSetting;
    s.set = 1;
    s.axisNumber = static_cast<std::int16_t>(Graph2TriggerShownData(*Combo1));
    s.axisPosition = static_cast<std::int16_t>(Combo1->ListIndex());
    if (const int e = AxisEntryOf(axes_, s.axisNumber); e >= 0) {
        s.typeText = std::to_string(axes_.type[static_cast<std::size_t>(e)]);
        s.unitText = std::to_string(axes_.unit[static_cast<std::size_t>(e)]);
    }
    s.source = static_cast<std::int16_t>(source);
    if (CmbLevel->Enabled()) {
        s.levelGiven = -1;
        s.level = LevelNumber(CmbLevel->Text());
    } else {
        s.levelGiven = 0;
        s.level = 0;
    }
    std::string digit = "0";
    if (source == -1) {
        s.position = -1;
    } else {
        s.position = static_cast<std::int16_t>(Graph2TriggerShownData(*CmbPosition));
        // The position 10 to 90 becomes a digit 0 to 8; 50, for example, gives 50 / 10 - 1 = 4.
        digit = vb::CStr(s.position / 10.0 - 1).substr(0, 1);
    }
    s.edge = edge_;
    // The edge digit is 1 for a source with edge_ 0, otherwise 0. Position 30 with edge_ 0 thus
    // starts with "21", while no source gives "00FF" in full.
    std::string command = digit + (source != -1 && edge_ == 0 ? "1" : "0");
    if (source == -1) {
        s.sourceName = s.sourceCaption = GraphUiText[10];
        command += "FF";
    } else if (source >= 2000) {
        // Taking off the base gives the index in the table: 2003 is entry 3.
        // BuildTriggerSourceList made these tables active for the chosen axis, so code and table
        // fit together.
        const DigSigEntry& e = TrigDigList2[static_cast<std::size_t>(source - 2000)];
        s.sourceName = s.sourceCaption = e.name;
        command += DigitalSignalCode(e.position, 2);
    } else if (source >= 1000) {
        const DigSigEntry& e = TrigDigList1[static_cast<std::size_t>(source - 1000)];
        s.sourceName = s.sourceCaption = e.name;
        command += DigitalSignalCode(e.position, 1);
    } else {
        const AnaSigEntry& e = TrigAnaTable[static_cast<std::size_t>(source)];
        s.sourceName = e.name;
        s.sourceCaption = e.caption;
        command += AnalogSignalCode(e.number);
        s.sourceUnit = e.unit;
        // The record keeps the level as entered and also as text converted with the signal's
        // factor.
        s.levelText = TriggerLevelInAmplifierUnits(s.level, e.levelFactor);
    }
    s.commandText = command;
    return true;
}

// Writes the choice to the window's clsGraph2 and to its settings slot. If the history holds
// records, the user has to confirm first, and Cancel leaves everything as it was.
bool graph2Trigger_frm::OkGraphWindow() {
    clsGraph2& g = *model_;
    if (g.HistCount() != 0 && app::ShowMessage("9704", "", app::kStyleOkCancelExclamation, 0) == forms::vbCancel)
        return false;
    // The new values go straight into the window's live object before the axis is checked, so the
    // old ones are kept for the refusal below. A further value set here needs the same keeping and
    // restoring.
    const std::int16_t keptSrc = g.TrigSrc();
    const bool keptLev = g.TrigLev(), keptUp = g.TrigUp();
    const double keptLevVal = g.TrigLevVal();
    const std::int16_t keptPos = g.TrigPos();
    const std::array<std::int16_t, 4> keptAxis = TrigAxis;
    g.SetTrigSrc(static_cast<std::int16_t>(Graph2TriggerShownData(*CmbSource)));
    g.SetTrigLev(CmbLevel->Enabled());
    g.SetTrigLevVal(CmbLevel->Enabled() ? LevelNumber(CmbLevel->Text()) : 0);
    g.SetTrigUp(edge_ != 0);
    g.SetTrigPos(g.TrigSrc() == -1 ? std::int16_t{-1}
                                   : static_cast<std::int16_t>(Graph2TriggerShownData(*CmbPosition)));
    if (AxisMode()) {
        TrigAxis[0] = static_cast<std::int16_t>(Graph2TriggerShownData(*Combo1));
        TrigAxis[1] = static_cast<std::int16_t>(Combo1->ListIndex());
        TrigAxis[2] = 0;
        if (const int e = AxisEntryOf(axes_, TrigAxis[0]); e >= 0) {
            TrigAxis[2] = axes_.type[static_cast<std::size_t>(e)];
            TrigAxis[3] = axes_.unit[static_cast<std::size_t>(e)];
        }
        // A source needs an axis. On refusal the five trigger values and TrigAxis are put back,
        // and the dialog stays open with the focus on the axis list.
        if (TrigAxis[0] == -1 && g.TrigSrc() != -1) {
            app::ShowMessage(app::AmplifierType == 12 ? "0183" : "0149", "", app::kStyleExclamation, 0);
            Combo1->SetFocus();
            g.SetTrigSrc(keptSrc);
            g.SetTrigLev(keptLev);
            g.SetTrigLevVal(keptLevVal);
            g.SetTrigUp(keptUp);
            g.SetTrigPos(keptPos);
            TrigAxis = keptAxis;
            return false;
        }
    }
    // The slot is filled from the values just set in the object, so both hold the same trigger.
    // Flags are stored as -1 or 0, and source, position and axis as text.
    GraphSetRecord& r = AxGraphSet.At(setNo_);
    r.trgValid = 1;
    if (AxisMode()) {
        r.trgAxis = std::to_string(Graph2TriggerShownData(*Combo1));
        r.trgAxisPos = std::to_string(Combo1->ListIndex());
    }
    r.trgSrc = std::to_string(g.TrigSrc());
    r.trgLevFlag = g.TrigLev() ? -1 : 0;
    r.trgLevel = g.TrigLevVal();
    r.trgEdge = g.TrigUp() ? -1 : 0;
    r.trgPos = std::to_string(g.TrigPos());
    if (window_) app::ClearLabelText(*window_->lblFileName);
    return true;
}

}  // namespace twr::graph
