#include "graph/offset_entry.h"

#include "platform/vbrt/vb_number.h"

namespace twr::graph {

int SignedDigitKeyFilter(int keyAscii) {
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == '-' || keyAscii == 13 || keyAscii == 8) return keyAscii;
    return 0;
}

OffsetEntry ReadOffsetEntry(const std::string& text, std::int16_t current) {
    OffsetEntry e;
    e.text = text;
    double v = 0;
    if (!vb::TryParseNumber(text, v)) {
        e.text = "0";
        v = 0;
    }
    if (v == current) {
        e.value = current;
        return e;
    }
    if (v > 32767) {
        v = 32767;
        e.text = "32767";
    } else if (v < -32768) {
        v = -32768;
        e.text = "-32768";
    }
    e.value = static_cast<std::int16_t>(vb::Round(v));
    e.changed = true;
    return e;
}

}  // namespace twr::graph
