#include "io/assignment_rules.h"

#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::io {

std::optional<DropGroup> DropGroupOf(const std::string& labelArray) {
    if (labelArray == "Label9") return DropGroup{CodeArray::DiFnc3, CodeArray::DiFnc_UNT, "Label20", 1, false, false};
    if (labelArray == "Label10") return DropGroup{CodeArray::DiFnc2, std::nullopt, "", 2, false, false};
    if (labelArray == "Label11") return DropGroup{CodeArray::DiFnc1, std::nullopt, "", 3, false, false};
    if (labelArray == "Label13" || labelArray == "Label14" || labelArray == "Label15") {
        const int part = labelArray == "Label13" ? 1 : labelArray == "Label14" ? 2 : 3;
        return DropGroup{CodeArray::DoFnc, CodeArray::DoFnc_UNT, "Label30", part, true, false};
    }
    if (labelArray == "Label21") return DropGroup{CodeArray::DiFnc_UNT, CodeArray::DiFnc3, "Label8", 1, false, true};
    if (labelArray == "Label31") return DropGroup{CodeArray::DoFnc_UNT, CodeArray::DoFnc, "Label12", 1, true, true};
    return std::nullopt;
}

bool WrongKindOfFunction(const std::string& sourceName, const std::string& labelArray) {
    const bool inputFunction = sourceName == "Label1";
    const bool outputLabel =
        labelArray == "Label13" || labelArray == "Label14" || labelArray == "Label15" || labelArray == "Label31";
    const bool inputLabel =
        labelArray == "Label9" || labelArray == "Label10" || labelArray == "Label11" || labelArray == "Label21";
    return inputFunction ? outputLabel : inputLabel;
}

LONG HoldingPin(const std::vector<std::string>& codes, LONG count, const std::string& code) {
    for (LONG i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(i) >= codes.size()) vb::RaiseVbError(vb::VbErrSubscript);
        if (text::Trim(codes[static_cast<std::size_t>(i)]) == code) return i;
    }
    return -1;
}

int FirstRowWithCode(const std::vector<DeviceRow>& rows, const std::string& code) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (text::Trim(rows[i].code) == code) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace twr::io
