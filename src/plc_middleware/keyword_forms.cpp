#include "plc_middleware/keyword_forms.h"

#include <algorithm>

#include "plc_middleware/array_allocator.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

std::size_t WideLength(const char16_t* text) {
    std::size_t n = 0;
    while (text && text[n] != 0) ++n;
    return n;
}

bool Raised(char16_t c) { return (c & 0xFF) >= 0x80; }

// The ANSI conversion in the module's code page; nullopt when memory cannot be had.
std::optional<std::string> Ansi(const std::u16string& wide) {
    char* copy = ToAnsiCopy(wide.c_str());
    if (!copy) return std::nullopt;
    std::string text(copy);
    FreeArray(copy);
    return text;
}

void RaiseBytes(std::string& text, std::size_t count) {
    for (std::size_t k = 0; k < text.size() && k < count; ++k)
        text[k] = static_cast<char>(static_cast<unsigned char>(text[k]) + 0x60);
}

}  // namespace

bool KeywordFormA(const std::vector<const char16_t*>& keywords, KeywordFormsA& forms) {
    forms.plain.assign(keywords.size(), std::nullopt);
    forms.raised.assign(keywords.size(), std::nullopt);
    bool anyRaised = false;
    for (const char16_t* k : keywords)
        for (std::size_t i = 0; i < WideLength(k); ++i) anyRaised = anyRaised || Raised(k[i]);
    for (std::size_t n = 0; n < keywords.size(); ++n) {
        const char16_t* k = keywords[n];
        if (!k) continue;
        if (!anyRaised) {
            if (!(forms.plain[n] = Ansi(k))) return false;
            continue;
        }
        // The raised characters in place, 0 elsewhere: the text ends at the first unraised one.
        std::u16string shifted;
        for (std::size_t i = 0; i < WideLength(k) && Raised(k[i]); ++i)
            shifted.push_back(static_cast<char16_t>(k[i] - 0x60));
        auto text = Ansi(shifted);
        if (!text) return false;
        RaiseBytes(*text, text->size());
        forms.raised[n] = std::move(text);
    }
    return true;
}

bool IsAllFfKeyword(const char16_t* keyword) {
    return keyword && WideLength(keyword) == 4 &&
           std::all_of(keyword, keyword + 4, [](char16_t c) { return c == 0xFF; });
}

std::optional<std::string> KeywordFormB(const char16_t* keyword) {
    const std::size_t n = std::min<std::size_t>(WideLength(keyword), 32);
    std::u16string shifted;
    for (std::size_t i = 0; i < n; ++i)
        shifted.push_back(Raised(keyword[i]) ? static_cast<char16_t>((keyword[i] & 0xFF) - 0x60) : keyword[i]);
    auto text = Ansi(shifted);
    if (text) RaiseBytes(*text, text->size());
    return text;
}

std::optional<std::string> KeywordFormC(const char16_t* keyword) {
    if (!keyword) return std::nullopt;
    const std::size_t n = std::min<std::size_t>(WideLength(keyword), 32);
    if (n > 0 && Raised(keyword[0])) {
        std::u16string shifted;
        for (std::size_t i = 0; i < n; ++i) shifted.push_back(static_cast<char16_t>((keyword[i] & 0xFF) - 0x60));
        auto text = Ansi(shifted);
        if (text) RaiseBytes(*text, n);
        return text;
    }
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(keyword[i] & 0xFF));
    return bytes;
}

}  // namespace twr::plcmw
