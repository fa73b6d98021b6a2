#include "plc_middleware/text_containers.h"

#include <cstring>

#include "plc_middleware/array_allocator.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

int AnsiTextList::Assign(std::size_t count, const char16_t* const* texts) {
    Free();
    if (count == 0) return 1;
    if (texts == nullptr) return 0;
    auto** list = static_cast<char**>(AllocateArray(count * sizeof(char*)));
    if (list == nullptr) return 0;
    for (std::size_t i = 0; i < count; ++i) {
        list[i] = nullptr;
        if (texts[i] == nullptr) continue;
        list[i] = ToAnsiCopy(texts[i]);
        if (list[i] == nullptr) {
            for (std::size_t j = 0; j < i; ++j) FreeArray(list[j]);
            FreeArray(list);
            return 0;
        }
    }
    texts_ = list;
    count_ = count;
    return 1;
}

void AnsiTextList::Free() {
    for (std::size_t i = 0; i < count_; ++i) FreeArray(texts_[i]);
    FreeArray(texts_);
    texts_ = nullptr;
    count_ = 0;
}

int SizedBufferArray::Create(std::size_t count) {
    FreeAll();
    if (count == 0) return 1;
    auto* items = static_cast<Item*>(AllocateArray(count * sizeof(Item)));
    if (items == nullptr) return 0;
    for (std::size_t i = 0; i < count; ++i) items[i] = Item{};
    items_ = items;
    count_ = count;
    return 1;
}

int SizedBufferArray::AllocateBuffers() {
    if (items_ == nullptr) return 0;
    FreeBuffers();
    for (std::size_t i = 0; i < count_; ++i) {
        if (items_[i].size == 0) continue;
        items_[i].buffer = static_cast<unsigned char*>(AllocateArray(items_[i].size));
        if (items_[i].buffer == nullptr) {
            FreeBuffers();
            return 0;
        }
        std::memset(items_[i].buffer, 0, items_[i].size);
    }
    return 1;
}

void SizedBufferArray::FreeBuffers() {
    for (std::size_t i = 0; i < count_; ++i) {
        FreeArray(items_[i].buffer);
        items_[i].buffer = nullptr;
    }
}

void SizedBufferArray::FreeAll() {
    FreeBuffers();
    FreeArray(items_);
    items_ = nullptr;
    count_ = 0;
}

std::size_t GrowableText::CapacityFor(std::size_t needed) {
    std::size_t capacity = 8;
    while (capacity < needed) capacity *= 2;
    return capacity;
}

int GrowableText::Set(const char* text) {
    const std::size_t length = text ? std::strlen(text) : 0;
    if (capacity_ < length + 1) {
        const std::size_t capacity = CapacityFor(length + 1);
        auto* buffer = static_cast<char*>(AllocateArray(capacity));
        if (buffer == nullptr) {
            Free();
            return 0;
        }
        // The text may lie in the old buffer: copy it before that goes.
        if (length != 0) std::memcpy(buffer, text, length);
        FreeArray(buffer_);
        buffer_ = buffer;
        capacity_ = capacity;
    } else if (length != 0) {
        std::memmove(buffer_, text, length);
    }
    buffer_[length] = '\0';
    length_ = length;
    return 1;
}

int GrowableText::Append(const char* text) {
    const std::size_t added = text ? std::strlen(text) : 0;
    const std::size_t length = length_ + added;
    if (capacity_ < length + 1) {
        const std::size_t capacity = CapacityFor(length + 1);
        auto* buffer = static_cast<char*>(AllocateArray(capacity));
        if (buffer == nullptr) {
            Free();
            return 0;
        }
        if (length_ != 0) std::memcpy(buffer, buffer_, length_);
        // The appended text may be this text's own buffer: copy it before that goes.
        if (added != 0) std::memcpy(buffer + length_, text, added);
        FreeArray(buffer_);
        buffer_ = buffer;
        capacity_ = capacity;
    } else if (added != 0) {
        std::memmove(buffer_ + length_, text, added);
    }
    buffer_[length] = '\0';
    length_ = length;
    return 1;
}

void GrowableText::Free() {
    FreeArray(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

std::int32_t PasswordModeMap(std::int32_t mode) {
    switch (mode) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    default: return -1;
    }
}

}  // namespace twr::plcmw
