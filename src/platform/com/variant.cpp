// BSTR allocation and VARIANT handling (clear, copy, coercion).
#include <algorithm>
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
    // The count is in bytes and may be odd, so one more zero byte follows the zero character. With
    // 3 bytes of data, zeros fill bytes 3 to 5, and a reader that steps by whole characters still
    // meets a full zero character at bytes 4 and 5. The block is then 4 + 3 + 2 + 1 = 10 bytes.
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

// A BSTR points at its characters, with the count just before them. b must not be null.
unsigned char* BlockOf(BSTR b) { return reinterpret_cast<unsigned char*>(b) - sizeof(DWORD); }

std::size_t StrLen(const OLECHAR* p) {
    std::size_t n = 0;
    while (p[n]) ++n;
    return n;
}

// The limit is tested in characters, before the multiplication, so that the byte count fits a
// UINT: at most 0x3FFFFFF8 characters of 2 bytes. A null strIn gives a string of ui zero
// characters.
BSTR AllocChars(const OLECHAR* strIn, std::size_t ui) {
    if (ui > 0x7FFFFFF0u / sizeof(OLECHAR)) return nullptr;
    return AllocBytes(strIn, static_cast<UINT>(ui * sizeof(OLECHAR)));
}

// Reads the stored count, so zero characters inside the string do not end it. The callers test for
// null first.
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

// The length comes from the caller, so embedded zeros are kept. Unlike SysAllocString, a null
// strIn still allocates.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) { return AllocChars(strIn, ui); }

// The length need not be a multiple of the character size. SysStringLen then rounds down: 5 bytes
// count as 2 characters.
BSTR SysAllocStringByteLen(const char* psz, UINT len) {
    if (len > 0x7FFFFFF0u) return nullptr;
    return AllocBytes(psz, len);
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    if (!psz) {
        // A null text is a valid request that succeeds and leaves the caller with a null string.
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(StrLen(psz)));
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    // With no old block there is nothing to resize, and a null psz gives len zero characters.
    if (!*pbstr) {
        *pbstr = SysAllocStringLen(psz, len);
        return *pbstr ? TRUE : FALSE;
    }
    if (len > 0x7FFFFFF0u / sizeof(OLECHAR)) return FALSE;
    const UINT oldLen = SysStringLen(*pbstr);
    const UINT bytes = len * static_cast<UINT>(sizeof(OLECHAR));
    // The new text may lie inside the old string: its place is kept as an offset, since the block
    // may move.
    const auto* oldBegin = reinterpret_cast<const unsigned char*>(*pbstr);
    const auto* src = reinterpret_cast<const unsigned char*>(psz);
    // The range takes in the old zero character, so a pointer to the very end of the old string
    // also counts as inside.
    const bool inside = psz && src >= oldBegin && src < oldBegin + oldLen * sizeof(OLECHAR) + sizeof(OLECHAR);
    const std::size_t offset = inside ? static_cast<std::size_t>(src - oldBegin) : 0;
    // The block is resized where it stands (it keeps the old text); a text from elsewhere is
    // copied in after, one from inside the old string moved down.
    std::size_t total = sizeof(DWORD) + static_cast<std::size_t>(bytes) + sizeof(OLECHAR) + 1;
    // A text from inside must survive the resize before it is moved down. Take an old string of 6
    // characters, with psz at its third (offset 4) and len 3: the result needs 4 + 6 + 3 = 13
    // bytes, but the source ends at offset 10, so 17 bytes are asked for. With 13, the end of the
    // source could be cut off.
    if (inside) total = std::max(total, sizeof(DWORD) + offset + bytes + sizeof(OLECHAR) + 1);
    auto* block = static_cast<unsigned char*>(twr::com::detail::ReallocBlock(BlockOf(*pbstr), total));
    // On failure *pbstr has not been assigned to.
    if (!block) return FALSE;
    unsigned char* data = block + sizeof(DWORD);
    if (inside)
        std::memmove(data, data + offset, bytes);
    else if (psz)
        std::memcpy(data, psz, bytes);
    else if (len > oldLen)
        std::memset(data + oldLen * sizeof(OLECHAR), 0, (len - oldLen) * sizeof(OLECHAR));  // grown: zeros
    DWORD count = bytes;
    std::memcpy(block, &count, sizeof count);
    // The zeros must come after the move. In the example of offset 4 and 6 bytes they cover bytes
    // 6 to 8, which held source text until then.
    std::memset(data + bytes, 0, sizeof(OLECHAR) + 1);
    *pbstr = reinterpret_cast<BSTR>(data);
    return TRUE;
}

void SysFreeString(BSTR b) {
    // The size is worked out again from the stored count, with the same sum as in AllocBytes. Null
    // is accepted and does nothing.
    if (b) twr::com::detail::FreeBlock(BlockOf(b), sizeof(DWORD) + ByteLen(b) + sizeof(OLECHAR) + 1);
}

UINT SysStringByteLen(BSTR b) { return b ? ByteLen(b) : 0; }

UINT SysStringLen(BSTR b) { return b ? ByteLen(b) / static_cast<UINT>(sizeof(OLECHAR)) : 0; }

namespace twr::com {

// An empty view gives an allocated string of length 0, not a null one.
BSTR SysAllocStringUtf8(std::string_view utf8) {
    std::u16string w = Utf8ToUtf16(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string BstrToUtf8(BSTR b) {
    if (!b) return {};
    // The length comes from the stored count: embedded zeros are converted too, and an odd last
    // byte is left out.
    return Utf16ToUtf8(std::u16string_view(b, ByteLen(b) / sizeof(OLECHAR)));
}

void BstrToUtf8(BSTR b, std::string& out) {
    if (!b) {
        // A null string reads as empty, so text from an earlier use of out must not remain.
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

// The automation types: EMPTY to UINT (15 is no type) and RECORD, by value; VT_ARRAY and VT_BYREF
// on any of them but EMPTY and NULL. Vectors and the reserved bit are no variant types.
bool IsValidVariantType(VARTYPE vt) {
    // Splits the type into its base and its modifier bits. VT_ARRAY|VT_BSTR has a valid base and a
    // permitted modifier and passes, while VT_BYREF alone has the base VT_EMPTY and is refused by
    // the last test.
    const VARTYPE base = vt & VT_TYPEMASK;
    const VARTYPE extra = vt & ~VT_TYPEMASK;
    if (extra & ~(VT_ARRAY | VT_BYREF)) return false;
    if (!((base < VT_VOID && base != 15) || base == VT_RECORD)) return false;
    if (extra != 0 && base <= VT_NULL) return false;
    return true;
}

// VariantClear also takes a class identity variant, which holds nothing to free.
bool IsClearableType(VARTYPE vt) {
    if (IsValidVariantType(vt)) return true;
    return (vt & VT_TYPEMASK) == VT_CLSID && !(vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF));
}

// Records need the record's type information, which this layer does not provide.
bool CanHold(VARTYPE vt) { return IsValidVariantType(vt) && (vt & VT_TYPEMASK) != VT_RECORD; }

}  // namespace

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (!IsClearableType(v->vt)) return DISP_E_BADVARTYPE;
    // A by-reference variant does not own what it points to, so only its type is reset.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            // Leaves before the type is reset: an array that cannot be destroyed, for example
            // because it is locked, still belongs to the variant.
            if (FAILED(hr)) return hr;
        } else if (v->vt == VT_RECORD) {
            // The record's own description frees its fields, then is let go.
            if (auto* info = static_cast<IRecordInfo*>(v->brecVal.pRecInfo)) {
                info->RecordClear(v->brecVal.pvRecord);
                info->Release();
            }
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) {
            if (v->punkVal) v->punkVal->Release();
        }
    }
    v->vt = VT_EMPTY;  // the value field is left as it was
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (!CanHold(src->vt)) return DISP_E_BADVARTYPE;
    if (dest == src) return S_OK;
    // The copy is completed in tmp before dest is cleared. A failed allocation therefore leaves
    // dest as it was, and a source that lives inside something dest owns is read while it still
    // exists. For a by-reference source this plain copy is all there is: both variants then point
    // to the same value.
    VARIANT tmp = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            // Drops the borrowed pointer, so that a null source array is copied as a null array.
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
            // The reference is taken before dest is cleared. If dest holds the last reference to
            // the same object, clearing first would destroy it.
            if (src->punkVal) src->punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        // dest could not be cleared, so the finished copy has no owner and is freed here.
        VariantClear(&tmp);
        return hr;
    }
    *dest = tmp;
    return S_OK;
}

namespace {

// The value a by-reference variant points to, as a by-value variant that owns nothing.
HRESULT Dereference(const VARIANT& src, VARIANT& out) {
    // Strings, arrays and objects in out are the source's own pointers, with no copy made and no
    // reference added. out must therefore not be cleared, and must not be used once the source has
    // changed or gone.
    VariantInit(&out);
    if (!(src.vt & VT_BYREF)) {
        out = src;
        return S_OK;
    }
    VARTYPE base = src.vt & ~VT_BYREF;
    if (!src.byref) return E_INVALIDARG;
    if (base == VT_VARIANT) {
        const VARIANT& inner = *src.pvarVal;
        // A referenced variant may itself be by reference, so the chain is followed until a
        // by-value variant is reached.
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
    // Types of the same width and representation share a case, as the bits are only carried over:
    // BOOL goes as a 16-bit integer, and CY below as a 64-bit one.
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
    case VT_DECIMAL:
        out.decVal = *src.pdecVal;
        // In the VARIANT layout a DECIMAL lies over the whole structure, vt included, so the type
        // must be set again after the assignment.
        out.vt = VT_DECIMAL;
        break;
    default: return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// BOOL and ERROR are not counted as integers, although they are stored as such. DecimalTo relies
// on this: BOOL must take its other path, where 0.4 is true instead of being rounded to 0 first.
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
// DECIMAL is left out because Coerce treats it apart, with integer arithmetic on its 96-bit
// magnitude.
bool IsNumber(VARTYPE t) {
    return IsInteger(t) || t == VT_R4 || t == VT_R8 || t == VT_BOOL || t == VT_CY || t == VT_DATE;
}

// Reads a numeric variant as a long double (exact for every integer type here).
long double NumberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    // VARIANT_TRUE is -1, so True reads as -1 and not as 1.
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
    // Currency is stored as a count of ten-thousandths: 12345 is 1.2345.
    case VT_CY: return static_cast<long double>(v.cyVal.int64) / 10000.0L;
    case VT_DECIMAL: {
        const unsigned __int128 m = (static_cast<unsigned __int128>(v.decVal.Hi32) << 64) | v.decVal.Lo64;
        long double x = static_cast<long double>(m);
        for (int i = 0; i < v.decVal.scale; ++i) x /= 10;
        return (v.decVal.sign & DECIMAL_NEG) ? -x : x;
    }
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
    // A NaN compares false with both limits and would get through the range test, so it is refused
    // first.
    if (std::isnan(x)) return false;
    // Rounds before the range test, so the rounded value decides: for a byte, 255.4 becomes 255
    // and fits, while 255.5 becomes 256 and does not. Ties go to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4. Infinities fail the range test.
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

// The last step of most numeric coercions. out is overwritten without being cleared, so it must
// own nothing. On an overflow it is handed back empty.
HRESULT NumberTo(long double x, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    out.vt = vt;
    bool ok = true;
    switch (vt) {
    case VT_I1: {
        // Goes through signed char so that the limits are -128 to 127 even where plain char is
        // unsigned.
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
        // Only a finite value too large for the type overflows. Infinities and NaN pass through as
        // they are, here and for VT_R8.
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
        // The bounds are a day wider than the constants because the fraction is the time of day:
        // 2958465.75 is 18:00 on 31 December 9999 and is accepted, 2958466 is not. Before 1900 the
        // fraction points away from zero, so -657434.75 is 18:00 on 1 January 100.
        if (std::isnan(x) || x <= DateMin - 1.0L || x >= DateMax + 1.0L)
            ok = false;
        else
            out.dblVal = static_cast<double>(x);
        break;
    // There is no rounding here: anything other than zero is true, 0.1 included.
    case VT_BOOL: out.boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_CY: {
        LONGLONG c = 0;
        // Scaled to ten-thousandths before rounding, so the range test applies to the stored
        // integer: 1.25 becomes 12500.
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
    // Counts from 1 March of year 0, so that the leap day is the last day of a year and month
    // lengths follow one formula. For days = 2, z is 693901, which gives era 4, doe 109513, yoe
    // 299, doy 306 and mp 10: 1 January 1900.
    long long z = days - 25569 + 719468;  // 25569: 1 January 1970 as a date serial
    // An era is 400 years, always 146097 days. The subtraction makes the division round down for a
    // negative z.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes out the leap days that have passed, so that dividing by 365 gives the year of the era.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0. Any five months in a row from March or August have 153
    // days, hence the factors 153 and 5.
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The inverse of CivilFromDays, with the same years from March. 1 January 1900 is taken as year
// 1899: doy is 306, doe 109513, and the result 2. The date is not checked here, which ParseDate
// does before the call.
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
    // Cuts toward zero because the fraction counts forward from midnight for negative dates too:
    // -1.25 is day -1 at 21600 seconds, shown as "12/29/1899 6:00:00 AM".
    long long days = static_cast<long long>(std::trunc(date));
    long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * 86400.0);
    // Rounding to whole seconds can reach a full day: 1.999999 gives 86400 seconds and is shown as
    // "1/1/1900" instead of an hour of 24.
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
    // Day 0 has no date part, so its time is shown even at midnight. The value 0 reads "12:00:00
    // AM".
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

// ---- DECIMAL: a 96-bit magnitude held in a 128-bit integer ----

using U128 = unsigned __int128;
// 79228162514264337593543950335, a number of 29 digits. This is where the digit limit of 29 in
// DecimalFromText comes from.
constexpr U128 kDecimalMax = (U128(1) << 96) - 1;
constexpr int kDecimalMaxScale = 28;

// The result fits 128 bits up to n = 38, well above the largest scale of 28.
U128 Pow10(int n) {
    U128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

U128 MagnitudeOf(const DECIMAL& d) { return (U128(d.Hi32) << 64) | d.Lo64; }

bool IsNegative(const DECIMAL& d) { return (d.sign & DECIMAL_NEG) != 0; }

// The caller makes sure that magnitude is at most kDecimalMax and scale is 0 to 28, since higher
// bits would be cut off silently. The type is set last because the DECIMAL lies over vt.
void SetDecimal(VARIANT& out, U128 magnitude, int scale, bool negative) {
    VariantInit(&out);
    out.decVal.scale = static_cast<BYTE>(scale);
    out.decVal.sign = negative ? DECIMAL_NEG : 0;
    out.decVal.Hi32 = static_cast<ULONG>(magnitude >> 64);
    out.decVal.Lo64 = static_cast<ULONGLONG>(magnitude);
    out.vt = VT_DECIMAL;
}

// m divided by d, the remainder rounded half to even.
U128 DivideRoundEven(U128 m, U128 d) {
    U128 q = m / d, r = m % d;
    // 25 / 10 leaves 5, exactly half, and the even 2 stays. 35 / 10 leaves the same, but the odd 3
    // goes up to 4.
    if (r * 2 > d || (r * 2 == d && (q & 1))) ++q;
    return q;
}

std::string DigitsOf(U128 m) {
    std::string s;
    // The body runs once even for zero, which gives "0" and not an empty text.
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    return s;
}

std::string DecimalText(const DECIMAL& d) {
    const U128 m = MagnitudeOf(d);
    std::string digits = DigitsOf(m);
    const std::size_t scale = d.scale;
    if (scale > 0) {
        // Pads so that at least one digit stands before the point: magnitude 5 with scale 3
        // becomes "0005" and then "0.005".
        if (digits.size() <= scale) digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.size() - scale, 1, '.');
        while (digits.back() == '0') digits.pop_back();
        // Trailing zeros are removed only when there is a point, and the point stops the removal:
        // "1.500" becomes "1.5", and "100.00" becomes "100", with its own zeros kept.
        if (digits.back() == '.') digits.pop_back();
    }
    if (IsNegative(d) && m != 0) digits.insert(digits.begin(), '-');
    return digits;
}

// A plain decimal text (sign, digits, point, exponent) as a DECIMAL: the digits past what 96 bits
// or a scale of 28 hold are rounded half to even; an integer part that does not fit overflows.
HRESULT DecimalFromText(const std::string& text, VARIANT& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    int scale = 0;
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros carry no value, but after the point they still move the scale: "0.05"
            // gives the digit 5 with scale 2.
            if (digits.empty() && c == '0') {
                if (point) ++scale;
                continue;
            }
            digits += c;
            if (point) ++scale;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return DISP_E_TYPEMISMATCH;
    // Whatever stopped the digit loop must be an exponent that runs to the end of the text.
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return DISP_E_TYPEMISMATCH;
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        if (i == text.size()) return DISP_E_TYPEMISMATCH;
        long exponent = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return DISP_E_TYPEMISMATCH;
            // The exponent stops growing once it has reached 100000, so a long row of digits
            // cannot overflow it. Values of that size are far outside the range anyway.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        // "1.5E3" has the digits 15 and scale 1, so the scale becomes -2, and the zeros appended
        // below make it 1500.
        scale -= static_cast<int>(expNegative ? -exponent : exponent);
    }
    // Zero is zero whatever its exponent or sign, so this comes before the overflow test.
    if (digits.empty()) {
        SetDecimal(out, 0, 0, false);
        return S_OK;
    }
    if (scale < 0) {
        // Tested before the zeros are appended, so a large exponent never builds a long string.
        // Numbers of exactly 29 digits may still be too large and are compared with kDecimalMax
        // below.
        if (digits.size() + static_cast<std::size_t>(-scale) > 29) return DISP_E_OVERFLOW;
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    // Drop as few trailing digits as make the rest fit.
    for (int drop = std::max(0, scale - kDecimalMaxScale); drop <= scale; ++drop) {
        // The loop runs from the digits beyond scale 28 up to all digits after the point. Digits
        // of the integer part are never dropped. keep can be negative when the number is smaller
        // than the last place that is kept.
        const long keep = static_cast<long>(digits.size()) - drop;
        if (keep > 29) continue;
        U128 m = 0;
        for (long k = 0; k < keep; ++k) m = m * 10 + static_cast<unsigned>(digits[static_cast<std::size_t>(k)] - '0');
        if (drop > 0) {
            // The dropped digits against one half of the last kept unit.
            const std::string rest = digits.substr(static_cast<std::size_t>(std::max(0L, keep)));
            // With a negative keep, the zeros between the last kept place and the first digit are
            // put back. For 1E-30 two places are dropped and keep is -1, so the tail is "01", less
            // than half, and the result is 0.
            const std::string tail = keep < 0 ? std::string(static_cast<std::size_t>(-keep), '0') + rest : rest;
            int cmp;
            if (tail[0] != '5')
                cmp = tail[0] > '5' ? 1 : -1;
            else
                cmp = tail.find_first_not_of('0', 1) != std::string::npos ? 1 : 0;
            if (cmp > 0 || (cmp == 0 && (m & 1))) ++m;
        }
        // Rounding up can carry m past 96 bits. The next pass then drops one digit more and rounds
        // again from the original digits, so no rounding builds on an earlier one.
        if (m <= kDecimalMax) {
            SetDecimal(out, m, scale - drop, negative && m != 0);
            return S_OK;
        }
    }
    return DISP_E_OVERFLOW;
}

// A number of another type as a DECIMAL. Floating-point values keep the digits their text shows
// (7 significant digits for single precision, 15 for double).
HRESULT DecimalFromNumber(const VARIANT& v, VARIANT& out) {
    char buf[64];
    switch (v.vt) {
    case VT_R4:
        if (!std::isfinite(v.fltVal)) return DISP_E_OVERFLOW;
        // Goes through text to keep what the user would see: 0.1 in single precision becomes
        // "1.000000E-01" and so exactly 0.1, without the digits of its binary expansion.
        std::snprintf(buf, sizeof buf, "%.6E", static_cast<double>(v.fltVal));
        return DecimalFromText(buf, out);
    case VT_R8:
    case VT_DATE:
        if (!std::isfinite(v.dblVal)) return DISP_E_OVERFLOW;
        std::snprintf(buf, sizeof buf, "%.14E", v.dblVal);
        return DecimalFromText(buf, out);
    case VT_CY: {
        const bool negative = v.cyVal.int64 < 0;
        // Adds 1 before changing the sign, because the lowest 64-bit value has no positive
        // counterpart.
        const U128 m = negative ? U128(-(v.cyVal.int64 + 1)) + 1 : U128(v.cyVal.int64);
        SetDecimal(out, m, 4, negative);
        return S_OK;
    }
    // Handled apart because an unsigned 64-bit value may be above the range of the long long used
    // in the default case.
    case VT_UI8: SetDecimal(out, v.ullVal, 0, false); return S_OK;
    case VT_UI4:
    case VT_UINT: SetDecimal(out, v.ulVal, 0, false); return S_OK;
    default: {
        const long double x = NumberOf(v);  // an integer type or BOOL: exact
        const long long n = static_cast<long long>(x);
        const U128 m = n < 0 ? U128(-(n + 1)) + 1 : U128(n);
        SetDecimal(out, m, 0, n < 0);
        return S_OK;
    }
    }
}

// A DECIMAL as another number type: integers rounded half to even from the exact value.
HRESULT DecimalTo(const DECIMAL& d, VARTYPE vt, VARIANT& out) {
    const U128 m = MagnitudeOf(d);
    const bool negative = IsNegative(d) && m != 0;
    if (vt == VT_CY) {
        // Brings the magnitude to ten-thousandths: 1.234567 (scale 6) is divided by 100 and rounds
        // to 12346, that is 1.2346. A scale below 4 is multiplied instead, by at most 10000, which
        // 128 bits hold easily.
        const U128 units = d.scale >= 4 ? DivideRoundEven(m, Pow10(d.scale - 4)) : m * Pow10(4 - d.scale);
        // The negative side reaches one unit further than the positive one, as for every 64-bit
        // signed integer.
        if (units > (negative ? U128(1) << 63 : (U128(1) << 63) - 1)) return DISP_E_OVERFLOW;
        VariantInit(&out);
        out.vt = VT_CY;
        out.cyVal.int64 =
            negative ? static_cast<LONGLONG>(-static_cast<long long>(units - 1) - 1) : static_cast<LONGLONG>(units);
        return S_OK;
    }
    if (IsInteger(vt)) {
        const U128 whole = DivideRoundEven(m, Pow10(d.scale));
        // Nothing above 2^64 fits any integer type. The exact limits of vt, and the refusal of
        // negative values for unsigned types, are left to NumberTo.
        if (whole > (U128(1) << 64)) return DISP_E_OVERFLOW;
        const long double x = static_cast<long double>(whole);
        return NumberTo(negative ? -x : x, vt, out);
    }
    const long double x = static_cast<long double>(m) / static_cast<long double>(Pow10(d.scale));
    return NumberTo(negative ? -x : x, vt, out);
}

std::string NumberText(const VARIANT& v, USHORT flags) {
    char buf[64];
    switch (v.vt) {
    case VT_DATE: return DateText(v.dblVal);
    case VT_BOOL:
        // Without one of these flags a BOOL becomes its number, "-1" or "0".
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return v.boolVal ? "True" : "False";
        return v.boolVal ? "-1" : "0";
    case VT_R4:
        if (v.fltVal == 0) return "0";  // a negative zero too
        std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v.fltVal));
        return buf;
    case VT_R8:
        if (v.dblVal == 0) return "0";
        std::snprintf(buf, sizeof buf, "%.15G", v.dblVal);
        return buf;
    case VT_DECIMAL: return DecimalText(v.decVal);
    case VT_UI8: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.ullVal)); return buf;
    // The only case that goes on to the trimming below, which is safe for it because four decimals
    // are always printed: "1.5000" becomes "1.5". The integers return directly, since trimming
    // would turn 100 into 1.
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
// accepted for BOOL, with "#TRUE#" and "#FALSE#". plain receives the number as plain decimal text
// (sign, digits, point, exponent).
HRESULT ParseNumber(BSTR b, VARTYPE target, long double& x, std::string* plainOut = nullptr) {
    std::string text = BstrToUtf8(b);
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    // A null, empty or blank string is no number and does not count as zero, unlike VT_EMPTY in
    // Coerce.
    if (first == std::string::npos) return DISP_E_TYPEMISMATCH;
    text = text.substr(first, last - first + 1);
    std::string lower;
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (target == VT_BOOL) {
        // The words in any case; their "#...#" forms only in capitals, as the platform reads them.
        if (lower == "true" || text == "#TRUE#") {
            x = -1;
            return S_OK;
        }
        if (lower == "false" || text == "#FALSE#") {
            x = 0;
            return S_OK;
        }
    }
    // At least one digit must follow the prefix. The value is read as unsigned: "&HFFFF" is 65535,
    // which then overflows a VT_I2 and does not become -1.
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
            // Tested before the multiplication, since an unsigned overflow would wrap around
            // unnoticed.
            if (value > (std::numeric_limits<unsigned long long>::max() - digit) / base) return DISP_E_OVERFLOW;
            value = value * base + digit;
        }
        x = static_cast<long double>(value);
        if (plainOut) *plainOut = std::to_string(value);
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
            // The size of the groups is not checked: "1,234" and "12,34" both pass, while "1,,2"
            // and "1.5,0" are refused.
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
    // The characters were checked one by one, but not their order. Texts such as "1-2" or "1E" get
    // this far, and are refused because strtold stops before the end.
    if (plain.empty() || end != plain.c_str() + plain.size()) return DISP_E_TYPEMISMATCH;
    // ERANGE is also reported for values too close to zero. Those are accepted as strtold returns
    // them, and only an infinite result is an overflow.
    if (errno == ERANGE && std::isinf(value)) return DISP_E_OVERFLOW;
    x = value;
    // Hands out the digits as text because a DECIMAL can hold more of them than x.
    if (plainOut) *plainOut = plain;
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
    // Reads up to maxDigits digits and reports whether there was at least one. Further digits stay
    // in place for the next check to refuse.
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
        // The first digits may be a month, a year or an hour. When no date separator follows, as
        // in "10:30", the position goes back and the text is read as a time.
        std::size_t save = pos;
        int a, m, d;
        if (number(a, 4) && pos < text.size() && (text[pos] == '/' || text[pos] == '-')) {
            const char sep = text[pos++];
            if (!number(m, 2) || pos >= text.size() || text[pos] != sep) return DISP_E_TYPEMISMATCH;
            ++pos;
            // Up to four digits, because in the form with slashes the third number is the year. In
            // the other form it is the day, and the test below limits it.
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
            // Short years fall between 1930 and 2029: 29 is 2029 and 30 is 1930. The form with
            // dashes has no short years, and one below 100 is refused.
            if (sep == '/' && year < 100) year += year < 30 ? 2000 : 1900;
            if (month < 1 || month > 12 || day < 1 || year < 100 || year > 9999) return DISP_E_TYPEMISMATCH;
            static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            // The table gives February 29 days, so 29 February needs the leap year test as well.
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
        // At the end of the text, compare works on an empty piece and just reports a difference,
        // so a time without AM or PM needs no separate test.
        if (text.compare(pos, 2, "AM") == 0 || text.compare(pos, 2, "PM") == 0) {
            if (h < 1 || h > 12) return DISP_E_TYPEMISMATCH;
            // On a 12-hour clock 12 stands for 0: 12 AM is hour 0 and 12 PM is hour 12.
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
    // Before day 0 the time is subtracted, because the fraction counts forward from midnight
    // whatever the sign. "12/29/1899 6:00" is -1.25, which DateText turns back into the same date
    // and time.
    out = days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
    return S_OK;
}

bool IsUnsigned(VARTYPE t) { return t == VT_UI1 || t == VT_UI2 || t == VT_UI4 || t == VT_UI8 || t == VT_UINT; }

}  // namespace

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    VARIANT value;
    // value only borrows what the source refers to, so it is never cleared here. VariantCopy makes
    // the copy that the destination owns.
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

namespace {

// Declared ahead because ValueOfObject and Coerce call each other.
HRESULT Coerce(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& result);

// An object as a value: its value property, read without arguments.
HRESULT ValueOfObject(IDispatch* object, USHORT flags, VARTYPE vt, VARIANT& result) {
    if (!object) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                                nullptr, nullptr);
    if (FAILED(hr)) return hr;
    VARIANT plain;
    // The property may hand back a reference, which Coerce does not take. plain borrows from
    // value, so value is cleared only after the coercion.
    hr = Dereference(value, plain);
    // A value that is an object again is not read through once more.
    if (SUCCEEDED(hr))
        hr = CanHold(plain.vt) ? Coerce(plain, flags | VARIANT_NOVALUEPROP, vt, result) : DISP_E_BADVARTYPE;
    VariantClear(&value);
    return hr;
}

// Arrays: a UI1 array and a BSTR turn into each other byte for byte; an array to its own type is a
// copy; nothing else.
HRESULT CoerceArray(const VARIANT& src, VARTYPE vt, VARIANT& result) {
    if (vt == VT_BSTR && src.vt == (VT_ARRAY | VT_UI1)) {
        SAFEARRAY* psa = src.parray;
        // Only a one-dimensional array has a byte order that maps to a string. A null array is
        // refused as well.
        if (!psa || psa->cDims != 1) return E_INVALIDARG;
        // The elements are single bytes, so their number is the byte length, and an odd one is
        // kept.
        result.bstrVal = SysAllocStringByteLen(static_cast<const char*>(psa->pvData), psa->rgsabound[0].cElements);
        if (!result.bstrVal) return E_OUTOFMEMORY;
        result.vt = VT_BSTR;
        return S_OK;
    }
    if (src.vt == VT_BSTR && vt == (VT_ARRAY | VT_UI1)) {
        const UINT bytes = SysStringByteLen(src.bstrVal);
        SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, bytes);
        if (!psa) return E_OUTOFMEMORY;
        // The string may be null when its length is 0, and then there is nothing to copy.
        if (bytes) std::memcpy(psa->pvData, src.bstrVal, bytes);
        result.vt = vt;
        result.parray = psa;
        return S_OK;
    }
    if (src.vt == vt) return VariantCopy(&result, &src);
    return DISP_E_TYPEMISMATCH;
}

// Expects a source that is already dereferenced and an empty result. On success result owns its
// value, and src is left unchanged. The order of the tests matters: arrays first, then equal
// types, then the targets that hold no number or text, then the rest by source type.
HRESULT Coerce(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& result) {
    const VARTYPE from = src.vt;
    if ((from & VT_ARRAY) || (vt & VT_ARRAY)) return CoerceArray(src, vt, result);
    // Comes before the switch, so a VT_ERROR can still be copied to VT_ERROR although no other
    // type converts to it.
    if (from == vt) return VariantCopy(&result, &src);
    if ((flags & VARIANT_NOVALUEPROP) && from == VT_DISPATCH && vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        // Every scalar but an error code empties; only NULL itself does not become EMPTY.
        if ((vt == VT_EMPTY && from == VT_NULL) || from > VT_UINT || from == VT_ERROR) return DISP_E_TYPEMISMATCH;
        result.vt = vt;
        return S_OK;
    case VT_ERROR:
    case VT_VARIANT:
    case VT_RECORD: return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        if (from != VT_UNKNOWN && from != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        result.vt = vt;
        result.punkVal = nullptr;
        // A null object pointer converts to a null pointer of the other type, without an error.
        if (!src.punkVal) return S_OK;
        HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                 reinterpret_cast<void**>(&result.punkVal));
        if (FAILED(hr)) {
            // The type was set before the query. It goes back to empty so that the VariantClear in
            // VariantChangeTypeEx does not release whatever the pointer field holds.
            VariantInit(&result);
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    default: break;
    }
    // vt is a value type: a number, BOOL, CY, DATE, DECIMAL or BSTR.
    if (from == VT_DISPATCH) return ValueOfObject(src.pdispVal, flags, vt, result);
    if (from == VT_EMPTY) {
        if (vt == VT_BSTR) {
            result.vt = VT_BSTR;
            // The result is an allocated string of length 0, so null can only mean that memory ran
            // out.
            result.bstrVal = SysAllocStringLen(nullptr, 0);
            return result.bstrVal ? S_OK : E_OUTOFMEMORY;
        }
        if (vt == VT_DECIMAL) {
            SetDecimal(result, 0, 0, false);
            return S_OK;
        }
        // Empty counts as zero: False for a BOOL, and day 0 at midnight for a DATE.
        return NumberTo(0, vt, result);
    }
    if (from == VT_BSTR) {
        if (vt == VT_DATE) {
            double date = 0;
            // The date forms are tried first. "12.5" is none of them, so it is read as a number
            // and becomes serial 12.5, noon on 11 January 1900.
            if (SUCCEEDED(ParseDate(src.bstrVal, date))) return NumberTo(date, VT_DATE, result);
            long double x = 0;  // a plain number is a date serial too
            if (SUCCEEDED(ParseNumber(src.bstrVal, VT_R8, x))) return NumberTo(x, VT_DATE, result);
            return DISP_E_TYPEMISMATCH;
        }
        long double x = 0;
        std::string plain;
        HRESULT hr = ParseNumber(src.bstrVal, vt, x, &plain);
        if (FAILED(hr)) return hr;
        // Reads the digits again from the text, since x may have lost some of them.
        if (vt == VT_DECIMAL) return DecimalFromText(plain, result);
        return NumberTo(x, vt, result);
    }
    if (!IsNumber(from) && from != VT_DECIMAL) return DISP_E_TYPEMISMATCH;  // NULL, ERROR, UNKNOWN, ...
    if (vt == VT_BSTR) {
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringUtf8(NumberText(src, flags));
        return result.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    if (vt == VT_DECIMAL) return DecimalFromNumber(src, result);
    if (from == VT_DECIMAL) return DecimalTo(src.decVal, vt, result);
    if (from == VT_UINT && vt == VT_I4) {
        // The platform takes an unsigned int to a long bit for bit, without an overflow check.
        result.vt = VT_I4;
        // 4294967295 becomes -1. VT_UI4 does not come this way: it goes through NumberTo, where
        // the same value overflows.
        result.lVal = static_cast<LONG>(src.uintVal);
        return S_OK;
    }
    // Without this case, -1 would fail the range test of every unsigned type. False needs no
    // special case and becomes 0 below.
    if (from == VT_BOOL && src.boolVal && IsUnsigned(vt)) {
        // True is -1: in an unsigned type it is every bit set, as the platform converts it.
        result.vt = vt;
        result.ullVal = 0;
        switch (vt) {
        case VT_UI1: result.bVal = 0xFF; break;
        case VT_UI2: result.uiVal = 0xFFFF; break;
        case VT_UI8: result.ullVal = ~0ULL; break;
        default: result.ulVal = 0xFFFFFFFFu; break;
        }
        return S_OK;
    }
    return NumberTo(NumberOf(src), vt, result);
}

}  // namespace

// The locale is not used: number and date texts have the one English form whatever the caller
// passes.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* srcIn, LCID, USHORT flags, VARTYPE vt) {
    if (!dest || !srcIn) return E_INVALIDARG;
    if ((vt & VT_BYREF) || !IsValidVariantType(vt) || !IsValidVariantType(srcIn->vt)) return DISP_E_BADVARTYPE;
    // Checked here because Dereference would report a null reference with a different error code.
    if ((srcIn->vt & VT_BYREF) && !srcIn->byref) return DISP_E_TYPEMISMATCH;
    VARIANT src;
    HRESULT hr = Dereference(*srcIn, src);
    if (FAILED(hr)) return hr;
    // A reference to a variant can lead to any type, so the type found at its end is checked
    // again.
    if (!IsValidVariantType(src.vt)) return DISP_E_BADVARTYPE;

    VARIANT result;
    VariantInit(&result);
    // The value is built in result, so a failed coercion leaves dest as it was.
    hr = Coerce(src, flags, vt, result);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // The source may be the destination: it is cleared only now that the result stands.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        // dest kept its old value, so the new one has no owner and is freed.
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}
