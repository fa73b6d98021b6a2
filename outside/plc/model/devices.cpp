#include "outside/plc/model/devices.h"

#include <cctype>
#include <cstdio>

namespace twr::plc {

namespace {

constexpr DeviceKind kKinds[] = {
    {DeviceCode::X, "X", true, true, 1},     {DeviceCode::Y, "Y", true, true, 1},
    {DeviceCode::M, "M", true, false, 1},    {DeviceCode::L, "L", true, false, 1},
    {DeviceCode::B, "B", true, true, 1},     {DeviceCode::SM, "SM", true, false, 1},
    {DeviceCode::TS, "TS", true, false, 1},  {DeviceCode::TC, "TC", true, false, 1},
    {DeviceCode::CS, "CS", true, false, 1},  {DeviceCode::CC, "CC", true, false, 1},
    {DeviceCode::D, "D", false, false, 2},   {DeviceCode::W, "W", false, true, 2},
    {DeviceCode::R, "R", false, false, 2},   {DeviceCode::ZR, "ZR", false, false, 2},
    {DeviceCode::SD, "SD", false, false, 2}, {DeviceCode::TN, "TN", false, false, 2},
    {DeviceCode::CN, "CN", false, false, 2}, {DeviceCode::Z, "Z", false, false, 2},
    {DeviceCode::LZ, "LZ", false, false, 3},
};

}  // namespace

const DeviceKind* DeviceKinds(int& count) {
    count = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
    return kKinds;
}

const DeviceKind* FindDeviceKind(int code) {
    for (const auto& k : kKinds)
        if (static_cast<int>(k.code) == code) return &k;
    return nullptr;
}

const DeviceKind* FindDeviceKind(const std::string& name) {
    for (const auto& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

std::optional<DeviceRef> ParseDevice(const std::string& text) {
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The longest kind name that the text starts with and that leaves a number.
    const DeviceKind* kind = nullptr;
    std::size_t nameLength = 0;
    for (const auto& k : kKinds) {
        const std::size_t n = std::char_traits<char>::length(k.name);
        if (n > nameLength && upper.size() > n && upper.compare(0, n, k.name) == 0) {
            kind = &k;
            nameLength = n;
        }
    }
    if (!kind) return std::nullopt;
    const std::string digits = upper.substr(nameLength);
    if (digits.size() > 8) return std::nullopt;
    std::uint64_t number = 0;
    for (char c : digits) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (kind->hex && c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        number = number * (kind->hex ? 16 : 10) + static_cast<std::uint64_t>(v);
    }
    if (number > 0xFFFFFFFFu) return std::nullopt;
    return DeviceRef{kind->code, static_cast<std::uint32_t>(number)};
}

std::string DeviceText(const DeviceRef& device) {
    const DeviceKind* kind = FindDeviceKind(static_cast<int>(device.code));
    if (!kind) return {};
    char number[16];
    std::snprintf(number, sizeof number, kind->hex ? "%X" : "%u", device.number);
    return std::string(kind->name) + number;
}

int WidthClass(DeviceCode code) {
    const DeviceKind* kind = FindDeviceKind(static_cast<int>(code));
    return kind ? kind->widthClass : 0;
}

}  // namespace twr::plc
