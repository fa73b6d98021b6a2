#include "tuning/notch_tables.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::tuning {

NotchChoiceTable NotchDbTable;
NotchChoiceTable NotchATable;

namespace {

// Records of `recordLength` bytes: the code in byte 1, the text in bytes 3 to 2 + textLength.
void LoadTable(const std::string& fileName, int recordLength, int textLength, NotchChoiceTable& table) {
    const int file = vb::FreeFile();
    // Read access: a missing file is an error, not a new empty file in the data folder.
    vb::Open(app::DataFolder + fileName, vb::OpenMode::Random, file, recordLength, vb::OpenAccess::Read);
    try {
        const std::int64_t count = vb::Lof(file) / recordLength;
        // An empty file leaves no row to size the table with.
        if (count <= 0) vb::RaiseVbError(vb::VbErrSubscript);
        table.assign(static_cast<std::size_t>(count), {});
        for (std::int64_t r = 1; r <= count; ++r) {
            const std::string bytes = vb::ReadRecordBytes(file, r);
            auto& row = table[static_cast<std::size_t>(r - 1)];
            row[0] = text::Trim(text::RecordField(bytes, 1, 1));
            row[1] = text::Trim(text::RecordField(bytes, 3, textLength));
        }
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
}

}  // namespace

bool LoadNotchTables() {
    try {
        LoadTable("tunNHDb.dat", 20, 16, NotchDbTable);
        LoadTable("tunNHa.dat", 19, 15, NotchATable);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void ResetNotchTables() {
    NotchDbTable.clear();
    NotchATable.clear();
}

}  // namespace twr::tuning
