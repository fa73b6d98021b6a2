// The parameter copy: the whole parameter set of the connected amplifier read into a parameter
// copy file ("*.prc") and such a file written back into an amplifier of the same model, one
// parameter at a time by the amplifier's raw commands ("85" group selection and protected area,
// "05" read, "84" write). The state lives as long as the program (the copy window keeps its
// values when it is closed and opened again).
//
// A copy file is a file of 124-byte records in the ANSI code page: record 1 holds the model text
// in bytes 0-19, zero bytes and CR LF; records 2 on one parameter each (symbol, abbreviation,
// name, unit, range, value at byte 112, the definition record's last two bytes), group by group
// in the order of the group table, each group up to its first slot without a symbol.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::params {

constexpr int kCopyGroups = 12;
constexpr int kCopySlots = 65;  // slot n holds parameter number n; slot 0 is never filled
constexpr int kCopyRecordLength = 124;
constexpr int kCopyModelTextBytes = 20;
constexpr int kCopyValueWidth = 10;

// One parameter of the copy table: the fields as the definition file holds them (untrimmed
// UTF-8, each its width in the code page) and the value text (decimal with "." or hexadecimal
// digits, left-aligned and filled with blanks to 10 characters).
struct ParamCopyRecord {
    std::string Symbol;
    std::string Abbrev;
    std::string Name;
    std::string Unit;
    std::string Range;
    std::string Value;
    std::string LineEnd;  // the definition record's last two bytes
};
using ParamCopyTable = std::array<std::array<ParamCopyRecord, kCopySlots>, kCopyGroups>;
using ParamCopyValues = std::array<std::array<std::string, kCopySlots>, kCopyGroups>;

struct ParamCopyState {
    ParamCopyTable CopyParamTable{};
    // The values of a backup read while BackupMode is set: the loaded values stay as they are.
    ParamCopyValues BackupValues{};
    std::string AmpTypeText;       // model text: of the last read, or the first 20 characters of a loaded file
    std::string OptionText;        // four characters sent by the last write
    std::string SavePath;          // target of the read and save
    bool BackupMode = false;       // the write runs its backup read and save
    bool RunClosedWindow = false;  // the last button run closed the window or stopped at "0131"
    bool FileLoaded = false;       // the last load or read and save left the write enabled
    bool WriteBusy = false;
    bool BusyCursor = false;
    bool LoadFailed = false;  // the window's opening failed: the next activation closes it
};
extern ParamCopyState paramCopyState;

inline ParamCopyTable& CopyParamTable = paramCopyState.CopyParamTable;
inline ParamCopyValues& BackupValues = paramCopyState.BackupValues;
inline std::string& AmpTypeText = paramCopyState.AmpTypeText;
inline std::string& OptionText = paramCopyState.OptionText;
inline std::string& SavePath = paramCopyState.SavePath;
inline bool& BackupMode = paramCopyState.BackupMode;
inline bool& RunClosedWindow = paramCopyState.RunClosedWindow;
inline bool& FileLoaded = paramCopyState.FileLoaded;
inline bool& WriteBusy = paramCopyState.WriteBusy;
inline bool& BusyCursor = paramCopyState.BusyCursor;
inline bool& LoadFailed = paramCopyState.LoadFailed;

void ResetParamCopy();

// What the transfers ask of the copy window while they run.
class ParamCopyView {
public:
    virtual ~ParamCopyView() = default;
    // Lets pending window events run (before each parameter): app::Hooks().processEvents.
    virtual void LetEventsRun();
    virtual void SetBusyPointer(bool /*busy*/) {}
    // Enables (true) or disables the working controls.
    virtual void paracopydsp(bool /*on*/) {}
    // Check1 ticked: the option text is written.
    virtual bool OptionChecked() const { return false; }
    // The text of Text2.
    virtual std::string OptionEntry() const { return {}; }
};

// The group assignment of definition and copy records: records taken in file order with a
// current group index (from 0) and slot (from 0). A symbol starting with the current group's
// name (without blanks) takes the next slot; any other moves on to the next group index, slot 1.
class CopyGroupAssigner {
public:
    // groupLimit: the group indexes kept (below it); further records are ignored.
    explicit CopyGroupAssigner(int groupLimit);
    // The slot of the next record (false when it is beyond the kept groups). A slot beyond 64
    // raises run-time error 9.
    bool Next(const std::string& symbol, int& group, int& slot);

private:
    int limit_;
    int group_ = 0;
    int slot_ = 0;
};

// The number of groups the copy uses: ParamGroupCount, at most 12.
int CopyGroupCount();

// The width in bits (16 or 24) of the raw word of parameter `number` of group `group` whose
// definition range is `range`, as far as the copy needs it: 16 for a parameter the amplifier
// answers in a 16-bit word (comm::IsSixteenBitParameter) whose range reaches below zero and fits
// a signed 16-bit word (the point removed), so that its negative values read and write in that
// width; 24 for every other parameter, whose values read and write the same in either width.
int CopyWordBits(int group, int number, const std::string& range);

// The value text of an answer of "05" (8 characters: type digit, point digit, six hexadecimal
// digits) of parameter `number` of group index `group`, by the copy's rules (AmplifierType
// chooses the type-20 rules); a decimal word of `wordBits` 16 is a signed 16-bit word. Raises a
// run-time error for a short or non-hexadecimal answer.
std::string DecodeCopyValue(const std::string& reply, int group, int number, int wordBits);
// The 8-character data text of "84" for a value text (trimmed), by the type digit of the
// parameter's "05" answer read as a hexadecimal digit; with `wordBits` 16 a negative value goes
// as its 16-bit word. Raises a run-time error for a decimal value that is not a whole number
// after its point is removed.
std::string EncodeCopyValue(const std::string& value, char typeDigit, int wordBits);
// The data text of group index 8 parameter 1 (characters 3 and 4 of the option text) or 2
// (characters 1 and 2): "D000" and the two character codes in hexadecimal.
std::string EncodeOptionPart(const std::string& optionText, int number);
// The four option characters held by the values of group index 8 parameters 2 and 1 (each
// trimmed, joined in that order, read as four pairs of hexadecimal digits); a pair that is not
// hexadecimal or gives the code 0 counts as a blank.
std::string OptionTextFromValues(const std::string& value2, const std::string& value1);

// Whether a value text can be written into a parameter of this definition range: the range text
// accepts it (ParseValueText, so RangeCheckOff lets an out-of-range value through) and it encodes
// into the six digits of "84" (hexadecimal digits for a range ending in "h", else a decimal number
// within 24 bits).
bool IsWritableCopyValue(const std::string& range, const std::string& value);
// The symbols of the slots WtAllPara would write whose value cannot be written (empty when all
// can), in the order of the write.
std::vector<std::string> UnwritableCopyValues();

// Reads the copy file at `path` into the table: every Value emptied first, then AmpTypeText from
// record 1 and the Value of each further record into its slot by the group assignment. The group
// table is read again first. A path that is not a regular file, a file longer than a copy file of
// the model's definitions can be, or one cut inside a record is refused before anything is read.
// A signed 16-bit parameter's value saved as its unsigned word (65535 for -1, as files of
// earlier versions hold it) is taken as the negative value it stands for.
// False after message "0039" with the error number (the values then stay empty).
bool ReadAllPara(const std::string& path);

// Fills the table's descriptive fields from the definition file (SpecialWorkFolder +
// ParamDefFile) by the group assignment, its initial values into Value (BackupValues while
// BackupMode), a hexadecimal initial value without its "h"; every descriptive field is blanked
// first. The group table is read again first. -1 on success, 0 on any failure (no message).
std::int16_t PrmFileRead();

// Writes the copy file SavePath (trimmed) from the table, the values from BackupValues while
// BackupMode, replacing an existing file only after the whole file was written. -1 on success;
// 0 after "0012" (a file-system failure, with the error number and its description) or "0039".
std::int16_t FileSave();

// Reads every parameter of every group into the table (BackupValues while BackupMode) and
// AmpTypeText. -1 all done; 0 the final model check did not complete or a run-time failure
// ("0039"); positive the last warning; negative the code of the call that failed. Once the
// protected area was opened, every way out closes it.
LONG GetAllPara(ParamCopyView& view);

// Writes the table into the amplifier: every group but the one numbered 7, group index 8
// parameters 1 and 2 from the option text. Sets WriteBusy and BusyCursor while it runs and
// enables the working controls again in every outcome. Results as GetAllPara.
LONG WtAllPara(ParamCopyView& view);

}  // namespace twr::params
