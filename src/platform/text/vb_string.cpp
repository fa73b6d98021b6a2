#include "platform/text/vb_string.h"

#include "platform/text/code_page.h"
#include "platform/text/utf.h"
#include "platform/text/vb_error.h"

namespace twr::text {

namespace {

using vb::VbErrInvalidCall;

void CheckArgument(bool ok) {
    if (!ok) vb::RaiseVbError(VbErrInvalidCall);
}

char16_t UpperUnit(char16_t u) {
    if (u >= u'a' && u <= u'z') return static_cast<char16_t>(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 32);
    return u;
}

char16_t LowerUnit(char16_t u) {
    if (u >= u'A' && u <= u'Z') return static_cast<char16_t>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char16_t>(u + 32);
    return u;
}

bool IsAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

int Len(std::string_view s) {
    if (IsAscii(s)) return static_cast<int>(s.size());
    return static_cast<int>(Utf8ToUtf16(s).size());
}

std::string Left(std::string_view s, long long length) {
    CheckArgument(length >= 0);
    const std::u16string u = Utf8ToUtf16(s);
    if (static_cast<std::size_t>(length) >= u.size()) return std::string(s);
    return Utf16ToUtf8(std::u16string_view(u).substr(0, static_cast<std::size_t>(length)));
}

std::string Right(std::string_view s, long long length) {
    CheckArgument(length >= 0);
    const std::u16string u = Utf8ToUtf16(s);
    if (static_cast<std::size_t>(length) >= u.size()) return std::string(s);
    return Utf16ToUtf8(std::u16string_view(u).substr(u.size() - static_cast<std::size_t>(length)));
}

std::string Mid(std::string_view s, long long start, long long length) {
    CheckArgument(start >= 1 && length >= -1);
    const std::u16string u = Utf8ToUtf16(s);
    if (static_cast<std::size_t>(start) > u.size()) return {};
    const std::size_t from = static_cast<std::size_t>(start - 1);
    const std::size_t count = length < 0 ? std::u16string::npos : static_cast<std::size_t>(length);
    return Utf16ToUtf8(std::u16string_view(u).substr(from, count));
}

int InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

int InStr(long long start, std::string_view s, std::string_view find) {
    CheckArgument(start >= 1);
    const std::u16string u = Utf8ToUtf16(s);
    const std::u16string f = Utf8ToUtf16(find);
    if (u.empty() || static_cast<std::size_t>(start) > u.size()) return 0;
    if (f.empty()) return static_cast<int>(start);
    const std::size_t at = u.find(f, static_cast<std::size_t>(start - 1));
    return at == std::u16string::npos ? 0 : static_cast<int>(at + 1);
}

int InStrRev(std::string_view s, std::string_view find, long long start) {
    CheckArgument(start == -1 || start >= 1);
    const std::u16string u = Utf8ToUtf16(s);
    const std::u16string f = Utf8ToUtf16(find);
    const long long end = start == -1 ? static_cast<long long>(u.size()) : start;
    if (end > static_cast<long long>(u.size())) return 0;
    if (f.empty()) return static_cast<int>(end);
    if (static_cast<long long>(f.size()) > end) return 0;
    const std::size_t at = u.rfind(f, static_cast<std::size_t>(end) - f.size());
    return at == std::u16string::npos ? 0 : static_cast<int>(at + 1);
}

std::string LTrim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}

std::string RTrim(std::string_view s) {
    const std::size_t b = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string UCase(std::string_view s) {
    std::u16string u = Utf8ToUtf16(s);
    for (auto& c : u) c = UpperUnit(c);
    return Utf16ToUtf8(u);
}

std::string LCase(std::string_view s) {
    std::u16string u = Utf8ToUtf16(s);
    for (auto& c : u) c = LowerUnit(c);
    return Utf16ToUtf8(u);
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with, long long start,
                    long long count) {
    CheckArgument(start >= 1 && count >= -1);
    const std::u16string u = Utf8ToUtf16(s);
    if (static_cast<std::size_t>(start) > u.size()) return {};
    const std::u16string_view rest = std::u16string_view(u).substr(static_cast<std::size_t>(start - 1));
    const std::u16string f = Utf8ToUtf16(find);
    if (f.empty() || count == 0) return Utf16ToUtf8(rest);
    const std::u16string w = Utf8ToUtf16(with);
    std::u16string out;
    std::size_t pos = 0;
    long long done = 0;
    while (count < 0 || done < count) {
        const std::size_t at = rest.find(f, pos);
        if (at == std::u16string_view::npos) break;
        out.append(rest.substr(pos, at - pos));
        out.append(w);
        pos = at + f.size();
        ++done;
    }
    out.append(rest.substr(pos));
    return Utf16ToUtf8(out);
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter, long long limit) {
    CheckArgument(limit >= -1);
    std::vector<std::string> parts;
    if (s.empty() || limit == 0) return parts;
    if (delimiter.empty() || limit == 1) {
        parts.emplace_back(s);
        return parts;
    }
    // Splitting the UTF-8 bytes is exact: a valid UTF-8 delimiter only matches whole characters.
    std::size_t pos = 0;
    while (limit < 0 || static_cast<long long>(parts.size()) < limit - 1) {
        const std::size_t at = s.find(delimiter, pos);
        if (at == std::string_view::npos) break;
        parts.emplace_back(s.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
    parts.emplace_back(s.substr(pos));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(delimiter);
        out.append(parts[i]);
    }
    return out;
}

std::string Space(long long n) {
    CheckArgument(n >= 0);
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string String(long long n, std::string_view ch) {
    CheckArgument(n >= 0 && !ch.empty());
    std::size_t pos = 0;
    NextCodePoint(ch, pos);
    const std::string_view one = ch.substr(0, pos);
    std::string out;
    out.reserve(one.size() * static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i) out.append(one);
    return out;
}

int AscW(std::string_view s) {
    CheckArgument(!s.empty());
    return Utf8ToUtf16(s).front();
}

std::string ChrW(int code) {
    CheckArgument(code >= -32768 && code <= 65535);
    return Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(code & 0xFFFF)));
}

int Asc(std::string_view s) {
    CheckArgument(!s.empty());
    std::size_t pos = 0;
    NextCodePoint(s, pos);
    const std::string bytes = ToCodePage(s.substr(0, pos));
    if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
    const int code = (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
    return code >= 0x8000 ? code - 0x10000 : code;
}

std::string Chr(int code) {
    CheckArgument(code >= -32768 && code <= 65535);
    const unsigned v = static_cast<unsigned>(code) & 0xFFFF;
    std::string bytes;
    if (v > 0xFF) bytes += static_cast<char>(v >> 8);
    bytes += static_cast<char>(v & 0xFF);
    return FromCodePage(bytes);
}

int StrComp(std::string_view a, std::string_view b, bool binaryCompare) {
    std::u16string ua = Utf8ToUtf16(a);
    std::u16string ub = Utf8ToUtf16(b);
    if (!binaryCompare) {
        for (auto& c : ua) c = LowerUnit(c);
        for (auto& c : ub) c = LowerUnit(c);
    }
    const int r = ua.compare(ub);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace twr::text
