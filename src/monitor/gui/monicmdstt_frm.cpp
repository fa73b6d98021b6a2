/*
 * Builds a grid of label columns, colours it from status words polled on a timer, and closes
 * itself when a read fails. Loading fills the grid texts from the bit layout and fetches the
 * command list; GetBitDt sends one of those commands and returns a word as decimal text, and
 * DspBitDt paints that word onto one name column. Because events are processed during a tick, the
 * window can be closed in the middle of it, so the tick tests CloseRequested as it goes.
 */
#include "monitor/gui/monicmdstt_frm.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "monitor/amp_diagnosis.h"
#include "monitor/command_status.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::monitor {

namespace {

constexpr forms::VbColor kTitleColor = forms::RGB(192, 192, 192);
constexpr forms::VbColor kKeyColor = forms::RGB(224, 224, 224);
constexpr forms::VbColor kOffColor = forms::RGB(255, 255, 255);
constexpr forms::VbColor kOnColor = forms::RGB(255, 255, 0);

// The grid: the left half's four columns (words 1-4) above the right half's (words 7-10), each
// column a key and a name label, one row every 240 twips under its title, so that the window
// fits the main window's client area.
constexpr int kMargin = 120;
constexpr int kKeyWidth = 660, kMonicmdsttNameWidth = 1560, kGap = 60;
constexpr int kColumnPitch = kKeyWidth + kMonicmdsttNameWidth + kGap;
constexpr int kMonicmdsttRowHeight = 240, kTitleTop = 120, kFirstRowTop = 450;
// Title space, sixteen rows and a gap: 330 + 3840 + 120 = 4290, where the lower band begins.
constexpr int kBandHeight = kFirstRowTop - kTitleTop + 16 * kMonicmdsttRowHeight + 120;
constexpr int kMonicmdsttGridWidth = 4 * kColumnPitch - kGap;
// Columns count from 0 to 7 here. Column 5 is the second of the lower band: left 120 + 1 * 2280 =
// 2400, top 4290.
int ColumnLeft(int column) { return kMargin + (column % 4) * kColumnPitch; }
int BandTop(int column) { return column < 4 ? 0 : kBandHeight; }
int MonicmdsttRowTop(int column, int row) { return BandTop(column) + kFirstRowTop + row * kMonicmdsttRowHeight; }
constexpr int kMonicmdsttButtonTop = kBandHeight + kFirstRowTop + 16 * kMonicmdsttRowHeight + 120;

}  // namespace

moniCmdStt_frm::moniCmdStt_frm() : MonitorWindow("moniCmdStt_frm", "D501", 1, 0) {
    using namespace forms;
    for (int c = 0; c < 8; ++c) {
        // Keys go in entries 0 to 7 and names in 8 to 15, while the control names count from 1:
        // column 0 has keys "Label1" and names "Label9". ColumnLabel finds the labels by these
        // names.
        auto& keys = ColumnLabels[static_cast<std::size_t>(c)];
        auto& names = ColumnLabels[static_cast<std::size_t>(c + 8)];
        for (int r = 0; r < 16; ++r) {
            auto key = std::make_unique<Label>(*this, "Label" + std::to_string(c + 1), r);
            key->Move(ColumnLeft(c), MonicmdsttRowTop(c, r), kKeyWidth, kMonicmdsttRowHeight - 15);
            keys[static_cast<std::size_t>(r)] = std::move(key);
            auto name = std::make_unique<Label>(*this, "Label" + std::to_string(c + 9), r);
            name->Move(ColumnLeft(c) + kKeyWidth, MonicmdsttRowTop(c, r), kMonicmdsttNameWidth,
                       kMonicmdsttRowHeight - 15);
            names[static_cast<std::size_t>(r)] = std::move(name);
        }
        Label17[static_cast<std::size_t>(c)] = std::make_unique<Label>(*this, "Label17", c);
        Label17[static_cast<std::size_t>(c)]->Move(ColumnLeft(c), BandTop(c) + kTitleTop,
                                                   kKeyWidth + kMonicmdsttNameWidth, 285);
        Label17[static_cast<std::size_t>(c)]->SetAlignment(2);
    }
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(kMargin + kMonicmdsttGridWidth - 1300, kMonicmdsttButtonTop, 1300, 375);
    Command1->Click = [this] { Command1_Click(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, kMonicmdsttGridWidth + 2 * kMargin + 120, kMonicmdsttButtonTop + 375 + 600);
}

moniCmdStt_frm::~moniCmdStt_frm() = default;

// A wrong array number or row raises a subscript error instead of giving null, so callers can use
// the reference directly; the handlers in Form_Load and Timer1_Timer catch it.
forms::Label& moniCmdStt_frm::ColumnLabel(int n, int row) const {
    auto* label = dynamic_cast<forms::Label*>(FindControl("Label" + std::to_string(n), row));
    if (!label) throw vb::VbError(vb::VbErrSubscript, "Label" + std::to_string(n));
    return *label;
}

void moniCmdStt_frm::Form_Load() {
    // Emptied before LoadPattern so that an early return leaves no commands from a previous load.
    StatusCommands.clear();
    try {
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        const StatusBitLayout layout = ReadCurrentStatusLayout();
        for (std::size_t k = 0; k < Label17.size(); ++k) {
            Label17[k]->SetCaption(k < layout.titles.size() ? layout.titles[k] : std::string());
            Label17[k]->SetBackColor(kTitleColor);
        }
        for (int c = 1; c <= 8; ++c) {
            // Columns 1 to 4 come from the first half and 5 to 8 from the second: column 6 reads
            // halves[1][1].
            const auto& cells = layout.halves[c <= 4 ? 0 : 1][static_cast<std::size_t>((c - 1) % 4)];
            for (int r = 0; r < 16; ++r) {
                const StatusBitCell& cell = cells[static_cast<std::size_t>(r)];
                forms::Label& key = ColumnLabel(c, r);
                key.SetCaption(text::Trim(cell.key));
                key.SetBackColor(kKeyColor);
                forms::Label& name = ColumnLabel(c + 8, r);
                name.SetCaption(text::Trim(cell.name));
                name.SetBackColor(kOffColor);
            }
        }
        StatusCommands = ReadStatusCommands();
    } catch (const vb::VbError& e) {
        // A window without its whole grid or its status commands would poll wrongly: it closes.
        Trap(e);
        UnloadRequested = true;
    }
}

void moniCmdStt_frm::Form_Activate() {
    try {
        if (!FirstActivation()) return;
        if (app::IsOnline) {
            StartTimer(200);
        } else {
            // Offline the grid stays on show with its name fields in the off colour, because no
            // timer starts.
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
        }
        Activated = true;
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

bool moniCmdStt_frm::GetBitDt(int entry, std::string& word) {
    const std::string& command = StatusCommands.at(static_cast<std::size_t>(entry));
    std::string answer;
    // An entry "cc dd" is split into "cc" and "dd"; one of three characters or fewer sends an
    // empty second part.
    const LONG r =
        comm::device::Generic_CommandData(comm::CurrentComm.Get(), command.substr(0, 2),
                                          command.size() > 3 ? command.substr(3, 2) : std::string(), 0, "", 8, answer);
    if (!Checked(r)) return false;
    // The unsigned cast keeps a minus sign out of the text: -1 would become "4294967295", which
    // std::stoul in DspBitDt reads back.
    word = std::to_string(static_cast<std::uint32_t>(StatusWordValue(answer)));
    return true;
}

// A word of "5" has bits 0 and 2 set, so rows 0 and 2 turn yellow and the other fourteen go back
// to white.
void moniCmdStt_frm::DspBitDt(int n, const std::string& word) {
    const auto value = static_cast<LONG>(std::stoul(word));
    for (int r = 0; r < 16; ++r) ColumnLabel(n, r).SetBackColor(StatusBitOn(value, r) ? kOnColor : kOffColor);
}

void moniCmdStt_frm::Timer1_Timer() {
    try {
        if (!TickMayRun()) return;
        // All eight words first, so that one tick shows one consistent set.
        std::array<std::string, 4> left, right;
        for (int i = 0; i < 4; ++i) {
            // Entries 0 to 3 feed the upper band and 6 to 9 the lower one; entries 4 and 5 are not
            // polled here. For i = 2 these are entries 2 and 8, painted on "Label11" and
            // "Label15".
            if (!GetBitDt(i, left[static_cast<std::size_t>(i)]) ||
                !GetBitDt(i + 6, right[static_cast<std::size_t>(i)])) {
                // The window may already have gone during the call, so it is closed only if still
                // loaded.
                if (IsLoaded()) Command1_Click();
                return;
            }
            // Lets a click on Close run between reads; the test after it then ends the tick.
            forms::DoEvents();
            if (CloseRequested) return;
        }
        for (int i = 0; i < 4; ++i) {
            DspBitDt(9 + i, left[static_cast<std::size_t>(i)]);
            DspBitDt(13 + i, right[static_cast<std::size_t>(i)]);
            forms::DoEvents();
            if (CloseRequested) return;
        }
    } catch (const vb::VbError& e) {
        // A failing call or an answer that is no status word: reported, and the window closes.
        Trap(e);
        if (IsLoaded()) Command1_Click();
    }
}

void moniCmdStt_frm::Command1_Click() {
    CloseRequested = true;
    StopTimer();
    Unload();
}

void moniCmdStt_frm::Form_Unload(int& cancel) {
    (void)cancel;
    UnloadPattern();
}

}  // namespace twr::monitor
