#include "app/message_service.h"

#include "app/app_state.h"
#include "platform/forms/ui.h"
#include "platform/text/fixed_record.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

#include <cstddef>
#include <string_view>

namespace twr::app {

MessageServiceState messageServiceState;

namespace {

constexpr int kIndexRecordLength = 32;

}  // namespace

std::vector<TextIndexRecord> ReadTextIndex(const std::string& path) {
    const std::string bytes = text::ReadFileBytes(path);
    std::vector<TextIndexRecord> records;
    const std::size_t count = bytes.size() / kIndexRecordLength;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view record(bytes.data() + i * kIndexRecordLength, kIndexRecordLength);
        TextIndexRecord r;
        r.typeField = text::RecordField(record, 1, 2);
        r.subKindField = text::RecordField(record, 4, 1);
        r.modelField = text::RecordField(record, 6, 1);
        r.fileName = text::Trim(text::RecordField(record, 8, 23));
        records.push_back(std::move(r));
    }
    return records;
}

bool MatchesCurrentModel(const TextIndexRecord& record) {
    return record.typeField == std::to_string(AmplifierType) && record.subKindField == std::to_string(AmplifierSubKind);
}

std::int16_t LoadMessageFileIndex() {
    MessageOverrideFile.clear();
    MessageOverrideLines.clear();
    try {
        for (const TextIndexRecord& r : ReadTextIndex(DataFolder + "message.idx")) {
            if (MatchesCurrentModel(r)) MessageOverrideFile = r.fileName;  // the last match wins
        }
        if (MessageOverrideFile.empty()) return -1;
        std::vector<std::string> lines = text::ReadAllLines(DataFolder + MessageOverrideFile);
        if (lines.empty()) throw vb::VbError(vb::VbErrInputPastEnd);
        MessageOverrideLines = std::move(lines);
        return -1;
    } catch (const vb::VbError&) {
        return 0;
    }
}

namespace {

// The prompt and title of a message from message.dat and the model's override lines.
// Raises VbError 53 (no file), 62 (number or continuation lines missing), 5 (no title).
void ComposeMessage(const std::string& number, std::int16_t lineCount, std::string& prompt, std::string& title) {
    const std::vector<std::string> lines = text::ReadAllLines(DataFolder + "message.dat");

    // The number is four ASCII digits: its line is found by its first bytes.
    std::size_t at = 0;
    while (at < lines.size() && std::string_view(lines[at]).substr(0, 4) != number) ++at;
    if (at == lines.size()) throw vb::VbError(vb::VbErrInputPastEnd);

    std::string first = lines[at];
    if (!MessageOverrideFile.empty()) {
        const std::string key = text::Left(first, 4);
        for (const std::string& o : MessageOverrideLines) {
            if (text::Left(o, 4) == key) {
                first = o;
                break;
            }
        }
    }

    const int p1 = text::InStr(first, " ");
    const int p2 = text::InStr(p1 + 1, first, " ");
    const int titleLength = p2 - 6;
    prompt = text::Mid(first, p2 + 1);
    for (int i = 1; i < lineCount; ++i) {
        if (at + i >= lines.size()) throw vb::VbError(vb::VbErrInputPastEnd);
        prompt += "\n";
        prompt += text::Mid(lines[at + i], p2 + 1);
    }
    if (titleLength < 0) throw vb::VbError(vb::VbErrInvalidCall);
    title = text::Mid(first, 6, titleLength);
}

}  // namespace

std::int16_t ShowMessage(const std::string& number, const std::string& detail, std::int16_t buttons,
                         std::int16_t lineCount) {
    if (lineCount <= 0) lineCount = 1;
    std::string prompt;
    std::string title;
    try {
        ComposeMessage(number, lineCount, prompt, title);
    } catch (const vb::VbError&) {
        // The message cannot be read (no data folder yet, a damaged file): the user still learns
        // which message it was and its detail, so no report is ever lost.
        prompt = number + " ";
        title.clear();
    }

    // A box that offers a choice asks a question: without an icon of the caller's it shows the
    // question mark.
    int style = buttons;
    if ((style & forms::MB_ICONMASK) == 0 && forms::ButtonsOfStyle(style).count > 1) style |= forms::MB_ICONQUESTION;

    MessageBoxShown = true;
    int code = 0;
    try {
        code = forms::CurrentUi().MsgBox(prompt + detail, style, title);
    } catch (...) {
        MessageBoxShown = false;
        throw;
    }
    MessageBoxShown = false;
    return static_cast<std::int16_t>(code);
}

std::int16_t AskMessage0064() { return ShowMessage("0064", "", kStyleOkCancelExclamation, 0); }

void ShowReasonMessage(std::int32_t mode) {
    std::string number;
    switch (mode) {
    case 1: number = "0043"; break;
    case 2: number = "0044"; break;
    case 3: number = "0045"; break;
    case 4: number = "0046"; break;
    case 5: number = (AmplifierType == 14 && AmplifierSubKind == 1) ? "9438" : "0047"; break;
    case 6: number = "0069"; break;
    case 7: number = "0271"; break;
    default: return;  // no message belongs to another mode
    }
    ShowMessage(number, "", kStyleExclamation, 1);
}

void ReportRunTimeError(const vb::VbError& error, std::int16_t lineCount) {
    ShowMessage("0039", std::to_string(error.number), kStyleExclamation, lineCount);
}

void ResetMessageService() { messageServiceState = {}; }

}  // namespace twr::app
