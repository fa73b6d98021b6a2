/*
 * Gives polled test-mode windows one way to tick, wait and close, while each window keeps its own
 * flags and passes them in by reference. In a tick, RefreshTestMode fills the status, the window's
 * callback works on it, and a single close path ends the window on failure. TakeServoReady fits
 * inside such a callback, because it writes the same status and notLinkLoss that the tick holds.
 * WaitServoBeforeMove covers the time before a move, and LeaveTestModeAtClose belongs in the
 * unload.
 */
#include "testrun/gui/test_window_poll.h"

#include <array>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/station_caption.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/flag_held.h"
#include "testrun/jog_operation.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"

namespace twr::testrun {

void TickTestWindow(forms::Form& window, forms::Timer& timer, bool& ticking, bool& closeRequested, bool unloading,
                    std::int16_t testKind, const std::string& statusCommand,
                    const std::function<bool(std::string& status, std::int16_t& notLinkLoss)>& step) {
    if (ticking) return;
    const vb::FlagHeld held(ticking);
    std::int16_t notLinkLoss = 1;
    // closeRequested is set before Unload, so an unload handler can already tell this close from a
    // normal one. notLinkLoss is captured by reference, so a 0 written by the poll or the step
    // counts here.
    auto close = [&] {
        timer.SetEnabled(false);
        if (notLinkLoss == 0) app::CommLost = true;
        closeRequested = true;
        window.Unload();
    };
    // The link is lost already: the window closes without noting it again.
    if (app::CommLost) {
        close();
        return;
    }
    if (unloading) return;
    try {
        std::string status;
        if (RefreshTestMode(testKind, status, statusCommand, notLinkLoss) == -1 || !step(status, notLinkLoss)) close();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        // The 0 makes close() set CommLost, so a run-time error ends the window in the same way as
        // a lost link.
        notLinkLoss = 0;
        close();
    }
}

ServoReadyPoll PollServoReady(const std::string& readyEntry) {
    if (app::AmplifierSubKind != 2 && app::AmplifierSubKind != 3) return ServoReadyPoll::NotAsked;
    std::string ready;
    LONG code = comm::device::Generic_CommandData(comm::CurrentComm.Get(), EntryCommand(readyEntry),
                                                  EntryDataNumber(readyEntry), 0, "", 4, ready);
    // A return of -1 counts as success, so the result checker gets only the other non-zero codes.
    if (code == -1) code = 0;
    if (code != 0) {
        comm::CheckComResult(code);
        return ServoReadyPoll::Failed;
    }
    // An answer other than "0001", even an empty one, counts as ready.
    return text::Trim(ready) == "0001" ? ServoReadyPoll::NotReady : ServoReadyPoll::Ready;
}

bool TakeServoReady(const std::string& readyEntry, forms::CheckBox& option, std::string& status,
                    std::int16_t& notLinkLoss) {
    const ServoReadyPoll ready = PollServoReady(readyEntry);
    if (ready == ServoReadyPoll::Failed) {
        notLinkLoss = app::CommLost ? 0 : 1;
        return false;
    }
    if (ready != ServoReadyPoll::NotAsked) option.SetEnabled(ready == ServoReadyPoll::Ready);
    if (ready == ServoReadyPoll::NotReady) status = "9999";
    return true;
}

std::optional<bool> WaitServoBeforeMove(const forms::Form& window, const std::string& readyEntry, std::int16_t testKind,
                                        bool& closeRequested, const bool& unloading) {
    std::int16_t outcome = 0;
    if (!WaitServoReady(EntryCommand(readyEntry), EntryDataNumber(readyEntry), testKind, outcome)) {
        // Cancelled, or the amplifier just became ready: no move, no failure.
        if (outcome == 2) return true;
        closeRequested = true;
        return false;
    }
    // The window can start closing during the wait; unloading is a reference so that its present
    // value is tested here.
    if (!window.IsLoaded() || unloading) return true;
    return std::nullopt;
}

bool LeaveTestModeAtClose(bool closeRequested) {
    if (!app::IsOnline && !closeRequested) return false;
    std::array<bool, 6> flags{};
    GetUnitLinkFlags(comm::DeviceLinkUp, true, app::IsOnline, true, flags);
    const int slot = TestWindowLinkSlot();
    // The sign test must come before the array access, since a negative slot has no flag.
    if (slot >= 0 && flags[static_cast<std::size_t>(slot)] && !closeRequested) LeaveTestMode();
    if (!app::IsOnline && app::CurrentTestMode != 0) {
        app::IsOnline = false;
        comm::SelectCurrentConnection();
    }
    if (app::AmplifierType == 12 || app::AmplifierType == 13) app::RefreshStationCaption();
    return true;
}

}  // namespace twr::testrun
