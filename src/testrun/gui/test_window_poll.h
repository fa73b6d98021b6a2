// What the JOG, positioning and step-feed windows share: the tick of their 50 ms poll, the
// servo-ready answer it reads, the wait for the servo before a move and the close that leaves the
// test mode. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace twr::forms {
class CheckBox;
class Form;
class Timer;
}  // namespace twr::forms

namespace twr::testrun {

// One tick of a test window's poll timer. A tick does not run inside another (a message box of
// the tick lets the timer fire again), nor while the window unloads. The poll of this test kind
// reads the status entry; `step` then gets the status and the poll's notLinkLoss (0 when a close
// is a lost link) and returns false when the window must close. The window closes (timer off,
// closeRequested set, a lost link noted in CommLost) when the link is lost already, the poll
// fails, `step` returns false or throws a run-time error.
void TickTestWindow(forms::Form& window, forms::Timer& timer, bool& ticking, bool& closeRequested, bool unloading,
                    std::int16_t testKind, const std::string& statusCommand,
                    const std::function<bool(std::string& status, std::int16_t& notLinkLoss)>& step);

// The servo-ready answer a poll reads on amplifier sub-kinds 2 and 3 (command-table entry
// `readyEntry`): NotAsked on other sub-kinds, NotReady for "0001", Failed after the result
// checker had the failing call.
enum class ServoReadyPoll { NotAsked, Ready, NotReady, Failed };
ServoReadyPoll PollServoReady(const std::string& readyEntry);

// PollServoReady in the poll of a window with an input-signal option: the option box disabled
// while the servo is not ready, and the status then "9999". False after a failed read, with
// notLinkLoss 0 when that read lost the link.
bool TakeServoReady(const std::string& readyEntry, forms::CheckBox& option, std::string& status,
                    std::int16_t& notLinkLoss);

// Before a move: the wait until the servo is ready (WaitServoReady with the window's ready entry
// and test kind). Empty when the move goes on; true when no move is made and nothing failed
// (cancelled, the amplifier just became ready, or the window closing meanwhile); false after a
// failure, with closeRequested set.
std::optional<bool> WaitServoBeforeMove(const forms::Form& window, const std::string& readyEntry, std::int16_t testKind,
                                        bool& closeRequested, const bool& unloading);

// The close of a JOG or positioning window: false (nothing done) offline after a normal close.
// Otherwise the test mode is left where the window's connection still has its link and the
// window did not close after a failure, a window closed offline while the amplifier was in a
// test mode chooses the current connection again, and types 12 and 13 refresh the station
// caption.
bool LeaveTestModeAtClose(bool closeRequested);

}  // namespace twr::testrun
