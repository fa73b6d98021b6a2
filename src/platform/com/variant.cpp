// BSTR allocation and VARIANT handling (clear, copy, coercion).
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/com/oleauto.h"
#include "platform/com/small_blocks.h"

using namespace twr::com;

// ---- BSTR ---------------------------------------------------------------------------------------

namespace {

// The block: 4-byte byte count, the characters, a zero character.
BSTR AllocBytes(const void* src, UINT bytes) {
    std::size_t total = sizeof(DWORD) + static_cast<std::size_t>(bytes) + sizeof(OLECHAR) + 1;
    auto* block = static_cast<unsigned char*>(twr::com::detail::AllocBlock(total));
    if (!block) return nullptr;
    DWORD count = bytes;
    std::memcpy(block, &count, sizeof count);
    unsigned char* data = block + sizeof(DWORD);
    if (src)
        std::memcpy(data, src, bytes);
    else
        std::memset(data, 0, bytes);
    std::memset(data + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(data);
}

unsigned char* BlockOf(BSTR b) { return reinterpret_cast<unsigned char*>(b) - sizeof(DWORD); }

std::size_t StrLen(const OLECHAR* p) {
    std::size_t n = 0;
    while (p[n]) ++n;
    return n;
}

BSTR AllocChars(const OLECHAR* strIn, std::size_t ui) {
    if (ui > 0x7FFFFFF0u / sizeof(OLECHAR)) return nullptr;
    return AllocBytes(strIn, static_cast<UINT>(ui * sizeof(OLECHAR)));
}

UINT ByteLen(BSTR b) {
    DWORD count;
    std::memcpy(&count, BlockOf(b), sizeof count);
    return count;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return AllocChars(psz, StrLen(psz));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) { return AllocChars(strIn, ui); }

BSTR SysAllocStringByteLen(const char* psz, UINT len) {
    if (len > 0x7FFFFFF0u) return nullptr;
    return AllocBytes(psz, len);
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(StrLen(psz)));
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    BSTR fresh = SysAllocStringLen(psz, len);  // made first: psz may point into the old string
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR b) {
    if (b) twr::com::detail::FreeBlock(BlockOf(b), sizeof(DWORD) + ByteLen(b) + sizeof(OLECHAR) + 1);
}

UINT SysStringByteLen(BSTR b) { return b ? ByteLen(b) : 0; }

UINT SysStringLen(BSTR b) { return b ? ByteLen(b) / static_cast<UINT>(sizeof(OLECHAR)) : 0; }

namespace twr::com {

BSTR SysAllocStringUtf8(std::string_view utf8) {
    std::u16string w = Utf8ToUtf16(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string BstrToUtf8(BSTR b) {
    if (!b) return {};
    return Utf16ToUtf8(std::u16string_view(b, ByteLen(b) / sizeof(OLECHAR)));
}

void BstrToUtf8(BSTR b, std::string& out) {
    if (!b) {
        out.clear();
        return;
    }
    Utf16ToUtf8(std::u16string_view(b, ByteLen(b) / sizeof(OLECHAR)), out);
}

}  // namespace twr::com

// ---- VARIANT ------------------------------------------------------------------------------------

void VariantInit(VARIANT* v) {
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

namespace {

bool IsKnownScalar(VARTYPE t) {
    switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
    }
}

bool IsValidVariantType(VARTYPE vt) {
    VARTYPE base = vt & VT_TYPEMASK;
    if (vt & VT_ARRAY) return IsKnownScalar(base) && base != VT_EMPTY && base != VT_NULL;
    if (vt & VT_BYREF) return IsKnownScalar(base) && base != VT_EMPTY && base != VT_NULL;
    if ((vt & ~VT_TYPEMASK) != 0) return false;
    return IsKnownScalar(base) && base != VT_VARIANT;
}

}  // namespace

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (!IsValidVariantType(v->vt)) return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr)) return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) {
            if (v->punkVal) v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    if (!IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT tmp = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            tmp.parray = nullptr;
            if (src->parray) {
                HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
                if (FAILED(hr)) return hr;
            }
        } else if (src->vt == VT_BSTR) {
            // A null string is the empty string: the copy is an empty, allocated one.
            tmp.bstrVal =
                SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal), SysStringByteLen(src->bstrVal));
            if (!tmp.bstrVal) return E_OUTOFMEMORY;
        } else if (src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) {
            if (src->punkVal) src->punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    *dest = tmp;
    return S_OK;
}

namespace {

// The value a by-reference variant points to, as a by-value variant that owns nothing.
HRESULT Dereference(const VARIANT& src, VARIANT& out) {
    VariantInit(&out);
    if (!(src.vt & VT_BYREF)) {
        out = src;
        return S_OK;
    }
    VARTYPE base = src.vt & ~VT_BYREF;
    if (!src.byref) return E_INVALIDARG;
    if (base == VT_VARIANT) {
        const VARIANT& inner = *src.pvarVal;
        if (inner.vt & VT_BYREF) return Dereference(inner, out);
        out = inner;
        return S_OK;
    }
    out.vt = base;
    if (base & VT_ARRAY) {
        out.parray = *src.pparray;
        return S_OK;
    }
    switch (base) {
    case VT_I1: out.cVal = *src.pcVal; break;
    case VT_UI1: out.bVal = *src.pbVal; break;
    case VT_I2:
    case VT_BOOL: out.iVal = *src.piVal; break;
    case VT_UI2: out.uiVal = *src.puiVal; break;
    case VT_I4:
    case VT_ERROR:
    case VT_INT: out.lVal = *src.plVal; break;
    case VT_UI4:
    case VT_UINT: out.ulVal = *src.pulVal; break;
    case VT_I8:
    case VT_UI8:
    case VT_CY: out.llVal = *src.pllVal; break;
    case VT_R4: out.fltVal = *src.pfltVal; break;
    case VT_R8:
    case VT_DATE: out.dblVal = *src.pdblVal; break;
    case VT_BSTR: out.bstrVal = *src.pbstrVal; break;
    case VT_DISPATCH:
    case VT_UNKNOWN: out.punkVal = *src.ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

bool IsInteger(VARTYPE t) {
    switch (t) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: return true;
    default: return false;
    }
}
bool IsNumber(VARTYPE t) {
    return IsInteger(t) || t == VT_R4 || t == VT_R8 || t == VT_BOOL || t == VT_CY || t == VT_DATE;
}

// Reads a numeric variant as a long double (exact for every integer type here).
long double NumberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_BOOL: return v.boolVal;
    case VT_UI2: return v.uiVal;
    case VT_I4:
    case VT_INT: return v.lVal;
    case VT_UI4:
    case VT_UINT: return v.ulVal;
    case VT_I8: return static_cast<long double>(v.llVal);
    case VT_UI8: return static_cast<long double>(v.ullVal);
    case VT_R4: return v.fltVal;
    case VT_R8:
    case VT_DATE: return v.dblVal;
    case VT_CY: return static_cast<long double>(v.cyVal.int64) / 10000.0L;
    default: return 0;
    }
}

// Round half to even, as the platform's coercions do.
long double RoundEven(long double x) {
    long double r = std::nearbyintl(x);  // default rounding mode: to nearest, ties to even
    return r;
}

template <class T>
bool FitInteger(long double x, T& out) {
    if (std::isnan(x)) return false;
    long double r = RoundEven(x);
    if (r < static_cast<long double>(std::numeric_limits<T>::min()) ||
        r > static_cast<long double>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(r);
    return true;
}

// The dates a DATE can hold: 1 January 100 to 31 December 9999 (days since 30 December 1899).
constexpr long double DateMin = -657434.0L;
constexpr long double DateMax = 2958465.0L;

HRESULT NumberTo(long double x, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    out.vt = vt;
    bool ok = true;
    switch (vt) {
    case VT_I1: {
        signed char c = 0;
        ok = FitInteger(x, c);
        out.cVal = static_cast<CHAR>(c);
        break;
    }
    case VT_UI1: ok = FitInteger(x, out.bVal); break;
    case VT_I2: ok = FitInteger(x, out.iVal); break;
    case VT_UI2: ok = FitInteger(x, out.uiVal); break;
    case VT_I4:
    case VT_INT: ok = FitInteger(x, out.lVal); break;
    case VT_UI4:
    case VT_UINT: ok = FitInteger(x, out.ulVal); break;
    case VT_I8: ok = FitInteger(x, out.llVal); break;
    case VT_UI8: ok = FitInteger(x, out.ullVal); break;
    case VT_R4:
        if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
            ok = false;
        else
            out.fltVal = static_cast<float>(x);
        break;
    case VT_R8:
        if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<double>::max())
            ok = false;
        else
            out.dblVal = static_cast<double>(x);
        break;
    case VT_DATE:
        if (std::isnan(x) || x <= DateMin - 1.0L || x >= DateMax + 1.0L)
            ok = false;
        else
            out.dblVal = static_cast<double>(x);
        break;
    case VT_BOOL: out.boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_CY: {
        LONGLONG c = 0;
        ok = FitInteger(x * 10000.0L, c);
        out.cyVal.int64 = c;
        break;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
    if (!ok) {
        VariantInit(&out);
        return DISP_E_OVERFLOW;
    }
    return S_OK;
}

// Days since 30 December 1899 to a calendar date (proleptic Gregorian).
void CivilFromDays(long long days, int& year, int& month, int& day) {
    long long z = days - 25569 + 719468;  // 25569: 1 January 1970 as a date serial
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

long long DaysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yoe = year - era * 400;
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

// A date as the platform's English text: "M/D/YYYY", "h:mm:ss AM" when the day is 30 December
// 1899, both when there is a time of day. The time part counts from midnight whatever the sign.
std::string DateText(double date) {
    long long days = static_cast<long long>(std::trunc(date));
    long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date < 0 ? -1 : 1;
    }
    std::string out;
    char buf[64];
    if (days != 0) {
        int y, m, d;
        CivilFromDays(days, y, m, d);
        std::snprintf(buf, sizeof buf, "%d/%d/%d", m, d, y);
        out = buf;
    }
    if (seconds != 0 || days == 0) {
        int h = static_cast<int>(seconds / 3600);
        int h12 = h % 12 == 0 ? 12 : h % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60), h < 12 ? "AM" : "PM");
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

std::string NumberText(const VARIANT& v, USHORT flags) {
    char buf[64];
    switch (v.vt) {
    case VT_DATE: return DateText(v.dblVal);
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL) return v.boolVal ? "True" : "False";
        return v.boolVal ? "-1" : "0";
    case VT_R4: std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v.fltVal)); return buf;
    case VT_R8: std::snprintf(buf, sizeof buf, "%.15G", v.dblVal); return buf;
    case VT_UI8: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.ullVal)); return buf;
    case VT_CY: std::snprintf(buf, sizeof buf, "%.4Lf", NumberOf(v)); break;
    default: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(NumberOf(v))); return buf;
    }
    // currency: drop trailing zeros of the fraction
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Parses a number text (English number format, surrounding blanks allowed): a sign, digits with
// "," grouping, "." and an exponent, or "&H" hexadecimal and "&O" octal digits. True/False are
// accepted for BOOL.
HRESULT ParseNumber(BSTR b, VARTYPE target, long double& x) {
    std::string text = BstrToUtf8(b);
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return DISP_E_TYPEMISMATCH;
    text = text.substr(first, last - first + 1);
    std::string lower;
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (target == VT_BOOL) {
        if (lower == "true") {
            x = -1;
            return S_OK;
        }
        if (lower == "false") {
            x = 0;
            return S_OK;
        }
    }
    if (lower.size() > 2 && lower[0] == '&' && (lower[1] == 'h' || lower[1] == 'o')) {
        const unsigned base = lower[1] == 'h' ? 16 : 8;
        unsigned long long value = 0;
        for (std::size_t i = 2; i < lower.size(); ++i) {
            const char c = lower[i];
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else
                return DISP_E_TYPEMISMATCH;
            if (digit >= base) return DISP_E_TYPEMISMATCH;
            if (value > (std::numeric_limits<unsigned long long>::max() - digit) / base) return DISP_E_OVERFLOW;
            value = value * base + digit;
        }
        x = static_cast<long double>(value);
        return S_OK;
    }
    // Only plain decimal notation: no "inf" or "nan". Group separators stand between digits of
    // the integer part only.
    std::string plain;
    bool seenPoint = false, seenExponent = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') {
            const bool between = i > 0 && i + 1 < text.size() &&
                                 std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                                 std::isdigit(static_cast<unsigned char>(text[i + 1]));
            if (!between || seenPoint || seenExponent) return DISP_E_TYPEMISMATCH;
            continue;
        }
        if (c == '.') seenPoint = true;
        if (c == 'e' || c == 'E') seenExponent = true;
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return DISP_E_TYPEMISMATCH;
        plain += c;
    }
    errno = 0;
    char* end = nullptr;
    long double value = std::strtold(plain.c_str(), &end);
    if (plain.empty() || end != plain.c_str() + plain.size()) return DISP_E_TYPEMISMATCH;
    if (errno == ERANGE && std::isinf(value)) return DISP_E_OVERFLOW;
    x = value;
    return S_OK;
}

// Reads a date text: "M/D/YYYY" or "YYYY-MM-DD", optionally followed by a time, or a time alone
// ("h:mm", "h:mm:ss", with "AM"/"PM").
HRESULT ParseDate(BSTR b, double& out) {
    std::string text = BstrToUtf8(b);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    };
    auto number = [&](int& value, int maxDigits) {
        std::size_t start = pos;
        value = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
               pos - start < static_cast<std::size_t>(maxDigits))
            value = value * 10 + (text[pos++] - '0');
        return pos > start;
    };
    skipBlanks();
    long long days = 0;
    bool haveDate = false;
    {
        std::size_t save = pos;
        int a, m, d;
        if (number(a, 4) && pos < text.size() && (text[pos] == '/' || text[pos] == '-')) {
            const char sep = text[pos++];
            if (!number(m, 2) || pos >= text.size() || text[pos] != sep) return DISP_E_TYPEMISMATCH;
            ++pos;
            if (!number(d, 4)) return DISP_E_TYPEMISMATCH;
            int year, month, day;
            if (sep == '-') {
                year = a;
                month = m;
                day = d;
            } else {
                month = a;
                day = m;
                year = d;
            }
            if (sep == '/' && year < 100) year += year < 30 ? 2000 : 1900;
            if (month < 1 || month > 12 || day < 1 || year < 100 || year > 9999) return DISP_E_TYPEMISMATCH;
            static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            if (day > monthDays[month - 1] || (month == 2 && day == 29 && !leap)) return DISP_E_TYPEMISMATCH;
            days = DaysFromCivil(year, month, day);
            haveDate = true;
        } else {
            pos = save;
        }
    }
    skipBlanks();
    long long seconds = 0;
    bool haveTime = false;
    if (pos < text.size()) {
        int h, mi, se = 0;
        if (!number(h, 2) || pos >= text.size() || text[pos] != ':') return DISP_E_TYPEMISMATCH;
        ++pos;
        if (!number(mi, 2)) return DISP_E_TYPEMISMATCH;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!number(se, 2)) return DISP_E_TYPEMISMATCH;
        }
        skipBlanks();
        if (text.compare(pos, 2, "AM") == 0 || text.compare(pos, 2, "PM") == 0) {
            if (h < 1 || h > 12) return DISP_E_TYPEMISMATCH;
            h = h % 12 + (text[pos] == 'P' ? 12 : 0);
            pos += 2;
        }
        skipBlanks();
        if (pos != text.size() || h > 23 || mi > 59 || se > 59) return DISP_E_TYPEMISMATCH;
        seconds = h * 3600LL + mi * 60LL + se;
        haveTime = true;
    }
    if (!haveDate && !haveTime) return DISP_E_TYPEMISMATCH;
    const double fraction = static_cast<double>(seconds) / 86400.0;
    out = days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
    return S_OK;
}

bool IsUnsigned(VARTYPE t) { return t == VT_UI1 || t == VT_UI2 || t == VT_UI4 || t == VT_UI8 || t == VT_UINT; }

}  // namespace

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    VARIANT value;
    HRESULT hr = Dereference(*src, value);
    if (FAILED(hr)) return hr;
    if (dest == src) {
        VARIANT copy;
        VariantInit(&copy);
        hr = VariantCopy(&copy, &value);
        if (FAILED(hr)) return hr;
        *dest = copy;  // a by-reference source owned nothing
        return S_OK;
    }
    return VariantCopy(dest, &value);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* srcIn, USHORT flags, VARTYPE vt) {
    if (!dest || !srcIn) return E_INVALIDARG;
    if ((vt & VT_BYREF) || !IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
    VARIANT src;
    HRESULT hr = Dereference(*srcIn, src);
    if (FAILED(hr)) return hr;
    if (!IsValidVariantType(src.vt)) return DISP_E_BADVARTYPE;

    VARIANT result;
    VariantInit(&result);
    VARTYPE from = src.vt;
    if (from == vt) {
        hr = VariantCopy(&result, &src);
    } else if (vt == VT_EMPTY) {
        hr = S_OK;
    } else if (vt == VT_NULL) {
        result.vt = VT_NULL;
        hr = from == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
    } else if ((vt & VT_ARRAY) || (from & VT_ARRAY) || from == VT_NULL) {
        hr = DISP_E_TYPEMISMATCH;
    } else if (from == VT_EMPTY) {
        if (vt == VT_BSTR) {
            result.vt = VT_BSTR;
            result.bstrVal = SysAllocStringLen(nullptr, 0);
            hr = result.bstrVal ? S_OK : E_OUTOFMEMORY;
        } else if (IsNumber(vt)) {
            hr = NumberTo(0, vt, result);
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
    } else if (from == VT_BOOL && src.boolVal && IsUnsigned(vt)) {
        // True is -1: in an unsigned type it is every bit set, as the platform converts it.
        result.vt = vt;
        result.ullVal = 0;
        switch (vt) {
        case VT_UI1: result.bVal = 0xFF; break;
        case VT_UI2: result.uiVal = 0xFFFF; break;
        case VT_UI8: result.ullVal = ~0ULL; break;
        default: result.ulVal = 0xFFFFFFFFu; break;
        }
        hr = S_OK;
    } else if (IsNumber(from) && IsNumber(vt)) {
        hr = NumberTo(NumberOf(src), vt, result);
    } else if (IsNumber(from) && vt == VT_BSTR) {
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringUtf8(NumberText(src, flags));
        hr = result.bstrVal ? S_OK : E_OUTOFMEMORY;
    } else if (from == VT_BSTR && vt == VT_DATE) {
        double date = 0;
        hr = ParseDate(src.bstrVal, date);
        if (FAILED(hr)) {
            // A plain number is a date serial too.
            long double x = 0;
            if (SUCCEEDED(ParseNumber(src.bstrVal, VT_R8, x))) hr = NumberTo(x, VT_DATE, result);
        } else {
            hr = NumberTo(date, VT_DATE, result);
        }
    } else if (from == VT_BSTR && IsNumber(vt)) {
        long double x = 0;
        hr = ParseNumber(src.bstrVal, vt, x);
        if (SUCCEEDED(hr)) hr = NumberTo(x, vt, result);
    } else if ((from == VT_DISPATCH || from == VT_UNKNOWN) && (vt == VT_DISPATCH || vt == VT_UNKNOWN)) {
        if (!src.punkVal) {
            hr = DISP_E_TYPEMISMATCH;
        } else {
            result.vt = vt;
            hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                             reinterpret_cast<void**>(&result.punkVal));
            if (FAILED(hr)) {
                VariantInit(&result);
                hr = DISP_E_TYPEMISMATCH;
            }
        }
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    if (dest == srcIn) {
        hr = VariantClear(dest);
        if (FAILED(hr)) {
            VariantClear(&result);
            return hr;
        }
        *dest = result;
        return S_OK;
    }
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}
