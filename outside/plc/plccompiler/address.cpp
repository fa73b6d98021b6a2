// The address converter between IEC notation and the model's device notation:
//   %IXa.b <-> X(16a+b)   %QXa.b <-> Y(16a+b)   %MXa.b <-> M(16a+b)   (b from 0 to 15)
//   %MWn <-> Dn           %MDn <-> the 32-bit pair Dn, Dn+1
// Letter case is ignored; the answers are upper case. Any other address is invalid.
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "outside/plc/abi/plc_compiler_records.h"
#include "outside/plc/model/devices.h"
#include "outside/plc/plccompiler/compiler.h"
#include "outside/plc/plccompiler/plccompiler.h"

#define PLC_COMPILER_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY

namespace twr::plc::compiler {
namespace {

constexpr std::uint32_t kMaxNumber = 0xFFFF;

// An address of the table in both notations.
struct Address {
    int notation = 0;  // 1 IEC, 2 device notation (how it was written)
    char area = 0;     // 'I', 'Q', 'M'
    char size = 0;     // 'X', 'W', 'D'
    std::uint32_t word = 0;
    int bit = -1;
    DeviceRef device{DeviceCode::D, 0};
    int widthClass = 0;
    std::string Iec() const {
        std::string t = std::string("%") + area + size + std::to_string(word);
        if (size == 'X') t += "." + std::to_string(bit);
        return t;
    }
    std::string Device() const { return DeviceText(device); }
};

bool Digits(const std::string& s) {
    return !s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<Address> ParseIec(const char* text) {
    if (!text) return std::nullopt;
    std::string t;
    for (const char* p = text; *p; ++p) t += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (t.size() < 4 || t[0] != '%') return std::nullopt;
    Address a;
    a.notation = 1;
    a.area = t[1];
    a.size = t[2];
    const std::string rest = t.substr(3);
    if (a.size == 'X') {
        if (a.area != 'I' && a.area != 'Q' && a.area != 'M') return std::nullopt;
        const auto dot = rest.find('.');
        if (dot == std::string::npos || !Digits(rest.substr(0, dot)) || !Digits(rest.substr(dot + 1)))
            return std::nullopt;
        a.word = static_cast<std::uint32_t>(std::stoul(rest.substr(0, dot)));
        a.bit = std::stoi(rest.substr(dot + 1));
        if (a.bit > 15 || a.word > kMaxNumber / 16) return std::nullopt;
        a.device = {a.area == 'I' ? DeviceCode::X : a.area == 'Q' ? DeviceCode::Y : DeviceCode::M, a.word * 16 + a.bit};
        a.widthClass = 1;
    } else if ((a.size == 'W' || a.size == 'D') && a.area == 'M') {
        if (!Digits(rest)) return std::nullopt;
        a.word = static_cast<std::uint32_t>(std::stoul(rest));
        if (a.word > kMaxNumber - (a.size == 'D' ? 1 : 0)) return std::nullopt;
        a.device = {DeviceCode::D, a.word};
        a.widthClass = a.size == 'W' ? 2 : 3;
    } else {
        return std::nullopt;
    }
    return a;
}

// A device text of the table; `doubleWord` reads a D register as the 32-bit pair.
std::optional<Address> ParseDeviceAddress(const char* text, bool doubleWord) {
    if (!text) return std::nullopt;
    const auto d = ParseDevice(text);
    if (!d || d->number > kMaxNumber) return std::nullopt;
    Address a;
    a.notation = 2;
    a.device = *d;
    switch (d->code) {
    case DeviceCode::X:
    case DeviceCode::Y:
    case DeviceCode::M:
        a.area = d->code == DeviceCode::X ? 'I' : d->code == DeviceCode::Y ? 'Q' : 'M';
        a.size = 'X';
        a.word = d->number / 16;
        a.bit = static_cast<int>(d->number % 16);
        a.widthClass = 1;
        return a;
    case DeviceCode::D:
        if (doubleWord && d->number == kMaxNumber) return std::nullopt;
        a.area = 'M';
        a.size = doubleWord ? 'D' : 'W';
        a.word = d->number;
        a.widthClass = doubleWord ? 3 : 2;
        return a;
    default: return std::nullopt;
    }
}

std::optional<Address> ParseEither(const char* text) {
    if (text && text[0] == '%') return ParseIec(text);
    return ParseDeviceAddress(text, false);
}

void FillStructure(const Address& a, PlcAddressStructure& s) {
    std::memset(&s, 0, sizeof s);
    s.notation = a.notation;
    s.deviceCode = static_cast<std::int32_t>(a.device.code);
    s.widthClass = a.widthClass;
    s.number = static_cast<std::int32_t>(a.device.number);
    s.word = static_cast<std::int32_t>(a.word);
    s.bit = a.bit;
    s.area = a.area;
    s.size = a.size;
}

template <typename T>
T* AddressPointer(PLC_X word) {
    return reinterpret_cast<T*>(word);
}

// An instance whose converter is initialised, or the code that says why there is none.
std::int32_t Ready(PLC_H handle, std::shared_ptr<Instance>& in) {
    in = Find(handle);
    if (!in) return PLC_COMPILER_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    return in->converter ? 0 : PLC_COMPILER_ORDER;
}

// Hands out a text through an out argument.
std::int32_t PutText(PLC_X word, const std::string& text) {
    auto* out = AddressPointer<char*>(word);
    *out = TaskText(text);
    return *out ? 0 : PLC_COMPILER_MEMORY;
}

}  // namespace
}  // namespace twr::plc::compiler

using namespace twr::plc;
using namespace twr::plc::compiler;

#define CONVERTER_READY()         \
    std::shared_ptr<Instance> in; \
    if (const std::int32_t code = Ready(handle, in)) return code

int32_t InitializeAddressConverter(PLC_H handle, PlcCompileRecord settings) {
    (void)settings;  // the model's table has no settings
    const auto in = Find(handle);
    if (!in) return PLC_COMPILER_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    in->converter = true;
    return 0;
}

// IECToPLEXAAddress(IEC text, three values, device code out, device text out).
int32_t IECToPLEXAAddress(PLC_H handle, PLC_X text, PLC_X, PLC_X, PLC_X, PLC_X code, PLC_X out) {
    CONVERTER_READY();
    if (!AddressPointer<std::int32_t>(code) || !AddressPointer<char*>(out)) return PLC_COMPILER_ARGUMENT;
    *AddressPointer<char*>(out) = nullptr;
    const auto a = ParseIec(AddressPointer<const char>(text));
    if (!a) return PLC_COMPILER_ADDRESS;
    *AddressPointer<std::int32_t>(code) = static_cast<std::int32_t>(a->device.code);
    return PutText(out, a->Device());
}

// CheckIECAddress(IEC text, two values, device code, width class, number and bit out, normalised text out).
int32_t CheckIECAddress(PLC_H handle, PLC_X text, PLC_X, PLC_X, PLC_X code, PLC_X width, PLC_X number, PLC_X bit,
                        PLC_X out) {
    CONVERTER_READY();
    for (PLC_X p : {code, width, number, bit})
        if (!AddressPointer<std::int32_t>(p)) return PLC_COMPILER_ARGUMENT;
    if (!AddressPointer<char*>(out)) return PLC_COMPILER_ARGUMENT;
    *AddressPointer<char*>(out) = nullptr;
    const auto a = ParseIec(AddressPointer<const char>(text));
    if (!a) return PLC_COMPILER_ADDRESS;
    *AddressPointer<std::int32_t>(code) = static_cast<std::int32_t>(a->device.code);
    *AddressPointer<std::int32_t>(width) = a->widthClass;
    *AddressPointer<std::int32_t>(number) = static_cast<std::int32_t>(a->device.number);
    *AddressPointer<std::int32_t>(bit) = a->bit;
    return PutText(out, a->Iec());
}

int32_t IECToStructure(PLC_H handle, PLC_X text, PLC_X structure) {
    CONVERTER_READY();
    auto* s = AddressPointer<PlcAddressStructure>(structure);
    if (!s) return PLC_COMPILER_ARGUMENT;
    const auto a = ParseIec(AddressPointer<const char>(text));
    if (!a) return PLC_COMPILER_ADDRESS;
    FillStructure(*a, *s);
    return 0;
}

// PLEXAToIECAddress(device text, width class (3: the 32-bit pair), two values, width class out, IEC text out).
int32_t PLEXAToIECAddress(PLC_H handle, PLC_X text, PLC_X width, PLC_X, PLC_X, PLC_X widthOut, PLC_X out) {
    CONVERTER_READY();
    if (!AddressPointer<std::int32_t>(widthOut) || !AddressPointer<char*>(out)) return PLC_COMPILER_ARGUMENT;
    *AddressPointer<char*>(out) = nullptr;
    const auto a = ParseDeviceAddress(AddressPointer<const char>(text), static_cast<std::int32_t>(width) == 3);
    if (!a) return PLC_COMPILER_ADDRESS;
    *AddressPointer<std::int32_t>(widthOut) = a->widthClass;
    return PutText(out, a->Iec());
}

int32_t CheckPLEXAAddress(PLC_H handle, PLC_X text, PLC_X width, PLC_X) {
    CONVERTER_READY();
    return ParseDeviceAddress(AddressPointer<const char>(text), static_cast<std::int32_t>(width) == 3)
               ? 0
               : PLC_COMPILER_ADDRESS;
}

int32_t PLEXAToStructure(PLC_H handle, PLC_X text, PLC_X structure) {
    CONVERTER_READY();
    auto* s = AddressPointer<PlcAddressStructure>(structure);
    if (!s) return PLC_COMPILER_ARGUMENT;
    const auto a = ParseDeviceAddress(AddressPointer<const char>(text), false);
    if (!a) return PLC_COMPILER_ADDRESS;
    FillStructure(*a, *s);
    return 0;
}

// CheckAddress(text in either notation, value, notation out, area out, size out, device number out).
int32_t CheckAddress(PLC_H handle, PLC_X text, PLC_X, PLC_X notation, PLC_X area, PLC_X size, PLC_X number) {
    CONVERTER_READY();
    if (!AddressPointer<std::int32_t>(notation) || !AddressPointer<char>(area) || !AddressPointer<char>(size) ||
        !AddressPointer<std::int32_t>(number))
        return PLC_COMPILER_ARGUMENT;
    const auto a = ParseEither(AddressPointer<const char>(text));
    if (!a) return PLC_COMPILER_ADDRESS;
    *AddressPointer<std::int32_t>(notation) = a->notation;
    *AddressPointer<char>(area) = a->area;
    *AddressPointer<char>(size) = a->size;
    *AddressPointer<std::int32_t>(number) = static_cast<std::int32_t>(a->device.number);
    return 0;
}

// The answer: 1 for a bit address, 0 for a word address (either notation), else the address code.
int32_t IsBitDesignationAllowed(PLC_H handle, PLC_X text) {
    CONVERTER_READY();
    const auto a = ParseEither(AddressPointer<const char>(text));
    if (!a) return PLC_COMPILER_ADDRESS;
    return a->widthClass == 1 ? 1 : 0;
}

// The answer: the address's width class (1 bit, 2 word, 3 32-bit), 0 for an invalid address; out the
// device code, the device number and the device text.
int32_t StringToAddressType(PLC_H handle, PLC_X text, PLC_X code, PLC_X number, PLC_X out) {
    CONVERTER_READY();
    if (!AddressPointer<std::int32_t>(code) || !AddressPointer<std::int32_t>(number) || !AddressPointer<char*>(out))
        return 0;
    *AddressPointer<char*>(out) = nullptr;
    const auto a = ParseEither(AddressPointer<const char>(text));
    if (!a) return 0;
    *AddressPointer<std::int32_t>(code) = static_cast<std::int32_t>(a->device.code);
    *AddressPointer<std::int32_t>(number) = static_cast<std::int32_t>(a->device.number);
    if (PutText(out, a->Device()) != 0) return 0;
    return a->widthClass;
}
