#include "graph/motor_constants.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/value_text.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::graph {

namespace {
constexpr int kNameColumns = 13;
constexpr int kCodeColumn = 14;
constexpr int kCodeColumns = 10;
}  // namespace

std::vector<std::string> ReadMotorConstantLines() {
    std::vector<std::string> lines;
    const int file = vb::FreeFile();
    vb::Open(app::DataFolder + kMotorConstantFileName, vb::OpenMode::Input, file);
    try {
        do {
            lines.push_back(vb::LineInput(file));
        } while (!vb::Eof(file));
    } catch (const vb::VbError&) {
        vb::Close(file);
        throw;
    }
    vb::Close(file);
    return lines;
}

int FindMotorConstantLine(const std::vector<std::string>& lines, std::string_view name) {
    const std::string key = text::Trim(name);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (text::Trim(app::JpnLeft(lines[i], kNameColumns)) == key) return static_cast<int>(i);
    return -1;
}

bool LookupMotorCode(const std::string& motorName, std::string& code) {
    code.clear();
    const std::size_t slash = motorName.find('/');
    const std::string key = slash == std::string::npos ? motorName : motorName.substr(slash + 1);
    try {
        const std::vector<std::string> lines = ReadMotorConstantLines();
        const int found = FindMotorConstantLine(lines, key);
        if (found < 0) {
            app::ShowMessage("0164", "", app::kStyleExclamation, 0);
            return false;
        }
        code = text::Trim(app::JpnMid(lines[static_cast<std::size_t>(found)], kCodeColumn, kCodeColumns));
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::graph
