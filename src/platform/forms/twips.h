// Window geometry in twips (1/1440 inch) and VB colour values, without Qt.
#pragma once
#include <cmath>
#include <cstdint>

namespace twr::forms {

constexpr int kTwipsPerInch = 1440;
// The program lays its windows out for 96 dots per inch: 15 twips make one pixel.
constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(double twips) {
    // Round to the nearest pixel, halves away from zero.
    double px = twips / kTwipsPerPixel;
    return static_cast<int>(px < 0 ? px - 0.5 : px + 0.5);
}
constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// VB colour: 0x00BBGGRR.
using VbColor = std::int32_t;
constexpr VbColor RGB(int r, int g, int b) {
    return static_cast<VbColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(VbColor c) { return c & 0xFF; }
constexpr int GreenOf(VbColor c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(VbColor c) { return (c >> 16) & 0xFF; }

constexpr VbColor vbBlack = 0x000000;
constexpr VbColor vbRed = 0x0000FF;
constexpr VbColor vbGreen = 0x00FF00;
constexpr VbColor vbYellow = 0x00FFFF;
constexpr VbColor vbBlue = 0xFF0000;
constexpr VbColor vbMagenta = 0xFF00FF;
constexpr VbColor vbCyan = 0xFFFF00;
constexpr VbColor vbWhite = 0xFFFFFF;
// The button-face colour the windows use for their background (system colour 15 on the
// designer's scheme).
constexpr VbColor vbButtonFaceRgb = RGB(0xF0, 0xF0, 0xF0);

// System colours: 0x80000000 + n stands for colour n of the desktop's scheme (0 scroll bars ...
// 24 tooltip background), resolved from the platform's theme when drawn.
constexpr VbColor SystemColor(int n) { return static_cast<VbColor>(0x80000000u | static_cast<unsigned>(n)); }
constexpr int kSystemColorCount = 25;
constexpr bool IsSystemColor(VbColor c) {
    const auto u = static_cast<std::uint32_t>(c);
    return (u & 0xFFFFFF00u) == 0x80000000u && (u & 0xFFu) < kSystemColorCount;
}
constexpr VbColor vbWindowBackground = SystemColor(5);
constexpr VbColor vbWindowText = SystemColor(8);
constexpr VbColor vbButtonFace = SystemColor(15);
constexpr VbColor vbButtonText = SystemColor(18);

}  // namespace twr::forms
