/*
 * Loads and saves parameter files, and reads one value out of them: a header record followed by
 * one fixed-length record per parameter. Loading checks length and header, collects the records in
 * a work table and then replaces the program's table, group flags and origin data, after which a
 * known block may set the groups again. Saving goes the other way, from those same globals to a
 * list of finished records that is written in one go. Numbers have a decimal point in the file and
 * the locale's symbol in memory. VB run-time errors end in a message and false.
 */
#include "params/param_file.h"

#include <algorithm>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

// Offsets from 0, used by PrmFileLoad to look at raw header bytes. ParseParamFileHeader has the
// same positions as plain numbers, so they must change together.
constexpr int kSpecialNoOffset = 19;
constexpr int kModelNameOffset = 24;

// Fields by 0-based offset and width, as the file layout gives them.
std::string ParamFileField(const std::string& bytes, int offset, int width) {
    // Record fields count from 1, the offsets in this file from 0.
    return text::RecordField(bytes, offset + 1, width);
}
void SetField(std::string& bytes, int offset, int width, const std::string& value) {
    text::SetRecordField(bytes, offset + 1, width, value);
}

// Formatting starts from this record, so bytes that no field covers are blanks and the last two
// are the line end.
std::string ParamFileBlankRecord() {
    std::string bytes(kParamFileRecordLength, ' ');
    bytes[kParamFileRecordLength - 2] = '\r';
    bytes[kParamFileRecordLength - 1] = '\n';
    return bytes;
}

// Limits the loops to groups that have a column in ParamTable, where column 0 is not used.
int ParamFileGroupCountInTable() { return std::min<int>(app::ParamGroupCount, app::kParamTableGroups - 1); }

// The two-letter prefix of group g's name ("PA" of " PA").
std::string GroupPrefix(int g) {
    // Reads row g - 1, so g must be from 1 to the number of groups; callers test that first.
    return text::Left(text::Replace(app::ParamGroupTable[static_cast<std::size_t>(g - 1)].GroupName, " ", ""), 2);
}

void ParamFileCloseIfOpen(int file) {
    // Zero stands for no file number taken yet, or one already given back, so handlers can call
    // this at any stage.
    if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
}

// A parameter file is its header and at least one parameter, each a whole record: a file cut
// anywhere is damaged and is not read. Gives the number of records.
std::int64_t WholeParamFileRecords(int file) {
    const std::int64_t length = vb::Lof(file);
    // The second test also catches an empty file, whose length of 0 passes the first one, and a
    // file with a header alone.
    if (length % kParamFileRecordLength != 0 || length < 2 * kParamFileRecordLength)
        vb::RaiseVbError(vb::VbErrInvalidFileFormat);
    return length / kParamFileRecordLength;
}

// The header's model fields compared with the selected model, each as text without blanks.
bool HeaderFitsModel(const ParamFileHeader& header) {
    auto same = [](const std::string& field, std::int16_t value) {
        // The comparison is by text, not by number: "5 " fits 5, but "05" does not.
        // FormatParamFileHeader is given plain std::to_string digits, which fit.
        return text::Replace(field, " ", "") == std::to_string(value);
    };
    return same(header.TypeCode, app::AmplifierType) && same(header.SubKindCode, app::AmplifierSubKind) &&
           same(header.BufferCode, app::BufferFlag ? 1 : 0);
}

std::string StripTrailingH(std::string text) {
    // Removes one lower-case mark: "FFh" becomes "FF". Text without it, or empty text, comes back
    // unchanged.
    if (!text.empty() && text.back() == 'h') text.pop_back();
    return text;
}

}  // namespace

// ---- records

std::string FormatParamFileHeader(const ParamFileHeader& h) {
    // One blank separates neighbouring fields, for example offset 2 between the two-character type
    // and the sub-kind at 3. ParseParamFileHeader must keep the same offsets, or saved files no
    // longer load.
    std::string bytes = ParamFileBlankRecord();
    SetField(bytes, 0, 2, h.TypeCode);
    SetField(bytes, 3, 1, h.SubKindCode);
    SetField(bytes, 5, 1, h.BufferCode);
    SetField(bytes, 7, 11, h.GroupFlags);
    SetField(bytes, kSpecialNoOffset, 4, h.SpecialNo);
    SetField(bytes, kModelNameOffset, 24, h.ModelName);
    SetField(bytes, 49, 1, h.RangeCode);
    SetField(bytes, 51, 11, h.ModelCode);
    return bytes;
}

ParamFileHeader ParseParamFileHeader(const std::string& b) {
    return {ParamFileField(b, 0, 2),  ParamFileField(b, 3, 1),   ParamFileField(b, 5, 1),  ParamFileField(b, 7, 11),
            ParamFileField(b, 19, 4), ParamFileField(b, 24, 24), ParamFileField(b, 49, 1), ParamFileField(b, 51, 11)};
}

std::string FormatParamFileRecord(const ParamFileRecord& r) {
    // The fields follow each other without gaps (0 + 6 = 6, 6 + 10 = 16, up to 101 + 21 = 122).
    // The value stands before unit and range, unlike in the definition file.
    std::string bytes = ParamFileBlankRecord();
    SetField(bytes, 0, 6, r.Symbol);
    SetField(bytes, 6, 10, r.Abbrev);
    SetField(bytes, 16, 60, r.Name);
    SetField(bytes, 76, 10, r.Value);
    SetField(bytes, 86, 15, r.Unit);
    SetField(bytes, 101, 21, r.Range);
    return bytes;
}

ParamFileRecord ParseParamFileRecord(const std::string& b) {
    return {ParamFileField(b, 0, 6),   ParamFileField(b, 6, 10),  ParamFileField(b, 16, 60),
            ParamFileField(b, 76, 10), ParamFileField(b, 86, 15), ParamFileField(b, 101, 21)};
}

// ---- load

bool PrmFileLoad(std::int16_t refresh, std::int16_t skipSpecial, ParamFileView* window) {
    // Stays 0 until a number is taken, which tells the error handler whether there is a file to
    // close.
    int file = 0;
    try {
        const int groupCount = ParamFileGroupCountInTable();
        vb::CheckChosenFile(app::SelectedFilePath, kParamFileLargestBytes);
        file = vb::FreeFile();
        vb::Open(app::SelectedFilePath, vb::OpenMode::Random, file, kParamFileRecordLength, vb::OpenAccess::Read);
        // Runs before any record is read, so a damaged file is refused while the program's tables
        // are still untouched.
        const std::int64_t records = WholeParamFileRecords(file);
        const std::string headerBytes = vb::ReadRecordBytes(file, 1);
        // Zero bytes where the special number and the model name begin mean the file carries none.
        const bool hasSpecialNo = headerBytes.size() > kSpecialNoOffset && headerBytes[kSpecialNoOffset] != '\0';
        const bool hasModelTexts = headerBytes.size() > kModelNameOffset && headerBytes[kModelNameOffset] != '\0';
        const ParamFileHeader header = ParseParamFileHeader(headerBytes);
        if (!HeaderFitsModel(header)) {
            vb::Close(file);
            app::ShowMessage("0235", "", app::kStyleExclamation, 0);
            return false;
        }
        const std::string specialText = text::Replace(header.SpecialNo, " ", "");
        // Without a number in the file 0 is compared, so the question below appears whenever
        // SpecialFlag is not 0.
        const std::int32_t special = hasSpecialNo ? vb::CLng(vb::Val(specialText)) : 0;
        // A non-zero skipSpecial suppresses the question. Cancelling leaves the loaded table as it
        // was.
        if (skipSpecial == 0 && special != app::SpecialFlag) {
            if (app::ShowMessage("0348", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) {
                vb::Close(file);
                return false;
            }
        }

        // Every record into a work table; the program's tables change only after the last one.
        app::ParamTableType work{};
        int g = 1;
        int p = 0;
        for (std::int64_t k = 2; k <= records; ++k) {
            const ParamFileRecord r = ParseParamFileRecord(vb::ReadRecordBytes(file, k));
            const std::string prefix = text::Left(r.Symbol, 2);
            // p counts within a run of equal prefixes; a change of prefix starts again at 1 in a
            // later group.
            if (g <= groupCount && prefix == GroupPrefix(g)) {
                ++p;
            } else {
                p = 1;
                ++g;
            }
            // Records after the model's last group are not stored.
            while (g <= groupCount && prefix != GroupPrefix(g)) ++g;
            if (g > groupCount) break;
            // A group holds at most 64 parameters.
            if (p >= app::kParamTableEntries) vb::RaiseVbError(vb::VbErrSubscript);
            app::ParamRecord& entry = work[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)];
            entry.Symbol = r.Symbol;
            entry.Abbrev = r.Abbrev;
            entry.Name = r.Name;
            entry.Value = r.Value;
            entry.Unit = r.Unit;
            entry.Range = r.Range;
            entry.LineEnd = "\r\n";
            // The table holds the locale's decimal symbol; PrmFileSave turns it back.
            app::ToLocaleDecimal(entry.Value);
            app::ToLocaleDecimal(entry.Range);
            app::ToLocaleDecimal(entry.Unit);
        }
        vb::Close(file);
        // Cleared so that an error further down does not close a number that is no longer this
        // function's.
        file = 0;

        // The whole file was read: table, group flags and origin change together.
        for (int i = 1; i <= groupCount; ++i) {
            // Flag i is the i-th character of the field. A blank or missing one has the value 0
            // and closes the group.
            const std::string flag = text::Mid(header.GroupFlags, i, 1);
            GroupEnabled[static_cast<std::size_t>(i)] = vb::CInt(vb::Val(flag));
        }
        TableSpecialNo = (hasSpecialNo && !specialText.empty()) ? static_cast<std::int16_t>(special) : 0;
        // Name and code are taken over only with a filled range code; otherwise both are cleared,
        // so none from an earlier file remain.
        if (hasModelTexts && !text::Trim(header.RangeCode).empty()) {
            TableModelName = header.ModelName;
            TableModelCode = header.ModelCode;
        } else {
            TableModelName.clear();
            TableModelCode.clear();
        }
        for (int q = 1; q < app::kParamTableEntries; ++q) {
            for (int i = 1; i <= groupCount; ++i) {
                app::ParamTable[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)] =
                    std::move(work[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)]);
            }
        }
        app::ParamDataLoaded = true;
        // Needs the new table in place, as parameter 19 of group 1 names the block.
        CurrentBlockValue = text::Replace(app::ParamTable[19][1].Value, " ", "");
        // A known block decides the groups; otherwise the file's flags stay. A file without a PA19
        // value names no block (the unused rows of the block table have empty codes).
        for (int row = 0; row <= 16 && row < app::kParamBlockRows && !CurrentBlockValue.empty(); ++row) {
            if (app::ParamBlockTable[static_cast<std::size_t>(row)].BlockCode == CurrentBlockValue) {
                // Replaces the flags just read from the header with those of the block's row.
                SelectParamBlockGroups();
                break;
            }
        }

        // Done last, so the window's methods find the new table and flags. Tab 0 needs no refresh,
        // and the tab at ParamGroupCount + 2 is the block display: with 11 groups, tab 13.
        if (refresh == 1 && window) {
            const int tab = window->SelectedTab();
            if (tab >= 2) {
                if (tab == app::ParamGroupCount + 2) {
                    window->BlkDsp();
                } else {
                    window->DispDataSet();
                }
            } else if (tab == 1) {
                window->BaseDsp(-1);
                window->BasePDataSet();
                window->BaseFirstSet();
            }
        }
        if (app::HostStartMode == 1) app::ParamsEdited = true;
        return true;
    } catch (const vb::VbError& e) {
        ParamFileCloseIfOpen(file);
        app::ReportRunTimeError(e);
        return false;
    }
}

// ---- save

bool PrmFileSave() {
    try {
        // Parameter 3 of group 1 serves as the sign of a filled table.
        if (text::Trim(app::ParamTable[3][1].Value).empty()) {
            // Nothing to save: the table holds no values.
            app::ShowMessage("0013", "", app::kStyleExclamation, 0);
            return false;
        }
        // Counted in bytes, not characters, because the header fields are 24 and 11 bytes wide and
        // a character may take more than one byte.
        if (text::ByteLength(TableModelName) > 24 || text::ByteLength(TableModelCode) > 11) {
            vb::RaiseVbError(vb::VbErrInvalidCall);
        }
        const int groupCount = ParamFileGroupCountInTable();
        ParamFileHeader header;
        header.TypeCode = std::to_string(app::AmplifierType);
        header.SubKindCode = std::to_string(app::AmplifierSubKind);
        header.BufferCode = app::BufferFlag ? "1" : "0";
        for (int i = 1; i <= groupCount; ++i)
            header.GroupFlags += std::to_string(GroupEnabled[static_cast<std::size_t>(i)]);
        // A TableSpecialNo of -1 stands for the program's current SpecialFlag. The format fills
        // the four-character field: 7 is written as "0007" and loads as 7 again.
        header.SpecialNo = vb::Format(TableSpecialNo == -1 ? app::SpecialFlag : TableSpecialNo, "0000");
        header.ModelName = TableModelName;
        header.RangeCode = app::RangeFlag ? "1" : "0";
        header.ModelCode = TableModelCode;

        // All records are finished in memory before the file is written, so an error while
        // building them comes before any change on disk.
        std::vector<std::string> records{FormatParamFileHeader(header)};
        for (int g = 1; g <= groupCount; ++g) {
            for (int p = 1; p < app::kParamTableEntries; ++p) {
                const app::ParamRecord& entry =
                    app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)];
                // The first blank symbol ends the group, so entries must be filled without gaps; a
                // blanked group adds no records.
                if (text::Trim(entry.Symbol).empty()) break;
                // A copy, so that the change to decimal points does not reach the table in memory.
                ParamFileRecord r{entry.Symbol, entry.Abbrev, entry.Name, entry.Value, entry.Unit, entry.Range};
                app::ToPointDecimal(r.Value);
                app::ToPointDecimal(r.Range);
                app::ToPointDecimal(r.Unit);
                records.push_back(FormatParamFileRecord(r));
            }
        }
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Random, kParamFileRecordLength, [&](int file) {
            // Record numbers start at 1, which puts the header first and the parameters from 2 on,
            // where PrmFileLoad begins.
            std::int64_t k = 1;
            for (const std::string& bytes : records) vb::Put(file, k++, bytes);
        });
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

// ---- one value

bool PrmValueRead(const std::string& path, const std::string& group, const std::string& number, std::string& minimum,
                  std::string& maximum, std::string& value) {
    int file = 0;
    try {
        const app::ParamGroupRecord* found = FindParamGroup(group);
        // An unknown group returns without a message and before the file is touched.
        if (!found) return false;
        vb::CheckChosenFile(path, kParamFileLargestBytes);
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, file, kParamFileRecordLength, vb::OpenAccess::Read);
        // Called for its check alone; the count is not needed here.
        WholeParamFileRecords(file);
        if (!HeaderFitsModel(ParseParamFileHeader(vb::ReadRecordBytes(file, 1)))) {
            vb::Close(file);
            app::ShowMessage("0235", "", app::kStyleExclamation, 0);
            return false;
        }
        // The definition record number would be DefStart + number - 1, and the header moves it on
        // by one: DefStart 65 and number 3 give record 68. Anything below 2 would be the header or
        // lie before the file.
        const std::int64_t position = vb::CLng(vb::Val(found->DefStart)) + vb::CLng(std::string_view(number));
        if (position < 2) vb::RaiseVbError(vb::VbErrBadRecordNumber);
        // A record beyond the end raises "input past end of file".
        const ParamFileRecord r = ParseParamFileRecord(vb::ReadRecordBytes(file, position));
        vb::Close(file);
        file = 0;
        std::string v = text::Trim(r.Value);
        std::string range = text::Trim(r.Range);
        // Converted before the split, so minimum and maximum carry the locale's symbol too.
        app::ToLocaleDecimal(v);
        app::ToLocaleDecimal(range);
        const app::RangeParts parts = app::SplitRangeText(range, '/');
        // The three outputs are set only here, after all reading has succeeded. Unlike
        // ReadParameterDefinition, the number base is not reported.
        minimum = text::Trim(parts.min);
        maximum = StripTrailingH(text::Trim(parts.max));
        value = StripTrailingH(v);
        return true;
    } catch (const vb::VbError& e) {
        ParamFileCloseIfOpen(file);
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::params
