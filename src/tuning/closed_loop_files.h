// The data files of the fully closed loop windows: per amplifier type an index record names the
// window's parameter list (32-byte records) or monitor list (84-byte records); "fctpls.dat" and
// "fctal42.dat" are the choice lists of the selection dialogs. Each reader opens its file for
// reading, counts whole records (a trailing partial record is ignored), reads every record once
// and always closes the file again; a file that cannot be opened or read raises the run-time
// error (the caller reports it with "0039"). GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::tuning {

inline constexpr int kClosedLoopIndexRecordLength = 20;
inline constexpr int kClosedLoopParamRecordLength = 32;
inline constexpr int kClosedLoopMonitorRecordLength = 84;
inline constexpr int kFctPulseRecordLength = 18;
inline constexpr int kFctAlarmRecordLength = 32;

inline constexpr const char* kFcParamIndexFile = "fcppara.idx";
inline constexpr const char* kFcMonitorIndexFile = "fcmonitor.idx";
inline constexpr const char* kReParamIndexFile = "reppara.idx";
inline constexpr const char* kReMonitorIndexFile = "remonitor.idx";
inline constexpr const char* kFctPulseFile = "fctpls.dat";
inline constexpr const char* kFctAlarmFile = "fctal42.dat";

// One record of an index file: the list file's name (trailing blanks removed, cut at its first
// space or carriage return).
struct ClosedLoopIndexRecord {
    std::string listFile;
};

// One parameter of a list, in list order. The group field is one hexadecimal digit.
struct ClosedLoopParamRecord {
    std::string firstText;     // kept
    std::string number;        // decimal, trimmed
    std::string secondText;    // kept
    std::string writeFlag;     // "0": written by write all
    std::string group;         // one hexadecimal digit
    std::string controlName;   // the control array showing the value ("Text1")
    std::string controlIndex;  // the index in that array, decimal text
};

// One monitor item of a list, in display order.
struct ClosedLoopMonitorRecord {
    std::string firstText;                          // kept
    std::string name;                               // the item's label
    std::string unit;                               // the unit label
    std::string secondText, thirdText, fourthText;  // kept
    std::string clearLock;                          // "1": clear disabled when the item is beyond the amplifier's
    std::string itemField;  // the item number field as read (a number or a special-setting name)
    // The item number: for a status-display item counted from 1, for a diagnosis item the
    // diagnosis data number; a resolved special-setting name gives that entry's number. Kept as a
    // number: the two-character field cannot hold one of 100 or more.
    std::int32_t itemNumber = 0;
};

// A (code, name) entry of "fctpls.dat" or "fctal42.dat".
struct ClosedLoopChoice {
    std::string code;  // decimal text
    std::string name;
};

// The group field as the decimal group text the parameter services take ("A" gives "10"); a
// field that is no hexadecimal digit is passed on trimmed.
std::string ClosedLoopGroupText(const std::string& groupField);

// The list file named by record `amplifierType` of the index file `indexFile` of the data folder.
// An index shorter than that record, or a record without a name, raises the run-time error.
ClosedLoopIndexRecord ReadClosedLoopIndex(const std::string& indexFile, std::int16_t amplifierType);

std::vector<ClosedLoopParamRecord> ReadClosedLoopParamList(const std::string& listFile);
// Every kept field is blanked before each record is read; item numbers are read as decimal
// numbers (0 when the field is no number: a special-setting name, resolved by the window).
std::vector<ClosedLoopMonitorRecord> ReadClosedLoopMonitorList(const std::string& listFile);

// The index's list for the amplifier type, read whole.
std::vector<ClosedLoopParamRecord> ReadClosedLoopParams(const std::string& indexFile, std::int16_t amplifierType);
std::vector<ClosedLoopMonitorRecord> ReadClosedLoopMonitors(const std::string& indexFile, std::int16_t amplifierType);

// "fctpls.dat" (code in 1-4, name in 5-16) and "fctal42.dat" (code in 1-4, name in 5-30).
std::vector<ClosedLoopChoice> ReadFctPulseChoices();
std::vector<ClosedLoopChoice> ReadFctAlarmChoices();

// Resolves the item number fields of the given items (indexes from 0) through the special-settings
// file. False at the first name it does not find (ReadSpecialSetting has shown "0344").
bool ResolveClosedLoopItems(std::vector<ClosedLoopMonitorRecord>& items, const std::vector<int>& which);

}  // namespace twr::tuning
