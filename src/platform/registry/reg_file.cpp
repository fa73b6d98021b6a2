#include "platform/registry/reg_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/text/code_page.h"

namespace twr::reg {
namespace {

constexpr const char* Header5 = "Windows Registry Editor Version 5.00";
constexpr const char* Header4 = "REGEDIT4";

void AppendUtf16(std::string& out, char32_t c) {
    auto put = [&out](char16_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    if (c >= 0x10000) {
        c -= 0x10000;
        put(static_cast<char16_t>(0xD800 + (c >> 10)));
        put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        put(static_cast<char16_t>(c));
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string HexBytes(const std::string& bytes) {
    std::string r;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        r += buf;
    }
    return r;
}

std::string Quote(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') r += '\\';
        r += c;
    }
    return r + "\"";
}

// "name"=hex(N):xx,xx,... wrapped like the system's own exporter (lines under 80 columns,
// continued with ",\" and two blanks).
void AppendHexLine(std::string& out, const std::string& prefix, const std::string& bytes) {
    std::string line = prefix;
    char buf[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
        line += buf;
        if (i + 1 < bytes.size()) {
            line += ',';
            if (line.size() > 76) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    out += line + "\n";
}

std::string ToBytes(const std::vector<BYTE>& v) { return std::string(v.begin(), v.end()); }

void AppendValue(std::string& out, const std::string& name, const Value& v) {
    std::string lhs = name.empty() ? "@" : Quote(name);
    lhs += "=";
    char buf[32];
    switch (v.type) {
    case REG_SZ: {
        // A string goes out up to its first NUL, as the system's editor writes it; line breaks
        // cannot stand in a quoted string, so such text goes out as UTF-16 hex.
        const std::string text = v.text.substr(0, v.text.find('\0'));
        if (text.find_first_of("\r\n") == std::string::npos) {
            out += lhs + Quote(text) + "\n";
        } else {
            AppendHexLine(out, lhs + "hex(1):", Utf8ToUtf16Le(text) + std::string(2, '\0'));
        }
        return;
    }
    case REG_DWORD:
        if (v.noData) {
            out += lhs + "hex(4):\n";
            return;
        }
        std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
        out += lhs + buf + "\n";
        return;
    case REG_BINARY: AppendHexLine(out, lhs + "hex:", ToBytes(v.binary)); return;
    case REG_EXPAND_SZ:
        AppendHexLine(out, lhs + "hex(2):", v.noData ? std::string() : Utf8ToUtf16Le(v.text) + std::string(2, '\0'));
        return;
    case REG_MULTI_SZ: {
        if (v.noData) {
            out += lhs + "hex(7):\n";
            return;
        }
        std::string bytes;
        for (const std::string& s : v.multi) bytes += Utf8ToUtf16Le(s) + std::string(2, '\0');
        bytes += std::string(2, '\0');
        AppendHexLine(out, lhs + "hex(7):", bytes);
        return;
    }
    default:
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        AppendHexLine(out, lhs + buf, ToBytes(v.binary));
        return;
    }
}

LONG ExportKey(Hive hive, const std::string& key, const std::string& shownPath, std::string& out) {
    std::vector<std::pair<std::string, Value>> values;
    LONG r = EnumValues(hive, key, values);
    if (r != ERROR_SUCCESS) return r;
    std::vector<std::string> subKeys;
    r = EnumSubKeys(hive, key, subKeys);
    if (r != ERROR_SUCCESS) return r;
    out += "\n[" + shownPath + "]\n";
    for (const auto& [name, v] : values) AppendValue(out, name, v);
    for (const std::string& sub : subKeys) {
        r = ExportKey(hive, key.empty() ? sub : key + "\\" + sub, shownPath + "\\" + sub, out);
        if (r == ERROR_FILE_NOT_FOUND) continue;  // deleted meanwhile by another process
        if (r != ERROR_SUCCESS) return r;
    }
    return ERROR_SUCCESS;
}

// --- import -------------------------------------------------------------------------------

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Reads a quoted string starting at s[pos] == '"'; pos ends after the closing quote. A backslash
// takes the next character as it is; in string data a "\0" is no escape the system's editor
// knows, and the string is malformed.
bool ParseQuoted(const std::string& s, std::size_t& pos, std::string& out, bool data = false) {
    if (pos >= s.size() || s[pos] != '"') return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '\\' && pos + 1 < s.size()) {
            char next = s[++pos];
            if (data && next == '0') return false;
            out += next;
        } else if (c == '"') {
            ++pos;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// The line without its comment: from a ";" that stands outside quotes to the end.
std::string StripComment(const std::string& line) {
    bool inQuote = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuote) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inQuote = false;
        } else if (c == '"') {
            inQuote = true;
        } else if (c == ';') {
            return line.substr(0, i);
        }
    }
    return line;
}

bool ParseHexBytes(const std::string& s, std::string& out) {
    out.clear();
    std::string t;
    for (char c : s) {
        if (c != ' ' && c != '\t') t += c;
    }
    if (t.empty()) return true;
    if (t.back() == ',') t.pop_back();  // a continuation that ended the file: the bytes so far stand
    if (t.empty()) return false;
    out.reserve(t.size() / 3 + 1);
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = t.find(',', pos);
        std::size_t stop = comma == std::string::npos ? t.size() : comma;
        if (stop == pos || stop - pos > 2) return false;
        unsigned long long v = 0;
        if (!ParseHexDigits(t.substr(pos, stop - pos), v)) return false;
        out += static_cast<char>(v);
        if (comma == std::string::npos) return true;
        pos = comma + 1;
    }
}

// String data of a hex(1)/hex(2)/hex(7) value as UTF-8: UTF-16LE in version-5 files, the
// machine's code page in REGEDIT4 files.
std::string HexText(const std::string& bytes, bool ansi) {
    return ansi ? text::FromCodePage(bytes)
                : Utf16LeToUtf8(bytes.size() % 2 ? bytes.substr(0, bytes.size() - 1) : bytes);
}

// A string value's data without its terminating NUL.
std::string StringData(const std::string& bytes, bool ansi) {
    std::string b = bytes;
    if (ansi) {
        if (!b.empty() && b.back() == 0) b.pop_back();
    } else {
        if (b.size() % 2) b.pop_back();
        if (b.size() >= 2 && b[b.size() - 1] == 0 && b[b.size() - 2] == 0) b.resize(b.size() - 2);
    }
    return HexText(b, ansi);
}

bool ParseData(const std::string& data, Value& v, bool ansi) {
    if (!data.empty() && data[0] == '"') {
        std::size_t pos = 0;
        v.type = REG_SZ;
        return ParseQuoted(data, pos, v.text, true) && Trim(data.substr(pos)).empty();
    }
    std::string lower;
    for (char c : data) lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    if (lower.rfind("dword:", 0) == 0) {
        std::string digits = Trim(data.substr(6));
        if (digits.empty() || digits.size() > 8) return false;
        unsigned long long d = 0;
        if (!ParseHexDigits(digits, d)) return false;
        v.type = REG_DWORD;
        v.dword = static_cast<DWORD>(d);
        return true;
    }
    DWORD type = REG_BINARY;
    std::size_t colon;
    if (lower.rfind("hex:", 0) == 0) {
        colon = 3;
    } else if (lower.rfind("hex(", 0) == 0) {
        std::size_t close = lower.find("):", 4);
        if (close == std::string::npos || close == 4 || close > 12) return false;
        unsigned long long number = 0;
        if (!ParseHexDigits(lower.substr(4, close - 4), number)) return false;
        type = static_cast<DWORD>(number);
        colon = close + 1;
    } else {
        return false;
    }
    std::string bytes;
    if (!ParseHexBytes(data.substr(colon + 1), bytes)) return false;
    v.type = type;
    if (bytes.empty() && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
        v.noData = true;  // no bytes at all, not even the terminator
        return true;
    }
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: v.text = StringData(bytes, ansi); return true;
    case REG_DWORD:
        if (bytes.empty()) {
            v.noData = true;
            return true;
        }
        if (bytes.size() != 4) return false;
        v.dword = 0;
        for (int i = 0; i < 4; ++i) v.dword |= static_cast<DWORD>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        return true;
    case REG_DWORD_BIG_ENDIAN:
        if (!bytes.empty() && bytes.size() != 4) return false;
        v.binary.assign(bytes.begin(), bytes.end());
        return true;
    case REG_QWORD:
        if (!bytes.empty() && bytes.size() != 8) return false;
        v.binary.assign(bytes.begin(), bytes.end());
        return true;
    case REG_MULTI_SZ: {
        std::string all = HexText(bytes, ansi);
        if (all == std::string(2, '\0')) {  // one empty string, then the list's end
            v.multi.emplace_back();
            return true;
        }
        std::string cur;
        for (char c : all) {
            if (c == '\0') {
                if (cur.empty()) break;
                v.multi.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) v.multi.push_back(cur);
        return true;
    }
    default: v.binary.assign(bytes.begin(), bytes.end()); return true;
    }
}

}  // namespace

bool ParseHexDigits(const std::string& digits, unsigned long long& value) {
    if (digits.empty() || digits.size() > 16) return false;
    value = 0;
    for (char c : digits) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned long long>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned long long>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned long long>(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

std::string Utf8ToUtf16Le(const std::string& utf8) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char b = s[i];
        char32_t c;
        std::size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        } else {
            AppendUtf16(out, 0xFFFD);
            ++i;
            continue;
        }
        if (i + len > n) {
            AppendUtf16(out, 0xFFFD);
            break;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendUtf16(out, 0xFFFD);
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += len;
    }
    return out;
}

std::string Utf16LeToUtf8(const std::string& utf16le) {
    std::string out;
    std::size_t n = utf16le.size() / 2;
    auto unit = [&utf16le](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(utf16le[2 * i]) |
                                     (static_cast<unsigned char>(utf16le[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < n; ++i) {
        char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            AppendUtf8(out, c);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

LONG ExportRegText(Hive hive, const std::string& key, std::string& text) {
    std::string k = key;
    while (!k.empty() && k.back() == '\\') k.pop_back();
    if (!KeyExists(hive, k)) return ERROR_FILE_NOT_FOUND;
    std::string out = std::string(Header5) + "\n";
    LONG r = ExportKey(hive, k, k.empty() ? HiveName(hive) : HiveName(hive) + "\\" + k, out);
    if (r != ERROR_SUCCESS) return r;
    text = out + "\n";
    return ERROR_SUCCESS;
}

std::string RegFileBytes(const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return "\xFF\xFE" + Utf8ToUtf16Le(crlf);
}

LONG ImportRegText(const std::string& input, std::string& message) {
    std::string text = input;
    bool hadMark = true;
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        text = Utf16LeToUtf8(text.substr(2));
    } else if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text = text.substr(3);
    } else {
        hadMark = false;
    }
    // A REGEDIT4 file is text in the machine's code page, string data included.
    const std::size_t firstChar = text.find_first_not_of(" \t\r\n");
    const bool version4 = firstChar != std::string::npos && text.compare(firstChar, std::strlen(Header4), Header4) == 0;
    if (version4 && !hadMark) text = text::FromCodePage(text);

    std::vector<std::string> errors;
    auto report = [&errors](int line, const std::string& what) {
        errors.push_back("line " + std::to_string(line) + ": " + what);
    };
    bool headerSeen = false;
    bool haveKey = false;
    bool skipSection = false;  // values under a key line that could not be applied
    Hive hive = Hive::LocalMachine;
    std::string key;

    // Applies one logical line; false ends the import (no header).
    auto apply = [&](int number, const std::string& line) {
        if (!headerSeen) {
            if (line != Header5 && line != Header4) return false;
            headerSeen = true;
            return true;
        }
        if (line[0] == '[') {
            haveKey = false;
            skipSection = true;
            if (line.back() != ']') {
                report(number, "key line without closing bracket");
                return true;
            }
            std::string name = line.substr(1, line.size() - 2);
            bool remove = !name.empty() && name[0] == '-';
            if (remove) name = name.substr(1);
            Hive h;
            std::string k;
            if (!SplitRootedKey(name, h, k)) {
                report(number, "unknown root key in [" + name + "]");
                return true;
            }
            if (remove) {
                LONG r = DeleteTree(h, k);
                if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) report(number, "cannot delete [" + name + "]");
                return true;
            }
            LONG r = CreateKey(h, k);
            if (r != ERROR_SUCCESS) {
                report(number, "cannot create [" + name + "] (error " + std::to_string(r) + ")");
                return true;
            }
            hive = h;
            key = k;
            haveKey = true;
            skipSection = false;
            return true;
        }
        if (skipSection) return true;
        std::string name;
        std::size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, pos, name)) {
            report(number, "value name expected");
            return true;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] != '=') {
            report(number, "'=' expected after the value name");
            return true;
        }
        std::string data = Trim(line.substr(pos + 1));
        if (!haveKey) {
            report(number, "value outside a key section");
            return true;
        }
        if (data == "-") {
            LONG r = DeleteValue(hive, key, name);
            if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) report(number, "cannot delete the value");
            return true;
        }
        Value v;
        if (!ParseData(data, v, version4)) {
            report(number, "malformed value data");
            return true;
        }
        LONG r = SetValue(hive, key, name, v);
        if (r != ERROR_SUCCESS) report(number, "cannot write the value (error " + std::to_string(r) + ")");
        return true;
    };

    // Physical lines to logical lines: the hex data of a value continues on the next line after
    // a trailing backslash. The pieces are appended, so a long value is joined in linear time.
    std::string logical;
    int logicalLine = 0;
    bool continuing = false;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t stop = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(pos, stop - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        std::string piece;
        if (continuing) {
            // Blank and comment lines inside a continuation are passed over; it goes on below them.
            piece = Trim(StripComment(line));
            if (piece.empty()) continue;
        } else {
            piece = Trim(line);
            if (piece.empty() && !headerSeen) {
                message =
                    "line " + std::to_string(number) + ": not a registry file (the header must be the first line)";
                return ERROR_INVALID_DATA;
            }
            if (piece.empty() || piece[0] == ';' || piece[0] == '#') continue;
            if (piece[0] != '[') piece = Trim(StripComment(piece));
            if (piece.empty()) continue;
            logical.clear();
            logicalLine = number;
        }
        // Hex data continues on the next line only where a backslash stands in the place of the
        // next byte: after a comma, or right after the "hex...:" that starts the data. A
        // backslash anywhere else (after half a byte, alone on a line) is part of the data, which
        // is then malformed, and the next line stands on its own.
        bool more = false;
        if (piece.size() >= 2 && piece.back() == '\\' && (continuing || piece[0] != '[')) {
            const char before = piece[piece.size() - 2];
            if (continuing) {
                more = before == ',';
            } else {
                std::string lower;
                for (char c : piece) lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
                const std::size_t hex = lower.find("=hex");
                if (hex != std::string::npos) {
                    std::size_t colon = lower.find(':', hex);
                    while (colon != std::string::npos && colon + 1 < lower.size() &&
                           (lower[colon + 1] == ' ' || lower[colon + 1] == '\t'))
                        ++colon;
                    more = before == ',' || (colon != std::string::npos && colon + 2 == lower.size());
                }
            }
        }
        if (more) piece.pop_back();
        logical += piece;
        continuing = more;
        if (!continuing && !apply(logicalLine, logical)) {
            message = "line " + std::to_string(logicalLine) + ": not a registry file (header missing)";
            return ERROR_INVALID_DATA;
        }
    }
    if (continuing && !apply(logicalLine, logical)) {
        message = "line " + std::to_string(logicalLine) + ": not a registry file (header missing)";
        return ERROR_INVALID_DATA;
    }
    if (!headerSeen) {
        message = "line 1: not a registry file (header missing)";
        return ERROR_INVALID_DATA;
    }
    if (!errors.empty()) {
        message.clear();
        for (const std::string& e : errors) message += (message.empty() ? "" : "\n") + e;
        return ERROR_INVALID_DATA;
    }
    return ERROR_SUCCESS;
}

std::string QueryDataText(const Value& value) {
    char buf[32];
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return value.text;
    case REG_DWORD:
        if (value.noData) return "";
        std::snprintf(buf, sizeof buf, "0x%x", value.dword);
        return buf;
    case REG_DWORD_BIG_ENDIAN:
        // Kept in the machine's own (little-endian) order, as the system's tools write it.
        if (value.binary.size() == 4) {
            DWORD d = 0;
            for (int i = 3; i >= 0; --i) d = (d << 8) | value.binary[static_cast<std::size_t>(i)];
            std::snprintf(buf, sizeof buf, "0x%x", d);
            return buf;
        }
        return HexBytes(ToBytes(value.binary));
    case REG_QWORD:
        if (value.binary.size() == 8) {
            unsigned long long q = 0;
            for (int i = 7; i >= 0; --i) q = (q << 8) | value.binary[static_cast<std::size_t>(i)];
            std::snprintf(buf, sizeof buf, "0x%llx", q);
            return buf;
        }
        return HexBytes(ToBytes(value.binary));
    case REG_MULTI_SZ: {
        std::string r;
        for (std::size_t i = 0; i < value.multi.size(); ++i) {
            if (i) r += "\\0";
            r += value.multi[i];
        }
        return r;
    }
    default: return HexBytes(ToBytes(value.binary));
    }
}

}  // namespace twr::reg
