/*
 * Makes a colour readable on a given background by comparing CIE lightness and mixing the colour
 * towards black or white in small steps.
 */
#include "graph/gui/label_color.h"

#include <cmath>

namespace twr::graph {

namespace {

// Colours are 0x00BBGGRR.
double Channel(forms::VbColor color, int shift) { return static_cast<double>((color >> shift) & 0xFF); }

// Channels from 0 to 255 are made linear and weighted into luminance y, then mapped to lightness;
// the straight branch covers near-black, so black gives 0.
double Lightness(double r, double g, double b) {
    const auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
}

}  // namespace

forms::VbColor ReadableOn(forms::VbColor color, forms::VbColor background) {
    constexpr double kLeastDifference = 65;
    const double r = Channel(color, 0), g = Channel(color, 8), b = Channel(color, 16);
    const double back = Lightness(Channel(background, 0), Channel(background, 8), Channel(background, 16));
    const double towards = back < 50 ? 255.0 : 0.0;
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        const double mr = r + (towards - r) * t, mg = g + (towards - g) * t, mb = b + (towards - b) * t;
        // Step 20 returns whatever the difference, since on a background of lightness 50 even
        // black is just 50 away. Pure red on black starts near 53 and stops at step 9 as 255, 115,
        // 115.
        if (step == 20 || std::abs(Lightness(mr, mg, mb) - back) >= kLeastDifference) {
            if (step == 0) return color;
            const auto byte = [](double v) { return static_cast<forms::VbColor>(std::lround(v)); };
            return byte(mr) | (byte(mg) << 8) | (byte(mb) << 16);
        }
    }
    return color;
}

}  // namespace twr::graph
