/*
 * Asks which position, command and, where it applies, direction of the edited record to draw, then
 * opens the result graph for that choice. Loading fills the lists from the record and arranges the
 * rows for the page DivoDevUDE_frm is showing; the OK click turns the list indexes into the graph
 * call. HeaGraphChosen carries the outcome: it must be set before Unload, because Form_Unload
 * reads it to decide whether app::SelectedFilePath survives.
 */
#include "advgs/gui/HeaOutPutGpf_frm.h"

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_forms.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"

namespace twr::advgs {

bool HeaGraphChosen = false;

namespace {

// The design places of the three rows (position, command, direction) and of the buttons.
constexpr int kChoiceRowTops[3] = {240, 960, 1680};
constexpr int kChoiceButtonsTop = 2880;
// One row pitch (720) above the normal place. The third row's list reaches down to 1680 + 300 +
// 315 = 2295, so buttons at 2160 fit only while that row is hidden.
constexpr int kChoiceButtonsUpTop = 2160;
constexpr int kChoiceFormHeight = 4320;

}  // namespace

void ResetGraphChoiceState() { HeaGraphChosen = false; }

HeaOutPutGpf_frm::HeaOutPutGpf_frm() : Form("HeaOutPutGpf_frm", forms::FormKind::Dialog) {
    using namespace forms;
    for (int i = 0; i < 3; ++i) Label1[static_cast<std::size_t>(i)] = std::make_unique<Label>(*this, "Label1", i);
    ComboSelectPoint = std::make_unique<ComboBox>(*this, "ComboSelectPoint", -1, nullptr, 2);
    ComboSelectCommand = std::make_unique<ComboBox>(*this, "ComboSelectCommand", -1, nullptr, 2);
    ComboCCWorCW = std::make_unique<ComboBox>(*this, "ComboCCWorCW", -1, nullptr, 2);
    for (int i = 0; i < 3; ++i) PlaceRow(i, kChoiceRowTops[i]);
    for (int i = 0; i < 2; ++i) {
        CommandOk[static_cast<std::size_t>(i)] = std::make_unique<CommandButton>(*this, "CommandOk", i);
        // Lefts are 1200 and 2640; the second button ends at 3960, flush with the right edge of
        // the lists (240 + 3720).
        CommandOk[static_cast<std::size_t>(i)]->Move(1200 + i * 1440, kChoiceButtonsTop, 1320, 375);
        CommandOk[static_cast<std::size_t>(i)]->Click = [this, i] { CommandOk_Click(i); };
    }
    SetWidth(4320);
    SetHeight(kChoiceFormHeight);
}

HeaOutPutGpf_frm::~HeaOutPutGpf_frm() = default;

// Row 0 position, 1 command, 2 direction: its label and list at `top`.
void HeaOutPutGpf_frm::PlaceRow(int row, int top) {
    forms::ComboBox* lists[3] = {ComboSelectPoint.get(), ComboSelectCommand.get(), ComboCCWorCW.get()};
    Label1[static_cast<std::size_t>(row)]->Move(240, top, 3720, 240);
    lists[row]->Move(240, top + 300, 3720, 315);
}

std::int32_t HeaOutPutGpf_frm::Page() const {
    // The cast yields null when the window isn't loaded, giving -1. That matches neither page 4
    // nor 5, so the rows keep their constructor places and OK closes without opening a graph.
    const auto* w = dynamic_cast<const DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm"));
    return w ? w->FrameIndex : -1;
}

void HeaOutPutGpf_frm::Form_Load() {
    app::ApplyFormLook(*this, 0);
    texts_.assign(20, std::string());
    if (app::LoadFormTexts(texts_, "EB01") == 0) {
        Unload();
        return;
    }
    SetCaption(texts_[1]);
    for (int i = 0; i < 3; ++i)
        Label1[static_cast<std::size_t>(i)]->SetCaption(texts_[static_cast<std::size_t>(2 + i)]);
    CommandOk[0]->SetCaption(texts_[5]);
    CommandOk[1]->SetCaption(texts_[6]);
    record_ = HeaEditData;
    HeaGraphChosen = false;
    ComboSelectCommand->Clear();
    // Entries are numbered from 1 but list indexes from 0: the entry ending in "1" passes 0 to
    // OpenResultGraph.
    for (int i = 1; i <= record_.CommandCount; ++i) ComboSelectCommand->AddItem(texts_[7] + std::to_string(i));
    ComboSelectPoint->Clear();
    for (int i = 1; i <= record_.PositionCount; ++i) ComboSelectPoint->AddItem(texts_[8] + std::to_string(i));
    ComboCCWorCW->Clear();
    ComboCCWorCW->AddItem(texts_[9]);
    ComboCCWorCW->AddItem(texts_[10]);
    for (forms::ComboBox* list : {ComboSelectCommand.get(), ComboSelectPoint.get(), ComboCCWorCW.get()})
        list->SetListIndexQuiet(0);
    const std::int32_t page = Page();
    auto buttonsAt = [&](int top) {
        for (auto& b : CommandOk) b->SetTop(top);
    };
    // Without a direction to choose, its row disappears and the buttons move up into its space.
    // Only page 4 also shortens the window, to 3520.
    if (page == 4 || (page == 5 && !record_.BothDirections)) {
        Label1[2]->SetVisible(false);
        ComboCCWorCW->SetVisible(false);
        buttonsAt(kChoiceButtonsUpTop);
        if (page == 4) SetHeight(kChoiceFormHeight - 800);
    } else if (page == 5) {
        Label1[2]->SetVisible(true);
        ComboCCWorCW->SetVisible(true);
        buttonsAt(kChoiceButtonsTop);
        // The direction comes first, then the position, then the command.
        PlaceRow(0, kChoiceRowTops[1]);
        PlaceRow(1, kChoiceRowTops[2]);
        PlaceRow(2, kChoiceRowTops[0]);
    }
}

void HeaOutPutGpf_frm::CommandOk_Click(int index) {
    if (index == 1) {
        HeaGraphChosen = false;
        Unload();
        return;
    }
    const auto position = static_cast<std::int16_t>(ComboSelectPoint->ListIndex());
    const auto command = static_cast<std::int16_t>(ComboSelectCommand->ListIndex());
    std::int32_t result = 1;
    GetChosenResultIndex(result, record_);
    const std::int32_t page = Page();
    if (page == 4 || page == 5) {
        // Direction code: 0 on page 4; on page 5 the list index (0 or 1) if the record has both
        // directions, otherwise 2.
        const std::int16_t direction =
            page == 4
                ? std::int16_t{0}
                : (record_.BothDirections ? static_cast<std::int16_t>(ComboCCWorCW->ListIndex()) : std::int16_t{2});
        // If the graph doesn't open, the dialog stays up with HeaGraphChosen still false, so
        // another choice can be made.
        if (!OpenResultGraph(app::SelectedFilePath, page, result, position, command, direction)) return;
    }
    HeaGraphChosen = true;
    Unload();
}

void HeaOutPutGpf_frm::Form_Unload(int&) {
    bool analyzerOpen = false;
    IsHeaFormOpen(0, analyzerOpen);
    if (HeaGraphChosen && analyzerOpen) app::ShowMessage("0406", "", app::kStyleExclamation, 0);
    // Any close without an accepted choice, not just the cancel button, drops the selected path.
    if (!HeaGraphChosen) app::SelectedFilePath.clear();
}

}  // namespace twr::advgs
