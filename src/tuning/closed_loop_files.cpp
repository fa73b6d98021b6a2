/*
 * Reads fixed-length records from the data folder and cuts them into fields by columns counted
 * from 1. An amplifier type selects a record of an index file, the name found there is the list
 * file to open, and its records become parameters or monitor items in file order. A monitor item
 * whose number field is not plain digits has number 0 until ResolveClosedLoopItems looks it up.
 * Errors while reading travel to the caller after the file is closed.
 */
#include "tuning/closed_loop_files.h"

#include <cctype>

#include "app/app_state.h"
#include "app/setting_entries.h"
#include "app/value_text.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::tuning {

namespace {

// Opens a data-folder file for reading as fixed records and hands each record's bytes to `row`
// in order; the file is closed also when a record fails.
template <typename Row>
void ReadRecords(const std::string& fileName, int recordLength, Row&& row) {
    const int file = vb::FreeFile();
    // Read access: a missing file is an error, not a new empty file in the data folder.
    vb::Open(app::DataFolder + fileName, vb::OpenMode::Random, file, recordLength, vb::OpenAccess::Read);
    // Open stays outside the try, since a failed open leaves nothing to close.
    try {
        // Whole records only: 100 bytes at length 32 give 3, and the last 4 bytes are not read.
        const std::int64_t count = vb::Lof(file) / recordLength;
        for (std::int64_t r = 1; r <= count; ++r) row(vb::ReadRecordBytes(file, r));
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
}

std::string Field(const std::string& bytes, int start, int width) {
    return text::Trim(text::RecordField(bytes, start, width));
}
// Keeps leading blanks, which Field drops.
std::string RightTrimmed(const std::string& bytes, int start, int width) {
    return text::RTrim(text::RecordField(bytes, start, width));
}

// The decimal value of a text of digits only, else 0.
std::int32_t DecimalOf(const std::string& t) {
    // Nine digits at most, so the value (up to 999999999) fits 32 bits and stol cannot throw.
    if (t.empty() || t.size() > 9) return 0;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return static_cast<std::int32_t>(std::stol(t));
}

std::vector<ClosedLoopChoice> ReadChoices(const char* fileName, int recordLength, int nameWidth) {
    std::vector<ClosedLoopChoice> list;
    ReadRecords(fileName, recordLength, [&](const std::string& bytes) {
        list.push_back({Field(bytes, 1, 4), Field(bytes, 5, nameWidth)});
    });
    return list;
}

}  // namespace

std::string ClosedLoopGroupText(const std::string& groupField) {
    const std::string g = text::Trim(groupField);
    // Only a single digit is converted: "f" gives "15", while "1F" is returned as it is.
    if (g.size() == 1 && std::isxdigit(static_cast<unsigned char>(g[0])))
        return std::to_string(std::stoi(g, nullptr, 16));
    return g;
}

ClosedLoopIndexRecord ReadClosedLoopIndex(const std::string& indexFile, std::int16_t amplifierType) {
    const int file = vb::FreeFile();
    vb::Open(app::DataFolder + indexFile, vb::OpenMode::Random, file, kClosedLoopIndexRecordLength,
             vb::OpenAccess::Read);
    ClosedLoopIndexRecord record;
    try {
        // A record beyond the index's end is an input past the end, not a blank name.
        if (amplifierType < 1 || amplifierType > vb::RecordCount(file)) vb::RaiseVbError(vb::VbErrInputPastEnd);
        std::string name = text::RTrim(text::RecordField(vb::ReadRecordBytes(file, amplifierType), 1, 20));
        // A name field that begins with a space is cut to nothing and ends in the error below.
        app::CutAtSpace(name);
        // An index without a name for the type names no file (opening the folder itself).
        if (name.empty()) vb::RaiseVbError(vb::VbErrFileNotFound);
        record.listFile = name;
    } catch (...) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    return record;
}

std::vector<ClosedLoopParamRecord> ReadClosedLoopParamList(const std::string& listFile) {
    std::vector<ClosedLoopParamRecord> list;
    ReadRecords(listFile, kClosedLoopParamRecordLength, [&](const std::string& b) {
        ClosedLoopParamRecord r;
        r.firstText = RightTrimmed(b, 1, 7);
        r.number = Field(b, 8, 3);
        r.secondText = RightTrimmed(b, 11, 6);
        // The flag and the group are kept untrimmed, so a blank column stays a single space;
        // ClosedLoopGroupText does its own trimming.
        r.writeFlag = text::RecordField(b, 18, 1);
        r.group = text::RecordField(b, 20, 1);
        r.controlName = RightTrimmed(b, 22, 7);
        r.controlIndex = RightTrimmed(b, 29, 2);
        list.push_back(std::move(r));
    });
    return list;
}

std::vector<ClosedLoopMonitorRecord> ReadClosedLoopMonitorList(const std::string& listFile) {
    std::vector<ClosedLoopMonitorRecord> list;
    ReadRecords(listFile, kClosedLoopMonitorRecordLength, [&](const std::string& b) {
        ClosedLoopMonitorRecord r;  // every kept field starts blank
        r.firstText = Field(b, 1, 3);
        r.name = Field(b, 4, 50);
        r.unit = Field(b, 54, 16);
        r.secondText = Field(b, 70, 2);
        r.thirdText = Field(b, 73, 2);
        r.clearLock = Field(b, 76, 1);
        r.fourthText = Field(b, 78, 2);
        r.itemField = Field(b, 81, 2);
        // "12" gives 12; a name gives 0 and keeps its text in itemField for the lookup.
        r.itemNumber = DecimalOf(r.itemField);
        list.push_back(std::move(r));
    });
    return list;
}

std::vector<ClosedLoopParamRecord> ReadClosedLoopParams(const std::string& indexFile, std::int16_t amplifierType) {
    // The index is closed again before the list is opened, and an error from either reaches the
    // caller.
    return ReadClosedLoopParamList(ReadClosedLoopIndex(indexFile, amplifierType).listFile);
}

std::vector<ClosedLoopMonitorRecord> ReadClosedLoopMonitors(const std::string& indexFile, std::int16_t amplifierType) {
    return ReadClosedLoopMonitorList(ReadClosedLoopIndex(indexFile, amplifierType).listFile);
}

std::vector<ClosedLoopChoice> ReadFctPulseChoices() { return ReadChoices(kFctPulseFile, kFctPulseRecordLength, 12); }
std::vector<ClosedLoopChoice> ReadFctAlarmChoices() { return ReadChoices(kFctAlarmFile, kFctAlarmRecordLength, 26); }

bool ResolveClosedLoopItems(std::vector<ClosedLoopMonitorRecord>& items, const std::vector<int>& which) {
    for (int i : which) {
        // Indexes outside the list are skipped without failing the call.
        if (i < 0 || static_cast<std::size_t>(i) >= items.size()) continue;
        ClosedLoopMonitorRecord& item = items[static_cast<std::size_t>(i)];
        // The lookup gets a copy, so itemField stays as read and can be resolved again.
        std::string name = text::Trim(item.itemField);
        std::int32_t number = 0;
        // Items resolved before a failing one keep their new numbers; later ones are not tried.
        if (app::ReadSpecialSetting(name, number) == 0) return false;
        item.itemNumber = number;
    }
    return true;
}

}  // namespace twr::tuning
