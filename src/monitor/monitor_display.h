// What the status monitor and the alarm windows show, decided without a window: the rows of the
// item list, the value text of the special items, the current alarm's texts, the history rows and
// the name of the alarm-time waveform. GUI thread only (no state of its own).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::monitor {

// The status display has twenty rows.
inline constexpr int kMonitorRows = 20;

// The list positions of the shown items (flag "0"), in list order, among the first `count`
// entries: row r shows the item at position result[r].
std::vector<int> ShownItemPositions(const std::vector<std::string>& flags, int count);

// The parameter gate of amplifier type 24: characters 3-4 of parameter 2 of group 0 are "00".
bool GateOpen(const std::string& parameterText);

// The value text a row of the status display shows for the item at list position `position`:
// the amplifier's text, but the state text of the state item of types 22 and 25 and "----" for
// the gated item of type 24 while the gate is closed.
std::string StatusValueText(std::int16_t amplifierType, int position, const std::string& valueText, bool gateOpen);

// An alarm number whose last two characters are "FF" means no alarm (or an empty history entry).
bool IsNoAlarm(const std::string& number);
// "AL" followed by the alarm number as the amplifier gives it.
std::string AlarmCaption(const std::string& number);
// The alarm message as the current alarm window shows it: split at each tab, every part followed
// by CR LF (an empty message is one line break).
std::string AlarmMessageLines(const std::string& message);

// The detail of a history entry: the decimal text written in hexadecimal digits. A text that is
// not a decimal number raises VbError 13 (type mismatch), as the window's conversion does.
std::string DetailHex(const std::string& detailText);

// The five columns of a history row (index, "AL" number, name, time, detail in hexadecimal); an
// empty entry gives its index and `emptyText`, the rest empty.
std::array<std::string, 5> HistoryRow(int index, const std::string& number, const std::string& name,
                                      const std::string& time, const std::string& detail, const std::string& emptyText);

// The graph window's name for the alarm-time waveform: the last two characters of the alarm
// number, a full stop and the last character of the detail ("0016", "0001" gives "16.1").
std::string WaveformName(const std::string& alarmNumber, const std::string& detailText);

// The transfer status of the alarm-time waveform.
enum class TransferStatus { Done, Failed, Running };
TransferStatus TransferStatusOf(const std::string& status);

}  // namespace twr::monitor
