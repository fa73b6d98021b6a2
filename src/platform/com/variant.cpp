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

using namespace twr::com;

// ---- BSTR ---------------------------------------------------------------------------------------

namespace {

// The block: 4-byte byte count, the characters, a zero character.
BSTR AllocBytes(const void* src, UINT bytes) {
    std::size_t total = sizeof(DWORD) + static_cast<std::size_t>(bytes) + sizeof(OLECHAR) + 1;
    auto* block = static_cast<unsigned char*>(std::malloc(total));
    if (!block) return nullptr;
    DWORD count = bytes;
    std::memcpy(block, &count, sizeof count);
    unsigned char* data = block + sizeof(DWORD);
    if (src) std::memcpy(data, src, bytes);
    else std::memset(data, 0, bytes);
    std::memset(data + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(data);
}

unsigned char* BlockOf(BSTR b) { return reinterpret_cast<unsigned char*>(b) - sizeof(DWORD); }

std::size_t StrLen(const OLECHAR* p) {
    std::size_t n = 0;
    while (p[n]) ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(StrLen(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    if (ui > 0x7FFFFFF0u / sizeof(OLECHAR)) return nullptr;
    return AllocBytes(strIn, ui * static_cast<UINT>(sizeof(OLECHAR)));
}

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
    if (b) std::free(BlockOf(b));
}

UINT SysStringByteLen(BSTR b) {
    if (!b) return 0;
    DWORD count;
    std::memcpy(&count, BlockOf(b), sizeof count);
    return count;
}

UINT SysStringLen(BSTR b) { return SysStringByteLen(b) / static_cast<UINT>(sizeof(OLECHAR)); }

namespace twr::com {

BSTR SysAllocStringUtf8(std::string_view utf8) {
    std::u16string w = Utf8ToUtf16(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string BstrToUtf8(BSTR b) {
    if (!b) return {};
    return Utf16ToUtf8(std::u16string_view(b, SysStringLen(b)));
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
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_VARIANT: case VT_UNKNOWN: case VT_I1:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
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
            if (src->bstrVal) {
                tmp.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal), SysStringByteLen(src->bstrVal));
                if (!tmp.bstrVal) return E_OUTOFMEMORY;
            }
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
    case VT_I2: case VT_BOOL: out.iVal = *src.piVal; break;
    case VT_UI2: out.uiVal = *src.puiVal; break;
    case VT_I4: case VT_ERROR: case VT_INT: out.lVal = *src.plVal; break;
    case VT_UI4: case VT_UINT: out.ulVal = *src.pulVal; break;
    case VT_I8: case VT_UI8: case VT_CY: out.llVal = *src.pllVal; break;
    case VT_R4: out.fltVal = *src.pfltVal; break;
    case VT_R8: case VT_DATE: out.dblVal = *src.pdblVal; break;
    case VT_BSTR: out.bstrVal = *src.pbstrVal; break;
    case VT_DISPATCH: case VT_UNKNOWN: out.punkVal = *src.ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

bool IsInteger(VARTYPE t) {
    switch (t) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}
bool IsNumber(VARTYPE t) { return IsInteger(t) || t == VT_R4 || t == VT_R8 || t == VT_BOOL || t == VT_CY || t == VT_DATE; }

// Reads a numeric variant as a long double (exact for every integer type here).
long double NumberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_BOOL: return v.boolVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: case VT_INT: return v.lVal;
    case VT_UI4: case VT_UINT: return v.ulVal;
    case VT_I8: return static_cast<long double>(v.llVal);
    case VT_UI8: return static_cast<long double>(v.ullVal);
    case VT_R4: return v.fltVal;
    case VT_R8: case VT_DATE: return v.dblVal;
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

HRESULT NumberTo(long double x, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    out.vt = vt;
    bool ok = true;
    switch (vt) {
    case VT_I1: { signed char c; ok = FitInteger(x, c); out.cVal = static_cast<CHAR>(c); break; }
    case VT_UI1: ok = FitInteger(x, out.bVal); break;
    case VT_I2: ok = FitInteger(x, out.iVal); break;
    case VT_UI2: ok = FitInteger(x, out.uiVal); break;
    case VT_I4: case VT_INT: ok = FitInteger(x, out.lVal); break;
    case VT_UI4: case VT_UINT: ok = FitInteger(x, out.ulVal); break;
    case VT_I8: ok = FitInteger(x, out.llVal); break;
    case VT_UI8: ok = FitInteger(x, out.ullVal); break;
    case VT_R4:
        if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max()) ok = false;
        else out.fltVal = static_cast<float>(x);
        break;
    case VT_R8: case VT_DATE:
        if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<double>::max()) ok = false;
        else out.dblVal = static_cast<double>(x);
        break;
    case VT_BOOL: out.boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_CY: { LONGLONG c; ok = FitInteger(x * 10000.0L, c); out.cyVal.int64 = c; break; }
    default: return DISP_E_TYPEMISMATCH;
    }
    if (!ok) {
        VariantInit(&out);
        return DISP_E_OVERFLOW;
    }
    return S_OK;
}

std::string NumberText(const VARIANT& v, USHORT flags) {
    char buf[64];
    switch (v.vt) {
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL) return v.boolVal ? "True" : "False";
        return v.boolVal ? "-1" : "0";
    case VT_R4: std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v.fltVal)); return buf;
    case VT_R8: case VT_DATE: std::snprintf(buf, sizeof buf, "%.15G", v.dblVal); return buf;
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

// Parses a number text (C locale, surrounding blanks allowed). True/False are accepted for BOOL.
HRESULT ParseNumber(BSTR b, VARTYPE target, long double& x) {
    std::string text = BstrToUtf8(b);
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return DISP_E_TYPEMISMATCH;
    text = text.substr(first, last - first + 1);
    if (target == VT_BOOL) {
        std::string lower;
        for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (lower == "true") { x = -1; return S_OK; }
        if (lower == "false") { x = 0; return S_OK; }
    }
    // Only plain decimal notation: no hexadecimal, no "inf" or "nan".
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return DISP_E_TYPEMISMATCH;
    errno = 0;
    char* end = nullptr;
    long double value = std::strtold(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return DISP_E_TYPEMISMATCH;
    if (errno == ERANGE && std::isinf(value)) return DISP_E_OVERFLOW;
    x = value;
    return S_OK;
}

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

    VARIANT result;
    VariantInit(&result);
    VARTYPE from = src.vt;
    if (from == vt) {
        hr = VariantCopy(&result, &src);
    } else if (vt == VT_EMPTY) {
        hr = S_OK;
    } else if ((vt & VT_ARRAY) || (from & VT_ARRAY)) {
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
    } else if (IsNumber(from) && IsNumber(vt)) {
        hr = NumberTo(NumberOf(src), vt, result);
    } else if (IsNumber(from) && vt == VT_BSTR) {
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringUtf8(NumberText(src, flags));
        hr = result.bstrVal ? S_OK : E_OUTOFMEMORY;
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
    if (FAILED(hr)) return hr;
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
