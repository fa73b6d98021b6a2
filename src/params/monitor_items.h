// The monitor item list of the selected amplifier model: names, units and selection codes of the
// quantities the status monitor windows can show. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::params {

// The bytes of one record of a monitor item file.
inline constexpr int kMonitorRecordLength = 47;

// One record of a monitor item file, its fields with trailing blanks removed: the item code
// (1-based), the name, the unit (decoded from the ANSI code page) and the shown flag ("0" shown).
struct MonitorItemRecord {
    std::string code;
    std::string name;
    std::string unit;
    std::string flag;
};
// Record `recordNumber` (from 1) of the item file open for random access under `fileNumber`;
// raises the run-time's error of the read (62 beyond the end).
MonitorItemRecord ReadMonitorItemRecord(int fileNumber, std::int64_t recordNumber);

// The item number the monitor windows pass on (the amplifier's item index plus 1) of an item
// whose file code is `code`: the code is the amplifier's selection code in hexadecimal digits; a
// code that is not one gives the item's position in the file (from 0) plus 1.
std::string MonitorItemNumber(const std::string& code, int position);

// Fills the four lists (entries 0 to count, the last empty) from the model's 47-byte monitor item
// file. Mode 0 asks the amplifier for its item count when online ("0221" offline) and reads the
// model's item file in SpecialWorkFolder (types 12 and 13: the second file when the station rule
// picks it); mode 21 reads the multi-axis item file in DataFolder. `count` is the items read less
// the trailing run of items flagged other than "0"; `size` receives the amplifier's count in mode
// 0 online and is otherwise left as it was. -1 on success; 0 after the result checker's report
// (lists unchanged) or message "0039".
std::int16_t LoadMonitorItems(LONG& size, std::int16_t& count, std::vector<std::string>& names,
                              std::vector<std::string>& units, std::vector<std::string>& codes,
                              std::vector<std::string>& flags, std::int16_t mode);

}  // namespace twr::params
