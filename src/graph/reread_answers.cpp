#include "graph/reread_answers.h"

#include "graph/channel_lists.h"
#include "graph/signal_tables.h"
#include "platform/text/hex_digit.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

int FindCode(const DigSigTable& list, std::int32_t code) {
    const int count = DigitalListCount(list);
    for (int i = 0; i < count; ++i) {
        const std::string& text = list[static_cast<std::size_t>(i)].code;
        if (!text.empty() && vb::Val("&H" + text) == code) return i;
    }
    return -1;
}

}  // namespace

std::int16_t FindDigList1Index(std::int32_t code) {
    return static_cast<std::int16_t>(FindCode(StandardSignals.dig1, code));
}

std::int16_t FindDigList2Index(std::int32_t code) {
    const int i = FindCode(StandardSignals.dig2, code);
    return static_cast<std::int16_t>(i < 0 ? -1 : 1000 + i);
}

std::int16_t RereadTriggerPosition(const std::string& answer) {
    const char c = answer.empty() ? '0' : answer[0];
    const int p = c >= '0' && c <= '9' ? c - '0' : 0;
    return static_cast<std::int16_t>((10 - (p + 1)) * 10);
}

std::int32_t RereadSamplingSetting(const std::string& answer) {
    std::int32_t value = 0;
    for (std::size_t i = 0; i < answer.size() && i < 4; ++i) {
        const int d = text::HexDigitValue(answer[i]);
        if (d < 0) break;
        value = value * 16 + d;
    }
    return value;
}

void GraphNoOp(const std::string& /*text*/, std::int16_t /*level*/) {}

}  // namespace twr::graph
