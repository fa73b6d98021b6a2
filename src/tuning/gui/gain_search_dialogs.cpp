/*
 * Three dialogs take the conditions of the gain search, the limits and thresholds for plotting its
 * result, and the value of one amplifier parameter. The first two fill their boxes from the shared
 * GainSearchData at load, check the typed numbers on OK, store the texts back and bring a loaded
 * map window into line before they close. The third does not use GainSearchData: it reads the
 * amplifier at every activation while online, and on its set button writes the value and reads it
 * back. In each dialog a refused entry leaves the window open, and a failed load of the screen
 * texts closes it.
 */
#include "tuning/gui/gain_search_dialogs.h"

#include <cstdint>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "graph/cls_graph2.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/gain_search_file.h"
#include "tuning/gain_map.h"
#include "tuning/gui/gain_frm.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

using project::GainSearchData;

namespace {

// Layout numbers in the constructors are in pixels, while Move takes twips, so every coordinate
// passes through here.
constexpr int GainSearchDialogsT(int pixels) { return forms::PixelsToTwips(pixels); }

// A read counts as good for the code -1 or any positive code, and then only with a non-zero value
// type. Code 0 is a failure too, but the callers pass only non-zero codes on to CheckComResult, so
// 0 ends without that call.
bool GainSearchDialogsReadSucceeded(LONG result, LONG valueType) {
    return (result == -1 || result > 0) && valueType != 0;
}

const std::string& GainSearchDialogsGainCell(int row, int column) {
    return app::ParamListCell(app::GainParamTable, row, column);
}

// The result is null when the loaded form is not a gain_frm, so each caller tests it; the dialogs
// also work without a map window.
gain_frm* GainSearchDialogsMapWindow() { return dynamic_cast<gain_frm*>(forms::FindLoadedForm("gain_frm")); }

void FocusMap() {
    if (gain_frm* map = GainSearchDialogsMapWindow()) map->Activate();
}

// A whole number typed in a box: not empty once trimmed, nothing but the digits 0-9 in the whole
// text, and no larger than `largest` (a text too long for the program's whole numbers is larger).
bool WholeEntry(const std::string& entry, std::int64_t largest, std::int64_t& value) {
    // A blank box is refused here because the digit loop below would otherwise turn an empty text
    // into 0.
    if (text::Trim(entry).empty()) return false;
    // The length is capped at 32767 before the cast so that it cannot wrap in 16 bits. Texts
    // beyond the cap are refused by the length test that follows.
    if (app::HasNonDigit(entry, static_cast<std::int16_t>(std::min<std::size_t>(entry.size(), 32767))) != 0)
        return false;
    // At most ten digits go on to the loop, so the largest result is 9999999999, which fits in 64
    // bits. Leading zeros count towards the ten.
    if (entry.size() > 10) return false;
    value = 0;
    // Builds the number digit by digit: "120" gives 1, then 12, then 120. The subtraction relies
    // on the digit test above having passed.
    for (const char c : entry) value = value * 10 + (c - '0');
    return value <= largest;
}

// The refusal of one entry: "0014", the box's whole text selected and the focus on it.
void GainSearchDialogsRefuse(forms::TextBox& box) {
    app::ShowMessage("0014", "", app::kStyleExclamation, 0);
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    // The plot settings also check boxes that are hidden, so the focus is moved only to a box that
    // can be seen.
    if (box.Visible()) box.SetFocus();
}

}  // namespace

// ---- the search conditions ----

namespace {
constexpr int kCondWidth = 440, kCondHeight = 300;
}  // namespace

// Only creates and places the controls and connects the handlers. Captions, list entries and
// values come in Form_Load, because they depend on the loaded texts and on GainSearchData.
bfgainserch_frm::bfgainserch_frm() : Form("bfgainserch_frm", forms::FormKind::Dialog) {
    using namespace forms;
    Frame1 = std::make_unique<Frame>(*this, "Frame1");
    Frame1->Move(GainSearchDialogsT(12), GainSearchDialogsT(8), GainSearchDialogsT(kCondWidth - 24),
                 GainSearchDialogsT(206));
    // Controls created with this parent lie inside the frame and are placed from its corner.
    // Combo3, Label5 and Command2 are created without it and lie on the form itself.
    QWidget* in = Frame1->Container();
    for (int i = 0; i < 3; ++i) Label3[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label3", i, in);
    Label3[0]->Move(GainSearchDialogsT(12), GainSearchDialogsT(26), GainSearchDialogsT(130), GainSearchDialogsT(20));
    Label3[1]->Move(GainSearchDialogsT(32), GainSearchDialogsT(84), GainSearchDialogsT(110), GainSearchDialogsT(20));
    Label3[2]->Move(GainSearchDialogsT(12), GainSearchDialogsT(170), GainSearchDialogsT(130), GainSearchDialogsT(20));
    Combo1 = std::make_unique<ComboBox>(*this, "Combo1", -1, in);
    Combo1->Move(GainSearchDialogsT(150), GainSearchDialogsT(22), GainSearchDialogsT(246), GainSearchDialogsT(24));
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Option2[k] = std::make_unique<OptionButton>(*this, "Option2", i, in);
        // The two options sit at 54 and 110, and the pair of boxes belonging to each lies 28
        // pixels lower, at 82 and 138. Changing the step of 56 means moving the boxes as well.
        Option2[k]->Move(GainSearchDialogsT(12), GainSearchDialogsT(54 + 56 * i), GainSearchDialogsT(384),
                         GainSearchDialogsT(22));
        // The index is captured by value because the loop variable is gone when the click arrives.
        // The captured form owns the button, so the handler does not outlive it.
        Option2[k]->Click = [this, i] { Option2_Click(i); };
        Text1[k] = std::make_unique<TextBox>(*this, "Text1", i, in);
        Text1[k]->Move(GainSearchDialogsT(150 + 150 * i), GainSearchDialogsT(82), GainSearchDialogsT(60),
                       GainSearchDialogsT(22));
        Text2[k] = std::make_unique<TextBox>(*this, "Text2", i, in);
        Text2[k]->Move(GainSearchDialogsT(150 + 150 * i), GainSearchDialogsT(138), GainSearchDialogsT(60),
                       GainSearchDialogsT(22));
        Label4[k] = std::make_unique<Label>(*this, "Label4", i, in);
    }
    Label4[0]->Move(GainSearchDialogsT(32), GainSearchDialogsT(140), GainSearchDialogsT(110), GainSearchDialogsT(20));
    Label4[1]->Move(GainSearchDialogsT(216), GainSearchDialogsT(140), GainSearchDialogsT(80), GainSearchDialogsT(20));
    Combo2 = std::make_unique<ComboBox>(*this, "Combo2", -1, in);
    Combo2->Move(GainSearchDialogsT(150), GainSearchDialogsT(166), GainSearchDialogsT(150), GainSearchDialogsT(24));
    Combo2->Click = [this] { Combo2_Click(); };
    // The averaging count is kept at one pass; its controls stay hidden.
    Combo3 = std::make_unique<ComboBox>(*this, "Combo3");
    Combo3->Move(GainSearchDialogsT(12), GainSearchDialogsT(224), GainSearchDialogsT(60), GainSearchDialogsT(24));
    Combo3->Click = [this] { Combo3_Click(); };
    for (int i = 0; i < 3; ++i) {
        Label5[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label5", i);
        Label5[static_cast<std::size_t>(i)]->Move(GainSearchDialogsT(80 + 40 * i), GainSearchDialogsT(226),
                                                  GainSearchDialogsT(36), GainSearchDialogsT(20));
    }
    for (int i = 0; i < 2; ++i) {
        auto& b = Command2[static_cast<std::size_t>(i)];
        b = std::make_unique<CommandButton>(*this, "Command2", i);
        // The buttons start at 220 and 326 and are 96 wide, so the second ends at 422, 18 pixels
        // inside the form's width of 440.
        b->Move(GainSearchDialogsT(kCondWidth - 220 + 106 * i), GainSearchDialogsT(226), GainSearchDialogsT(96),
                GainSearchDialogsT(28));
        b->Click = [this, i] { Command2_Click(i); };
    }
    Move(0, 0, GainSearchDialogsT(kCondWidth), GainSearchDialogsT(kCondHeight));
}

bfgainserch_frm::~bfgainserch_frm() = default;

// Fills the dialog from GainSearchData and, where no levels are stored yet, from the amplifier.
// The order matters: texts come first, then the lists made from them, then the selections, whose
// handlers write to GainSearchData.
void bfgainserch_frm::Form_Load() {
    closeOnActivation_ = false;
    auto& d = GainSearchData;
    try {
        app::ApplyFormLook(*this, -1);
        // The size must cover the highest index used below, which is 17 for the last entry of
        // Combo2.
        texts.assign(18, "");
        if (app::LoadFormTexts(texts, "C601") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        Frame1->SetCaption(texts[2]);
        for (int i = 0; i < 3; ++i)
            Label3[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(3 + i)]);
        Option2[0]->SetCaption(texts[6]);
        Option2[1]->SetCaption(texts[7]);
        Label4[0]->SetCaption(texts[9]);
        Label4[1]->SetCaption(texts[10]);
        for (int i = 0; i < 3; ++i) {
            Label5[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(11 + i)]);
            Label5[static_cast<std::size_t>(i)]->SetVisible(false);
        }
        Combo3->SetVisible(false);
        Combo2->Clear();
        for (int i = 0; i < 3; ++i) Combo2->AddItem(texts[static_cast<std::size_t>(15 + i)]);
        Command2[0]->SetCaption(app::CommonButtonTexts[1]);
        Command2[1]->SetCaption(app::CommonButtonTexts[2]);

        // Any stored kind other than 1 is taken as 0, which keeps the index inside the two-element
        // array.
        const int base = d.BaseKind == 1 ? 1 : 0;
        // Option2_Click has to run in either case, since it enables one pair of boxes and disables
        // the other. When the button is already on, the handler is called directly rather than
        // counting on an unchanged value to raise Click.
        if (Option2[static_cast<std::size_t>(base)]->Value())
            Option2_Click(base);
        else
            Option2[static_cast<std::size_t>(base)]->SetValue(true);
        // The same pattern as for the options: Combo2_Click must run so that GridPoints matches
        // the stored choice even when the list already stands on it.
        if (Combo2->ListIndex() == d.GridChoice)
            Combo2_Click();
        else
            Combo2->SetListIndex(d.GridChoice);
        // The list gets a single entry, so the search item is fixed at 0 to match it.
        Combo1->Clear();
        Combo1->AddItem(texts[14]);
        Combo1->SetListIndex(0);
        d.SearchItem = 0;

        // The defaults 70 and 100 appear only when both stored texts are empty. If just one is
        // filled, both are shown as stored, the empty one included.
        if (!d.PercentLow.empty() || !d.PercentHigh.empty()) {
            Text2[0]->SetText(d.PercentLow);
            Text2[1]->SetText(d.PercentHigh);
        } else {
            Text2[0]->SetText("70");
            Text2[1]->SetText("100");
        }
        d.AverageCount = 1;

        std::string symbol, abbrev, name, unit, range, initial;
        params::LookupParameterDefinition("0", "9", symbol, abbrev, name, unit, range, initial);
        // The range text is cut at its first dash: "1-20" would give "1" and "20". Without a dash
        // the whole text becomes the lower end and the upper end stays empty. Ok() compares the
        // typed levels with these two.
        const std::size_t dash = range.find('-');
        minimumLevel_ = dash == std::string::npos ? range : range.substr(0, dash);
        maximumLevel_ = dash == std::string::npos ? "" : text::Trim(range.substr(dash + 1));

        if (!d.LevelLow.empty() || !d.LevelHigh.empty()) {
            Text1[0]->SetText(d.LevelLow);
            Text1[1]->SetText(d.LevelHigh);
        } else {
            // With no stored levels, the suggestion is built from the present value of the same
            // parameter whose range was looked up above.
            LONG valueType = 0;
            std::string value;
            const LONG result = comm::ReadParameter("0", "9", valueType, value);
            if (!GainSearchDialogsReadSucceeded(result, valueType)) {
                if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
                // Only the flag is set here; Form_Activate sees it and unloads the window. The
                // return leaves the level boxes unfilled.
                closeOnActivation_ = true;
                return;
            }
            const std::int32_t v = vb::CLng(vb::Val(value));
            // Suggests the range from four below the present value up to the value itself, with
            // the low end at least 1 and the high end at least 2. A value of 10 gives 6 and 10, 3
            // gives 1 and 3, and 1 gives 1 and 2, so low stays below high.
            Text1[0]->SetText(vb::CStr(v - 4 < 1 ? 1 : v - 4));
            Text1[1]->SetText(v > 1 ? vb::CStr(v) : "2");
            // The suggestion is stored at once, not on OK. The next load therefore finds levels
            // and does not read the amplifier again, even after a cancel.
            d.LevelLow = Text1[0]->Text();
            d.LevelHigh = Text1[1]->Text();
        }
        app::CenterForm(*this);
        closeOnActivation_ = false;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Records this dialog as the current gain search window, then finishes a load that failed to read
// the amplifier by closing it.
void bfgainserch_frm::Form_Activate() {
    GainSearchWindowName = Name();
    if (closeOnActivation_) Unload();
}

// Every way of closing the dialog ends here, so the focus goes back to the map after OK and cancel
// alike.
void bfgainserch_frm::Form_Unload(int& /*cancel*/) { FocusMap(); }

// Stores the kind straight away and leaves only the boxes of the chosen kind enabled. Ok() checks
// just that pair.
void bfgainserch_frm::Option2_Click(int index) {
    GainSearchData.BaseKind = static_cast<std::int16_t>(index);
    for (auto& box : Text1) box->SetEnabled(index == 0);
    for (auto& box : Text2) box->SetEnabled(index == 1);
}

// The point count is stored on selection, while the list index is stored by Ok(). Form_Load
// selects the stored index again and so sets the count from it. A count of 0 means the choice has
// none, and the previous one is kept.
void bfgainserch_frm::Combo2_Click() {
    const std::int16_t points = project::GridPointsOfChoice(static_cast<std::int16_t>(Combo2->ListIndex()));
    if (points != 0) GainSearchData.GridPoints = points;
}

void bfgainserch_frm::Combo3_Click() {
    GainSearchData.AverageCount = static_cast<std::int16_t>(Combo3->ListIndex() + 1);
}

void bfgainserch_frm::Command2_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    Ok();
}

// Checks the pair of the chosen kind, derives the gain limits from it, stores the texts and resets
// the map. A refusal returns before the map is touched, so the shown result stays until the
// entries are accepted.
void bfgainserch_frm::Ok() {
    auto& d = GainSearchData;
    // Entries are limited to the largest signed 16-bit value before the narrower range tests
    // below.
    constexpr std::int64_t kWhole16 = 32767;
    std::int64_t low = 0, high = 0;
    if (Option2[0]->Value()) {
        if (!WholeEntry(Text1[0]->Text(), kWhole16, low)) return GainSearchDialogsRefuse(*Text1[0]);
        if (!WholeEntry(Text1[1]->Text(), kWhole16, high)) return GainSearchDialogsRefuse(*Text1[1]);
        // The three tests share one refusal, which selects the low box even when the high level is
        // the one out of range. Equal levels are refused as well.
        if (low >= high || high > vb::CLng(vb::Val(maximumLevel_)) || low < vb::CLng(vb::Val(minimumLevel_)))
            return GainSearchDialogsRefuse(*Text1[0]);
        GainLimitsFromResponse(Text1[0]->Text(), Text1[1]->Text());
    }
    // Both level texts are stored even when the percentages are in use, in which case they have
    // not been checked, so that the boxes show them again at the next load.
    d.LevelLow = Text1[0]->Text();
    d.LevelHigh = Text1[1]->Text();
    if (Option2[1]->Value()) {
        if (!WholeEntry(Text2[0]->Text(), kWhole16, low)) return GainSearchDialogsRefuse(*Text2[0]);
        if (!WholeEntry(Text2[1]->Text(), kWhole16, high)) return GainSearchDialogsRefuse(*Text2[1]);
        // Accepts whole percentages with 50 <= low < high <= 100. 70 and 100 pass, 40 and 100
        // select the first box, and 70 and 120 select the second.
        if (low >= high || low < 50) return GainSearchDialogsRefuse(*Text2[0]);
        if (high > 100) return GainSearchDialogsRefuse(*Text2[1]);
        GainLimitsFromCurrent(Text2[0]->Text(), Text2[1]->Text());
    }
    d.PercentLow = Text2[0]->Text();
    d.PercentHigh = Text2[1]->Text();
    d.GridChoice = static_cast<std::int16_t>(Combo2->ListIndex());

    // New conditions make the shown result obsolete, so a loaded map gets new axis ends, and its
    // results, cursor and drawing are cleared. Without a map it is enough to mark the stored
    // result as not valid.
    if (gain_frm* map = GainSearchDialogsMapWindow()) {
        map->Label8[0]->SetCaption(d.PG1Low);
        // The upper ends go through Val and CStr and appear as plain numbers, "050" as "50"; the
        // lower ends are shown as stored.
        map->Label8[1]->SetCaption(vb::CStr(vb::Val(d.PG1High)));
        map->Label9[0]->SetCaption(d.VG2Low);
        map->Label9[1]->SetCaption(vb::CStr(vb::Val(d.VG2High)));
        ClearGainResults(map->MapView());
        map->PicCursorH->SetVisible(false);
        map->PicCursorV->SetVisible(false);
        map->Shape1->SetVisible(false);
        map->Graph().SetCursorBtn(false);
        ClearGainMap(map->MapView());
    } else {
        d.ResultValid = false;
    }
    Unload();
}

// ---- the plot settings ----

namespace {
// Pixels. The columns start at 150, 360 and 570, so the third lies at the edge of the 580 wide
// form; Form_Load hides its controls.
constexpr int kPlotWidth = 580, kPlotHeight = 220, kGainSearchDialogsColumnLeft = 150,
              kGainSearchDialogsColumnWidth = 210;
}  // namespace

gainplot_frm::gainplot_frm() : Form("gainplot_frm", forms::FormKind::Dialog) {
    using namespace forms;
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(GainSearchDialogsT(12), GainSearchDialogsT(14), GainSearchDialogsT(130), GainSearchDialogsT(20));
    for (int i = 0; i < 2; ++i) {
        Option1[static_cast<std::size_t>(i)] = std::make_unique<OptionButton>(*this, "Option1", i);
        Option1[static_cast<std::size_t>(i)]->Move(
            GainSearchDialogsT(kGainSearchDialogsColumnLeft + kGainSearchDialogsColumnWidth * i),
            GainSearchDialogsT(12), GainSearchDialogsT(200), GainSearchDialogsT(22));
        Option1[static_cast<std::size_t>(i)]->Click = [this] { Option1_Click(); };
        Label2[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label2", i);
        Label2[static_cast<std::size_t>(i)]->Move(GainSearchDialogsT(12), GainSearchDialogsT(78 + 34 * i),
                                                  GainSearchDialogsT(134), GainSearchDialogsT(20));
    }
    for (int i = 0; i < 5; ++i) Label4[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label4", i);
    // Pointers to the three arrays let one loop build all columns, although each column is a
    // separate member.
    std::array<std::array<std::unique_ptr<TextBox>, 3>*, 3> columns = {&Text1, &Text2, &Text3};
    const std::array<const char*, 3> names = {"Text1", "Text2", "Text3"};
    // Per column: the "to" label between the range ends (Label4 0, 3, 4).
    const std::array<int, 3> toLabel = {0, 3, 4};
    for (int c = 0; c < 3; ++c) {
        const int x = kGainSearchDialogsColumnLeft + kGainSearchDialogsColumnWidth * c;
        const auto k = static_cast<std::size_t>(c);
        Label3[k] = std::make_unique<Label>(*this, "Label3", c);
        Label3[k]->Move(GainSearchDialogsT(x), GainSearchDialogsT(50), GainSearchDialogsT(200), GainSearchDialogsT(20));
        for (int i = 0; i < 3; ++i) {
            auto& box = (*columns[k])[static_cast<std::size_t>(i)];
            box = std::make_unique<TextBox>(*this, names[k], i);
            // Boxes 0 and 1 are the range ends, side by side on the upper row; box 2 is the
            // threshold, alone on the lower row at the column's left edge.
            const int left = i == 1 ? x + 90 : x;
            box->Move(GainSearchDialogsT(left), GainSearchDialogsT(i == 2 ? 110 : 76), GainSearchDialogsT(56),
                      GainSearchDialogsT(24));
        }
        Label4[static_cast<std::size_t>(toLabel[k])]->Move(GainSearchDialogsT(x + 60), GainSearchDialogsT(78),
                                                           GainSearchDialogsT(26), GainSearchDialogsT(20));
        Label5[k] = std::make_unique<Label>(*this, "Label5", c);
        Label5[k]->Move(GainSearchDialogsT(x + 104), GainSearchDialogsT(112), GainSearchDialogsT(96),
                        GainSearchDialogsT(20));
    }
    Label4[1]->Move(GainSearchDialogsT(kGainSearchDialogsColumnLeft + 2 * kGainSearchDialogsColumnWidth),
                    GainSearchDialogsT(140), GainSearchDialogsT(26), GainSearchDialogsT(20));
    Label4[2]->Move(GainSearchDialogsT(kGainSearchDialogsColumnLeft + 2 * kGainSearchDialogsColumnWidth + 30),
                    GainSearchDialogsT(140), GainSearchDialogsT(26), GainSearchDialogsT(20));
    // Places the two unit labels of a column: the first to the right of the range ends, the second
    // just after the threshold box. For column 1, starting at 360, they land at 510 and 420.
    const auto unit = [this](std::array<std::unique_ptr<Label>, 2>& pair, const char* name, int column) {
        const int x = kGainSearchDialogsColumnLeft + kGainSearchDialogsColumnWidth * column;
        for (int i = 0; i < 2; ++i) {
            pair[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, name, i);
            pair[static_cast<std::size_t>(i)]->Move(GainSearchDialogsT(i == 0 ? x + 150 : x + 60),
                                                    GainSearchDialogsT(i == 0 ? 78 : 112), GainSearchDialogsT(40),
                                                    GainSearchDialogsT(20));
        }
    };
    unit(Label6, "Label6", 0);
    unit(Label7, "Label7", 1);
    unit(Label8, "Label8", 2);
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<CommandButton>(*this, "Command1", i);
        b->Move(GainSearchDialogsT(kPlotWidth - 220 + 106 * i), GainSearchDialogsT(150), GainSearchDialogsT(96),
                GainSearchDialogsT(28));
        b->Click = [this, i] { Command1_Click(i); };
    }
    Move(0, 0, GainSearchDialogsT(kPlotWidth), GainSearchDialogsT(kPlotHeight));
}

gainplot_frm::~gainplot_frm() = default;

void gainplot_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        // Index 14 is the highest used here, and Ok() reads entries 12 to 14 again as units for
        // the map's legend, so the texts must stay filled while the dialog is open.
        texts.assign(15, "");
        if (app::LoadFormTexts(texts, "C701") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        Label1->SetCaption(texts[2]);
        Option1[0]->SetCaption(texts[3]);
        Option1[1]->SetCaption(texts[4]);
        Label2[0]->SetCaption(texts[5]);
        Label2[1]->SetCaption(texts[6]);
        for (int i = 0; i < 3; ++i)
            Label3[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(7 + i)]);
        for (auto& l : Label4) l->SetCaption(texts[10]);
        for (auto& l : Label5) l->SetCaption(texts[11]);
        for (int i = 0; i < 2; ++i) {
            Label6[static_cast<std::size_t>(i)]->SetCaption(texts[12]);
            Label7[static_cast<std::size_t>(i)]->SetCaption(texts[13]);
            Label8[static_cast<std::size_t>(i)]->SetCaption(texts[14]);
        }
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        // The external signal is not measured by this search: its column stays hidden.
        for (auto& box : Text3) box->SetVisible(false);
        for (forms::Control* c :
             {static_cast<forms::Control*>(Label3[2].get()), static_cast<forms::Control*>(Label4[1].get()),
              static_cast<forms::Control*>(Label4[2].get()), static_cast<forms::Control*>(Label4[4].get()),
              static_cast<forms::Control*>(Label5[2].get()), static_cast<forms::Control*>(Label8[0].get()),
              static_cast<forms::Control*>(Label8[1].get())})
            c->SetVisible(false);
        const auto& d = GainSearchData;
        // Three fields per column in the order low end, high end, threshold. Ok() writes back
        // through a list in the same order, so both lists must be changed together.
        const std::array<const std::string*, 9> fields = {&d.SettleMin,    &d.SettleMax,    &d.SettleThreshold,
                                                          &d.OvershootMin, &d.OvershootMax, &d.OvershootThreshold,
                                                          &d.ExtMin,       &d.ExtMax,       &d.ExtThreshold};
        for (int i = 0; i < 3; ++i) {
            const auto k = static_cast<std::size_t>(i);
            Text1[k]->SetText(*fields[k]);
            Text2[k]->SetText(*fields[3 + k]);
            Text3[k]->SetText(*fields[6 + k]);
        }
        // Shows the current mode: index 1 stands for two levels, index 0 for graded colours.
        Option1[d.TwoLevelDisplay ? 1 : 0]->SetValue(true);
        app::CenterForm(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void gainplot_frm::Form_Activate() { GainSearchWindowName = Name(); }

void gainplot_frm::Form_Unload(int& /*cancel*/) { FocusMap(); }

void gainplot_frm::Command1_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    Ok();
}

// Works in two passes before anything is stored: first all nine entries must be whole numbers
// within their column's limit, then each low end must be below its high end. One refusal therefore
// leaves GainSearchData entirely unchanged.
void gainplot_frm::Ok() {
    const std::array<std::array<std::unique_ptr<forms::TextBox>, 3>*, 3> columns = {&Text1, &Text2, &Text3};
    // The largest entry for each column, applied to its range ends and its threshold alike.
    static constexpr std::array<std::int64_t, 3> kLargest = {999, 99999, 10};
    std::array<std::array<std::int64_t, 3>, 3> v{};
    // The row is the outer loop, so the low ends of all columns are checked before any high end.
    // The hidden third column is checked too, with the texts Form_Load put there, and must pass
    // for OK to succeed.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            if (!WholeEntry((*columns[c])[i]->Text(), kLargest[c], v[c][i]))
                return GainSearchDialogsRefuse(*(*columns[c])[i]);
    // The threshold is not compared with the range; it may lie outside it.
    for (std::size_t c = 0; c < 3; ++c)
        if (v[c][0] >= v[c][1]) return GainSearchDialogsRefuse(*(*columns[c])[0]);

    auto& d = GainSearchData;
    const std::array<std::string*, 9> fields = {&d.SettleMin,    &d.SettleMax,    &d.SettleThreshold,
                                                &d.OvershootMin, &d.OvershootMax, &d.OvershootThreshold,
                                                &d.ExtMin,       &d.ExtMax,       &d.ExtThreshold};
    // The flat index is 3 * c + i: column 1, box 2 gives 5, the overshoot threshold.
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < 3; ++i) *fields[3 * c + i] = (*columns[c])[i]->Text();

    if (gain_frm* map = GainSearchDialogsMapWindow()) {
        const auto labels = [map](const std::string& low, const std::string& high, const std::string& unit) {
            map->Label11[0]->SetCaption(low);
            map->Label11[1]->SetCaption(high);
            map->Label12[0]->SetCaption(unit);
            map->Label12[1]->SetCaption(unit);
        };
        // Relabels the legend only for the quantity the map is showing. When its option 2 is
        // selected, none of the branches applies and the labels stay as they are.
        if (map->Option1[0]->Value())
            labels(d.SettleMin, d.SettleMax, texts[12]);
        else if (map->Option1[1]->Value())
            labels(d.OvershootMin, d.OvershootMax, texts[13]);
        else if (map->Option1[3]->Value() || map->Option1[4]->Value())
            labels(d.ExtMin, d.ExtMax, texts[14]);
        // The map's switch inverts the mode: it ends in two levels for the second option.
        d.TwoLevelDisplay = Option1[0]->Value();
        map->Command7_Click();
    } else {
        // Without a map nothing inverts the flag afterwards, so it takes the final mode directly.
        d.TwoLevelDisplay = Option1[1]->Value();
    }
    Unload();
}

// ---- the in-position range ----

inpset_frm::inpset_frm() : Form("inpset_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(GainSearchDialogsT(12), GainSearchDialogsT(16), GainSearchDialogsT(180), GainSearchDialogsT(20));
    Text1 = std::make_unique<TextBox>(*this, "Text1");
    Text1->Move(GainSearchDialogsT(200), GainSearchDialogsT(14), GainSearchDialogsT(100), GainSearchDialogsT(24));
    // The key is passed by reference, as the handler's signature requires; the handler only reads
    // it.
    Text1->KeyPress = [this](int& key) { Text1_KeyPress(key); };
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<CommandButton>(*this, "Command1", i);
        b->Move(GainSearchDialogsT(108 + 106 * i), GainSearchDialogsT(54), GainSearchDialogsT(96),
                GainSearchDialogsT(28));
        b->Click = [this, i] { Command1_Click(i); };
    }
    Move(0, 0, GainSearchDialogsT(330), GainSearchDialogsT(130));
}

inpset_frm::~inpset_frm() = default;

void inpset_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        texts.assign(4, "");
        if (app::LoadFormTexts(texts, "8301") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        Label1->SetCaption(texts[2]);
        Command1[0]->SetCaption(texts[3]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        app::CenterForm(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Reads the parameter anew at each activation, so a typed but unwritten value is replaced when the
// window becomes active again.
void inpset_frm::Form_Activate() {
    // Puts the window in its state without a value: dashes, no typing and no writing. The cancel
    // button is left enabled.
    const auto offline = [this] {
        Text1->SetText("----");
        Text1->SetEnabled(false);
        Command1[0]->SetEnabled(false);
    };
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        offline();
        return;
    }
    try {
        LONG valueType = 0;
        std::string value;
        const LONG result =
            comm::ReadParameter(GainSearchDialogsGainCell(9, 4), GainSearchDialogsGainCell(9, 1), valueType, value);
        // Code -1 with a value type is accepted at once, and 0 is left to the next test. Any other
        // code goes to CheckComResult, and the value is still shown if that returns -1. A code of
        // 5, for example, depends on its answer.
        if (!(result == -1 && valueType != 0) && result != 0 &&
            comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0) != -1) {
            offline();
            return;
        }
        // A zero code skips the checker above, so this branch switches the entry off without a
        // call to it.
        if (result == 0) {
            offline();
            return;
        }
        // Undoes an earlier switch-off, so the window becomes usable again once a later activation
        // reads successfully.
        Text1->SetEnabled(true);
        Command1[0]->SetEnabled(true);
        Text1->SetText(value);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        offline();
    }
}

// Accepts a text that is not blank, holds digits only and lies in the parameter's range. The range
// is looked up on each call. Both the Enter key and Set() use this test, so they agree on what is
// valid.
bool inpset_frm::EntryAccepted() const {
    const std::string entry = Text1->Text();
    if (text::Trim(entry).empty()) return false;
    if (app::HasNonDigit(entry, app::JpnLen(entry)) != 0) return false;
    std::string symbol, abbrev, name, unit, range, initial;
    params::LookupParameterDefinition(GainSearchDialogsGainCell(9, 4), GainSearchDialogsGainCell(9, 1), symbol, abbrev,
                                      name, unit, range, initial);
    const auto& table = params::ParamDefTable;
    // Once the definition table has at least 11 rows, the range in its row 10 replaces the one
    // returned by the lookup; the size test guards that index.
    if (table.size() > 10) range = table[10][3];
    return app::ParseValueText(text::Trim(range), entry) == 1;
}

// Enter (13) only checks the entry and reports a bad one; nothing is written until the set button
// is pressed.
void inpset_frm::Text1_KeyPress(int& keyAscii) {
    if (keyAscii != 13) return;
    if (!EntryAccepted()) app::ShowMessage("0014", "", app::kStyleExclamation, 0);
}

void inpset_frm::Command1_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    try {
        Set();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Checks the entry, asks for confirmation, writes, reads back and compares. The window closes only
// after the values agree; every earlier exit leaves it open with the entry in place.
void inpset_frm::Set() {
    if (!EntryAccepted()) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        return;
    }
    if (app::ShowMessage("0259", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) return;
    // The text is copied once, so the value written and the value compared later are the same
    // whatever happens to the box in between.
    const std::string written = Text1->Text();
    const LONG result =
        comm::WriteParameter(GainSearchDialogsGainCell(9, 4), {GainSearchDialogsGainCell(9, 1)}, {written}, 1);
    // The same codes count as success as for a read, but a write has no value type to test.
    if (!(result == -1 || result > 0)) {
        if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
        return;
    }
    LONG valueType = 0;
    std::string readBack;
    const LONG read =
        comm::ReadParameter(GainSearchDialogsGainCell(9, 4), GainSearchDialogsGainCell(9, 1), valueType, readBack);
    if (!GainSearchDialogsReadSucceeded(read, valueType)) {
        if (read != 0) comm::CheckComResult(read, "", nullptr, nullptr, nullptr, 0);
        return;
    }
    // The values are compared as trimmed text, not as numbers, so surrounding blanks do not matter
    // but any other difference in spelling does.
    if (text::Trim(readBack) != text::Trim(written)) {
        app::ShowMessage("9607", "", app::kStyleExclamation, 0);
        return;
    }
    Unload();
}

}  // namespace twr::tuning
