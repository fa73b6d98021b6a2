#include "plc_middleware/text_conversion.h"

#include <cstring>
#include <string>

#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/module_state.h"

namespace twr::plcmw {

namespace {

std::string TextConversionAnsi(const char16_t* wide) {
    return wide == nullptr ? std::string() : text::ToCodePage(com::Utf16ToUtf8(wide), ModuleCodePage());
}

std::u16string Wide(const char* ansi) {
    return ansi == nullptr ? std::u16string() : com::Utf8ToUtf16(text::FromCodePage(ansi, ModuleCodePage()));
}

}  // namespace

text::CodePage ModuleCodePage() { return ModuleState().codePage; }

std::size_t AnsiSize(const char16_t* wide) { return TextConversionAnsi(wide).size() + 1; }

std::size_t WideSize(const char* ansi) { return Wide(ansi).size() + 1; }

char* ToAnsiCopy(const char16_t* wide) {
    if (wide == nullptr) return nullptr;
    const std::string ansi = TextConversionAnsi(wide);
    auto* copy = static_cast<char*>(AllocateArray(ansi.size() + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, ansi.c_str(), ansi.size() + 1);
    return copy;
}

void ToAnsiInto(char* buffer, const char16_t* wide) {
    const std::string ansi = TextConversionAnsi(wide);
    std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
}

std::size_t ToAnsiInto(char* buffer, const char16_t* wide, std::size_t limit) {
    const std::string ansi = TextConversionAnsi(wide);
    const text::CodePage codePage = ModuleCodePage();
    std::size_t n = 0;
    while (n < ansi.size()) {
        const std::size_t width = text::IsLeadByte(static_cast<unsigned char>(ansi[n]), codePage) ? 2 : 1;
        if (n + width > limit || n + width > ansi.size()) break;
        n += width;
    }
    std::memcpy(buffer, ansi.data(), n);
    buffer[n] = '\0';
    return n;
}

void ToWideInto(char16_t* buffer, const char* ansi) {
    const std::u16string wide = Wide(ansi);
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
}

bool AnsiTextHolder::SetFromWide(const char16_t* wide) {
    Release();
    if (wide == nullptr) return true;
    text_ = ToAnsiCopy(wide);
    return text_ != nullptr;
}

void AnsiTextHolder::Set(char* text) {
    if (text != text_) Release();
    text_ = text;
}

char* AnsiTextHolder::Take() {
    char* text = text_;
    text_ = nullptr;
    return text;
}

void AnsiTextHolder::Release() {
    FreeArray(text_);
    text_ = nullptr;
}

bool ByteBufferHolder::Allocate(std::size_t size) {
    Release();
    if (size == 0) return false;
    buffer_ = static_cast<unsigned char*>(AllocateArray(size));
    if (buffer_ == nullptr) return false;
    std::memset(buffer_, 0, size);
    size_ = size;
    return true;
}

void ByteBufferHolder::Release() {
    FreeArray(buffer_);
    buffer_ = nullptr;
    size_ = 0;
}

std::int32_t RegistStatusFlag(std::int32_t value) {
    switch (value) {
    case 0: return 1;
    case 2: return 3;
    default: return -1;
    }
}

std::int32_t FreeStatusFlag(std::int32_t value) {
    switch (value) {
    case 0: return 0;
    case 2: return 2;
    default: return -1;
    }
}

}  // namespace twr::plcmw
