#include <algorithm>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "monitor/gui/monimlt_frm.h"
#include "monitor/hooks.h"
#include "params/monitor_items.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

namespace {

constexpr int kBoxPitch = 700, kBoxRowPitch = 360, kBoxesPerRow = 8;
constexpr int kFrame1Height = 240 + 4 * kBoxRowPitch + 120;
constexpr int kFrameWidth = 120 + kBoxesPerRow * kBoxPitch;
constexpr int kComboPitch = 420;
constexpr int kFrame2Top = 120 + kFrame1Height + 120;
constexpr int kFrame2Height = 300 + kMltSlots * kComboPitch + 60;
constexpr int kMonimltselButtonTop = kFrame2Top + kFrame2Height + 160;

moniMlt_frm* Monitor() {
    for (forms::Form* f : forms::LoadedForms())
        if (f->Name() == "moniMlt_frm") return dynamic_cast<moniMlt_frm*>(f);
    return nullptr;
}

std::string At(const std::vector<std::string>& v, int index) {
    return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(index)] : std::string();
}

}  // namespace

moniMltSel_frm::moniMltSel_frm() : forms::Form("moniMltSel_frm", forms::FormKind::MdiChild), texts(5) {
    using namespace forms;
    Frame1 = std::make_unique<Frame>(*this, "Frame1");
    Frame1->Move(120, 120, kFrameWidth, kFrame1Height);
    for (int k = 0; k < kMltAxisPositions; ++k) {
        const int left = 120 + (k % kBoxesPerRow) * kBoxPitch, top = 300 + (k / kBoxesPerRow) * kBoxRowPitch;
        Check1[k] = std::make_unique<CheckBox>(*this, "Check1", k, Frame1->Container());
        Check1[k]->Move(left, top, 255, 255);
        Label1[k] = std::make_unique<Label>(*this, "Label1", k, Frame1->Container());
        Label1[k]->Move(left + 270, top + 20, 360, 255);
    }
    Frame2 = std::make_unique<Frame>(*this, "Frame2");
    Frame2->Move(120, kFrame2Top, kFrameWidth, kFrame2Height);
    for (int i = 0; i < kMltSlots; ++i) {
        const int top = 300 + i * kComboPitch;
        Label2[i] = std::make_unique<Label>(*this, "Label2", i, Frame2->Container());
        Label2[i]->Move(180, top + 40, 300, 255);
        Combo1[i] = std::make_unique<ComboBox>(*this, "Combo1", i, Frame2->Container());
        Combo1[i]->Move(600, top, kFrameWidth - 720, 315);
    }
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(120 + kFrameWidth - (2 - k) * 1440 + 120, kMonimltselButtonTop, 1320, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Move(0, 0, kFrameWidth + 360, kMonimltselButtonTop + 375 + 600);
}

moniMltSel_frm::~moniMltSel_frm() = default;

void moniMltSel_frm::Form_Load() {
    try {
        Activated = false;
        loadFailed_ = false;
        app::ApplyFormLook(*this, -1);
        if (Hooks().fitTuningWindow)
            Hooks().fitTuningWindow(*this);
        else
            app::CenterForm(*this);
        std::fill(texts.begin(), texts.end(), std::string());
        if (app::LoadFormTexts(texts, "D401") == 0) {
            loadFailed_ = true;  // unloaded at the activation
            return;
        }
        SetCaption(texts[1]);
        Frame1->SetCaption(texts[2]);
        Frame2->SetCaption(texts[3]);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        for (int k = 0; k < kMltAxisPositions; ++k) Label1[k]->SetCaption(std::to_string(k + 1));
        for (int i = 0; i < kMltSlots; ++i) Label2[i]->SetCaption(std::to_string(i + 1));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void moniMltSel_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    if (Activated) return;
    try {
        Activated = true;
        TimerWasRunning = false;
        if (moniMlt_frm* m = Monitor()) {
            TimerWasRunning = m->Timer1->Enabled();
            m->Timer1->SetEnabled(false);
        }
        std::vector<std::string> models;
        CopyAxisLists(AxisList, models);
        for (int k = 0; k < kMltAxisPositions; ++k) {
            Check1[k]->SetEnabled(false);
            Label1[k]->SetEnabled(false);
        }
        for (std::size_t a = 0; a < AxisList.size() && a < static_cast<std::size_t>(kMltAxisPositions); ++a) {
            if (AxisList[a].empty()) continue;
            const int n = std::stoi(AxisList[a]);
            if (n < 1 || n > kMltAxisPositions) vb::RaiseVbError(vb::VbErrSubscript);
            Check1[n - 1]->SetEnabled(true);
            Label1[n - 1]->SetEnabled(true);
            if (MltMonitorAxisFlags[a] == 1) Check1[n - 1]->SetValueQuiet(1);
        }
        MltItemList items;
        items.size = multiAxisMonitorState.Items.size;
        if (params::LoadMonitorItems(items.size, items.count, items.names, items.units, items.codes, items.flags,
                                     MltItemListMode()) == 0) {
            Unload();
            return;
        }
        Items = std::move(items);
        SetSelCmb();
    } catch (const std::exception& e) {
        if (const auto* v = dynamic_cast<const vb::VbError*>(&e))
            app::ReportRunTimeError(*v);
        else
            app::ReportRunTimeError(vb::VbError(vb::VbErrTypeMismatch));
        Unload();
    }
}

void moniMltSel_frm::SetSelCmb() {
    ListedCodes.clear();
    std::vector<int> listedPositions;  // the list position of each listed item
    for (int i = 0; i < kMltSlots; ++i) {
        forms::ComboBox& combo = *Combo1[i];
        combo.Clear();
        combo.AddItem(texts[4]);
        for (int j = 0; j < Items.count; ++j) {
            if (At(Items.flags, j) != "0") continue;
            combo.AddItem(At(Items.names, j));
            if (i == 0) {
                ListedCodes.push_back(ItemCode(Items, j));
                listedPositions.push_back(j + 1);
            }
        }
        const std::string& number = MltMonitorSlots[static_cast<std::size_t>(i)].itemNumber;
        int index = 0;
        try {
            index = std::stoi(number);
        } catch (const std::exception&) {
            index = 0;
        }
        combo.SetListIndexQuiet(index >= 0 && index < combo.ListCount() ? index : 0);
    }
    ListedCodesPerAxis.assign(MltMonitorCodeTable.size(), {});
    for (std::size_t a = 0; a < MltMonitorCodeTable.size(); ++a)
        for (int p : listedPositions) ListedCodesPerAxis[a].push_back(At(MltMonitorCodeTable[a], p));
}

void moniMltSel_frm::VldSelCmb() {
    moniMlt_frm* m = Monitor();
    if (m) m->SetEndFlg(1);
    MltMonitorAxisFlags.fill(0);
    for (MltMonitorSlot& slot : MltMonitorSlots) slot = {"0", "", ""};
    if (m) m->MSFlexGrid1->SetRows(1);
    for (std::size_t a = 0; a < AxisList.size() && a < static_cast<std::size_t>(kMltAxisPositions); ++a) {
        if (AxisList[a].empty()) continue;
        const int n = std::stoi(AxisList[a]);
        if (n >= 1 && n <= kMltAxisPositions && Check1[n - 1]->Value() == 1) MltMonitorAxisFlags[a] = 1;
    }
    const std::size_t axes = MltMonitorSlotCodes.size();
    for (int i = 0; i < kMltSlots; ++i) {
        const int e = Combo1[i]->ListIndex();
        MltMonitorSlot& slot = MltMonitorSlots[static_cast<std::size_t>(i)];
        slot.itemName = e >= 0 ? Combo1[i]->List(e) : std::string();
        if (e > 0) {
            slot.itemNumber = At(ListedCodes, e - 1);
            int number = 0;
            try {
                number = std::stoi(slot.itemNumber);
            } catch (const std::exception&) {
                number = 0;
            }
            slot.unit = At(Items.units, number - 1);
            for (std::size_t a = 0; a < axes; ++a)
                MltMonitorSlotCodes[a][static_cast<std::size_t>(i)] =
                    a < ListedCodesPerAxis.size() ? At(ListedCodesPerAxis[a], e - 1) : std::string("0");
        } else {
            slot.itemNumber = "0";
            slot.unit.clear();
            for (std::size_t a = 0; a < axes; ++a) MltMonitorSlotCodes[a][static_cast<std::size_t>(i)] = "0";
        }
    }
    for (std::size_t a = 0; a < axes && a < MltMonitorReadRange.size(); ++a)
        MltMonitorReadRange[a] = ReadRangeOf(MltMonitorSlotCodes[a]);
    if (m) {
        m->SetGrdData(AxisList);
        m->SetGrdTtl();
        if (!app::IsOnline) m->DspDmyName();
        m->SetEndFlg(0);
    }
    if (app::IsOnline) {
        MltMonitorReopen = 1;
        TimerWasRunning = true;
    }
}

void moniMltSel_frm::Command1_Click(int index) {
    try {
        if (index == 0) VldSelCmb();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    Unload();
}

void moniMltSel_frm::Form_Unload(int&) {
    moniMlt_frm* m = Monitor();
    if (!m || m->IsUnloading()) return;
    if (!app::IsOnline)
        m->DspDmyName();
    else if (TimerWasRunning) {
        m->Timer1->SetInterval(kMltPollMs);
        m->Timer1->SetEnabled(true);
    }
}

}  // namespace twr::monitor
