// Numbered messages from the data folder's message file, shown in a modal message box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::vb {
struct VbError;
}

namespace twr::app {

// One 32-byte record of the text index files message.idx and dispchr.idx.
struct TextIndexRecord {
    std::string typeField;     // columns 1-2: amplifier type, or "**"
    std::string subKindField;  // column 4
    std::string modelField;    // column 6 (not tested by the readers)
    std::string fileName;      // columns 8-30, trimmed
};
// Reads every whole record of an index file; raises VbError when it cannot be read.
std::vector<TextIndexRecord> ReadTextIndex(const std::string& path);
// The record's type and sub-kind fields equal the decimal texts of the selected model.
bool MatchesCurrentModel(const TextIndexRecord& record);

// Message-box styles the callers pass (Windows MessageBox style values) and the button codes.
constexpr std::int16_t kStyleOk = 0;
constexpr std::int16_t kStyleOkCancel = 1;
constexpr std::int16_t kStyleExclamation = 48;  // OK, exclamation icon
constexpr std::int16_t kStyleInformation = 64;  // OK, information icon
constexpr std::int16_t kStyleOkCancelExclamation = 49;
constexpr std::int16_t kButtonOk = 1;
constexpr std::int16_t kButtonCancel = 2;
constexpr std::int16_t kButtonYes = 6;
constexpr std::int16_t kButtonNo = 7;

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (messageServiceState = {}).
struct MessageServiceState {
    // Override selected for the current model by message.idx, and its lines.
    std::string MessageOverrideFile;
    std::vector<std::string> MessageOverrideLines;
    // While ShowMessage has its box open (the host link answers "busy" then).
    bool MessageBoxShown = false;
};
extern MessageServiceState messageServiceState;

// The record's members by their own names.
inline std::string& MessageOverrideFile = messageServiceState.MessageOverrideFile;
inline std::vector<std::string>& MessageOverrideLines = messageServiceState.MessageOverrideLines;
inline bool& MessageBoxShown = messageServiceState.MessageBoxShown;

// Selects and loads the model's override file; -1 on success, 0 on failure.
std::int16_t LoadMessageFileIndex();

// Shows message `number` (4 characters) of message.dat with `detail` appended; lineCount file
// lines (0 counts as 1). Returns the button code. When the message cannot be read (no
// message.dat, the number or its lines missing, a first line without title) a box with the
// number and the detail is shown instead: reporting never fails.
std::int16_t ShowMessage(const std::string& number, const std::string& detail, std::int16_t buttons,
                         std::int16_t lineCount);

// "0064" with OK and Cancel, asked before parameter writes.
std::int16_t AskMessage0064();

// Tells the test-operation mode (1..7) the amplifier is already in.
void ShowReasonMessage(std::int32_t mode);

// Reports a procedure's run-time error: message "0039" with the error number as detail.
void ReportRunTimeError(const vb::VbError& error, std::int16_t lineCount = 0);

// Clears the override state (tests start clean).
void ResetMessageService();

}  // namespace twr::app
