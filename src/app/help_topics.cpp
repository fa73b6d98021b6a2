#include "app/help_topics.h"

#include <string_view>

#include "app/app_state.h"
#include "app/message_service.h"
#include "platform/text/fixed_record.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

namespace {

HelpViewer* helpViewer = nullptr;

// A key field of a record read as its leading decimal number ("02", " 2" and "2 " are 2, blank is 0).
bool FieldEquals(std::string_view record, int start, int width, std::int16_t wanted) {
    return vb::Val(text::RecordField(record, start, width)) == static_cast<double>(wanted);
}

}  // namespace

void SetHelpViewer(HelpViewer* viewer) { helpViewer = viewer; }

HelpViewer* CurrentHelpViewer() { return helpViewer; }

std::string FindHelpFileName(std::int16_t type, std::int16_t subKind, std::int16_t bufferKind) {
    const std::string bytes = text::ReadFileBytes(DataFolder + "syshelp.idx");
    std::string fileName;
    // Only whole records are read: a short piece at the end is the end of the file.
    const std::size_t count = bytes.size() / kHelpIndexRecordLength;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view record(bytes.data() + i * kHelpIndexRecordLength, kHelpIndexRecordLength);
        if (FieldEquals(record, 1, 2, type) && FieldEquals(record, 4, 1, subKind) &&
            FieldEquals(record, 6, 1, bufferKind)) {
            fileName = text::RTrim(text::RecordField(record, 10, 20));
        }
    }
    return fileName;
}

std::int16_t FindHelpTopic(std::int32_t topic, std::int16_t type, std::int16_t subKind, std::int16_t bufferKind) {
    if (type == 0) {
        type = AmplifierType;
        subKind = AmplifierSubKind;
        bufferKind = BufferFlag ? 1 : 0;
    }
    std::string fileName;
    try {
        fileName = FindHelpFileName(type, subKind, bufferKind);
    } catch (const vb::VbError& error) {
        ReportRunTimeError(error);
        return 0;
    }
    // A model without a help file has nothing a viewer could open.
    const bool shown = !fileName.empty() && helpViewer && helpViewer->ShowTopic(DataFolder + fileName, topic);
    if (!shown) {
        ShowMessage("0131", "", kStyleExclamation, 0);
        return 0;
    }
    return -1;
}

void CloseHelpWindows() {
    try {
        const std::string fileName = FindHelpFileName(AmplifierType, AmplifierSubKind, BufferFlag ? 1 : 0);
        if (fileName.empty() || !helpViewer) return;
        helpViewer->CloseAll(DataFolder + fileName);
    } catch (...) {
        // Ending the program or changing the model must go on whatever went wrong here.
    }
}

void ResetHelpTopics() { helpViewer = nullptr; }

}  // namespace twr::app
