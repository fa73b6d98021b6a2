#include "platform/text/code_page.h"

#include <iconv.h>
#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "platform/state/state_resets.h"
#include "platform/text/utf.h"

namespace twr::text {

namespace {

std::atomic<int> currentCodePage{static_cast<int>(CodePage::Windows1252)};

// One iconv descriptor per thread, code page and direction, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert this code page");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible of [in, in + inLeft) and appends to out. Returns the errno of
    // the stop (0 when everything was converted); in and inLeft are advanced.
    int Run(const char*& in, std::size_t& inLeft, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr);
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                return errno;
            }
        }
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, outPtr);
        return 0;
    }

private:
    iconv_t cd_;
};

Converter& Encoder(CodePage cp) {
    if (cp == CodePage::Cp932) {
        thread_local Converter c("CP932", "UTF-8");
        return c;
    }
    thread_local Converter c("WINDOWS-1252", "UTF-8");
    return c;
}

Converter& Decoder(CodePage cp) {
    if (cp == CodePage::Cp932) {
        thread_local Converter c("UTF-8", "CP932");
        return c;
    }
    thread_local Converter c("UTF-8", "WINDOWS-1252");
    return c;
}

// The five windows-1252 bytes without a character map to the same-numbered control codes.
bool IsUnassigned1252(unsigned v) { return v == 0x81 || v == 0x8D || v == 0x8F || v == 0x90 || v == 0x9D; }

}  // namespace

CodePage CodePageForLanguage(std::string_view languageCode) {
    return languageCode == "JP" ? CodePage::Cp932 : CodePage::Windows1252;
}

CodePage CurrentCodePage() { return static_cast<CodePage>(currentCodePage.load()); }
void SetCurrentCodePage(CodePage codePage) { currentCodePage.store(static_cast<int>(codePage)); }
void SetCurrentCodePageFromLanguage(std::string_view languageCode) {
    SetCurrentCodePage(CodePageForLanguage(languageCode));
}
void ResetCodePageState() { SetCurrentCodePage(CodePage::Windows1252); }

bool IsLeadByte(unsigned char b, CodePage codePage) {
    return codePage == CodePage::Cp932 && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
}

std::string ToCodePage(std::string_view utf8) { return ToCodePage(utf8, CurrentCodePage()); }
std::string FromCodePage(std::string_view bytes) { return FromCodePage(bytes, CurrentCodePage()); }

bool CodePageHolds(std::string_view utf8) { return CodePageHolds(utf8, CurrentCodePage()); }
bool CodePageHolds(std::string_view utf8, CodePage codePage) {
    return FromCodePage(ToCodePage(utf8, codePage), codePage) == utf8;
}

std::string ToCodePage(std::string_view utf8, CodePage codePage) {
    std::string out;
    out.reserve(utf8.size());
    Converter& conv = Encoder(codePage);
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    while (left > 0) {
        if (conv.Run(in, left, out) == 0) break;
        // The character at 'in' has no code-page form (or is malformed): write "?" for it.
        std::size_t pos = static_cast<std::size_t>(in - utf8.data());
        const std::size_t start = pos;
        const char32_t cp = NextCodePoint(utf8, pos);
        if (codePage == CodePage::Windows1252 && cp < 0x100 && IsUnassigned1252(cp))
            out += static_cast<char>(cp);
        else
            out += '?';
        in += pos - start;
        left -= pos - start;
    }
    return out;
}

std::string FromCodePage(std::string_view bytes, CodePage codePage) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    Converter& conv = Decoder(codePage);
    const char* in = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        if (conv.Run(in, left, out) == 0) break;
        const auto b = static_cast<unsigned char>(*in);
        if (codePage == CodePage::Windows1252 && IsUnassigned1252(b))
            AppendUtf8(out, b);
        else
            out += '?';
        ++in;
        --left;
    }
    return out;
}

}  // namespace twr::text

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_platform_code_page, twr::state::kRankPlatformCodePage, "platform code page",
                twr::text::ResetCodePageState)
