/*
 * Reads fixed-length record files from the data folder into choice tables of code and text, and
 * turns a notch shape text into the depth text to show. LoadNotchTables must run before
 * NotchDepthText can find anything, because the lookup searches the shared NotchDbTable that it
 * fills. LoadFilterChoiceTable instead fills a table its caller owns and also checks the codes.
 * Read errors travel as VbError; only LoadNotchTables reports them itself and returns false.
 */
#include "tuning/notch_tables.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "tuning/switching_texts.h"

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
        // The integer division ignores an incomplete last record: 45 bytes at length 20 give 2
        // rows.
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
        // The file number is released before the error goes on, so a failed read does not leave it
        // open.
        vb::Close(file);
        throw;
    }
    vb::Close(file);
}

// The code's value when it is the text of a number of exactly `width` digits in `base`, else -1.
int CodeValue(const std::string& code, std::size_t width, int base) {
    if (code.size() != width) return -1;
    int value = 0;
    for (char c : code) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        // Letters pass the digit step even in base 10 and are refused here. "1F" in base 16 gives
        // 1 * 16 + 15 = 31.
        if (digit < 0 || digit >= base) return -1;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

std::string FilterChoiceFileName(FilterChoiceKind kind, std::int16_t amplifierType) {
    if (kind == FilterChoiceKind::Depth) return "tunNHFdB.dat";
    return amplifierType == 25 ? "tunNHFf_KD.dat" : "tunNHFf.dat";
}

void LoadFilterChoiceTable(FilterChoiceKind kind, std::int16_t amplifierType, FilterChoiceTable& table) {
    const bool depth = kind == FilterChoiceKind::Depth;
    const int recordLength = depth ? 20 : 21;
    const int file = vb::FreeFile();
    vb::Open(app::DataFolder + FilterChoiceFileName(kind, amplifierType), vb::OpenMode::Random, file, recordLength,
             vb::OpenAccess::Read);
    // Rows collect in a local table, so a failure at any record leaves the caller's table as it
    // was.
    FilterChoiceTable read;
    try {
        const std::int64_t count = vb::Lof(file) / recordLength;
        if (count <= 0) vb::RaiseVbError(vb::VbErrSubscript);
        for (std::int64_t r = 1; r <= count; ++r) {
            const std::string bytes = vb::ReadRecordBytes(file, r);
            std::array<std::string, 3> row;
            row[0] = text::Trim(text::RecordField(bytes, 1, depth ? 1 : 2));
            row[1] = text::Trim(text::RecordField(bytes, depth ? 3 : 4, depth ? 16 : 10));
            if (!depth) row[2] = text::Trim(text::RecordField(bytes, 16, 4));
            // Row index and code must agree: record 32 of the two-digit kind must carry "1F" (31).
            // A malformed code gives -1, which no record matches, so gaps, duplicates and bad
            // codes all raise the error.
            if (CodeValue(row[0], depth ? 1 : 2, depth ? 10 : 16) != r - 1)
                vb::RaiseVbError(vb::VbErrInvalidFileFormat);
            read.push_back(std::move(row));
        }
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    table = std::move(read);
}

std::string NotchDepthText(const std::string& shapeText, std::int16_t amplifierType, const std::string& unit) {
    const std::string code = NotchShapeCode(text::Trim(shapeText), NotchShapePart::Depth, amplifierType);
    if (code.empty()) return "";
    // Searched by code, since LoadTable does not check that codes follow the row order.
    for (const auto& row : NotchDbTable) {
        if (row[0] != code) continue;
        std::string shown = text::Trim(row[1]);
        const std::string u = text::Trim(unit);
        // Cuts a trailing unit, case-sensitively: "20 dB" with "dB" becomes "20". A text that is
        // only the unit stays whole.
        if (!u.empty() && shown.size() > u.size() && shown.compare(shown.size() - u.size(), u.size(), u) == 0)
            shown = text::Trim(shown.substr(0, shown.size() - u.size()));
        return shown;
    }
    return "";
}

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

// Until the next load, NotchDepthText returns an empty text.
void ResetNotchTables() {
    NotchDbTable.clear();
    NotchATable.clear();
}

}  // namespace twr::tuning
