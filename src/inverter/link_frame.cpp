#include "inverter/link_frame.h"

namespace twr::inverter {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string LinkChecksum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    return {kHex[(sum >> 4) & 0xF], kHex[sum & 0xF]};
}

std::string_view LinkTerminator(int crLfMode) {
    static constexpr char kCrLf[] = {kCr, kLf};
    switch (crLfMode) {
    case 1: return {kCrLf, 1};
    case 2: return {kCrLf, 2};
    default: return {};
    }
}

std::string BuildLinkFrame(bool extended, std::string_view station, std::string_view command, int waitTime,
                           std::string_view data, int crLfMode) {
    std::string frame(1, kEnq);
    frame += station.substr(0, 2);
    frame += command.substr(0, extended ? 4 : 2);
    if (waitTime >= 0) frame += kHex[waitTime & 0xF];
    frame += data;
    frame += LinkChecksum(std::string_view(frame).substr(1));
    frame += LinkTerminator(crLfMode);
    return frame;
}

int RefusalCode(std::string_view answer, bool extended) {
    const std::size_t digits = extended ? 2 : 1;
    if (answer.size() < 3 + digits) return -1;
    int code = 0;
    for (std::size_t k = 0; k < digits; ++k) {
        const int d = HexValue(answer[3 + k]);
        if (d < 0) return -1;
        code = code * 16 + d;
    }
    return code == 11 ? 26 : code;
}

}  // namespace twr::inverter
