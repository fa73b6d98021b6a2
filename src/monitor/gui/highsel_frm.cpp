/*
 * Lists the model's monitor items and writes the picked ones into the shared slots and, if it is
 * loaded, the rows of the monitor window. Loading fetches only the texts; the list is built on the
 * first activation, and the earlier picks are marked again. Confirming replaces the whole choice,
 * cancelling leaves it alone, and either way the unload starts the monitor's timer again while
 * online. Entries and List1 must stay in step, since a list position serves as an index into
 * Entries.
 */
#include "monitor/gui/highsel_frm.h"

#include <array>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "monitor/gui/highmoni_frm.h"
#include "monitor/high_monitor.h"
#include "params/monitor_items.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::monitor {

namespace {

// The list holds at most this many entries.
constexpr std::size_t kMostListed = 31;

highmoni_frm* MonitorWindowOpen() { return dynamic_cast<highmoni_frm*>(forms::FindLoadedForm("highmoni_frm")); }

}  // namespace

highsel_frm::highsel_frm() : forms::Form("highsel_frm", forms::FormKind::Dialog), texts_(3) {
    using namespace forms;
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(120, 120, 4200, 255);
    List1 = std::make_unique<ListBox>(*this, "List1");
    List1->Move(120, 450, 4200, 3300);
    List1->SetMultiSelect(1);
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(k == 0 ? 1800 : 3120, 3900, 1100, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Move(0, 0, 4560, 4900);
}

highsel_frm::~highsel_frm() = default;

void highsel_frm::Form_Load() {
    UnloadRequested = Activated = false;
    try {
        app::ApplyFormLook(*this, -1);
        app::CenterForm(*this);
        std::fill(texts_.begin(), texts_.end(), std::string());
        if (app::LoadFormTexts(texts_, "3201") == 0) {
            // Unloading is left to Form_Activate, which tests this flag before anything else.
            UnloadRequested = true;
            return;
        }
        SetCaption(texts_[1]);
        Label1->SetCaption(texts_[2]);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        UnloadRequested = true;
    }
}

void highsel_frm::Form_Activate() {
    if (UnloadRequested) {
        Unload();
        return;
    }
    if (Activated) return;
    try {
        // A copy goes in, and the size that comes back is stored for the block read in the monitor
        // window's timer tick.
        LONG size = MonitorItemCount;
        std::int16_t count = 0;
        std::vector<std::string> names, units, codes, flags;
        if (params::LoadMonitorItems(size, count, names, units, codes, flags, 0) == 0) {
            Unload();
            return;
        }
        MonitorItemCount = size;
        Entries.clear();
        List1->Clear();
        for (int j = 0; j < count; ++j) {
            const auto at = static_cast<std::size_t>(j);
            // Skipped items make list positions differ from source positions: if entry 1 is
            // skipped, source entry 2 lands at list position 1. MonitorItemNumber is therefore
            // given j, not the list position.
            if (flags[at] != "0") continue;
            // A list of more entries than it holds ends in the error trap.
            if (Entries.size() >= kMostListed) vb::RaiseVbError(vb::VbErrSubscript);
            List1->AddItem(names[at]);
            Entries.push_back({names[at], units[at], params::MonitorItemNumber(codes[at], j)});
        }
        // The remembered texts are list positions, not item numbers, and the slots have no gaps,
        // so the first empty one ends the loop.
        for (const std::string& position : HighMonitorListIndexes) {
            if (position.empty()) break;
            List1->SetSelected(static_cast<int>(vb::CLng(vb::Val(position))), true);
        }
        Activated = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

void highsel_frm::Command1_Click(int index) {
    try {
        if (index == 1) {
            Unload();
            return;
        }
        if (index != 0) return;
        // Too many picks leave the window open with the old choice untouched, because nothing has
        // been cleared yet.
        if (List1->SelCount() > kHighMonitorSlots) {
            app::ShowMessage("0034", "", app::kStyleExclamation, 0);
            List1->SetFocus();
            return;
        }
        highmoni_frm* monitor = MonitorWindowOpen();
        if (monitor) {
            for (std::size_t s = 0; s < kHighMonitorSlots; ++s) {
                monitor->Label2[s]->SetCaption("");
                monitor->Label3[s]->SetCaption("");
                monitor->Label4[s]->SetCaption("");
            }
        }
        HighMonitorNumbers = {};
        HighMonitorListIndexes = {};
        std::size_t slot = 0;
        // Packs the picks into the front slots in list order: rows 2 and 5 fill slots 0 and 1 with
        // positions "2" and "5", and the other slots stay empty.
        for (int j = 0; j < List1->ListCount() && slot < kHighMonitorSlots; ++j) {
            if (!List1->Selected(j)) continue;
            const Entry& entry = Entries[static_cast<std::size_t>(j)];
            HighMonitorNumbers[slot] = entry.code;
            HighMonitorListIndexes[slot] = std::to_string(j);
            if (monitor) {
                monitor->Label2[slot]->SetCaption(entry.name);
                monitor->Label4[slot]->SetCaption(entry.unit);
                // Online the value stays blank until the next tick fills it.
                if (!app::IsOnline) monitor->Label3[slot]->SetCaption("----");
            }
            ++slot;
        }
        if (monitor)
            monitor->Command1[1]->SetEnabled(app::IsOnline &&
                                             !(app::AmplifierType == 13 && app::SelectedStationNumber == 0));
        Unload();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void highsel_frm::Form_Unload(int& cancel) {
    (void)cancel;
    // Covers confirm, cancel and a failed activation alike, since highmoni_frm stopped its timer
    // before opening this window.
    if (app::IsOnline)
        if (highmoni_frm* monitor = MonitorWindowOpen()) monitor->RestartPolling();
    app::EmptyHandler(*this);
}

}  // namespace twr::monitor
