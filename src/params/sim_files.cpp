#include "params/sim_files.h"

#include <charconv>
#include <filesystem>

#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "params/hooks.h"
#include "params/param_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

std::string SimResponseLevelText;
std::int16_t SimResponseLevel = 0;
std::string SimPictureSuffix;
SimSettingsData SimSettingsRecord;

void ResetSimFiles() {
    SimResponseLevelText.clear();
    SimResponseLevel = 0;
    SimPictureSuffix.clear();
    SimSettingsRecord = SimSettingsData{};
    Hooks().setGainText = nullptr;
    Hooks().loadSimLevelPicture = nullptr;
}

// ---- gains from a parameter file

void SimPrmLoad() {
    try {
        auto read = [](int row, std::string& value) {
            if (row >= static_cast<int>(app::SimParamTable.size())) vb::RaiseVbError(vb::VbErrSubscript);
            const app::ParamListRow& item = app::SimParamTable[static_cast<std::size_t>(row)];
            std::string minimum, maximum;
            return PrmValueRead(app::SelectedFilePath, text::Trim(item[4]), text::Trim(item[1]), minimum, maximum,
                                value);
        };
        const int gainRows[4] = {3, 4, 6, 7};
        for (int k = 0; k < 4; ++k) {
            std::string value;
            if (!read(gainRows[k], value)) return;
            app::CallHook(Hooks().setGainText, "params::Hooks().setGainText", k, value);
        }
        std::string level;
        if (!read(8, level)) return;
        SimResponseLevelText = level;
        app::CallHook(Hooks().loadSimLevelPicture, "params::Hooks().loadSimLevelPicture");
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// ---- the settings file

namespace {

// One item read as the number type of its destination: an empty item is 0, anything but a
// number (with "." as the point, as the file writes it) is a type mismatch.
double NumberItem(int file) {
    const std::string item = text::Trim(vb::InputItem(file));
    if (item.empty()) return 0;
    double value = 0;
    const char* end = item.data() + item.size();
    const auto [last, error] = std::from_chars(item.data(), end, value);
    if (error != std::errc() || last != end) vb::RaiseVbError(vb::VbErrTypeMismatch);
    return value;
}
std::int16_t IntegerItem(int file) { return vb::CInt(NumberItem(file)); }
float RealItem(int file) { return vb::CSng(NumberItem(file)); }

void ReadLeadingBlocks(int file, SimSettingsData& r) {
    r.leading = IntegerItem(file);
    for (auto& v : r.header) v = IntegerItem(file);
    r.title = vb::InputItem(file);
    for (auto& v : r.block2) v = IntegerItem(file);
    for (int i = 0; i < 22; ++i) {
        r.pairTexts[static_cast<std::size_t>(i)] = vb::InputItem(file);
        r.pairValues[static_cast<std::size_t>(i)] = IntegerItem(file);
    }
    r.block4Value = IntegerItem(file);
    r.block4Real = RealItem(file);
    r.gate[0] = IntegerItem(file);
    for (int i = 0; i <= 7; ++i) {
        for (int j = 0; j <= 5; ++j)
            r.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = vb::InputItem(file);
    }
}

void ReadGatedBlocks(int file, SimSettingsData& r) {
    for (auto& t : r.block7) t = vb::InputItem(file);
    r.block8 = vb::InputItem(file);
    for (auto& v : r.block9) v = IntegerItem(file);
    r.block10Value = IntegerItem(file);
    r.block10Text = vb::InputItem(file);
    for (int i = 0; i <= 9; ++i) {
        SimTable11Row& row = r.table11[static_cast<std::size_t>(i)];
        row.number = IntegerItem(file);
        for (auto& t : row.texts) t = vb::InputItem(file);
        row.value1 = IntegerItem(file);
        row.value2 = IntegerItem(file);
    }
    for (auto& v : r.block12) v = IntegerItem(file);
    for (int i = 0; i <= 9; ++i) {
        SimTable13Row& row = r.table13[static_cast<std::size_t>(i)];
        for (auto& t : row.texts) t = vb::InputItem(file);
        row.value1 = IntegerItem(file);
        row.value2 = IntegerItem(file);
    }
    for (auto& v : r.block14) v = IntegerItem(file);
    for (auto& t : r.block15) t = vb::InputItem(file);
    r.block16 = vb::InputItem(file);
    for (int i = 0; i <= 3; ++i) r.block17[static_cast<std::size_t>(i)] = vb::InputItem(file);
    r.block18 = vb::InputItem(file);
}

}  // namespace

std::int16_t SvmFileLoad(const std::string& path, SimSettingsData& record) {
    record.leading = -1;
    const std::string trimmed = text::Trim(path);
    if (trimmed.empty()) return -1;
    std::error_code ec;
    if (!std::filesystem::exists(trimmed, ec)) return -2;
    int file = 0;
    try {
        file = vb::FreeFile();
        vb::Open(trimmed, vb::OpenMode::Input, file);
    } catch (const vb::VbError&) {
        return -3;
    }
    try {
        if (vb::Eof(file)) {
            vb::Close(file);
            return -5;
        }
        ReadLeadingBlocks(file, record);
        if (record.gate[0] <= 0) {
            vb::Close(file);
            return -5;
        }
        ReadGatedBlocks(file, record);
        vb::Close(file);
        return 0;
    } catch (const vb::VbError&) {
        if (vb::IsFileOpen(file)) vb::Close(file);
        return -4;
    }
}

}  // namespace twr::params
