/*
 * Supplies the absolute-position window with its raw commands and turns a raw answer into display
 * text. The two functions share no state: the window reads the commands once while loading, then
 * passes its raw answers through the conversion. Input that cannot be used surfaces as a VbError,
 * which the caller has to catch.
 */
#include "monitor/abs_data.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/command_table.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {

std::vector<std::string> ReadAbsDataCommands() {
    std::vector<std::string> entries(2);
    app::ReadCommandBlock(app::CommandTablePath(), "6501", entries);
    // Without its first entry the window would have nothing to send: a table the window cannot use.
    if (entries[0].empty()) throw vb::VbError(vb::VbErrInvalidFileFormat);
    return entries;
}

std::string AbsoluteValueText(const std::string& answer) {
    if (answer.size() != 16) throw vb::VbError(vb::VbErrTypeMismatch);
    for (char c : answer)
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw vb::VbError(vb::VbErrTypeMismatch);
    // Eight digits are at most 32 bits, so each half fits std::stoul even where unsigned long has
    // 32 bits.
    const double high = static_cast<double>(std::stoul(answer.substr(0, 8), nullptr, 16));
    const double low = static_cast<double>(std::stoul(answer.substr(8, 8), nullptr, 16));
    constexpr double kWord = 4294967296.0;  // 2^32
    const bool negative = std::stoi(answer.substr(0, 1), nullptr, 16) > 7;
    // A negative value is the complement of both halves plus one, negated: sixteen F digits give
    // -(0 + 0 + 1) = -1.
    const double value = negative ? -((kWord - 1 - low) + kWord * (kWord - 1 - high) + 1) : low + kWord * high;
    char text[40];
    if (std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // Exponent form: at most 15 significant digits, no trailing zeros, a signed exponent.
    std::snprintf(text, sizeof text, "%.14E", value);
    std::string t = text;
    const std::size_t e = t.find('E');
    std::string mantissa = t.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    // 10^15 arrives as "1.00000000000000E+15", loses its zeros, then the bare point, and ends as
    // "1E+15".
    if (mantissa.back() == '.') mantissa.pop_back();
    const int exponent = std::stoi(t.substr(e + 1));
    std::snprintf(text, sizeof text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + text;
}

}  // namespace twr::monitor
