// Texts between the COM side (UTF-16) and the outside libraries (ANSI in the machine's code page,
// the installation's, read once at module start), the owning holders of ANSI copies and byte
// buffers, and the status flags of paired registration and release operations.
//
// Conversions fail only when memory cannot be had; a character the code page cannot hold becomes
// "?". Every block here comes from the array allocator (array_allocator.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/text/code_page.h"

namespace twr::plcmw {

// The module's ANSI code page (windows-1252 until module start reads the installation's).
text::CodePage ModuleCodePage();

// The ANSI size of a wide text, its terminator included (1 for null).
std::size_t AnsiSize(const char16_t* wide);
// The wide size of an ANSI text in characters, its terminator included (1 for null).
std::size_t WideSize(const char* ansi);

// A new ANSI copy (free it with FreeArray): null for a null text or when memory cannot be had.
char* ToAnsiCopy(const char16_t* wide);
// Into a buffer of at least AnsiSize(wide) bytes, terminated. A null text gives "".
void ToAnsiInto(char* buffer, const char16_t* wide);
// At most `limit` bytes and the terminator right after them (the buffer holds limit + 1 bytes). A
// double-byte character that does not fit whole is left out. The count of bytes written before
// the terminator.
std::size_t ToAnsiInto(char* buffer, const char16_t* wide, std::size_t limit);
// Into a buffer of at least WideSize(ansi) characters, terminated. A null text gives "".
void ToWideInto(char16_t* buffer, const char* ansi);

// Owns one ANSI text; empty is null. Released when the holder goes.
class AnsiTextHolder {
public:
    AnsiTextHolder() = default;
    ~AnsiTextHolder() { Release(); }
    AnsiTextHolder(const AnsiTextHolder&) = delete;
    AnsiTextHolder& operator=(const AnsiTextHolder&) = delete;

    // Forgets the text without freeing it.
    void Clear() { text_ = nullptr; }
    // The ANSI copy of `wide` in place of the old text; a null text leaves the holder empty and
    // succeeds. False when the copy cannot be made (the holder is then empty).
    bool SetFromWide(const char16_t* wide);
    // Takes `text` (a block of the array allocator), freeing the old one.
    void Set(char* text);
    // Hands the text over; the holder becomes empty.
    char* Take();
    void Release();
    const char* Get() const { return text_; }

private:
    char* text_ = nullptr;
};

// Owns one byte buffer. Released when the holder goes.
class ByteBufferHolder {
public:
    ByteBufferHolder() = default;
    ~ByteBufferHolder() { Release(); }
    ByteBufferHolder(const ByteBufferHolder&) = delete;
    ByteBufferHolder& operator=(const ByteBufferHolder&) = delete;

    void Clear() {
        buffer_ = nullptr;
        size_ = 0;
    }
    // Frees the old buffer, then allocates `size` bytes (zeroed). 0 fails and leaves the holder
    // empty (callers answer a failure as out of memory, 0x10000011).
    bool Allocate(std::size_t size);
    void Release();
    unsigned char* Get() const { return buffer_; }
    std::size_t Size() const { return size_; }

private:
    unsigned char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

// The library's flag of a paired operation from the COM value 0 or 2: register 0 -> 1, 2 -> 3;
// free 0 -> 0, 2 -> 2; any other value -1 (passed on; the library rejects it).
std::int32_t RegistStatusFlag(std::int32_t value);
std::int32_t FreeStatusFlag(std::int32_t value);

}  // namespace twr::plcmw
