#include "monitor/monitor_display.h"

#include <cctype>
#include <cstdio>

#include "app/model_tables.h"
#include "comm/identity_checks.h"
#include "platform/vbrt/vb_error.h"

namespace twr::monitor {

namespace {

std::string RightTrim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string LastChars(const std::string& text, std::size_t n) {
    return text.size() <= n ? text : text.substr(text.size() - n);
}

}  // namespace

std::vector<int> ShownItemPositions(const std::vector<std::string>& flags, int count) {
    std::vector<int> positions;
    for (int j = 0; j < count && j < static_cast<int>(flags.size()); ++j)
        if (flags[static_cast<std::size_t>(j)] == "0") positions.push_back(j);
    return positions;
}

bool GateOpen(const std::string& parameterText) {
    return parameterText.size() >= 4 && parameterText.substr(2, 2) == "00";
}

std::string StatusValueText(std::int16_t amplifierType, int position, const std::string& valueText, bool gateOpen) {
    if ((amplifierType == 22 && position == app::SpecialMonitorIndex22) ||
        (amplifierType == 25 && position == app::SpecialMonitorIndex25))
        return comm::MonitorCodeText(valueText);
    if (amplifierType == 24 && position == app::SpecialMonitorIndex24 && !gateOpen) return "----";
    return valueText;
}

bool IsNoAlarm(const std::string& number) { return LastChars(number, 2) == "FF"; }

std::string AlarmCaption(const std::string& number) { return "AL" + number; }

std::string AlarmMessageLines(const std::string& message) {
    std::string lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = message.find('\t', start);
        lines += message.substr(start, tab == std::string::npos ? std::string::npos : tab - start) + "\r\n";
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return lines;
}

std::string DetailHex(const std::string& detailText) {
    // A whole decimal number, blanks around it allowed; anything else is a type mismatch.
    std::size_t first = detailText.find_first_not_of(' ');
    std::size_t last = detailText.find_last_not_of(' ');
    if (first == std::string::npos) throw vb::VbError(13);
    const std::string digits = detailText.substr(first, last - first + 1);
    std::size_t at = digits[0] == '-' ? 1 : 0;
    if (at >= digits.size() || digits.size() - at > 9) throw vb::VbError(13);
    for (std::size_t i = at; i < digits.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(digits[i]))) throw vb::VbError(13);
    const long value = std::stol(digits);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(value) & 0xFFFFFFFFul);
    return buf;
}

std::array<std::string, 5> HistoryRow(int index, const std::string& number, const std::string& name,
                                      const std::string& time, const std::string& detail,
                                      const std::string& emptyText) {
    if (IsNoAlarm(number)) return {std::to_string(index), emptyText, "", "", ""};
    return {std::to_string(index), RightTrim(AlarmCaption(number)), RightTrim(name), RightTrim(time),
            DetailHex(detail)};
}

std::string WaveformName(const std::string& alarmNumber, const std::string& detailText) {
    return LastChars(alarmNumber, 2) + "." + LastChars(detailText, 1);
}

TransferStatus TransferStatusOf(const std::string& status) {
    if (status == "0000") return TransferStatus::Done;
    if (status == "0002" || status == "0003") return TransferStatus::Failed;
    return TransferStatus::Running;
}

}  // namespace twr::monitor
