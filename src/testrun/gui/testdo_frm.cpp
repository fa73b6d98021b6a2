/*
 * Switches single outputs over the device link and paints each row with the state read back, not
 * with the state that was asked for. Form_Load only resets the state and fills in texts; the
 * device is first asked in Activation, which checks, gets consent, enters the mode and then starts
 * the timer. From there Timer1_Timer watches the mode and DooutProc repaints, while Command2_Click
 * sends the switching calls. FailClose marks a close after a failure, and Form_Unload runs Testrst
 * only without that mark. The own outputs and the unit's share one set of rows, so the row limits
 * hold in each loop.
 */
#include "testrun/gui/testdo_frm.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/param_services.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/flag_held.h"
#include "platform/vbrt/vb_number.h"
#include "testrun/jog_operation.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

namespace {

// A VbColor has blue in its high byte, then green, then red: 0x80FFFF is blue 128 with full green
// and red.
constexpr forms::VbColor kOnColour = 0x80FFFF;   // light yellow
constexpr forms::VbColor kOffColour = 0xFFFFFF;  // white

IDispTsSvCommunication* TestdoComm() { return comm::CurrentComm.Get(); }
// Both -1 and 0 mean success; folding them into 0 lets the helpers below test for one value.
LONG TestdoCode(LONG ret) { return ret == -1 ? 0 : ret; }

// A failing result goes to the result checker; true when the call passed.
bool TestdoPassed(LONG ret) {
    const LONG code = TestdoCode(ret);
    if (code == 0) return true;
    comm::CheckComResult(code);
    return false;
}

// A failing result goes to the result checker; true when the call passed or the checker lets the
// caller go on.
bool TestdoChecked(LONG ret) {
    const LONG code = TestdoCode(ret);
    return code == 0 || comm::CheckComResult(code) != 0;
}

// Only the first character counts: "1000" reads as 1. An empty answer gives Val 0 and so reads as
// 0, not as an error.
bool FirstReads(const std::string& answer, int n) { return vb::Val(answer.substr(0, 1)) == static_cast<double>(n); }

// The board's test state (entry 0 of the window's block) on the board's link.
bool ReadBoardState(const std::string& entry, std::string& answer) {
    answer.clear();
    return TestdoPassed(comm::device::Generic_CommandData(comm::BoardComm.Get(), EntryCommand(entry),
                                                          EntryDataNumber(entry), 0, "", 4, answer));
}

}  // namespace

TestDo_frm::TestDo_frm() : Form("TestDo_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < kRows; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Shape1[k] = std::make_unique<forms::ShapeControl>(*this, "Shape1", i);
        Option1[k] = std::make_unique<forms::OptionButton>(*this, "Option1", i);
        // Three columns of ten rows: the own outputs, then the unit's.
        const int x = 240 + (i / 10) * 2520, y = 600 + (i % 10) * 360;
        // Row 12 is in the second column, third place: x = 240 + 2520 = 2760 and y = 600 + 2 * 360
        // = 1320, so its shape is at (2760, 1380) and its button at (3060, 1320).
        Shape1[k]->Move(x, y + 60, 180, 180);
        Option1[k]->Move(x + 300, y, 2160, 285);
        Option1[k]->Click = [this, i] { SelectedOutput = static_cast<std::int16_t>(i); };
    }
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Command2[k] = std::make_unique<forms::CommandButton>(*this, "Command2", i);
        Label3[k] = std::make_unique<forms::Label>(*this, "Label3", i);
        Label1[k] = std::make_unique<forms::Label>(*this, "Label1", i);
        Label5[k] = std::make_unique<forms::Label>(*this, "Label5", i);
        Command2[k]->Move(240, 4800 + i * 540, 1500, 435);
        Label3[k]->Move(1860, 4890 + i * 540, 3600, 255);
        Label1[k]->Move(240 + i * 1320, 4320, 1200, 255);
        Command2[k]->Click = [this, i] { Command2_Click(i); };
    }
    Label5[0]->Move(2760, 180, 1800, 255);
    Label5[1]->Move(4680, 180, 2880, 255);
    Label4 = std::make_unique<forms::Label>(*this, "Label4");
    Combo1 = std::make_unique<forms::ComboBox>(*this, "Combo1");
    Label4->Move(240, 180, 1200, 255);
    Combo1->Move(1440, 150, 1200, 315);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(6300, 5340, 1380, 435);
    Command1->Click = [this] {
        // Closing is set before the timer stops and the window unloads, because DooutProc looks at
        // it between reads. FailureClose is left alone, so this close still counts as a normal
        // one.
        Closing = 1;
        Timer1->SetEnabled(false);
        Unload();
    };
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, 8040, 6360);
}

TestDo_frm::~TestDo_frm() = default;

// With 16 outputs this gives 10, which keeps the loops off the unit's rows. Testrst uses
// OutputCount itself, so outputs without a row are switched off too.
int TestDo_frm::OwnRows() const { return std::clamp<int>(OutputCount, 0, kOwnRows); }

void TestDo_frm::FailClose() {
    // The mark must be set before Unload, because Form_Unload reads it. The test below avoids a
    // second Unload when a failure comes up while the window is already closing.
    FailureClose = 1;
    Timer1->SetEnabled(false);
    if (IsLoaded() && !IsUnloading()) Unload();
}

// A code equal to ToleratedCode lets the caller go on, though the checker still gets it. While
// ToleratedCode is 0 no failing code can match, so the function is strict until Activation has
// stored the result of its first mode read.
bool TestDo_frm::Tolerated(LONG ret) {
    const LONG code = TestdoCode(ret);
    if (code == 0) return true;
    comm::CheckComResult(code);
    return code == ToleratedCode;
}

void TestDo_frm::Form_Load() {
    Activated = Closing = Entered = FailureClose = 0;
    SelectedOutput = OutputCount = ExtOutputCount = 0;
    ExtOutputBase = kOwnRows;
    ToleratedCode = 0;
    // With -1 the unit's outputs are refreshed and switched; with 0 their rows are greyed. The
    // value stands until CheckOptionCard answers, so an offline window lists the unit's rows as
    // enabled.
    CardMatches = -1;
    loadFailed_ = ticking_ = false;
    BoardCommands = {};
    app::CommLost = false;
    try {
        app::ApplyFormLook(*this, 0);
        // The modulo keeps the index inside the array whatever AxisIndex holds.
        comm::AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex) % comm::AxisAlarmShown.size()] = 0;
        // Fourteen entries are needed because the highest index used is 13, which is k + 12 for
        // the second legend label.
        FormTexts.assign(14, std::string());
        if (app::LoadFormTexts(FormTexts, "2601") != -1 || FormTexts[1].empty()) {
            // The window is not unloaded from inside its own load; Form_Activate sees this flag
            // and closes it.
            loadFailed_ = true;
            return;
        }
        SetCaption(FormTexts[1]);
        for (int i = 0; i < 2; ++i) {
            const auto k = static_cast<std::size_t>(i);
            Command2[k]->SetCaption(FormTexts[k + 2]);
            Label3[k]->SetCaption(FormTexts[k + 4]);
            Label1[k]->SetCaption(FormTexts[k + 12]);
        }
        const bool type12 = app::AmplifierType == 12;
        Label4->SetVisible(type12);
        Combo1->SetVisible(type12);
        Combo1->Clear();
        if (type12) {
            Label4->SetCaption(FormTexts[6]);
            Combo1->AddItem(FormTexts[7]);
            Combo1->AddItem(FormTexts[8]);
            Combo1->SetListIndexQuiet(0);
        }
        Command1->SetCaption(app::CommonButtonTexts[3]);
        Label1[0]->SetBackColor(kOnColour);
        Label1[1]->SetBackColor(kOffColour);
        for (int i = 0; i < kRows; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // The caption is emptied as well as the row hidden, because Command2_Click takes an
            // empty caption to mean that the row has no output.
            Option1[k]->SetCaption("");
            Option1[k]->SetBackColor(kOffColour);
            Option1[k]->SetEnabled(true);
            Option1[k]->SetVisible(false);
            Shape1[k]->SetVisible(false);
        }
        Label5[0]->SetCaption(FormTexts[11]);
        Label5[0]->SetVisible(false);
        Label5[1]->SetVisible(false);
        // DspDmyDoOut may have disabled both buttons in an earlier offline showing.
        Command2[0]->SetEnabled(true);
        Command2[1]->SetEnabled(true);
        // The board's two commands; a block of more than two records is a load failure.
        std::vector<std::string> entries(2);
        app::ReadCommandBlock(app::CommandTablePath(), "2601", entries);
        // An empty entry is no failure here. Activation refuses it only in host-start mode 2, the
        // one path that uses these commands.
        BoardCommands = {entries[0], entries[1]};
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        loadFailed_ = true;
    }
}

void TestDo_frm::Form_Activate() {
    SetTestWindowMenuState(0, Name());
    if (loadFailed_) {
        FailClose();
        return;
    }
    // A window can be activated many times while it is loaded, but the start sequence must run
    // once. Later activations only set the menu state.
    if (Activated != 0) return;
    try {
        Activation();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        FailClose();
    }
}

// The order of steps matters: the model, card and mode checks and the consent come before the mode
// is selected. Each early return leaves Entered at 0, so Testrst would then do nothing. Activated
// is set only where the sequence ends well, offline or online.
void TestDo_frm::Activation() {
    // The amplifier's outputs by name; more than the window's ten rows are not shown.
    LONG count = 0;
    if (!TestdoChecked(comm::device::Diagnosis_GetDioSize(TestdoComm(), 2, count))) return FailClose();
    for (LONG i = 0; i < count; ++i) {
        std::string name;
        if (!TestdoChecked(comm::device::Diagnosis_GetDioInfo(TestdoComm(), 2, i, name))) return FailClose();
        // Names past the tenth are still read, so a failing read among them closes the window, but
        // they get no row: row 10 already belongs to the unit.
        if (i >= kOwnRows) continue;
        const auto k = static_cast<std::size_t>(i);
        Option1[k]->SetCaption(name);
        Option1[k]->SetVisible(true);
        Shape1[k]->SetVisible(true);
    }
    // Type 24: the last output's function follows the station setting's two low bits.
    if (app::AmplifierType == 24 && count > 0 && count <= kOwnRows) {
        const long station =
            app::HostStartMode != 0 ? static_cast<long>(vb::Val(comm::CurrentStationKey)) : app::SavedStationNumber;
        const auto k = static_cast<std::size_t>(count - 1);
        // Station 5 has low bits 01 and takes text 9; station 7 has 11 and takes text 10; stations
        // 4 and 6 have bit 0 clear, so the row is hidden.
        switch (station & 3) {
        case 1: Option1[k]->SetCaption(FormTexts[9]); break;
        case 3: Option1[k]->SetCaption(FormTexts[10]); break;
        default: Option1[k]->SetVisible(false); Shape1[k]->SetVisible(false);
        }
    }
    // Offline the window is for looking only: the rows are listed and the switch buttons greyed,
    // and the return comes before the timer is started or a mode selected.
    if (!app::IsOnline) {
        if (app::ExtUnitType != 0 && !UnitSizeInfo(app::ExtUnitType)) return FailClose();
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        DspDmyDoOut();
        Activated = 1;
        return;
    }
    std::int16_t match = 0;
    std::string typeText;
    if (comm::CheckAmplifierModel(match, typeText) == 0) return FailClose();
    if (match == 0) {
        app::ShowMessage("9738", "", app::kStyleExclamation, 0);
        return FailClose();
    }
    if (app::AmplifierType != 25) {
        std::string card;
        // This must run before UnitSizeInfo, which reads CardMatches to decide whether the unit's
        // rows are greyed.
        if (comm::CheckOptionCard(CardMatches, card) == 0) return FailClose();
        if (app::ExtUnitType != 0) {
            if (!UnitSizeInfo(app::ExtUnitType)) return FailClose();
            Label5[0]->SetVisible(true);
            Label5[1]->SetVisible(true);
            Label5[1]->SetCaption(card);
        }
    }
    // The first mode read: a warning is kept and tolerated from here on; an error ends the window.
    LONG mode = 0;
    const LONG first = TestdoCode(comm::device::TestRun_GetCurrentMode(TestdoComm(), mode));
    if (comm::device::IsFailure(first)) {
        comm::CheckComResult(first);
        return FailClose();
    }
    ToleratedCode = first;
    bool ready = false;
    if (!Tolerated(comm::device::TestRun_GetCurrentMode2(TestdoComm(), mode, ready))) return FailClose();
    const std::string state = ready ? "0" : "1";
    if ((app::AmplifierType == 21 || app::AmplifierType == 22 || app::AmplifierType == 24) && app::HostStartMode != 2 &&
        !app::CheckSignalOff(state))
        return FailClose();
    // An amplifier that is already in forced output is accepted, so the window can take over that
    // mode; another test mode is reported and ends the start.
    if (mode != 0 && mode != TestRunMode::ForcedOutput) {
        app::ShowReasonMessage(mode);
        return FailClose();
    }
    // Consent: the board's state in host-start mode 2, the person's otherwise.
    if (app::HostStartMode == 2) {
        if (BoardCommands[0].empty() || BoardCommands[1].empty()) {
            app::ShowMessage("0039", "", app::kStyleExclamation, 0);
            return FailClose();
        }
        std::string answer;
        if (!ReadBoardState(BoardCommands[0], answer)) return FailClose();
        // The question is asked only when the board's answer starts with 0. A result of 2 is
        // Cancel, as in ConfirmTestStart below.
        if (FirstReads(answer, 0) && app::ShowMessage("0309", "", app::kStyleOkCancelExclamation, 2) == 2)
            return FailClose();
    } else if (ConfirmTestStart() == 2) {
        return FailClose();
    }
    if (!Tolerated(comm::device::TestRun_SetPermission(TestdoComm(), 3, false))) return FailClose();
    if (app::HostStartMode == 2) {
        std::string reply;
        if (!TestdoPassed(comm::device::Generic_CommandData(comm::BoardComm.Get(), EntryCommand(BoardCommands[1]),
                                                            EntryDataNumber(BoardCommands[1]), 4,
                                                            comm::CommandGuardWord(), 0, reply)))
            return FailClose();
        // The arming write is not taken on its word: after 0.1 s the state is read again and must
        // start with 1. Otherwise the start ends here, before the forced-output mode is selected.
        float wait = 0.1F;
        params::WaitSeconds(wait);
        std::string answer;
        if (!ReadBoardState(BoardCommands[0], answer)) return FailClose();
        if (!FirstReads(answer, 1)) {
            app::ShowMessage("0311", "", app::kStyleExclamation, 3);
            return FailClose();
        }
    }
    if (!Tolerated(comm::device::TestRun_SelectRunMode(TestdoComm(), TestRunMode::ForcedOutput))) return FailClose();
    // The mode is read back, so CurrentTestMode holds what the amplifier reports and not what was
    // requested.
    if (!Tolerated(comm::device::TestRun_GetCurrentMode(TestdoComm(), mode))) return FailClose();
    app::CurrentTestMode = static_cast<std::int32_t>(mode);
    // From here on a normal close has something to undo; Testrst returns at once while this is 0.
    Entered = 1;
    LONG outputs = 0;
    if (!TestdoPassed(comm::device::TestRun_GetDOSize(TestdoComm(), outputs))) return FailClose();
    // OutputCount has 16 bits, so a count of 40000 is held at 32767 and does not wrap to a
    // negative number. A negative count becomes 0 and the loops do nothing.
    OutputCount = static_cast<std::int16_t>(std::clamp<LONG>(outputs, 0, 32767));
    Timer1->SetInterval(10);
    Timer1->SetEnabled(true);
    Activated = 1;
}

void TestDo_frm::Timer1_Timer() {
    // A tick does not run inside another (a message box of the tick lets the timer fire again).
    if (ticking_ || !IsLoaded() || IsUnloading()) return;
    const vb::FlagHeld ticking(ticking_);
    // A tick that cannot go on is treated as a lost link: CommLost is set before the close, also
    // when the amplifier left the mode by itself or a run-time error came up.
    auto end = [this] {
        Timer1->SetEnabled(false);
        app::CommLost = true;
        FailClose();
    };
    if (app::CommLost) {
        Timer1->SetEnabled(false);
        Unload();
        return;
    }
    try {
        LONG mode = 0;
        if (!Tolerated(comm::device::TestRun_GetCurrentMode(TestdoComm(), mode))) return end();
        if (mode == 0) {
            // The timer stops before the message box, so it does not keep firing while the box is
            // open.
            Timer1->SetEnabled(false);
            const int t = app::AmplifierType;
            // Type 7 gets the message, while types 3 and 6 close without one.
            if (t >= 4 && t != 6 && t != 8 && t != 11 && t != 13)
                app::ShowMessage("0054", "", app::kStyleExclamation, 0);
            return end();
        }
        // For types up to 4 and type 8 only the mode is watched and the rows keep their colour.
        // For the others Closing is tested after DooutProc, so a close asked for during the reads
        // is seen in the same tick.
        if (app::AmplifierType > 4 && app::AmplifierType != 8 && (!DooutProc() || Closing != 0)) return end();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        end();
    }
}

bool TestDo_frm::DooutProc() {
    try {
        for (int i = 0; i < OwnRows(); ++i) {
            bool on = false;
            if (!Tolerated(comm::device::TestRun_GetDO(TestdoComm(), i, on))) return false;
            // Closing is tested after each read, so no row is painted once the window is on its
            // way out.
            if (Closing != 0) return false;
            Option1[static_cast<std::size_t>(i)]->SetBackColor(on ? kOnColour : kOffColour);
        }
        if (app::ExtUnitType != 0 && CardMatches == -1) {
            for (int i = 0; i < ExtOutputCount; ++i) {
                bool on = false;
                if (!TestdoPassed(comm::device::TestRun_GetDO2(TestdoComm(), app::ExtUnitType, i, on))) return false;
                if (Closing != 0) return false;
                // The unit's output 3 is painted on row 13, because its rows start at
                // ExtOutputBase, which is 10.
                Option1[static_cast<std::size_t>(ExtOutputBase + i)]->SetBackColor(on ? kOnColour : kOffColour);
            }
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void TestDo_frm::Command2_Click(int index) {
    const bool on = index == 0;
    const auto selected = static_cast<std::size_t>(std::clamp<int>(SelectedOutput, 0, kRows - 1));
    // The row clicked last only decides whether there is anything to do. The outputs to switch are
    // found below by the option buttons that are set, so with none set nothing is sent.
    if (Option1[selected]->Caption().empty()) return;
    try {
        for (int i = 0; i < OwnRows(); ++i) {
            if (!Option1[static_cast<std::size_t>(i)]->Value()) continue;
            if (!Tolerated(comm::device::TestRun_SetDO(TestdoComm(), i, on))) return FailClose();
        }
        // The same condition as in DooutProc: the unit is switched only when its state is also
        // being read back.
        if (app::ExtUnitType != 0 && CardMatches == -1) {
            for (int i = 0; i < ExtOutputCount; ++i) {
                if (!Option1[static_cast<std::size_t>(ExtOutputBase + i)]->Value()) continue;
                if (!Tolerated(comm::device::TestRun_SetDO2(TestdoComm(), app::ExtUnitType, i, on))) return FailClose();
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        FailClose();
    }
}

void TestDo_frm::Form_Unload(int& /*cancel*/) {
    SetTestWindowMenuState(-1, Name());
    // Closing and the stopped timer come first, so that no refresh goes on while the outputs are
    // being released.
    Closing = 1;
    Timer1->SetEnabled(false);
    if (app::IsOnline) {
        std::array<bool, 6> flags{};
        GetUnitLinkFlags(comm::DeviceLinkUp, true, app::IsOnline, true, flags);
        const int slot = TestWindowLinkSlot();
        // Testrst needs a working link in the window's slot and a close without failure. The
        // negative slot is ruled out before it is used as an index.
        if (slot >= 0 && flags[static_cast<std::size_t>(slot)] && FailureClose == 0) {
            try {
                Testrst();
            } catch (const vb::VbError& e) {
                // An error while the outputs are released is reported but does not keep the window
                // from closing.
                app::ReportRunTimeError(e);
            }
        }
    }
    FailureClose = 0;
}

void TestDo_frm::Testrst() {
    if (Entered == 0) return;
    // A non-zero entry skips the switching of single outputs, but the test mode is still left
    // below.
    if (comm::AxisAlarmShown[0] == 0) {
        LONG mode = 0;
        const LONG code = TestdoCode(comm::device::TestRun_GetCurrentMode(TestdoComm(), mode));
        // Only an error ends the release here; a warning code lets it go on.
        if (comm::device::IsFailure(code)) {
            comm::CheckComResult(code);
            return;
        }
        // The amplifier may have left the mode since the last tick, so the switching calls are
        // sent only while it still reports forced output.
        if (mode == TestRunMode::ForcedOutput) {
            for (int i = 0; i < OutputCount; ++i)
                if (!TestdoChecked(comm::device::TestRun_SetDO(TestdoComm(), i, false))) return;
        }
    }
    // The unit's outputs are released with the mode.
    LeaveTestMode();
}

// Used for an offline window: the rows stay listed, but neither button can send a switching call.
void TestDo_frm::DspDmyDoOut() {
    Command2[0]->SetEnabled(false);
    Command2[1]->SetEnabled(false);
}

bool TestDo_frm::UnitSizeInfo(LONG extUnit) {
    try {
        ExtOutputBase = kOwnRows;
        LONG size = 0;
        if (!TestdoPassed(comm::device::TestRun_GetDOSize2(TestdoComm(), extUnit, size))) return false;
        // The window has room for twenty of the unit's outputs.
        ExtOutputCount = static_cast<std::int16_t>(std::clamp<LONG>(size, 0, kRows - kOwnRows));
        for (int i = 0; i < ExtOutputCount; ++i) {
            std::string name;
            if (!TestdoChecked(comm::device::Diagnosis_GetDioInfo2(TestdoComm(), extUnit, 2, i, name))) return false;
            const auto k = static_cast<std::size_t>(ExtOutputBase + i);
            Option1[k]->SetVisible(true);
            Shape1[k]->SetVisible(true);
            Option1[k]->SetCaption(name);
            // When the card does not match, the names can still be read but the rows cannot be
            // chosen.
            if (CardMatches == 0) Option1[k]->SetEnabled(false);
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::testrun
