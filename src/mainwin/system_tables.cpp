#include "mainwin/system_tables.h"

#include <cmath>
#include <filesystem>

#include "app/app_state.h"
#include "app/variant_sets.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_record.h"
#include "platform/text/line_file.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::mainwin {

namespace {

std::string PathOf(const std::string& name) { return app::DataFolder + name; }

// Every complete record of a record file; a short last record is not handled.
std::vector<std::string> Records(const std::string& name, std::size_t length) {
    const std::string bytes = text::ReadFileBytes(PathOf(name));
    std::vector<std::string> records;
    for (std::size_t at = 0; at + length <= bytes.size(); at += length) records.push_back(bytes.substr(at, length));
    return records;
}

// Leading-number value of a field (blanks skipped, no digits give 0).
std::int16_t SystemTablesNumber(const std::string& field) {
    return static_cast<std::int16_t>(std::trunc(vb::Val(field)));
}

// Lines of a line file whose reader sizes its table from the file length: the row count is the
// length over the line length, to the nearest whole number; more lines than that do not fit.
std::vector<std::string> SizedLines(const std::string& name, double lineLength) {
    const std::string path = PathOf(name);
    const std::string bytes = text::ReadFileBytes(path);
    const auto rows = static_cast<std::size_t>(std::nearbyint(static_cast<double>(bytes.size()) / lineLength));
    std::vector<std::string> lines = text::SplitLines(text::FromCodePage(bytes));
    if (lines.empty()) throw vb::VbError(vb::VbErrInputPastEnd);
    if (lines.size() > rows) throw vb::VbError(vb::VbErrSubscript);
    return lines;
}

}  // namespace

std::vector<KindRow> ReadKindRows() {
    std::vector<KindRow> rows;
    for (const std::string& r : Records("kindsdsp.dat", 55)) {
        rows.push_back({SystemTablesNumber(text::RTrim(text::RecordField(r, 1, 2))),
                        SystemTablesNumber(text::RTrim(text::RecordField(r, 4, 1))),
                        text::RTrim(text::RecordField(r, 6, 48))});
    }
    if (rows.empty()) throw vb::VbError(vb::VbErrInputPastEnd);
    return rows;
}

std::vector<SpecialKindRow> ReadSpecialKindRows() {
    if (!text::FileExists(PathOf(app::kSpecialCatalogueFile))) return {};
    if (!app::LoadSpecialKindsTable()) throw vb::VbError(vb::VbErrInputPastEnd);
    std::vector<SpecialKindRow> rows;
    for (const app::SpecialKindRecord& r : app::SpecialKindsTable) {
        rows.push_back({SystemTablesNumber(r.typeText), SystemTablesNumber(r.subKindText), r.modelName,
                        SystemTablesNumber(r.setNumberText), r.modelCode, r.folder});
    }
    return rows;
}

std::vector<ClassRow> ReadClassRows() {
    if (!std::filesystem::exists(PathOf("clsdisp.dat"))) return {};
    std::vector<ClassRow> rows;
    for (const std::string& r : Records("clsdisp.dat", 31)) {
        rows.push_back({SystemTablesNumber(text::RecordField(r, 1, 2)), SystemTablesNumber(text::RecordField(r, 4, 1)),
                        SystemTablesNumber(text::RecordField(r, 6, 1)), text::RTrim(text::RecordField(r, 8, 22))});
    }
    return rows;
}

std::vector<std::string> ReadStationLabels() {
    std::vector<std::string> rows;
    for (const std::string& r : Records("stadisp.dat", 4)) rows.push_back(text::RecordField(r, 1, 2));
    if (rows.empty()) throw vb::VbError(vb::VbErrInputPastEnd);
    return rows;
}

std::vector<std::string> ReadPortRows() {
    std::vector<std::string> rows;
    for (const std::string& line : SizedLines("portdsp.dat", 6)) {
        const std::string port = text::Left(line, 4);
        rows.push_back(port + text::Space(4 - text::Len(port)));
    }
    return rows;
}

std::vector<ComRow> ReadComRows() {
    std::vector<ComRow> rows;
    for (const std::string& line : SizedLines("comdisp.dat", 26)) {
        const int blank = text::InStr(line, " ");
        if (blank == 0) throw vb::VbError(vb::VbErrInvalidCall);
        rows.push_back({text::Trim(text::Left(line, blank - 1)), text::Trim(text::Mid(line, blank))});
    }
    return rows;
}

std::vector<std::string> ReadAxisSelection() { return text::ReadAllLines(PathOf("AxisSelection.DAT")); }

}  // namespace twr::mainwin
