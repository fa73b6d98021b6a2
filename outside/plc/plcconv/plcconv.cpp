// The code converter: the frame (Open, OpenTransLDR, Close, SetVersion) and the device
// conversions between text, the 6-byte device name, the 10-byte extended device name and the
// P-code operand, over the PLC model's device table.
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/model/cpu_types.h"
#include "outside/plc/model/devices.h"
#include "outside/plc/model/program.h"
#include "outside/plc/plcconv/converter.h"
#include "outside/plc/plcconv/plcconv.h"

#define PLC_CONV_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

namespace twr::plc::conv {
namespace {

#ifdef TWR_PLCCONV_KD
constexpr bool kKdBuild = true;
#else
constexpr bool kKdBuild = false;
#endif

// Whether this build serves a CPU type: a type of the model, of its families.
bool Serves(std::uint32_t type) {
    const CpuType* t = nullptr;
    try {
        t = FindCpuType(DefaultCpuTypes(), type);
    } catch (const std::exception&) {
        return false;
    }
    return t && ((t->Family() == 0x200) == kKdBuild);
}

// The modifier of an extended device name: the index register Zn as (0x17 << 8) | n.
constexpr std::uint16_t kIndexModifier = static_cast<std::uint16_t>(static_cast<int>(DeviceCode::Z) << 8);

// Parses a device text with an optional index modification "Zn" at its end.
std::int32_t ParseText(const char* text, DeviceRef& device, int& modifier, bool detailed) {
    if (!text) return PLC_CONV_ARGUMENT;
    std::string t = text;
    modifier = -1;
    for (std::size_t at = 1; at + 1 < t.size(); ++at) {
        if ((t[at] == 'Z' || t[at] == 'z') && std::isdigit(static_cast<unsigned char>(t[at + 1])) &&
            std::isdigit(static_cast<unsigned char>(t[at - 1]))) {
            const std::string index = t.substr(at + 1);
            if (index.size() > 3 || index.find_first_not_of("0123456789") != std::string::npos) break;
            modifier = std::stoi(index);
            t.erase(at);
            break;
        }
    }
    const auto parsed = ParseDevice(t);
    if (!parsed) {
        if (!detailed) return PLC_CONV_DEVICE_KIND;
        // The detailed forms tell an unknown kind from a bad number.
        std::string upper;
        for (char c : t) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::size_t letters = 0;
        while (letters < upper.size() && std::isalpha(static_cast<unsigned char>(upper[letters]))) ++letters;
        for (std::size_t n = letters; n > 0; --n)
            if (FindDeviceKind(upper.substr(0, n))) return PLC_CONV_DEVICE_NUMBER;
        return PLC_CONV_DEVICE_KIND;
    }
    if (parsed->number > 0xFFFF) return PLC_CONV_DEVICE_NUMBER;
    device = *parsed;
    return 0;
}

// The 32-byte text reply: a signed kind byte (the device code), a signed width byte (the width
// class), then the text with its terminator.
void TextReply(const std::string& text, DeviceCode code, void* reply) {
    auto* bytes = static_cast<std::uint8_t*>(reply);
    std::memset(bytes, 0, 32);
    bytes[0] = static_cast<std::uint8_t>(code);
    bytes[1] = static_cast<std::uint8_t>(WidthClass(code));
    std::memcpy(bytes + 2, text.c_str(), text.size() < 29 ? text.size() : 29);
}

std::int32_t TextToDev(PLC_H handle, PLC_S text, PLC_P reply, bool detailed) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(handle, in)) return code;
    if (!reply) return PLC_CONV_ARGUMENT;
    DeviceRef device;
    int modifier;
    if (const std::int32_t code = ParseText(text, device, modifier, detailed)) return code;
    if (modifier >= 0)
        return detailed ? PLC_CONV_DEVICE_NUMBER : PLC_CONV_DEVICE_KIND;  // no modifier in the plain name
    PlcDeviceName name{static_cast<std::uint8_t>(device.code), 0, static_cast<std::uint16_t>(device.number), 0};
    std::memcpy(reply, &name, sizeof name);
    return 0;
}

std::int32_t TextToEdev(PLC_H handle, PLC_S text, PLC_P reply, bool detailed) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(handle, in)) return code;
    if (!reply) return PLC_CONV_ARGUMENT;
    DeviceRef device;
    int modifier;
    if (const std::int32_t code = ParseText(text, device, modifier, detailed)) return code;
    PlcExtDeviceName name{static_cast<std::uint8_t>(device.code),
                          0,
                          static_cast<std::uint16_t>(device.number),
                          0,
                          static_cast<std::uint16_t>(modifier >= 0 ? kIndexModifier | modifier : 0),
                          0};
    std::memcpy(reply, &name, sizeof name);
    return 0;
}

std::int32_t DevToText(PLC_H handle, const PlcDeviceName* name, const PlcExtDeviceName* ext, PLC_P reply) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(handle, in)) return code;
    if (!reply || (!name && !ext)) return PLC_CONV_ARGUMENT;
    const std::uint8_t code = name ? name->cDevCode : ext->cDevCode;
    const std::uint16_t number = name ? name->wDevNo : ext->wDevNo;
    const DeviceKind* kind = FindDeviceKind(code);
    if (!kind) return PLC_CONV_DEVICE_KIND;
    std::string text = DeviceText({kind->code, number});
    if (ext && ext->wDevMod != 0) {
        if ((ext->wDevMod & 0xFF00) != kIndexModifier) return PLC_CONV_INPUT;
        text += "Z" + std::to_string(ext->wDevMod & 0xFF);
    }
    TextReply(text, kind->code, reply);
    return 0;
}

}  // namespace
}  // namespace twr::plc::conv

using namespace twr::plc;
using namespace twr::plc::conv;

extern "C" int32_t Open(PLC_H handle, PLC_I cpuType, PLC_I) {
    const auto in = Find(handle);
    if (!in) return PLC_CONV_ARGUMENT;
    if (!Serves(static_cast<std::uint32_t>(cpuType))) return PLC_CONV_CPU_TYPE;
    std::lock_guard<std::mutex> hold(in->lock);
    in->cpuType = static_cast<std::uint32_t>(cpuType);
    in->projectType = 0;
    return 0;
}

extern "C" int32_t OpenTransLDR(PLC_H handle, PLC_I cpuType, PLC_I, PLC_I projectType) {
    const auto in = Find(handle);
    if (!in) return PLC_CONV_ARGUMENT;
    if (projectType < 1 || projectType > 3) return PLC_CONV_ARGUMENT;
    if (!Serves(static_cast<std::uint32_t>(cpuType))) return PLC_CONV_CPU_TYPE;
    std::lock_guard<std::mutex> hold(in->lock);
    in->cpuType = static_cast<std::uint32_t>(cpuType);
    in->projectType = projectType;
    return 0;
}

extern "C" int32_t Close(PLC_H handle) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(handle, in)) return code;
    std::lock_guard<std::mutex> hold(in->lock);
    in->cpuType = 0;
    in->DropRest();
    return 0;
}

extern "C" int32_t SetVersion(PLC_H handle, PLC_I count, PLC_IP values) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(handle, in)) return code;
    // An empty list (the values may then be null) clears the kept values: a client that stored
    // none hands over none at every open.
    if (count < 0 || count > 256 || (count > 0 && !values)) return PLC_CONV_ARGUMENT;
    // Kept; the model's versions select nothing yet.
    std::lock_guard<std::mutex> hold(in->lock);
    if (count == 0)
        in->versions.clear();
    else
        in->versions.assign(values, values + count);
    return 0;
}

extern "C" int32_t ChangeTextToDevcode(PLC_H h, PLC_S text, PLC_P reply) { return TextToDev(h, text, reply, false); }
extern "C" int32_t ChangeTextToDevcodeDetailER(PLC_H h, PLC_S text, PLC_P reply) {
    return TextToDev(h, text, reply, true);
}
extern "C" int32_t ChangeTextToEdevcode(PLC_H h, PLC_S text, PLC_P reply) { return TextToEdev(h, text, reply, false); }
extern "C" int32_t ChangeTextToEdevcodeDetailER(PLC_H h, PLC_S text, PLC_P reply) {
    return TextToEdev(h, text, reply, true);
}
extern "C" int32_t ChangeDevToTextcode(PLC_H h, PLC_P name, PLC_P reply) {
    return DevToText(h, static_cast<const PlcDeviceName*>(name), nullptr, reply);
}
extern "C" int32_t ChangeDevToTextcodeDetailER(PLC_H h, PLC_P name, PLC_P reply) {
    return DevToText(h, static_cast<const PlcDeviceName*>(name), nullptr, reply);
}
extern "C" int32_t ChangeEdevToTextcode(PLC_H h, PLC_P name, PLC_P reply) {
    return DevToText(h, nullptr, static_cast<const PlcExtDeviceName*>(name), reply);
}
extern "C" int32_t ChangeEdevToTextcodeDetailER(PLC_H h, PLC_P name, PLC_P reply) {
    return DevToText(h, nullptr, static_cast<const PlcExtDeviceName*>(name), reply);
}

namespace twr::plc::conv {
namespace {

// A device's P-code operand: the operand of the model's instruction stream {u8 0 (device), u8 device
// code, i32 number}.
constexpr std::int32_t kOperandSize = 6;

std::int32_t FromPcode(PLC_H handle, PLC_P pcode, PLC_I size, DeviceRef& device) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(handle, in)) return code;
    if (!pcode || size < kOperandSize) return PLC_CONV_ARGUMENT;
    const auto* b = static_cast<const std::uint8_t*>(pcode);
    const DeviceKind* kind = FindDeviceKind(b[1]);
    if (b[0] != 0) return PLC_CONV_INPUT;
    if (!kind) return PLC_CONV_DEVICE_KIND;
    std::uint32_t number = 0;
    std::memcpy(&number, b + 2, 4);
    if (number > 0xFFFF) return PLC_CONV_DEVICE_NUMBER;
    device = {kind->code, number};
    return 0;
}

// Writes the operand of `device` when `buffer` is given; the size through `size` always.
std::int32_t ToPcode(PLC_H handle, std::uint8_t code, std::uint16_t number, PLC_P buffer, PLC_IP size) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t c = Opened(handle, in)) return c;
    if (!size) return PLC_CONV_ARGUMENT;
    if (!FindDeviceKind(code)) return PLC_CONV_DEVICE_KIND;
    *size = kOperandSize;
    if (buffer) {
        auto* b = static_cast<std::uint8_t*>(buffer);
        b[0] = 0;
        b[1] = code;
        const std::uint32_t n = number;
        std::memcpy(b + 2, &n, 4);
    }
    return 0;
}

}  // namespace
}  // namespace twr::plc::conv

extern "C" int32_t ChangePToDevcode(PLC_H h, PLC_P pcode, PLC_I size, PLC_P reply) {
    DeviceRef device;
    if (!reply) return PLC_CONV_ARGUMENT;
    if (const std::int32_t code = FromPcode(h, pcode, size, device)) return code;
    PlcDeviceName name{static_cast<std::uint8_t>(device.code), 0, static_cast<std::uint16_t>(device.number), 0};
    std::memcpy(reply, &name, sizeof name);
    return 0;
}

extern "C" int32_t ChangePToEdevcode(PLC_H h, PLC_P pcode, PLC_I size, PLC_P reply) {
    DeviceRef device;
    if (!reply) return PLC_CONV_ARGUMENT;
    if (const std::int32_t code = FromPcode(h, pcode, size, device)) return code;
    PlcExtDeviceName name{
        static_cast<std::uint8_t>(device.code), 0, static_cast<std::uint16_t>(device.number), 0, 0, 0};
    std::memcpy(reply, &name, sizeof name);
    return 0;
}

extern "C" int32_t ChangeDevToPcode(PLC_H h, PLC_P name, PLC_P buffer, PLC_IP size) {
    if (!name) return PLC_CONV_ARGUMENT;
    PlcDeviceName n;
    std::memcpy(&n, name, sizeof n);
    return ToPcode(h, n.cDevCode, n.wDevNo, buffer, size);
}

extern "C" int32_t ChangeEdevToPcode(PLC_H h, PLC_P name, PLC_P buffer, PLC_IP size) {
    if (!name) return PLC_CONV_ARGUMENT;
    PlcExtDeviceName n;
    std::memcpy(&n, name, sizeof n);
    // The model's instruction stream has no index modification.
    if (n.wDevMod != 0 || n.cExtCode != 0) return PLC_CONV_NOT_REPRESENTABLE;
    return ToPcode(h, n.cDevCode, n.wDevNo, buffer, size);
}

namespace twr::plc::conv {
namespace {

std::int32_t PlcconvKind(PLC_H h, std::uint8_t code, PLC_P kind) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t c = Opened(h, in)) return c;
    if (!kind) return PLC_CONV_ARGUMENT;
    if (!FindDeviceKind(code)) return PLC_CONV_DEVICE_KIND;
    const std::int16_t width = static_cast<std::int16_t>(WidthClass(static_cast<DeviceCode>(code)));
    std::memcpy(kind, &width, sizeof width);
    return 0;
}

// Inside the table: 0 with 1 written; outside: the out-of-range code with 0 written.
std::int32_t Range(PLC_H h, std::uint8_t code, std::uint16_t number, PLC_P table, PLC_P range) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t c = Opened(h, in)) return c;
    if (!range) return PLC_CONV_ARGUMENT;
    const std::int32_t count = RangeCount(table, code);
    if (count == -2) return PLC_CONV_ARGUMENT;
    if (count == -1) return PLC_CONV_DEVICE_KIND;
    const std::int16_t inside = number < count ? 1 : 0;
    std::memcpy(range, &inside, sizeof inside);
    return inside ? 0 : PLC_CONV_OUT_OF_RANGE;
}

}  // namespace
}  // namespace twr::plc::conv

extern "C" int32_t CheckDeviceKind(PLC_H h, PLC_P name, PLC_P kind) {
    if (!name) return PLC_CONV_ARGUMENT;
    return PlcconvKind(h, static_cast<const PlcDeviceName*>(name)->cDevCode, kind);
}
extern "C" int32_t CheckEDeviceKind(PLC_H h, PLC_P name, PLC_P kind) {
    if (!name) return PLC_CONV_ARGUMENT;
    return PlcconvKind(h, static_cast<const PlcExtDeviceName*>(name)->cDevCode, kind);
}
extern "C" int32_t CheckDeviceRange(PLC_H h, PLC_P name, PLC_P table, PLC_P range) {
    if (!name) return PLC_CONV_ARGUMENT;
    PlcDeviceName n;
    std::memcpy(&n, name, sizeof n);
    return Range(h, n.cDevCode, n.wDevNo, table, range);
}
extern "C" int32_t CheckEDeviceRange(PLC_H h, PLC_P name, PLC_P table, PLC_P range) {
    if (!name) return PLC_CONV_ARGUMENT;
    PlcExtDeviceName n;
    std::memcpy(&n, name, sizeof n);
    return Range(h, n.cDevCode, n.wDevNo, table, range);
}
extern "C" int32_t ReadDeviceRange(PLC_H h, PLC_I code, PLC_I, PLC_P table, PLC_P range) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t c = Opened(h, in)) return c;
    if (!range) return PLC_CONV_ARGUMENT;
    const std::int32_t count = RangeCount(table, static_cast<std::uint8_t>(code));
    if (count == -2) return PLC_CONV_ARGUMENT;
    if (count == -1) return PLC_CONV_DEVICE_KIND;
    const std::uint32_t value = static_cast<std::uint32_t>(count);
    std::memcpy(range, &value, sizeof value);
    return 0;
}
