#include "graph/time_base.h"

#include <cmath>
#include <limits>

#include "graph/cls_graph2.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

int DigitKeyFilter(int keyAscii) {
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == 13 || keyAscii == 8) return keyAscii;
    return 0;
}

std::string ClampTimeBaseText(const std::string& text, std::int16_t ampType) {
    const std::int32_t limit = ampType == 25 ? kTimeBaseLimit25 : kTimeBaseLimit;
    const double value = vb::Val(text);
    if (value > limit) return std::to_string(limit);
    if (value < 1 || text.empty()) return "1";
    return text;
}

std::string TimeBaseForDivisionLimit(double value, double lastTime) {
    if (value <= 0 || lastTime / value <= kMaxDivisions) return {};
    const double n = std::nearbyint(lastTime);  // halves to even
    const double whole = std::floor(n / kMaxDivisions) + (std::fmod(n, kMaxDivisions) != 0 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", whole);
    return text;
}

std::string ClampYScaleText(const std::string& text) {
    const double value = vb::Val(text);
    if (value > kYScaleLimit) return std::to_string(kYScaleLimit);
    if (value <= 1) return "1";
    return text;
}

std::array<std::int32_t, 3> TimeLabelValues(std::int32_t timeDev, std::int16_t position) {
    const std::int64_t left = static_cast<std::int64_t>(timeDev) * position;
    const std::array<std::int64_t, 3> v = {left, left + static_cast<std::int64_t>(timeDev) * 5,
                                           left + static_cast<std::int64_t>(timeDev) * 10};
    std::array<std::int32_t, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (v[i] > std::numeric_limits<std::int32_t>::max() || v[i] < std::numeric_limits<std::int32_t>::min())
            throw vb::VbError(vb::VbErrOverflow);
        out[i] = static_cast<std::int32_t>(v[i]);
    }
    return out;
}

void ForwardGraphBtn(clsGraph2& graph, std::int16_t index) { graph.BtnGraph(index); }

}  // namespace twr::graph
