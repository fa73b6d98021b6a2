#include "project/device_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "project/hooks.h"

namespace twr::project {

bool DevFileDsp = false;
std::string PreviousDeviceFileLabel;

static_assert(kDeviceRecordLength == params::kParamFileRecordLength, "a device file holds parameter-file records");

namespace {

using app::ParamRecord;
using text::RecordField;
using text::Trim;

const char* const kLineEnd = "\r\n";

// ---- the parameter-file record: number 6, code 10, name 60, value 10, unit 15, range 21, CR LF ----

ParamRecord FromFileRecord(const std::string& bytes) {
    const params::ParamFileRecord f = params::ParseParamFileRecord(bytes);
    ParamRecord r;
    r.Symbol = Trim(f.Symbol);
    r.Abbrev = Trim(f.Abbrev);
    r.Name = Trim(f.Name);
    r.Value = Trim(f.Value);
    r.Unit = Trim(f.Unit);
    r.Range = Trim(f.Range);
    // The file holds "." as the decimal point; the table the user's symbol.
    app::ToLocaleDecimal(r.Value);
    app::ToLocaleDecimal(r.Unit);
    app::ToLocaleDecimal(r.Range);
    r.LineEnd = kLineEnd;
    return r;
}

std::string ToFileRecord(const ParamRecord& r) {
    params::ParamFileRecord f{r.Symbol, r.Abbrev, r.Name, r.Value, r.Unit, r.Range};
    app::ToPointDecimal(f.Value);
    app::ToPointDecimal(f.Unit);
    app::ToPointDecimal(f.Range);
    return params::FormatParamFileRecord(f);  // ends in CR LF
}

// ---- the table's areas ----

// Number of row `row` (1 to 10) of the device-parameter ranges; 0 when the row is not there.
int Row(std::size_t row) {
    if (row >= app::DeviceParamNumbers.size()) return 0;
    return static_cast<int>(vb::Val(Trim(app::DeviceParamNumbers[row])));
}
// Entries of the area of rows lower..upper; none when the upper row is 0.
int AreaSize(std::size_t lower, std::size_t upper) {
    if (Row(upper) == 0) return 0;
    return std::max(0, Row(upper) - Row(lower) + 1);
}
bool UnitInUse() { return app::ExtUnitType != 0 && app::SpecialFlag == 0; }

enum class AreaKind { Fixed, Inputs, Outputs, UnitInputs, UnitOutputs };
struct Area {
    AreaKind kind;
    int size;
};
// The areas in table order: the fixed block, the inputs, the outputs and, while the extension
// unit is in use, its inputs and outputs.
std::vector<Area> Areas() {
    std::vector<Area> areas = {
        {AreaKind::Fixed, AreaSize(5, 6)}, {AreaKind::Inputs, AreaSize(1, 2)}, {AreaKind::Outputs, AreaSize(3, 4)}};
    if (UnitInUse()) {
        areas.push_back({AreaKind::UnitInputs, AreaSize(7, 8)});
        areas.push_back({AreaKind::UnitOutputs, AreaSize(9, 10)});
    }
    return areas;
}
bool IsUnitArea(AreaKind kind) { return kind == AreaKind::UnitInputs || kind == AreaKind::UnitOutputs; }

std::string At(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::string();
}

// Group and parameter number of entry k of an area (a unit parameter serves two list rows).
std::pair<std::string, std::string> AreaParameter(AreaKind kind, int k) {
    const std::size_t row = static_cast<std::size_t>(k);
    switch (kind) {
    case AreaKind::Fixed: return {At(app::DeviceParamGroups, 5), std::to_string(Row(5) + k)};
    case AreaKind::Inputs: return {At(app::DiParamGroup, row), At(app::DiParamNo, row)};
    case AreaKind::Outputs: return {At(app::DoParamGroup, row), At(app::DoParamNo, row)};
    case AreaKind::UnitInputs: return {At(app::UnitDiParamGroup, 2 * row), At(app::UnitDiParamNo, 2 * row)};
    case AreaKind::UnitOutputs: return {At(app::UnitDoParamGroup, 2 * row), At(app::UnitDoParamNo, 2 * row)};
    }
    return {};
}

// A table entry from the parameter's definition, with its initial value. False after a message:
// a list row without a parameter, or a group the model does not have, is reported as "0039" with
// error 9, as the lookup reports its own run-time errors.
bool DefinitionEntry(const std::pair<std::string, std::string>& parameter, ParamRecord& entry) {
    const auto& [group, number] = parameter;
    if (Trim(number).empty() || !params::FindParamGroup(group)) {
        app::ReportRunTimeError(vb::VbError(vb::VbErrSubscript));
        return false;
    }
    ParamRecord r;
    if (params::LookupParameterDefinition(group, Trim(number), r.Symbol, r.Abbrev, r.Name, r.Unit, r.Range, r.Value) !=
        -1) {
        return false;
    }
    r.LineEnd = kLineEnd;
    entry = std::move(r);
    return true;
}

// ---- reading ----

// The records of the device file named by SelectedFilePath, in the table's order: the inputs and
// outputs are found by their parameter numbers, the header, the fixed block and the unit records
// stay where they are. False after "0252" (an empty file or another model's) or "0039".
bool ReadDeviceFile(std::vector<std::string>& ordered, std::int64_t& fileCount) {
    std::vector<std::string> read;
    fileCount = 0;
    try {
        // Its records are parameters of the model: never more than a parameter file holds.
        vb::CheckChosenFile(app::SelectedFilePath, params::kParamFileLargestBytes);
        const int f = vb::FreeFile();
        vb::Open(app::SelectedFilePath, vb::OpenMode::Random, f, kDeviceRecordLength, vb::OpenAccess::Read);
        try {
            // A file cut inside a record is damaged, not a shorter table.
            if (vb::Lof(f) % kDeviceRecordLength != 0) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
            fileCount = vb::RecordCount(f);
            for (std::int64_t r = 1; r <= fileCount; ++r) read.push_back(vb::ReadRecordBytes(f, r));
        } catch (...) {
            vb::Close(f);
            throw;
        }
        vb::Close(f);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
    // A file without even a header is refused before any record is taken.
    if (fileCount == 0 || Trim(RecordField(read[0], 1, 6)) != std::to_string(app::AmplifierType) ||
        Trim(RecordField(read[0], 7, 10)) != std::to_string(app::AmplifierSubKind)) {
        app::ShowMessage("0252", "", app::kStyleExclamation, 0);
        return false;
    }

    ordered = read;
    const std::int64_t g = AreaSize(5, 6) + 1;  // first position after the header and the fixed block
    // The amplifier's input rows: one per assignable input pin (the pins of a fixed function have
    // none), counted from the pin map whether or not a device window was ever shown.
    const std::int64_t m = std::max<std::int64_t>(
        0, static_cast<std::int64_t>(app::DioParamTable.size()) - app::CountFixedPins(app::DiPinMap));
    // The first record from `from` on whose number has the parameter number at characters 3-4.
    auto find = [&](std::int64_t from, const std::string& number) -> std::int64_t {
        if (number.empty()) return -1;
        for (std::int64_t p = std::max<std::int64_t>(from, 0); p < fileCount; ++p) {
            if (RecordField(read[static_cast<std::size_t>(p)], 3, 2) == number) return p;
        }
        return -1;
    };
    // A target past the file's last record is left out: that entry is missing from the file.
    auto place = [&](std::int64_t target, std::int64_t found) {
        if (found >= 0 && target >= 0 && target < fileCount) {
            ordered[static_cast<std::size_t>(target)] = read[static_cast<std::size_t>(found)];
        }
    };
    for (std::int64_t j = 0; j < m; ++j) place(g + j, find(g, Trim(At(app::DiParamNo, static_cast<std::size_t>(j)))));
    const std::int64_t e = (m > 0 && Trim(At(app::DiParamNo, static_cast<std::size_t>(m - 1))).empty()) ? 1 : 0;
    const std::int64_t outputs = g + m - e;
    for (std::int64_t k = 0; k < m; ++k) {
        const std::string number = Trim(At(app::DoParamNo, static_cast<std::size_t>(k)));
        if (number.empty()) break;
        place(outputs + k, find(outputs, number));
    }
    return true;
}

// The header's extension-unit number against the system: a unit the system does not have is
// dropped ("9752"); a system unit the file does not name is reported ("9753"), a blank number
// then reading "1".
void CheckHeaderUnit(ParamRecord& header) {
    const std::string unit = Trim(header.Name);
    if (app::ExtUnitType == 0) {
        if (!unit.empty() && vb::Val(unit) != 0) {
            app::ShowMessage("9752", "", app::kStyleExclamation, 0);
            header.Name = "0";
        }
    } else if (app::SpecialFlag == 0) {
        if (unit.empty()) {
            app::ShowMessage("9753", "", app::kStyleExclamation, 0);
            header.Name = "1";
        } else if (vb::Val(unit) == 0) {
            app::ShowMessage("9753", "", app::kStyleExclamation, 0);
        }
    }
}

bool IsType20Or23() { return app::AmplifierType == 20 || app::AmplifierType == 23; }

}  // namespace

ParamRecord DeviceSettingHeader() {
    ParamRecord h;
    h.Symbol = std::to_string(app::AmplifierType);
    h.Abbrev = std::to_string(app::AmplifierSubKind);
    h.Name = (app::SpecialFlag != 0 && app::ExtUnitNumber != 0) ? "0" : std::to_string(app::ExtUnitNumber);
    h.LineEnd = kLineEnd;
    return h;
}

bool PrdRecordsRead(const std::string& index, ParamRecord& record, std::int64_t& fileCount) {
    std::vector<std::string> ordered;
    if (!ReadDeviceFile(ordered, fileCount)) return false;
    const std::int64_t wanted = std::max<std::int64_t>(0, static_cast<std::int64_t>(vb::Val(index)));
    const std::int64_t position = std::min(wanted + 1, fileCount) - 1;
    record = FromFileRecord(ordered[static_cast<std::size_t>(position)]);
    if (wanted == 0) CheckHeaderUnit(record);
    return true;
}

bool LoadDeviceSettings(std::int16_t mode) {
    if (mode != 1 && mode != 2) return false;
    try {
        const std::vector<Area> areas = Areas();
        int n = 0;
        for (const Area& a : areas) n += a.size;

        // The new table replaces the old one only when every entry was had.
        std::vector<ParamRecord> table(static_cast<std::size_t>(n) + 1);
        std::vector<std::string> records;
        std::int64_t fileCount = 0;
        if (mode == 1) {
            table[0] = DeviceSettingHeader();
        } else {
            if (!ReadDeviceFile(records, fileCount)) return false;
            table[0] = FromFileRecord(records[0]);
            CheckHeaderUnit(table[0]);
        }
        // A file short of the table takes the unit areas from the definitions (it was saved
        // without the unit), and any other entry it lacks as well.
        const bool unitFromDefinitions = mode == 1 || fileCount < n + 1;
        std::size_t j = 1;
        for (const Area& a : areas) {
            for (int k = 0; k < a.size; ++k, ++j) {
                const bool fromDefinition = mode == 1 || static_cast<std::int64_t>(j) >= fileCount ||
                                            (IsUnitArea(a.kind) && unitFromDefinitions);
                ParamRecord definition;
                if (!DefinitionEntry(AreaParameter(a.kind, k), definition)) return false;
                if (fromDefinition) {
                    table[j] = std::move(definition);
                } else {
                    table[j] = FromFileRecord(records[j]);
                    // Each entry is the parameter its place stands for: a record of another
                    // symbol (a zeroed tail, a damaged byte) would give a function to the wrong
                    // pin, so the file is damaged.
                    if (table[j].Symbol != Trim(definition.Symbol)) vb::RaiseVbError(vb::VbErrInvalidFileFormat);
                }
                table[j].LineEnd = kLineEnd;
            }
        }
        app::DevSetTable = std::move(table);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

std::int16_t PrdFileSave() {
    try {
        std::vector<ParamRecord> copy = app::DevSetTable;
        // Exchange pass: an entry moves before another only when both its number within the
        // group and its group letter are lower; the header stays first.
        auto number = [](const ParamRecord& r) { return static_cast<int>(vb::Val(text::Mid(r.Symbol, 3, 2))); };
        auto letter = [](const ParamRecord& r) {
            const std::string c = text::Mid(r.Symbol, 2, 1);
            return c.empty() ? 0 : text::AscW(c);
        };
        const std::size_t n = copy.empty() ? 0 : copy.size() - 1;
        for (std::size_t i = 1; i + 1 <= n; ++i) {
            for (std::size_t j = i + 1; j <= n; ++j) {
                if (number(copy[j]) < number(copy[i]) && letter(copy[j]) < letter(copy[i])) std::swap(copy[i], copy[j]);
            }
        }
        std::vector<std::string> records;
        records.reserve(copy.size());
        for (const ParamRecord& r : copy) records.push_back(ToFileRecord(r));
        // The whole table replaces the old file only once it is written.
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Random, kDeviceRecordLength, [&](int file) {
            std::int64_t k = 1;
            for (const std::string& bytes : records) vb::Put(file, k++, bytes);
        });
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return 0;
    }
}

std::int16_t PrdFileLoad() {
    auto& windows = Hooks();
    if (!LoadDeviceSettings(2)) {
        // The refused file leaves the windows, their table and the flag as they were; the file
        // label, which the File menu set to the path for these types, gets its caption back.
        if (IsType20Or23())
            app::CallHook(windows.setFileLabelCaption, "project::Hooks().setFileLabelCaption", PreviousDeviceFileLabel);
        return 0;
    }
    DevFileDsp = true;
    app::CallHook(windows.refreshDeviceWindows, "project::Hooks().refreshDeviceWindows");
    return -1;
}

std::int16_t OpenDeviceFileOfWindows() {
    auto& windows = Hooks();
    if (IsType20Or23()) {
        PreviousDeviceFileLabel =
            app::CallHook(windows.fileLabelCaption, "project::Hooks().fileLabelCaption", std::string());
        app::CallHook(windows.setFileLabelCaption, "project::Hooks().setFileLabelCaption", app::SelectedFilePath);
    }
    return PrdFileLoad();
}

std::int16_t SaveDeviceFileOfWindows() {
    auto& windows = Hooks();
    if (IsType20Or23())
        app::CallHook(windows.setFileLabelCaption, "project::Hooks().setFileLabelCaption", app::SelectedFilePath);
    return PrdFileSave();
}

void RegisterDeviceWindowFiles() {
    app::WindowFileOperations operations;
    // A loaded file leaves the menus in window state 3; a refused one changes nothing.
    operations.open = [] { return OpenDeviceFileOfWindows() == -1 ? std::int16_t{3} : std::int16_t{-1}; };
    operations.save = [] { SaveDeviceFileOfWindows(); };
    app::RegisterWindowFileOperations(kDeviceWindowKind, std::move(operations));
}

std::string ProjectDeviceFilePath(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder + kProjectDeviceFileName;
    return folder + "/" + kProjectDeviceFileName;
}

namespace {
// Runs a device-file routine on the project's "device.prd", SelectedFilePath emptied afterwards.
template <typename F>
auto OnProjectFile(const std::string& folder, F routine) {
    app::SelectedFilePath = ProjectDeviceFilePath(folder);
    const auto result = routine();
    app::SelectedFilePath.clear();
    return result;
}
}  // namespace

std::int16_t CreateProjectDeviceFile(const std::string& folder) {
    if (!LoadDeviceSettings(1)) return 0;
    return OnProjectFile(folder, [] { return PrdFileSave(); });
}

std::int16_t SaveProjectDeviceFile(const std::string& folder) {
    // A table that was never filled has no line end on its header.
    const bool filled = !app::DevSetTable.empty() && app::DevSetTable[0].LineEnd == kLineEnd;
    if (!filled && !LoadDeviceSettings(1)) return 0;
    return OnProjectFile(folder, [] { return PrdFileSave(); });
}

bool OpenProjectDeviceFile(const std::string& folder) {
    return OnProjectFile(folder, [] { return LoadDeviceSettings(2); });
}

void ResetDeviceFileState() {
    DevFileDsp = false;
    PreviousDeviceFileLabel.clear();
    Hooks().fileLabelCaption = nullptr;
    Hooks().setFileLabelCaption = nullptr;
    Hooks().refreshDeviceWindows = nullptr;
}

}  // namespace twr::project
