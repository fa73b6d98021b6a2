#include "tuning/switching_texts.h"

#include <cmath>

#include "app/value_text.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

int PackedTextWidth(std::int16_t amplifierType) { return amplifierType == 25 ? 3 : 4; }

std::string PackedText(const std::string& text, std::int16_t amplifierType) {
    const std::size_t width = static_cast<std::size_t>(PackedTextWidth(amplifierType));
    if (text.size() >= width) return text.substr(text.size() - width);
    return std::string(width - text.size(), '0') + text;
}

namespace {
std::size_t MiddlePos(std::int16_t amplifierType) { return amplifierType == 25 ? 1 : 2; }
char DigitChar(int digit) { return "0123456789ABCDEF"[digit & 0xF]; }
}  // namespace

std::string MiddleDigit(const std::string& text, std::int16_t amplifierType) {
    const std::size_t at = MiddlePos(amplifierType);
    return text.size() == static_cast<std::size_t>(PackedTextWidth(amplifierType)) ? text.substr(at, 1) : "";
}

std::string WithMiddleDigit(const std::string& text, int digit, std::int16_t amplifierType) {
    std::string packed = PackedText(text, amplifierType);
    packed[MiddlePos(amplifierType)] = DigitChar(digit);
    return packed;
}

std::string LastDigit(const std::string& text) { return text.empty() ? "" : text.substr(text.size() - 1); }

std::string WithLastDigit(const std::string& text, int digit, std::int16_t amplifierType) {
    std::string packed = PackedText(text, amplifierType);
    packed.back() = DigitChar(digit);
    return packed;
}

std::string WithDigitsAt(const std::string& text, int position, const std::string& digits, std::int16_t amplifierType) {
    std::string packed = PackedText(text, amplifierType);
    for (std::size_t k = 0; k < digits.size(); ++k) {
        const int at = position - 1 + static_cast<int>(k);
        if (at >= 0 && at < static_cast<int>(packed.size())) packed[static_cast<std::size_t>(at)] = digits[k];
    }
    return packed;
}

std::string WithTuningModeDigit(const std::string& amplifierText, int position, int code, std::int16_t amplifierType) {
    return WithDigitsAt(amplifierText, position, std::string(1, DigitChar(code)), amplifierType);
}

std::string WithFilterSwitch(const std::string& text, bool notch, int position, std::int16_t amplifierType) {
    return notch ? WithLastDigit(text, position, amplifierType) : WithMiddleDigit(text, position, amplifierType);
}

namespace {
int DepthPos(std::int16_t amplifierType) { return amplifierType == 25 ? 1 : 2; }
int FrequencyPos(std::int16_t amplifierType) { return PackedTextWidth(amplifierType) - 1; }
}  // namespace

std::string WithNotchDepth(const std::string& text, int position, std::int16_t amplifierType) {
    return WithDigitsAt(text, DepthPos(amplifierType), std::to_string(position % 10), amplifierType);
}

std::string WithNotchFrequency(const std::string& text, int position, std::int16_t amplifierType) {
    const std::string code{DigitChar(position >> 4), DigitChar(position)};
    return WithDigitsAt(text, FrequencyPos(amplifierType), code, amplifierType);
}

namespace {
int ShapePos(NotchShapePart part, std::int16_t amplifierType) {
    const int width = PackedTextWidth(amplifierType);
    switch (part) {
    case NotchShapePart::Width: return width - 2;
    case NotchShapePart::Depth: return width - 1;
    case NotchShapePart::Switch: break;
    }
    return width;
}
std::string CodeDigit(int position) {
    if (position < 0 || position > 9) vb::RaiseVbError(vb::VbErrInvalidCall);
    return std::string(1, static_cast<char>('0' + position));
}
}  // namespace

std::string WithNotchShape(const std::string& text, NotchShapePart part, int position, std::int16_t amplifierType) {
    return WithDigitsAt(text, ShapePos(part, amplifierType), CodeDigit(position), amplifierType);
}

std::string NotchShapeCode(const std::string& text, NotchShapePart part, std::int16_t amplifierType) {
    if (text.size() != static_cast<std::size_t>(PackedTextWidth(amplifierType))) return "";
    return text.substr(static_cast<std::size_t>(ShapePos(part, amplifierType) - 1), 1);
}

std::string WithFilterTuningMode(const std::string& amplifierText, int mode, std::int16_t amplifierType) {
    return WithDigitsAt(amplifierText, PackedTextWidth(amplifierType), CodeDigit(mode), amplifierType);
}

std::string NotchDepthCode(const std::string& text, std::int16_t amplifierType) {
    if (text.size() != static_cast<std::size_t>(PackedTextWidth(amplifierType))) return "";
    return text.substr(static_cast<std::size_t>(DepthPos(amplifierType) - 1), 1);
}

std::string NotchFrequencyCode(const std::string& text, std::int16_t amplifierType) {
    if (text.size() != static_cast<std::size_t>(PackedTextWidth(amplifierType))) return "";
    return text.substr(static_cast<std::size_t>(FrequencyPos(amplifierType) - 1), 2);
}

bool CheckTuningEntry(std::int16_t item, const std::string& text) {
    return !text.empty() && app::RangeText(item, text);
}

int OptionOfDigit(const std::string& digit, int highest) {
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') return -1;
    const int n = digit[0] - '0';
    return n <= highest ? n : -1;
}

std::string WithDecimals(const std::string& text, int decimals) {
    const double value = vb::CDbl(text);
    if (decimals <= 0) return vb::Format(value, "0");
    return vb::Format(value, "0." + std::string(static_cast<std::size_t>(decimals), '0'));
}

GainSwitchEnables GainSwitchEnablesFor(int selection, bool vibrationManual) {
    GainSwitchEnables e;
    e.conditionValue = selection >= 2 && selection <= 4;
    e.timeConstant = selection != 0;
    e.gains = selection != 0;
    e.vibration = selection != 0 && vibrationManual;
    return e;
}

int ConditionUnitText(int selection) { return selection >= 2 && selection <= 4 ? 22 + selection : 0; }

}  // namespace twr::tuning
