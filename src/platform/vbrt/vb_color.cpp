#include "platform/vbrt/vb_color.h"

#include <array>

#include "platform/text/vb_error.h"

namespace twr::vb {

namespace {

constexpr std::array<std::int32_t, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

}  // namespace

std::int32_t QBColor(int n) {
    if (n < 0 || n > 15) RaiseVbError(5);
    return kPalette[static_cast<std::size_t>(n)];
}

}  // namespace twr::vb
