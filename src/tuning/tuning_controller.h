// The tuning windows' shared procedures that talk to the amplifier: reading the tuning set into
// the PC-side values, verifying them against the amplifier, switching continuous-write mode,
// writing the load inertia ratio, and the small checks the tuning dialogs make before and after a
// write. Every access goes through comm::ReadParameter / WriteParameter with the group (column 4)
// and number (column 1) of the item's row of TuningParamTable. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace twr::tuning {

class TuningWindowHost;

// Reads item `item` of the tuning set. true when the read succeeded (a warning counts) with a
// value type; `code` is the read's result. A table without the item's columns raises VbError 9.
bool ReadTuningItem(int item, std::string& value, LONG& code);
// Reports the result of a failed item read through the result checker; a read that came back
// without a value type (a success code) and one already reported (0) show nothing.
void ReportItemReadFailure(LONG code);

// Reads the tuning items of the kind (1 and 2 the manual window's, 3 the auto window's) and all
// filter items into TuningValue, with ControlModeDigit and (kind 3) ResponseLevel. Offline:
// message "0221" and true with nothing read. A failed read is reported once and gives false;
// the items read before it keep their values.
bool ReadTuningParams(std::int16_t kind);
// Command, position-filter and notch items, and the gain-switching items; digit -1 reads no
// command filter.
bool ReadFilterParams(std::int16_t controlModeDigit);
// The vibration-suppression items.
bool ReadFilterSetParams();

// Asks "0098", compares the PC-side values of the kind with the amplifier's texts and shows the
// result: the verification result window when something differs, else "0099". variableGain 1
// compares the gain-switching items as well. true also after a Cancel (nothing compared); false
// after a failed read.
bool VerifyTuningParams(std::int16_t variableGain, std::int16_t kind);
// Reads the item and compares it as text with pcText; a difference goes into MismatchList at
// `count`, which grows by one.
bool CompareTuningItem(std::int16_t& count, std::int16_t item, const std::string& pcText);

// Switches continuous-write mode. On: only after the shared writer (tuning_writer.h) wrote the
// tuning set and left stpFlg non-zero; the window's indicator, write button and continuous-write button follow.
bool ToggleContinuousWrite(TuningWindowHost& window, std::int16_t& stpFlg);

// The load inertia ratio entered in the tuning window: checked against item 8's range (message
// "9300"); in continuous-write mode written at once and read back. false when the text is
// refused (`refused` set) or the write failed (TuningValue of item 8 unchanged). `shown` is what
// the box shows.
bool WriteInertiaRatioText(const std::string& text, std::string& shown, bool& refused);

// The tuning window's monitor timer: armed (every 100 ms) while the amplifier's own
// vibration-suppression or filter tuning is watched (VibrationTuningRunning, FilterTuningRunning),
// stopped otherwise; while offline a watched tuning leaves the timer as it is.
void SetTuningMonitorTimer(TuningWindowHost& window);
// One tick of that timer: the vibration-suppression tuning first (item 30), then the filter
// tuning (item 29). A tuning whose state digit reads "0" or "2" has ended: its flag clears, the
// timer is set again, the end is reported (ReportTuningEnd) and the values it found are read
// (items 32-35, or the notch 9 and 26). false after a failed read or report. A tick that falls
// due while an earlier tick of the same window still runs does nothing.
bool PollTuningEnd(TuningWindowHost& window);
// The state digit of a tuning mode text: its last character ("0" off or stopped, "1" running,
// "2" finished or manual); '\0' for an empty text.
char TuningStateDigit(const std::string& mode);
// The end of the amplifier's own tuning, kind 1 vibration suppression (item 30's TuningValue),
// kind 2 filter (item 29's): state 2 gives "0280" unless the person chose manual; state 0,
// unless the person switched the tuning off, waits up to InputWaitTime for the ready output and
// gives "0282" (vibration) or "0281" (filter) when it is on, else "9725". false only when the
// output could not be read (reported).
bool ReportTuningEnd(bool manualChosen, bool offChosen, std::int16_t kind);
// Items 30 and 29 read into TuningValue; false after a failed read (reported).
bool ReadVibrationState();
bool ReadFilterState();
// Items 32-35 read into TuningValue with one list read of item 32's group; false after a
// failed read (reported).
bool ReadVibrationValues();

// The notch filter's frequency and depth (items 9 and 26) read into TuningValue; false after a
// failed read (reported).
bool ReadNotchValues();
// The filter items read into TuningValue in this order: filter tuning mode (29), notch frequency
// and depth (9, 26), second notch (10, 27), the low-pass (11), the coded notch (31) and the filter
// switches (28). false after the first failed read (reported); the items before it keep theirs.
bool ReadFilterValues();
// Sets the amplifier's filter tuning mode (0 filter off, 1 adaptive tuning, 2 manual): the text
// of item 29 as the amplifier holds it, with the mode digit at its place (WithFilterTuningMode),
// written with its check and read back. -1 written; 1 read back different (reported: "0361" for
// mode 1, the adaptive tuning did not start, else "9607"); 0 a failed read or write (reported).
// TuningValue of item 29 holds the text read, and the text written once it is read back. The
// filter dialog's mode buttons and the auto tuning window both switch the mode through it.
std::int16_t SetFltTun(int mode);

// The number of characters after the locale's decimal separator, as text ("0" without one).
std::string CountDecimals(const std::string& value);

// Before the amplifier tunes its own filters (kind 0) or vibration suppression (other kinds):
// the servo must be on (or the first test input on), and the control mode must allow it; the
// user confirms. false after a refusal, a Cancel or a communication error.
bool CheckTuningStart(std::int16_t kind);
// Message "0329" when the mode digit is 2 (manual setting); always 0.
std::int16_t NoteManualTuningMode(std::int16_t modeDigit);
// After a single write: -1 when the amplifier holds `expected` (blanks around either ignored),
// 1 when it differs (message "9607"), 0 when the read failed (reported).
std::int16_t VerifyWrittenParam(const std::string& group, const std::string& number, const std::string& expected);

}  // namespace twr::tuning
