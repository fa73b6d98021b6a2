// The small containers the methods share for converted texts and work buffers, and the map of
// the password registration's mode. Every block comes from the array allocator.
#pragma once
#include <cstddef>
#include <cstdint>

namespace twr::plcmw {

// A count and an owned array of owned ANSI texts (an entry may be null).
class AnsiTextList {
public:
    AnsiTextList() = default;
    ~AnsiTextList() { Free(); }
    AnsiTextList(const AnsiTextList&) = delete;
    AnsiTextList& operator=(const AnsiTextList&) = delete;

    // The ANSI copies of `count` wide texts in place of the old list (a null text gives a null
    // entry): 1, or 0 with the list empty when memory cannot be had.
    int Assign(std::size_t count, const char16_t* const* texts);
    void Free();
    std::size_t Count() const { return count_; }
    char* const* Texts() const { return texts_; }
    const char* At(std::size_t i) const { return texts_[i]; }

private:
    std::size_t count_ = 0;
    char** texts_ = nullptr;
};

// A count and an owned array of {size, buffer} entries; the caller fills the sizes.
class SizedBufferArray {
public:
    struct Item {
        std::uint32_t size = 0;
        unsigned char* buffer = nullptr;  // null until allocated
    };

    SizedBufferArray() = default;
    ~SizedBufferArray() { FreeAll(); }
    SizedBufferArray(const SizedBufferArray&) = delete;
    SizedBufferArray& operator=(const SizedBufferArray&) = delete;

    // Frees everything held, then an array of `count` entries (sizes 0, buffers null): 1, or 0
    // when memory cannot be had.
    int Create(std::size_t count);
    // A buffer of its size for every entry with a nonzero size (the old buffers freed first): 1; 0
    // without an array, or with every buffer freed again when one cannot be had.
    int AllocateBuffers();
    void FreeBuffers();
    void FreeAll();
    std::size_t Count() const { return count_; }
    Item& operator[](std::size_t i) { return items_[i]; }
    const Item& operator[](std::size_t i) const { return items_[i]; }

private:
    std::size_t count_ = 0;
    Item* items_ = nullptr;
};

// An owned, growable text; its capacity is a power of two of at least 8 bytes (0 when empty).
class GrowableText {
public:
    GrowableText() = default;
    ~GrowableText() { Free(); }
    GrowableText(const GrowableText&) = delete;
    GrowableText& operator=(const GrowableText&) = delete;

    // The smallest power of two from 8 that holds `needed` bytes.
    static std::size_t CapacityFor(std::size_t needed);
    // 1, or 0 with the text empty and its capacity 0 when memory cannot be had.
    int Set(const char* text);
    int Append(const char* text);
    void Free();
    const char* Text() const { return buffer_ ? buffer_ : ""; }
    std::size_t Length() const { return length_; }
    std::size_t Capacity() const { return capacity_; }

private:
    char* buffer_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};

// The library's mode of the password registration from the COM value: 0 -> 1, 1 -> 0, 2 -> 3,
// any other value -1.
std::int32_t PasswordModeMap(std::int32_t mode);

}  // namespace twr::plcmw
