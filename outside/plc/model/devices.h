// The simulated PLC's devices: kinds with the model's own device codes, device texts ("d100" ->
// D100, "x01f" -> X1F), their code form, and width classes (1 bit, 2 word, 3 32-bit).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace twr::plc {

enum class DeviceCode : std::uint8_t {
    X = 0x01,   // inputs (hexadecimal numbers)
    Y = 0x02,   // outputs (hexadecimal)
    M = 0x03,   // internal relays
    L = 0x04,   // latch relays (kept over power-off)
    B = 0x05,   // link relays (hexadecimal)
    SM = 0x06,  // special relays
    TS = 0x07,  // timer contacts
    TC = 0x08,  // timer coils
    CS = 0x09,  // counter contacts
    CC = 0x0A,  // counter coils
    D = 0x10,   // data registers
    W = 0x11,   // link registers (hexadecimal)
    R = 0x12,   // file registers (kept)
    ZR = 0x13,  // file registers, large (kept)
    SD = 0x14,  // special registers
    TN = 0x15,  // timer current values
    CN = 0x16,  // counter current values
    Z = 0x17,   // index registers, 16-bit
    LZ = 0x20,  // index registers, 32-bit
};

struct DeviceKind {
    DeviceCode code;
    const char* name;
    bool bit;
    bool hex;        // numbered in hexadecimal
    int widthClass;  // 1 bit, 2 word, 3 32-bit
};

// Every kind, or null for an unknown code.
const DeviceKind* FindDeviceKind(int code);
const DeviceKind* FindDeviceKind(const std::string& name);
// All kinds in code order.
const DeviceKind* DeviceKinds(int& count);

struct DeviceRef {
    DeviceCode code;
    std::uint32_t number;
};

// Parses a device text (case-insensitive, surrounding spaces not allowed); nothing when the kind
// is unknown or the number is not a number of its base.
std::optional<DeviceRef> ParseDevice(const std::string& text);
// The normalised text: upper case, number without leading zeros in its base.
std::string DeviceText(const DeviceRef& device);
int WidthClass(DeviceCode code);

}  // namespace twr::plc
