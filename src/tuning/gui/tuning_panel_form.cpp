/*
 * Lays out the labels of a tuning panel on a window and lets view-based panel code work on them.
 * The constructor creates the labels under a name and an index, and FormPanelView later finds them
 * again by that same pair. The labels must therefore exist on the window before the list, value or
 * reveal functions run on it. Those functions wrap the window in a short-lived view and pass it to
 * their overloads that take a view.
 */
#include "tuning/gui/tuning_panel_form.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"

namespace twr::tuning {

namespace {

// Twips.
constexpr int kMargin = 120;
// Clears the left column, whose unit cells end at 120 + 2880 + 900 = 3900.
constexpr int kRightColumn = 4200;
constexpr int kFirstBlockTop = 480;
constexpr int kTuningPanelFormPitch = 270;
// Less than the row pitch, which leaves 15 twips between rows.
constexpr int kTuningPanelFormHeight = 255;
constexpr int kHeadingWidth = 1700;
// Symbol, abbreviation, value and unit columns.
constexpr int kTuningPanelFormColumnLeft[4] = {0, 760, 1720, 2880};
constexpr int kTuningPanelFormColumnWidth[4] = {700, 900, 1100, 900};

// Turns a failed lookup into a VB subscript error, so callers get a reference and need no null
// test.
forms::Control& Find(forms::Form& window, const std::string& name, int index) {
    forms::Control* control = window.FindControl(name, index);
    if (control == nullptr) vb::RaiseVbError(vb::VbErrSubscript);
    return *control;
}

}  // namespace

TuningPanelControls::TuningPanelControls(forms::Form& window) {
    using forms::Label;
    auto add = [&](const std::string& name, int index, int left, int top, int width) {
        labels_.push_back(std::make_unique<Label>(window, name, index));
        labels_.back()->Move(left, top, width, kTuningPanelFormHeight);
        return labels_.back().get();
    };
    add("Label1", -1, kMargin, kMargin, kWidth - 2 * kMargin);
    // Blocks of the left column (basic, command filter, notch) and of the right one (vibration,
    // gain switching, the extra item), each a heading and its rows.
    struct Place {
        PanelBlock block;
        int heading;  // Label2 index
        int left;
    };
    // Heading indexes follow the block, not the screen order: Notch is drawn third but uses Label2
    // index 1.
    const Place columns[2][3] = {
        {{PanelBlock::Basic, 0, kMargin}, {PanelBlock::CommandFilter, 2, kMargin}, {PanelBlock::Notch, 1, kMargin}},
        {{PanelBlock::Vibration, 3, kRightColumn},
         {PanelBlock::Switching, 4, kRightColumn},
         {PanelBlock::Extra, 5, kRightColumn}}};
    for (const auto& column : columns) {
        // Each column restarts here, so the row counts on one side never shift the other.
        int top = kFirstBlockTop;
        for (const Place& p : column) {
            add("Label2", p.heading, p.left, top, kHeadingWidth);
            // The filter tuning mode and the vibration-suppression tuning mode beside their headings.
            if (p.block == PanelBlock::Notch) add("Label27", 0, p.left + kHeadingWidth + 80, top, 2000);
            if (p.block == PanelBlock::Vibration) add("Label27", 1, p.left + kHeadingWidth + 80, top, 2000);
            top += kTuningPanelFormPitch + 30;
            for (int row = 0; row < PanelRows(p.block); ++row) {
                // A row takes four consecutive label numbers, one per column, and the row number
                // is the index they share. With three rows, a block starting at 480 has its first
                // row at 780 and the next block at 1620.
                for (int k = 0; k < 4; ++k)
                    add(PanelLabel(PanelFirstLabel(p.block) + k), row, p.left + kTuningPanelFormColumnLeft[k], top,
                        kTuningPanelFormColumnWidth[k]);
                top += kTuningPanelFormPitch;
            }
            top += 30;
        }
    }
}

TuningPanelControls::~TuningPanelControls() = default;

std::string FormPanelView::WindowName() const { return window_.Name(); }
void FormPanelView::SetWindowCaption(const std::string& caption) { window_.SetCaption(caption); }
void FormPanelView::SetCaption(const std::string& label, int index, const std::string& caption) {
    Find(window_, label, index).SetCaption(caption);
}
std::string FormPanelView::Caption(const std::string& label, int index) const {
    return Find(window_, label, index).Caption();
}
void FormPanelView::SetVisible(const std::string& label, int index, bool visible) {
    Find(window_, label, index).SetVisible(visible);
}
bool FormPanelView::Visible(const std::string& label, int index) const { return Find(window_, label, index).Visible(); }
void FormPanelView::SetEnabled(const std::string& label, int index, bool enabled) {
    Find(window_, label, index).SetEnabled(enabled);
}

bool ShowTuningParamList(std::int16_t mode, forms::Form& window, const std::vector<std::string>& texts,
                         TuningParamLists& lists) {
    FormPanelView view(window);
    // Passing the view selects the other overload, so this does not call itself.
    return ShowTuningParamList(mode, view, texts, lists);
}

void ShowTuningParamValues(forms::Form& window, const std::vector<std::string>& values, std::size_t filterCount,
                           std::size_t vibrationCount) {
    FormPanelView view(window);
    ShowTuningParamValues(view, values, filterCount, vibrationCount);
}

void RevealHiddenTuningRows(forms::Form& window) {
    FormPanelView view(window);
    RevealHiddenTuningRows(view);
}

bool IsRevealChord(int keyCode, int shift) {
    // The modifiers must match exactly: Ctrl+Win+K passes, but adding Shift makes it fail.
    return keyCode == 'K' && shift == (forms::vbCtrlMask | forms::kShiftMeta);
}

}  // namespace twr::tuning
