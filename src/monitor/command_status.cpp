/*
 * Finds and parses the bit layout for an amplifier type and collects the status commands that go
 * with the grid. ReadCurrentStatusLayout chains the steps: the index file gives a file name, and
 * that file gives the cells. The parser is a small state machine in which a "#" record opens a
 * group and the "$" records after it fill that group's rows from the top. Content that breaks the
 * format raises a VbError, so no partly filled layout is returned.
 */
#include "monitor/command_status.h"

#include "app/app_state.h"
#include "app/command_table.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::monitor {

namespace {

constexpr int kIndexRecordLength = 32;
constexpr int kLayoutRecordLength = 24;
constexpr std::size_t kMostStatusCommands = 51;
constexpr std::size_t kLeastStatusCommands = 10;

// The records of a file of fixed records, read whole.
std::vector<std::string> ReadRecords(const std::string& path, int length) {
    // The file is read whole and closed before any record is parsed, so a format error raised by a
    // caller cannot leave it open.
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, file, length, vb::OpenAccess::Read);
        const std::int64_t count = vb::RecordCount(file);
        std::vector<std::string> records;
        for (std::int64_t i = 1; i <= count; ++i) records.push_back(vb::ReadRecordBytes(file, i));
        vb::Close(file);
        return records;
    } catch (...) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        throw;
    }
}

[[noreturn]] void Malformed(const std::string& path, const std::string& what) {
    throw vb::VbError(vb::VbErrInvalidFileFormat, path + ": " + what);
}

}  // namespace

std::string FindStatusLayoutName(const std::string& indexPath, int type, int subKind) {
    std::string name;
    bool found = false;
    for (const std::string& r : ReadRecords(indexPath, kIndexRecordLength)) {
        // Both fields are compared as text: "5" with blanks around it matches type 5, but "05"
        // does not.
        if (text::Trim(text::RecordField(r, 1, 2)) != std::to_string(type) ||
            text::RecordField(r, 4, 1) != std::to_string(subKind))
            continue;
        name = text::Trim(text::RecordField(r, 8, 23));
        // Kept apart from the name so that a matching record with a blank name is reported as a
        // bad file name, not as a missing layout. The scan goes on, since a later match replaces
        // an earlier one.
        found = true;
    }
    if (!found) Malformed(indexPath, "no bit layout for type " + std::to_string(type) + " " + std::to_string(subKind));
    // The table lies in the data folder: a name that would reach elsewhere is not one.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
        Malformed(indexPath, "\"" + name + "\" is not a file name");
    return name;
}

StatusBitLayout ReadStatusBitLayout(const std::string& path) {
    StatusBitLayout layout;
    int half = -1, column = 0, row = 0;
    bool inGroup = false;
    for (const std::string& r : ReadRecords(path, kLayoutRecordLength)) {
        const std::string key = text::RecordField(r, 1, 6);
        const std::string body = text::RecordField(r, 7, 16);
        if (key.rfind('#', 0) == 0) {
            // Groups of neither half count towards the eight too, because their titles are also
            // kept.
            if (layout.titles.size() == kStatusGroups) Malformed(path, "more than eight groups");
            const std::string trimmed = text::Trim(key);
            // The column is what follows the "#" and one more character: "#X3" gives "3" and so
            // column index 2, while "#X12" gives "12" and is refused.
            const std::string number = trimmed.size() > 2 ? trimmed.substr(2) : std::string();
            if (number.size() != 1 || number[0] < '1' || number[0] > '4') Malformed(path, "column " + number);
            column = number[0] - '1';
            const std::string title = text::Trim(body);
            layout.titles.push_back(title);
            half = title.rfind('X', 0) == 0 ? 0 : title.rfind('R', 0) == 0 ? 1 : -1;
            row = 0;
            inGroup = true;
        } else if (key.rfind('$', 0) == 0) {
            // A half of -1 is both the starting value and the mark of a group that is not shown,
            // so this flag is needed to tell the two apart.
            if (!inGroup) Malformed(path, "a bit entry before the first group");
            if (half < 0) continue;  // a group of neither half shows nothing
            if (row >= kStatusRows) Malformed(path, "more than sixteen entries in a group");
            std::string shown;
            for (char c : key)
                if (c != '$') shown += c;
            // The key and the name go in untrimmed; only the "$" signs are dropped.
            layout.halves[static_cast<std::size_t>(half)][static_cast<std::size_t>(column)]
                         [static_cast<std::size_t>(row)] = {shown, body};
            // Moves on only for a stored entry, so records that begin with neither "#" nor "$"
            // leave no gap in the rows.
            ++row;
        }
    }
    return layout;
}

StatusBitLayout ReadCurrentStatusLayout() {
    const std::string name =
        FindStatusLayoutName(app::DataFolder + "CmdStt.idx", app::AmplifierType, app::AmplifierSubKind);
    // The folder and the name are joined without a separator, so DataFolder must end with its own.
    return ReadStatusBitLayout(app::DataFolder + name);
}

std::vector<std::string> ReadStatusCommands() {
    std::vector<std::string> entries(kMostStatusCommands);
    app::ReadCommandBlock(app::CommandTablePath(), "D501", entries);
    // Counting stops at the first empty slot: with slot 8 empty the count is 8, which is too few,
    // whatever follows it.
    std::size_t count = 0;
    while (count < entries.size() && !entries[count].empty()) ++count;
    if (count < kLeastStatusCommands)
        throw vb::VbError(vb::VbErrInvalidFileFormat,
                          "the status commands need ten entries of block D5, the table has " + std::to_string(count));
    // Drops the unused slots, so the size of the result is the number of commands.
    entries.resize(count);
    return entries;
}

}  // namespace twr::monitor
