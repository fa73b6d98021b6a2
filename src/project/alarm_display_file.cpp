#include "project/alarm_display_file.h"

#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "platform/forms/line_printer.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::project {

bool AlarmDisplayLoaded = false;

namespace {

// A file of this size is no alarm-display file (twenty records take 1,100 bytes); the reader
// refuses it before reading.
constexpr std::int64_t kAmoLargestBytes = 1 << 20;

// The last row with a name, from row 19 down; -1 when none has one.
int LastNamedRow(const AlarmDisplayView& view) {
    for (int row = kAlarmDisplayRows - 1; row >= 0; --row)
        if (!view.RowText(row, 0).empty()) return row;
    return -1;
}

std::string Replaced(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

}  // namespace

void AmoFileLoad(AlarmDisplayView& view) {
    for (int row = 0; row < kAlarmDisplayRows; ++row)
        for (int column = 0; column < 3; ++column) view.SetRowText(row, column, "");
    int file = 0;
    try {
        vb::CheckChosenFile(app::SelectedFilePath, kAmoLargestBytes);
        file = vb::FreeFile();
        vb::Open(app::SelectedFilePath, vb::OpenMode::Random, file, kAmoRecordLength, vb::OpenAccess::Read);
        const std::int64_t length = vb::Lof(file);
        for (std::int64_t k = 1; (k - 1) * kAmoRecordLength < length; ++k) {
            // A record beyond the twentieth has no row.
            if (k > kAlarmDisplayRows) vb::RaiseVbError(vb::VbErrSubscript);
            const std::string record = vb::ReadRecordBytes(file, k);
            std::string value = text::RTrim(text::RecordField(record, 39, 9));
            app::ToLocaleDecimal(value);
            const int row = static_cast<int>(k - 1);
            view.SetRowText(row, 0, text::RTrim(text::RecordField(record, 4, 35)));
            view.SetRowText(row, 1, value);
            view.SetRowText(row, 2, text::RTrim(text::RecordField(record, 48, 6)));
        }
        vb::Close(file);
        AlarmDisplayLoaded = true;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
    }
}

bool AmoFileSave(AlarmDisplayView& view) {
    if (view.RowText(0, 0).empty()) {
        app::ShowMessage("0009", "", app::kStyleExclamation, 0);
        view.SetFileLabel(1, "");
        return false;
    }
    const int last = LastNamedRow(view);
    try {
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Random, kAmoRecordLength, [&](int file) {
            for (int row = 0; row <= last; ++row) {
                const std::string record = text::PadBytes(std::to_string(row + 1), 3) +
                                           text::PadBytes(view.RowText(row, 0), 35) +
                                           text::PadBytes(Replaced(view.RowText(row, 1), ',', '.'), 9) +
                                           text::PadBytes(view.RowText(row, 2), 6) + "\r\n";
                vb::WriteRecord(file, row + 1, record);
            }
        });
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

void AmoPrint(const AlarmDisplayView& view) {
    app::ShellSetBusyPointer(true);
    struct Pointer {
        ~Pointer() { app::ShellSetBusyPointer(false); }
    } pointer;
    std::vector<std::string> texts(13);
    app::LoadFormTexts(texts, "1107");
    std::unique_ptr<forms::LinePrinter> printer = forms::MakeLinePrinter();
    printer->SetFontSize(12);
    printer->SetFontName(app::UiFontName);
    printer->Print(view.FileLabel(0) + " " + view.FileLabel(1), true);
    printer->Print(texts[1] + texts[2] + std::string(27, ' ') + texts[3] + std::string(5, ' ') + texts[4], true);
    printer->Print(std::string(app::LanguageCode == "JP" ? 96 : 145, '-'), true);
    const int last = std::max(LastNamedRow(view), 0);
    for (int row = 0; row <= last; ++row) {
        printer->SetCurrentX(250);
        printer->Print(text::PadBytes(std::to_string(row + 1), 3), false);
        printer->SetCurrentX(700);
        printer->Print(text::PadBytes(view.RowText(row, 0), 35), false);
        printer->SetCurrentX(5250);
        printer->Print(text::PadBytes(view.RowText(row, 1), 9), false);
        printer->SetCurrentX(6750);
        printer->Print(text::PadBytes(view.RowText(row, 2), 6), true);
    }
    printer->EndDoc();
}

void ResetAlarmDisplayState() { AlarmDisplayLoaded = false; }

}  // namespace twr::project
