// The parameter window's basic-settings page: its frames and editors, the set-up per amplifier
// type, the display of ParamTable's values, the focus highlight and the help double-clicks.
#include <algorithm>
#include <initializer_list>

#include <QWidget>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/value_text.h"
#include "params/basic_settings.h"
#include "params/gui/paramet_frm.h"
#include "params/hooks.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

constexpr int kKeyJ = 74;

// A dialog button of the page carries its picture from the data folder; without the file it is
// left as it is.
void ShowButtonPicture(forms::CommandButton& button, const std::string& file) {
    try {
        button.SetPicture(forms::LoadPicture(app::DataFolder + file));
    } catch (const vb::VbError&) {
    }
}

const std::string& BasicPagePA(int number) { return app::ParamTable[static_cast<std::size_t>(number)][1].Value; }

// Which of the page's layouts an amplifier type and sub-kind use.
enum class BasicLayout { Type20, Type20Two, Type21Pair, Type21Single, Type22, Type23, Type25, Other };

// Type 24 uses Type21Single whatever its sub-kind, and on type 20 only sub-kind 2 has a layout of
// its own. Type 21 with a sub-kind outside 0 to 3 and unknown types end in Other, which shows type
// 20's frames at the places BuildBasicPage gave them.
BasicLayout LayoutOf(int type, int sub) {
    switch (type) {
    case 20: return sub == 2 ? BasicLayout::Type20Two : BasicLayout::Type20;
    case 21:
        if (sub == 0 || sub == 1) return BasicLayout::Type21Pair;
        if (sub == 2 || sub == 3) return BasicLayout::Type21Single;
        return BasicLayout::Other;
    case 22: return BasicLayout::Type22;
    case 23: return BasicLayout::Type23;
    case 24: return BasicLayout::Type21Single;
    case 25: return BasicLayout::Type25;
    default: return BasicLayout::Other;
    }
}

// The help topic of a basic-page frame.
std::int32_t FrameTopic(int index) {
    const int type = app::AmplifierType;
    if (type == 20 && (app::AmplifierSubKind == 1 || app::AmplifierSubKind == 2)) return 400;
    // The number is the first PA parameter the frame edits, so frame 5 (PA10) gives 2010 and frame
    // 10 (PA08) gives 2008. Frames 11 to 15 repeat earlier numbers because they edit the same
    // parameters on other amplifier types.
    static constexpr std::array<int, 16> kNumbers = {1, 2, 3, 4, 5, 10, 11, 13, 14, 15, 8, 5, 4, 4, 1, 4};
    if (index < 0 || index > 15) return 400;
    // On type 23 PA05 belongs to frame 11 and the gear starts at PA06, hence a topic one higher
    // than the table's 2005.
    if (index == 4 && type == 23) return 2006;
    return 2000 + kNumbers[static_cast<std::size_t>(index)];
}

void OpenHelp(std::int32_t topic) {
    const auto& open = Hooks().openHelpTopic;
    if (open) open(topic);
}

// ---- the rules that put a number into an editor; each sets the selection without a Click

void Enable(std::initializer_list<forms::Control*> controls, bool on) {
    for (forms::Control* c : controls) c->SetEnabled(on);
}

// No value: the first item, the combo box disabled.
void ResetCombo(forms::ComboBox& combo) {
    // The quiet setter matters: a Click would run Selection_Validate, which would encode the item
    // just displayed back into ParamTable and clear the input lock.
    combo.SetListIndexQuiet(0);
    combo.SetEnabled(false);
}

// The position when the list has it (combo and label enabled); otherwise both disabled at
// position 0. -1 (no item) counts as in the list.
bool SelectPosition(forms::ComboBox& combo, forms::Control* label, long position) {
    // With three items, positions -1 to 2 are taken and 3 disables the list. The result lets
    // BasePDataSet carry the state on to the surrounding frame.
    const bool in = position >= -1 && position < combo.ListCount();
    combo.SetListIndexQuiet(in ? static_cast<int>(position) : 0);
    combo.SetEnabled(in);
    if (label) label->SetEnabled(in);
    return in;
}

// The first item whose code is `code`; with no such item the combo box and the others given are
// disabled at position 0.
bool SelectCode(forms::ComboBox& combo, std::initializer_list<forms::Control*> others, long code) {
    // A code that occurs twice selects the earlier item, and an empty list ends in the disabled
    // branch. Because the others may include the frame, an unknown code can take the whole frame
    // out of use.
    for (int k = 0; k < combo.ListCount(); ++k) {
        if (combo.ItemData(k) == code) {
            combo.SetListIndexQuiet(k);
            combo.SetEnabled(true);
            Enable(others, true);
            return true;
        }
    }
    combo.SetListIndexQuiet(0);
    combo.SetEnabled(false);
    Enable(others, false);
    return false;
}

std::string BasicPageItemText(const BasicItemTable& table, int column, int row) {
    if (row < 0 || row >= kBasicRows) return {};
    return table[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

}  // namespace

// Builds the same page for every amplifier type: frames first, since each control is created
// inside a frame's container, then the controls, the help and key handlers, and last
// WireBasicEditors, which needs the controls to exist. Which frames are seen, and where, is
// settled later by LayOutBasicPage.
void paramet_frm::BuildBasicPage() {
    using namespace forms;
    QWidget* basic = Frame1[0]->Container();
    // Left, top, width and height of Frame2[0] to Frame2[15]. Frames 0 and 14 have the same place
    // because no layout shows both; several others are moved by LayOutBasicPage for the types that
    // use them.
    static constexpr std::array<std::array<int, 4>, 16> kPlaces = {{{0, 0, 5775, 990},
                                                                    {5880, 0, 5895, 615},
                                                                    {0, 1060, 5775, 615},
                                                                    {0, 1760, 5775, 615},
                                                                    {5880, 700, 5895, 1335},
                                                                    {0, 2450, 5775, 615},
                                                                    {0, 3160, 5775, 975},
                                                                    {5880, 3180, 5895, 1215},
                                                                    {0, 4220, 5775, 855},
                                                                    {5880, 4240, 5895, 855},
                                                                    {5880, 2120, 5895, 975},
                                                                    {5880, 4455, 5895, 975},
                                                                    {0, 4680, 5775, 615},
                                                                    {0, 4920, 5775, 615},
                                                                    {0, 0, 5775, 1335},
                                                                    {5880, 4080, 5895, 1335}}};
    for (int i = 0; i < 16; ++i) {
        const auto& p = kPlaces[static_cast<std::size_t>(i)];
        Frame2[i] = std::make_unique<Frame>(*this, "Frame2", i, basic);
        Frame2[i]->Move(p[0], p[1], p[2], p[3]);
        Frame2[i]->DblClick = [this, i] { Frame2_DblClick(i); };
    }
    auto in = [&](int frame) { return Frame2[frame]->Container(); };
    auto label = [&](const char* name, int index, int frame, int left, int top, int width) {
        auto l = std::make_unique<Label>(*this, name, index, in(frame));
        l->Move(left, top, width, 255);
        return l;
    };
    auto combo = [&](const char* name, int index, int frame, int left, int top, int width) {
        auto c = std::make_unique<ComboBox>(*this, name, index, in(frame));
        c->Move(left, top, width, 300);
        return c;
    };
    auto box = [&](const char* name, int index, int frame, int left, int top) {
        auto t = std::make_unique<TextBox>(*this, name, index, in(frame));
        t->Move(left, top, 900, 300);
        return t;
    };
    // Captions as wide as the longest ones need at the installation's font; the editors right of
    // them keep their right ends.
    constexpr int kCaptionWidth = 2980;
    // An editor 2650 wide (3350 less kShift) runs from 3100 to 5750, inside a frame of 5775. A
    // number box is 900 wide and ends at 4000, just left of its unit at 4050.
    constexpr int kEditorLeft = 3100;
    constexpr int kShift = 700;
    // Number boxes and the units right of them.
    constexpr int kUnitLeft = 4050;
    constexpr int kUnitWidth = 1660;

    // Control mode: two rows.
    Label2[0] = label("Label2", 0, 0, 120, 345, 1400);
    Combo2[0] = combo("Combo2", 0, 0, 1550, 240, 4100);
    Label2[1] = label("Label2", 1, 0, 120, 645, 600);
    Combo2[1] = combo("Combo2", 1, 0, 750, 600, 2000);
    Label2[2] = label("Label2", 2, 0, 2850, 650, 700);
    Combo2[2] = combo("Combo2", 2, 0, 3600, 600, 2050);
    Label3 = label("Label3", -1, 1, 120, 300, kCaptionWidth);
    Combo3 = combo("Combo3", -1, 1, kEditorLeft, 240, 3350 - kShift);
    Label4 = label("Label4", -1, 2, 120, 300, kCaptionWidth);
    Combo4 = combo("Combo4", -1, 2, kEditorLeft, 240, 3250 - kShift);
    Label5 = label("Label5", -1, 3, 120, 300, kCaptionWidth);
    Check5 = std::make_unique<CheckBox>(*this, "Check5", -1, in(3));
    Check5->Move(kEditorLeft, 240, 3250 - kShift, 300);
    // Electronic gear: three rows of caption and value, the button between.
    static constexpr std::array<int, 3> kGearTops = {300, 615, 945};
    // Label6[r] is the caption and Label6[r + 3] the value of the same row. Command3_Click,
    // BaseHide and BasePDataSet rely on this offset when they show PA05 to PA07.
    for (int r = 0; r < 3; ++r) {
        Label6[r] = label("Label6", r, 4, 120, kGearTops[static_cast<std::size_t>(r)], 2820);
        Label6[r + 3] = label("Label6", r + 3, 4, 3840, kGearTops[static_cast<std::size_t>(r)], 1900);
    }
    Command3 = std::make_unique<CommandButton>(*this, "Command3", -1, in(4));
    Command3->Move(2960, 480, 800, 500);
    ShowButtonPicture(*Command3, "EleGear.bmp");
    Label8[0] = label("Label8", 0, 5, 120, 300, kCaptionWidth);
    Text8 = box("Text8", -1, 5, kEditorLeft, 240);
    Label8[1] = label("Label8", 1, 5, kUnitLeft, 300, kUnitWidth);
    for (int r = 0; r < 2; ++r) {
        const int top = 240 + r * 340;
        Label9[r] = label("Label9", r, 6, 120, top + 60, kCaptionWidth);
        Text9[r] = box("Text9", r, 6, kEditorLeft, top);
        Label9[r + 2] = label("Label9", r + 2, 6, kUnitLeft, top + 60, kUnitWidth);
    }
    // Command pulse input form: two value rows, the button, and the pulse-form row lowest.
    Label10[0] = label("Label10", 0, 7, 120, 300, 1650);
    Label10[2] = label("Label10", 2, 7, 1800, 300, 2900);
    Label10[1] = label("Label10", 1, 7, 120, 600, 1650);
    Label10[3] = label("Label10", 3, 7, 1800, 600, 2900);
    Label10[4] = label("Label10", 4, 7, 120, 900, 1650);
    // 860, not 840: the row above ends at 855.
    Combo6 = combo("Combo6", -1, 7, 1800, 860, 2900);
    Command4 = std::make_unique<CommandButton>(*this, "Command4", -1, in(7));
    Command4->Move(4800, 300, 900, 500);
    ShowButtonPicture(*Command4, "Pulse.bmp");
    Label11 = label("Label11", -1, 8, 120, 300, kCaptionWidth);
    Combo11 = combo("Combo11", -1, 8, kEditorLeft, 240, 3250 - kShift);
    Label12[0] = label("Label12", 0, 9, 120, 300, kCaptionWidth);
    Text12 = box("Text12", -1, 9, kEditorLeft, 240);
    Label12[1] = label("Label12", 1, 9, kUnitLeft, 300, kUnitWidth);
    for (int r = 0; r < 2; ++r) {
        const int top = 240 + r * 340;
        Label7[r] = label("Label7", r, 10, 120, top + 60, kCaptionWidth);
        Combo7[r] = combo("Combo7", r, 10, kEditorLeft, top, r == 0 ? 3350 - kShift : 1200);
        Label13[r] = label("Label13", r, 11, 120, top + 60, kCaptionWidth);
        Combo1[r] = combo("Combo1", r, 11, kEditorLeft, top, 3350 - kShift);
    }
    Label14 = label("Label14", -1, 12, 120, 300, kCaptionWidth);
    Combo14 = combo("Combo14", -1, 12, kEditorLeft, 240, 3250 - kShift);
    Label15 = label("Label15", -1, 13, 120, 300, kCaptionWidth);
    Combo5 = combo("Combo5", -1, 13, kEditorLeft, 240, 3250 - kShift);
    for (int r = 0; r < 3; ++r) {
        const int top = 240 + r * 330;
        Label17[r] = label("Label17", r, 14, 120, top + 60, kCaptionWidth);
        Combo8[r] = combo("Combo8", r, 14, kEditorLeft, top, 3250 - kShift);
        Label18[r] = label("Label18", r, 15, 120, top + 60, kCaptionWidth);
        Combo9[r] = combo("Combo9", r, 15, kEditorLeft, top, 3350 - kShift);
    }

    // A caption label stands for its frame's help topic (Label15 for the brake-interlock one).
    auto helpOf = [this](Label& l, int frame) { l.DblClick = [this, frame] { Frame2_DblClick(frame); }; };
    for (auto& l : Label2) helpOf(*l, 0);
    helpOf(*Label3, 1);
    helpOf(*Label4, 2);
    helpOf(*Label5, 3);
    for (auto& l : Label6) helpOf(*l, 4);
    for (auto& l : Label8) helpOf(*l, 5);
    for (auto& l : Label9) helpOf(*l, 6);
    for (auto& l : Label10) helpOf(*l, 7);
    helpOf(*Label11, 8);
    for (auto& l : Label12) helpOf(*l, 9);
    for (auto& l : Label7) helpOf(*l, 10);
    for (auto& l : Label13) helpOf(*l, 11);
    helpOf(*Label14, 12);
    // Frame 3 is not shown on type 23, but its topic number equals that of frame 13, so either one
    // leads to 2004.
    helpOf(*Label15, 3);
    for (auto& l : Label17) helpOf(*l, 14);
    for (auto& l : Label18) helpOf(*l, 15);
    // Frame1[2] and Label21 to Label24 are not created here, so they have to be in place before
    // this function runs; empty elements of Label22 to Label24 are passed over.
    Frame1[2]->DblClick = [this] { BlockPage_DblClick(); };
    for (auto* labels : {&Label22, &Label23, &Label24}) {
        for (auto& l : *labels) {
            if (l) l->DblClick = [this] { BlockPage_DblClick(); };
        }
    }
    for (auto& l : Label21) l->DblClick = [this] { BlockPage_DblClick(); };

    // The hidden chord, pressed in a selection or a numeric box.
    auto chord = [this](int& keyCode, int shift) { BaseHide(keyCode, shift); };
    for (ComboBox* c :
         {Combo1[0].get(), Combo1[1].get(), Combo2[0].get(), Combo2[1].get(), Combo2[2].get(), Combo3.get(),
          Combo4.get(), Combo5.get(), Combo6.get(), Combo7[0].get(), Combo7[1].get(), Combo8[0].get(), Combo8[1].get(),
          Combo8[2].get(), Combo9[0].get(), Combo9[1].get(), Combo9[2].get(), Combo11.get(), Combo14.get()}) {
        c->KeyDown = chord;
    }
    Text8->KeyDown = chord;
    Text12->KeyDown = chord;
    WireBasicEditors();
}

void paramet_frm::Frame2_DblClick(int index) { OpenHelp(FrameTopic(index)); }

void paramet_frm::BlockPage_DblClick() {
    const bool general = app::AmplifierType == 20 && (app::AmplifierSubKind == 1 || app::AmplifierSubKind == 2);
    OpenHelp(general ? 400 : 2019);
}

// ---- set-up at load

void paramet_frm::BaseParaSet() {
    if (app::LoadFormTexts(FormTexts, "B801") != -1) {
        Unload();
        return;
    }
    const int type = app::AmplifierType;
    const bool small = type == 21 || type == 22 || type == 24;
    auto t = [this](int n) { return FormTexts[static_cast<std::size_t>(n)]; };
    // The frame texts start at 1, so frame 0 has text 1 and frame 10 has text 11. Frame 14, the
    // control mode of type 25, uses text 1 again further down.
    for (int i = 0; i <= 10; ++i) Frame2[i]->SetCaption(t(i + 1));
    Frame2[12]->SetCaption(t(36));
    Label14->SetCaption(t(37));
    Label2[0]->SetCaption(t(12));
    Label2[1]->SetCaption(t(13));
    Label2[2]->SetCaption(t(57));
    Label3->SetCaption(t(14));
    Label4->SetCaption(t(15));
    Label5->SetCaption(t(16));
    for (int i = 0; i < 3; ++i) {
        Label6[i]->SetCaption(t(17 + i));
        Label6[i + 3]->SetCaption("");
    }
    Label7[0]->SetCaption(t(20));
    Label7[1]->SetCaption(t(21));
    Label8[0]->SetCaption(small ? t(33) : t(23));
    Label8[1]->SetCaption(t(24));
    Label9[0]->SetCaption(t(26));
    Label9[1]->SetCaption(t(27));
    // The unit text is a copy that is converted in place to the locale's decimal sign, so
    // FormTexts stays as loaded and both labels get the same text.
    std::string limitUnit = small ? t(35) : t(28);
    app::ToLocaleDecimal(limitUnit);
    Label9[2]->SetCaption(limitUnit);
    Label9[3]->SetCaption(limitUnit);
    Label10[0]->SetCaption(t(29));
    Label10[1]->SetCaption(t(30));
    Label10[4]->SetCaption(t(50));
    Label10[2]->SetCaption("");
    Label10[3]->SetCaption("");
    Label11->SetCaption(t(31));
    Label12[0]->SetCaption(small ? t(34) : t(32));
    // Type 22 gets no unit text here; its layout leaves out frame 9, which holds this label.
    if (type == 20 || type == 23 || type == 25)
        Label12[1]->SetCaption(t(25));
    else if (type == 21 || type == 24)
        Label12[1]->SetCaption(t(38));
    if (type == 23) {
        Frame2[13]->SetCaption(t(40));
        Label15->SetCaption(t(44));
        Frame2[11]->SetCaption(t(41));
        Label13[0]->SetCaption(t(42));
        Label13[1]->SetCaption(t(43));
    }
    for (int i = 0; i < 3; ++i) {
        Label17[i]->SetCaption(t(47 + i));
        Label18[i]->SetCaption(t(52 + i));
    }
    Frame2[15]->SetCaption(t(51));
    Frame2[14]->SetCaption(t(1));

    for (auto* c : {Combo2[0].get(), Combo2[1].get(), Combo2[2].get(), Combo3.get(), Combo4.get(), Combo7[0].get(),
                    Combo7[1].get(), Combo11.get(), Combo14.get()}) {
        c->Clear();
    }
    if (type == 23) {
        for (auto* c : {Combo1[0].get(), Combo1[1].get(), Combo5.get()}) c->Clear();
    }

    // Types 20 to 25 name their list file in the model index; another type without one gets empty
    // lists.
    if ((type >= 20 && type <= 25) || !app::BasicSettingsFile.empty()) {
        ReadBasicSettingsList(app::DataFolder + app::BasicSettingsFile, BasicItemText, BasicItemCode);
    } else {
        // Command4_Click and BasePDataSet read the text table later as well, so entries from an
        // earlier list file must not stay behind.
        for (auto& column : BasicItemText) column.fill(std::string());
        for (auto& column : BasicItemCode) column.fill(std::string());
    }
    // Column c of the file fills these combo boxes; the coded ones carry each item's code.
    struct Fill {
        int column;
        forms::ComboBox* combo;
        bool coded;
    };
    // A column can fill two lists, because the same parameter is edited by different controls on
    // different types: column 0 serves Combo2[0] and, for type 25, Combo8[0]. Columns 6 and 7 have
    // no list; they hold the texts shown in Label10[2] and Label10[3].
    const std::array<Fill, 18> fills = {{{0, Combo2[0].get(), false},
                                         {0, Combo8[0].get(), false},
                                         {1, Combo2[1].get(), true},
                                         {1, Combo8[1].get(), false},
                                         {2, Combo3.get(), true},
                                         {3, Combo4.get(), false},
                                         {3, Combo8[2].get(), false},
                                         {4, Combo7[0].get(), true},
                                         {5, Combo6.get(), true},
                                         {8, Combo11.get(), false},
                                         {9, Combo14.get(), false},
                                         {9, Combo9[0].get(), false},
                                         {10, Combo5.get(), false},
                                         {10, Combo9[1].get(), false},
                                         {11, Combo1[0].get(), false},
                                         {11, Combo9[2].get(), false},
                                         {12, Combo1[1].get(), false},
                                         {13, Combo2[2].get(), true}}};
    for (const Fill& f : fills) {
        for (const BasicListItem& item : BasicColumnItems(BasicItemText, BasicItemCode, f.column, f.coded)) {
            f.combo->AddItem(item.text);
            if (f.coded) f.combo->SetItemData(f.combo->ListCount() - 1, item.code);
        }
    }
    // The maximum of PA09 decides how many levels the list offers, numbered from 1. If the
    // definition cannot be read, no levels are added, and with an empty list a stored level of 1
    // or more leaves Combo7[1] disabled in BasePDataSet.
    std::string minimum, maximum, initial;
    std::int16_t base = 0;
    int levels = 0;
    if (ReadParameterDefinition("0", "9", minimum, maximum, initial, base) == -1) levels = ResponseLevelCount(maximum);
    for (int n = 1; n <= levels; ++n) Combo7[1]->AddItem(std::to_string(n));

    BaseDsp(0);
    LayOutBasicPage();
}

// Expects the page as BuildBasicPage left it: rows hidden or moved for one type are not put back
// here for another. Frame visibility comes first, then the rows within frames, then the frame
// positions and the tab order.
void paramet_frm::LayOutBasicPage() {
    const int type = app::AmplifierType;
    const int sub = app::AmplifierSubKind;
    const BasicLayout layout = LayoutOf(type, sub);
    using L = BasicLayout;
    // Frames shown, by layout.
    std::array<bool, 16> shown{};
    auto show = [&](std::initializer_list<int> frames) {
        for (int f : frames) shown[static_cast<std::size_t>(f)] = true;
    };
    switch (layout) {
    case L::Type20:
    case L::Type20Two:
    case L::Other: show({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); break;
    case L::Type21Pair: show({0, 1, 2, 5, 8, 9, 10, 12}); break;
    case L::Type21Single: show({1, 2, 5, 8, 9, 10, 12}); break;
    case L::Type22: show({1, 5, 8, 10, 12}); break;
    case L::Type23: show({0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 13}); break;
    case L::Type25: show({1, 4, 5, 6, 7, 8, 9, 10, 14, 15}); break;
    }
    for (int i = 0; i < 16; ++i) Frame2[i]->SetVisible(shown[static_cast<std::size_t>(i)]);

    // Control-mode frame: the third selection for types 20 and 21 with sub-kind 0 or 1.
    const bool third = (type == 20 || type == 21) && (sub == 0 || sub == 1);
    Combo2[2]->SetVisible(third);
    Label2[2]->SetVisible(third);
    // Without the first selection its row would be empty, so the third one moves up from 600 to
    // 300 and its label from 650 to 350.
    if (type == 21 && sub == 0) {
        Combo2[0]->SetVisible(false);
        Label2[0]->SetVisible(false);
        Label2[2]->SetTop(350);
        Combo2[2]->SetTop(300);
    }
    // Electronic gear in two rows (no FBP row).
    if (layout == L::Type20Two || layout == L::Type23) {
        // Row 0 shows PA05, which these layouts leave out of the gear. Rows 1 and 2 take the tops
        // of rows 0 and 1 (300 and 615), and the frame shrinks by 360, from 1335 to 975.
        Label6[0]->SetVisible(false);
        Label6[3]->SetVisible(false);
        Label6[1]->SetTop(300);
        Label6[4]->SetTop(300);
        Label6[2]->SetTop(615);
        Label6[5]->SetTop(615);
        Command3->SetTop(350);
        Frame2[4]->SetHeight(975);
    }
    // Combo6 is used on type 25 alone; without its row frame 7 needs a height of 975 instead of
    // 1215. Type 25 in turn hides the middle selection of its control-mode frame.
    if (type != 25) {
        Combo6->SetVisible(false);
        Label10[4]->SetVisible(false);
        Frame2[7]->SetHeight(975);
    } else {
        Combo8[1]->SetVisible(false);
        Label17[1]->SetVisible(false);
    }

    // A left or width that is left out keeps its present value; 0 is a real position. The height
    // passes through unchanged, so the heights set above stay valid.
    auto place = [&](int frame, int top, int left = -1, int width = -1) {
        forms::Frame& f = *Frame2[frame];
        f.Move(left < 0 ? f.Left() : left, top, width < 0 ? f.Width() : width, f.Height());
    };
    auto order = [](std::initializer_list<forms::Control*> controls) {
        int i = 1;
        for (forms::Control* c : controls) c->SetTabIndex(i++);
    };
    switch (layout) {
    case L::Type20Two:
        // The gear frame is 360 shorter here, so the frames below it move up by the same amount:
        // frame 10 from 2120 to 1760, frame 7 from 3180 to 2820 and frame 9 from 4240 to 3880.
        place(10, 1760);
        place(7, 2820);
        place(9, 3880);
        break;
    case L::Type23:
        // The right column runs from the top: frame 1, then 11 at 700, the gear at 1760, 10 at
        // 2820 and 9 at 3880. Frame 13 takes the place of frame 3, which this type does not show.
        place(4, 1760);
        place(9, 3880);
        place(10, 2820);
        place(11, 700);
        place(13, 1760);
        order({Combo2[0].get(), Combo2[1].get(), Combo4.get(), Combo5.get(), Text8.get(), Text9[0].get(),
               Text9[1].get(), Combo11.get(), Combo3.get(), Combo1[0].get(), Combo1[1].get(), Command3.get(),
               Combo7[0].get(), Combo7[1].get(), Text12.get()});
        break;
    case L::Type21Pair:
        // The wider column, 5895, is on the left here and the narrower one starts at 6000. Below
        // frame 12, which ends at 2115, the right column stays free; BaseHide puts its two frames
        // there.
        place(0, 100, -1, 5895);
        place(10, 1160, 0);
        place(5, 2220, -1, 5895);
        place(8, 2920, -1, 5895);
        place(9, 3860, 0);
        place(1, 100, 6000, 5775);
        place(2, 800, 6000);
        place(12, 1500, 6000);
        order({Combo2[1].get(), Combo2[2].get(), Combo7[0].get(), Combo7[1].get(), Text8.get(), Combo11.get(),
               Text12.get(), Combo3.get(), Combo4.get(), Combo14.get(), Text9[0].get(), Text9[1].get()});
        break;
    case L::Type21Single:
    case L::Type22:
        place(1, 100, 0);
        place(2, 800, 0, 5895);
        place(10, 1500, 0);
        place(5, 2560, 0, 5895);
        place(8, 3260, 0, 5895);
        place(9, 4200, 0);
        place(12, 100, 6000);
        order({Combo3.get(), Combo4.get(), Combo7[0].get(), Combo7[1].get(), Text8.get(), Combo11.get(), Text12.get(),
               Combo14.get(), Text9[0].get(), Text9[1].get()});
        // Frame 2 is not shown on type 22, so frame 12 moves into its place. The tab order is then
        // set a second time, without Combo4 and Text12, whose frames are hidden.
        if (layout == L::Type22) {
            place(12, 800, 0, 5895);
            order({Combo3.get(), Combo14.get(), Combo7[0].get(), Combo7[1].get(), Text8.get(), Combo11.get(),
                   Text9[0].get(), Text9[1].get()});
        }
        break;
    case L::Type25: {
        // Two columns stacked by the frames' heights.
        auto stack = [&](std::initializer_list<int> frames, int gap, bool leftColumn) {
            // Each frame goes under the one before it; the first of the list stays where it is and
            // must be placed beforehand. With the built heights the left column comes out as frame
            // 14 at 0, 7 at 1385 (0 + 1335 + 50), 8 at 2650, 1 at 3555 and 4 at 4220.
            const forms::Frame* above = nullptr;
            for (int f : frames) {
                if (above) {
                    const int top = above->Top() + above->Height() + gap;
                    if (leftColumn && f != 8)
                        place(f, top, 0, 5775);
                    else if (!leftColumn)
                        place(f, top, 5880, 5895);
                    else
                        place(f, top);
                }
                above = Frame2[f].get();
            }
        };
        stack({14, 7, 8, 1, 4}, 50, true);
        place(6, 0, 5880, 5895);
        stack({6, 5, 9, 10, 15}, 100, false);
        order({Combo8[0].get(), Combo8[1].get(), Combo8[2].get(), Command4.get(), Combo6.get(), Combo11.get(),
               Combo3.get(), Command3.get(), Text9[0].get(), Text9[1].get(), Text8.get(), Text12.get(), Combo7[0].get(),
               Combo7[1].get(), Combo9[0].get(), Combo9[1].get(), Combo9[2].get()});
        break;
    }
    default: break;
    }
}

// Widths are only ever reduced, and this has to run after the layout, as it works from the final
// positions. Example: on a page 11700 wide, a frame at 5880 with width 5895 would end at 11775, so
// its width becomes 11700 - 30 - 5880 = 5790.
void paramet_frm::FitBasicPage() {
    const int pageWidth = Frame1[0]->Width();
    constexpr int kMargin = 30;
    for (auto& frame : Frame2) {
        if (frame->Left() + frame->Width() > pageWidth - kMargin) frame->SetWidth(pageWidth - kMargin - frame->Left());
    }
    // Done after the frames, because a control is measured against its frame's width as just
    // adjusted. Only direct children of a frame's container are considered.
    for (forms::Control* c : Controls()) {
        QWidget* w = c->Widget();
        if (!w || !w->parentWidget()) continue;
        for (auto& frame : Frame2) {
            if (w->parentWidget() != frame->Container()) continue;
            if (c->Left() + c->Width() > frame->Width() - kMargin) c->SetWidth(frame->Width() - kMargin - c->Left());
        }
    }
}

// ---- focus and highlight

void paramet_frm::BaseDspChg(std::int16_t focusNo, forms::VbColor color) {
    // Colours the frame of a focus number together with the labels in it, which have a background
    // of their own; the lists and text boxes keep theirs. Focus numbers are not frame indexes: 14
    // is frame 12 and 15 is frame 11. A number without a frame, such as 0, paints nothing.
    forms::Frame* frame = nullptr;
    std::vector<forms::Control*> inside;
    auto all = [&](auto& labels) {
        for (auto& l : labels) inside.push_back(l.get());
    };
    switch (focusNo) {
    case 1:
        frame = Frame2[0].get();
        all(Label2);
        break;
    case 2:
        frame = Frame2[1].get();
        inside = {Label3.get()};
        break;
    case 3:
        frame = Frame2[2].get();
        inside = {Label4.get()};
        break;
    case 4:
        frame = Frame2[3].get();
        inside = {Label5.get(), Check5.get()};
        break;
    case 5:
        frame = Frame2[4].get();
        all(Label6);
        break;
    case 6:
        frame = Frame2[5].get();
        all(Label8);
        break;
    case 7:
    case 12:
        frame = Frame2[6].get();
        all(Label9);
        break;
    case 8:
        frame = Frame2[7].get();
        all(Label10);
        break;
    case 9:
        frame = Frame2[8].get();
        inside = {Label11.get()};
        break;
    case 10:
        frame = Frame2[9].get();
        all(Label12);
        break;
    case 11:
        frame = Frame2[10].get();
        all(Label7);
        break;
    case 14:
        frame = Frame2[12].get();
        inside = {Label14.get()};
        break;
    case 15:
        frame = Frame2[11].get();
        all(Label13);
        break;
    case 16:
        frame = Frame2[13].get();
        inside = {Label15.get()};
        break;
    case 17:
        frame = Frame2[14].get();
        all(Label17);
        break;
    case 18:
        frame = Frame2[15].get();
        all(Label18);
        break;
    default: return;
    }
    frame->SetBackColor(color);
    for (forms::Control* c : inside) c->SetBackColor(color);
}

// Gives the focus to the first usable editor of the current type and highlights its frame. When
// the current block has the restricted value, or PA01 has no symbol, no editor gets the focus and
// the highlight is removed instead.
void paramet_frm::BaseFirstSet() {
    if (CurrentBlockValue == RestrictedBlockValue || text::Trim(app::ParamTable[1][1].Symbol).empty()) {
        BaseDspChg(EnteringEditorNo, NormalColor);
        return;
    }
    const int type = app::AmplifierType;
    const int sub = app::AmplifierSubKind;
    // The editor that gets the focus takes its frame's focus number, as its focus handler does.
    auto focus = [this](forms::Control& editor, std::int16_t number) {
        editor.SetFocus();
        EnteringEditorNo = number;
    };
    auto first = [&](forms::Control& preferred, std::int16_t n1, forms::Control* other, std::int16_t n2) {
        // A list whose value could not be shown is disabled, so the second control steps in; with
        // none given, the focus stays where it is.
        if (preferred.Enabled())
            focus(preferred, n1);
        else if (other)
            focus(*other, n2);
    };
    std::int16_t firstFrame = 0;
    if (type == 20 && sub == 1)
        first(*Combo2[1], 1, Combo4.get(), 3);
    else if (type == 20)
        first(*Combo2[0], 1, nullptr, 0);
    else if (type == 23)
        first(*Combo2[0], 1, Combo2[1].get(), 1);
    else if (type == 21 && sub == 1)
        first(*Combo2[1], 1, Combo7[0].get(), 11);
    else if (type == 21 && sub == 0)
        first(*Combo2[2], 1, Combo7[0].get(), 11);
    else if (type == 25)
        first(*Combo8[0], 17, Combo8[2].get(), 17);
    else
        first(*Combo3, 2, Combo4.get(), 3);

    if (type == 20 || type == 23 || (type == 21 && (sub == 0 || sub == 1)))
        firstFrame = 1;
    else if (type == 22 || type == 24 || (type == 21 && (sub == 2 || sub == 3)))
        firstFrame = 2;
    else if (type == 25)
        firstFrame = 17;
    // Colours the frame only when the preferred one was reached. Example: on type 21 with sub-kind
    // 1 and Combo2[1] disabled, Combo7[0] takes number 11, which is not 1, and nothing is coloured
    // here.
    if (firstFrame != 0 && EnteringEditorNo == firstFrame) BaseDspChg(firstFrame, HighlightColor);
}

void paramet_frm::BaseHide(int keyCode, int shift) {
    const int type = app::AmplifierType;
    const bool chord = keyCode == kKeyJ && (shift & forms::vbCtrlMask) != 0 && (shift & forms::kShiftMeta) != 0;
    // The chord works on types 21, 22 and 24, whose layouts leave out the torque-limit frame and
    // the gear frame. It brings both into view, and nothing in this function hides them again.
    if (!chord || (type != 21 && type != 22 && type != 24)) return;
    Frame2[6]->SetVisible(true);
    Frame2[6]->SetLeft(6000);
    // BasePDataSet fills these boxes only while they are visible, so they have to be filled from
    // the table now.
    Text9[0]->SetText(text::Trim(BasicPagePA(11)));
    Text9[1]->SetText(text::Trim(BasicPagePA(12)));
    Frame2[4]->SetVisible(true);
    const bool pair = type == 21 && (app::AmplifierSubKind == 0 || app::AmplifierSubKind == 1);
    // The tops fit the free space of the right column below frame 12, which ends at 2115 in the
    // pair layout and at 715 in the single one.
    Frame2[6]->SetTop(pair ? 2200 : 800);
    Frame2[4]->Move(6000, pair ? 3300 : 1900, 5775, Frame2[4]->Height());
    for (int i = 0; i < 3; ++i) Label6[i + 3]->SetCaption(text::Trim(BasicPagePA(5 + i)));
    // Type 22 has frame 12 in the left column, so the right one is empty: the gear goes to its
    // top, and the torque limits go below frame 8, which ends at 4115.
    if (type == 22) {
        Frame2[6]->Move(0, 4200, 5895, 965);
        Frame2[4]->SetTop(100);
    }
}

// ---- values

void paramet_frm::DspSTY() {
    // Character 3 of PA01 is looked up among the list's codes. The control-mode frame is passed
    // along, so a digit without an item disables the whole frame, not just this list.
    const int digit = HexDigitAt(BasicPagePA(1), 3);
    forms::ComboBox& combo = *Combo2[1];
    SelectCode(combo, {Label2[1].get(), Frame2[0].get()}, digit);
}

// A flag of 0 disables the listed controls and anything else enables them. Combo2[0] is among
// them, so after switching off, Combo2[1] is the one selection of the type 23 control-mode frame
// that stays usable.
void paramet_frm::FTYAOP1Dsp(std::int16_t flag) {
    const bool on = flag != 0;
    Enable({Frame2[11].get(), Label13[0].get(), Label13[1].get(), Combo1[0].get(), Combo1[1].get(), Frame2[13].get(),
            Label15.get(), Combo5.get(), Label2[0].get(), Combo2[0].get()},
           on);
}

// Shows ParamTable's values, setting the lists without a Click so that displaying a value does not
// write it back. An error while decoding ends the fill with message 0039; editors already set keep
// their new state.
void paramet_frm::BasePDataSet() {
    try {
        const int type = app::AmplifierType;
        const int sub = app::AmplifierSubKind;
        // A hexadecimal digit or number read into a combo box by position; "---" resets it.
        auto byPosition = [](forms::ComboBox& combo, forms::Control* label, const std::string& value, long position) {
            // The position has already been worked out by the caller when this runs; a blank value
            // overrides it and resets the list.
            if (IsBlankValue(value))
                ResetCombo(combo);
            else
                SelectPosition(combo, label, position);
        };
        auto byCode = [](forms::ComboBox& combo, std::initializer_list<forms::Control*> others,
                         const std::string& value, long code) {
            if (IsBlankValue(value))
                ResetCombo(combo);
            else
                SelectCode(combo, others, code);
        };

        // The code is a pair of hexadecimal digits starting at character 3, or one place further
        // left on type 25, as with that type's PA13 digits.
        byCode(*Combo3, {Label3.get(), Frame2[1].get()}, BasicPagePA(2),
               type == 25 ? HexPairAt(BasicPagePA(2), 2) : HexPairAt(BasicPagePA(2), 3));
        byPosition(*Combo4, Label4.get(), BasicPagePA(3), HexDigitAt(BasicPagePA(3), 4));
        byCode(*Combo7[0], {Label7[0].get()}, BasicPagePA(8), LastHexDigit(BasicPagePA(8)));
        // The list starts at level 1, so "8" selects position 7. A stored 0 gives -1, which
        // SelectPosition accepts as no selection.
        byPosition(*Combo7[1], Label7[1].get(), BasicPagePA(9), DecimalValue(BasicPagePA(9)) - 1);
        Text8->SetText(text::Trim(BasicPagePA(10)));
        Text12->SetText(text::Trim(BasicPagePA(15)));
        byPosition(*Combo11, Label11.get(), BasicPagePA(14), DecimalValue(BasicPagePA(14)));
        if (Text9[0]->Visible()) {
            Text9[0]->SetText(text::Trim(BasicPagePA(11)));
            Text9[1]->SetText(text::Trim(BasicPagePA(12)));
        }
        for (int i = 0; i < 3; ++i) Label6[i + 3]->SetCaption(text::Trim(BasicPagePA(5 + i)));

        auto thirdSelection = [&] {
            byCode(*Combo2[2], {Label2[2].get()}, BasicPagePA(1), HexDigitAt(BasicPagePA(1), 2));
        };
        auto secondByCode = [&] {
            if (IsBlankValue(BasicPagePA(1)))
                ResetCombo(*Combo2[1]);
            else
                DspSTY();
        };
        if (type == 20) {
            byPosition(*Combo2[0], Label2[0].get(), BasicPagePA(1), HexDigitAt(BasicPagePA(1), 4));
            if (sub == 0) thirdSelection();
            if (sub == 1) {
                secondByCode();
                thirdSelection();
            }
            // The brake-interlock digit: 0 off, 1 on, 2 grayed; any other digit cannot be shown.
            const int digit = HexDigitAt(BasicPagePA(4), 4);
            const bool shown = !IsBlankValue(BasicPagePA(4)) && digit <= 2;
            Check5->SetValueQuiet(shown ? digit : 0);
            Check5->SetEnabled(shown);
            Label10[2]->SetCaption(BasicPageItemText(BasicItemText, 6, HexDigitAt(BasicPagePA(13), 4)));
            Label10[3]->SetCaption(BasicPageItemText(BasicItemText, 7, HexDigitAt(BasicPagePA(13), 3)));
            return;
        }
        if (type == 23) {
            // Example: PA01 "1000" puts Combo2[0] at position 0 (character 4) and Combo2[1] at
            // position 1 (character 1), which then disables the dependent controls below.
            byPosition(*Combo2[0], Label2[0].get(), BasicPagePA(1), HexDigitAt(BasicPagePA(1), 4));
            byPosition(*Combo2[1], Label2[1].get(), BasicPagePA(1), HexDigitAt(BasicPagePA(1), 1));
            byPosition(*Combo5, Label15.get(), BasicPagePA(4), HexDigitAt(BasicPagePA(4), 4));
            byPosition(*Combo1[0], Label13[0].get(), BasicPagePA(5), HexDigitAt(BasicPagePA(5), 3));
            byPosition(*Combo1[1], Label13[1].get(), BasicPagePA(5), HexDigitAt(BasicPagePA(5), 4));
            // Has to follow the byPosition calls, since each of them enables its own list when the
            // value fits; called earlier, the switch-off would be undone.
            FTYAOP1Dsp(Combo2[1]->ListIndex() == 1 ? 0 : -1);
            return;
        }
        if (type == 25) {
            // The digits are read from right to left: "012" gives position 2 for Combo8[0], 1 for
            // Combo8[1] and 0 for Combo8[2].
            for (int i = 0; i < 3; ++i)
                byPosition(*Combo8[i], Label17[i].get(), BasicPagePA(1), HexDigitAt(BasicPagePA(1), 3 - i));
            if (IsBlankValue(BasicPagePA(13))) {
                Label10[2]->SetCaption(BasicPageItemText(BasicItemText, 6, 0));
                Label10[3]->SetCaption(BasicPageItemText(BasicItemText, 7, 0));
                ResetCombo(*Combo6);
            } else {
                Label10[2]->SetCaption(BasicPageItemText(BasicItemText, 6, HexDigitAt(BasicPagePA(13), 3)));
                Label10[3]->SetCaption(BasicPageItemText(BasicItemText, 7, HexDigitAt(BasicPagePA(13), 2)));
                SelectCode(*Combo6, {Label10[4].get()}, HexDigitAt(BasicPagePA(13), 1));
            }
            for (int i = 0; i < 3; ++i)
                byPosition(*Combo9[i], Label18[i].get(), BasicPagePA(4), HexDigitAt(BasicPagePA(4), 3 - i));
            // Enabled first, because an earlier display may have disabled the frame; it ends up
            // disabled only when none of the three digits can be shown.
            Frame2[15]->SetEnabled(true);
            if (!Combo9[0]->Enabled() && !Combo9[1]->Enabled() && !Combo9[2]->Enabled()) Frame2[15]->SetEnabled(false);
            return;
        }
        if (type == 21) {
            if (sub == 0) thirdSelection();
            if (sub == 1) {
                secondByCode();
                thirdSelection();
            }
        }
        // The forced-stop input; its frame and label follow whether the list can show it.
        if (IsBlankValue(BasicPagePA(4))) {
            ResetCombo(*Combo14);
        } else {
            // Character 2 of PA04 is the list position here; when the list is too short for it,
            // the list, its label and the frame are disabled together.
            const bool in = SelectPosition(*Combo14, Label14.get(), HexDigitAt(BasicPagePA(4), 2));
            Frame2[12]->SetEnabled(in);
        }
    } catch (const vb::VbError& error) {
        app::ShowMessage("0039", std::to_string(error.number), app::kStyleExclamation, 0);
    }
}

}  // namespace twr::params
